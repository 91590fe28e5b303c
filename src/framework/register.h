#pragma once

namespace framework
{

/// Registers every component type of the game framework with the engine's registry.
void RegisterComponents();

} // namespace framework
