/*
 * Converts between world, view and screen space for a camera, and steers the main camera from the
 * virtual cameras. UpdateView picks the live virtual camera, asks it for a pose, blends if the
 * choice has just changed and writes the result to the camera's transform and field of view. The
 * matrices and screen conversions read that same state, so after an update they match the blended
 * view. UpdatePose moves a virtual camera itself and must run before UpdateView for the view to
 * show this frame's movement.
 */
#include "platform/render/camera.h"

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/render_scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace platform
{

float CameraBlendWeight(float elapsed, float duration)
{
    if (duration <= 0)
    {
        return 1;
    }
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    // Smoothstep: a quarter of the way through, the weight is 0.0625 * 2.5 = 0.156.
    return t * t * (3 - 2 * t);
}

CameraPose BlendCameraPoses(const CameraPose& from, const CameraPose& to, float weight)
{
    CameraPose p;
    p.position = glm::mix(from.position, to.position, weight);
    p.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, weight));
    p.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * weight;
    return p;
}

Camera* Camera::Main()
{
    World* w = World::CurrentOrNull();
    if (!w)
    {
        return nullptr;
    }
    const RenderScene* scene = w->GetService<RenderScene>();
    return scene ? scene->MainCamera() : nullptr;
}

CameraPose Camera::Pose() const
{
    CameraPose p;
    p.position = Xform().Position();
    p.rotation = Xform().Rotation();
    p.fieldOfView = _viewFov > 0 ? _viewFov : fieldOfView;
    return p;
}

Mat4 Camera::ViewMatrix() const
{
    const Vec3 eye = Xform().Position();
    const Quat r = Xform().Rotation();
    // Built from position and rotation alone, so scale on the camera's object does not distort the
    // view.
    return glm::lookAtLH(eye, eye + r * kForward, r * kUp);
}

Mat4 Camera::ProjectionMatrix(float aspect) const
{
    const float fov = std::clamp(Pose().fieldOfView, 1.0f, 179.0f);
    const float nearZ = std::max(nearClip, 1e-4f);
    // Keeps the depth range from being empty or reversed: near 0.3 with far 0.1 gives a far plane
    // of 0.6.
    const float farZ = std::max(farClip, nearZ * 2);
    return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearZ, farZ);
}

Vec2 Camera::ScreenSize() const
{
    const Vec2 s = GetWorld().GetInput().ScreenSize();
    // At least one pixel each way, because callers divide by these values.
    return Vec2(std::max(s.x, 1.0f), std::max(s.y, 1.0f));
}

Vec3 Camera::WorldToScreen(const Vec3& world) const
{
    const Vec2 size = ScreenSize();
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix(size.x / size.y) * view;
    // A point in the eye plane has no projection; nudging w keeps the result finite and on the right side.
    float w = clip.w;
    if (std::abs(w) < 1e-6f)
    {
        w = w < 0 ? -1e-6f : 1e-6f;
    }
    const Vec2 ndc = Vec2(clip) / w;
    // Maps -1..1 to pixels: x = 0.5 on a 1280 wide screen gives 0.75 * 1280 = 960. The third value
    // is view-space depth, not the clip depth.
    return Vec3((ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, view.z);
}

CameraRay Camera::ScreenPointToRay(Vec2 pixels) const
{
    const Vec2 size = ScreenSize();
    const Vec2 ndc = pixels / size * 2.0f - 1.0f;
    const Mat4 inv = glm::inverse(ProjectionMatrix(size.x / size.y) * ViewMatrix());
    Vec4 nearPoint = inv * Vec4(ndc, -1, 1);
    Vec4 farPoint = inv * Vec4(ndc, 1, 1);
    // The inverse of a perspective matrix yields homogeneous points, so each needs its own divide
    // by w before the two can be subtracted.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    CameraRay ray;
    ray.origin = Vec3(nearPoint);
    ray.direction = glm::normalize(Vec3(farPoint) - Vec3(nearPoint));
    return ray;
}

void Camera::UpdateView(float dt, const std::vector<Handle<VirtualCamera>>& candidates)
{
    VirtualCamera* best = nullptr;
    for (const auto& h : candidates)
    {
        VirtualCamera* v = h.Get();
        // Strict comparisons let the earlier candidate win if both priority and stamp are equal.
        if (v && (!best || v->priority > best->priority || (v->priority == best->priority && v->_stamp > best->_stamp)))
        {
            best = v;
        }
    }
    VirtualCamera* live = _live.Get();
    if (best != live)
    {
        // Blend only between two cameras of the running scene: the first camera of a scene (or one that takes
        // over from a camera freed by a scene load) cuts straight in.
        _blending = best && live && blendTime > 0;
        if (_blending)
        {
            // Taken from the view as it stands, so a switch in the middle of a blend starts from
            // the half-blended pose without a jump.
            _blendFrom = Pose();
            _blendElapsed = 0;
        }
        _live = best ? best->Self<VirtualCamera>() : Handle<VirtualCamera>();
    }
    if (!best)
    {
        // With no candidate the view stays where it was last put, field of view included.
        _blending = false;
        return;
    }
    // Asked for every frame, so a blend heads for where the virtual camera is now, while its
    // starting pose stays fixed.
    CameraPose target = best->Pose(*this);
    if (_blending)
    {
        _blendElapsed += dt;
        // A little slack so that a blend stepped in whole frames ends on the frame that reaches its time.
        if (_blendElapsed >= blendTime - 1e-4f)
        {
            _blending = false;
        }
        else
        {
            target = BlendCameraPoses(_blendFrom, target, CameraBlendWeight(_blendElapsed, blendTime));
        }
    }
    Xform().SetPositionAndRotation(target.position, target.rotation);
    _viewFov = target.fieldOfView;
}

uint64_t VirtualCamera::NextStamp()
{
    static uint64_t counter = 0;
    // The first stamp is 1, so a camera never stamped, at 0, loses ties to any that was.
    return ++counter;
}

void VirtualCamera::Activate()
{
    Object().SetActive(true);
    // Stamped even if the object was already active, so calling this again brings the camera to
    // the front of its priority.
    _stamp = NextStamp();
}

CameraPose VirtualCamera::Pose(const Camera& camera) const
{
    CameraPose p;
    p.position = Xform().Position();
    p.rotation = Xform().Rotation();
    // Falls back to the camera's configured value, not the one in use, so an earlier virtual
    // camera's setting does not carry over.
    p.fieldOfView = fieldOfView > 0 ? fieldOfView : camera.fieldOfView;
    return p;
}

void VirtualCamera::UpdatePose(float dt)
{
    Transform& t = Xform();
    Vec3 position = t.Position();
    if (GameObject* target = follow.Get())
    {
        const Vec3 wanted = target->Xform().Position() + followOffset;
        if (_snap || damping <= 0)
        {
            position = wanted;
        }
        else
        {
            // Exponential approach, independent of frame rate: with damping 0.5, one step of 0.5 s
            // covers 63 % of the gap, and so do two of 0.25 s. A negative dt counts as zero.
            position += (wanted - position) * (1 - std::exp(-std::max(dt, 0.0f) / damping));
        }
        t.SetPosition(position);
    }
    if (GameObject* aim = lookAt.Get())
    {
        // Aims from the position just computed above, so following comes before aiming. A target
        // almost at the camera gives no direction, and the rotation is kept.
        const Vec3 toTarget = aim->Xform().Position() - position;
        if (glm::length(toTarget) > 1e-5f)
        {
            t.SetRotation(LookRotation(toTarget));
        }
    }
    _snap = false;
}

} // namespace platform
