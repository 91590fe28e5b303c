/*
 * Holds small per-frame camera helpers: a smoothed follow, a camera-facing turn, and a pair that
 * fades obstacles. In that pair ObstacleFadeController casts a line from the main camera to the
 * watched object and writes Dofade on each fader it gathered, while ObjectFader reads that flag
 * and eases its materials' alpha.
 */
#include "player/camera_views.h"

#include "framework/ex_game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision_shapes.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

#include <algorithm>

namespace game
{

void CameraFollow::OnPhysicsStep()
{
    const platform::GameObject* followed = target.Get();
    if (!followed)
    {
        return;
    }
    platform::Transform& t = Xform();
    const platform::Vec3 from = t.Position();
    // The step shrinks with the distance: at a share of 0.125, a gap of 8 closes by 1, then the
    // remaining 7 by 0.875. Clamping to 1 prevents overshooting the target.
    t.SetPosition(from + (followed->Xform().Position() - from) * std::clamp(smoothedSpeed, 0.0f, 1.0f));
}

void LookAtCamera::OnFrame()
{
    if (const platform::Camera* camera = platform::Camera::Main())
    {
        Xform().SetForward(camera->Xform().Forward());
    }
}

void ObjectFader::OnFirstFrame()
{
    platform::MeshRenderer* renderer = Object().GetComponent<platform::MeshRenderer>();
    if (!renderer)
    {
        return;
    }
    _renderer = renderer->Self<platform::MeshRenderer>();
    if (!renderer->materials.empty())
    {
        // One value serves all the materials, so they all return to the last one's alpha even if
        // they started with different ones.
        originalOpacity = renderer->materials.back().color.w;
    }
}

void ObjectFader::OnFrame()
{
    platform::MeshRenderer* renderer = _renderer.Get();
    if (!renderer)
    {
        return;
    }
    const float goal = Dofade ? fadeAmount : originalOpacity;
    // At fadeSpeed 10 a 0.02 s frame covers 0.2 of the remaining gap; a frame of 0.1 s or longer
    // lands exactly on the goal.
    const float share = std::clamp(fadeSpeed * GetWorld().Clock().deltaTime, 0.0f, 1.0f);
    for (platform::Material& m : renderer->materials)
    {
        m.color.w += (goal - m.color.w) * share;
    }
}

void ObstacleFadeController::OnFirstFrame()
{
    std::vector<ObjectFader*> found;
    GetWorld().FindObjectsOfType(found);
    _faders.clear();
    for (ObjectFader* fader : found)
    {
        Entry e;
        // Handles are kept instead of the raw pointers, so OnFrame can skip a fader that no longer
        // exists.
        e.fader = fader->Self<ObjectFader>();
        if (platform::Collider* collider = fader->Object().GetComponent<platform::Collider>())
        {
            e.collider = collider->Self<platform::Collider>();
        }
        _faders.push_back(e);
    }
}

void ObstacleFadeController::OnFrame()
{
    const platform::GameObject* seen = target.Get();
    if (!seen)
    {
        const EX_GameManager* manager = EX_GameManager::Instance();
        seen = manager ? manager->player.Get() : nullptr;
    }
    const platform::Camera* camera = platform::Camera::Main();
    if (!seen || !camera)
    {
        // Returning here leaves each Dofade as the last completed check set it.
        return;
    }
    const platform::Vec3 eye = camera->Xform().Position();
    const platform::Vec3 toSeen = seen->Xform().Position() + platform::Vec3(0, targetHeight, 0) - eye;
    const float distance = glm::length(toSeen);
    // Too short a line has no direction, and dividing by its length would give unusable numbers.
    if (distance < 1e-4f)
    {
        return;
    }
    const platform::Vec3 direction = toSeen / distance;
    for (const Entry& e : _faders)
    {
        ObjectFader* fader = e.fader.Get();
        if (!fader)
        {
            continue;
        }
        const platform::Collider* collider = e.collider.Get();
        float t = 0;
        platform::Vec3 normal(0);
        // Passing the distance as the ray's limit keeps objects beyond the watched point from
        // fading. The flag is rewritten every time, so a fader recovers once the line no longer
        // crosses it; t and normal are outputs the call requires and nothing here reads.
        fader->Dofade = collider && collider->IsActiveAndEnabled() &&
                        platform::RayShape(collider->Shape(), eye, direction, distance, t, normal);
    }
}

} // namespace game
