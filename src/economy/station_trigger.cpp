/*
 * Turns the physics callbacks of a station's trigger into one ProcessStation call per visit, using
 * _triggered to remember that the visit is spent.
 */
#include "economy/station_trigger.h"

#include "economy/station.h"
#include "platform/core/object.h"
#include "platform/physics/colliders.h"

namespace game
{

IStation* StationTrigger::FindStation(platform::GameObject& object)
{
    for (platform::GameObject* o = &object; o; o = o->Parent())
    {
        if (IStation* station = o->GetComponent<IStation>())
        {
            return station;
        }
    }
    return nullptr;
}

void StationTrigger::OnTriggerStayed(platform::Collider& other)
{
    if (_triggered || !other.Object().CompareTag("Player"))
    {
        return;
    }
    // A player object without an IJoystickHolder counts as standing still.
    const IJoystickHolder* holder = other.Object().GetComponent<IJoystickHolder>();
    if (holder && holder->CanControl())
    {
        return;
    }
    // Set before the call and even when no station is found, so the parent search is not repeated
    // on each stay callback.
    _triggered = true;
    if (IStation* station = FindStation(Object()))
    {
        station->ProcessStation();
    }
}

void StationTrigger::OnTriggerLeft(platform::Collider& other)
{
    if (other.Object().CompareTag("Player"))
    {
        _triggered = false;
    }
}

} // namespace game
