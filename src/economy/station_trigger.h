#pragma once

#include "platform/core/component.h"

namespace game
{

class IStation;

/// The trigger of a station: once the player stands in it with the joystick released, the first station on this
/// object or up its parents is processed, once; the player must leave and come back for the next time.
class StationTrigger : public platform::Component
{
public:
    /// True from the moment the station was processed until the player leaves the trigger.
    bool Triggered() const { return _triggered; }

    /// Processes the station the first time a collider tagged "Player" stays here with its joystick released.
    void OnTriggerStayed(platform::Collider& other) override;
    /// A collider tagged "Player" leaving ends the visit.
    void OnTriggerLeft(platform::Collider& other) override;

    /// The first station on `object` or up its parents, or null.
    static IStation* FindStation(platform::GameObject& object);

private:
    bool _triggered = false;
};

} // namespace game
