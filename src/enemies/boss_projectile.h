#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/tween.h"

namespace game
{

/// The ranged boss's homing shot. It grows in its slot, and once fired it leaves the slot and homes on the
/// player's chest: reaching it bursts in fire and hurts the player, flying its whole range or touching any
/// collider its layer meets bursts in smoke without harm, and the boss's death removes it. After it bursts it
/// drifts on along its last heading while it shrinks, and then it is switched off (back to the object pool when
/// it came from there).
class BossProjectile : public platform::Component
{
public:
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kShrinkSeconds = 0.5f;
    static constexpr float kEffectTime = 2;
    /// It has reached the player within this distance of the aim point.
    static constexpr float kReach = 0.2f;
    /// The aim point above the player's feet.
    static constexpr platform::Vec3 kAimOffset{0, 1, 0};

    // Designer fields.
    /// Units per second.
    float _speed = 5;
    /// Seconds the shot flies once fired.
    float _range = 10;

    bool Fire() const { return _fire; }
    /// Firing detaches the projectile from its slot, keeping its place, and starts its flight. Nothing once it
    /// has burst.
    void SetFire(bool fire);
    float damage() const { return _damage; }
    void SetDamage(float value) { _damage = value; }
    /// The end of the shot: it stops homing, shrinks away over 0.5 s and is switched off. Once only.
    void DestroyBullet();

    bool Destroying() const { return _destroying; }
    float RangeTimer() const { return _rangeTimer; }
    platform::Vec3 Direction() const { return direction; }

    /// Grows in its slot from the size it is made at (the template's, or nothing once re-used) to full size; a
    /// projectile the pool hands out again starts afresh.
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
    /// Anything its layer meets bursts it, harmlessly.
    void OnTriggerEntered(platform::Collider& other) override;

private:
    void SwitchOff();

    float _damage = 1;
    float _rangeTimer = 0;
    bool _fire = false;
    bool _destroying = false;
    platform::Vec3 direction{0};
    platform::Tween _grow;
    platform::Tween _shrink;
};

} // namespace game
