/*
 * Holds two independent components for a jetpack zone: one keeps a handle to the waypoint on its
 * own object, the other turns the player's first contact into a stored flag.
 */
#include "player/jetpack_zones.h"

#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/ui/waypoint.h"
#include "player/player_handover.h"

namespace game
{

void JetpackZoneIndicator::OnCreated()
{
    if (platform::Waypoint* waypoint = Object().GetComponent<platform::Waypoint>())
    {
        _waypointIndicator = waypoint->Self<platform::Waypoint>();
    }
}

void FirstJEtpackSawTrigger::OnTriggerEntered(platform::Collider& other)
{
    if (!IsPlayer(other.Object()))
    {
        return;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    // Only 0 moves to 1. EX_CameraManager stores 2 once the gate has been shown, and writing 1
    // over it would make the next dome reveal the gate again.
    if (store.GetInt(keys::FirstJetpackInteract, 0) == 0)
    {
        store.SetInt(keys::FirstJetpackInteract, 1);
    }
}

} // namespace game
