#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform
{
class Image;
class VirtualCamera;
} // namespace platform

namespace game
{

/// A dome's door, outside: the player who walks into it is walked inside while the screen fades, and the dome's
/// scene opens. A door with DomeEnter set makes its dome the respawn point ("SceneIndex"); entering a dome other
/// than the respawn point asks for that dome's opening view again ("appQuit" = 0).
class DomeEnterTrigger : public platform::Component
{
public:
    /// Seconds of the walk to the target, of the model's turn, and of the fade.
    static constexpr float kWalkSeconds = 2.0f;
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kFadeSeconds = 1.0f;

    // Designer fields.
    /// Full-screen fade image.
    platform::Handle<platform::Image> _sceneChange;
    /// The camera rig that follows the player; it lets go at the door.
    platform::Handle<platform::VirtualCamera> _camera;
    /// A point inside the door the player walks to.
    platform::ObjectRef _target;
    /// Build index of the dome's scene.
    int _sceneIndex = 1;
    /// This door makes its dome the respawn point.
    bool DomeEnter = true;

    /// A collider tagged "Player" starts the walk in, once.
    void OnTriggerEntered(platform::Collider& other) override;

private:
    void Enter(platform::GameObject& player);
    void Arrive();

    bool _entered = false;
};

/// A dome's exit, inside: the player walks out five units along z while the screen fades, and the next scene of
/// the build list opens.
class DomeExitTrigger : public platform::Component
{
public:
    static constexpr float kWalkSeconds = 2.0f;
    static constexpr float kWalkDistance = 5.0f;
    static constexpr float kFadeSeconds = 1.0f;

    // Designer fields.
    platform::Handle<platform::Image> _sceneChange;
    platform::Handle<platform::VirtualCamera> _camera;

    /// A collider tagged "Player" starts the walk out, once.
    void OnTriggerEntered(platform::Collider& other) override;

private:
    bool _exited = false;
};

} // namespace game
