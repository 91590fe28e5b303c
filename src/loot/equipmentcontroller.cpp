/*
 * Switches on the model for a boss reward and turns the finished pickup into a stored unlock plus
 * an event. Finishing the shrink and quitting the game both lead to the same one-time unlock.
 */
#include "loot/equipmentcontroller.h"

#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

namespace game
{

void Equipmentcontroller::SetBossRewards(BossRewards value)
{
    _bossRewards = value;
    const platform::GameObject* models = rewardParnet.Get();
    const int index = static_cast<int>(value);
    // An index without a child shows no model, but the reward is still set.
    if (models && index >= 0 && index < static_cast<int>(models->Children().size()))
    {
        models->Children()[static_cast<size_t>(index)]->SetActive(true);
    }
}

void Equipmentcontroller::Shrunk() { Unlock(); }

void Equipmentcontroller::Unlock()
{
    if (_unlocked)
    {
        return;
    }
    _unlocked = true;
    platform::KeyValueStore& store = GetWorld().Store();
    switch (_bossRewards)
    {
    case BossRewards::Laser:
        // Stored before the event is raised, so a listener that reads the flag already finds 1.
        store.SetInt(keys::LaserActive, 1);
        EventManager::OnLaserActive.Raise();
        break;
    case BossRewards::Jetpack:
        store.SetInt(keys::JetPackActive, 1);
        EventManager::OnJetpackActive.Raise();
        break;
    }
}

void Equipmentcontroller::OnAppQuit() { Unlock(); }

} // namespace game
