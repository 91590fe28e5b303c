/*
 * Turns states into text and traces each change of the manager's state.
 */
#include "framework/game_state.h"

#include "platform/core/trace.h"
#include "platform/core/world.h"

namespace game
{

std::string_view StateName(STATE state)
{
    switch (state)
    {
    case STATE::Play:
        return "Play";
    case STATE::Pause:
        return "Pause";
    case STATE::Lose:
        return "Lose";
    case STATE::Win:
        return "Win";
    case STATE::GameOver:
        return "GameOver";
    }
    return "Unknown";
}

StateField& StateField::operator=(STATE state)
{
    // Assigning the value already held does nothing, so setting Win twice in a row leaves one
    // trace line. Without a world the value still changes, untraced.
    if (state != _value)
    {
        _value = state;
        if (platform::World* w = platform::World::CurrentOrNull())
        {
            w->GetTrace().State(StateName(state));
        }
    }
    return *this;
}

} // namespace game
