/*
 * Keeps the canvases and markers the UI works from, as handles without duplicates, and runs its
 * frame. The pointer goes first and the draw list second, so what a control changes on a press
 * shows in the same frame. Unloading a scene empties the cached layout, which holds raw pointers
 * into that scene.
 */
#include "platform/ui/ui_system.h"

#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/waypoint.h"

#include <algorithm>

namespace platform
{

namespace
{
template <class T> void AddUnique(std::vector<Handle<T>>& list, Handle<T> h)
{
    if (std::find(list.begin(), list.end(), h) == list.end())
    {
        list.push_back(h);
    }
}
} // namespace

UiSystem::UiSystem(World& world) : _world(world)
{
    // Looks the main camera up at each call, so a switch of camera is followed; without one, the
    // negative depth reads as behind the eye.
    _cameraProject = [](const Vec3& p)
    {
        const Camera* camera = Camera::Main();
        return camera ? camera->WorldToScreen(p) : Vec3(0, 0, -1);
    };
    // Canvases and markers enabled before the UI existed announce themselves to nobody: collect them once.
    std::vector<Canvas*> canvases;
    world.FindObjectsOfType(canvases);
    for (Canvas* c : canvases)
    {
        if (c->IsActiveAndEnabled())
        {
            AddCanvas(*c);
        }
    }
    std::vector<Waypoint*> waypoints;
    world.FindObjectsOfType(waypoints);
    for (Waypoint* w : waypoints)
    {
        if (w->IsActiveAndEnabled())
        {
            AddWaypoint(*w);
        }
    }
}

UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(Canvas& canvas) { AddUnique(_canvases, canvas.Self<Canvas>()); }

void UiSystem::AddWaypoint(Waypoint& waypoint) { AddUnique(_waypoints, waypoint.Self<Waypoint>()); }

const WorldToScreenFn* UiSystem::Projection() const
{
    if (_project)
    {
        return &_project;
    }
    return Camera::Main() ? &_cameraProject : nullptr;
}

void UiSystem::OnLateFrame(float)
{
    ProcessPointer();
    BuildDrawList();
}

void UiSystem::OnSceneUnloading()
{
    // The outgoing scene's objects are about to be freed: hold nothing of theirs.
    _roots.clear();
    _entries.clear();
    _watched.clear();
    _pressed = {};
    // With no roots left to compare, the emptied layout would pass as current; a new structure
    // count forces the next check to lay out again.
    UiStructure::Changed();
}

} // namespace platform
