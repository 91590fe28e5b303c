#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/sprites.h"
#include "player/world_seams.h"

namespace platform
{
class Waypoint;
} // namespace platform

namespace game
{

/// One cave and its marker: the marker shows "?" until the player reaches the cave's discovery zone, "Cave" from
/// then on (remembered across runs under "explored" + id); it is shown only while the player stands in the cave's
/// indicator zone, and never again in this scene once the player has gone in.
class CaveController : public platform::Component, public ICaveZone
{
public:
    // Designer fields.
    int _caveID = 0;
    platform::Sprite _caveSprite = platform::Sprite::Cave;
    platform::Sprite _questionMarkSprite = platform::Sprite::QuestionMark;

    /// The stored "explored" + id is 1.
    bool IsDiscovered() const;
    /// Stores the flag (1 or 0), shows the marker in its new state and raises OnCaveDiscovered.
    void SetIsDiscovered(bool discovered) override;
    /// The marker on, as "Cave" or "?"; nothing once the cave was entered.
    void ShowIndicator() override;
    /// The marker off.
    void HideIndicator() override;
    /// The cave is entered: the marker off for the rest of the scene.
    void CaveEnter() override;
    /// The player has gone in during this scene.
    bool Entered() const { return _caveEnter; }
    /// The indicator on this object, found on creation.
    platform::Waypoint* Indicator() const { return _waypointIndicator.Get(); }

    /// Finds the indicator and starts with the marker hidden.
    void OnCreated() override;

private:
    platform::Handle<platform::Waypoint> _waypointIndicator;
    bool _caveEnter = false;
};

} // namespace game
