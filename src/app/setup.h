#pragma once

namespace platform
{
class World;
} // namespace platform

namespace app
{

/// Registers every component type the scene files may name (engine and game). Safe to call more than once.
void RegisterAllComponents();
/// Adds the engine services a game world needs (physics, cameras, particles, audio, haptics, UI); `realDevices`
/// opens the sound card and rumble devices, else their recording backends stand in. The executable, the tests that
/// play a real scene and the benchmarks all set a world up through here, so they run the same game.
void AddEngineServices(platform::World& world, bool realDevices);

} // namespace app
