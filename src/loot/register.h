#pragma once

namespace loot
{

/// Registers the component types of the loot (ore deposits, their approach triggers, ore pieces, the pickups that
/// fly into the player, chests, the chain chest and the boss reward item) and their enumeration names. Safe to call
/// more than once.
void RegisterComponents();

} // namespace loot
