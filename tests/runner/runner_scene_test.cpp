/*
 * Loads the runner scene into a headless world and plays it through fed pointer events, checking
 * the wait for a tap, an automated run to a win, the reports for bad scene data and the heap use
 * of steady frames. The fixture's constructor prepares the world and its services. Tests that play
 * call Open first, to load the scene and fetch its controller and manager, then Tap to start the
 * run. Input is fed between frame steps, so progress is counted in frames and clock time of the
 * world.
 */
#include "app/setup.h"
#include "economy/currency_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "runner/fin_wall.h"
#include "runner/gate_behaviour.h"
#include "runner/level_end.h"
#include "runner/player_controller.h"
#include "runner/runner_autoplay.h"
#include "support/alloc_counter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace game;
using platform::Vec2;
using platform::Vec3;

namespace
{

/// The runner scene from the build list, with the services of a headless run.
struct RunnerScene : ::testing::Test
{
    // Tied to the order of the build list: if a scene moves there, this must follow.
    static constexpr int kRunnerIndex = 6;

    RunnerScene()
    {
        // Scene text names components by type, so the types are registered ahead of any load.
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        // The world owns the service; this borrowed pointer serves to read its errors later.
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        world.SetSceneSource(files);
        app::AddEngineServices(world, false);
    }

    // Returns void because gtest's fatal assertions need it; a failed one leaves Open, not the
    // test that called it.
    void Open()
    {
        ASSERT_TRUE(world.LoadSceneNow(kRunnerIndex)) << (files->Errors().empty() ? "" : files->Errors().front());
        world.StepFrames(1);
        controller = world.FindObjectOfType<PlayerController>();
        manager = world.FindObjectOfType<EX_GameManager>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(manager, nullptr);
    }

    // Takes a share of the screen, so {0.5, 0.6} is half the width and six tenths of the height at
    // whatever size. Press and release get a frame each, so a tap moves the world on by two
    // frames.
    void Tap(Vec2 fraction)
    {
        const Vec2 px = fraction * world.GetInput().ScreenSize();
        world.GetInput().FeedPointerDown(px);
        world.StepFrames(1);
        world.GetInput().FeedPointerUp();
        world.StepFrames(1);
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    // Both point into the scene that Open loaded and must be fetched again after another load.
    PlayerController* controller = nullptr;
    EX_GameManager* manager = nullptr;
};

TEST_F(RunnerScene, ItLoadsWithoutAnErrorAndWaitsForATapWithTheUpgradesUp)
{
    Open();
    EXPECT_TRUE(files->Errors().empty()) << files->Errors().front();
    EXPECT_EQ(manager->state, STATE::Pause);
    world.StepFrames(60);
    EXPECT_EQ(controller->Xform().Position(), Vec3(0)) << "no run before the tap";
    platform::GameObject* hud = world.Find("/HUD");
    ASSERT_NE(hud, nullptr);
    platform::GameObject* upgrades = hud->FindChild("Upgrades");
    platform::GameObject* tap = hud->FindChild("Tap To Play");
    ASSERT_TRUE(upgrades && tap);
    // Being visible needs active parents too; after the tap the checks read the object's own flag,
    // to show that it was itself switched off.
    EXPECT_TRUE(upgrades->ActiveInHierarchy());
    EXPECT_TRUE(tap->ActiveInHierarchy());
    Tap({0.5f, 0.6f});
    EXPECT_EQ(manager->state, STATE::Play);
    EXPECT_FALSE(tap->ActiveSelf());
    world.StepFrames(40);
    EXPECT_FALSE(upgrades->ActiveSelf()) << "the upgrades slide away once play starts";
    EXPECT_GT(controller->Xform().Position().z, 3.0f);
}

// The autoplayer's seam, played on the real track: every frame it picks the best standing gate of the row ahead and
// drags the finger towards it. The runner must go through that gate in every row, and the run must end in a win.
TEST_F(RunnerScene, AutoplaySteersThroughTheBestGateOfEachRowAndReachesTheFinish)
{
    Open();
    Tap({0.5f, 0.6f});
    RunnerAutoplay autoplay;
    platform::Input& input = world.GetInput();
    const float centre = input.ScreenSize().x / 2;
    float finger = centre;
    input.FeedPointerDown({finger, 300});

    // Each row's choice the moment before the runner reaches it, by row z.
    std::map<int, const GateBehaviour*> choice;
    // Worth of the best neighbour, taken in the same frame as the choice; -1 when none is left.
    std::map<int, float> bestOfTheRest;
    std::map<int, float> crossedAt;
    // The time limit ends a run that gets stuck, and the check for a win then fails.
    while (manager->state == STATE::Play && world.Clock().time < 60)
    {
        const Vec3 p = controller->Xform().Position();
        const float target = autoplay.SteerTarget(world, p);
        if (const GateBehaviour* chosen = autoplay.Chosen())
        {
            // Rounding gives a row one key despite small offsets: 41.98 and 42.03 both become 42.
            // Later frames overwrite the entry, so the last choice stands.
            const int row = static_cast<int>(std::lround(chosen->Xform().Position().z));
            choice[row] = chosen;
            float rest = -1;
            for (const platform::Handle<GateBehaviour>& n : chosen->NeighbourGates)
            {
                rest = std::max(rest, n.Get() ? RunnerAutoplay::Worth(*n.Get()) : -1.0f);
            }
            bestOfTheRest[row] = rest;
        }
        // Drags add up, so the finger drifts from the centre over several rows.
        finger += RunnerAutoplay::DragPixels(*controller, p.x, target);
        // Past 250 pixels the finger is lifted for a frame and pressed again at the centre, as a
        // move straight back would count as a drag the other way. This pass's drag is dropped; the
        // next works it out anew from the runner's position.
        if (std::fabs(finger - centre) > 250)
        {
            input.FeedPointerUp();
            world.StepFrames(1);
            finger = centre;
            input.FeedPointerDown({finger, 300});
        }
        else
        {
            input.FeedPointerMove({finger, 300});
        }
        world.StepFrames(1);
        const Vec3 after = controller->Xform().Position();
        for (const auto& [row, gate] : choice)
        {
            // For row 42, going from z 41.9 to 42.05 records the x. Since p dates from the start
            // of the pass, a crossing during the extra lift frame counts too, and landing exactly
            // on the row counts once.
            if (p.z < static_cast<float>(row) && after.z >= static_cast<float>(row))
            {
                crossedAt[row] = after.x;
            }
        }
    }
    EXPECT_EQ(manager->state, STATE::Win);
    ASSERT_GE(choice.size(), 3u) << "the track has gate rows";
    for (const auto& [row, gate] : choice)
    {
        SCOPED_TRACE(row);
        // Fails for a row never crossed, before the lookup below could insert a zero for it.
        ASSERT_EQ(crossedAt.count(row), 1u);
        EXPECT_NEAR(crossedAt[row], gate->Xform().Position().x, 1.45f) << "through the chosen gate";
        EXPECT_GE(RunnerAutoplay::Worth(*gate), bestOfTheRest[row]) << "worth at least any other of its row";
    }
    const EX_CurrencyManager* ledger = EX_CurrencyManager::Instance();
    ASSERT_NE(ledger, nullptr);
    EXPECT_GT(ledger->InGameMoney, 0) << "walls were shot down and their money collected";
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    // Summed, because the gates chosen decide which of the three grows.
    EXPECT_GT(stats->GateFireRateValue + stats->GateDamageValue + stats->GateRangeValue, 0);
}

TEST_F(RunnerScene, BadRunnerDataIsReportedWithItsFileObjectAndField)
{
    const char* text = R"({"objects": [
        {"name": "Gate", "components": [{"type": "GateBehaviour", "_gateType": 7, "GateColors": ["#FF0000"]}]},
        {"name": "Belt", "components": [{"type": "Platforms", "PlatformType": "sideways", "speedFactor": 0}]},
        {"name": "Hammer", "components": [{"type": "Traps", "Phases": [{"mode": "rotate", "time": -1}]}]},
        {"name": "Rock", "components": [{"type": "Obstacles", "ObstacleHealth": 0}]},
        {"name": "Shot", "components": [{"type": "RunnerBullet", "hitLayers": ["Nowhere"]}]}
    ]})";
    // The build reports failure but still leaves objects in the world, which the last checks read.
    EXPECT_FALSE(world.ReplaceScene([&](platform::World& w) { return files->BuildText(w, text, "bad.json"); }));
    std::vector<std::string> errors = files->Errors();
    const char* expected[] = {
        "bad.json: object 'Gate', field 'GateBehaviour._gateType'",
        "bad.json: object 'Gate', field 'GateBehaviour.GateColors'",
        "bad.json: object 'Belt', field 'Platforms.PlatformType'",
        "bad.json: object 'Belt', field 'Platforms.speedFactor'",
        "bad.json: object 'Hammer', field 'Traps.Phases[0].time'",
        "bad.json: object 'Rock', field 'Obstacles.ObstacleHealth'",
        "bad.json: object 'Shot', field 'RunnerBullet.hitLayers'",
    };
    for (const char* e : expected)
    {
        // A match at position 0 means the line starts with the expected text; the wording after it
        // is free.
        const bool found =
            std::any_of(errors.begin(), errors.end(), [e](const std::string& line) { return line.rfind(e, 0) == 0; });
        EXPECT_TRUE(found) << e;
    }
    // What could be read still stands, with sound values where the file had none.
    const auto* gate = world.FindObjectOfType<GateBehaviour>();
    ASSERT_NE(gate, nullptr);
    // Type 7 was refused and a single colour given, yet the gate has a usable stat and two
    // colours.
    EXPECT_EQ(gate->StatID(), "FireRate");
    EXPECT_EQ(gate->GateColors.size(), 2u);
}

} // namespace

namespace
{

// Once the engine's lists have grown to what the track asks of them (a first run through it), a second run's stretch
// of track (gates shot at and run through, obstacles met, conveyors ridden, the stage row moving on) allocates
// nothing.
TEST_F(RunnerScene, SteadyFramesOnTheTrackAllocateNothing)
{
    // Stops at the first frame at or beyond z, or when the clock reaches 200.
    auto runTo = [this](float z)
    {
        while (controller->Xform().Position().z < z && world.Clock().time < 200)
        {
            world.StepFrames(1);
        }
    };
    Open();
    Tap({0.5f, 0.6f});
    runTo(140);
    // The reload gets two frames to take effect. The controller is then fetched again; manager
    // still belongs to the first scene, so don't use it below.
    world.LoadScene(kRunnerIndex);
    world.StepFrames(2);
    controller = world.FindObjectOfType<PlayerController>();
    ASSERT_NE(controller, nullptr);
    Tap({0.5f, 0.6f});
    // Loading, the tap and the first stretch stay outside the count.
    runTo(55);
    alloc_counter::Scope steady;
    const long frame = world.Clock().frameCount;
    runTo(140);
    // Guards against an empty pass: if runTo returned at once, zero frames would allocate nothing.
    EXPECT_GT(world.Clock().frameCount - frame, 300);
    EXPECT_EQ(steady.Count(), 0);
}

} // namespace
