#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform
{
class Waypoint;
} // namespace platform

namespace game
{

/// Marks a jetpack zone on screen with the waypoint indicator set up on its object; it only finds the indicator.
class JetpackZoneIndicator : public platform::Component
{
public:
    /// The indicator on this object, found on creation (null when there is none).
    platform::Waypoint* Indicator() const { return _waypointIndicator.Get(); }

    void OnCreated() override;

private:
    platform::Handle<platform::Waypoint> _waypointIndicator;
};

/// The first time the player reaches a jetpack zone, "FirstJetpackInteract" becomes 1, so that the next dome
/// shows its jetpack gate.
class FirstJEtpackSawTrigger : public platform::Component
{
public:
    void OnTriggerEntered(platform::Collider& other) override;
};

} // namespace game
