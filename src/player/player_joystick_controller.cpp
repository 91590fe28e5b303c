/*
 * Turns the joystick into motion once per frame. OnFrame picks the Idle or Run formula by the
 * player state, moves the character controller by the result, passes the same displacement to the
 * animator and then pins the height. The animator and the character controller are found once in
 * OnCreated and kept as handles. Running out of oxygen and dying share one handler, which switches
 * the movement off.
 */
#include "player/player_joystick_controller.h"

#include "economy/player_stat_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "player/mobile_joystick.h"
#include "player/player_animator.h"

#include <algorithm>
#include <cmath>

namespace game
{

float PlayerJoystickController::CameraHeading(const platform::Vec3& cameraForward)
{
    const platform::Vec3 flat(cameraForward.x, 0, cameraForward.z);
    const float lengths = glm::length(flat) * glm::length(platform::kForward);
    // Looking straight up or down leaves no flat direction, and the division below would be by
    // almost zero.
    if (lengths < 1e-15f)
    {
        return 0.0f;
    }
    // Rounding can push the ratio slightly past 1, where acos gives NaN. The angle has no sign
    // yet: 90 to the left and 90 to the right look the same until the cross product below tells
    // them apart.
    const float unsignedAngle =
        glm::degrees(std::acos(std::clamp(glm::dot(platform::kForward, flat) / lengths, -1.0f, 1.0f)));
    // Positive turns forward toward right, as yaw does in this world.
    const float side = glm::dot(platform::kUp, glm::cross(platform::kForward, flat));
    return side < 0 ? -unsignedAngle : unsignedAngle;
}

platform::Vec3 PlayerJoystickController::RunDisplacement(const platform::Vec3& runVector, float heading, float speed,
                                                         float dt)
{
    const platform::Vec3 direction = platform::EulerDegrees(platform::Vec3(0, heading, 0)) * runVector;
    // A speed of 6 gives 4 units per second, or 0.08 in a frame of 0.02 s at full direction
    // length.
    return direction * (speed / kRunSpeedDivisor) * dt;
}

platform::Vec3 PlayerJoystickController::IdleDisplacement(const platform::Vec3& idleVector, float domeSpeed, float dt)
{
    // A knob offset of 50 at a dome speed of 5 gives 2.5 units per second, so a longer pull moves
    // faster.
    return idleVector * domeSpeed / kDomeSpeedDivisor * dt;
}

// Without a stat manager the last value stands, at first the designer's.
float PlayerJoystickController::moveSpeed()
{
    if (const PlayerStatManager* stats = PlayerStatManager::Instance())
    {
        _moveSpeed = stats->Speed();
    }
    return _moveSpeed;
}

bool PlayerJoystickController::CanControl() const
{
    const MobileJoystick* joystick = _mobileJoystick.Get();
    return joystick && joystick->canControl();
}

void PlayerJoystickController::OnCreated()
{
    if (PlayerAnimator* animator = Object().GetComponent<PlayerAnimator>())
    {
        _playerAnimator = animator->Self<PlayerAnimator>();
    }
    if (platform::CharacterController* controller = Object().GetComponent<platform::CharacterController>())
    {
        _characterController = controller->Self<platform::CharacterController>();
    }
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->player = Object().Ref();
    }
}

void PlayerJoystickController::OnEnabled()
{
    EventManager::OnOxygenEmpty.Subscribe(this, &PlayerJoystickController::OnOxygenEmpty);
    EventManager::OnPlayerDead.Subscribe(this, &PlayerJoystickController::OnOxygenEmpty);
}

void PlayerJoystickController::OnDisabled()
{
    EventManager::OnOxygenEmpty.Unsubscribe(this, &PlayerJoystickController::OnOxygenEmpty);
    EventManager::OnPlayerDead.Unsubscribe(this, &PlayerJoystickController::OnOxygenEmpty);
}

void PlayerJoystickController::OnFirstFrame()
{
    // Only a Run scene sets the game to Play. In the other states the game state is left as it is.
    if (_playerState != PlayerState::Run)
    {
        return;
    }
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->state = STATE::Play;
    }
}

void PlayerJoystickController::OnOxygenEmpty()
{
    SetEnabled(false);
    if (platform::CharacterController* controller = _characterController.Get())
    {
        controller->SetEnabled(false);
    }
}

void PlayerJoystickController::OnFrame()
{
    // Returns before the height pin and the animator call too, so a scripted walk has both to
    // itself.
    if (_playerState == PlayerState::Exitting)
    {
        return;
    }
    const MobileJoystick* joystick = _mobileJoystick.Get();
    const float dt = GetWorld().Clock().deltaTime;
    const float speed = moveSpeed();

    platform::Vec3 displacement(0);
    if (_playerState == PlayerState::Idle)
    {
        // A missing joystick counts as no input. The frame still runs to its end, so the animator
        // gets a zero displacement.
        const platform::Vec3 knob = joystick ? joystick->GetMoveVectorForIdle() : platform::Vec3(0);
        displacement = IdleDisplacement(knob, _domeMoveSpeed, dt);
    }
    else
    {
        const platform::Camera* camera = platform::Camera::Main();
        const float heading = camera ? CameraHeading(camera->Xform().Forward()) : 0.0f;
        const platform::Vec3 direction = joystick ? joystick->GetMoveVectorForRun() : platform::Vec3(0);
        displacement = RunDisplacement(direction, heading, speed, dt);
    }

    if (platform::CharacterController* controller = _characterController.Get())
    {
        controller->Move(displacement);
    }
    if (PlayerAnimator* animator = _playerAnimator.Get())
    {
        // The animator sees the displacement asked for, not the distance Move achieved.
        animator->ManageAnimation(displacement, _playerState);
    }
    platform::Transform& t = Xform();
    // Read after Move, so this frame's x and z are kept and only the height is reset.
    const platform::Vec3 p = t.Position();
    t.SetPosition(platform::Vec3(p.x, 0, p.z));
}

} // namespace game
