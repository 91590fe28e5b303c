#pragma once

#include <cstdint>
#include <string_view>

namespace game
{

/// The game state held by the game manager.
enum class STATE : int32_t
{
    /// The player controls the character; movement, joystick and runner controls act only now.
    Play = 0,
    /// The initial state; also while the character jumps between islands.
    Pause = 1,
    /// The level was lost; the game-over panel is up.
    Lose = 2,
    /// The level was won; the level-complete panel is up.
    Win = 3,
    /// The run ended (oxygen, death or a boss's death); the scene is about to be reloaded.
    GameOver = 4,
};

/// "Play", "Pause", "Lose", "Win" or "GameOver"; "Unknown" for a value outside the enumeration.
std::string_view StateName(STATE state);

/// The manager's `state`: reads as a STATE, and every assignment that changes it is traced as a state line.
class StateField
{
public:
    /// Starts at Pause.
    StateField() = default;
    /// Starts at `initial`, untraced.
    explicit StateField(STATE initial) : _value(initial) {}

    /// Sets the state; a change is written to the current world's trace.
    StateField& operator=(STATE state);
    /// The current state.
    operator STATE() const { return _value; }
    /// The current state, where a conversion would be ambiguous.
    STATE Get() const { return _value; }

private:
    STATE _value = STATE::Pause;
};

} // namespace game
