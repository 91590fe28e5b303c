/*
 * Decides whether an upgrade can be bought and paints its button to match. SetIncrementalButtons
 * walks the list, SetIncrementalButton writes the level, price and covers of one record, and
 * SetPropertyText finishes with the value preview read from DPManager. That order matters: the
 * lock in SetPropertyText comes after the availability branch, so it can put back the cover which
 * that branch has just taken off. The records, the balance and the store are only read here.
 */
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/incremental_manager.h"
#include "framework/save_keys.h"
#include "platform/core/locale.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

#include <cstdint>

namespace game
{

namespace
{

void SetActive(const platform::ObjectRef& ref, bool on)
{
    if (platform::GameObject* o = ref.Get())
    {
        o->SetActive(on);
    }
}

std::string General(float v) { return platform::FormatGeneral(static_cast<double>(v)); }

std::string OneDecimal(float v) { return platform::FormatFixed(static_cast<double>(v), 1); }

} // namespace

float EX_IncrementalManager::Money() const
{
    if (const EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        return ledger->Money();
    }
    // Without a ledger the stored balance counts, and a store that holds none reads as 0.
    return GetWorld().Store().GetFloat(keys::Currency, 0);
}

bool EX_IncrementalManager::IsAvailable(const Incremental& inc) const
{
    // With maxLevel 5, level 4 may still be bought and level 5 may not; a maxLevel of 0 skips the
    // limit.
    if ((inc.maxLevel > 0 && inc.level >= inc.maxLevel) || !CanLevelUp(inc))
    {
        return false;
    }
    // A balance equal to the price is enough: 50 against a price of 50 passes.
    return !(Money() < inc.currentCost);
}

void EX_IncrementalManager::SetIncrementalButtons()
{
    for (Incremental& inc : IncrementalList)
    {
        SetIncrementalButton(inc);
    }
}

void EX_IncrementalManager::SetIncrementalButton(Incremental& inc)
{
    if (platform::Label* level = inc.LevelText.Get())
    {
        // Widened first: a stored level may be the largest int.
        level->SetText("Lv " + std::to_string(static_cast<int64_t>(inc.level) + 1));
    }
    platform::Label* cost = inc.CostText.Get();
    if (cost)
    {
        cost->SetText(EX_CurrencyManager::MoneyToText(inc.currentCost));
    }
    if (IsAvailable(inc))
    {
        SetActive(inc.RwBtn, false);
        SetActive(inc.DisableBtn, false);
        SetActive(inc.canBuy, false);
        if (cost)
        {
            cost->SetColor(EnabledCostTextColor);
        }
    }
    else
    {
        // The free offer shows only while the purchase is unavailable and the stored flag is
        // exactly 1; a missing flag reads as 0 and hides it.
        SetActive(inc.RwBtn, GetWorld().Store().GetInt(keys::ShowRw, 0) == 1);
        SetActive(inc.DisableBtn, true);
        SetActive(inc.canBuy, true);
        if (cost)
        {
            cost->SetColor(DisabledCostTextColor);
        }
    }
    SetPropertyText(inc);
}

void EX_IncrementalManager::SetPropertyText(Incremental& inc)
{
    platform::Label* label = inc.propertyText.Get();
    const DPManager* dp = DPManager::Instance();
    if (!dp)
    {
        // With no DPManager there is neither a value to preview nor a lock state to ask for, so
        // the label keeps its text.
        return;
    }
    const float step = inc.IncreaseAmount;
    if (inc.ID == "Laser" || inc.ID == "Jetpack")
    {
        const bool laser = inc.ID == "Laser";
        if (laser ? dp->LaserActive() : dp->JetpackActive())
        {
            if (label)
            {
                const float v = laser ? dp->Laser() : dp->Jetpack();
                // A value of 3 with a step of 2 reads "3>5".
                label->SetText(General(v) + ">" + General(v + step));
            }
            return;
        }
        // Applied only, never lifted within a scene: the reward that lifts it is won elsewhere. The cover goes on
        // even for a button without a label: a missing label must not make a locked upgrade buyable.
        SetActive(inc.DisableBtn, true);
        SetActive(inc.lockIcon, true);
        if (label)
        {
            label->Object().SetActive(false);
            label->SetText(laser ? "Laser Required" : "Jetpack Required");
        }
        return;
    }
    // This test has to follow the lock branch, which has covers to set even without a label; from
    // here on only text is left.
    if (!label)
    {
        return;
    }
    // An ID that matches none of these branches leaves the label as it was.
    if (inc.ID == "Oxygen")
    {
        const float v = dp->Oxygen();
        label->SetText(General(v) + "sec>" + General(v + step) + "sec");
    }
    else if (inc.ID == "Income")
    {
        const float v = dp->Income();
        label->SetText(OneDecimal(v) + ">" + OneDecimal(v + step));
    }
    else if (inc.ID == "Speed")
    {
        const float v = dp->Speed();
        label->SetText(OneDecimal(v) + ">" + OneDecimal(v + step));
    }
    else if (inc.ID == "Armor")
    {
        const float v = dp->Armor();
        label->SetText(General(v) + ">" + General(v + step));
    }
}

} // namespace game
