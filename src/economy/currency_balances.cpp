#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/gun_button.h"
#include "economy/incremental_manager.h"
#include "economy/weapon_so.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/save_keys.h"
#include "platform/core/input.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

#include <cmath>
#include <fmt/format.h>
#include <vector>

namespace game
{

namespace
{

constexpr std::array<std::string_view, 5> kStoreKeys{keys::Currency, keys::Dna, keys::Gem, keys::Fuel, keys::Key};
// The word naming each currency's pending-credit timer (money is credited at once and has none).
constexpr std::array<std::string_view, 5> kCreditWords{"", "dna", "gem", "fuel", "key"};

size_t Index(Currency c) { return static_cast<size_t>(c); }

/// The designer fields of each currency's counter, in currency order.
struct CounterFields
{
    platform::Handle<platform::Label> EX_CurrencyManager::*text;
    platform::Handle<platform::Image> EX_CurrencyManager::*icon;
};
constexpr std::array<CounterFields, 5> kCounters{{
    {&EX_CurrencyManager::MoneyText, &EX_CurrencyManager::MoneyIcon},
    {&EX_CurrencyManager::DnaText, &EX_CurrencyManager::DnaIcon},
    {&EX_CurrencyManager::GemText, &EX_CurrencyManager::GemIcon},
    {&EX_CurrencyManager::FuelText, &EX_CurrencyManager::FuelIcon},
    {&EX_CurrencyManager::KeyText, &EX_CurrencyManager::KeyIcon},
}};

} // namespace

void EX_CurrencyManager::OnCreated()
{
    _instance = Self<EX_CurrencyManager>();
    for (size_t i = 1; i < kCreditWords.size(); ++i)
    {
        // One timer per currency and ledger: the word and the ledger's own number.
        _creditIds[i] = platform::TweenId(fmt::format("{}{}", kCreditWords[i], Self().Key()));
    }
}

void EX_CurrencyManager::OnFirstFrame()
{
    if (IsInGame)
    {
        for (Currency c : {Currency::Money, Currency::Dna, Currency::Gem, Currency::Fuel, Currency::Key})
        {
            platform::Image* icon = IconOf(c);
            platform::GameObject* panel = icon ? icon->Object().Parent() : nullptr;
            if (panel && panel->Parent())
            {
                panel->Parent()->SetActive(false);
            }
        }
    }
    else
    {
        ShowCurrency();
    }
    // Writing each balance back fills its label, and Money's setter sets every purchase button.
    SetMoney(Money());
    SetDna(Dna());
    SetGem(Gem());
    SetFuel(Fuel());
    SetKey(Key());
    GetWorld().GetTrace().Debug(fmt::format("Money: {}", Money()));
}

void EX_CurrencyManager::OnFrame()
{
    if (GetWorld().GetInput().KeyPressed(platform::Key::Space))
    {
        EarnDna(1);
        EarnGem(1);
    }
}

void EX_CurrencyManager::OnDestroyed()
{
    // The credit timers ride on the time manager, which may go first when the scene unloads; an amount already
    // earned must still reach the store.
    FlushAllPending();
}

void EX_CurrencyManager::OnAppQuit() { FlushAllPending(); }

platform::KeyValueStore& EX_CurrencyManager::Store() const { return GetWorld().Store(); }

float EX_CurrencyManager::Balance(Currency c) const
{
    const float stored = Store().GetFloat(kStoreKeys[Index(c)], 0);
    return std::isnan(stored) ? 0.0f : SaturateAmount(stored);
}

void EX_CurrencyManager::SetBalance(Currency c, float value)
{
    // Balances stay finite: an infinite one would never come down again, and NaN would take the balance with it.
    if (std::isnan(value))
    {
        return;
    }
    value = SaturateAmount(value);
    Store().SetFloat(kStoreKeys[Index(c)], value);
    if (platform::Label* text = TextOf(c))
    {
        text->SetText(MoneyToText(value));
    }
    if (c == Currency::Money)
    {
        RefreshPurchaseButtons(false);
    }
}

float EX_CurrencyManager::Money() const { return Balance(Currency::Money); }
void EX_CurrencyManager::SetMoney(float value) { SetBalance(Currency::Money, value); }
float EX_CurrencyManager::Dna() const { return Balance(Currency::Dna); }
void EX_CurrencyManager::SetDna(float value) { SetBalance(Currency::Dna, value); }
float EX_CurrencyManager::Gem() const { return Balance(Currency::Gem); }
void EX_CurrencyManager::SetGem(float value) { SetBalance(Currency::Gem, value); }
float EX_CurrencyManager::Fuel() const { return Balance(Currency::Fuel); }
void EX_CurrencyManager::SetFuel(float value) { SetBalance(Currency::Fuel, value); }
float EX_CurrencyManager::Key() const { return Balance(Currency::Key); }
void EX_CurrencyManager::SetKey(float value) { SetBalance(Currency::Key, value); }

void EX_CurrencyManager::RefreshPurchaseButtons(bool everyGunButtonInScene)
{
    EX_IncrementalManager* upgrades = EX_IncrementalManager::Instance();
    if (!upgrades)
    {
        return;
    }
    upgrades->SetIncrementalButtons();
    std::vector<GunButton*> buttons;
    if (everyGunButtonInScene)
    {
        GetWorld().FindObjectsOfType(buttons);
    }
    else if (EX_GameManager* gm = EX_GameManager::Instance())
    {
        // The gun shop is usually closed (inactive) when money changes; its cards must follow all the same.
        if (platform::GameObject* shop = gm->gunShop.Get())
        {
            shop->GetComponentsInChildren(buttons, true);
        }
    }
    for (GunButton* b : buttons)
    {
        if (WeaponSO* w = b->WeaponSO())
        {
            upgrades->LoadIncremental(w->Incremental);
        }
    }
}

float EX_CurrencyManager::IncomeMultiplier() const
{
    const DPManager* dp = DPManager::Instance();
    return (dp ? dp->Income() : 0.0f) + 1;
}

void EX_CurrencyManager::EarnMoney(float value, float finMultiplier)
{
    SetMoney(Money() + IncomeMultiplier() * value * finMultiplier);
    RefreshPurchaseButtons(true);
}

void EX_CurrencyManager::EarnInGameMoney(float value) { InGameMoney += value; }

void EX_CurrencyManager::SpendMoney(float value) { SetMoney(Money() - value); }

void EX_CurrencyManager::EarnDna(float value) { Earn(Currency::Dna, value); }
void EX_CurrencyManager::EarnGem(float value) { Earn(Currency::Gem, value); }
void EX_CurrencyManager::EarnFuel(float value) { Earn(Currency::Fuel, value); }
void EX_CurrencyManager::EarnKey(float value) { Earn(Currency::Key, value); }

void EX_CurrencyManager::Earn(Currency c, float value)
{
    if (platform::Image* icon = IconOf(c))
    {
        AnimIcon(*icon, value);
    }
    const size_t i = Index(c);
    // Complete, not kill: the amount still waiting is credited now, before the new one starts its wait.
    GetWorld().Tweens().Complete(_creditIds[i]);
    FlushPending(c);
    _pending[i] = value;
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    TimedWait(
        kCreditDelay,
        [self, c]
        {
            if (EX_CurrencyManager* ledger = self.Get())
            {
                ledger->FlushPending(c);
            }
        },
        _creditIds[i]);
}

void EX_CurrencyManager::FlushPending(Currency c)
{
    const size_t i = Index(c);
    if (_pending[i] == 0)
    {
        return;
    }
    const float amount = _pending[i];
    _pending[i] = 0;
    // Read at the moment of the credit: other writers may have changed the balance meanwhile.
    SetBalance(c, Balance(c) + amount);
}

void EX_CurrencyManager::FlushAllPending()
{
    for (Currency c : {Currency::Dna, Currency::Gem, Currency::Fuel, Currency::Key})
    {
        FlushPending(c);
    }
}

void EX_CurrencyManager::DropPendingCredits()
{
    for (size_t i = 0; i < _pending.size(); ++i)
    {
        // Kill, not complete: a completed wait would write the credit into the store being erased.
        GetWorld().Tweens().Kill(_creditIds[i]);
        _pending[i] = 0;
    }
}

platform::Label* EX_CurrencyManager::TextOf(Currency c) const { return (this->*kCounters[Index(c)].text).Get(); }

platform::Image* EX_CurrencyManager::IconOf(Currency c) const { return (this->*kCounters[Index(c)].icon).Get(); }

} // namespace game
