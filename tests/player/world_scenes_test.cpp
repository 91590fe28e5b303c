#include "app/setup.h"
#include "economy/station_trigger.h"
#include "economy/tutorial_manager.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"
#include "player/camera_controller.h"
#include "player/cave_controller.h"
#include "player/dome_doors.h"
#include "player/ex_camera_manager.h"
#include "player/islands.h"
#include "player/map_controller.h"
#include "player/player_joystick_controller.h"
#include "player/rover_controller.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace game;

namespace
{

/// Loads a shipped scene file into a fresh world with the real build list and a 540 × 960 window.
struct ShippedScene
{
    explicit ShippedScene(int buildIndex)
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        world.GetTrace().SetCapture(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        world.SetSceneSource(files);
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});
        ok = world.LoadSceneNow(buildIndex) && files->Errors().empty();
    }
    template <class T> std::vector<T*> All()
    {
        std::vector<T*> out;
        world.FindObjectsOfType(out);
        return out;
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    bool ok = false;
};

// The outdoor scenes of the chain as a level designer wires them: each has its introduction holding the joystick
// zone shut, a map strip with an icon for every cave, caves with their three zones and marker, crossings that land
// somewhere, doors into the dome behind and the dome ahead, and the rover's gauge.
TEST(ShippedWorld, EveryOutdoorSceneIsWiredForItsZones)
{
    struct Case
    {
        int buildIndex;
        const char* name;
        /// The domes its doors lead into: the one behind the start and the one ahead.
        std::set<int> doors;
    };
    const Case cases[] = {{2, "Crater Fields", {1, 3}}, {4, "Crystal Ridge", {3, 5}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShippedScene s(c.buildIndex);
        ASSERT_TRUE(s.ok) << (s.files->Errors().empty() ? "" : s.files->Errors().front());

        const auto intros = s.All<CameraController>();
        ASSERT_EQ(intros.size(), 1u);
        ASSERT_NE(intros[0]->_joystick.Get(), nullptr);
        EXPECT_FALSE(intros[0]->_joystick.Get()->ActiveSelf()) << "no steering before the introduction ends";
        EXPECT_NE(intros[0]->_targetCam.Get(), nullptr);

        const auto caves = s.All<CaveController>();
        EXPECT_GE(caves.size(), 1u);
        std::set<int> ids;
        for (const CaveController* cave : caves)
        {
            ids.insert(cave->_caveID);
            std::set<std::string> tags;
            for (const platform::GameObject* child : cave->Object().Children())
            {
                tags.insert(child->Tag());
            }
            EXPECT_TRUE(tags.contains("IndicatorTrigger") && tags.contains("ExploreTrigger") &&
                        tags.contains("CaveEnter"))
                << cave->Object().Name();
            EXPECT_NE(cave->Object().GetComponent<platform::Waypoint>(), nullptr);
        }
        EXPECT_EQ(ids.size(), caves.size()) << "each cave remembers its discovery under its own id";

        const auto maps = s.All<MapController>();
        ASSERT_EQ(maps.size(), 1u);
        ASSERT_NE(maps[0]->_caves.Get(), nullptr);
        EXPECT_GE(maps[0]->_caves.Get()->Object().Children().size(), caves.size());
        ASSERT_NE(maps[0]->_end.Get(), nullptr);

        for (const IslandController* island : s.All<IslandController>())
        {
            SCOPED_TRACE(island->Object().Name());
            ASSERT_NE(island->_islandEnter.Get(), nullptr);
            EXPECT_NE(island->_jetpackText.Get(), nullptr);
            EXPECT_NE(island->_square.Get(), nullptr);
            EXPECT_GE(island->_jetpackLevel, 1);
            EXPECT_NE(island->Object().GetComponentInChildren<IslandTrigger>(true), nullptr);
        }

        std::set<int> leadsTo;
        for (const DomeEnterTrigger* door : s.All<DomeEnterTrigger>())
        {
            leadsTo.insert(door->_sceneIndex);
            EXPECT_TRUE(door->DomeEnter) << door->Object().Name() << ": every dome is a respawn point";
            EXPECT_NE(door->_target.Get(), nullptr);
            EXPECT_NE(door->_sceneChange.Get(), nullptr);
        }
        EXPECT_EQ(leadsTo, c.doors);

        const auto rovers = s.All<RoverController>();
        ASSERT_EQ(rovers.size(), 1u);
        EXPECT_NE(rovers[0]->_fillbar.Get(), nullptr);
        EXPECT_NE(rovers[0]->_fuelText.Get(), nullptr);
    }
}

// The chain's domes: the introduction's four views and both gates (hidden until revealed), the four stations, and
// the exit that walks out to the next scene of the build list; only the first dome teaches.
TEST(ShippedWorld, EveryDomeOpensWithItsIntroductionAndLeadsOn)
{
    for (const int dome : {1, 3, 5})
    {
        SCOPED_TRACE(dome);
        ShippedScene s(dome);
        ASSERT_TRUE(s.ok) << (s.files->Errors().empty() ? "" : s.files->Errors().front());
        const auto managers = s.All<EX_CameraManager>();
        ASSERT_EQ(managers.size(), 1u);
        const EX_CameraManager& m = *managers[0];
        ASSERT_EQ(m.CameraPositions.size(), 4u);
        for (const platform::ObjectRef& view : m.CameraPositions)
        {
            ASSERT_NE(view.Get(), nullptr);
            EXPECT_NE(view.Get()->GetComponent<platform::VirtualCamera>(), nullptr);
        }
        EXPECT_TRUE(m.CameraPositions[0].Get()->ActiveSelf()) << "the opening view first";
        for (const platform::ObjectRef& gate : {m._laserGate, m._jetpackGate})
        {
            ASSERT_NE(gate.Get(), nullptr);
            EXPECT_FALSE(gate.Get()->ActiveSelf()) << "hidden until revealed";
        }
        EXPECT_EQ(s.All<StationTrigger>().size(), 4u);
        EXPECT_EQ(s.All<DomeExitTrigger>().size(), 1u);
        EXPECT_EQ(s.All<TutorialManager>().size(), dome == 1 ? 1u : 0u);
        const auto* movement = s.world.FindObjectOfType<PlayerJoystickController>();
        ASSERT_NE(movement, nullptr);
        EXPECT_EQ(movement->State(), PlayerState::Idle);
    }
    // The exits lead on along the chain: the last dome's to the runner.
    ShippedScene boot(0);
    ASSERT_EQ(boot.files->Count(), 9);
    const char* const chain[] = {"Boot.json",         "LandingDome.json", "CraterFields.json", "OutpostDome.json",
                                 "CrystalRidge.json", "LastDome.json",    "Runner.json"};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(boot.files->ScenePath(i).substr(boot.files->ScenePath(i).rfind('/') + 1), chain[i]);
    }
}

} // namespace
