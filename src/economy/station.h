#pragma once

namespace game
{

/// A place in a dome where the player stops: selling, or opening a shop. The station trigger on the station's
/// object (or below it) calls it once per visit.
class IStation
{
public:
    virtual ~IStation() = default;
    /// What the station does when the player has stopped in it; main thread only.
    virtual void ProcessStation() = 0;
};

/// What a station asks of the character standing in it. The character's movement controller implements it, a
/// library above the economy, so the stations see it only through this interface.
class IJoystickHolder
{
public:
    virtual ~IJoystickHolder() = default;
    /// True while the player's finger holds the joystick (the character is being steered, not standing).
    virtual bool CanControl() const = 0;
};

} // namespace game
