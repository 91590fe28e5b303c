/*
 * Drives doors, island crossings, caves, the map strip, the rover and the ground tiling through
 * small scenes written as JSON text, then checks the store, the objects and the UI. The fixtures
 * hand a scene list to SetScenes, open one by its index in that list, and move the player with
 * PutPlayer so that entering or leaving a trigger box does the work. Timed effects such as walks,
 * flights and fuel deliveries are then stepped forward by seconds or frames. Progress lives in the
 * store, which outlasts a scene load, so values a scene needs on opening are written before it
 * opens, and tests running several cases clear or overwrite them.
 */
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"
#include "player/cave_controller.h"
#include "player/ground_texture_adjuster.h"
#include "player/islands.h"
#include "player/jetpack_controller.h"
#include "player/jetpack_zones.h"
#include "player/map_controller.h"
#include "player/player_joystick_controller.h"
#include "player/rover_controller.h"
#include "player/zones_fixture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace game;
using platform::Vec3;

namespace
{

// A scene without objects. It fills the slots of the build list ahead of the scene under test, so
// that scene gets the index the test expects.
const char* kEmpty = "{\"objects\": []}";

/// A trigger zone object: a 2-unit trigger box on the Trigger layer at `position`, with `components` (JSON).
std::string Zone(const char* name, const char* position, const std::string& components, const char* tag = nullptr)
{
    // Name, position and tag are pasted in without escaping: the position must already be a JSON
    // array such as "[0, 0, 6]", and a name must hold no quotes.
    std::string s = std::string(R"({"name": ")") + name + R"(", "layer": "Trigger", "position": )" + position;
    if (tag)
    {
        // The key is left out altogether when no tag is given, so an untagged zone carries no
        // empty tag.
        s += std::string(R"(, "tag": ")") + tag + "\"";
    }
    // The box comes first and the separator is added only when more components follow, since a
    // trailing comma would break the JSON. The 2-unit size decides where tests may stand: a zone
    // at z = 6 reaches from z = 5 to z = 7.
    return s + R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]})" +
           (components.empty() ? "" : ", " + components) + "]}";
}

// Scenes joined by dome doors and exits, for checking where a door leads and what it stores as the
// respawn point.
class Doors : public zonestest::ZonesWorld
{
protected:
    /// 0 boot, 1 and 2 domes (2 with its exit), 3 an outdoor scene with a door into dome `door` at z = 10.
    void Chain(int door, bool domeEnter)
    {
        // The rig starts out following the player so that a test can see the door clear that link.
        // Inside lies at z = 14, four units past the door, which gives the walk a direction that
        // shows up as growing z.
        const std::string outdoor = zonestest::SceneText(
            R"({"name": "Fade", "active": false, "components": [{"type": "Canvas"}, {"type": "UiRect"},
                {"type": "Image", "color": [0, 0, 0, 0]}]},
               {"name": "Rig", "components": [{"type": "VirtualCamera", "follow": "/Player"}]},
               {"name": "Inside", "position": [0, 0, 14]},)" +
            Zone("Door", "[0, 0, 10]",
                 R"({"type": "DomeEnterTrigger", "_sceneChange": "/Fade", "_camera": "/Rig", "_target": "/Inside",
                     "_sceneIndex": )" +
                     std::to_string(door) + R"(, "DomeEnter": )" + (domeEnter ? "true" : "false") + "}"));
        // The exit names no scene of its own: it leads to the index after the active one, so from
        // this dome at index 2 it opens the outdoor scene at 3.
        const std::string dome =
            zonestest::SceneText(R"({"name": "Rig", "components": [{"type": "VirtualCamera", "follow": "/Player"}]},)" +
                                 Zone("Exit", "[0, 0, -6]", R"({"type": "DomeExitTrigger", "_camera": "/Rig"})"));
        // The position in this list is the build index that doors and Open use. Only 0 to 3 exist,
        // so a door given 7 points past the end.
        SetScenes({kEmpty, zonestest::SceneText(""), dome, outdoor});
    }
};

// Runs one door through four combinations of stored respawn scene, target and DomeEnter flag,
// checking the store both during the walk and after the load.
TEST_F(Doors, TheRespawnPointMovesOnlyThroughADomeEnterDoor)
{
    struct Case
    {
        const char* why;
        int storedScene; // 0: none stored
        int door;
        bool domeEnter;
        // Read back with a default of 1, so the first row expects 1 whether the door wrote the key
        // or left it absent.
        int sceneAfter;
        // Starts at 1 in each row; 0 means the door asked for the dome's opening view.
        int appQuitAfter;
    };
    // Only a real change of respawn point clears appQuit: going from 1 to 2 gives 0, while 2 to 2,
    // or an empty store (which counts as 1) to 1, keeps the 1. Without DomeEnter the door still
    // opens its scene but leaves both values alone.
    const Case cases[] = {
        {"a new store enters the first dome: the same as the default, the opening view is not asked again", 0, 1, true,
         1, 1},
        {"entering the dome that is already the respawn point keeps appQuit", 2, 2, true, 2, 1},
        {"entering another dome stores it and asks for its opening view", 1, 2, true, 2, 0},
        {"a door without DomeEnter changes nothing", 1, 2, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The store carries over from one case to the next, so a SceneIndex left by the previous
        // row would spoil the row that needs none.
        Store().DeleteAll();
        if (c.storedScene)
        {
            Store().SetInt("SceneIndex", c.storedScene);
        }
        // Set beforehand so that a 0 at the end can only have come from passing through the door.
        Store().SetInt("appQuit", 1);
        Chain(c.door, c.domeEnter);
        Open(3);
        // The counter has to exist before the player is moved, because the event is raised while
        // PutPlayer runs.
        zonestest::Raises entered(EventManager::OnPlayerEnterDome);
        PutPlayer(Vec3(0, 0, 10));
        EXPECT_EQ(entered.count, 1);
        EXPECT_EQ(Store().GetInt("FirstDomeTutorial"), 1);
        EXPECT_FALSE(Player()->GetComponent<platform::CharacterController>()->Enabled());
        EXPECT_FALSE(Find("/Rig")->GetComponent<platform::VirtualCamera>()->follow.Get()) << "the camera lets go";
        // Half a second falls inside the walk: the player has left z = 10 for the target at z =
        // 14, but the scene has not changed yet.
        StepSeconds(0.5f);
        EXPECT_GT(Player()->Xform().Position().z, 10.5f) << "walked in towards the target";
        // The default of -1 tells an absent key from a stored one, so this also catches a door
        // that writes the default value 1 too early.
        EXPECT_EQ(Store().GetInt("SceneIndex", -1), c.storedScene ? c.storedScene : -1) << "not before the fade ends";
        // Brings the total to 1.1 seconds, by which time the fade is over, the respawn point is
        // written and the target scene is active.
        StepSeconds(0.6f);
        EXPECT_EQ(world.ActiveSceneIndex(), c.door);
        EXPECT_EQ(Store().GetInt("SceneIndex", 1), c.sceneAfter);
        EXPECT_EQ(Store().GetInt("appQuit"), c.appQuitAfter);
        EXPECT_EQ(entered.count, 1) << "one walk per door";
    }
}

// Leaving a dome moves the player on along the build list, while the respawn point stays with the
// dome stored earlier.
TEST_F(Doors, TheExitWalksOutAndOpensTheNextSceneWithoutMovingTheRespawnPoint)
{
    Chain(2, true);
    // Deliberately differs from both the dome being left (2) and the scene being entered (3), so a
    // write of either index would show.
    Store().SetInt("SceneIndex", 1);
    Open(2);
    PutPlayer(Vec3(0, 0, -6));
    EXPECT_FALSE(Player()->GetComponent<platform::CharacterController>()->Enabled());
    StepSeconds(1.1f);
    EXPECT_EQ(world.ActiveSceneIndex(), 3);
    EXPECT_EQ(Store().GetInt("SceneIndex"), 1);
}

// Covers both ways of leading nowhere: a door with an index past the list, and an exit in the last
// scene, where the active index plus one does not exist.
TEST_F(Doors, ADoorOntoNoSceneStaysShut)
{
    Chain(7, true);
    Open(3);
    PutPlayer(Vec3(0, 0, 10));
    // Longer than the 1.1 seconds in which a working door has already changed the scene, so a late
    // change would be seen too.
    StepSeconds(1.5f);
    EXPECT_EQ(world.ActiveSceneIndex(), 3) << "no walk into a black screen";
    EXPECT_TRUE(Player()->GetComponent<platform::CharacterController>()->Enabled());
    // Looks for the key itself, because a read with a default could not show that nothing was
    // written.
    EXPECT_FALSE(Store().All().contains("SceneIndex"));

    // The last scene's exit has no next scene.
    SetScenes({kEmpty, kEmpty, zonestest::SceneText(Zone("Exit", "[0, 0, -6]", R"({"type": "DomeExitTrigger"})"))});
    // The new list has three scenes, 0 to 2, so from here the next index would be 3.
    Open(2);
    PutPlayer(Vec3(0, 0, -6));
    StepSeconds(1.5f);
    EXPECT_EQ(world.ActiveSceneIndex(), 2);
}

// Loading has to report each bad field in a way a level designer can trace back to its place in
// the scene file.
TEST_F(Doors, SceneDataErrorsNameTheFileTheObjectAndTheField)
{
    // One bad field per object: a door to scene 0, a negative fuel need, a camera list holding
    // just the rover, a negative delay, and text where a number belongs.
    const std::string text =
        zonestest::SceneText(Zone("Door", "[0, 0, 10]", R"({"type": "DomeEnterTrigger", "_sceneIndex": 0})") + "," +
                                 R"({"name": "Rover", "components": [{"type": "RoverController", "_needFuel": -2}]},
               {"name": "Cams", "components": [{"type": "EX_CameraManager", "CameraPositions": ["/Rover"]}]},
               {"name": "Intro", "components": [{"type": "CameraController", "delay": -1}]},
               {"name": "Island", "components": [{"type": "IslandController", "_jetpackLevel": "two"}]})",
                             false);
    // A false result does not mean that nothing was built: the rover is looked up in the world at
    // the end of this test.
    EXPECT_FALSE(files->BuildText(world, text, "broken.json"));
    const std::vector<std::string>& errors = files->Errors();
    // All three parts must stand in the same message; a file name in one error and a field name in
    // another do not count.
    const auto has = [&](const char* object, const char* field)
    {
        for (const std::string& e : errors)
        {
            if (e.find("broken.json") != std::string::npos && e.find(object) != std::string::npos &&
                e.find(field) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has("Door", "_sceneIndex")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(has("Rover", "_needFuel"));
    EXPECT_TRUE(has("Cams", "CameraPositions"));
    EXPECT_TRUE(has("Intro", "delay"));
    EXPECT_TRUE(has("Island", "_jetpackLevel"));
    // The rejected -2 gives way to 3, the same need the rover's label shows as "/ 3" in scenes
    // that leave the field out.
    EXPECT_EQ(world.Find("/Rover")->GetComponent<RoverController>()->_needFuel, 3.0f) << "a sound value instead";
}

// A single crossing with its sign, for checking who may fly over and how the flight runs.
class Islands : public zonestest::ZonesWorld
{
protected:
    /// An island crossing at z = 6 that needs `level`, landing at z = 40.
    void Crossing(int level)
    {
        // The trigger is a child of the crossing, and the crossing stands at the origin, so the
        // zone's local z = 6 is also its world position.
        SetScenes({kEmpty, zonestest::SceneText(R"(
            {"name": "Sign", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}], "children": [
                {"name": "Plate", "components": [{"type": "UiRect"}, {"type": "Image"}]},
                {"name": "Text", "components": [{"type": "UiRect"}, {"type": "Label"}]}]},
            {"name": "Landing", "position": [0, 0, 40]},
            {"name": "Crossing", "components": [{"type": "IslandController", "_islandEnter": "/Landing",
                "_jetpackText": "/Sign/Text", "_square": "/Sign/Plate", "_jetpackLevel": )" +
                                                std::to_string(level) + R"(}],
             "children": [)" + Zone("Trigger", "[0, 0, 6]", R"({"type": "IslandTrigger"})") +
                                                "]}")});
        Open(1);
    }
    IslandController* Island() const { return Find("/Crossing")->GetComponent<IslandController>(); }
    // There is no direct flag to read: flight is recognised by the player's joystick component
    // being switched off, which lasts until the landing.
    bool Flying() const { return !Player()->GetComponent<PlayerJoystickController>()->Enabled(); }
};

// The sign's text depends on the needed level alone, while the plate's colour and the crossing
// itself depend on what the player owns.
TEST_F(Islands, TheSignAndTheCrossingFollowTheJetpackAndItsLevel)
{
    struct Case
    {
        int need;
        int jetpackActive;
        int storedLevel; // -1: none stored
        bool opens;
        const char* sign;
    };
    // The stored level counts from zero and an absent one reads as 0, so the player's level is the
    // stored value plus one. A need of 3 therefore opens with 2 stored (2 + 1 = 3) and stays shut
    // with 1. A need of 0 asks only for the jetpack, and no level helps without it, as the row
    // with 5 stored shows.
    const Case cases[] = {
        {0, 0, -1, false, "JETPACK REQUIRED"}, {0, 1, -1, true, "JETPACK REQUIRED"},
        {1, 0, 5, false, "JETPACK LEVEL 1"},   {1, 1, -1, true, "JETPACK LEVEL 1"},
        {3, 1, 1, false, "JETPACK LEVEL 3"},   {3, 1, 2, true, "JETPACK LEVEL 3"},
        {2, 2, 9, false, "JETPACK LEVEL 2"}, // only the stored 1 unlocks
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.sign) + " jetpack " + std::to_string(c.jetpackActive) + " level " +
                     std::to_string(c.storedLevel));
        Store().DeleteAll();
        Store().SetInt("JetPackActive", c.jetpackActive);
        // For -1 the key stays absent, which checks the default rather than a stored 0.
        if (c.storedLevel >= 0)
        {
            Store().SetInt("IncJetpackLevel", c.storedLevel);
        }
        // Opens the scene, so the jetpack values must be in the store by now: the sign is read
        // right after, with no further step.
        Crossing(c.need);
        EXPECT_EQ(Find("/Sign/Text")->GetComponent<platform::Label>()->Text(), c.sign);
        EXPECT_EQ(Find("/Sign/Plate")->GetComponent<platform::Image>()->color,
                  c.opens ? platform::Color(1, 1, 1, 1) : platform::Color(1, 0, 0, 1));
        PutPlayer(Vec3(0, 0, 6));
        EXPECT_EQ(Flying(), c.opens);
        // A crossing that opens also pauses the game state; a refused one leaves play running.
        EXPECT_EQ(State(), c.opens ? STATE::Pause : STATE::Play);
    }
}

// Follows a whole flight, from the entry through the top of the arc to the landing, and then
// checks that the crossing can be used again.
TEST_F(Islands, TheJumpPausesForFiveSecondsAndLandsWithControlBack)
{
    Store().SetInt("JetPackActive", 1);
    Crossing(1);
    zonestest::Raises stop(EventManager::OnPlayerStopMove);
    zonestest::Raises start(EventManager::OnPlayerStartMove);
    PutPlayer(Vec3(0, 0, 6));
    JetpackController* jetpack = Player()->GetComponentInChildren<JetpackController>(true);
    EXPECT_EQ(stop.count, 1) << "the oxygen countdown stops";
    EXPECT_FALSE(Player()->GetComponent<platform::CharacterController>()->Enabled());
    EXPECT_TRUE(jetpack->Thrusters()[0]->IsPlaying());
    StepSeconds(2.5f);
    EXPECT_GT(Player()->Xform().Position().y, 5.0f) << "high in the arc half-way";
    // Counts from the half-way check, so the 2.5 seconds already stepped are added back. The
    // margin of three frames allows for the flight ending on a frame boundary rather than at
    // exactly 5 seconds.
    const float landed = SecondsUntil([&] { return !Flying(); });
    EXPECT_NEAR(2.5f + landed, 5.0f, 3 * kFrame);
    EXPECT_EQ(State(), STATE::Play);
    EXPECT_NEAR(Player()->Xform().Position().z, 40.0f, 1e-3f);
    EXPECT_TRUE(Player()->GetComponent<platform::CharacterController>()->Enabled());
    EXPECT_FALSE(jetpack->Thrusters()[0]->IsPlaying());
    EXPECT_EQ(start.count, 0) << "the countdown waits for the next touch";

    // The flight switched the collider off, ending the contact silently: walking back in crosses again.
    PutPlayer(Vec3(0, 0, 6));
    EXPECT_TRUE(Flying());
}

// The crossing decides at the moment of entry, so a condition met later counts only after the
// contact has ended and begun anew.
TEST_F(Islands, ARefusedCrossingNeedsAStepOutAndBackIn)
{
    Crossing(1);
    PutPlayer(Vec3(0, 0, 6));
    EXPECT_FALSE(Flying());
    Store().SetInt("JetPackActive", 1); // the jetpack bought while standing in the trigger
    StepSeconds(1);
    EXPECT_FALSE(Flying()) << "staying in asks nothing more";
    // The zone reaches from z = 5 to z = 7, so 6.3 is still inside and the contact goes on.
    PutPlayer(Vec3(0, 0, 6.3f));
    EXPECT_FALSE(Flying()) << "moving inside is not a new entry";
    // At x = 10 the player is well outside the box, which ends at x = 1; that ends the contact and
    // makes the next move a new entry.
    PutPlayer(Vec3(10, 0, 0));
    PutPlayer(Vec3(0, 0, 6));
    EXPECT_TRUE(Flying());
}

TEST_F(Islands, TheLastDomeSignsSwitchWhenTheIntroductionHandsOver)
{
    SetScenes({kEmpty, zonestest::SceneText(R"(
        {"name": "Signs", "components": [{"type": "LastDomeTextControl", "_enterext": "/Enter",
            "_continueText": "/Continue", "_islandTrigger": "/Trigger"}]},
        {"name": "Enter"}, {"name": "Continue", "active": false}, {"name": "Trigger", "active": false})")});
    Open(1);
    // Raised only once the scene is open, so that the control in it is there to receive the event
    // and swap the three objects.
    EventManager::OnLastDomeShow.Raise();
    EXPECT_FALSE(Find("/Enter")->ActiveSelf());
    EXPECT_TRUE(Find("/Continue")->ActiveSelf());
    EXPECT_TRUE(Find("/Trigger")->ActiveSelf());
}

// The zone turns a stored 0 into 1 and leaves later values alone, so a player already at 2 is not
// set back.
TEST_F(Islands, TheFirstJetpackZoneAsksTheNextDomeForItsGate)
{
    for (const auto& [before, after] : std::vector<std::pair<int, int>>{{0, 1}, {2, 2}, {1, 1}})
    {
        SCOPED_TRACE(before);
        Store().SetInt("FirstJetpackInteract", before);
        SetScenes(
            {kEmpty,
             zonestest::SceneText(
                 Zone("Zone", "[0, 0, 6]", R"({"type": "FirstJEtpackSawTrigger"})") + "," +
                 R"({"name": "Marker", "components": [{"type": "Waypoint"}, {"type": "JetpackZoneIndicator"}]})")});
        Open(1);
        PutPlayer(Vec3(0, 0, 6));
        EXPECT_EQ(Store().GetInt("FirstJetpackInteract"), after);
    }
    // Checked on the scene left open by the last case; the marker object carries both a waypoint
    // and the indicator that has to find it.
    EXPECT_NE(Find("/Marker")->GetComponent<JetpackZoneIndicator>()->Indicator(), nullptr);
}

/// Two caves (ids 3 and 4) with their indicator, discovery and entry zones, the map strip and its end at z = 100.
class Caves : public zonestest::ZonesWorld
{
protected:
    // The zones are children at local z = 0, 3 and 6 and are told apart by tag. For a cave at z =
    // 20 they are centred on 20, 23 and 26, and being 2 deep they leave gaps of one unit, so a
    // test can stand in exactly one of them.
    static std::string Cave(const char* name, int id, const char* position)
    {
        return std::string(R"({"name": ")") + name + R"(", "position": )" + position +
               R"(, "components": [{"type": "Waypoint"}, {"type": "CaveController", "_caveID": )" + std::to_string(id) +
               R"(}], "children": [)" + Zone("Indicator", "[0, 0, 0]", "", "IndicatorTrigger") + "," +
               Zone("Explore", "[0, 0, 3]", "", "ExploreTrigger") + "," + Zone("Enter", "[0, 0, 6]", "", "CaveEnter") +
               "]}";
    }

    void Open(const char* caveA = "[-8, 0, 20]", const char* caveB = "[8, 0, 20]")
    {
        // Both icons are authored inactive, so an active icon later proves that the map switched
        // it on. The Icons layer and the slider's handle area both stretch over the full strip,
        // which makes their screen heights comparable.
        SetScenes({kEmpty, zonestest::SceneText(Cave("CaveA", 3, caveA) + "," + Cave("CaveB", 4, caveB) + "," +
                                                R"({"name": "End", "position": [0, 0, 100]},
            {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
                {"name": "Map", "components": [{"type": "UiRect", "anchorMin": [1, 0.2], "anchorMax": [1, 0.8],
                    "sizeDelta": [24, 0], "anchoredPosition": [-60, 0]},
                    {"type": "MapController", "_end": "/End", "_caves": "/HUD/Map/Icons"}],
                 "children": [
                    {"name": "Strip", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                        "sizeDelta": [0, 0]}, {"type": "Image"},
                        {"type": "Slider", "direction": "BottomToTop", "handleRect": "/HUD/Map/Strip/Area/Handle"}],
                     "children": [{"name": "Area", "components": [{"type": "UiRect", "anchorMin": [0, 0],
                        "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
                        {"name": "Handle", "components": [{"type": "UiRect", "sizeDelta": [40, 40]},
                            {"type": "Image"}]}]}]},
                    {"name": "Icons", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                        "sizeDelta": [0, 0]}], "children": [
                        {"name": "Icon0", "active": false, "components": [{"type": "UiRect", "sizeDelta": [30, 30]},
                            {"type": "Image"}]},
                        {"name": "Icon1", "active": false, "components": [{"type": "UiRect", "sizeDelta": [30, 30]},
                            {"type": "Image"}]}]}]}]})")});
        // The qualified name is required: this class's own Open hides the inherited one, and a
        // plain Open(1) would not compile.
        zonestest::ZonesWorld::Open(1);
    }

    CaveController* CaveAt(const char* path) const { return Find(path)->GetComponent<CaveController>(); }
    platform::Waypoint* Marker(const char* path) const { return Find(path)->GetComponent<platform::Waypoint>(); }
    platform::Image* Icon(int i) const
    {
        return Find(i == 0 ? "/HUD/Map/Icons/Icon0" : "/HUD/Map/Icons/Icon1")->GetComponent<platform::Image>();
    }
    platform::Vec2 IconAt(int i) const { return Icon(i)->Object().GetComponent<platform::UiRect>()->ScreenPosition(); }
    /// The icon index the map gave the cave at `path`.
    int IconOf(const char* path) const
    {
        // The map's order need not match the order in the scene, so the cave is found by comparing
        // component pointers; the index is also that of its icon.
        const auto& caves = Find("/HUD/Map")->GetComponent<MapController>()->Caves();
        for (size_t i = 0; i < caves.size(); ++i)
        {
            if (caves[i].Get() == CaveAt(path))
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// Takes one cave through its states of unseen, near, discovered and entered, then reloads to
// separate what is stored from what lasts only for the scene.
TEST_F(Caves, TheMarkerShowsOnlyInTheIndicatorZoneAndNeverAgainOnceEntered)
{
    Open();
    zonestest::Raises discovered(EventManager::OnCaveDiscovered);
    platform::Waypoint* marker = Marker("/CaveA");
    EXPECT_FALSE(marker->Tracking()) << "hidden until the player comes near";
    PutPlayer(Vec3(-8, 0, 20));
    EXPECT_TRUE(marker->Tracking());
    EXPECT_EQ(marker->Description(), "?");
    EXPECT_EQ(marker->onScreenSprite, platform::Sprite::QuestionMark);
    // Back at the origin the player is outside every zone of both caves, so the indicator contact
    // ends.
    PutPlayer(Vec3(0, 0, 0));
    EXPECT_FALSE(marker->Tracking());

    // Cave A's explore zone: 20 + 3 = 23. The player gets there without crossing the indicator
    // zone, so the marker has to come on by the discovery itself.
    PutPlayer(Vec3(-8, 0, 23));
    EXPECT_EQ(discovered.count, 1);
    EXPECT_EQ(Store().GetInt("explored3"), 1);
    // The key is "explored" followed by the cave's id, so finding cave 3 must leave cave 4 without
    // an entry.
    EXPECT_FALSE(Store().All().contains("explored4"));
    EXPECT_TRUE(marker->Tracking()) << "shown at once in its new state";
    EXPECT_EQ(marker->Description(), "Cave");
    EXPECT_EQ(marker->offScreenSprite, platform::Sprite::Cave);

    PutPlayer(Vec3(-8, 0, 26));
    EXPECT_FALSE(marker->Tracking());
    PutPlayer(Vec3(0, 0, 0));
    PutPlayer(Vec3(-8, 0, 20));
    EXPECT_FALSE(marker->Tracking()) << "entered: no marker for the rest of the scene";

    Open();
    // Fetched again because the earlier pointer belongs to the scene that the reload replaced.
    marker = Marker("/CaveA");
    PutPlayer(Vec3(-8, 0, 20));
    EXPECT_TRUE(marker->Tracking()) << "a new load forgets the entry";
    EXPECT_EQ(marker->Description(), "Cave") << "but remembers the discovery";
    PutPlayer(Vec3(8, 0, 20));
    EXPECT_EQ(Marker("/CaveB")->Description(), "?");
}

// Only the integer 1 counts as discovered: a float 1.0, an integer 2 and the text "1" are all read
// as not found.
TEST_F(Caves, HostileDiscoveredFlagsReadAsUndiscovered)
{
    Store().SetFloat("explored3", 1.0f);
    Store().SetInt("explored4", 2);
    Open();
    EXPECT_FALSE(CaveAt("/CaveA")->IsDiscovered());
    EXPECT_FALSE(CaveAt("/CaveB")->IsDiscovered());
    EXPECT_EQ(Icon(IconOf("/CaveA"))->sprite, platform::Sprite::QuestionMark);
    Store().SetString("explored3", "1");
    EXPECT_FALSE(CaveAt("/CaveA")->IsDiscovered());
}

TEST_F(Caves, TheMapPutsEachIconAtItsCavesHeightOnItsSideAndUpdatesOnDiscovery)
{
    struct Case
    {
        const char* why;
        const char* a;
        const char* b;
    };
    // The first row tests the edge between the sides: x = 0 goes left and 0.01 right, both at z =
    // 50. The second uses clear sides and different heights, so swapped icons would be noticed.
    const Case cases[] = {
        {"x exactly 0 goes left; same z, same height", "[0, 0, 50]", "[0.01, 0, 50]"},
        {"left and right at different z", "[-5, 0, 20]", "[5, 0, 80]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Store().DeleteAll();
        // Cave B has id 4, so it starts out discovered while cave A does not.
        Store().SetInt("explored4", 1);
        Open(c.a, c.b);
        const int a = IconOf("/CaveA");
        const int b = IconOf("/CaveB");
        // IconOf gives -1 for a cave the map does not hold, and Icon would quietly turn that into
        // the second icon, so both indices are checked before use.
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        platform::UiRect* strip = Find("/HUD/Map/Strip")->GetComponent<platform::UiRect>();
        const platform::UiBox box = strip->ScreenRect();
        const float centre = box.Center().x;
        EXPECT_LT(IconAt(a).x, centre) << "cave A at x ≤ 0 is on the left";
        EXPECT_GT(IconAt(b).x, centre);
        EXPECT_NEAR(IconAt(a).x - centre, -(IconAt(b).x - centre), 0.01f) << "the same distance either side";
        const float za = CaveAt("/CaveA")->Xform().Position().z;
        const float zb = CaveAt("/CaveB")->Xform().Position().z;
        // The handle travels the strip less its own size; the icon stands where the handle stood at the cave's z.
        platform::Slider* slider = Find("/HUD/Map")->GetComponent<MapController>()->StripSlider();
        // Here the slider serves as a ruler: its value is a world z, so setting it to a cave's z
        // shows the height where that cave's icon belongs.
        slider->SetValue(za);
        const float handleA = slider->handleRect.Get()->ScreenPosition().y;
        slider->SetValue(zb);
        const float handleB = slider->handleRect.Get()->ScreenPosition().y;
        // The frame lets the map put the slider back to the player's own z, which is why both
        // handle heights are read before it and the value is 0 afterwards.
        StepFrames(1);
        EXPECT_NEAR(IconAt(a).y, handleA, 0.01f);
        EXPECT_NEAR(IconAt(b).y, handleB, 0.01f);
        if (za == zb)
        {
            EXPECT_EQ(IconAt(a).y, IconAt(b).y);
        }
        EXPECT_TRUE(Icon(a)->Object().ActiveSelf());
        EXPECT_EQ(Icon(a)->sprite, platform::Sprite::QuestionMark);
        EXPECT_EQ(Icon(b)->sprite, platform::Sprite::Cave) << "discovered on an earlier run";
        EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "the handle follows the player, at the start";

        // Three units past the cave lies its explore zone. In the first row this spot is also
        // inside cave B's zone, but B is already discovered, so only A's icon has to change.
        PutPlayer(CaveAt("/CaveA")->Xform().Position() + Vec3(0, 0, 3));
        EXPECT_EQ(Icon(a)->sprite, platform::Sprite::Cave) << "switched at once by OnCaveDiscovered";
        EXPECT_FLOAT_EQ(slider->Value(), CaveAt("/CaveA")->Xform().Position().z + 3.0f);
        // The slider's range begins at 0, so a z of -30 is held at that end.
        PutPlayer(Vec3(0, 0, -30));
        EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "behind the start the handle stays at the start";
    }
}

// A rover with its gauge, label and bay. Two store keys differ only in case: "fuel" is what the
// rover has received, "Fuel" is what the player is carrying.
class Rover : public zonestest::ZonesWorld
{
protected:
    void Open()
    {
        SetScenes({kEmpty, zonestest::SceneText(R"(
            {"name": "RoverUI", "components": [{"type": "Canvas"}], "children": [
                {"name": "Gauge", "components": [{"type": "UiRect"}, {"type": "Image", "fillMethod": "Radial"}]},
                {"name": "Text", "components": [{"type": "UiRect"}, {"type": "Label"}]}]},
            {"name": "Rover", "position": [0, 0, 8], "components": [{"type": "Waypoint", "tracking": false},
                {"type": "RoverController", "_fillbar": "/RoverUI/Gauge", "_fuelText": "/RoverUI/Text"}],
             "children": [)" + Zone("Bay", "[0, 0, 0]", "", "Rover") +
                                                "]}")});
        zonestest::ZonesWorld::Open(1);
    }
    RoverController* Controller() const { return Find("/Rover")->GetComponent<RoverController>(); }
    float Fill() const { return Find("/RoverUI/Gauge")->GetComponent<platform::Image>()->FillAmount(); }
    const std::string& Text() const { return Find("/RoverUI/Text")->GetComponent<platform::Label>()->Text(); }
};

// Follows the stored amount from 1 to 4 through three deliveries, one of them cut short by the
// next visit, and one blocked visit without fuel.
TEST_F(Rover, EachVisitWithFuelAddsOneOverASecondUpToTheGaugesCeiling)
{
    Store().SetFloat("fuel", 1.0f);
    Open();
    EXPECT_EQ(Text(), "1 / 3");
    EXPECT_NEAR(Fill(), 1.0f / 3.0f, 1e-5f);

    PutPlayer(Vec3(0, 0, 8));
    EXPECT_FLOAT_EQ(Store().GetFloat("fuel"), 1.0f) << "no fuel held: nothing";
    // Stepping out ends the contact, so that the next move into the bay counts as a visit.
    PutPlayer(Vec3(0, 0, 0));

    Store().SetFloat("Fuel", 2.0f);
    PutPlayer(Vec3(0, 0, 8));
    EXPECT_EQ(Text(), "2 / 3") << "the label shows the delivery at once";
    // Half-way through a delivery from 1 to 2 the stored amount is near 1.5, although the label
    // already reads 2.
    StepSeconds(0.5f);
    EXPECT_GT(Store().GetFloat("fuel"), 1.1f);
    EXPECT_LT(Store().GetFloat("fuel"), 1.9f) << "run up over the second";
    // Back in before the first delivery ended: it is finished first, so both units count.
    PutPlayer(Vec3(0, 0, 0));
    PutPlayer(Vec3(0, 0, 8));
    StepSeconds(1.1f);
    // The starting 1 plus one unit from each of the two visits; an interrupted delivery that was
    // dropped would leave less than 3.
    EXPECT_FLOAT_EQ(Store().GetFloat("fuel"), 3.0f);
    EXPECT_EQ(Text(), "3 / 3");
    // The fill is the amount over the need, capped at the ceiling: 1 / 3 shows as a third, while 3
    // / 3 stops at the cap instead of reaching 1.
    EXPECT_FLOAT_EQ(Fill(), RoverController::kGaugeCeiling) << "the dial's full sweep";

    Store().SetFloat("Fuel", 1.0f);
    PutPlayer(Vec3(0, 0, 0));
    PutPlayer(Vec3(0, 0, 8));
    StepSeconds(1.1f);
    EXPECT_FLOAT_EQ(Store().GetFloat("fuel"), 4.0f) << "fuel past the gauge is kept, not lost";
    EXPECT_FLOAT_EQ(Fill(), RoverController::kGaugeCeiling);
}

TEST_F(Rover, TheMarkerComesOnWhenFuelIsFound)
{
    Open();
    EXPECT_FALSE(Find("/Rover")->GetComponent<platform::Waypoint>()->Tracking());
    EventManager::OnRoverFuelFound.Raise();
    EXPECT_TRUE(Find("/Rover")->GetComponent<platform::Waypoint>()->Tracking());
}

// A stored amount that is not a finite, non-negative float counts as 0, and a delivery on top of
// it must give a usable number again.
TEST_F(Rover, HostileStoredFuelReadsAsNone)
{
    struct Case
    {
        const char* why;
        float value;
        // Stores the value as an integer under the same key, to check that a number of the wrong
        // kind is not converted.
        bool asInt;
        float fill;
        const char* text;
    };
    // 3e38 still fits in a float, so it is kept and shown; its ratio is far over the gauge, which
    // stops at 0.75.
    const Case cases[] = {
        {"NaN", std::nanf(""), false, 0, "0 / 3"}, {"+inf", INFINITY, false, 0, "0 / 3"},
        {"-inf", -INFINITY, false, 0, "0 / 3"},    {"negative", -4, false, 0, "0 / 3"},
        {"another kind", 2, true, 0, "0 / 3"},     {"huge but a real amount", 3e38f, false, 0.75f, "3e+38 / 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        if (c.asInt)
        {
            Store().SetInt("fuel", static_cast<int>(c.value));
        }
        else
        {
            Store().SetFloat("fuel", c.value);
        }
        // Opened after the write, since the gauge and label are checked straight away as the scene
        // presents them.
        Open();
        EXPECT_FLOAT_EQ(Fill(), c.fill);
        EXPECT_EQ(Text(), c.text);
        Store().SetFloat("Fuel", 1.0f);
        PutPlayer(Vec3(0, 0, 8));
        StepSeconds(1.1f);
        const float after = Store().GetFloat("fuel");
        // From a rejected value the delivery gives 0 + 1 = 1. Adding 1 to 3e38 changes nothing at
        // float precision, so that row stays finite as well.
        EXPECT_TRUE(std::isfinite(after));
        EXPECT_GE(after, 1.0f);
    }
}

// Works on a bare world without a scene file: the adjuster has to derive the tiling from the
// piece's full scale, parent included.
TEST(GroundTiling, ThePatternRepeatsOncePerTenUnitsAlongTheStretchedPieceMirrored)
{
    app::RegisterAllComponents();
    platform::World world;
    world.GetTrace().SetQuiet(true);
    platform::GameObject& parent = world.CreateObject("Parent");
    // Doubles the length through the parent, so that world and local scale differ: 25 × 2 = 50
    // units give 5 repeats, whereas the local 25 alone would give 2.5.
    parent.Xform().SetLocalScale(Vec3(1, 1, 2));
    platform::GameObject& ground = world.CreateObject("Ground", &parent);
    ground.Xform().SetLocalScale(Vec3(6, 1, 25));
    // A starting value unlike the result on both axes, which shows that the adjuster replaces the
    // tiling rather than scaling it.
    ground.AddComponent<platform::MeshRenderer>().materials[0].tiling = platform::Vec2(3, 3);
    ground.AddComponent<GroundTextureAdjuster>();
    // Gives the adjuster one frame to run before the material is read.
    world.StepFrames(1);
    // Across the piece the pattern appears once despite the width of 6; along it 50 / 10 = 5
    // repeats, and the minus sign mirrors them.
    EXPECT_EQ(ground.GetComponent<platform::MeshRenderer>()->materials[0].tiling, platform::Vec2(1, -5))
        << "50 world units long";
}

} // namespace
