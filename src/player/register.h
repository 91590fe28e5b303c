#pragma once

namespace player
{

/// Registers every component type of the player in the open world (movement, joystick, jetpack, oxygen, health,
/// death and the player animator) with the engine's registry.
void RegisterComponents();

} // namespace player
