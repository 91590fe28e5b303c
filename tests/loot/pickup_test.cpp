/*
 * Drives loot pickups through a world stepped frame by frame and checks how they fly, when they
 * vanish and what they credit. A test spawns pickups from a template, watches them through an
 * ObjectRef while frames pass, then reads the credited total with Stored. Waits are counted in
 * frames of 1/60 s: the flight comes first, then 0.2 s until the credit lands, so reading the
 * total any sooner would find the old value. Later tests repeat this with a moving player, with
 * pooled copies that must come back unchanged, and with a token on the HUD.
 */
#include "loot/dna_controller.h"
#include "loot/loot_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace loottest
{

namespace
{

/// Counts the raises of one bus event for as long as it lives.
struct RaiseCounter
{
    // The listener captures this, so a counter has to stay at one address while subscribed. The
    // destructor unsubscribes, so the event never calls into a dead counter and the next one
    // starts from zero.
    explicit RaiseCounter(game::BusEvent& e) : event(e), ticket(e.Subscribe([this] { ++count; })) {}
    ~RaiseCounter() { event.Unsubscribe(ticket); }
    game::BusEvent& event;
    game::ListenerTicket ticket;
    int count = 0;
};

} // namespace

using Pickups = LootWorld;

TEST_F(Pickups, EachPickupCreditsItsOwnAmountAfterItsFlight)
{
    struct Row
    {
        const char* why;
        const char* tpl;
        float setValue; // < 0: left as made
        const char* key;
        float credited;
        const char* floating;
        int fuelFound;
    };
    // The 12.5 row shows that only the label is rounded, with the half going up to "13", while the
    // ledger still gets 12.5.
    const Row rows[] = {
        {"a DNA pickup credits what its maker set, shown as a whole number", "Dna3d", 12.5f, "Dna", 12.5f, "13", 0},
        {"made without a value, one DNA", "Dna3d", -1, "Dna", 1, "1", 0},
        {"a key is always one key", "KeyPickup", -1, "Key", 1, "1", 0},
        {"fuel is always one fuel, and the rover's marker hears of it", "FuelPickup", -1, "Fuel", 1, "1", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        // Emptied for each row, because two rows credit "Dna": without this the second would read
        // 13.5 instead of 1.
        world.Store().DeleteAll();
        RaiseCounter fuel(game::EventManager::OnRoverFuelFound);
        platform::GameObject* p = SpawnPickup(row.tpl, Vec3(3, 0, 4));
        ASSERT_NE(p, nullptr);
        // Only rows with a value of zero or more reach for the DNA component; the key and fuel
        // rows stay negative and skip it.
        if (row.setValue >= 0)
        {
            p->GetComponent<game::Dna3dController>()->SetValue(row.setValue);
        }
        // Held as a reference because the pickup is destroyed during the steps below, after which
        // p would dangle while Get returns null.
        const platform::ObjectRef ref = p->Ref();
        // It shrinks away 0.2 s after the credit, while the floating amount is still up.
        for (int f = 0; f < 130 && ref.Get(); ++f)
        {
            world.StepFrames(1);
        }
        EXPECT_EQ(ref.Get(), nullptr);
        std::vector<game::CollectCurrency*> amounts;
        player->GetComponentsInChildren(amounts);
        ASSERT_EQ(amounts.size(), 1u) << "the floating amount rises over the player";
        EXPECT_EQ(amounts[0]->Object().GetComponentInChildren<platform::Label>(true)->text, row.floating);
        EXPECT_FLOAT_EQ(Stored(row.key), row.credited) << "the ledger's credit is 0.2 s behind the arrival";
        EXPECT_EQ(fuel.count, row.fuelFound);
        // One more second lets this row's floating amount disappear, since the next row asserts
        // that exactly one hangs under the player.
        world.StepFrames(60);
    }
}

TEST_F(Pickups, TenDnaScatterRoundTheirSpotAndArriveSpreadOutWhileTenKeysArriveTogether)
{
    const Vec3 spot(4, 0, 6);
    for (const char* tpl : {"Dna3d", "KeyPickup"})
    {
        SCOPED_TRACE(tpl);
        std::vector<platform::ObjectRef> refs;
        for (int i = 0; i < 10; ++i)
        {
            refs.push_back(SpawnPickup(tpl, spot)->Ref());
        }
        world.StepFrames(1);
        // The hop ends 1.5 units out, each its own way.
        world.StepFrames(30);
        std::vector<float> angles;
        for (const platform::ObjectRef& r : refs)
        {
            const Vec3 at = r.Get()->Xform().Position();
            EXPECT_NEAR(glm::length(platform::Vec2(at.x - spot.x, at.z - spot.z)), 1.5f, 0.01f);
            angles.push_back(std::atan2(at.z - spot.z, at.x - spot.x));
        }
        std::sort(angles.begin(), angles.end());
        // Sorting puts near-equal angles side by side so that unique can merge those within 0.01
        // radians. At least 8 of the 10 directions must differ, which leaves room for a couple of
        // chance matches.
        EXPECT_GT(std::unique(angles.begin(), angles.end(), [](float a, float b) { return std::abs(a - b) < 0.01f; }) -
                      angles.begin(),
                  7);
        // Each is gone 0.2 s after its arrival: 1.3 s after it was made for a key, 1.3 to 1.8 s for DNA.
        std::vector<double> gone(refs.size(), -1);
        // Steps the clock back over the 1 + 30 frames already run, so times below count from the
        // spawn.
        const double made = world.Clock().time - 31.0 / 60;
        // With the 31 frames before it this covers about 2.18 s, past the latest expected end at
        // 1.8 + 0.2 s.
        for (int f = 0; f < 100; ++f)
        {
            world.StepFrames(1);
            for (size_t i = 0; i < refs.size(); ++i)
            {
                if (gone[i] < 0 && !refs[i].Get())
                {
                    // Taking off the 0.2 s between arrival and removal turns the time of vanishing
                    // into the time of arrival. A pickup that never vanishes keeps its -1, which
                    // the check on the lowest value catches.
                    gone[i] = world.Clock().time - made - 0.2;
                }
            }
        }
        const auto [lo, hi] = std::minmax_element(gone.begin(), gone.end());
        ASSERT_GT(*lo, 0) << "all arrived";
        EXPECT_GE(*lo, 1.3 - 0.05);
        EXPECT_LE(*hi, 1.8 + 0.05);
        if (std::string(tpl) == "Dna3d")
        {
            EXPECT_GT(*hi - *lo, 0.2) << "random waits spread the arrivals";
        }
        else
        {
            // Slightly more than one frame of 1/60 s, so keys may differ by a single frame at
            // most.
            EXPECT_LT(*hi - *lo, 0.02) << "keys wait alike";
        }
    }
}

TEST_F(Pickups, APickupReachesAPlayerWhoKeepsRunning)
{
    platform::GameObject* p = SpawnPickup("KeyPickup", Vec3(0, 0, 3));
    const platform::ObjectRef ref = p->Ref();
    bool arrived = false;
    for (int f = 0; f < 90 && ref.Get() && !arrived; ++f)
    {
        // The player runs 0.1 units a frame. Over a 1.3 s flight that is about 7.8 units, so a
        // pickup aimed once at the starting spot would miss by far.
        player->Xform().SetPosition(Vec3(0.1f * static_cast<float>(f), 0, 0));
        world.StepFrames(1);
        // The shrink begins where it arrived: one unit over the player, wherever the player ran to.
        arrived = ref.Get() && ref.Get()->Xform().LocalScale().x < 1;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(ref.Get()->Parent(), player);
    EXPECT_NEAR(glm::distance(ref.Get()->Xform().Position(), player->Xform().Position() + Vec3(0, 1, 0)), 0, 0.001f);
    // Half a second, comfortably more than the 0.2 s by which the credit trails the arrival.
    world.StepFrames(30);
    EXPECT_FLOAT_EQ(Stored("Key"), 1);
}

TEST_F(Pickups, PooledPickupsFlyAndCreditAgainAsMadeAfresh)
{
    AddPool({"Dna3d", "CollectCurrency"});
    world.StepFrames(1);
    platform::GameObject* first = SpawnPickup("Dna3d", Vec3(2, 0, 2));
    const platform::ObjectRef firstRef = first->Ref();
    first->GetComponent<game::Dna3dController>()->SetValue(5);
    // Longer than the slowest DNA pickup needs, 1.8 s of flight plus 0.2 s, so this copy is
    // already back in the pool.
    StepSeconds(2.2f);
    EXPECT_FLOAT_EQ(Stored("Dna"), 5);
    ASSERT_NE(firstRef.Get(), nullptr) << "back in the pool, not destroyed";
    EXPECT_FALSE(firstRef.Get()->ActiveSelf());

    // Every copy of the pool in turn, the first one again among them: each flies, and credits one.
    for (int i = 0; i < 12; ++i)
    {
        SpawnPickup("Dna3d", Vec3(2, 0, 2));
    }
    world.StepFrames(2);
    EXPECT_TRUE(firstRef.Get()->ActiveSelf());
    EXPECT_EQ(firstRef.Get()->Xform().LocalScale(), Vec3(1)) << "a re-used pickup comes back at its own size";
    StepSeconds(2.2f);
    // The first copy must have dropped the 5 it was given earlier: had it kept that value, the
    // twelve would add 16 rather than 12.
    EXPECT_FLOAT_EQ(Stored("Dna"), 5 + 12);
}

TEST_F(Pickups, TheScreenTokenPulsesRisesAndFliesIntoTheDnaIcon)
{
    ledger->IsInGame = false;
    world.StepFrames(2);
    platform::GameObject& token = world.CreateObject("Token", hud);
    auto& rect = token.AddComponent<platform::UiRect>();
    rect.anchorMin = rect.anchorMax = platform::Vec2(0.5f, 0);
    rect.anchoredPosition = platform::Vec2(0, 300);
    platform::GameObject& background = world.CreateObject("Background", &token);
    auto& dna = token.AddComponent<game::DnaController>();
    dna._background = background.Ref();
    const platform::ObjectRef ref = token.Ref();
    world.StepFrames(6);
    EXPECT_GT(background.Xform().LocalScale().x, 1.2f) << "the pulse";
    world.StepFrames(10);
    EXPECT_TRUE(dna.Moving());
    EXPECT_FLOAT_EQ(background.Xform().LocalScale().x, 1) << "back to its size once risen";
    // The loop ends as soon as the token is gone; 120 frames only bound the wait.
    for (int f = 0; f < 120 && ref.Get(); ++f)
    {
        world.StepFrames(1);
    }
    EXPECT_EQ(ref.Get(), nullptr);
    // A quarter of a second covers the 0.2 s before the credit reaches the ledger.
    world.StepFrames(15);
    EXPECT_FLOAT_EQ(Stored("Dna"), 1);
}

} // namespace loottest
