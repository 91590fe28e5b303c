#pragma once

namespace economy
{

/// Registers every component type of the economy (ledger, tuning, upgrades, weapons, stations).
void RegisterComponents();

} // namespace economy
