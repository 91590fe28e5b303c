/*
 * Spends the trigger on its first interaction, even when no game manager exists to advance the
 * stage.
 */
#include "runner/stage_trigger.h"

#include "framework/ex_game_manager.h"
#include "platform/core/object.h"

namespace game
{

void StageTrigger::Interact()
{
    if (_passed)
    {
        return;
    }
    _passed = true;
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->NextStage();
    }
}

} // namespace game
