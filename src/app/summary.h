#pragma once

#include "app/options.h"

#include <string>

namespace platform
{
class KeyValueStore;
class World;
} // namespace platform

namespace app
{

/// RunLoop's code for "ran headless to the end" (a window run returns 0 or an error code).
inline constexpr int kRanHeadless = -1;

/// Runs frames until the limit, the end of the game or the window closing.
int RunLoop(platform::World& world, const Options& options);

/// The name of the loaded scene's game state ("Play", "Pause", ...), or "none" when the scene has no game manager.
std::string GameStateName(platform::World& world);

/// Every stored key with its kind and value: {"Key": {"type": "float", "value": 2}, ...}.
std::string DumpStoreJson(const platform::KeyValueStore& store);
/// The one-line summary of a headless run.
std::string SummaryJson(platform::World& world);

} // namespace app
