#pragma once

namespace loot
{

/// Registers the component types of the loot (ore deposits, their approach triggers, ore pieces, the pickups that
/// fly into the player) and the ore type names. Safe to call more than once.
void RegisterComponents();

} // namespace loot
