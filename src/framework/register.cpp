/*
 * Binds component classes of the game to string names in the engine's registry, reached through
 * its single Instance(). Field pairs a name with a member pointer and Op pairs one with a method.
 * The game manager, time manager, scene loader and title card are listed here, then control passes
 * to two helpers, one for the pool and effects and one for the UI shell.
 */
#include "framework/register.h"

#include "framework/effects_register.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/scene_loader.h"
#include "framework/shell_register.h"
#include "framework/title_card.h"
#include "platform/core/registry.h"
#include "platform/ui/graphics.h"

namespace framework
{

void RegisterComponents()
{
    using game::EX_GameManager;
    platform::Registry& r = platform::Registry::Instance();

    // The string and the C++ member are tied only by this line, so a member can be renamed in code
    // while its string, the name the registry knows, stays the same.
    r.Register<EX_GameManager>("EX_GameManager")
        .Field("stageCount", &EX_GameManager::stageCount)
        .Field("Banner", &EX_GameManager::Banner)
        .Field("player", &EX_GameManager::player)
        .Field("canvas", &EX_GameManager::canvas)
        .Field("domeOutSide", &EX_GameManager::domeOutSide)
        .Field("suitShop", &EX_GameManager::suitShop)
        .Field("gunShop", &EX_GameManager::gunShop)
        .Field("dnaTemplate", &EX_GameManager::dnaTemplate)
        .Field("moneyTemplate", &EX_GameManager::moneyTemplate)
        .Field("gemTemplate", &EX_GameManager::gemTemplate)
        .Field("dnaTemplate3d", &EX_GameManager::dnaTemplate3d)
        .Field("moneyTemplate3d", &EX_GameManager::moneyTemplate3d)
        .Field("keyTemplate", &EX_GameManager::keyTemplate)
        .Field("fuelCarTemplate", &EX_GameManager::fuelCarTemplate)
        .Field("bossFilbar", &EX_GameManager::bossFilbar)
        .Field("bossHealthBar", &EX_GameManager::bossHealthBar)
        .Op("StartGame", &EX_GameManager::StartGame)
        .Op("StatePlay", &EX_GameManager::StatePlay)
        .Op("NextStage", &EX_GameManager::NextStage)
        .Op("Lose", &EX_GameManager::Lose)
        .Op("Win", &EX_GameManager::Win)
        .Op("OpenSuitShop", &EX_GameManager::OpenSuitShop)
        .Op("CloseSuitShop", &EX_GameManager::CloseSuitShop)
        .Op("OpenGunShop", &EX_GameManager::OpenGunShop)
        .Op("CloseGunShop", &EX_GameManager::CloseGunShop);

    // Registered by name alone: no field or op of this type is reachable through the registry.
    r.Register<game::EX_TimeManager>("EX_TimeManager");
    r.Register<game::SceneLoader>("SceneLoader");
    r.Register<game::TitleCard>("TitleCard")
        .Field("holdSeconds", &game::TitleCard::holdSeconds)
        .Field("fadeSeconds", &game::TitleCard::fadeSeconds);
    game::RegisterPoolAndEffectComponents();
    game::RegisterShellComponents();
}

} // namespace framework
