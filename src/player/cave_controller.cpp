/*
 * Keeps one cave's marker in step with a stored flag. The flag is read anew each time the marker
 * is shown, so the object holds no copy that could go stale. Entering the cave sets an in-memory
 * latch that blocks later shows, while hiding works whether or not it is set.
 */
#include "player/cave_controller.h"

#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/ui/waypoint.h"

namespace game
{

void CaveController::OnCreated()
{
    if (platform::Waypoint* waypoint = Object().GetComponent<platform::Waypoint>())
    {
        _waypointIndicator = waypoint->Self<platform::Waypoint>();
        // Hidden until the player comes near: a marker for every cave from the start would crowd the screen.
        waypoint->SetTracking(false);
    }
}

bool CaveController::IsDiscovered() const { return GetWorld().Store().GetInt(keys::Explored(_caveID), 0) == 1; }

void CaveController::SetIsDiscovered(bool discovered)
{
    // Stored before ShowIndicator, which reads the flag back; in the other order the marker would
    // take its old look.
    GetWorld().Store().SetInt(keys::Explored(_caveID), discovered ? 1 : 0);
    ShowIndicator();
    EventManager::OnCaveDiscovered.Raise();
}

void CaveController::ShowIndicator()
{
    platform::Waypoint* waypoint = _waypointIndicator.Get();
    // After entry SetIsDiscovered still stores the flag and raises the event; only the marker
    // stays off.
    if (_caveEnter || !waypoint)
    {
        return;
    }
    const bool discovered = IsDiscovered();
    waypoint->SetTracking(true);
    waypoint->SetDescription(discovered ? "Cave" : "?");
    const platform::Sprite sprite = discovered ? _caveSprite : _questionMarkSprite;
    waypoint->SetOnScreenSprite(sprite);
    waypoint->SetOffScreenSprite(sprite);
}

void CaveController::HideIndicator()
{
    if (platform::Waypoint* waypoint = _waypointIndicator.Get())
    {
        waypoint->SetTracking(false);
    }
}

void CaveController::CaveEnter()
{
    _caveEnter = true;
    HideIndicator();
}

} // namespace game
