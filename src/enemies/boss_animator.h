#pragma once

#include "enemies/boss_settings.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <cstdint>
#include <string_view>

namespace platform
{
class Animator;
} // namespace platform

namespace game
{

class MeleeBossAttackTrigger;

/// Turns a boss's state changes into the animation states of its model. Sits on the boss's root.
class BossAnimator : public platform::Component
{
public:
    static constexpr std::string_view IDLE = "Idle";
    static constexpr std::string_view WALK = "Walk";
    static constexpr std::string_view ATTACK = "Attack";
    static constexpr std::string_view DEAD = "Dead";

    // Designer field.
    /// The animator playing the boss's model.
    platform::Handle<platform::Animator> _animator;

    /// Switches layer 0 to the clip of `bossState` at once, unless it already plays a state of that name (no
    /// restart); a value outside the four states does nothing.
    void ManageAnimation(game::BossState bossState);
};

/// Receives the named events of the boss's clips: the melee blow, and the ranged boss's projectiles, spawned into
/// the slots one by one and fired in the reverse order. Sits on the animated model, a child of the boss.
class BossAnimationEventHandler : public platform::Component
{
public:
    /// Volleys by health: more than 70 % three projectiles, more than 50 % four, else five.
    static constexpr int kVolleyHealthy = 3;
    static constexpr int kVolleyHurt = 4;
    static constexpr int kVolleyWounded = 5;

    // Designer fields.
    /// The projectile template (pooled when the scene's object pool lists it).
    platform::ObjectRef _bossProjectile;
    /// Parent of the projectile slots: one child per projectile of the largest volley.
    platform::ObjectRef _projectileSpawnPoint;
    /// The melee reach trigger.
    platform::Handle<MeleeBossAttackTrigger> _meleeBossAttackTrigger;

    /// Projectiles spawned and not yet fired.
    int32_t projectileCount = 0;

    /// The largest volley the boss's health allows now.
    int maxProjectileCount() const;
    /// A projectile grows in the next free slot, unless the volley is full (or there is no such slot).
    void SpawnProjectile();
    /// The last projectile spawned leaves its slot for the player; nothing when none waits.
    void FireProjectile();
    /// The blow: the player in reach takes the boss's damage.
    void MeleeAttack();
    /// The attack is over: the boss goes idle.
    void AttackEnd();

    BossSettings* BossController() const { return _bossController.Get(); }

    /// The boss among the parents.
    void OnCreated() override;

private:
    platform::Handle<BossSettings> _bossController;
};

} // namespace game
