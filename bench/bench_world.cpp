// The open world at its busiest: Crystal Ridge from its file with every creature awake near the player (forty of
// the fifteen kinds in a ring round it, topped up as they fall), the gun firing pooled bullets, DNA flying in, the
// HUD with its counters, oxygen and map strip, the follow camera and the markers. One whole frame headless (every
// hook, physics, tweens, the UI's layout and draw list, cameras), and the same frame drawn with the GPU's work
// waited for. The earlier frames to set it beside are bench_player's Crater Fields frame and bench_render's.

#include "app/setup.h"
#include "enemies/enemy_controller.h"
#include "framework/event_manager.h"
#include "loot/pickups.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/ui_system.h"
#include "player/bullet_behaviour.h"
#include "player/oxygen_timer.h"
#include "player/player_joystick_controller.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <epoxy/gl.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace game;
using platform::Vec2;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCreatures = 40;
const char* const kKinds[] = {"EnemySheepMedium",  "EnemySpiderMedium", "EnemyMushroomMedium", "EnemyCreatureMedium",
                              "EnemyBeeMedium",    "EnemySheepHard",    "EnemySpiderHard",     "EnemyMushroomHard",
                              "EnemyCreatureHard", "EnemyBeeHard",      "EnemySheepEasy",      "EnemySpiderEasy",
                              "EnemyMushroomEasy", "EnemyCreatureEasy", "EnemyBeeEasy"};

struct Gl
{
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Renderer> renderer;
    std::string error;

    static Gl& Get()
    {
        static Gl gl = []
        {
            Gl g;
            platform::WindowOptions o;
            o.headless = true;
            g.window = platform::Window::Open(o, g.error);
            if (g.window)
            {
                g.renderer = std::make_unique<platform::Renderer>();
                if (!g.renderer->Init(g.error))
                {
                    g.renderer.reset();
                }
            }
            return g;
        }();
        return gl;
    }
};

/// Crystal Ridge as a later play (the introduction seen), the character unhurt by bites and its tank unending, a
/// finger steering it round in loops among the creatures.
struct BusyRidge
{
    explicit BusyRidge(Vec2 screen)
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files->LoadBuildList();
        world.SetSceneSource(files);
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize(screen);
        world.Store().SetInt("cameraTarget4", 1);
        world.Store().SetFloat("BaseArmor", 1e7f);
        const std::string path = std::string(GAME_ASSETS_DIR) + "/scenes/CrystalRidge.json";
        ok = world.ReplaceScene([&](platform::World& w) { return files->BuildFile(w, path); });
        for (int i = 0; i < 70; ++i)
        {
            world.Step(kFrame);
        }
        movement = world.FindObjectOfType<PlayerJoystickController>();
        oxygen = world.FindObjectOfType<OxygenTimer>();
        ok = ok && movement && oxygen;
        if (!ok)
        {
            return;
        }
        touch = screen * Vec2(0.5f, 0.3f);
        world.GetInput().FeedPointerDown(touch);
        world.Step(kFrame);
        TopUp();
    }

    /// Creatures in a ring 6 to 14 units round the player until there are kCreatures alive.
    void TopUp()
    {
        std::vector<EnemyController*> alive;
        world.FindObjectsOfType(alive);
        int living = 0;
        for (const EnemyController* e : alive)
        {
            living += e->IsAlive() ? 1 : 0;
        }
        const Vec3 centre = movement->Xform().Position();
        for (int i = living; i < kCreatures; ++i, ++spawned)
        {
            platform::GameObject* tpl = files->Template(world, kKinds[spawned % 15]);
            if (!tpl)
            {
                continue;
            }
            const float a = static_cast<float>(spawned) * 2.39996f;
            const float r = 6.0f + static_cast<float>(spawned % 9);
            platform::GameObject& e = world.Instantiate(*tpl);
            e.Xform().SetPosition(centre + Vec3(std::cos(a) * r, 0, std::sin(a) * r));
        }
    }

    void Frame()
    {
        angle += 0.02f;
        world.GetInput().FeedPointerMove(touch + Vec2(std::cos(angle), std::sin(angle)) * 90.0f);
        oxygen->SetOxygen(10.0f);
        world.Step(kFrame);
    }

    /// Samples what a frame holds: creatures awake (within their sleep distance), bullets and pickups in flight.
    void Sample()
    {
        std::vector<EnemyController*> enemies;
        world.FindObjectsOfType(enemies);
        const Vec3 p = movement->Xform().Position();
        int awake = 0;
        for (const EnemyController* e : enemies)
        {
            awake += e->IsAlive() && glm::length(e->Xform().Position() - p) < EnemyController::kSleepDistance;
        }
        std::vector<BulletBehaviour*> bullets;
        world.FindObjectsOfType(bullets);
        std::vector<FlyingPickup*> pickups;
        world.FindObjectsOfType(pickups);
        samples += 1;
        awakeSum += awake;
        bulletSum += static_cast<double>(bullets.size());
        pickupSum += static_cast<double>(pickups.size());
    }
    void Report(benchmark::State& state) const
    {
        const double n = samples > 0 ? samples : 1;
        state.counters["awake"] = awakeSum / n;
        state.counters["bullets"] = bulletSum / n;
        state.counters["pickups"] = pickupSum / n;
    }
    double samples = 0;
    double awakeSum = 0;
    double bulletSum = 0;
    double pickupSum = 0;

    platform::World world;
    platform::SceneFiles* files = nullptr;
    bool ok = false;
    PlayerJoystickController* movement = nullptr;
    OxygenTimer* oxygen = nullptr;
    Vec2 touch{0};
    float angle = 0;
    int spawned = 0;
};

void Busy(benchmark::State& state, bool render)
{
    Gl* gl = nullptr;
    if (render)
    {
        gl = &Gl::Get();
        if (!gl->renderer)
        {
            state.SkipWithError(("no headless GL: " + gl->error).c_str());
            return;
        }
    }
    BusyRidge scene(gl ? gl->window->DrawableSize() : Vec2(540, 960));
    if (!scene.ok)
    {
        state.SkipWithError("Crystal Ridge did not load");
        return;
    }
    for (int i = 0; i < 180; ++i)
    {
        scene.Frame();
        if (i % 30 == 0)
        {
            scene.TopUp();
        }
    }
    const platform::UiSystem* ui = platform::UiSystem::Of(scene.world);
    long allocs = 0;
    long frames = 0;
    long counted = 0;
    for (auto _ : state)
    {
        const long before = alloc_counter::Count();
        scene.Frame();
        // Creatures made by the top-up allocate in their first frames; the steady frames are those after.
        if ((frames & 63) > 8)
        {
            allocs += alloc_counter::Count() - before;
            ++counted;
        }
        if (render)
        {
            gl->renderer->Render(scene.world, ui ? &ui->GetDrawList() : nullptr);
            glFinish();
        }
        if ((++frames & 15) == 0)
        {
            // The fallen are replaced outside the measure; what they cost to make is not a frame's.
            state.PauseTiming();
            scene.Sample();
            if ((frames & 63) == 0)
            {
                scene.TopUp();
            }
            state.ResumeTiming();
        }
    }
    scene.Report(state);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(counted > 0 ? counted : 1));
    if (render)
    {
        state.counters["draw_calls"] = gl->renderer->LastFrame().drawCalls;
    }
}

void BM_CrystalRidgeBusyFrame(benchmark::State& state) { Busy(state, false); }
BENCHMARK(BM_CrystalRidgeBusyFrame)->Unit(benchmark::kMicrosecond);

void BM_CrystalRidgeBusyFrameRendered(benchmark::State& state) { Busy(state, true); }
BENCHMARK(BM_CrystalRidgeBusyFrameRendered)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
