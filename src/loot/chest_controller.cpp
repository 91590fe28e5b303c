/*
 * Opens a chest by accumulated player contact, then pays out its contents and removes it. Trigger
 * contacts raise the fill once per fixed step; a full fill starts the lid tween, whose end spawns
 * the rewards and schedules the shrink that destroys the object. The opened flag moves control
 * from filling to lid animation. Red chests skip that path and ask the deliveries ledger to
 * convert a key instead.
 */
#include "loot/chest_controller.h"

#include "economy/currency_deliveries.h"
#include "framework/flow_seams.h"
#include "framework/save_keys.h"
#include "framework/spawn.h"
#include "loot/ore.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"

#include <algorithm>

namespace game
{

void ChestController::OnFirstFrame()
{
    platform::World& world = GetWorld();
    // An unopened blue chest fails both tests and stays, and a red one matches neither. The white
    // roll removes on 0 to 49 out of 0 to 99, half of the values.
    if (_chestType == ChestType::Blue && world.Store().GetInt(keys::BlueChest(_id), 0) == 1)
    {
        world.Destroy(Object());
    }
    else if (_chestType == ChestType::White && world.GetRandom().RangeInclusive(0, 99) < 50)
    {
        world.Destroy(Object());
    }
}

// Re-arms the once-per-step guard; without this reset the fill would stop after the first step of
// contact.
void ChestController::OnPhysicsStep() { _filledThisStep = false; }

void ChestController::OnFrame()
{
    if (!_opened)
    {
        return;
    }
    if (platform::BlendShapeRenderer* lid = _lid.Get())
    {
        lid->SetBlendShapeWeight(0, _weight);
    }
}

void ChestController::OnTriggerStayed(platform::Collider& other)
{
    if (_chestType == ChestType::Red || _opened || !other.Object().CompareTag("Player"))
    {
        return;
    }
    // Contacts are reported per pair of colliders: a step fills once however many of the player's touch us.
    if (_filledThisStep)
    {
        return;
    }
    _filledThisStep = true;
    // With a fixed step of 0.02 s each step adds 0.01, so about 100 steps open the chest.
    _fill = std::min(1.0f, _fill + GetWorld().Clock().fixedDeltaTime * kFillRate);
    if (platform::Image* bar = _fillBar.Get())
    {
        bar->SetFillAmount(_fill);
    }
    if (_fill >= 1.0f)
    {
        Open();
    }
}

void ChestController::OnTriggerEntered(platform::Collider& other)
{
    // Only the player hands over keys: a creature or a bullet wandering in would otherwise spend one of theirs.
    if (_chestType != ChestType::Red || !other.Object().CompareTag("Player"))
    {
        return;
    }
    if (ICurrencyDeliveries* ledger = FindInWorld<ICurrencyDeliveries>())
    {
        // The key flies into this chest (not back into the player who brings it).
        ledger->ConvertKeyToChest(Xform());
    }
}

void ChestController::Open()
{
    if (platform::GameObject* locked = _lockedChestIcon.Get())
    {
        locked->SetActive(false);
    }
    if (platform::GameObject* unlocked = _unlockedChestIcon.Get())
    {
        unlocked->SetActive(true);
    }
    // Set before the tween starts, so later contacts return early and cannot open the lid or give
    // the rewards a second time.
    _opened = true;
    // The callbacks hold a handle and look the chest up again each time, since it may be destroyed
    // while the tween runs.
    const platform::Handle<ChestController> self = Self<ChestController>();
    GetWorld()
        .Tweens()
        .Float(
            _weight, kOpenWeight, kLidSeconds,
            [self](float w)
            {
                if (ChestController* chest = self.Get())
                {
                    chest->_weight = w;
                }
            },
            platform::TweenTarget(Object().Ref()))
        .SetEase(platform::Ease::OutBack)
        .OnComplete(
            [self]
            {
                if (ChestController* chest = self.Get())
                {
                    chest->GiveRewards();
                }
            });
}

platform::GameObject* ChestController::Spawn(const platform::ObjectRef& pickup)
{
    // From the scene's pool when it pools the pickup, as every other loot comes.
    return game::Spawn(pickup.Get(), Xform().Position(), platform::Quat(1, 0, 0, 0));
}

void ChestController::GiveRewards()
{
    platform::World& world = GetWorld();
    platform::KeyValueStore& store = world.Store();
    platform::Random& random = world.GetRandom();
    if (_chestType == ChestType::Blue)
    {
        // Recorded only once the lid has finished: a blue chest that goes away mid-swing still
        // counts as unopened.
        store.SetInt(keys::BlueChest(_id), 1);
        Spawn(_fuelTemplate);
    }
    else if (_chestType == ChestType::White)
    {
        // A count below zero was never written by the game: it counts as none dropped, not as more to come.
        const int dropped = std::max(0, store.GetInt(keys::ChainCestKey, 0));
        // The count is tested first, so no roll is made once two keys have dropped; below that,
        // only a 0 out of 0 to 99 gives a key, a 1 in 100 chance.
        if (dropped < kMostKeysDropped && random.RangeInclusive(0, 99) == 0)
        {
            store.SetInt(keys::ChainCestKey, dropped + 1);
            Spawn(_keyTemplate);
        }
    }
    // One roll serves both loops: an 8 gives 8 ore pieces, if ore is on, and 8 DNA.
    const int n = random.RangeInclusive(5, 14);
    if (_giveOre)
    {
        for (int i = 0; i < n; ++i)
        {
            platform::GameObject* piece = Spawn(_oreTemplate);
            if (Ore* ore = piece ? piece->GetComponent<Ore>() : nullptr)
            {
                ore->SetOreType(static_cast<OreType>(random.RangeInclusive(0, kOreTypeCount - 1)));
            }
        }
    }
    for (int i = 0; i < n; ++i)
    {
        Spawn(_dnaTemplate3d);
    }
    const platform::Handle<ChestController> self = Self<ChestController>();
    Invoke("Die", kDieDelay,
           [self]
           {
               if (ChestController* chest = self.Get())
               {
                   chest->Die();
               }
           });
}

void ChestController::Die()
{
    // Die is public, so it can be called ahead of the delayed call; the flag keeps a second shrink
    // from starting.
    if (_dying)
    {
        return;
    }
    _dying = true;
    const platform::ObjectRef ref = Object().Ref();
    GetWorld()
        .Tweens()
        .Scale(Xform(), 0.0f, kShrinkSeconds)
        .SetEase(platform::Ease::InBack)
        .OnComplete(
            [ref]
            {
                if (platform::GameObject* o = ref.Get())
                {
                    o->GetWorld().Destroy(*o);
                }
            });
}

} // namespace game
