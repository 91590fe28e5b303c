#include "loot/equipmentcontroller.h"

#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

#include <cmath>
#include <numbers>

namespace game
{

namespace
{

/// Runs `step` on the item when a tween of its own completes.
template <class F> platform::Callback Then(platform::Handle<Equipmentcontroller> self, F step)
{
    return [self, step]
    {
        if (Equipmentcontroller* item = self.Get())
        {
            step(*item);
        }
    };
}

} // namespace

void Equipmentcontroller::SetBossRewards(BossRewards value)
{
    _bossRewards = value;
    const platform::GameObject* models = rewardParnet.Get();
    const int index = static_cast<int>(value);
    if (models && index >= 0 && index < static_cast<int>(models->Children().size()))
    {
        models->Children()[static_cast<size_t>(index)]->SetActive(true);
    }
}

void Equipmentcontroller::OnFirstFrame()
{
    const float angle = GetWorld().GetRandom().Range(0.0f, 2.0f * std::numbers::pi_v<float>);
    platform::Transform& t = Xform();
    const platform::Vec3 end = t.Position() + platform::Vec3(std::cos(angle), 0, std::sin(angle)) * kHopDistance;
    GetWorld()
        .Tweens()
        .Jump(t, end, kHopPower, 1, kHopSeconds)
        .SetEase(platform::Ease::OutQuad)
        .OnComplete(Then(Self<Equipmentcontroller>(), [](Equipmentcontroller& item) { item.Wait(); }));
}

void Equipmentcontroller::Wait()
{
    GetWorld()
        .Tweens()
        .Delay(kWaitSeconds, platform::TweenTarget(Object().Ref()))
        .OnComplete(Then(Self<Equipmentcontroller>(), [](Equipmentcontroller& item) { item.FlyToPlayer(); }));
}

void Equipmentcontroller::FlyToPlayer()
{
    const EX_GameManager* manager = EX_GameManager::Instance();
    platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    if (!player)
    {
        // Nobody to fly to: the reward still shrinks away where it lies and unlocks, rather than being lost.
        Shrink();
        return;
    }
    Object().SetParent(player, true);
    GetWorld()
        .Tweens()
        .LocalMove(Xform(), platform::Vec3(0, 1, 0), kFlySeconds)
        .OnComplete(Then(Self<Equipmentcontroller>(), [](Equipmentcontroller& item) { item.Shrink(); }));
}

void Equipmentcontroller::Shrink()
{
    GetWorld()
        .Tweens()
        .Scale(Xform(), 0.0f, kShrinkSeconds)
        .OnComplete(Then(Self<Equipmentcontroller>(),
                         [](Equipmentcontroller& item)
                         {
                             item.Unlock();
                             item.GetWorld().Destroy(item.Object());
                         }));
}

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
