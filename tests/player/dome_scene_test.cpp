/*
 * Plays the shipped landing dome as a player would, steering with the joystick finger, and checks
 * that stations open their shops, that the doors lead out and back, and that the tutorial moves
 * along. Tutorial progress lives in the store, so a test that needs a certain step writes it
 * before opening the scene. Objects are found by their path in the shipped scene files, so
 * renaming one there breaks these tests. The last test stands apart: it builds a small scene with
 * mistakes from text and checks how they are reported.
 */
#include "dome_fixture.h"
#include "economy/player_outfit_controller.h"
#include "economy/sell_station.h"
#include "economy/shop_stations.h"
#include "economy/station_trigger.h"
#include "economy/tutorial_manager.h"
#include "framework/save_keys.h"
#include "platform/audio/audio.h"
#include "player/dome_doors.h"

#include <vector>

using namespace game;
using dometest::kCraterFields;
using dometest::kLandingDome;

namespace
{

class LandingDome : public dometest::ShippedScenes
{
protected:
    // The station and its "Pad" child must exist, since the result of the lookup is used without a
    // check.
    platform::Vec3 PadOf(const char* station) const
    {
        return Node(std::string("/Stations/") + station + "/Pad")->Xform().Position();
    }
    // Node also finds inactive objects, so a closed shop is still found and simply reports false.
    bool SuitShopOpen() const { return Node("/Shops/SuitShop")->ActiveSelf(); }
    bool GunShopOpen() const { return Node("/Shops/GunShop")->ActiveSelf(); }
};

TEST_F(LandingDome, OpensAsARoomOfFourStationsWithADoorOutAndTheCalmAmbience)
{
    Open(kLandingDome);
    std::vector<StationTrigger*> triggers;
    world.FindObjectsOfType(triggers);
    EXPECT_EQ(triggers.size(), 4u);
    for (const auto& [path, type] : {std::pair{"/Stations/Dna Station", SellStation::StationType::Dna},
                                     std::pair{"/Stations/Gem Station", SellStation::StationType::Gem}})
    {
        const auto* sell = Node(path)->GetComponent<SellStation>();
        ASSERT_NE(sell, nullptr) << path;
        EXPECT_EQ(sell->_stationType, type) << path;
        ASSERT_NE(sell->_dnacollector.Get(), nullptr) << path;
        EXPECT_FALSE(sell->_dnacollector.Get()->Children().empty()) << path << ": slots to land on";
    }
    EXPECT_NE(Node("/Stations/Suit Station")->GetComponent<SuitStation>(), nullptr);
    EXPECT_NE(Node("/Stations/Gun Station")->GetComponent<GunStation>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<DomeExitTrigger>(), nullptr) << "the exit opens the next scene, Crater Fields";
    EXPECT_EQ(Player()->State(), PlayerState::Idle) << "domes walk in proportion to the knob";
    EXPECT_EQ(EX_GameManager::Instance()->state, STATE::Play) << "play has begun after the opening view";
    EXPECT_FALSE(Node("/HUD/Title")->ActiveSelf()) << "the title card is gone with the opening view";

    const auto* audio = world.GetService<platform::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // Searches the whole sound record, so it does not matter when the ambience started or what
    // played after it.
    bool calm = false;
    for (const platform::SoundRecord& r : audio->Records())
    {
        calm = calm || (r.op == platform::SoundRecord::Op::Play && r.name == "Ambient");
    }
    EXPECT_TRUE(calm) << "a scene with a gun station plays the calm ambience";
}

TEST_F(LandingDome, StandingStillInTheSuitStationOpensTheShopOncePerVisit)
{
    world.Store().SetInt(keys::FirstDomeTutorial, TutorialManager::kFirstDnaSold);
    Open(kLandingDome);
    EXPECT_TRUE(Node("/HUD/Hints/Suit Hint")->ActiveSelf()) << "after the first sale the suit shop is pointed at";

    // Passing false keeps the finger down after arrival, which separates being in the station from
    // standing still there.
    ASSERT_TRUE(WalkTo(PadOf("Suit Station"), false));
    StepSeconds(0.5);
    EXPECT_FALSE(SuitShopOpen()) << "a finger on the joystick walks on";
    world.GetInput().FeedPointerUp();
    StepSeconds(0.1);
    EXPECT_TRUE(SuitShopOpen()) << "standing still opens the shop";
    EXPECT_EQ(world.Store().GetInt(keys::FirstDomeTutorial), TutorialManager::kSuitShopVisited);
    EXPECT_FALSE(Node("/HUD/Hints/Suit Hint")->ActiveSelf()) << "the tutorial is done";

    // The character has not moved since the shop opened, so the station must remember that this
    // visit has had its shop. The two checks, a second apart, would catch it opening again.
    EX_GameManager::Instance()->CloseSuitShop();
    StepSeconds(1);
    EXPECT_FALSE(SuitShopOpen());
    StepSeconds(1);
    EXPECT_FALSE(SuitShopOpen()) << "still standing there is the same visit";

    // WalkTo stops within 0.3 of its target, so the character ends at least 1.9 from the pad's
    // centre, which has to count as leaving.
    ASSERT_TRUE(WalkTo(PadOf("Suit Station") + platform::Vec3(2.2f, 0, 0)));
    ASSERT_TRUE(WalkTo(PadOf("Suit Station")));
    StepSeconds(0.2);
    EXPECT_TRUE(SuitShopOpen()) << "coming back is a new visit";
}

TEST_F(LandingDome, TheGunStationOpensTheGunShop)
{
    Open(kLandingDome);
    // WalkTo lifts the finger on arrival by default, so the character is already standing still
    // when the wait begins.
    ASSERT_TRUE(WalkTo(PadOf("Gun Station")));
    StepSeconds(0.2);
    EXPECT_TRUE(GunShopOpen());
    EXPECT_FALSE(SuitShopOpen());
}

TEST_F(LandingDome, TheExitLeadsToCraterFieldsAndItsDomeDoorBackInStartingTheTutorial)
{
    Open(kLandingDome);
    EXPECT_TRUE(Node("/HUD/Hints/Exit Hint")->ActiveSelf()) << "a new player is sent out first";
    // Crater Fields as a later play: its introduction opens the joystick a second after the load.
    world.Store().SetInt("cameraTarget2", 1);
    // The result is not checked, because a scene change ends the walk and makes WalkTo return
    // false. The active scene index below shows whether the door worked.
    WalkTo(Node("/Exit/Door")->Xform().Position() + platform::Vec3(0, 0, 0.5f));
    StepSeconds(1.2);
    ASSERT_EQ(world.ActiveSceneIndex(), kCraterFields);
    EXPECT_EQ(world.Store().GetInt(keys::FirstDomeTutorial), TutorialManager::kNotStarted)
        << "walking out is not an entry";

    // Gives the introduction time to open the joystick; until then the finger could not steer the
    // character.
    StepSeconds(1);
    // Looked up after the change of scene, since the door belongs to Crater Fields.
    const platform::GameObject* door = Node("/Dome Door/Door");
    ASSERT_NE(door, nullptr);
    WalkTo(door->Xform().Position());
    StepSeconds(1.2);
    EXPECT_EQ(world.ActiveSceneIndex(), kLandingDome);
    EXPECT_EQ(world.Store().GetInt(keys::FirstDomeTutorial), TutorialManager::kDomeEntered);
    StepSeconds(1.2);
    EXPECT_TRUE(Node("/HUD/Hints/Dna Hint")->ActiveSelf()) << "back from outside: sell the DNA";
    EXPECT_FALSE(Node("/HUD/Hints/Exit Hint")->ActiveSelf());
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(files->Errors().empty()) << files->Errors().front();
}

} // namespace

namespace
{

TEST(DomeSceneData, MistakesAreNamedByFileObjectAndFieldAndTheRestLoads)
{
    app::RegisterAllComponents();
    platform::World world;
    world.GetTrace().SetQuiet(true);
    platform::SceneFiles files(GAME_ASSETS_DIR);
    // Holds one mistake per object, so the three errors can be matched by position. BuildText
    // returns false for them and still builds the objects, as the last checks show.
    EXPECT_FALSE(files.BuildText(world, R"({"objects": [
        {"name": "Suit", "components": [{"type": "PlayerOutfitController",
                                         "_materials": [{"color": "#ff0000"}, {"color": "#00ff00"}]}]},
        {"name": "Door", "components": [{"type": "DomeEnterTrigger", "_sceneIndex": -2, "DomeEnter": false}]},
        {"name": "Hints", "components": [{"type": "TutorialManager", "_exitTutorial": "/Nowhere"}]}]})",
                                 "dome.json"));
    const std::vector<std::string> expected = {"'Suit'", "'Door'", "'Hints'"};
    // Must stop the test on a mismatch, because the loop indexes the error list by the expected
    // count.
    ASSERT_EQ(files.Errors().size(), expected.size());
    const char* fields[] = {"_materials", "_sceneIndex", "_exitTutorial"};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const std::string& e = files.Errors()[i];
        EXPECT_NE(e.find("dome.json"), std::string::npos) << e;
        EXPECT_NE(e.find(expected[i]), std::string::npos) << e;
        EXPECT_NE(e.find(fields[i]), std::string::npos) << e;
    }
    // The rejected −2 does not stay in the field; the door ends up with index 1.
    EXPECT_EQ(world.Find("/Door")->GetComponent<DomeEnterTrigger>()->_sceneIndex, 1) << "a sound index in its place";
    EXPECT_FALSE(world.Find("/Door")->GetComponent<DomeEnterTrigger>()->DomeEnter) << "the rest of the door is read";
    // An error on a list does not empty it: both materials are kept.
    EXPECT_EQ(world.Find("/Suit")->GetComponent<PlayerOutfitController>()->_materials.size(), 2u);
}

} // namespace
