#pragma once

namespace game
{

// What the character's trigger contacts ask of the world's zones. The components behind the zones (caves and the
// rover, the boss areas, the chain chest) implement these; the movement controller finds them on the zone's object
// or up its parents and does nothing when none is there.

/// A cave's waypoint and discovery (CaveController).
class ICaveZone
{
public:
    virtual ~ICaveZone() = default;
    /// Switches the cave's marker on, showing whether it is discovered; nothing once the cave was entered.
    virtual void ShowIndicator() = 0;
    /// Switches the cave's marker off.
    virtual void HideIndicator() = 0;
    /// Stores the cave's discovered flag, refreshes its marker and raises OnCaveDiscovered.
    virtual void SetIsDiscovered(bool discovered) = 0;
    /// Marks the cave entered and switches its marker off for good.
    virtual void CaveEnter() = 0;
};

/// The rover that takes the fuel the character brings (RoverController).
class IRoverZone
{
public:
    virtual ~IRoverZone() = default;
    /// Adds one unit of fuel to the rover when the character holds at least one; else nothing.
    virtual void Refuel() = 0;
};

/// The gates of a boss area (BossEnterTrigger).
class IBossAreaZone
{
public:
    virtual ~IBossAreaZone() = default;
    /// The outer gate: toggles the creature wall.
    virtual void TriggerBossEnter() = 0;
    /// The inner gate: shuts the character in with the boss and raises OnPlayerEnterBossArea, once.
    virtual void secondTrigger() = 0;
};

/// The chest opened by keys (ChainChest).
class IChainChestZone
{
public:
    virtual ~IChainChestZone() = default;
    /// Counts `key` more keys towards the chest.
    virtual void IncreaseKey(int key) = 0;
};

} // namespace game
