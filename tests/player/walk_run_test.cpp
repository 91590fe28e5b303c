#include "app/setup.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "player/oxygen_timer.h"
#include "player/player_joystick_controller.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace game;

namespace
{

// The game's first playable minute, headless, from the real build list and the committed input script: the boot
// scene opens Crater Fields, the finger walks the character, the tank runs dry and the stored scene is reloaded.
TEST(WalkRun, TheScriptedWalkRunsOutOfOxygenAndReloadsTheStoredScene)
{
    app::RegisterAllComponents();

    platform::World world;
    world.GetTrace().SetCapture(true);
    world.GetTrace().SetQuiet(true);
    auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
    ASSERT_TRUE(files.LoadBuildList());
    world.SetSceneSource(&files);
    app::AddEngineServices(world, false);

    std::string text;
    ASSERT_TRUE(platform::ReadTextFile(std::string(GAME_TESTS_DIR) + "/player/walk.input", text));
    std::vector<platform::InputEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript(text, "walk.input", events, error)) << error;
    world.GetInput().SetScript(std::move(events));

    int empties = 0;
    const ListenerTicket ticket = EventManager::OnOxygenEmpty.Subscribe([&empties] { ++empties; });

    // A store whose stored scene is Crater Fields: the boot scene opens it, and the empty tank reloads it.
    world.Store().SetInt("SceneIndex", 2);
    ASSERT_TRUE(world.LoadSceneNow(0));
    float walked = 0;
    float farthest = 0;
    platform::Vec3 last(0);
    double reloadTime = -1;
    while (world.Clock().time < 31.0)
    {
        const size_t loads = world.LoadHistory().size();
        world.Step(1.0f / 60.0f);
        if (world.LoadHistory().size() == 3 && loads == 2)
        {
            reloadTime = world.Clock().time;
        }
        const auto* move = world.FindObjectOfType<PlayerJoystickController>();
        if (move && world.LoadHistory().size() == 2)
        {
            const platform::Vec3 p = move->Xform().Position();
            walked += glm::length(p - last);
            farthest = std::max(farthest, glm::length(p));
            last = p;
        }
    }
    EventManager::OnOxygenEmpty.Unsubscribe(ticket);

    EXPECT_EQ(world.LoadHistory(), (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(empties, 1);
    // 14 s of oxygen at 3 units a second, less the frames spent turning and sliding along rocks.
    EXPECT_GT(walked, 35.0f);
    EXPECT_GT(farthest, 20.0f);
    EXPECT_NEAR(reloadTime, 6.5 + 14.0 + 0.5 + 1.0 + 1.0, 0.2) << "introduction, tank, delay, panel, fade";

    const auto* timer = world.FindObjectOfType<OxygenTimer>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->oxygen(), 14.0f) << "the reloaded scene starts with a full tank";
    EXPECT_EQ(world.FindObjectOfType<EX_GameManager>()->state, STATE::Play);
    EXPECT_TRUE(files.Errors().empty()) << files.Errors().front();
}

} // namespace
