/*
 * Guards the end of a run so it is decided once, and moves play through its stages. StartGame sets
 * the state and closes the menus found in the world, while StatePlay separately signals movement
 * on the event bus.
 */
#include "framework/ex_game_manager.h"

#include "framework/event_manager.h"
#include "framework/flow_seams.h"
#include "platform/core/object.h"

namespace game
{

void EX_GameManager::OnFirstEnabled()
{
    if (platform::GameObject* banner = Banner.Get())
    {
        banner->SetActive(false);
    }
}

void EX_GameManager::Win()
{
    if (state == STATE::Lose || state == STATE::Win)
    {
        return;
    }
    // The qualified name reaches the base version; a plain Win() would call this override again
    // without end.
    GameManager::Win();
}

void EX_GameManager::Lose()
{
    if (state == STATE::Lose || state == STATE::Win)
    {
        return;
    }
    GameManager::Lose();
}

void EX_GameManager::StartGame()
{
    state = STATE::Play;
    if (ICheatButtons* cheats = FindInWorld<ICheatButtons>())
    {
        cheats->CloseCheatButtons();
    }
    if (IIncrementalButtons* upgrades = FindInWorld<IIncrementalButtons>())
    {
        upgrades->CloseIncrementalButtons();
    }
    if (ICurrencyPanel* currency = FindInWorld<ICurrencyPanel>())
    {
        currency->CloseCurrency();
    }
}

void EX_GameManager::StatePlay() { EventManager::OnPlayerStartMove.Raise(); }

void EX_GameManager::NextStage()
{
    IStageUi* stages = FindInWorld<IStageUi>();
    // With stageCount 3 the index goes 0, 1, 2, and the third call finishes and wins, leaving the
    // index at 2.
    if (currentStageIndex + 1 < stageCount)
    {
        ++currentStageIndex;
        if (stages)
        {
            stages->NextStage();
        }
        return;
    }
    if (stages)
    {
        stages->Finish();
    }
    Win();
}

} // namespace game
