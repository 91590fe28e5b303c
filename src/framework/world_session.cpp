#include "framework/world_session.h"

#include "framework/event_manager.h"

#include <memory>

namespace game
{

namespace
{
uint64_t g_nextSerial = 1;
} // namespace

WorldSession::WorldSession() : _serial(g_nextSerial++) {}

WorldSession::~WorldSession()
{
    // The world's components have run their disable hooks by now; whatever is still subscribed belongs to a
    // world that no longer exists.
    EventManager::ClearAll();
}

WorldSession& WorldSession::Of(platform::World& world)
{
    if (WorldSession* s = world.GetService<WorldSession>())
    {
        return *s;
    }
    return world.AddService(std::make_unique<WorldSession>());
}

uint64_t WorldSession::CurrentSerial()
{
    platform::World* w = platform::World::CurrentOrNull();
    return w ? Of(*w).Serial() : 0;
}

} // namespace game
