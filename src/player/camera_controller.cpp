/*
 * Plays a one-time camera look when a scene starts, as a chain of delayed calls chosen by a stored
 * flag. On a first play MoveCamera, ResetCam and OpenJoystick each schedule the next step, so the
 * joystick opens after 2 + delay + 1 seconds, 5 by default. With the flag set, only the last step
 * is scheduled.
 */
#include "player/camera_controller.h"

#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "player/scene_fade.h"

namespace game
{

namespace
{

void HideObject(platform::GameObject* object)
{
    if (object)
    {
        object->SetActive(false);
    }
}

} // namespace

void CameraController::OnFirstFrame()
{
    platform::KeyValueStore& store = GetWorld().Store();
    const std::string key = keys::CameraTarget(_id);
    // A missing key reads as 0, which counts as a first play.
    if (store.GetInt(key, 0) == 1)
    {
        HideObject(_targetCam.Get());
        ShowObject(_playerCam.Get());
        Invoke("OpenJoystick", kJoystickDelay, [this] { OpenJoystick(); });
        return;
    }
    // Stored before it plays: a player who quits during the look is not shown it again.
    store.SetInt(key, 1);
    Invoke("MoveCamera", kFirstLookDelay, [this] { MoveCamera(); });
}

void CameraController::MoveCamera()
{
    HideObject(_playerCam.Get());
    ShowObject(_targetCam.Get());
    Invoke("ResetCam", delay, [this] { ResetCam(); });
}

void CameraController::ResetCam()
{
    ShowObject(_playerCam.Get());
    HideObject(_targetCam.Get());
    Invoke("OpenJoystick", kJoystickDelay, [this] { OpenJoystick(); });
}

void CameraController::OpenJoystick()
{
    ShowObject(_joystick.Get());
    EventManager::OnLastDomeShow.Raise();
}

void CameraController::OnPlayerEnterBossArea()
{
    // The target camera is left as it is; only the player's and the boss's are switched.
    HideObject(_playerCam.Get());
    ShowObject(_bossCam.Get());
}

} // namespace game
