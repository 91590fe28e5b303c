/*
 * Loads the upgrade records from the store, sells their levels and slides their panel in and out.
 * The first frame fills each record and paints its button; a purchase then pays, raises the level,
 * works out the next price and stores it all in one transaction before the suit and the buttons
 * are refreshed. The records in IncrementalList are the working copy and the store is the lasting
 * one, so a purchase has to write both. All upgrades draw on one balance, which is why buying one
 * repaints the whole list.
 */
#include "economy/incremental_manager.h"

#include "economy/currency_manager.h"
#include "economy/suit_outfit.h"
#include "framework/ex_game_manager.h"
#include "framework/save_keys.h"
#include "platform/audio/haptics.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

#include <cmath>
#include <cstdint>

namespace game
{

namespace
{

constexpr float kPanelSlide = 0.4f;
constexpr float kPanelAway = -200;
// Added to the body's scale, because the tween is relative: a scale of 1 goes to 1.015 and back.
constexpr float kPunch = 0.015f;
constexpr float kPunchTime = 0.1f;

} // namespace

// Reaches the suit through its interface, searching inactive children too. Without a game manager,
// a player or a suit it does nothing, so callers need no checks of their own.
void RefreshPlayerSuit()
{
    EX_GameManager* gm = EX_GameManager::Instance();
    platform::GameObject* player = gm ? gm->player.Get() : nullptr;
    if (!player)
    {
        return;
    }
    if (ISuitOutfit* suit = player->GetComponentInChildren<ISuitOutfit>(true))
    {
        suit->SetOutfit();
    }
}

void EX_IncrementalManager::OnCreated() { _instance = Self<EX_IncrementalManager>(); }

void EX_IncrementalManager::OnFirstFrame()
{
    // Loading comes first so that the panel slides in with its buttons already painted.
    LoadIncrementals();
    ShowIncrementalButtons();
}

void EX_IncrementalManager::LoadIncrementals()
{
    for (Incremental& inc : IncrementalList)
    {
        LoadIncremental(inc);
    }
    SetIncrementalButtons();
}

void EX_IncrementalManager::LoadIncremental(Incremental& inc)
{
    const platform::KeyValueStore& store = GetWorld().Store();
    inc.level = store.GetInt(keys::IncLevel(inc.ID), 0);
    inc.currentCost = store.GetFloat(keys::IncCost(inc.ID), inc.baseCost);
    // A price below zero (or not a number at all) would turn the purchase into income: such a stored price reads as
    // the one the formula gives at the stored level.
    if (!(std::isfinite(inc.currentCost) && inc.currentCost >= 0))
    {
        // The formula needs the level, which is why that was read first. The corrected price goes
        // into the record only; loading writes nothing to the store.
        inc.currentCost = FindNextCost(inc);
    }
    SetIncrementalButton(inc);
    RefreshPlayerSuit();
}

Incremental* EX_IncrementalManager::FindIncremental(const std::string& ID)
{
    for (Incremental& inc : IncrementalList)
    {
        if (inc.ID == ID)
        {
            // This points into IncrementalList, so it must not be kept across a change to the
            // vector's size.
            return &inc;
        }
    }
    return nullptr;
}

const Incremental* EX_IncrementalManager::FindIncremental(const std::string& ID) const
{
    // The search writes nothing and the result goes back as const; the cast only lets both
    // overloads share one loop.
    return const_cast<EX_IncrementalManager*>(this)->FindIncremental(ID);
}

// With baseCost 100, increment 10 and expoRatio 4, level 3 gives 100 + 30 + 4 × 6 = 154 and level
// 4 gives 100 + 40 + 4 × 10 = 180. Level 0 gives the base cost alone.
float EX_IncrementalManager::FindNextCost(const Incremental& inc)
{
    const int64_t L = inc.level;
    // L(L + 1) as a whole number (wide enough never to overflow), then halved as a float.
    const float triangle = static_cast<float>(L * (L + 1)) / 2.0f;
    return SaturateAmount(inc.baseCost + inc.increment * static_cast<float>(L) + inc.expoRatio * triangle);
}

void EX_IncrementalManager::Pay(float amount)
{
    if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        ledger->SetMoney(ledger->Money() - amount);
        // Leaving here keeps the price from being taken a second time from the stored balance.
        return;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    store.SetFloat(keys::Currency, SaturateAmount(store.GetFloat(keys::Currency, 0) - amount));
}

void EX_IncrementalManager::PunchAndBuzz(const Incremental& inc)
{
    platform::GameObject* button = inc.EnabledBtn.Get();
    if (platform::GameObject* body = button ? button->Parent() : nullptr)
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        // A punch still running is finished first. The new one is relative to the current scale,
        // so starting it halfway would leave the body enlarged.
        tweens.CompleteTarget(platform::TweenTarget(body->Ref()));
        tweens.Scale(body->Xform(), platform::Vec3(kPunch), kPunchTime)
            .SetRelative()
            .SetLoops(2, platform::LoopType::Yoyo);
    }
    // Outside the branch above, so the buzz comes even when there is no button body to punch.
    platform::Haptics::Of(GetWorld()).PlayPreset(platform::HapticPreset::MediumImpact);
}

void EX_IncrementalManager::BuyIncremental(const std::string& ID)
{
    if (Incremental* inc = FindIncremental(ID))
    {
        BuyIncremental(*inc);
    }
}

void EX_IncrementalManager::BuyIncremental(Incremental& inc)
{
    // Checked before any money moves: at the largest int the call costs nothing, and the increment
    // below cannot overflow.
    if (!CanLevelUp(inc))
    {
        return;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    // The money, the level and the next price are one purchase: stored apart, a crash between them takes the
    // money without the level, or keeps the level at the old price.
    platform::StoreTransaction purchase(store);
    // The old price must be paid before currentCost is overwritten with the next one.
    Pay(inc.currentCost);
    PunchAndBuzz(inc);
    inc.level += 1;
    store.SetInt(keys::IncLevel(inc.ID), inc.level);
    // Uses the level just raised: a purchase at level 3 stores the price for level 4.
    inc.currentCost = FindNextCost(inc);
    store.SetFloat(keys::IncCost(inc.ID), inc.currentCost);
    purchase.Commit();
    if (inc.hasEvolve)
    {
        CheckEvolve(inc);
    }
    // Follows the writes above because the suit is dressed from the stored levels, not from this
    // record.
    RefreshPlayerSuit();
    SetIncrementalButton(inc);
    // The balance has changed, so other upgrades may have become too dear and their buttons are
    // judged again.
    SetIncrementalButtons();
}

void EX_IncrementalManager::BuyIncrementalRW(const std::string& ID)
{
    Incremental* inc = FindIncremental(ID);
    if (!inc || !CanLevelUp(*inc))
    {
        return;
    }
    PunchAndBuzz(*inc);
    platform::KeyValueStore& store = GetWorld().Store();
    platform::StoreTransaction reward(store);
    inc->level += 1;
    store.SetInt(keys::IncLevel(inc->ID), inc->level);
    // A free level raises the next price just as a paid one does.
    inc->currentCost = FindNextCost(*inc);
    store.SetFloat(keys::IncCost(inc->ID), inc->currentCost);
    reward.Commit();
    if (inc->hasEvolve)
    {
        CheckEvolve(*inc);
    }
    SetIncrementalButtons();
}

void EX_IncrementalManager::UnlockWeaponIncremental(Incremental& inc)
{
    platform::StoreTransaction payment(GetWorld().Store());
    Pay(inc.currentCost);
    PunchAndBuzz(inc);
    // The level has not moved, so this is the formula's price for the same level, replacing
    // whatever price was paid.
    inc.currentCost = FindNextCost(inc);
    GetWorld().Store().SetFloat(keys::IncCost(inc.ID), inc.currentCost);
    payment.Commit();
    SetIncrementalButton(inc);
    SetIncrementalButtons();
}

void EX_IncrementalManager::CheckEvolve(const Incremental& inc)
{
    // The zero test stands before the remainder to avoid dividing by zero. With a rate of 5,
    // levels 0, 5 and 10 count.
    const bool step = inc.level == 0 || (inc.evolveRate != 0 && inc.level % inc.evolveRate == 0);
    if (step && inc.ID == "Income")
    {
        GetWorld().GetTrace().Log("Evolve");
    }
}

void EX_IncrementalManager::DisabledHaptic() { platform::Haptics::Of(GetWorld()).PlayConstant(0.2f, 0.25f, 0.2f); }

void EX_IncrementalManager::ShowIncrementalButtons()
{
    if (platform::GameObject* panel = IncrementalButtons.Get())
    {
        GetWorld().Tweens().LocalMoveY(panel->Xform(), 0, kPanelSlide).SetEase(platform::Ease::OutBack);
    }
}

void EX_IncrementalManager::CloseIncrementalButtons()
{
    platform::GameObject* panel = IncrementalButtons.Get();
    if (!panel)
    {
        return;
    }
    // The callback runs when the slide ends, and the panel may be gone by then, so it holds a
    // reference and looks the object up again.
    const platform::ObjectRef ref = panel->Ref();
    GetWorld()
        .Tweens()
        .LocalMoveY(panel->Xform(), kPanelAway, kPanelSlide)
        .SetEase(platform::Ease::InBack)
        .OnComplete(
            [ref]
            {
                if (platform::GameObject* p = ref.Get())
                {
                    p->SetActive(false);
                }
            });
}

} // namespace game
