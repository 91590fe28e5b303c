#include "app/setup.h"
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
#include "player/islands.h"
#include "player/map_controller.h"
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
    explicit ShippedScene(const std::string& file)
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        world.GetTrace().SetCapture(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        world.SetSceneSource(files);
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});
        ok = world.ReplaceScene([&](platform::World& w)
                                { return files->BuildFile(w, std::string(GAME_ASSETS_DIR) + "/scenes/" + file); });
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

// The outdoor scenes as a level designer wires them: each has its introduction holding the joystick zone shut,
// a map strip with an icon for every cave, caves with their three zones and marker, crossings that land
// somewhere, dome doors that walk the player somewhere, and the rover's gauge.
TEST(ShippedWorld, EveryOutdoorSceneIsWiredForItsZones)
{
    for (const char* file : {"CraterFields.json", "CrystalRidge.json"})
    {
        SCOPED_TRACE(file);
        ShippedScene s(file);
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

        const auto doors = s.All<DomeEnterTrigger>();
        EXPECT_GE(doors.size(), 2u) << "the dome behind and the dome ahead";
        for (const DomeEnterTrigger* door : doors)
        {
            EXPECT_GE(door->_sceneIndex, 1) << door->Object().Name();
            EXPECT_NE(door->_target.Get(), nullptr);
            EXPECT_NE(door->_sceneChange.Get(), nullptr);
        }

        const auto rovers = s.All<RoverController>();
        ASSERT_EQ(rovers.size(), 1u);
        EXPECT_NE(rovers[0]->_fillbar.Get(), nullptr);
        EXPECT_NE(rovers[0]->_fuelText.Get(), nullptr);
    }
}

} // namespace
