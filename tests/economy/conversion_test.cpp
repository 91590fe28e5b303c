/*
 * Plays visits to a sell station in a small dome world and checks what the ledger does with the
 * balances and the flying items. A test writes balances to the store, calls one of the ledger's
 * Convert methods with the station's transform, steps the world's time, then reads the store and
 * counts live template copies. Selling DNA or gems runs a count over half a second, while a fuel
 * or key delivery takes one unit at the contact. The store is shared by the rows of a table test,
 * so a row has to set or clear what it depends on.
 */
#include "economy/dp_manager.h"
#include "economy/economy_fixture.h"
#include "economy/player_stat_manager.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace ecotest
{

namespace
{

/// The sell station, the rover or a chest: a transform whose children are where flying items land.
struct Station
{
    // Both the root and the slots belong to the world that created them; this struct only points
    // at them.
    platform::GameObject* root = nullptr;
    std::vector<platform::GameObject*> slots;
};

} // namespace

/// A sell-station visit as a dome scene has it: the ledger, the income stats, the fly-in templates, the player's
/// child 4 with its money slots, and a station with three slots.
class Conversions : public ::testing::Test
{
protected:
    // Builds the scene in the order the pieces need one another: gm is used unchecked once
    // fetched, so the ledger and stats come before it, and the templates exist before their
    // references are handed to it.
    Conversions()
    {
        eco.MakeLedger(false);
        platform::GameObject& stats = eco.world.CreateObject("Stats");
        stats.AddComponent<game::DPManager>();
        stats.AddComponent<game::PlayerStatManager>();
        gm = game::EX_GameManager::Instance();
        // Templates sit under a switched-off holder, active themselves, as templates do under the asset root.
        platform::GameObject& holder = eco.world.CreateObject("Templates");
        holder.SetActive(false);
        // Position is the contract here: the assignments below and the index given to Flying both
        // count from this list, so 0 is DNA, 1 gem, 2 money, 3 fuel and 4 key. Inserting a name in
        // the middle would shift what the tests count.
        const char* names[] = {"dna3d", "gem", "money3d", "fuel", "key", "dna2d", "money2d"};
        for (const char* n : names)
        {
            templates.push_back(&eco.world.CreateObject(std::string("Template ") + n, &holder));
        }
        gm->dnaTemplate3d = templates[0]->Ref();
        gm->gemTemplate = templates[1]->Ref();
        gm->moneyTemplate3d = templates[2]->Ref();
        gm->fuelCarTemplate = templates[3]->Ref();
        gm->keyTemplate = templates[4]->Ref();
        // The player has no children yet, so i is also the child's index, and five are needed for
        // index 4 to exist.
        for (int i = 0; i < 5; ++i)
        {
            platform::GameObject& child = eco.world.CreateObject("Child " + std::to_string(i), eco.player);
            if (i == 4)
            {
                eco.world.CreateObject("Money Slot", &child);
            }
        }
        station.root = &eco.world.CreateObject("Station");
        station.root->Xform().SetPosition({4, 0, 0});
        for (int i = 0; i < 3; ++i)
        {
            station.slots.push_back(&eco.world.CreateObject("Slot", station.root));
        }
        // One frame passes before a test body starts, so a visit begins in a world that is already
        // running.
        eco.world.StepFrames(1);
    }

    /// Copies of template `i` alive now (the flying items).
    int Flying(size_t i)
    {
        int n = 0;
        for (const auto& o : eco.world.Roots())
        {
            // Copies are recognised by the template's name, wherever in the scene they hang, so
            // template names must stay distinct from those of other objects.
            n += Count(*o, templates[i]->Name());
        }
        return n;
    }
    static int Count(const platform::GameObject& o, const std::string& name)
    {
        // The templates carry the same names but sit under the inactive holder, so the test on
        // ActiveInHierarchy keeps them out of the count.
        int n = o.Name() == name && o.ActiveInHierarchy() ? 1 : 0;
        for (const platform::GameObject* c : o.Children())
        {
            n += Count(*c, name);
        }
        return n;
    }

    // Reads the store itself rather than the ledger's getters, so a test sees what was really
    // written. A missing key reads as 0.
    float Get(const char* key) { return eco.Store().GetFloat(key, 0); }

    EconomyWorld eco;
    game::EX_GameManager* gm = nullptr;
    // Borrowed pointers, valid as long as eco's world keeps the objects.
    std::vector<platform::GameObject*> templates;
    Station station;
};

TEST_F(Conversions, DnaBecomesMoneyAtTheIncomeRateOverHalfASecond)
{
    // At the starting income of 2, these 7 DNA are worth 14 money.
    eco.Store().SetFloat("Dna", 7);
    eco.ledger->ConvertDnaToMoney(station.root->Xform());
    EXPECT_TRUE(eco.ledger->Converting());
    EXPECT_EQ(Flying(0), 7) << "one DNA item per DNA, all made on the player at once";
    // Money items leave the station one by one, 0.05 s apart.
    eco.world.StepFrames(1);
    EXPECT_EQ(Flying(2), 1);
    // The counts fit frames of 1/60 s: ten frames reach 0.167 s, after the departure at 0.15 s and
    // before the one at 0.2 s.
    eco.world.StepFrames(9);
    const float midMoney = Get("Currency");
    const float midDna = Get("Dna");
    EXPECT_GT(midMoney, 0);
    EXPECT_LT(midMoney, 14);
    // Both balances move together: what the DNA lost, the money gained at the rate.
    EXPECT_NEAR(midMoney, (7 - midDna) * 2, 0.001f);
    EXPECT_EQ(Flying(2), 4) << "those of 0, 0.05, 0.1 and 0.15 s";
    // Twenty-one frames make 0.35 s, past the seventh departure at 6 × 0.05 = 0.3 s.
    eco.world.StepFrames(11);
    EXPECT_EQ(Flying(2), 7) << "the last leaves at 0.3 s, before the first lands at 0.5 s";
    // Now at 0.55 s, just past the end of the half-second count, so the totals must be exact and
    // the ledger free again.
    eco.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(Get("Currency"), 14);
    EXPECT_FLOAT_EQ(Get("Dna"), 0);
    EXPECT_FALSE(eco.ledger->Converting());
    // The last money item left at 0.3 s and flies for 0.5 s, so it lands at 0.8 s; this step
    // reaches 1.05 s.
    eco.StepSeconds(0.5);
    EXPECT_EQ(Flying(0), 0) << "every item lands and goes";
    EXPECT_EQ(Flying(2), 0);
}

TEST_F(Conversions, RatesCapsAndTheBlockOfARunningConversion)
{
    struct Row
    {
        const char* why;
        const char* key;
        float balance;
        int incomeLevel;
        float money;
        int items;
    };
    // Items are the balance rounded up, at most fifteen, while the payment uses the exact balance:
    // 2.5 DNA fly as 3 items but pay 2.5 × 2 = 5. For the gems, income is 2 + 0.1 × 10 = 3,
    // tripled to 9, and 4 × 9 = 36.
    const Row rows[] = {
        {"40 DNA: fifteen items fly, all forty are paid", "Dna", 40, 0, 80, 15},
        {"gems pay three times the income: 4 gems at income level 10 make 36", "Gem", 4, 10, 36, 4},
        {"a fractional balance flies one item more", "Dna", 2.5f, 0, 5, 3},
        {"nothing to sell, nothing happens", "Dna", 0, 0, 0, 0},
        {"a negative balance is nothing to sell", "Gem", -3, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        // Clears the previous row's money, fuel and income level, which would otherwise change
        // this row's result.
        eco.Store().DeleteAll();
        eco.Store().SetFloat(row.key, row.balance);
        eco.Store().SetInt("IncIncomeLevel", row.incomeLevel);
        const bool gems = std::string(row.key) == "Gem";
        if (gems)
        {
            eco.ledger->ConvertGemToMoney(station.root->Xform());
        }
        else
        {
            eco.ledger->ConvertDnaToMoney(station.root->Xform());
        }
        EXPECT_EQ(Flying(gems ? 1 : 0), row.items);
        // A second visit while the count runs does nothing, and neither does a delivery.
        eco.Store().SetFloat("Fuel", 3);
        eco.ledger->ConvertFuelToCar(station.root->Xform());
        eco.ledger->ConvertDnaToMoney(station.root->Xform());
        // Rows with nothing to sell start no count, so nothing blocks the delivery there and the
        // fuel is left unchecked.
        if (row.items > 0)
        {
            EXPECT_FLOAT_EQ(Get("Fuel"), 3);
        }
        // A full second outlasts the half-second count, so the next row does not meet the block of
        // this one.
        eco.StepSeconds(1);
        EXPECT_FLOAT_EQ(Get("Currency"), row.money);
        EXPECT_FLOAT_EQ(Get(row.key), row.balance > 0 ? 0 : row.balance);
    }
}

TEST_F(Conversions, DnaCreditedDuringTheCountIsKeptAndMoneyEarnedDuringItToo)
{
    eco.Store().SetFloat("Dna", 10);
    eco.Store().SetFloat("Currency", 5);
    eco.ledger->ConvertDnaToMoney(station.root->Xform());
    eco.StepSeconds(0.2);
    // Changes both balances while the count is under way. The count must therefore apply its own
    // changes to the current balances; writing totals worked out from the starting 10 and 5 would
    // wipe out these 3 DNA and 100 money.
    eco.ledger->SetDna(eco.ledger->Dna() + 3);
    eco.ledger->SetMoney(eco.ledger->Money() + 100);
    eco.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Get("Dna"), 3);
    EXPECT_FLOAT_EQ(Get("Currency"), 5 + 20 + 100);
}

TEST_F(Conversions, FuelAndKeysFlyAtMostFiveAndTakeOnePerContact)
{
    const struct
    {
        const char* key;
        float balance;
        int flying;
        float after;
    } rows[] = {{"Fuel", 3, 3, 2},  {"Fuel", 8, 5, 7}, {"Key", 2, 2, 1},
                {"Key", 12, 5, 11}, {"Fuel", 0, 0, 0}, {"Key", -1, 0, -1}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.key) + " " + std::to_string(row.balance));
        eco.Store().SetFloat(row.key, row.balance);
        const bool fuel = std::string(row.key) == "Fuel";
        if (fuel)
        {
            eco.ledger->ConvertFuelToCar(station.root->Xform());
        }
        else
        {
            eco.ledger->ConvertKeyToChest(station.root->Xform());
        }
        // Checked before any time passes: the items exist from the call on and only their
        // departures are staggered, unlike the money items of a sale.
        EXPECT_EQ(Flying(fuel ? 3 : 4), row.flying);
        // The price is one unit however many items fly: 8 fuel show five items and leave 7. An
        // empty or negative balance is left as it was.
        EXPECT_FLOAT_EQ(Get(row.key), row.after);
        // Staggered 0.05 s apart, each lands on the station's origin 0.5 s after it leaves, then goes.
        eco.StepSeconds(0.5f + 0.05f * static_cast<float>(row.flying) + 0.05f);
        EXPECT_EQ(Flying(fuel ? 3 : 4), 0);
    }
}

TEST_F(Conversions, HostileStoredBalancesAndRatesConvertSoundlyOrNotAtAll)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float max = std::numeric_limits<float>::max();
    struct Row
    {
        const char* why;
        // Writes the row's starting state; a function, because rows differ in value type and in
        // how many keys they set.
        std::function<void(platform::KeyValueStore&)> store;
        float money;
        bool dnaLeft;
    };
    const Row rows[] = {
        {"DNA not a number reads as none", [nan](auto& s) { s.SetFloat("Dna", nan); }, 0, true},
        {"infinite DNA pays the largest amount there is", [inf](auto& s) { s.SetFloat("Dna", inf); }, max, false},
        {"minus infinity is nothing to sell", [inf](auto& s) { s.SetFloat("Dna", -inf); }, 0, true},
        {"a huge balance saturates the money", [](auto& s) { s.SetFloat("Dna", 3e38f); }, max, false},
        {"DNA stored as an int is not DNA", [](auto& s) { s.SetInt("Dna", 7); }, 0, true},
        {"DNA stored as a text is not DNA", [](auto& s) { s.SetString("Dna", "7"); }, 0, true},
        {"a negative income level would take money for DNA: the DNA stays",
         [](auto& s)
         {
             s.SetFloat("Dna", 5);
             // The rate becomes 2 + 0.1 × -100 = -8, so a sale would cost 40 money.
             s.SetInt("IncIncomeLevel", -100);
         },
         0, true},
        {"an income override that is not a number reads as the designed rate",
         [nan](auto& s)
         {
             s.SetFloat("Dna", 5);
             s.SetFloat("BaseIncome", nan);
         },
         10, false},
        {"a huge income level pays a huge but finite amount",
         [](auto& s)
         {
             // The rate is about 2.1e8, so 5 DNA pay about 1.07e9, far below the float limit.
             s.SetFloat("Dna", 5);
             s.SetInt("IncIncomeLevel", std::numeric_limits<int>::max());
         },
         5 * (2 + 0.1f * static_cast<float>(std::numeric_limits<int>::max())), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        eco.Store().DeleteAll();
        row.store(eco.Store());
        // A copy taken before the visit. The money key does not exist yet, so a payment would show
        // up as one more key.
        const auto before = eco.Store().All();
        eco.ledger->ConvertDnaToMoney(station.root->Xform());
        eco.StepSeconds(1);
        EXPECT_TRUE(std::isfinite(eco.ledger->Money()));
        EXPECT_FLOAT_EQ(eco.ledger->Money(), row.money);
        if (row.dnaLeft)
        {
            EXPECT_EQ(eco.Store().All().size(), before.size()) << "nothing written";
            EXPECT_FALSE(eco.ledger->Converting());
        }
        else
        {
            EXPECT_FLOAT_EQ(eco.ledger->Dna(), 0);
        }
    }
}

} // namespace ecotest
