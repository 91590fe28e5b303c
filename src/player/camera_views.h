#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <vector>

namespace platform
{
class Collider;
class MeshRenderer;
} // namespace platform

namespace game
{

/// Closes a fixed share of the distance to its target every physics step, with no offset.
class CameraFollow : public platform::Component
{
public:
    // Designer fields.
    platform::ObjectRef target;
    /// Share of the remaining distance closed per step, used clamped to [0, 1].
    float smoothedSpeed = 0.125f;

    void OnPhysicsStep() override;
};

/// Turns its object to the main camera's forward direction every frame, so signs and bars on it face the screen.
class LookAtCamera : public platform::Component
{
public:
    void OnFrame() override;
};

/// Fades every material of its renderer towards `fadeAmount` while `Dofade` is set and back to the opacity it
/// started with otherwise; the colours stay.
class ObjectFader : public platform::Component
{
public:
    // Designer fields.
    /// Per second; the step's share is fadeSpeed × frame time, clamped to [0, 1].
    float fadeSpeed = 10;
    /// The alpha faded to.
    float fadeAmount = 0.3f;

    /// The alpha of the last material when the fade began its work.
    float originalOpacity = 1;
    /// Set from outside (ObstacleFadeController); fade out while it is on.
    bool Dofade = false;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    platform::Handle<platform::MeshRenderer> _renderer;
};

/// Fades what stands between the main camera and the player: each frame, every object fader whose collider the
/// line of sight crosses fades out, and every other one comes back. The faders are gathered before the first
/// frame (those in the scene then); a fader without a collider on its object never fades.
class ObstacleFadeController : public platform::Component
{
public:
    // Designer fields.
    /// What the camera must keep in sight; null: the game manager's player.
    platform::ObjectRef target;
    /// World units added above the target's position, so the line of sight ends at the chest, not the feet.
    float targetHeight = 1;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    struct Entry
    {
        platform::Handle<ObjectFader> fader;
        platform::Handle<platform::Collider> collider;
    };
    std::vector<Entry> _faders;
};

} // namespace game
