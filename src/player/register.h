#pragma once

namespace player
{

/// Registers every component type of the player in the open world (movement, joystick, jetpack, oxygen, health,
/// death, the player animator, the weapon, its bullets and the mining laser) with the engine's registry.
void RegisterComponents();

} // namespace player
