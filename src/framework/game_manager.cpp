/*
 * Runs the shared win and lose sequences on a state field the caller owns; a step whose receiver
 * cannot be found is skipped, and the state changes regardless.
 */
#include "framework/game_manager.h"

#include "framework/flow_seams.h"
#include "platform/audio/haptics.h"

namespace game::flow
{

namespace
{
void PlayPreset(platform::HapticPreset preset)
{
    if (platform::World* w = platform::World::CurrentOrNull())
    {
        platform::Haptics::Of(*w).PlayPreset(preset);
    }
}
} // namespace

void BaseWin(StateField& state)
{
    if (IGameUi* ui = FindInWorld<IGameUi>())
    {
        ui->ConfettiEnable();
    }
    state = STATE::Win;
    PlayPreset(platform::HapticPreset::Success);
    // The state is already Win here, so a panel that reads it sees the finished level.
    if (IGameUi* ui = FindInWorld<IGameUi>())
    {
        ui->ShowLevelCompletePanel(3);
    }
}

void BaseLose(StateField& state)
{
    state = STATE::Lose;
    PlayPreset(platform::HapticPreset::Failure);
    if (IGameUi* ui = FindInWorld<IGameUi>())
    {
        ui->ShowGameOverPanel();
    }
}

} // namespace game::flow
