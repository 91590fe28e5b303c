#pragma once

#include "economy/station.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "player/player_state.h"

namespace platform
{
class CharacterController;
class Collider;
} // namespace platform

namespace game
{

class MobileJoystick;
class PlayerAnimator;

/// Moves the character from the joystick every frame (camera-relative at the Speed stat outdoors, knob-scaled and
/// world-aligned in a dome), keeps it at height 0, hands the motion to the animator, and reacts to the world's
/// trigger zones (caves, rover, boss gates, chain chest). Stops for the rest of the scene on OnOxygenEmpty and
/// OnPlayerDead.
class PlayerJoystickController : public platform::Component, public IJoystickHolder
{
public:
    /// Run-mode speed is the Speed stat divided by this.
    static constexpr float kRunSpeedDivisor = 1.5f;
    /// Idle-mode displacement is knob pixels × _domeMoveSpeed ÷ this per second.
    static constexpr float kDomeSpeedDivisor = 100.0f;

    // Designer fields.
    platform::Handle<MobileJoystick> _mobileJoystick;
    float _moveSpeed = 5;
    float _domeMoveSpeed = 5;
    PlayerState _playerState = PlayerState::Run;

    /// Reads the Speed stat, keeps it in _moveSpeed and returns it.
    float moveSpeed();
    /// The joystick is held (stations run only while it is not).
    bool CanControl() const override;
    PlayerState State() const { return _playerState; }

    /// Stops the controller and the character's collider for the rest of the scene (OnOxygenEmpty, OnPlayerDead).
    void OnOxygenEmpty();
    /// Kept for the dome door's binding; changes nothing.
    void MoveExit() {}

    /// The signed angle in degrees about world up from world forward to the flattened `cameraForward`; 0 when the
    /// camera looks straight down or up.
    static float CameraHeading(const platform::Vec3& cameraForward);
    /// This frame's displacement in Run mode: the joystick direction turned by `heading`, at speed ÷ 1.5.
    static platform::Vec3 RunDisplacement(const platform::Vec3& runVector, float heading, float speed, float dt);
    /// This frame's displacement in Idle mode: the knob offset × domeSpeed ÷ 100, not turned by the camera.
    static platform::Vec3 IdleDisplacement(const platform::Vec3& idleVector, float domeSpeed, float dt);
    /// The key count handed to the chain chest: the balance rounded to the nearest whole number, halves to even.
    static int RoundKeys(float keys);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEntered(platform::Collider& other) override;
    void OnTriggerLeft(platform::Collider& other) override;

private:
    platform::Handle<PlayerAnimator> _playerAnimator;
    platform::Handle<platform::CharacterController> _characterController;
};

} // namespace game
