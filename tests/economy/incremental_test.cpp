/*
 * Drives the upgrade buttons of a game shop through a small world and checks what the player sees
 * and what the store keeps. A typical test builds the ledger, seeds the store, adds upgrade rows,
 * then steps one frame, in which the manager loads levels and prices. Purchases then change money,
 * level and next price, and the test reads them back from labels, active flags and store keys such
 * as IncSpeedLevel and IncSpeedCost. Values written to the store after that first frame need an
 * explicit reload or refresh before the buttons show them.
 */
#include "economy/dp_manager.h"
#include "economy/incremental_manager.h"
#include "economy/suit_outfit.h"
#include "economy_fixture.h"
#include "platform/core/locale.h"
#include "platform/store/sqlite_store.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <unistd.h>

using namespace game;
using ecotest::EconomyWorld;

namespace
{

/// Counts the suit refreshes the upgrades ask for.
class SuitSpy : public platform::Component, public ISuitOutfit
{
public:
    void SetOutfit() override { ++refreshes; }
    // Loading upgrades raises this count too, so tests take a baseline after the first frame and
    // compare differences.
    int refreshes = 0;
};

/// The objects of one upgrade button, as a scene lays them out.
struct Row
{
    platform::GameObject* body = nullptr;
    platform::GameObject* enabled = nullptr;
    // The cover over the buy button. While it is active the upgrade cannot be bought, and
    // Available judges a row by it alone.
    platform::GameObject* disabled = nullptr;
    platform::GameObject* reward = nullptr;
    platform::GameObject* lock = nullptr;
    // Reads the other way round from its name: the tests expect it active while the price is out
    // of reach and inactive once the upgrade is available.
    platform::GameObject* canBuy = nullptr;
    platform::Label* level = nullptr;
    platform::Label* cost = nullptr;
    platform::Label* property = nullptr;
};

struct Upgrades : ::testing::Test, EconomyWorld
{
    Upgrades() { platform::SetDeviceNumberSeparators({'.', ","}); }
    // The separators are set through a free function and outlive the world, so they are put back
    // here; this also undoes the switch to a decimal comma that one test makes midway.
    ~Upgrades() override { platform::ResetDeviceNumberSeparators(); }

    /// An upgrade record and its button objects; the manager's first frame has not run yet.
    Row& Add(const std::string& id, float baseCost, float increment = 0, float expoRatio = 0, float increase = 1)
    {
        // The first call creates the manager and its panel, so later rows share them. Until then
        // `manager` is null, and Record may not be used.
        if (!manager)
        {
            panel = &world.CreateObject("UpgradePanel");
            manager = &world.CreateObject("Upgrades").AddComponent<EX_IncrementalManager>();
            manager->IncrementalButtons = panel->Ref();
        }
        Row& r = rows.emplace_back();
        r.body = &world.CreateObject(id, panel);
        r.enabled = &world.CreateObject("Buy", r.body);
        r.disabled = &world.CreateObject("Cover", r.body);
        r.reward = &world.CreateObject("Reward", r.body);
        r.lock = &world.CreateObject("Lock", r.body);
        // Starts hidden, so a test that finds the lock active knows that the manager turned it on.
        r.lock->SetActive(false);
        r.canBuy = &world.CreateObject("CanBuy", r.body);
        r.level = &world.CreateObject("Level", r.body).AddComponent<platform::Label>();
        r.cost = &world.CreateObject("Cost", r.body).AddComponent<platform::Label>();
        r.property = &world.CreateObject("Property", r.body).AddComponent<platform::Label>();
        Incremental inc;
        inc.ID = id;
        inc.baseCost = baseCost;
        inc.increment = increment;
        inc.expoRatio = expoRatio;
        inc.IncreaseAmount = increase;
        inc.EnabledBtn = r.enabled->Ref();
        inc.DisableBtn = r.disabled->Ref();
        inc.RwBtn = r.reward->Ref();
        inc.lockIcon = r.lock->Ref();
        inc.canBuy = r.canBuy->Ref();
        inc.LevelText = r.level->Self<platform::Label>();
        inc.CostText = r.cost->Self<platform::Label>();
        inc.propertyText = r.property->Self<platform::Label>();
        // The list takes a copy of `inc`, so a test that wants to change a field afterwards, such
        // as maxLevel, goes through Record and does so before the first frame.
        manager->IncrementalList.push_back(inc);
        return r;
    }

    // Dereferences the lookup unchecked, so the ID must have been passed to Add first.
    Incremental& Record(const std::string& id) { return *manager->FindIncremental(id); }
    bool Available(const Row& r) const { return !r.disabled->ActiveSelf(); }

    EX_IncrementalManager* manager = nullptr;
    platform::GameObject* panel = nullptr;
    // A deque, because tests hold the Row& that Add returns while adding more rows; emplace_back
    // on a deque leaves references to earlier elements valid, which a vector would not when it
    // grows.
    std::deque<Row> rows;
};

TEST_F(Upgrades, ANewGameShowsLevelOneAndTheBaseCost)
{
    MakeLedger(false);
    Row& oxygen = Add("Oxygen", 250);
    world.StepFrames(1);
    // The label shows the stored level plus one, so the level 0 of an empty store reads "Lv 1".
    EXPECT_EQ(oxygen.level->Text(), "Lv 1");
    EXPECT_EQ(oxygen.cost->Text(), "250");
    EXPECT_EQ(Record("Oxygen").currentCost, 250);
    EXPECT_FALSE(Available(oxygen)) << "no money yet";
    EXPECT_TRUE(oxygen.canBuy->ActiveSelf());
    EXPECT_FALSE(oxygen.reward->ActiveSelf()) << "reward buttons stay hidden while ShowRw is unset";
    EXPECT_EQ(oxygen.cost->color, manager->DisabledCostTextColor);
}

TEST_F(Upgrades, ThePriceIsAffordableAtExactlyItsCost)
{
    EX_CurrencyManager& l = MakeLedger(false);
    Row& speed = Add("Speed", 100);
    world.StepFrames(1);
    // Each money change re-evaluates the buttons through the l.
    l.SetMoney(100);
    EXPECT_TRUE(Available(speed));
    EXPECT_FALSE(speed.canBuy->ActiveSelf());
    EXPECT_EQ(speed.cost->color, manager->EnabledCostTextColor);
    // One unit below the price closes the button again, which together with the 100 above pins the
    // comparison to "at least the cost".
    l.SetMoney(99);
    EXPECT_FALSE(Available(speed));
    EXPECT_TRUE(speed.canBuy->ActiveSelf());

    Store().SetInt("ShowRw", 1);
    // ShowRw goes straight into the store, so the buttons are re-evaluated by hand here; the
    // SetMoney below does that by itself.
    manager->SetIncrementalButtons();
    EXPECT_TRUE(speed.reward->ActiveSelf()) << "an unavailable upgrade offers its reward button when ShowRw is 1";
    l.SetMoney(100);
    EXPECT_FALSE(speed.reward->ActiveSelf());
}

TEST_F(Upgrades, MaxLevelMakesTheButtonUnavailableWhateverTheMoney)
{
    MakeLedger(false);
    Store().SetFloat("Currency", 1e9f);
    Row& armor = Add("Armor", 10);
    Row& income = Add("Income", 10);
    Record("Armor").maxLevel = 5;
    // The stored level equals maxLevel, so the limit already holds at equality; level 4 further
    // down is the last one that can still be upgraded.
    Store().SetInt("IncArmorLevel", 5);
    Store().SetInt("IncIncomeLevel", 500);
    world.StepFrames(1);
    EXPECT_FALSE(Available(armor));
    EXPECT_TRUE(Available(income)) << "maxLevel 0 sets no limit";
    Store().SetInt("IncArmorLevel", 4);
    // The level was changed behind the manager's back, so the records have to be read from the
    // store again.
    manager->LoadIncrementals();
    EXPECT_TRUE(Available(armor));
}

TEST_F(Upgrades, PurchasePaysStoresLevelAndNextPriceAndRefreshesEverything)
{
    EX_CurrencyManager& l = MakeLedger(false);
    Store().SetFloat("Currency", 1000);
    SuitSpy& suit = world.CreateObject("Suit", player).AddComponent<SuitSpy>();
    // The price at level n is base + increment × n + ratio × n(n + 1) / 2. At level 3 that is 100
    // + 150 + 10 × 6 = 310, the price left in the store after the three purchases.
    Row& speed = Add("Speed", 100, 50, 10, 0.1f);
    Row& oxygen = Add("Oxygen", 600);
    world.StepFrames(1);
    const int loadRefreshes = suit.refreshes;
    EXPECT_GE(loadRefreshes, 2) << "loading each upgrade refreshes the suit";
    EXPECT_TRUE(Available(oxygen));

    // Prices 100, 160, 230, 310 for base 100, increment 50, ratio 10.
    const float paid[] = {100, 160, 230};
    float money = 1000;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(Record("Speed").currentCost, paid[i]);
        manager->BuyIncremental("Speed");
        money -= paid[i];
        EXPECT_FLOAT_EQ(l.Money(), money);
        EXPECT_EQ(Store().GetInt("IncSpeedLevel"), i + 1);
    }
    EXPECT_FLOAT_EQ(Store().GetFloat("IncSpeedCost"), 310);
    EXPECT_EQ(speed.level->Text(), "Lv 4");
    EXPECT_EQ(speed.cost->Text(), "310");
    // Speed starts at 4.5 and has gained three steps of 0.1, giving 4.8; the right-hand figure
    // adds one more IncreaseAmount.
    EXPECT_EQ(speed.property->Text(), "4.8>4.9") << "the stat follows the stored level at once";
    // 1000 - 100 - 160 - 230 leaves 510, short of the 600 that oxygen costs, though only speed was
    // bought.
    EXPECT_FALSE(Available(oxygen)) << "510 left: the other buttons were refreshed too";
    EXPECT_EQ(suit.refreshes - loadRefreshes, 3) << "one suit refresh per paid purchase";

    const auto& records = platform::Haptics::Of(world).Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().kind, platform::HapticRecord::Kind::Preset);
    EXPECT_EQ(records.back().preset, platform::HapticPreset::MediumImpact);
    // Three frames in, the punch is under way; the 18 frames that follow must bring the scale back
    // to exactly 1.
    StepSeconds(0.05);
    EXPECT_GT(speed.body->Xform().LocalScale().x, 1.0f) << "the button body punches";
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(speed.body->Xform().LocalScale().x, 1.0f);

    manager->BuyIncremental("NoSuchUpgrade");
    EXPECT_FLOAT_EQ(l.Money(), money) << "an unknown ID buys nothing";
}

TEST_F(Upgrades, AStoredLevelAtTheIntegerLimitIsShownAndCannotBeBoughtPast)
{
    constexpr int kTop = std::numeric_limits<int>::max();
    EX_CurrencyManager& l = MakeLedger(false);
    Store().SetFloat("Currency", 1e9f);
    Row& oxygen = Add("Oxygen", 100, 10);
    Row& speed = Add("Speed", 100, 10);
    Store().SetInt("IncOxygenLevel", kTop - 1);
    Store().SetInt("IncSpeedLevel", kTop);
    world.StepFrames(1);
    EXPECT_EQ(oxygen.level->Text(), "Lv 2147483647");
    // One more than the largest int, so the level has to be widened before the 1 is added for
    // display.
    EXPECT_EQ(speed.level->Text(), "Lv 2147483648");
    // No price is stored, and the formula would ask about 2.1e10 at this level, more than the 1e9
    // held. The row is on offer because a missing price reads as the base cost of 100.
    EXPECT_TRUE(Available(oxygen));
    // Speed also costs its base 100 and the money is ample, so the level limit alone must close
    // this button.
    EXPECT_FALSE(Available(speed)) << "no level lies beyond the largest int";

    manager->BuyIncremental("Oxygen");
    EXPECT_EQ(Store().GetInt("IncOxygenLevel"), kTop);
    EXPECT_EQ(oxygen.level->Text(), "Lv 2147483648");
    EXPECT_FALSE(Available(oxygen));

    const float money = l.Money();
    const float price = Store().GetFloat("IncOxygenCost");
    for (const char* id : {"Oxygen", "Speed"})
    {
        SCOPED_TRACE(id);
        manager->BuyIncremental(id);
        // The reward path takes no money, so a price check could not stop it; it needs the level
        // limit as well.
        manager->BuyIncrementalRW(id);
        EXPECT_EQ(Record(id).level, kTop);
    }
    EXPECT_EQ(l.Money(), money) << "a purchase that cannot raise the level takes no money";
    EXPECT_EQ(Store().GetFloat("IncOxygenCost"), price);
    EXPECT_EQ(Store().GetInt("IncSpeedLevel"), kTop);
}

TEST_F(Upgrades, AStoredPriceThatIsNotAPriceReadsAsTheFormulasPrice)
{
    struct Case
    {
        // Written under IncSpeedCost before the manager's first frame, so it passes through the
        // normal load.
        float stored;
        // What the load must yield as currentCost and what the purchase must then take from the
        // 1000.
        float price;
        const char* why;
    };
    // Base 100, increment 50, ratio 10 at level 2: 100 + 100 + 10 × 3.
    const Case cases[] = {
        {-1, 230, "a negative price would pay the player"},
        {-3.4e38f, 230, "however large"},
        {std::numeric_limits<float>::quiet_NaN(), 230, "NaN is no price"},
        {std::numeric_limits<float>::infinity(), 230, "nor is infinity"},
        {-std::numeric_limits<float>::infinity(), 230, "nor minus infinity"},
        {0, 0, "a free level is a price"},
        {180, 180, "a stored price is the price, even one the formula would not give"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Each case gets a world and store of its own, so the level and price that one purchase
        // writes cannot reach the next case.
        EconomyWorld w;
        w.MakeLedger(false);
        w.Store().SetFloat("Currency", 1000);
        w.Store().SetInt("IncSpeedLevel", 2);
        w.Store().SetFloat("IncSpeedCost", c.stored);
        EX_IncrementalManager& m = w.world.CreateObject("Upgrades").AddComponent<EX_IncrementalManager>();
        Incremental inc;
        inc.ID = "Speed";
        inc.baseCost = 100;
        inc.increment = 50;
        inc.expoRatio = 10;
        m.IncrementalList.push_back(inc);
        w.world.StepFrames(1);
        // NaN compares unequal to everything, so the NaN case passes only if the load has really
        // replaced the value.
        EXPECT_EQ(m.FindIncremental("Speed")->currentCost, c.price);
        m.BuyIncremental("Speed");
        EXPECT_EQ(w.ledger->Money(), 1000 - c.price);
        // The purchase reaches level 3, priced 100 + 150 + 60 whatever was paid for level 2, so an
        // odd stored price does not carry on into later ones.
        EXPECT_EQ(w.Store().GetFloat("IncSpeedCost"), 310) << "the next price comes from the formula";
    }
}

TEST(UpgradePrice, TheFormulaStaysFinite)
{
    Incremental inc;
    inc.baseCost = 1e38f;
    inc.expoRatio = 1e38f;
    // The ratio term alone is 1e38 × 500,500, about 5e43 and far beyond the float range, so the
    // result must be held at the largest float instead of becoming infinity.
    inc.level = 1000;
    EXPECT_EQ(EX_IncrementalManager::FindNextCost(inc), std::numeric_limits<float>::max());
}

TEST_F(Upgrades, RewardPurchaseGivesALevelWithoutPaying)
{
    EX_CurrencyManager& l = MakeLedger(false);
    // Half the price of 100, so a paid purchase would be refused and the level gained can only
    // come from the reward path.
    Store().SetFloat("Currency", 50);
    SuitSpy& suit = world.CreateObject("Suit", player).AddComponent<SuitSpy>();
    Add("Armor", 100, 100);
    world.StepFrames(1);
    const int before = suit.refreshes;
    manager->BuyIncrementalRW("Armor");
    EXPECT_FLOAT_EQ(l.Money(), 50);
    EXPECT_EQ(Store().GetInt("IncArmorLevel"), 1);
    EXPECT_FLOAT_EQ(Store().GetFloat("IncArmorCost"), 200);
    // Unlike a paid purchase, the reward path asks for no suit refresh, although the property
    // label is updated.
    EXPECT_EQ(suit.refreshes, before);
    // The left figure is the stat at the stored level, 5 for one armor level; the right adds the
    // record's IncreaseAmount, here Add's default of 1, and not the stat's own step.
    EXPECT_EQ(rows[0].property->Text(), "5>6");
}

TEST_F(Upgrades, UnlockPaymentKeepsTheLevel)
{
    EX_CurrencyManager& l = MakeLedger(false);
    Store().SetFloat("Currency", 500);
    Add("Rifle", 200, 100, 0);
    world.StepFrames(1);
    manager->UnlockWeaponIncremental(Record("Rifle"));
    EXPECT_FLOAT_EQ(l.Money(), 300);
    EXPECT_EQ(Record("Rifle").level, 0);
    EXPECT_EQ(Store().GetInt("IncRifleLevel"), 0);
    // Still the price of level 0. Had the payment counted as a level, the increment would have
    // made it 300.
    EXPECT_FLOAT_EQ(Store().GetFloat("IncRifleCost"), 200);
}

TEST_F(Upgrades, EachPurchaseReachesStorageAsOneCommit)
{
    // Must come first: it swaps the whole store, and anything written earlier would be lost with
    // the old one.
    ecotest::CommitSpy& spy = SpyOnCommits();
    MakeLedger(false);
    Store().SetFloat("Currency", 1000);
    Add("Speed", 100, 50, 10);
    world.StepFrames(1);
    struct Case
    {
        const char* why;
        std::function<void()> act;
        // The exact set of keys the commit must hold, in whatever order; an extra key fails the
        // case just as a missing one does.
        std::vector<std::string> keys;
    };
    // The cases run in order on one ledger and build on each other: 100 is paid at level 0, the
    // reward lifts level 1 to 2, and the unlock then pays 230, which leaves 670 of the 1000.
    const Case cases[] = {
        {"a purchase: its money, level and price",
         [&] { manager->BuyIncremental("Speed"); },
         {"Currency", "IncSpeedLevel", "IncSpeedCost"}},
        {"a reward: its level and price",
         [&] { manager->BuyIncrementalRW("Speed"); },
         {"IncSpeedLevel", "IncSpeedCost"}},
        {"an unlock payment: its money and price",
         [&] { manager->UnlockWeaponIncremental(Record("Speed")); },
         {"Currency", "IncSpeedCost"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Drops the commits made by the set-up and the earlier cases, so that the count below
        // covers this action alone.
        spy.commits.clear();
        c.act();
        ASSERT_EQ(spy.commits.size(), 1u) << "a crash between two commits would tear the purchase";
        EXPECT_THAT(spy.commits[0], ::testing::UnorderedElementsAreArray(c.keys));
    }
}

TEST_F(Upgrades, PropertyLabelsUseEachStatsNumberFormat)
{
    MakeLedger(false);
    Add("Oxygen", 1, 0, 0, 2);
    Add("Income", 1, 0, 0, 0.1f);
    Add("Speed", 1, 0, 0, 0.1f);
    Add("Armor", 1, 0, 0, 5);
    Add("Range", 1, 0, 0, 5);
    // Range has no number format of its own, so this text must survive both the load and the
    // refresh.
    rows[4].property->SetText("untouched");
    world.StepFrames(1);
    EXPECT_EQ(rows[0].property->Text(), "14sec>16sec");
    EXPECT_EQ(rows[1].property->Text(), "2.0>2.1");
    EXPECT_EQ(rows[2].property->Text(), "4.5>4.6");
    EXPECT_EQ(rows[3].property->Text(), "0>5");
    EXPECT_EQ(rows[4].property->Text(), "untouched") << "other IDs keep their label";

    platform::SetDeviceNumberSeparators({',', "."});
    // Labels keep their old text until the buttons are set again, so the new separators need this
    // call to show.
    manager->SetIncrementalButtons();
    EXPECT_EQ(rows[1].property->Text(), "2,0>2,1");
}

TEST_F(Upgrades, LaserAndJetpackStayLockedUntilWon)
{
    MakeLedger(false);
    // Far more than the price of 10, so a covered button can only be due to the lock.
    Store().SetFloat("Currency", 1e6f);
    Row& laser = Add("Laser", 10);
    Row& jetpack = Add("Jetpack", 10);
    world.StepFrames(1);
    for (Row* r : {&laser, &jetpack})
    {
        EXPECT_TRUE(r->lock->ActiveSelf());
        EXPECT_FALSE(Available(*r)) << "locked even with the money";
        EXPECT_FALSE(r->property->Object().ActiveSelf());
    }
    EXPECT_EQ(laser.property->Text(), "Laser Required");
    EXPECT_EQ(jetpack.property->Text(), "Jetpack Required");

    // Won in an outdoor scene: the next scene's buttons show the values.
    EconomyWorld next;
    // Has to be stored before the first frame of `next`, whose load decides whether the laser is
    // locked.
    next.Store().SetInt("LaserActive", 1);
    next.Store().SetFloat("Currency", 1e6f);
    next.MakeLedger(false);
    platform::GameObject& label = next.world.CreateObject("Property");
    platform::GameObject& cover = next.world.CreateObject("Cover");
    auto& m = next.world.CreateObject("Upgrades").AddComponent<EX_IncrementalManager>();
    Incremental inc;
    inc.ID = "Laser";
    inc.IncreaseAmount = 1;
    inc.propertyText = label.AddComponent<platform::Label>().Self<platform::Label>();
    inc.DisableBtn = cover.Ref();
    m.IncrementalList.push_back(inc);
    next.world.StepFrames(1);
    EXPECT_EQ(label.GetComponent<platform::Label>()->Text(), "1>2");
    EXPECT_FALSE(cover.ActiveSelf());
}

TEST_F(Upgrades, TheLockHoldsOnAButtonWithoutAPropertyLabel)
{
    MakeLedger(false);
    Store().SetFloat("Currency", 1e6f);
    Row& jetpack = Add("Jetpack", 10);
    // Cleared before the first frame, so the load meets a record with no label, and the lock must
    // not depend on finding one.
    Record("Jetpack").propertyText = {};
    world.StepFrames(1);
    EXPECT_FALSE(Available(jetpack)) << "the jetpack must be won before it can be upgraded";
    EXPECT_TRUE(jetpack.lock->ActiveSelf());
}

TEST_F(Upgrades, IncomeEvolvesAtEveryEvolveRateLevels)
{
    MakeLedger(false);
    // A price of 0 with no increment or ratio stays 0, so ten purchases go through on an empty
    // balance.
    Add("Income", 0);
    Record("Income").hasEvolve = true;
    Record("Income").evolveRate = 5;
    Add("Speed", 0);
    Record("Speed").hasEvolve = true;
    // At a rate of 1 every level would evolve if the rule looked at hasEvolve and evolveRate
    // alone, so one purchase is enough to show that it does not.
    Record("Speed").evolveRate = 1;
    world.StepFrames(1);
    std::vector<int> evolvedAt;
    for (int level = 1; level <= 10; ++level)
    {
        const int before = LogCount("Evolve");
        manager->BuyIncremental("Income");
        // The log is the only sign of an evolution read here, so the count before and after each
        // purchase tells which levels caused one.
        if (LogCount("Evolve") > before)
        {
            evolvedAt.push_back(level);
        }
    }
    EXPECT_EQ(evolvedAt, (std::vector<int>{5, 10}));
    const int before = LogCount("Evolve");
    manager->BuyIncremental("Speed");
    EXPECT_EQ(LogCount("Evolve"), before) << "only the income upgrade evolves";
}

TEST_F(Upgrades, PanelSlidesInAtStartAndAwayWhenPlayStarts)
{
    MakeLedger(false);
    Add("Speed", 1);
    // Placed at the height where the slide away ends, so the slide in has a distance to cover.
    panel->Xform().SetLocalPosition({0, -200, 0});
    world.StepFrames(1);
    StepSeconds(0.45);
    EXPECT_FLOAT_EQ(panel->Xform().LocalPosition().y, 0);
    EX_GameManager::Instance()->StartGame();
    StepSeconds(0.2);
    // The panel must stay active while it moves; hiding it at the start would cut the slide short.
    // After 27 frames in all it is back at -200 and switched off.
    EXPECT_TRUE(panel->ActiveSelf());
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(panel->Xform().LocalPosition().y, -200);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(Upgrades, DisabledHapticIsAShortConstantPulse)
{
    Add("Speed", 1);
    manager->DisabledHaptic();
    const auto& records = platform::Haptics::Of(world).Records();
    // Stops the test if nothing was recorded, since the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, platform::HapticRecord::Kind::Pulse);
    EXPECT_FLOAT_EQ(records[0].amplitude, 0.2f);
    EXPECT_FLOAT_EQ(records[0].frequency, 0.25f);
    EXPECT_FLOAT_EQ(records[0].duration, 0.2f);
}

TEST(UpgradeStore, APurchaseSurvivesAProcessRestart)
{
    // mkdtemp writes the chosen name into this buffer, so it must be a modifiable array and not a
    // string literal.
    char dir[] = "/tmp/economy-store-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/progress.db";
    // One call stands for one process life: the world and the store it owns are gone when it
    // returns, so the second call has only the file to load from.
    const auto run = [&](bool buy)
    {
        EconomyWorld w;
        platform::StoreOpenResult opened = platform::OpenSqliteStore(path);
        EXPECT_EQ(opened.message, "");
        w.world.SetStore(std::move(opened.store));
        // Money is seeded in the first life only; seeding it again would overwrite the balance the
        // second life is meant to find.
        if (buy)
        {
            w.Store().SetFloat("Currency", 1000);
        }
        w.MakeLedger(false);
        platform::GameObject& levelText = w.world.CreateObject("Level");
        auto& m = w.world.CreateObject("Upgrades").AddComponent<EX_IncrementalManager>();
        Incremental inc;
        inc.ID = "Oxygen";
        inc.baseCost = 100;
        inc.increment = 50;
        inc.expoRatio = 10;
        inc.LevelText = levelText.AddComponent<platform::Label>().Self<platform::Label>();
        m.IncrementalList.push_back(inc);
        w.world.StepFrames(1);
        if (buy)
        {
            m.BuyIncremental("Oxygen");
            m.BuyIncremental("Oxygen");
        }
        const Incremental& loaded = *m.FindIncremental("Oxygen");
        // The results are gathered while `w` is still alive, since the manager, the label and the
        // store go away with it.
        return std::tuple(loaded.level, loaded.currentCost, levelText.GetComponent<platform::Label>()->Text(),
                          w.Store().GetFloat("Currency"), DPManager::Instance()->Oxygen());
    };
    const auto before = run(true);
    const auto after = run(false);
    EXPECT_EQ(std::get<0>(after), 2);
    EXPECT_FLOAT_EQ(std::get<1>(after), 230);
    EXPECT_EQ(std::get<2>(after), "Lv 3");
    // 1000 less the first two prices, 100 and 160.
    EXPECT_FLOAT_EQ(std::get<3>(after), 740);
    // Oxygen starts at 14 and gains 2 a level, read here through DPManager and not from a label.
    EXPECT_FLOAT_EQ(std::get<4>(after), 18) << "two oxygen levels after the restart";
    EXPECT_EQ(before, after);
    std::filesystem::remove_all(dir);
}

} // namespace
