/*
 * Switches a reward's display object on when the matching event is raised, listening only between
 * OnEnabled and OnDisabled. Nothing here switches a display off again.
 */
#include "economy/reward_open_controller.h"

#include "framework/event_manager.h"
#include "platform/core/object.h"

namespace game
{

void RewardOpenController::OnEnabled()
{
    EventManager::OnJetpackActive.Subscribe(this, &RewardOpenController::OnJetpackActive);
    EventManager::OnLaserActive.Subscribe(this, &RewardOpenController::OnLaserActive);
}

// Mirrors OnEnabled pair by pair; a subscription added there needs its removal here, or the event
// would keep a disabled listener.
void RewardOpenController::OnDisabled()
{
    EventManager::OnJetpackActive.Unsubscribe(this, &RewardOpenController::OnJetpackActive);
    EventManager::OnLaserActive.Unsubscribe(this, &RewardOpenController::OnLaserActive);
}

void RewardOpenController::OnJetpackActive()
{
    // An unset or vanished display gives null and the event is ignored.
    if (platform::GameObject* display = _jetpack.Get())
    {
        display->SetActive(true);
    }
}

void RewardOpenController::OnLaserActive()
{
    if (platform::GameObject* display = _laser.Get())
    {
        display->SetActive(true);
    }
}

} // namespace game
