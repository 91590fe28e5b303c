#pragma once

namespace player
{

/// Registers every component type of the player in the open world (movement, joystick, jetpack, oxygen, health,
/// death, the player animator, the weapon, its bullets and the mining laser, and the world's cameras, zones and map)
/// with the engine's registry.
void RegisterComponents();

/// Registers the cameras, the introductions, the domes' doors, the islands, caves, rover, jetpack zones and the
/// map strip (RegisterComponents calls it).
void RegisterWorldComponents();

} // namespace player
