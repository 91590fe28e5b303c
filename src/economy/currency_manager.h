#pragma once

#include "economy/currency_deliveries.h"
#include "framework/flow_seams.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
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
class EX_CurrencyManager : public platform::Component, public ICurrencyPanel, public ILedger, public ICurrencyDeliveries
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

    // Conversions and deliveries at stations, with the objects that fly between the player and the station. The
    // balances count by a tween of their own; the flying objects only show it.

    /// Seconds a conversion's balances take to count.
    static constexpr float kConvertSeconds = 0.5f;
    /// Most items that fly in a conversion and in a delivery.
    static constexpr int kMaxConvertItems = 15;
    static constexpr int kMaxDeliveryItems = 5;
    /// Seconds between one flying item and the next.
    static constexpr float kItemStagger = 0.05f;
    static constexpr float kItemJumpSeconds = 0.5f;
    /// Where flying items start, in the player's space.
    static constexpr platform::Vec3 kItemStart{0, 1, 0};
    /// The player's child whose children are where money lands.
    static constexpr int kMoneySlotsChild = 4;

    /// All the DNA becomes money at the Income rate over 0.5 s, the DNA flying to `station` and money flying back.
    /// Declines while a conversion runs, without DNA, or while the rate is not a finite amount of 0 or more.
    void ConvertDnaToMoney(platform::Transform& station);
    /// All the gems become money at three times the Income rate, as ConvertDnaToMoney.
    void ConvertGemToMoney(platform::Transform& station);
    /// One unit of fuel goes into the rover at `station`, as many cans flying as there is fuel (at most 5).
    void ConvertFuelToCar(platform::Transform& station) override;
    /// One key goes into the chest at `station`, as many keys flying as there are (at most 5).
    void ConvertKeyToChest(platform::Transform& station) override;
    /// True while a DNA or gem conversion counts; it blocks every conversion and delivery.
    bool Converting() const { return _converting; }

    /// `count` (rounded up, at most 15) items of `tpl` fly from the player to `station`'s slots, 0.05 s apart,
    /// each sending one money item back to the player's money slots.
    void SpawnDnaToMoney3D(platform::Transform& station, platform::ObjectRef tpl, float count);
    /// `value` (rounded up, at most 5) items of `tpl` fly from the player into `rover`, 0.05 s apart.
    void SpawnFuel(platform::Transform& rover, platform::ObjectRef tpl, float value);
    /// The gems (at most 10) fly to `station` as SpawnFuel, and 20 money items burst out of it and fly to the
    /// player.
    void SpawnGemToMoney(platform::Transform& station);
    /// The DNA (at most 10) flies to `station` as SpawnFuel, and 20 screen money images burst round the player and
    /// fly to the money icon.
    void SpawnDnaToMoney(platform::Transform& station);
    /// A point 1.5 units from `center` in a random horizontal direction (`center` itself when the draw is zero).
    platform::Vec3 GetRandomPos3D(const platform::Vec3& center);
    /// A random screen point within the search radius of `center` where a 0.1 sphere touches no collider; the
    /// radius grows by 0.2 every hundred misses and stays grown for the ledger's life.
    platform::Vec3 GetRandomPositionInCircle(const platform::Vec3& center);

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

    /// One DNA or gem conversion under way. What others write to the two balances meanwhile (a pickup credited
    /// mid-count) is kept on top of the count instead of being counted away.
    struct Conversion
    {
        Currency source = Currency::Dna;
        float amount = 0;
        float gain = 0;
        float startMoney = 0;
        float writtenSource = 0;
        float writtenMoney = 0;
        float extraSource = 0;
        float extraMoney = 0;
    };
    void Convert(Currency source, float rate, platform::Transform& station, platform::ObjectRef tpl);
    void ConversionStep(float f);
    void Deliver(Currency source, platform::Transform& station, platform::ObjectRef tpl);
    void FlyItemTo(platform::GameObject& item, platform::Transform& target, bool toSlot, float height);

    static inline platform::Handle<EX_CurrencyManager> _instance;
    bool _converting = false;
    Conversion _conversion;
    float _radius = 2;
    int checkCounter = 0;
    /// Amounts earned whose 0.2 s credit has not run yet, per currency (Money is credited at once).
    std::array<float, 5> _pending{};
    std::array<platform::TweenId, 5> _creditIds{};
};

} // namespace game
