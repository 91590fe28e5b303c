/*
 * Opens the crater fields scene as it ships and checks the chests placed there. One test counts
 * the chests by type and id; the other puts a key balance in the store, walks the character up to
 * the chain chest and reads the stored key count and the chest's label. Stored values go in before
 * the scene opens.
 */
#include "framework/save_keys.h"
#include "loot/chain_chest.h"
#include "loot/chest_controller.h"
#include "platform/core/store.h"
#include "platform/ui/graphics.h"
#include "player/dome_fixture.h"

#include <set>

using namespace game;
using dometest::kCraterFields;

namespace
{

class CraterFieldsChests : public dometest::ShippedScenes
{
};

TEST_F(CraterFieldsChests, ABlueARedAndAChainChestStandInTheField)
{
    Open(kCraterFields);
    int blue = 0;
    int red = 0;
    std::set<int> blueIds;
    std::vector<ChestController*> chests;
    world.FindObjectsOfType(chests);
    for (const ChestController* c : chests)
    {
        blue += c->_chestType == ChestType::Blue;
        red += c->_chestType == ChestType::Red;
        if (c->_chestType == ChestType::Blue)
        {
            // The set drops duplicates, so two blue chests sharing an id would give a size of 1
            // against a count of 2.
            blueIds.insert(c->_id);
        }
    }
    EXPECT_EQ(blue, 2) << "one in the field, one kept in the cave";
    EXPECT_EQ(blueIds.size(), 2u) << "each remembered under its own id";
    EXPECT_EQ(red, 1);
    EXPECT_NE(world.FindObjectOfType<ChainChest>(), nullptr);
}

TEST_F(CraterFieldsChests, TheChainChestCountsTheKeysTheCharacterBringsIt)
{
    // The balance is a float while the chest counts whole keys: 1.4 becomes 1, which moves the
    // label from 0/3 to 1/3.
    world.Store().SetFloat(keys::Key, 1.4f);
    // A later play: the introduction opens the joystick a second after the load.
    world.Store().SetInt(keys::CameraTarget(2), 1);
    Open(kCraterFields);
    const ChainChest* chest = world.FindObjectOfType<ChainChest>();
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->_text.Get(), nullptr);
    EXPECT_EQ(chest->_text.Get()->Text(), "0/3");
    EXPECT_TRUE(WalkTo(chest->Xform().Position() + platform::Vec3(0, 0, -1.3f)));
    StepSeconds(0.3);
    EXPECT_EQ(world.Store().GetInt(keys::ChainChestKeyAdded), 1) << "the key balance, rounded";
    EXPECT_EQ(chest->_text.Get()->Text(), "1/3");
}

} // namespace
