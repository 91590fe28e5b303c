#pragma once

#include "framework/flow_seams.h"
#include "platform/core/component.h"
#include "platform/core/tween.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>

namespace platform
{
class Image;
class Label;
class Transform;
class KeyValueStore;
} // namespace platform

namespace game
{

/// `amount` kept inside the float range: a sum that overflowed to infinity holds at the largest finite amount of
/// its sign, so a balance or price that got there can still come down. NaN is left to the caller.
inline float SaturateAmount(float amount)
{
    return std::clamp(amount, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

/// The five currencies of the ledger, in counter order.
enum class Currency
{
    Money,
    Dna,
    Gem,
    Fuel,
    Key,
};

/// The single ledger of the five currencies and the owner of their on-screen counters. Balances live in the
/// store only; the ledger keeps nothing of them but the runner level's tally and the credits still pending.
///
/// Counter layout the scene provides, per currency: label and icon are children of one counter panel, the panel
/// is the child of a counter holder. Slides move the panel's local X (0 on screen, ±100 away); showing and hiding
/// switch the holder.
class EX_CurrencyManager : public platform::Component, public ICurrencyPanel, public ILedger
{
public:
    static constexpr float kCreditDelay = 0.2f;
    static constexpr float kCounterOpen = 0.2f;
    static constexpr float kCounterStay = 2.0f;

    // Designer fields.
    /// True: counters stay hidden and pop in only on an earn. False: all counters show and stay.
    bool IsInGame = false;
    platform::Handle<platform::Label> MoneyText;
    platform::Handle<platform::Label> DnaText;
    platform::Handle<platform::Label> GemText;
    platform::Handle<platform::Label> FuelText;
    platform::Handle<platform::Label> KeyText;
    platform::Handle<platform::Image> MoneyIcon;
    platform::Handle<platform::Image> DnaIcon;
    platform::Handle<platform::Image> GemIcon;
    platform::Handle<platform::Image> FuelIcon;
    platform::Handle<platform::Image> KeyIcon;
    /// The floating amount spawned under the player on each earn (carries a CollectCurrency).
    platform::ObjectRef collectoCurrency;

    /// Money collected during one runner level; never stored.
    float InGameMoney = 0;

    /// The ledger made last, or null once it is gone.
    static EX_CurrencyManager* Instance() { return _instance.Get(); }

    /// Becomes the ledger that Instance() returns and names its four pending-credit timers.
    void OnCreated() override;
    /// Hides the counters (in game) or slides them in, fills every label from the store and logs the money.
    void OnFirstFrame() override;
    /// The space key earns one DNA and one gem (a development shortcut).
    void OnFrame() override;
    /// Credits what is still pending, so that an earned amount is never lost with the scene.
    void OnDestroyed() override;
    /// Credits what is still pending before the application ends.
    void OnAppQuit() override;

    /// Money, read from the store ("Currency", 0 when absent).
    float Money() const;
    /// Stores the money, shows it on its counter and refreshes every purchase button and gun card.
    void SetMoney(float value);
    /// DNA, read from the store ("Dna", 0 when absent).
    float Dna() const;
    /// Stores the DNA and shows it on its counter.
    void SetDna(float value);
    /// Gems, read from the store ("Gem", 0 when absent).
    float Gem() const;
    /// Stores the gems and shows them on their counter.
    void SetGem(float value);
    /// The character's fuel, read from the store ("Fuel", 0 when absent; not the rover's "fuel").
    float Fuel() const;
    /// Stores the character's fuel and shows it on its counter.
    void SetFuel(float value);
    /// Keys, read from the store ("Key", 0 when absent).
    float Key() const;
    /// Stores the keys and shows them on their counter.
    void SetKey(float value);
    /// The balance of `c`, read from the store at each call; always finite (a stored infinity reads as the largest
    /// amount, a stored NaN as 0).
    float Balance(Currency c) const;
    /// Stores the balance of `c` and shows it on its counter; for Money also refreshes every purchase button. An
    /// overflow is stored as the largest amount of its sign; NaN is refused and the balance stays as it was.
    void SetBalance(Currency c, float value);

    /// DPManager's Income + 1: what money earned in a level is multiplied by.
    float IncomeMultiplier() const override;
    /// Money += IncomeMultiplier × value × finMultiplier at once, then every purchase button is refreshed.
    void EarnMoney(float value, float finMultiplier) override;
    /// Adds to the runner level's tally.
    void EarnInGameMoney(float value);
    /// Money −= value; never refused (a balance may go negative).
    void SpendMoney(float value);
    /// Pops the counter in and credits the amount 0.2 s later; a credit still pending for the same currency is
    /// made first, so every amount reaches the store once and in order.
    void EarnDna(float value);
    /// As EarnDna, for gems.
    void EarnGem(float value);
    /// As EarnDna, for the character's fuel.
    void EarnFuel(float value);
    /// As EarnDna, for keys.
    void EarnKey(float value);

    /// The short money text of every counter and price: floor below 1000, else two decimals in the device's
    /// format with ".00" dropped and a suffix K, M, B, T, aa … ae.
    static std::string MoneyToText(float value);
    /// InGameMoney.
    float LevelMoney() const override { return InGameMoney; }
    /// MoneyToText(value).
    std::string FormatMoney(float value) const override { return MoneyToText(value); }
    /// Drops every pending credit unwritten (the store is about to be erased).
    void DropPendingCredits() override;

    /// Slides all five counter panels on screen (0.25 s, in-back).
    void ShowCurrency() override;
    /// Slides the money panel to +100 and the others to −100 (0.25 s, in-back); nothing is switched off.
    void CloseCurrency() override;
    /// Completes the panel's tweens, slides the panel of `text` (a transform inside it) to +100 over 0.2 s, then
    /// switches its holder off.
    void CloseCurrency(platform::Transform& text);
    /// Does nothing; kept for scene bindings.
    void OpenCurrency(platform::Transform& text);
    /// The earn animation: the floating amount, then the counter's pop-in (in game) or the icon punch.
    void AnimIcon(platform::Image& icon, float value);

private:
    platform::KeyValueStore& Store() const;
    platform::Label* TextOf(Currency c) const;
    platform::Image* IconOf(Currency c) const;
    void Earn(Currency c, float value);
    void FlushPending(Currency c);
    void FlushAllPending();
    void RefreshPurchaseButtons(bool everyGunButtonInScene);
    void PunchIcon(platform::Image& icon);
    void SlidePanel(platform::Image* icon, float x, float seconds, platform::Ease ease);

    static inline platform::Handle<EX_CurrencyManager> _instance;
    /// Amounts earned whose 0.2 s credit has not run yet, per currency (Money is credited at once).
    std::array<float, 5> _pending{};
    std::array<platform::TweenId, 5> _creditIds{};
};

} // namespace game
