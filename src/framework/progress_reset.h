#pragma once

namespace platform
{
class World;
} // namespace platform

namespace game
{

/// Erases every stored key in one step. Credits still waiting to be written are dropped first: written after the
/// erase, they would bring back part of the progress just erased. Time runs again (time scale 1): the open test
/// panel that froze it is erased with the rest.
void EraseAllProgress(platform::World& world);

} // namespace game
