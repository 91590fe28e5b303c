#pragma once

#include "app/autoplay.h"

#include <string>

namespace platform
{
class KeyValueStore;
class World;
} // namespace platform

namespace app
{

/// The name of the loaded scene's game state ("Play", "Pause", ...), or "none" when the scene has no game manager.
std::string GameStateName(platform::World& world);

/// Every stored key with its kind and value: {"Key": {"type": "float", "value": 2}, ...}.
std::string DumpStoreJson(const platform::KeyValueStore& store);
/// The one-line summary of a headless run; with `autoplay`, how far the autoplayer got is added under "autoplay".
std::string SummaryJson(platform::World& world, const Autoplay::Progress* autoplay = nullptr);

} // namespace app
