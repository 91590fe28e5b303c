#include "app/setup.h"
#include "platform/anim/animator.h"
// The player in the open world on the first outdoor scene (Crater Fields, from its file): the per-frame hooks of
// the character's components with a finger on the joystick, a whole headless frame of the scene, the character's
// collide-and-slide move against the scene's rocks, and a hit's red flash.

#include "framework/event_manager.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "player/mobile_joystick.h"
#include "player/oxygen_timer.h"
#include "player/player_animator.h"
#include "player/player_health.h"
#include "player/player_joystick_controller.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

using namespace game;
using platform::Vec2;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
const Vec2 kTouch{270, 300};

/// Crater Fields built from its file with the services a headless run has, a finger down on the joystick zone once
/// the introduction has opened it.
struct CraterFields
{
    CraterFields()
    {
        app::RegisterAllComponents();

        world.GetTrace().SetQuiet(true);
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files.LoadBuildList();
        world.SetSceneSource(&files);
        app::AddEngineServices(world, false);
        const std::string path = std::string(GAME_ASSETS_DIR) + "/scenes/CraterFields.json";
        // A later play: the introduction opens the joystick zone after a second instead of showing the boss area.
        world.Store().SetInt("cameraTarget2", 1);
        ok = world.ReplaceScene([&](platform::World& w) { return files.BuildFile(w, path); });
        for (int i = 0; i < 70; ++i)
        {
            world.Step(kFrame);
        }

        movement = world.FindObjectOfType<PlayerJoystickController>();
        joystick = world.FindObjectOfType<MobileJoystick>();
        oxygen = world.FindObjectOfType<OxygenTimer>();
        ok = ok && movement && joystick && oxygen;
        if (!ok)
        {
            return;
        }
        player = &movement->Object();
        controller = player->GetComponent<platform::CharacterController>();
        health = player->GetComponent<PlayerHealthController>();
        animator = player->GetComponentInChildren<platform::Animator>();
        world.GetInput().FeedPointerDown(kTouch);
        world.Step(kFrame);
    }

    /// The finger a little further round a circle each frame, so the character runs in loops near the start.
    void Steer()
    {
        angle += 0.035f;
        world.GetInput().FeedPointerMove(kTouch + Vec2(std::cos(angle), std::sin(angle)) * 90.0f);
    }

    platform::World world;
    bool ok = false;
    float angle = 0;
    PlayerJoystickController* movement = nullptr;
    MobileJoystick* joystick = nullptr;
    OxygenTimer* oxygen = nullptr;
    PlayerHealthController* health = nullptr;
    platform::Animator* animator = nullptr;
    platform::CharacterController* controller = nullptr;
    platform::GameObject* player = nullptr;
};

/// The character's own per-frame work, hook by hook as the world calls them: the joystick's drag step (its reads
/// and writes of the ring and knob rectangles reuse the last layout), the movement step (heading, Speed stat,
/// collide-and-slide, animator parameters and the model's turn, the pinned height), the oxygen countdown in its
/// blinking range, and the model's animator pose.
void BM_PlayerComponentsFrame(benchmark::State& state)
{
    CraterFields scene;
    if (!scene.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    scene.oxygen->OnPlayerStartMove();
    platform::Input& input = scene.world.GetInput();
    double time = scene.world.Clock().time;
    for (int i = 0; i < 120; ++i)
    {
        scene.Steer();
        scene.world.Step(kFrame);
    }
    const long before = alloc_counter::Count();
    long frames = 0;
    for (auto _ : state)
    {
        scene.Steer();
        time += kFrame;
        input.BeginFrame(time);
        const int mask = static_cast<int>(state.range(0));
        if (mask & 1)
            scene.joystick->OnFrame();
        if (mask & 2)
            scene.movement->OnFrame();
        if ((++frames & 255) == 0)
        {
            scene.oxygen->SetOxygen(4.5f);
        }
        if (mask & 4)
            scene.oxygen->OnFrame();
        if (mask & 8)
            scene.animator->OnFrame();
        benchmark::DoNotOptimize(scene.player->Xform().Position());
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
}
// Hooks by bit: 1 the joystick, 2 the movement, 4 the oxygen, 8 the model's animator; 15 all of them.
BENCHMARK(BM_PlayerComponentsFrame)->ArgName("hooks")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15);

/// A whole headless frame of Crater Fields with the character running: every hook, physics steps and trigger
/// contacts, tweens, the UI's pointer, layout and draw list, cameras and particles (rendering excepted).
void BM_CraterFieldsFrame(benchmark::State& state)
{
    CraterFields scene;
    if (!scene.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    // Hold the tank full: the countdown runs, but the run never ends inside the measurement.
    EventManager::OnPlayerStartMove.Raise();
    for (int i = 0; i < 120; ++i)
    {
        scene.Steer();
        scene.world.Step(kFrame);
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        scene.Steer();
        scene.oxygen->SetOxygen(10.0f);
        scene.world.Step(kFrame);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CraterFieldsFrame);

/// One frame's move of the character (3 units a second) against the scene's collision world: on open ground
/// (arg 0), and pushed into a rock so that every move slides along it (arg 1).
void BM_CharacterMove(benchmark::State& state)
{
    CraterFields scene;
    if (!scene.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    const bool intoRock = state.range(0) == 1;
    // Rock 1 of the scene stands at (3.6, 4.5); the character starts beside it and walks into its flank.
    const Vec3 start = intoRock ? Vec3(3.6f - 2.2f, 0, 4.5f) : Vec3(0, 0, -2);
    const Vec3 step = intoRock ? Vec3(0.05f, 0, 0.002f) : Vec3(0, 0, 0.05f);
    scene.player->Xform().SetPosition(start);
    platform::CollisionWorld::Of(scene.world).SyncTransforms();
    const long before = alloc_counter::Count();
    long moves = 0;
    uint32_t touched = 0;
    for (auto _ : state)
    {
        touched |= scene.controller->Move(step);
        if ((++moves & 63) == 0)
        {
            state.PauseTiming();
            scene.player->Xform().SetPosition(start);
            platform::CollisionWorld::Of(scene.world).SyncTransforms();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/move"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                       static_cast<double>(state.iterations()));
    state.counters["slid"] = (touched & platform::kCollisionSides) ? 1 : 0;
}
BENCHMARK(BM_CharacterMove)->Arg(0)->Arg(1);

/// A hit on the character: bar, red flash over every renderer of the suit, the hit effect, the animation, the
/// pool (healed back so the character never dies).
void BM_TakeDamage(benchmark::State& state)
{
    CraterFields scene;
    if (!scene.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    // Hits two thirds of a second apart, as a creature's bites come: the hit effects go back to the pool between.
    auto between = [&]
    {
        scene.health->TakeDamage(-1);
        // The touch that started the run started the tank too: keep it from running dry and reloading the scene.
        scene.oxygen->SetOxygen(10.0f);
        for (int i = 0; i < 40; ++i)
        {
            scene.world.Step(kFrame);
        }
    };
    for (int i = 0; i < 10; ++i)
    {
        scene.health->TakeDamage(1);
        between();
    }
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = alloc_counter::Count();
        scene.health->TakeDamage(1);
        allocations += alloc_counter::Count() - before;
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    state.counters["allocs/hit"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TakeDamage)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
