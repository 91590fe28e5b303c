/*
 * Plays chests through their whole life in a scene built from a list: a character steps into the
 * trigger, the fill grows, the lid opens, pickups come out and the chest shrinks away. What
 * outlasts a load, namely the opened blue chests and the count of dropped keys, lives in the
 * store, so tests load the same scene repeatedly and compare. A test fills placed first, then
 * calls Load, then moves the character with StandAt. The last two tests read chests from scene
 * text and from the asset files instead.
 */
#include "app/setup.h"
#include "economy/currency_deliveries.h"
#include "framework/flow_fixture.h"
#include "framework/save_keys.h"
#include "loot/chest_controller.h"
#include "loot/ore.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace game;

namespace
{

/// Records the key deliveries asked of the ledger.
class DeliveryLog : public platform::Component, public ICurrencyDeliveries
{
public:
    void ConvertFuelToCar(platform::Transform&) override {}
    // Keeps a reference to the station's object, so a test can check both how often a key was
    // asked for and which chest it was meant for.
    void ConvertKeyToChest(platform::Transform& station) override { stations.push_back(station.Object().Ref()); }
    std::vector<platform::ObjectRef> stations;
};

/// One chest at the origin in a scene of its own (so that loads can be repeated), the pickups it spreads as plain
/// templates, the real ore piece, and a character that walks along x.
struct Chests : ::testing::Test, flowtest::FlowWorld
{
    Chests()
    {
        // The component types have to be registered before the ore template is read, because the
        // files refer to them by name.
        app::RegisterAllComponents();
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        platform::CollisionWorld::Of(world);
        for (const char* name : {"Dna", "Fuel", "Key"})
        {
            // The templates hang under the asset root and not in the scene, so they outlive the
            // loads and are not among the roots that Count goes through.
            templates.push_back(world.CreateObject(name, &world.AssetRoot()).Ref());
        }
        ore = files->Template(world, "OrePiece");
        EXPECT_NE(ore, nullptr);
        scenes.builders = {[this](platform::World& w) { Build(w); }, [](platform::World&) {}};
    }

    void Build(platform::World& w)
    {
        // The list is read anew at each load, so the same chests come back unless the store or the
        // random roll keeps them away.
        for (const Placed& p : placed)
        {
            platform::GameObject& o = w.CreateObject(p.name);
            o.Xform().SetPosition({p.x, 0, 0});
            auto& box = o.AddComponent<platform::BoxCollider>();
            box.isTrigger = true;
            // The trigger is 2.6 wide and centred on the chest, so it reaches 1.3 to either side
            // in x. The walker's start at -6 is well outside, and so is a chest placed at 20.
            box.size = {2.6f, 2, 2.4f};
            box.center = {0, 1, 0};
            platform::GameObject& model = w.CreateObject("Model", &o);
            platform::GameObject& lidPart = w.CreateObject("Lid", &model);
            lidPart.AddComponent<platform::MeshRenderer>();
            auto& lid = model.AddComponent<platform::BlendShapeRenderer>();
            lid.part = "Lid";
            // The lid turns as the blend shape weight grows, which lets a test read how far it is
            // open from that weight.
            lid.openRotation = {110, 0, 0};
            platform::GameObject& bar = w.CreateObject("Bar", &o);
            auto& fill = bar.AddComponent<platform::Image>();
            platform::GameObject& locked = w.CreateObject("Locked", &bar);
            platform::GameObject& unlocked = w.CreateObject("Unlocked", &bar);
            unlocked.SetActive(false);
            auto& chest = o.AddComponent<ChestController>();
            chest._id = p.id;
            chest._chestType = p.type;
            chest._giveOre = p.giveOre;
            chest._lid = lid.Self<platform::BlendShapeRenderer>();
            chest._fillBar = fill.Self<platform::Image>();
            chest._lockedChestIcon = locked.Ref();
            chest._unlockedChestIcon = unlocked.Ref();
            chest._dnaTemplate3d = templates[0];
            chest._fuelTemplate = templates[1];
            chest._keyTemplate = templates[2];
            chest._oreTemplate = ore ? ore->Ref() : platform::ObjectRef{};
        }
        platform::GameObject& walker = w.CreateObject("Walker");
        // The tag decides whether a red chest asks for a key; one test changes it to show that.
        walker.SetTag("Player");
        walker.Xform().SetPosition({-6, 0, 0});
        character = &walker.AddComponent<platform::CharacterController>();
        deliveries = &w.CreateObject("Ledger").AddComponent<DeliveryLog>();
    }

    struct Placed
    {
        const char* name;
        ChestType type;
        int id = 0;
        float x = 0;
        bool giveOre = true;
    };

    /// Frames of 1/60 s for `seconds` of game time.
    void StepSeconds(double seconds) { world.StepFrames(std::max(1, static_cast<int>(seconds * 60.0 + 0.5))); }

    /// Loads the scene of placed chests and runs its first frame.
    void Load()
    {
        ASSERT_TRUE(world.LoadSceneNow(0));
        // By the end of this frame a chest that is not to appear, being opened before or lost in
        // the roll, must already be gone, since tests look for it straight after Load.
        world.StepFrames(1);
    }
    ChestController* Chest(const char* name) const
    {
        platform::GameObject* o = world.Find(std::string("/") + name);
        // Null is an expected answer here: it is how the tests see that a chest has gone.
        return o ? o->GetComponent<ChestController>() : nullptr;
    }
    /// Moves the character to x in one go and lets `seconds` pass there.
    void StandAt(float x, double seconds)
    {
        // Move takes an offset and not a target, so the present x is subtracted first.
        character->Move({x - character->Xform().Position().x, 0, 0});
        StepSeconds(seconds);
    }
    /// The copies of a pickup template alive in the scene.
    int Count(const char* name) const
    {
        int n = 0;
        for (platform::GameObject* root : world.Roots())
        {
            // Adds 1 for each match. Roots alone are looked at, and pieces that are inactive or on
            // their way out do not count.
            n += root->Name() == name && !root->IsDestroying() && root->ActiveInHierarchy();
        }
        return n;
    }
    std::array<int, 3> OreCounts() const
    {
        std::array<int, 3> counts{};
        std::vector<Ore*> pieces;
        world.FindObjectsOfType(pieces);
        for (Ore* o : pieces)
        {
            // The type serves as an index, so the values of the ore type must lie between 0 and 2.
            ++counts[static_cast<size_t>(o->oreType())];
        }
        return counts;
    }

    std::vector<Placed> placed;
    std::vector<platform::ObjectRef> templates;
    platform::GameObject* ore = nullptr;
    platform::SceneFiles* files = nullptr;
    platform::CharacterController* character = nullptr;
    DeliveryLog* deliveries = nullptr;
};

TEST_F(Chests, OpeningResumesWhereThePlayerLeftOffAndSpraysItsLoot)
{
    placed = {{"Chest", ChestType::Blue, 9}};
    Load();
    ChestController* chest = Chest("Chest");
    ASSERT_NE(chest, nullptr);
    // Filling takes two seconds, so 1.5 s gives 0.75. The time away adds nothing, a further 0.45 s
    // brings it to 0.975, and the last 0.1 s takes it past 1.
    StandAt(0, 1.5);
    EXPECT_NEAR(chest->Fill(), 0.75f, 0.02f);
    EXPECT_FALSE(chest->_opened);
    StandAt(-6, 1.0);
    EXPECT_NEAR(chest->Fill(), 0.75f, 0.02f) << "the progress stays while the player is away";
    StandAt(0, 0.45);
    EXPECT_FALSE(chest->_opened);
    StepSeconds(0.1);
    EXPECT_TRUE(chest->_opened) << "half a second more opens it";
    EXPECT_FALSE(chest->_lockedChestIcon.Get()->ActiveSelf());
    EXPECT_TRUE(chest->_unlockedChestIcon.Get()->ActiveSelf());
    EXPECT_EQ(Count("Dna"), 0) << "nothing comes out before the lid is up";

    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(chest->_lid.Get()->GetBlendShapeWeight(0), 100.0f);
    // The amount is random between 5 and 14, so the ore is compared with the DNA found and not
    // with a fixed number.
    const int dna = Count("Dna");
    EXPECT_GE(dna, 5);
    EXPECT_LE(dna, 14);
    const std::array<int, 3> ores = OreCounts();
    EXPECT_EQ(ores[0] + ores[1] + ores[2], dna) << "as many ore pieces as DNA";
    EXPECT_EQ(Count("Fuel"), 1) << "a blue chest gives a fuel can";
    EXPECT_EQ(Count("Key"), 0);
    EXPECT_EQ(world.Store().GetInt(keys::BlueChest(9)), 1);

    // The chest destroys its object at the end, which would leave the plain pointer dangling. The
    // reference turns null instead and can still be asked.
    const platform::ObjectRef ref = chest->Object().Ref();
    StepSeconds(1.4);
    ASSERT_NE(ref.Get(), nullptr) << "it shrinks for half a second, a second after the rewards";
    EXPECT_LT(ref.Get()->Xform().LocalScale().x, 0.9f);
    StepSeconds(0.2);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Chests, ABlueChestOpenedOnceIsGoneOnEveryLaterLoadAndOnlyThatOne)
{
    placed = {{"Four", ChestType::Blue, 4, 0}, {"Five", ChestType::Blue, 5, 20}};
    Load();
    // 2.6 s covers the two seconds of filling and the rise of the lid, but ends before the chest
    // has shrunk away. The chest at 20 is out of reach and stays shut.
    StandAt(0, 2.6);
    EXPECT_EQ(world.Store().GetInt(keys::BlueChest(4)), 1);
    for (int load = 0; load < 3; ++load)
    {
        Load();
        EXPECT_EQ(Chest("Four"), nullptr) << "load " << load;
        ASSERT_NE(Chest("Five"), nullptr) << "load " << load;
        EXPECT_FALSE(Chest("Five")->_opened);
    }
    world.Store().SetInt(keys::BlueChest(4), 7);
    Load();
    EXPECT_NE(Chest("Four"), nullptr) << "only 1 marks a chest opened";
}

TEST_F(Chests, AWhiteChestIsRolledForAtEveryLoad)
{
    placed = {{"White", ChestType::White}};
    int present = 0;
    for (int load = 0; load < 200; ++load)
    {
        Load();
        present += Chest("White") != nullptr;
    }
    // With an even chance, 200 loads give 100 chests on average with a standard deviation of about
    // 7, so limits 30 away on either side leave ample room for chance.
    EXPECT_GT(present, 70);
    EXPECT_LT(present, 130);

    // The world's seed fixes the roll: the same seed gives the same chests.
    std::vector<bool> first;
    std::vector<bool> second;
    for (std::vector<bool>* run : {&first, &second})
    {
        // Both runs start from the same seed, so an equal row of results shows that the roll takes
        // its numbers from the world's generator.
        world.GetRandom().Reseed(42);
        for (int load = 0; load < 20; ++load)
        {
            Load();
            run->push_back(Chest("White") != nullptr);
        }
    }
    EXPECT_EQ(first, second);
}

TEST_F(Chests, WhiteChestsDropAtMostTwoKeysOverTheWholeGame)
{
    placed = {{"White", ChestType::White}};
    struct Case
    {
        const char* why;
        int stored;
        int mostAfter;
    };
    const Case cases[] = {
        {"a new game", 0, 2},
        {"two already dropped", 2, 2},
        {"a count below zero counts as none", -5, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.Store().SetInt(keys::ChainCestKey, c.stored);
        // The same seed for each case makes the run repeatable. That matters because at one chance
        // in a hundred, 400 chests would drop no key at all in about 2 runs of 100.
        world.GetRandom().Reseed(7);
        int keysDropped = 0;
        int opened = 0;
        while (opened < 400)
        {
            Load();
            if (!Chest("White"))
            {
                // A load without a chest is not counted, so the loop goes on until 400 chests have
                // really been opened.
                continue;
            }
            StandAt(0, 2.6);
            // Keys are counted before the next load, which clears the scene and the pickups with
            // it.
            keysDropped += Count("Key");
            ++opened;
        }
        // A stored count below zero is taken as zero, so with -5 the first key dropped must store
        // 1 and not -4.
        const int start = std::max(c.stored, 0);
        EXPECT_EQ(keysDropped, world.Store().GetInt(keys::ChainCestKey) - start);
        EXPECT_LE(world.Store().GetInt(keys::ChainCestKey), c.mostAfter);
        if (c.stored == 0)
        {
            EXPECT_GT(keysDropped, 0) << "one chance in a hundred, over 400 chests";
        }
        if (c.stored == 2)
        {
            EXPECT_EQ(keysDropped, 0);
        }
    }
}

TEST_F(Chests, WithoutOreOnlyTheDnaAndTheFuelComeOut)
{
    // The last value turns the ore off, although the ore template is still linked to the chest.
    placed = {{"Chest", ChestType::Blue, 1, 0, false}};
    Load();
    StandAt(0, 2.6);
    EXPECT_GE(Count("Dna"), 5);
    EXPECT_EQ(Count("Fuel"), 1);
    const std::array<int, 3> ores = OreCounts();
    EXPECT_EQ(ores[0] + ores[1] + ores[2], 0);
}

TEST_F(Chests, OrePiecesComeInAllThreeTypes)
{
    placed = {{"Chest", ChestType::Blue, 1}};
    std::array<int, 3> total{};
    for (int i = 0; i < 12; ++i)
    {
        // The chest with id 1 is marked as opened by the round before and would be missing from
        // the next load if the store were not emptied.
        world.Store().DeleteAll();
        Load();
        StandAt(0, 2.6);
        const std::array<int, 3> ores = OreCounts();
        for (size_t t = 0; t < 3; ++t)
        {
            total[t] += ores[t];
        }
    }
    for (size_t t = 0; t < 3; ++t)
    {
        // Twelve chests give at least 12 * 5 = 60 pieces, or 20 of each type if shared evenly, so
        // more than 15 is a modest demand.
        EXPECT_GT(total[t], 15) << "ore type " << t;
    }
}

TEST_F(Chests, ARedChestNeverOpensAndTakesAKeyFromThePlayerOnly)
{
    placed = {{"Red", ChestType::Red}};
    Load();
    // Three seconds would be enough to fill and open a chest of another colour.
    StandAt(0, 3);
    ChestController* red = Chest("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Fill(), 0.0f);
    EXPECT_FALSE(red->_opened);
    ASSERT_EQ(deliveries->stations.size(), 1u) << "touching it hands it a key, once per touch";
    EXPECT_EQ(deliveries->stations[0], red->Object().Ref()) << "the key flies into the chest";
    StandAt(-6, 0.5);
    // Leaving and coming back counts as a new touch, so a second key is asked for.
    StandAt(0, 0.5);
    EXPECT_EQ(deliveries->stations.size(), 2u);

    StandAt(-6, 0.5);
    // The tag changes while the character is outside, so the next step in is a fresh touch by
    // something that is not the player.
    character->Object().SetTag("Enemy");
    StandAt(0, 0.5);
    EXPECT_EQ(deliveries->stations.size(), 2u) << "a creature walking in spends no key";
    EXPECT_EQ(Count("Dna"), 0);
}

TEST(ChestSceneData, AnUnknownChestColourIsReportedWithItsFileObjectAndField)
{
    app::RegisterAllComponents();
    platform::World world;
    world.GetTrace().SetQuiet(true);
    platform::SceneFiles files(GAME_ASSETS_DIR);
    // The call returns false because of the bad colour, yet both objects are built. One wrong
    // field must not cost the rest of the scene.
    EXPECT_FALSE(files.BuildText(world, R"({"objects": [
        {"name": "Odd", "components": [{"type": "ChestController", "_chestType": 4, "_id": 3}]},
        {"name": "Blue", "components": [{"type": "ChestController", "_chestType": "Blue", "_id": 2}]}]})",
                                 "chests.json"));
    // Exactly one error also shows that the valid blue chest raised no complaint.
    ASSERT_EQ(files.Errors().size(), 1u);
    const std::string& e = files.Errors()[0];
    EXPECT_NE(e.find("chests.json"), std::string::npos) << e;
    EXPECT_NE(e.find("'Odd'"), std::string::npos) << e;
    EXPECT_NE(e.find("_chestType"), std::string::npos) << e;
    const auto* odd = world.Find("/Odd")->GetComponent<ChestController>();
    EXPECT_EQ(odd->_chestType, ChestType::White) << "read as a white chest";
    EXPECT_EQ(odd->_id, 3) << "the rest of it is read";
    EXPECT_EQ(world.Find("/Blue")->GetComponent<ChestController>()->_chestType, ChestType::Blue);
}

TEST(ShippedChests, EveryChestTemplateLoadsAndOpensByItsLid)
{
    app::RegisterAllComponents();
    platform::World world;
    world.GetTrace().SetQuiet(true);
    platform::SceneFiles files(GAME_ASSETS_DIR);
    ASSERT_TRUE(files.LoadBuildList());
    for (const char* name : {"ChestWhite", "ChestBlue", "ChestRed", "ChainChest"})
    {
        SCOPED_TRACE(name);
        platform::GameObject* tpl = files.Template(world, name);
        ASSERT_NE(tpl, nullptr);
        // GoogleTest evaluates the message only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(files.Errors().empty()) << files.Errors().front();
        // A template without a ChestController just has to load without errors; the checks below
        // do not concern it.
        if (const auto* chest = tpl->GetComponent<ChestController>())
        {
            EXPECT_NE(chest->_lid.Get(), nullptr) << "the lid opens by the model's blend shape";
            // A red chest does not open by standing next to it, so it must have neither a fill
            // ring nor an ore template, while the other colours need both.
            const bool opens = chest->_chestType != ChestType::Red;
            EXPECT_EQ(chest->_fillBar.Get() != nullptr, opens) << "a ring to read the opening by";
            EXPECT_EQ(chest->_oreTemplate.Get() != nullptr, opens);
        }
    }
}

} // namespace
