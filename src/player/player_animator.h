#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "player/player_state.h"

#include <string_view>

namespace platform
{
class Animator;
} // namespace platform

namespace game
{

/// Drives the character model's animator: the run and backward-walk parameters from each frame's movement, the
/// turn of the model towards the way it goes (or away from it while backing off from a target), and the fire, hit
/// and death states.
class PlayerAnimator : public platform::Component
{
public:
    static constexpr std::string_view RUN = "RUN";
    static constexpr std::string_view BACKWARD = "Backward";
    /// Degrees: a target within this angle of the way back counts as behind.
    static constexpr float kBehindAngle = 60.0f;

    // Designer fields.
    /// The character model's animator (a child of the player); its object is the model that turns.
    platform::Handle<platform::Animator> _animator;
    float _rotationSpeed = 10;

    /// The last computed flag: the target lies behind the direction of travel.
    bool behind = false;

    /// Called every frame by the movement controller with the frame's displacement and the scene's mode.
    void ManageAnimation(const platform::Vec3& moveVector, PlayerState playerState);
    /// The weapon's current target, or null.
    void SetTarget(platform::ObjectRef target) { _target = target; }
    platform::ObjectRef Target() const { return _target; }
    /// The character is walked out of the scene: "RUN" on, and movement no longer drives the animator.
    void RunAnimation();
    /// "RUN" and "Backward" off (a jetpack flight starts).
    void Idle();
    /// "RUN" and "Backward" off (OnOxygenEmpty).
    void OnOxygenEmpty();
    /// Plays "Fire" from its start.
    void ManageFireAnimation();
    /// Plays "Hit" from its start.
    void HitAnimation();
    /// Back to the default state, layers 0 to 3 weighted 0, and "Dead" played.
    void DeadAnimation();
    bool Exitting() const { return _exitting; }

    /// True when the target direction `toTarget` lies within 60° of the reversed displacement; a zero vector on
    /// either side counts as 0°, so standing still with a target is behind.
    static bool IsBehind(const platform::Vec3& moveVector, const platform::Vec3& toTarget);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    platform::ObjectRef _target;
    bool _exitting = false;
};

} // namespace game
