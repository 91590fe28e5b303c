#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform
{
class BoxCollider;
class GameObject;
class RigidBody;
} // namespace platform

namespace game
{

/// One pooled bullet: it steers each frame towards where its target will be when it arrives and hits when it is
/// within half a unit of it horizontally, whatever the height. Contacts of its collider do nothing; hits are by
/// distance alone. A bullet whose target vanishes (destroyed, given back to a pool, dead) flies on a moment
/// without touching it and goes back to the pool.
class BulletBehaviour : public platform::Component
{
public:
    /// Hit within this horizontal distance of the target.
    static constexpr float kHitDistance = 0.5f;
    /// The target's speed is read from how far it moved since the last frame over this many seconds, whatever
    /// the frame's length.
    static constexpr float kVelocityDivisor = 0.1f;
    /// Seconds a bullet whose target vanished flies on before it goes back to the pool.
    static constexpr float kStrayTime = 0.5f;
    /// How long the hit effect stays out.
    static constexpr float kHitEffectTime = 2.0f;

    // Designer fields.
    /// Units per second.
    float bulletSpeed = 20;
    platform::Handle<platform::BoxCollider> bulletCollider;

    /// Sends the bullet at `target` with `damage`: takes its rigid body, forgets any earlier flight and enables the
    /// collider.
    void FireBullet(platform::ObjectRef target, float damage);
    /// The hit: the target's Hit(damage), the sound "BulletHit", the hit effect one unit above the target and the
    /// selection haptic, then back to the pool.
    void Hit(platform::GameObject& target);
    /// Disables the collider and goes back to the pool.
    void DestroyBullet();

    bool IsHit() const { return isHit; }
    platform::ObjectRef Target() const { return enemyTarget; }
    float DamageCarried() const { return _damage; }

    /// The flight step.
    void OnFrame() override;

private:
    platform::Handle<platform::RigidBody> bulletRb;
    bool isHit = true;
    platform::ObjectRef enemyTarget;
    platform::Vec3 lastEnemyPosition{0};
    float _damage = 0;
    // Seconds since the target vanished, while flying on without it; negative while it has one.
    float _strayTime = -1;
};

} // namespace game
