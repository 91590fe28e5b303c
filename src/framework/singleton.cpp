/*
 * Writes the refused look-up's message to the current world's log, or does nothing when no world
 * exists.
 */
#include "framework/singleton.h"

#include "platform/core/trace.h"

#include <string>

namespace game
{

void LogSingletonDestroyed(std::string_view typeName)
{
    if (platform::World* w = platform::World::CurrentOrNull())
    {
        w->GetTrace().Log("[Singleton] Instance '" + std::string(typeName) + "' already destroyed. Returning null.");
    }
}

} // namespace game
