#pragma once

#include "economy/incremental.h"
#include "framework/flow_seams.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

#include <limits>
#include <string>
#include <vector>

namespace game
{

/// Runs the upgrade buttons of a scene: one Incremental record each, with its level and price in the store, its
/// button state (level, price, availability, what the next level brings) and the purchase. Weapon cards reuse the
/// records and the purchase step.
class EX_IncrementalManager : public platform::Component, public IIncrementalButtons
{
public:
    /// The upgrade record, as the manager's own type.
    using Incremental = ::game::Incremental;

    // Designer fields.
    /// The panel that holds the upgrade buttons.
    platform::ObjectRef IncrementalButtons;
    /// The upgrades of this scene, in button order.
    std::vector<Incremental> IncrementalList;
    platform::Color EnabledCostTextColor{1, 1, 1, 1};
    platform::Color DisabledCostTextColor{1, 0.35f, 0.35f, 1};

    /// The manager made last, or null once it is gone.
    static EX_IncrementalManager* Instance() { return _instance.Get(); }

    /// Becomes the manager that Instance() returns.
    void OnCreated() override;
    /// Loads every record from the store, then slides the upgrade panel in.
    void OnFirstFrame() override;

    /// LoadIncremental for every record in order, then SetIncrementalButtons().
    void LoadIncrementals();
    /// Reads the record's level and price from the store, refreshes its button and the player's suit.
    void LoadIncremental(Incremental& inc);
    /// SetIncrementalButton for every record of the list.
    void SetIncrementalButtons() override;
    /// Level text, price text and colour, availability covers, lock and property label of one record.
    void SetIncrementalButton(Incremental& inc);
    /// The first record whose ID is exactly `ID`, or null.
    Incremental* FindIncremental(const std::string& ID);
    /// The first record whose ID is exactly `ID`, or null (read only).
    const Incremental* FindIncremental(const std::string& ID) const;
    /// baseCost + increment × L + expoRatio × L(L + 1)/2 at the record's level L.
    static float FindNextCost(const Incremental& inc);
    /// True when the button lets the player buy: below maxLevel (when set) and with the money for the price.
    bool IsAvailable(const Incremental& inc) const;
    /// False at the largest level an int holds (a stored value can say so): no purchase can raise it further.
    static bool CanLevelUp(const Incremental& inc) { return inc.level < std::numeric_limits<int>::max(); }

    /// The purchase of the record with that ID (the buttons' binding); nothing when no record has it.
    void BuyIncremental(const std::string& ID);
    /// Pays the price, punches the button, buzzes, raises and stores the level and the next price (the money, level
    /// and price in one commit), checks the evolve step, refreshes the suit and every button. Does not look at the
    /// balance: the button state does. Nothing at all when the level cannot rise (CanLevelUp).
    void BuyIncremental(Incremental& inc);
    /// The next level free (the reward button): the purchase without paying and without the suit refresh, the level
    /// and price in one commit; nothing when the level cannot rise.
    void BuyIncrementalRW(const std::string& ID);
    /// Pays the price and stores the price again at the same level (a weapon unlock that is not an upgrade), both in
    /// one commit.
    void UnlockWeaponIncremental(Incremental& inc);
    /// Logs "Evolve" when the income upgrade reaches level 0 or a multiple of its evolveRate.
    void CheckEvolve(const Incremental& inc);
    /// The short buzz of a control that cannot be used now.
    void DisabledHaptic();
    /// Slides the upgrade panel to rest (offset 0) over 0.4 s, out-back.
    void ShowIncrementalButtons();
    /// Slides the upgrade panel to offset −200 over 0.4 s, in-back, then switches it off.
    void CloseIncrementalButtons() override;

    /// The current balance (the ledger's when there is one).
    float Money() const;

private:
    void Pay(float amount);
    void PunchAndBuzz(const Incremental& inc);
    void SetPropertyText(Incremental& inc);

    static inline platform::Handle<EX_IncrementalManager> _instance;
};

} // namespace game
