/*
 * Checks the key count of the chain chest: how it is read from the store, raised by the keys
 * brought and shown on a label. The store holds the full count while the label stops at two of
 * three. Each test scene has a world and store of its own, and a stored value has to be written
 * before Make(), since the chest reads it as it starts.
 */
#include "app/setup.h"
#include "framework/flow_fixture.h"
#include "framework/save_keys.h"
#include "loot/chain_chest.h"
#include "platform/core/store.h"
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace game;

namespace
{

constexpr int kIntMax = std::numeric_limits<int>::max();

/// A chain chest with its label, on whatever the store holds when it is made.
struct ChainChestScene : flowtest::FlowWorld
{
    // The label is made and linked before the frame is stepped, because the chest writes its first
    // text during that frame.
    ChainChest& Make()
    {
        platform::GameObject& o = world.CreateObject("Chain Chest");
        label = &world.CreateObject("Count", &o).AddComponent<platform::Label>();
        chest = &o.AddComponent<ChainChest>();
        chest->_text = label->Self<platform::Label>();
        world.StepFrames(1);
        return *chest;
    }
    // The fallback of -99 is a value no case expects, so a key that was never written cannot pass
    // for a count.
    int Stored() { return world.Store().GetInt(keys::ChainChestKeyAdded, -99); }

    ChainChest* chest = nullptr;
    platform::Label* label = nullptr;
};

TEST(ChainChest, CountsTheKeysBroughtAndShowsAtMostTwo)
{
    ChainChestScene s;
    ChainChest& chest = s.Make();
    EXPECT_EQ(s.label->Text(), "0/3");
    chest.IncreaseKey(1);
    EXPECT_EQ(s.Stored(), 1);
    EXPECT_EQ(s.label->Text(), "1/3");
    // The stored count goes on past the shown limit: 1 + 3 = 4 is kept, while the label says two.
    chest.IncreaseKey(3);
    EXPECT_EQ(s.Stored(), 4);
    EXPECT_EQ(s.label->Text(), "2/3") << "the count shown stops at two";
    chest.IncreaseKey(0);
    EXPECT_EQ(s.Stored(), 4);

    ChainChestScene later;
    later.world.Store().SetInt(keys::ChainChestKeyAdded, 1);
    EXPECT_EQ(later.Make().ShownKey(), 1) << "a new load shows what was brought before";
}

TEST(ChainChest, StoredCountsThatMakeNoSenseReadSoundly)
{
    struct Case
    {
        const char* why;
        const char* kind;
        // A double can hold both the largest int exactly and a value that is not a number, so one
        // field serves the int and float cases. The text case ignores it and writes "3".
        double stored;
        const char* shown;
        int brought;
        int after;
    };
    const Case cases[] = {
        {"nothing stored", "none", 0, "0/3", 2, 2},
        {"below zero reads as none", "int", -4, "0/3", 1, 1},
        {"the largest int holds there", "int", kIntMax, "2/3", 3, kIntMax},
        {"another kind reads as none", "float", 3, "0/3", 1, 1},
        {"not a number", "float", std::numeric_limits<double>::quiet_NaN(), "0/3", 1, 1},
        {"a text", "string", 0, "0/3", 1, 1},
        {"keys below zero bring none", "int", 2, "2/3", -5, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ChainChestScene s;
        const std::string kind = c.kind;
        if (kind == "int")
        {
            s.world.Store().SetInt(keys::ChainChestKeyAdded, static_cast<int>(c.stored));
        }
        else if (kind == "float")
        {
            s.world.Store().SetFloat(keys::ChainChestKeyAdded, static_cast<float>(c.stored));
        }
        else if (kind == "string")
        {
            s.world.Store().SetString(keys::ChainChestKeyAdded, "3");
        }
        ChainChest& chest = s.Make();
        EXPECT_EQ(s.label->Text(), c.shown);
        // Adding must stop at the largest int instead of overflowing: kIntMax plus 3 stays
        // kIntMax. A negative amount changes nothing, so 2 with -5 stays 2.
        chest.IncreaseKey(c.brought);
        EXPECT_EQ(s.Stored(), c.after);
    }
}

} // namespace
