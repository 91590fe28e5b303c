#pragma once

#include "platform/core/component.h"

namespace game
{

/// A door between scenes: the player walking into its trigger opens scene `_sceneIndex`. A door into a dome counts
/// the player's first entry for the dome tutorial. The respawn point is left as it was.
class SceneDoor : public platform::Component
{
public:
    // Designer fields.
    /// Build index of the scene behind the door.
    int _sceneIndex = 0;
    /// The door leads into a dome.
    bool _intoDome = false;

    /// A collider tagged "Player" opens the scene behind the door, once.
    void OnTriggerEntered(platform::Collider& other) override;

private:
    bool _opened = false;
};

/// Starts play in a dome scene once its opening view has shown for `delay` seconds: the joystick accepts touches
/// from then on, and the outside view (EX_GameManager's domeOutSide) is hidden.
class DomePlayStart : public platform::Component
{
public:
    // Designer fields.
    float delay = 0.5f;

    /// Schedules the start.
    void OnFirstFrame() override;
    /// State Play, domeOutSide off.
    void StartGame();
};

} // namespace game
