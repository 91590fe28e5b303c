#pragma once

#include "enemies/enemy_settings.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <string_view>

namespace platform
{
class Animator;
}

namespace game
{

class EnemyController;

/// Turns a creature's state changes into the animation states of its active model, and drops the model back to
/// its idle pose when the oxygen runs out. Sits on the creature's root; the settings' setters point it at the
/// animator that plays the active model.
class EnemyAnimator : public platform::Component
{
public:
    static constexpr std::string_view IDLE = "Idle";
    static constexpr std::string_view WALK = "Walk";
    static constexpr std::string_view RUN = "Run";
    static constexpr std::string_view ATTACK = "Attack";
    static constexpr std::string_view DEAD = "Dead";
    /// The flinch of a hit, on the clips' reaction layer.
    static constexpr std::string_view HIT = "Hit";

    platform::Animator* animator() const;
    void SetAnimator(platform::Animator* a);

    /// Plays the clip of `enemyState` at once, unless its layer-0 state already has that name (no restart).
    /// Escaped switches the animator off, freezing the pose; states beyond Dead do nothing.
    void ManageAnimation(game::EnemyState enemyState);
    /// The flinch of a hit over whatever plays (models without a reaction layer show none).
    void HitAnimation();
    /// Idle at once, whatever the creature's state (OnOxygenEmpty).
    void OnOxygenEmpty();

    void OnEnabled() override;
    void OnDisabled() override;

private:
    platform::Handle<platform::Animator> _animator;
};

/// Receives the named events of an animated model's clips and passes the strike on to its creature. Sits on the
/// object that carries the model's animator.
class EnemyAnimationEventHandler : public platform::Component
{
public:
    /// Reach of the strike around the model's pivot, units.
    static constexpr float kReach = 0.5f;

    /// The creature among the parents.
    void OnCreated() override;

    /// The strike with no reach test.
    void Attack();
    /// The strike, only when the player's collider lies within reach of the model's pivot.
    void CanAttack();
    void AttackStart() {}
    /// The attack is over: `_attacking` off, then Idle.
    void AttackEnd();

private:
    platform::Handle<EnemyController> _enemyController;
};

} // namespace game
