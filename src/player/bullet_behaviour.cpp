/*
 * Flies a pooled bullet at a moving target and ends the flight through the object pool. FireBullet
 * must come first: it resets the state left by the previous flight and clears isHit, which
 * otherwise keeps OnFrame idle. OnFrame then steers through the rigid body's velocity until it
 * calls Hit, or DestroyBullet once the target has been gone long enough.
 */
#include "player/bullet_behaviour.h"

#include "framework/audio_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "framework/targets.h"
#include "platform/audio/haptics.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

float HorizontalDistance(const platform::Vec3& a, const platform::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// The target if it can still be hit: there, switched on, and alive by its own account.
platform::GameObject* Hittable(platform::ObjectRef ref)
{
    platform::GameObject* o = ref.Get();
    if (!o || o->IsDestroying() || !o->ActiveInHierarchy())
    {
        return nullptr;
    }
    const IDamageable* d = o->GetComponent<IDamageable>();
    // An object without an IDamageable still counts as hittable; only one that reports itself dead
    // is refused.
    return d && !d->IsAlive() ? nullptr : o;
}

} // namespace

void BulletBehaviour::FireBullet(platform::ObjectRef target, float damage)
{
    platform::RigidBody* rb = Object().GetComponent<platform::RigidBody>();
    bulletRb = rb ? rb->Self<platform::RigidBody>() : platform::Handle<platform::RigidBody>();
    // A bullet from the pool still carries its last flight's velocity, which the next physics step would use
    // before this bullet's first steer.
    if (rb)
    {
        rb->velocity = platform::Vec3(0);
    }
    isHit = false;
    _strayTime = -1;
    enemyTarget = target;
    _damage = damage;
    const platform::GameObject* t = target.Get();
    // Starting from the target's present position keeps the first velocity estimate free of a jump
    // from the previous flight's target. With a null target the value is not used, since OnFrame
    // takes the stray branch.
    lastEnemyPosition = t ? t->Xform().Position() : Xform().Position();
    if (platform::BoxCollider* c = bulletCollider.Get())
    {
        c->SetEnabled(true);
    }
}

void BulletBehaviour::OnFrame()
{
    if (isHit)
    {
        return;
    }
    platform::GameObject* t = Hittable(enemyTarget);
    if (!t)
    {
        // It keeps its last velocity and never looks at the target again.
        enemyTarget = {};
        // The max lifts the -1 marker to 0 before adding, so a first stray frame of 0.02 s leaves
        // 0.02, not -0.98.
        _strayTime = std::max(_strayTime, 0.0f) + GetWorld().Clock().deltaTime;
        if (_strayTime >= kStrayTime)
        {
            DestroyBullet();
        }
        return;
    }
    const platform::Vec3 now = t->Xform().Position();
    // The divisor is fixed, so a target that moved 0.05 units since the last frame yields 0.5
    // units per second at any frame rate.
    const platform::Vec3 velocity = (now - lastEnemyPosition) / kVelocityDivisor;
    lastEnemyPosition = now;
    const platform::Vec3 here = Xform().Position();
    const float horizontal = HorizontalDistance(now, here);
    // Flight time to the target's present position, ignoring height: 10 units at speed 20 gives
    // 0.5 s, so a velocity of 2 moves the aim point 1 unit ahead. A speed of zero or less means no
    // lead, which avoids dividing by zero.
    const float lead = bulletSpeed > 0 ? horizontal / bulletSpeed : 0.0f;
    const platform::Vec3 toAim = now + velocity * lead - here;
    const float length = glm::length(toAim);
    // Almost on the aim point there is no usable direction, and normalising would divide by nearly
    // zero, so the bullet stops and keeps its facing.
    const platform::Vec3 v = length <= 1e-5f ? platform::Vec3(0) : toAim / length * bulletSpeed;
    if (platform::RigidBody* rb = bulletRb.Get())
    {
        rb->velocity = v;
    }
    if (length > 1e-5f)
    {
        Xform().SetForward(toAim);
    }
    // Measured to the target itself, not to the aim point ahead of it.
    if (horizontal < kHitDistance)
    {
        Hit(*t);
    }
}

void BulletBehaviour::Hit(platform::GameObject& target)
{
    // Set before anything else so that OnFrame does nothing more with this bullet until the next
    // FireBullet.
    isHit = true;
    if (platform::BoxCollider* c = bulletCollider.Get())
    {
        c->SetEnabled(false);
    }
    if (IDamageable* d = target.GetComponent<IDamageable>())
    {
        d->Hit(_damage);
    }
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->Play("BulletHit");
    }
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->BulletHitParticle, target.Xform().Position() + platform::Vec3(0, 1, 0),
                               kHitEffectTime);
    }
    platform::Haptics::Of(GetWorld()).PlayPreset(platform::HapticPreset::Selection);
    if (ObjectPool* pool = ObjectPool::Instance())
    {
        pool->ReturnToPool(&Object(), 0);
    }
}

void BulletBehaviour::DestroyBullet()
{
    isHit = true;
    if (platform::BoxCollider* c = bulletCollider.Get())
    {
        c->SetEnabled(false);
    }
    if (ObjectPool* pool = ObjectPool::Instance())
    {
        pool->ReturnToPool(&Object(), 0);
    }
}

} // namespace game
