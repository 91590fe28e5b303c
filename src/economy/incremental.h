#pragma once

#include "platform/core/handle.h"

#include <string>

namespace platform
{
class Label;
}

namespace game
{

/// One upgrade: its level and the price of the next level (both stored under "Inc" + ID + "Level"/"Cost"), how
/// the price grows, and the button objects that show it. Written in scene files as an object of these fields.
struct Incremental
{
    using SceneStruct = void;

    /// Names the upgrade and forms its stored keys.
    std::string ID;
    /// Loaded from the store, raised by purchases.
    int level = 0;
    /// The price at level 0 and the default of the stored price.
    float baseCost = 0;
    /// The price of the next level; loaded from the store, recomputed at each purchase.
    float currentCost = 0;
    /// Quadratic growth of the price.
    float expoRatio = 0;
    /// Linear growth of the price per level.
    float increment = 0;
    /// The clickable purchase button; its parent is the button body that is punched on purchase.
    platform::ObjectRef EnabledBtn;
    /// The cover shown while the purchase is unavailable.
    platform::ObjectRef DisableBtn;
    /// The reward button that offers the next level free.
    platform::ObjectRef RwBtn;
    platform::Handle<platform::Label> LevelText;
    /// Coloured by availability.
    platform::Handle<platform::Label> CostText;
    /// The current value, ">" and the value after the next level.
    platform::Handle<platform::Label> propertyText;
    /// What one level adds, as the property label shows it.
    float IncreaseAmount = 0;
    bool hasEvolve = false;
    int evolveRate = 0;
    /// Shown while the laser or jetpack upgrade is locked.
    platform::ObjectRef lockIcon;
    /// Shown while the purchase is unavailable; may be absent.
    platform::ObjectRef canBuy;
    /// 0 or less: no limit; otherwise the purchase is unavailable from that level on.
    int maxLevel = 0;
};

/// Registers the record's fields with the scene reader.
void RegisterIncrementalFields();

} // namespace game
