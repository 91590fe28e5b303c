#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

#include <cstdint>
#include <vector>

namespace platform
{

class VirtualCamera;

/// Where a view stands and how wide it sees.
struct CameraPose
{
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    /// Vertical field of view, degrees.
    float fieldOfView = 60;
};

/// A ray from the camera through a screen point; `direction` has unit length.
struct CameraRay
{
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

/// Weight of the incoming view `elapsed` seconds into a blend lasting `duration`: eases in and out (slow start,
/// slow stop, 0.5 at half time), 0 at or before the start and 1 from `duration` on.
float CameraBlendWeight(float elapsed, float duration);
/// The pose `weight` (0..1) of the way from `from` to `to`: positions and fields of view interpolated, rotations
/// along the shortest arc.
CameraPose BlendCameraPoses(const CameraPose& from, const CameraPose& to, float weight);

/// The camera the scene is seen through. The first enabled one on an active object is the main camera. While a
/// virtual camera is live, the main camera's object is moved to the virtual camera's pose after every frame; when
/// the live virtual camera changes, the view blends from where it was to the new one over `blendTime`.
class Camera : public Component
{
public:
    /// Vertical field of view, degrees (a live virtual camera may set its own).
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 500;
    /// The colour behind everything.
    Color backgroundColor{0.55f, 0.7f, 0.85f, 1};
    /// Seconds a blend between virtual cameras takes.
    float blendTime = 2;

    /// The main camera of the current world, or null when there is none.
    static Camera* Main();

    /// The pose the view is seen from now (position and rotation of the camera's object, the field of view in use).
    CameraPose Pose() const;
    /// World to view space (left-handed: +X right, +Y up, +Z into the screen).
    Mat4 ViewMatrix() const;
    /// View to clip space for a width / height `aspect`; depth −1 at `nearClip` to +1 at `farClip`.
    Mat4 ProjectionMatrix(float aspect) const;
    /// The screen size in pixels the camera maps to (the world's input screen size).
    Vec2 ScreenSize() const;
    /// A world point in screen pixels, origin bottom-left; z is its depth along the view direction in world units.
    /// z > 0 means in front of the camera; for points behind it (z ≤ 0) x and y are mirrored and not on screen.
    Vec3 WorldToScreen(const Vec3& world) const;
    /// The ray from the near plane through screen point `pixels` (origin bottom-left).
    CameraRay ScreenPointToRay(Vec2 pixels) const;

    /// The virtual camera driving the view, or null.
    VirtualCamera* LiveVirtualCamera() const { return _live.Get(); }
    /// True while a blend between two virtual cameras is under way.
    bool IsBlending() const { return _blending; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderScene;
    /// Moves the view after the frame's logic: follows the live virtual camera, starts and runs blends.
    void UpdateView(float dt, const std::vector<Handle<VirtualCamera>>& candidates);

    RenderSlot _slot;
    Handle<VirtualCamera> _live;
    CameraPose _blendFrom;
    float _blendElapsed = 0;
    bool _blending = false;
    /// The field of view in use; negative until a virtual camera has set one.
    float _viewFov = -1;
};

/// A camera position placed in the scene. The live one among the enabled virtual cameras on active objects is the
/// one with the highest `priority`, and among equals the one activated last; activating or deactivating objects
/// switches cameras, and the main camera blends to each new live one.
class VirtualCamera : public Component
{
public:
    int priority = 10;
    /// Optional object to follow: the camera stands at its position plus `followOffset` (world axes).
    ObjectRef follow;
    Vec3 followOffset{0, 10, -8};
    /// Optional object to aim at; without it the camera keeps its own rotation.
    ObjectRef lookAt;
    /// Seconds over which following catches up (about 63 % per `damping`); 0 sticks to the target.
    float damping = 0;
    /// Vertical field of view, degrees; 0 keeps the main camera's own.
    float fieldOfView = 0;

    /// Activates the object and makes this camera the most recently activated one of its priority.
    void Activate();
    /// The pose this camera asks for, given the camera it would drive (for the inherited field of view).
    CameraPose Pose(const Camera& camera) const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderScene;
    friend class Camera;
    /// Moves the object after its follow and aim targets; snaps on the first update after being enabled.
    void UpdatePose(float dt);
    /// Activation order shared by every virtual camera of the process; later activations win ties.
    static uint64_t NextStamp();

    RenderSlot _slot;
    uint64_t _stamp = 0;
    bool _snap = true;
};

} // namespace platform
