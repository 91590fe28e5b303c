/*
 * Checks that a visit to a sell station turns stored DNA or gems into ledger money, and that the
 * first DNA visit moves the tutorial on. A test writes an amount and a tutorial stage into the
 * store, calls ProcessStation, steps the world and reads the ledger. The fixture builds the
 * tuning, the stats, the ledger and the money slots ahead of the two stations, then runs one frame
 * before the test body starts.
 */
#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "economy/sell_station.h"
#include "economy/tutorial_manager.h"
#include "economy_fixture.h"
#include "framework/event_manager.h"
#include "framework/save_keys.h"

#include <gtest/gtest.h>

using namespace game;
using ecotest::EconomyWorld;

namespace
{

/// Counts the raises of one bus event for as long as it lives.
class RaiseCounter
{
public:
    // The lambda captures this, so the counter has to stay at one address, which is why copying is
    // deleted. count is declared ahead of _ticket and is therefore already zero when the
    // subscription starts.
    explicit RaiseCounter(BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    // The bus events are static and outlive the counter, so a listener left behind would write to
    // a dead object on a later raise.
    ~RaiseCounter() { _event.Unsubscribe(_ticket); }
    RaiseCounter(const RaiseCounter&) = delete;
    RaiseCounter& operator=(const RaiseCounter&) = delete;
    int count = 0;

private:
    BusEvent& _event;
    ListenerTicket _ticket;
};

/// A DNA station and a gem station with their collectors, the ledger and the tuning, the player's money slots.
struct Selling : ::testing::Test, EconomyWorld
{
    Selling()
    {
        world.CreateObject("Tuning").AddComponent<DPManager>();
        world.CreateObject("Stats").AddComponent<PlayerStatManager>();
        MakeLedger(false);
        // The player's child 4 holds the slots the money lands on.
        for (int i = 0; i < 5; ++i)
        {
            platform::GameObject& c = world.CreateObject("Child" + std::to_string(i), player);
            if (i == 4)
            {
                world.CreateObject("Slot", &c);
            }
        }
        dna = &Station("Dna Station", SellStation::StationType::Dna);
        gem = &Station("Gem Station", SellStation::StationType::Gem);
        world.StepFrames(1);
    }
    SellStation& Station(const char* name, SellStation::StationType type)
    {
        platform::GameObject& o = world.CreateObject(name);
        platform::GameObject& collector = world.CreateObject("Collector", &o);
        world.CreateObject("Slot", &collector);
        auto& s = o.AddComponent<SellStation>();
        // Type and collector are filled in after the component is added but before the
        // constructor's first frame. The gem station uses _dnacollector too.
        s._stationType = type;
        s._dnacollector = collector.Ref();
        return s;
    }
    // The default -99 tells a stage that was not stored from a stored 0.
    int Stage() { return Store().GetInt(keys::FirstDomeTutorial, -99); }

    SellStation* dna = nullptr;
    SellStation* gem = nullptr;
};

TEST_F(Selling, DnaTurnsIntoMoneyAtTheIncomeRateAndTheFirstSaleIsTheTutorialsStep)
{
    RaiseCounter firstSale(EventManager::OnFirstDnaSell);
    Store().SetInt(keys::FirstDomeTutorial, TutorialManager::kDomeEntered);
    Store().SetFloat(keys::Dna, 7);
    dna->ProcessStation();
    // Stage and event are checked with no frame run in between, so both must happen inside
    // ProcessStation; the ledger is given 0.6 seconds.
    EXPECT_EQ(Stage(), TutorialManager::kFirstDnaSold);
    EXPECT_EQ(firstSale.count, 1);
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(ledger->Money(), 14.0f) << "7 DNA at 2 each with no income upgrade";
    EXPECT_FLOAT_EQ(ledger->Dna(), 0.0f);

    // 3 DNA at 2 each add 6 to the 14 already there.
    Store().SetFloat(keys::Dna, 3);
    dna->ProcessStation();
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(ledger->Money(), 20.0f);
    EXPECT_EQ(firstSale.count, 1) << "the second sale is no first sale";
    EXPECT_EQ(Stage(), TutorialManager::kFirstDnaSold);
}

TEST_F(Selling, TheTutorialStepsOnWithNoDnaToSellButOnlyFromTheDomeEntry)
{
    RaiseCounter firstSale(EventManager::OnFirstDnaSell);
    dna->ProcessStation();
    EXPECT_EQ(Stage(), -99) << "a player who never came in from outside is not there yet";
    Store().SetInt(keys::FirstDomeTutorial, TutorialManager::kDomeEntered);
    dna->ProcessStation();
    StepSeconds(0.6);
    EXPECT_EQ(Stage(), TutorialManager::kFirstDnaSold);
    // One raise over both visits, so the refused visit raised nothing.
    EXPECT_EQ(firstSale.count, 1);
    EXPECT_FLOAT_EQ(ledger->Money(), 0.0f);
}

TEST_F(Selling, GemsSellAtThreeTimesTheRateAndNeverStepTheTutorial)
{
    RaiseCounter firstSale(EventManager::OnFirstDnaSell);
    Store().SetInt(keys::FirstDomeTutorial, TutorialManager::kDomeEntered);
    gem->ProcessStation();
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(ledger->Money(), 0.0f) << "no gems, nothing sold";
    Store().SetFloat(keys::Gem, 4);
    gem->ProcessStation();
    StepSeconds(0.6);
    // 4 gems × 2 income × 3 = 24.
    EXPECT_FLOAT_EQ(ledger->Money(), 24.0f);
    EXPECT_FLOAT_EQ(ledger->Gem(), 0.0f);
    EXPECT_EQ(Stage(), TutorialManager::kDomeEntered);
    EXPECT_EQ(firstSale.count, 0);
}

} // namespace
