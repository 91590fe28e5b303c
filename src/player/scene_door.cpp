/*
 * Moves the player between scenes through a trigger that loads the next one, and switches a dome
 * scene to play after a delay.
 */
#include "player/scene_door.h"

#include "economy/tutorial_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"

namespace game
{

void SceneDoor::OnTriggerEntered(platform::Collider& other)
{
    if (_opened || !other.Object().CompareTag("Player"))
    {
        return;
    }
    // Set before the load is requested, so that another trigger entry while this scene still runs
    // neither advances the tutorial again nor loads twice.
    _opened = true;
    if (_intoDome)
    {
        TutorialManager::AdvanceStage(GetWorld().Store(), TutorialManager::kNotStarted);
    }
    GetWorld().LoadScene(_sceneIndex);
}

void DomePlayStart::OnFirstFrame()
{
    // The delayed call captures a handle instead of `this`, since the component may be gone when
    // the delay ends.
    const platform::Handle<DomePlayStart> self = Self<DomePlayStart>();
    Invoke("StartGame", delay,
           [self]
           {
               if (DomePlayStart* start = self.Get())
               {
                   start->StartGame();
               }
           });
}

void DomePlayStart::StartGame()
{
    EX_GameManager* manager = EX_GameManager::Instance();
    if (!manager)
    {
        return;
    }
    manager->state = STATE::Play;
    if (platform::GameObject* outside = manager->domeOutSide.Get())
    {
        outside->SetActive(false);
    }
}

} // namespace game
