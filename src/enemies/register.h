#pragma once

namespace enemies
{

/// Registers the component types of the enemy layer (for now the practice target). Safe to call more than once.
void RegisterComponents();

} // namespace enemies
