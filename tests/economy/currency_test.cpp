/*
 * Checks how amounts are written as text and how the currency ledger credits, limits and displays
 * them. An earn of DNA, gems, fuel or keys goes into a pending credit that reaches the store 0.2 s
 * later, or sooner if another earn of that currency or the ledger's end comes first, while the
 * counter and a floating amount react on screen. The tests set up the store, make a ledger either
 * in game (true) or out of game (false), run a frame, then earn and step time against that
 * schedule. Number separators are global state, so tests that set them depend on their being reset
 * afterwards.
 */
#include "economy/collect_currency.h"
#include "economy/dp_manager.h"
#include "economy_fixture.h"
#include "framework/progress_reset.h"
#include "platform/core/input.h"
#include "platform/core/locale.h"

#include <gtest/gtest.h>
#include <limits>

using namespace game;
using ecotest::EconomyWorld;

namespace
{

// Inheriting the economy world puts its world, store, ledger and counters directly in a test's
// scope, and since the framework builds a new fixture per test, no balance carries over. The
// separators live outside the fixture, hence the reset after each test.
struct Ledger : ::testing::Test, EconomyWorld
{
    void TearDown() override { platform::ResetDeviceNumberSeparators(); }
};

TEST(MoneyToText, ShortFormsOnAPointDevice)
{
    // Pins the separators so the expected texts do not depend on what an earlier test set.
    platform::SetDeviceNumberSeparators({'.', ","});
    struct Case
    {
        float value;
        const char* text;
        const char* why;
    };
    // Below 1000 the value is floored, so -0.25 gives -1. From 1000 up it is divided by its scale
    // and rounded to two decimals: 999999 becomes 999.999, then 1000.00, and stays 1000K because K
    // was already chosen. 1125 is 1.125, which rounding half to even would turn into 1.12 instead
    // of 1.13. The float nearest to 1e15 is 999999986991104, slightly under the threshold, and
    // must still read 1aa rather than 1000T.
    const Case cases[] = {
        {0, "0", "zero"},
        {999.9f, "999", "below 1000 rounds down"},
        {-5.5f, "-6", "negative whole numbers round down too"},
        {1000, "1K", "a whole thousand drops .00"},
        {1500, "1.50K", "two decimals stay"},
        {1234567, "1.23M", "millions"},
        {999999, "1000K", "the scale is picked before rounding"},
        {1e9f, "1B", "billions"},
        {2.5e12f, "2.50T", "trillions"},
        {1e15f, "1aa", "10^15 as a float still reads 1aa"},
        {1e27f, "1ae", "the last suffix"},
        {1e30f, "1000ae", "past the table the last suffix keeps a large number"},
        {-1500, "-1500", "negative amounts never take a suffix"},
        {1125, "1.13K", "an exact tie rounds away from zero, as every amount on screen does"},
        {2625, "2.63K", "a tie whose lower neighbour is even still rounds up"},
        {1125000, "1.13M", "ties round up at every scale"},
        {1995, "2K", "a tie that carries into the units drops .00 too"},
        {-0.0f, "0", "negative zero has no sign to show"},
        {-0.25f, "-1", "a small negative still rounds down"},
        {std::numeric_limits<float>::infinity(), "Infinity", "no suffix on what is not a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(EX_CurrencyManager::MoneyToText(c.value), c.text);
    }
}

TEST(MoneyToText, CommaDeviceUsesItsDecimalMark)
{
    platform::SetDeviceNumberSeparators({',', "."});
    EXPECT_EQ(EX_CurrencyManager::MoneyToText(1500), "1,50K");
    EXPECT_EQ(EX_CurrencyManager::MoneyToText(2000), "2K");
    EXPECT_EQ(EX_CurrencyManager::MoneyToText(1234567), "1,23M");
    // A plain TEST has no Ledger TearDown behind it, so it restores the separators itself.
    platform::ResetDeviceNumberSeparators();
}

TEST_F(Ledger, FirstFrameFillsEveryLabelAndLogsTheBalance)
{
    // The balances are stored before the ledger exists, so the labels can only have got them by
    // reading the store. Keys are left unset and must show as 0.
    Store().SetFloat("Currency", 5000);
    Store().SetFloat("Gem", 12);
    MakeLedger(false);
    world.StepFrames(1);
    EXPECT_EQ(Of(Currency::Money).text->Text(), "5K");
    EXPECT_EQ(Of(Currency::Gem).text->Text(), "12");
    EXPECT_EQ(Of(Currency::Key).text->Text(), "0");
    // The log carries the plain number, not the label's short form.
    EXPECT_TRUE(LogHas("Money: 5000"));
}

TEST_F(Ledger, EarnsTwentiethOfASecondApartCreditEachOnceAndInOrder)
{
    MakeLedger(true);
    world.StepFrames(1);
    // Call this time 0: the credit of 1 is due at 0.2 s.
    ledger->EarnDna(1);
    StepSeconds(0.05);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 0) << "the first credit waits 0.2 s";
    ledger->EarnDna(2);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 1) << "the pending credit is made when the next earn comes";
    // Reaches 0.2 s, when the first credit was due. It was already made at 0.05 s, so a timer
    // still alive would count it twice here; the second credit is due at 0.25 s.
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 1);
    // At 0.3 s the second credit has landed: 1 + 2 = 3.
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 3) << "the second credit lands 0.2 s after its earn";
    StepSeconds(1);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 3) << "each amount reaches the store once";
    EXPECT_EQ(Of(Currency::Dna).text->Text(), "3");

    // Each currency has its own timer: a gem earn does not hurry the DNA credit.
    ledger->EarnDna(1);
    ledger->EarnGem(5);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 3);
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 4);
    EXPECT_FLOAT_EQ(Store().GetFloat("Gem"), 5);
}

TEST_F(Ledger, APendingCreditSurvivesTheLedgersEnd)
{
    MakeLedger(true);
    world.StepFrames(1);
    ledger->EarnFuel(2);
    ledger->EarnKey(1);
    // Only a frame has passed since the earns, far less than the 0.2 s delay, so the credits must
    // come from the ledger's end and not from its timers. The ledger pointer is not used after
    // this.
    world.Destroy(ledger->Object());
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(Store().GetFloat("Fuel"), 2);
    EXPECT_FLOAT_EQ(Store().GetFloat("Key"), 1);
}

TEST_F(Ledger, EraseAllLeavesNoPendingCreditToWriteBackLater)
{
    MakeLedger(true);
    world.StepFrames(1);
    ledger->EarnDna(3);
    ledger->EarnGem(2);
    game::EraseAllProgress(world);
    // Tries both ways a pending credit could still be written: first its timer running out, then
    // the ledger's end.
    StepSeconds(0.5);
    world.Destroy(ledger->Object());
    world.StepFrames(1);
    // The credits belonged to the progress just erased; written after it, they would half-restore it.
    EXPECT_TRUE(Store().All().empty());
}

TEST_F(Ledger, EarnMoneyPaysTheIncomeMultiplier)
{
    MakeLedger(false);
    world.StepFrames(1);
    // Money is credited at once, without the delay of the other currencies. The sum is amount ×
    // factor × multiplier, where the multiplier is income plus one: 10 × 1 × (2 + 1) = 30.
    ledger->EarnMoney(10, 1);
    EXPECT_FLOAT_EQ(ledger->Money(), 30) << "income 2 + 1";

    Store().SetFloat("BaseIncome", 5);
    Store().SetInt("IncIncomeLevel", 2);
    // 5 + 0.1 × 2 + 1 = 6.2, and so the next earn pays 10 × 2 × 6.2 = 124.
    EXPECT_NEAR(ledger->IncomeMultiplier(), 6.2f, 1e-5);
    ledger->EarnMoney(10, 2);
    EXPECT_NEAR(ledger->Money(), 30 + 124, 1e-3);

    // 154 - 500 = -346; a balance may go into debt.
    ledger->SpendMoney(500);
    EXPECT_NEAR(ledger->Money(), -346, 1e-3) << "spending is never refused";
    EXPECT_EQ(Of(Currency::Money).text->Text(), "-346");
}

TEST_F(Ledger, BalancesStayFiniteSoTheyCanAlwaysComeDown)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    MakeLedger(false);
    // Written straight to the store, past the ledger's own checks, as an old save might hold them.
    Store().SetFloat("Currency", 3.4e38f);
    Store().SetFloat("Gem", kInf);
    Store().SetFloat("Key", std::numeric_limits<float>::quiet_NaN());
    world.StepFrames(1);
    EXPECT_EQ(ledger->Gem(), kMax) << "an infinity stored before reads as the largest amount";
    EXPECT_EQ(Store().GetFloat("Gem"), kMax) << "and is stored back finite";
    EXPECT_EQ(ledger->Key(), 0) << "NaN is no amount at all";

    ledger->EarnMoney(3.4e38f, 1);
    EXPECT_EQ(ledger->Money(), kMax) << "an earn past the float range holds at the top";
    // Works because the balance stopped at the largest finite value. Infinity minus any finite
    // amount is still infinity, so such a balance could never be spent down.
    ledger->SpendMoney(kMax);
    EXPECT_EQ(ledger->Money(), 0) << "and can come down again";
    ledger->SpendMoney(kMax);
    // The first spend goes from 0 to the lowest finite value and this one would pass it, so it is
    // held there.
    ledger->SpendMoney(kMax);
    EXPECT_EQ(ledger->Money(), -kMax) << "the same at the bottom";

    ledger->SetMoney(250);
    ledger->SetMoney(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ledger->Money(), 250) << "a NaN write leaves the balance as it was";
    EXPECT_EQ(Of(Currency::Money).text->Text(), "250");
}

TEST_F(Ledger, InGameCounterPopsInAndSlidesAwayAfterTheLastEarn)
{
    MakeLedger(true);
    // Puts the panel off to the side so that its slide to 0 can be seen.
    Of(Currency::Dna).panel->Xform().SetLocalPosition({-100, 0, 0});
    world.StepFrames(1);
    for (const ecotest::Counter& c : counters)
    {
        EXPECT_FALSE(c.Shown()) << "in game, counters start hidden";
    }

    ledger->EarnDna(1);
    const ecotest::Counter& dna = Of(Currency::Dna);
    EXPECT_TRUE(dna.Shown());
    EXPECT_FALSE(Of(Currency::Gem).Shown()) << "only the earned currency pops in";
    // Halfway through the 0.2 s slide, so the panel must be strictly between its two ends.
    StepSeconds(0.1);
    EXPECT_GT(dna.PanelX(), -100);
    EXPECT_LT(dna.PanelX(), 0);
    // At 0.25 s the slide is over and the punch, which waits for it, has just begun.
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(dna.PanelX(), 0);
    EXPECT_GT(dna.IconScale(), 1.05f) << "the icon punches once the counter is in";
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(dna.IconScale(), 1);

    // In at 0.2 s, stays 2 s, then a 0.2 s slide to +100 before the holder goes off.
    StepSeconds(1.65); // 2.1 s after the earn
    EXPECT_TRUE(dna.Shown());
    EXPECT_FLOAT_EQ(dna.PanelX(), 0);
    StepSeconds(0.2); // 2.3 s: sliding away
    EXPECT_TRUE(dna.Shown());
    EXPECT_GT(dna.PanelX(), 0);
    EXPECT_LT(dna.PanelX(), 100);

    // An earn during the slide-away brings it straight back.
    ledger->EarnDna(1);
    EXPECT_TRUE(dna.Shown());
    // The second earn restarts the schedule: in by 0.2 s, leaving at 2.2 s, off at 2.4 s. The
    // checks at 2.15 s and 2.5 s lie on either side of the departure.
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(dna.PanelX(), 0);
    StepSeconds(1.9); // 2.15 s after the second earn
    EXPECT_TRUE(dna.Shown());
    StepSeconds(0.35); // 2.5 s
    EXPECT_FALSE(dna.Shown());
    EXPECT_FLOAT_EQ(dna.PanelX(), 100) << "a single counter always leaves to +100";
}

TEST_F(Ledger, EachEarnRestartsTheTwoSecondStay)
{
    MakeLedger(true);
    world.StepFrames(1);
    const ecotest::Counter& gem = Of(Currency::Gem);
    ledger->EarnGem(1);
    StepSeconds(1.5);
    ledger->EarnGem(1);
    // Counted from the first earn alone, the counter would have gone at 2.4 s; being shown at 3 s
    // proves the restart.
    StepSeconds(1.5); // 3 s after the first earn, 1.5 s after the second
    EXPECT_TRUE(gem.Shown());
    EXPECT_FLOAT_EQ(gem.PanelX(), 0);
    StepSeconds(1.0);
    EXPECT_FALSE(gem.Shown());
}

TEST_F(Ledger, OutOfGameCountersShowAndStayAndOnlyThePunchPlays)
{
    MakeLedger(false);
    for (ecotest::Counter& c : counters)
    {
        // Moves the panels out of place first, since the slide in would otherwise leave nothing to
        // observe.
        c.panel->Xform().SetLocalPosition({100, 0, 0});
    }
    world.StepFrames(1);
    StepSeconds(0.3);
    for (const ecotest::Counter& c : counters)
    {
        EXPECT_TRUE(c.Shown());
        EXPECT_FLOAT_EQ(c.PanelX(), 0) << "ShowCurrency slides every panel in";
    }
    ledger->EarnKey(1);
    // Out of game the counter is already in place, so the punch starts with the earn instead of
    // after a slide.
    StepSeconds(0.05);
    EXPECT_GT(Of(Currency::Key).IconScale(), 1.05f);
    StepSeconds(5);
    EXPECT_TRUE(Of(Currency::Key).Shown());
    EXPECT_FLOAT_EQ(Of(Currency::Key).PanelX(), 0);
    EXPECT_FLOAT_EQ(Of(Currency::Key).IconScale(), 1);
}

TEST_F(Ledger, CloseCurrencySendsMoneyRightAndTheRestLeftLeavingAllOn)
{
    MakeLedger(false);
    world.StepFrames(1);
    ledger->CloseCurrency();
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(Of(Currency::Money).PanelX(), 100);
    // The four besides money go the opposite way. Their holders stay on, unlike an in-game counter
    // that has slid away.
    for (Currency c : {Currency::Dna, Currency::Gem, Currency::Fuel, Currency::Key})
    {
        EXPECT_FLOAT_EQ(Of(c).PanelX(), -100);
        EXPECT_TRUE(Of(c).Shown());
    }
    EXPECT_TRUE(Of(Currency::Money).Shown());
}

TEST_F(Ledger, EachEarnRaisesAFloatingAmountOverThePlayer)
{
    platform::SetDeviceNumberSeparators({'.', ","});
    MakeLedger(true);
    // Templates wait under an inactive parent, active themselves, so that their copies come alive.
    platform::GameObject& templates = world.CreateObject("Templates");
    templates.SetActive(false);
    platform::GameObject& floating = world.CreateObject("Amount", &templates);
    floating.AddComponent<CollectCurrency>();
    world.CreateObject("Icon", &floating).AddComponent<platform::Image>();
    world.CreateObject("Text", &floating).AddComponent<platform::Label>();
    ledger->collectoCurrency = floating.Ref();
    // The floating copy takes its picture from the currency's counter, so the icon needs a sprite
    // before the earn.
    Of(Currency::Dna).icon->SetSprite(platform::Sprite::Dna);
    world.StepFrames(1);

    ledger->EarnDna(1234.6f);
    // An ASSERT, because front() on an empty list is undefined and the test must stop first.
    ASSERT_EQ(player->Children().size(), 1u);
    platform::GameObject* copy = player->Children().front();
    // Floating amounts are whole numbers with group separators: 1234.6 rounds to 1,235 where a
    // counter would show 1.23K.
    EXPECT_EQ(copy->GetComponentInChildren<platform::Label>()->Text(), "1,235");
    EXPECT_EQ(copy->GetComponentInChildren<platform::Image>()->sprite, platform::Sprite::Dna);
    StepSeconds(0.35);
    EXPECT_LT(copy->GetComponentInChildren<platform::Label>()->Alpha(), 1) << "fading after 0.1 s";
    // At 0.7 s the copy has ended its 0.6 s life, so the check looks at the player's children and
    // no longer through the copy pointer.
    StepSeconds(0.35);
    EXPECT_TRUE(player->Children().empty()) << "gone after its 0.1 s wait and 0.5 s hop";
}

TEST_F(Ledger, SpaceKeyEarnsOneDnaAndOneGem)
{
    MakeLedger(true);
    world.StepFrames(1);
    world.GetInput().FeedKey(platform::Key::Space, true);
    // The frame between press and release lets the world see the key down. The totals of 1 show
    // that one press earns once and the release adds nothing.
    world.StepFrames(1);
    world.GetInput().FeedKey(platform::Key::Space, false);
    // Longer than the 0.2 s credit delay, so both earns have reached the store.
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(Store().GetFloat("Dna"), 1);
    EXPECT_FLOAT_EQ(Store().GetFloat("Gem"), 1);
}

} // namespace
