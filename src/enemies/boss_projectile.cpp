/*
 * Takes a boss's shot from growing in its slot, through homing flight, to a burst and its return
 * by Despawn. Two flags steer it: _fire lets it home in and age, _destroying marks a burst that is
 * still shrinking and bars a second one. Time running out, reaching the player, touching a
 * collider and the boss's death all end in DestroyBullet, and the finished shrink then switches
 * the object off.
 */
#include "enemies/boss_projectile.h"

#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/particle_manager.h"
#include "framework/spawn.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "player/player_health.h"

namespace game
{

namespace
{

constexpr float kTiny = 1e-6f;

// The effect is passed as a pointer to member, so it is read from the particle manager alive at
// that moment; without a manager nothing is shown.
void Burst(platform::ObjectRef ParticleManager::*effect, const platform::Vec3& at)
{
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->*effect, at, platform::Quat(1, 0, 0, 0), BossProjectile::kEffectTime);
    }
}

} // namespace

void BossProjectile::OnEnabled()
{
    // A copy the pool hands out again is a new shot.
    _fire = false;
    _destroying = false;
    _rangeTimer = 0;
    direction = platform::Vec3(0);
    EventManager::OnBossDead.Subscribe(this, &BossProjectile::DestroyBullet);
    // Growth starts from the scale the object has now, which for a reused copy that shrank away is
    // 0.
    _grow = GetWorld().Tweens().Scale(Xform(), 1.0f, kGrowSeconds).SetEase(platform::Ease::OutBack);
}

void BossProjectile::OnDisabled()
{
    EventManager::OnBossDead.Unsubscribe(this, &BossProjectile::DestroyBullet);
    // Both tweens must end here, or they would go on scaling a switched-off object and could run
    // into its next use.
    _grow.Kill();
    _shrink.Kill();
}

void BossProjectile::SetFire(bool fire)
{
    if (!fire)
    {
        _fire = false;
        return;
    }
    // A shot that has burst only shrinks away: firing it again would let it hurt the player on its way out.
    if (_destroying)
    {
        return;
    }
    _fire = true;
    Object().SetParent(nullptr, true);
}

void BossProjectile::OnFrame()
{
    const float dt = GetWorld().Clock().deltaTime;
    if (_fire)
    {
        _rangeTimer += dt;
        // Despite its name, _range is compared with summed frame times, so it is a flight time in
        // seconds. It is tested first: a shot whose time is up this frame bursts without hurting
        // the player.
        if (_rangeTimer >= _range)
        {
            Burst(&ParticleManager::smokeExplosionParticle, Xform().Position());
            DestroyBullet();
        }
        else if (EX_GameManager* manager = EX_GameManager::Instance(); manager && manager->player.Get())
        {
            platform::GameObject& player = *manager->player.Get();
            const platform::Vec3 aim = player.Xform().Position() + kAimOffset;
            const platform::Vec3 to = aim - Xform().Position();
            const float distance = glm::length(to);
            // Dividing by a length near zero would give an unusable heading, so a shot practically
            // at the aim point gets none.
            direction = distance > kTiny ? to / distance : platform::Vec3(0);
            if (distance <= kReach)
            {
                Burst(&ParticleManager::fireExplosionParticle, Xform().Position());
                if (PlayerHealthController* health = player.GetComponent<PlayerHealthController>())
                {
                    health->TakeDamage(_damage);
                }
                DestroyBullet();
            }
        }
    }
    // After it bursts it drifts on along its last heading while it shrinks.
    Xform().SetPosition(Xform().Position() + direction * _speed * dt);
}

void BossProjectile::OnTriggerEntered(platform::Collider& /*other*/)
{
    // DestroyBullet has the same check, but without this one each further contact would show
    // another smoke effect.
    if (_destroying)
    {
        return;
    }
    Burst(&ParticleManager::smokeExplosionParticle, Xform().Position());
    DestroyBullet();
}

void BossProjectile::DestroyBullet()
{
    if (_destroying)
    {
        return;
    }
    _destroying = true;
    _fire = false;
    // Growth and shrinking drive the same scale, so a shot that bursts while growing must stop the
    // first tween.
    _grow.Kill();
    const platform::Handle<BossProjectile> self = Self<BossProjectile>();
    _shrink = GetWorld()
                  .Tweens()
                  .Scale(Xform(), 0.0f, kShrinkSeconds)
                  .SetEase(platform::Ease::InBack)
                  .OnComplete(
                      [self]
                      {
                          if (BossProjectile* p = self.Get())
                          {
                              p->SwitchOff();
                          }
                      });
}

void BossProjectile::SwitchOff() { Despawn(Object()); }

} // namespace game
