/*
 * Opens a shop through the game manager when the player stops at a station; the suit station first
 * settles the tutorial step.
 */
#include "economy/shop_stations.h"

#include "economy/tutorial_manager.h"
#include "framework/audio_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"

namespace game
{

void SuitStation::ProcessStation()
{
    // Stage 3 is stored before the event is raised, so listeners that read the stage see the new
    // value. Later visits skip straight to the shop.
    if (TutorialManager::AdvanceStage(GetWorld().Store(), TutorialManager::kFirstDnaSold))
    {
        EventManager::OnFirstUpgradeBuy.Raise();
    }
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->OpenSuitShop();
    }
}

void GunStation::OnFirstFrame()
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->Stop("AmbientAction");
        audio->Play("Ambient");
    }
}

void GunStation::ProcessStation()
{
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->OpenGunShop();
    }
}

} // namespace game
