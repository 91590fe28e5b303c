/*
 * Tracks, per world, the enabled meshes, lines, lights and cameras in one list per type. The
 * enable and disable hooks at the end fetch the world's scene through Of and pass the matching
 * list to Add or Remove. Each component stores its own position in its `_slot.index`, negative
 * while unlisted, so removal needs no search. OnLateFrame then reads the camera lists.
 */
#include "platform/render/render_scene.h"

#include <memory>

namespace platform
{

RenderScene& RenderScene::Of(World& world)
{
    if (RenderScene* s = world.GetService<RenderScene>())
    {
        return *s;
    }
    return world.AddService(std::make_unique<RenderScene>());
}

template <class T> void RenderScene::Add(std::vector<Handle<T>>& list, T& item)
{
    // Already listed: a repeated enable must not create a second entry, since one index can track
    // just one.
    if (item._slot.index >= 0)
    {
        return;
    }
    item._slot.index = static_cast<int32_t>(list.size());
    list.push_back(item.template Self<T>());
}

template <class T> void RenderScene::Remove(std::vector<Handle<T>>& list, T& item)
{
    const int32_t i = item._slot.index;
    if (i < 0 || static_cast<size_t>(i) >= list.size())
    {
        return;
    }
    // Swap with the last: removal stays O(1) and the order stays a pure function of the hooks run, so frames
    // are the same on every run.
    list[static_cast<size_t>(i)] = list.back();
    list.pop_back();
    // False when the removed item was itself the last, leaving no moved entry to renumber.
    if (static_cast<size_t>(i) < list.size())
    {
        if (T* moved = list[static_cast<size_t>(i)].Get())
        {
            moved->_slot.index = i;
        }
    }
    item._slot.index = -1;
}

// Removal can change the choice unexpectedly: disabling A in [A, B, C] gives [C, B], so C becomes
// main, not B.
Camera* RenderScene::MainCamera() const
{
    for (const auto& h : _cameras)
    {
        if (Camera* c = h.Get())
        {
            return c;
        }
    }
    return nullptr;
}

void RenderScene::OnLateFrame(float dt)
{
    for (const auto& h : _virtualCameras)
    {
        if (VirtualCamera* v = h.Get())
        {
            v->UpdatePose(dt);
        }
    }
    // Runs after the loop so that the view is computed from this frame's virtual camera poses.
    if (Camera* main = MainCamera())
    {
        main->UpdateView(dt, _virtualCameras);
    }
}

void MeshRenderer::OnEnabled() { RenderScene::Add(RenderScene::Of(GetWorld())._meshes, *this); }

void MeshRenderer::OnDisabled() { RenderScene::Remove(RenderScene::Of(GetWorld())._meshes, *this); }

void LineRenderer::OnEnabled() { RenderScene::Add(RenderScene::Of(GetWorld())._lines, *this); }

void LineRenderer::OnDisabled() { RenderScene::Remove(RenderScene::Of(GetWorld())._lines, *this); }

void Light::OnEnabled() { RenderScene::Add(RenderScene::Of(GetWorld())._lights, *this); }

void Light::OnDisabled() { RenderScene::Remove(RenderScene::Of(GetWorld())._lights, *this); }

void Camera::OnEnabled() { RenderScene::Add(RenderScene::Of(GetWorld())._cameras, *this); }

void Camera::OnDisabled() { RenderScene::Remove(RenderScene::Of(GetWorld())._cameras, *this); }

void VirtualCamera::OnEnabled()
{
    _snap = true;
    _stamp = NextStamp();
    RenderScene::Add(RenderScene::Of(GetWorld())._virtualCameras, *this);
}

void VirtualCamera::OnDisabled() { RenderScene::Remove(RenderScene::Of(GetWorld())._virtualCameras, *this); }

} // namespace platform
