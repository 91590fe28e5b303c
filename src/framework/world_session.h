#pragma once

#include "platform/core/world.h"

#include <cstdint>

namespace game
{

/// The framework's per-world bookkeeping: a serial number that tells one world from the next (static state of the
/// managers compares it to know when a new world began), and the hand-off that empties the event bus when the
/// world ends. Added to a world on first use; the world owns it.
class WorldSession final : public platform::Service
{
public:
    /// Takes the next serial.
    WorldSession();
    /// Empties the event bus: its listeners belonged to the world that is ending.
    ~WorldSession() override;

    /// The session of `world`, added if it has none yet. Main thread only.
    static WorldSession& Of(platform::World& world);
    /// The serial of the current world's session (added if needed), or 0 when no world exists.
    static uint64_t CurrentSerial();

    /// Unique per session in the process; never 0.
    uint64_t Serial() const { return _serial; }

private:
    uint64_t _serial;
};

} // namespace game
