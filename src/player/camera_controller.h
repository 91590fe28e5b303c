#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game
{

/// The introduction of an outdoor scene: the first time the scene is ever played the view blends to a point of
/// interest (a boss area, say) and back before the joystick opens; every later load the joystick opens after a
/// second. The delays are this component's own timed calls, on scaled game time.
class CameraController : public platform::Component
{
public:
    /// Seconds from the first frame to the point of interest on a first play.
    static constexpr float kFirstLookDelay = 2.0f;
    /// Seconds from the view's return (or, on later loads, from the first frame) to the joystick.
    static constexpr float kJoystickDelay = 1.0f;

    // Designer fields.
    /// Names the introduction in the stored "cameraTarget" + id.
    int _id = 0;
    /// The HUD's joystick zone; the scene keeps it inactive until the introduction ends.
    platform::ObjectRef _joystick;
    /// The camera position that follows the player.
    platform::ObjectRef _playerCam;
    /// The camera position that looks at the point of interest.
    platform::ObjectRef _targetCam;
    /// The camera position of a boss fight.
    platform::ObjectRef _bossCam;
    /// Seconds the point of interest stays in view.
    float delay = 2;

    /// To the point of interest; back after `delay`.
    void MoveCamera();
    /// Back to the player; the joystick a second later.
    void ResetCam();
    /// The joystick zone opens, then OnLastDomeShow.
    void OpenJoystick();
    /// The boss fight's view instead of the player's (a scene binding; no event calls it).
    void OnPlayerEnterBossArea();

    void OnFirstFrame() override;
};

} // namespace game
