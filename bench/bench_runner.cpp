// The runner stage under load: a frame of the runner's world with 200 bullets in flight down a track of 30 gates,
// 40 obstacles (barriers, sliding blocks, spinners, side obstacles) and a finish road of 60 walls, built from the
// game's own templates. Every hook, physics step, bullet line cast, gate and wall hit, tween and the UI's layout and
// draw list run as in the game; rendering is left out.

#include "app/setup.h"
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "runner/fin_wall.h"
#include "runner/gate_behaviour.h"
#include "runner/level_end.h"
#include "runner/player_controller.h"
#include "runner/runner_bullet.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace game;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBullets = 200;

struct RunnerLoad
{
    RunnerLoad()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files->LoadBuildList();
        app::AddEngineServices(world, false);
        // Twenty rows of walls that never fall, so the load stays the same however long the benchmark runs.
        world.Store().SetString("LevelEndWallHealths", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
        world.Store().SetInt("EndCounter", 1000000000);
        world.Store().SetFloat("BaseRange", 400);
        world.Store().SetFloat("BaseRate", 30);
        ok = world.ReplaceScene([this](platform::World& w) { return Build(w); });
        world.Step(kFrame);
        ok = ok && pool && bullet;
    }

    platform::GameObject* Template(const char* name)
    {
        platform::GameObject* t = files->Template(world, name);
        ok = ok && t;
        return t;
    }

    bool Build(platform::World& w)
    {
        platform::GameObject& managers = w.CreateObject("Managers");
        EX_GameManager& game = managers.AddComponent<EX_GameManager>();
        managers.AddComponent<EX_TimeManager>();
        managers.AddComponent<DPManager>();
        managers.AddComponent<PlayerStatManager>();
        managers.AddComponent<EX_CurrencyManager>();
        bullet = Template("RunnerBullet");
        platform::GameObject& poolObject = w.CreateObject("Pool");
        poolObject.SetActive(false);
        pool = &poolObject.AddComponent<ObjectPool>();
        pool->objectsToPool.push_back({bullet->Ref(), kBullets + 60});
        for (const char* e : {"ObstacleHitParticle", "BulletHitParticle", "FinMoneyCollectParticle"})
        {
            pool->objectsToPool.push_back({Template(e)->Ref(), e[0] == 'B' ? 160 : 8});
        }
        poolObject.SetActive(true);
        auto& particles = managers.AddComponent<ParticleManager>();
        particles.ObstacleHitParticle = pool->objectsToPool[1].templateObject;
        particles.BulletHitParticle = pool->objectsToPool[2].templateObject;
        particles.FinMoneyCollectParticle = pool->objectsToPool[3].templateObject;

        // The runner stands still (kinematic) at the start, firing; the bullets do the work.
        platform::GameObject& runner = w.Instantiate(*Template("RunnerPlayer"));
        runner.GetComponent<platform::RigidBody>()->isKinematic = true;
        game.player = runner.Ref();
        game.state = STATE::Play;

        for (int row = 0; row < 10; ++row)
        {
            std::vector<GateBehaviour*> gates;
            for (int i = 0; i < 3; ++i)
            {
                platform::GameObject& g = w.Instantiate(*Template("Gate"));
                g.Xform().SetPosition(
                    Vec3(-3.0f + 3.0f * static_cast<float>(i), 0, 20.0f + 12.0f * static_cast<float>(row)));
                gates.push_back(g.GetComponent<GateBehaviour>());
            }
            for (GateBehaviour* g : gates)
            {
                g->_gateValue = -1000000;
                for (GateBehaviour* n : gates)
                {
                    if (n != g)
                    {
                        g->NeighbourGates.push_back(n->Self<GateBehaviour>());
                    }
                }
            }
        }
        const char* kinds[] = {"Barrier", "SlidingBlock", "Spinner", "SideObstacle"};
        for (int i = 0; i < 40; ++i)
        {
            platform::GameObject& o = w.Instantiate(*Template(kinds[i % 4]));
            o.Xform().SetPosition(Vec3(0, 0, 26.0f + 3.0f * static_cast<float>(i)));
        }
        platform::GameObject& end = w.CreateObject("Level End");
        end.SetActive(false);
        end.Xform().SetPosition(Vec3(0, 0, 150));
        auto& levelEnd = end.AddComponent<LevelEnd>();
        levelEnd.WallArmor = true;
        levelEnd.FinRoadTemplate = Template("FinishRoad")->Ref();
        levelEnd.EndTemplate = Template("FinishLine")->Ref();
        end.SetActive(true);
        return ok;
    }

    /// Takes bullets from the pool until 200 are in flight, spread over the track's width and its first stretch.
    void TopUp()
    {
        int out = 0;
        for (platform::GameObject* root : world.Roots())
        {
            out += root->Name() == "RunnerBullet" && root->ActiveSelf();
        }
        for (; out < kBullets; ++out)
        {
            const float x = -4.0f + 8.0f * static_cast<float>(next % 97) / 96.0f;
            const float z = 2.0f + static_cast<float>(next % 13);
            ++next;
            pool->GetPooledObject(bullet, Vec3(x, 1.05f, z), platform::Quat(1, 0, 0, 0), nullptr, Vec3(0));
        }
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    ObjectPool* pool = nullptr;
    platform::GameObject* bullet = nullptr;
    unsigned next = 0;
    bool ok = true;
};

void BM_RunnerFrame(benchmark::State& state)
{
    RunnerLoad load;
    if (!load.ok)
    {
        state.SkipWithError("the runner templates did not load");
        return;
    }
    // Warm up: the pools, tweens and text layouts reach their steady sizes.
    for (int i = 0; i < 600; ++i)
    {
        load.TopUp();
        load.world.Step(kFrame);
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        load.TopUp();
        load.world.Step(kFrame);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
    int gates = 0, walls = 0;
    std::vector<GateBehaviour*> g;
    load.world.FindObjectsOfType(g);
    gates = static_cast<int>(g.size());
    std::vector<FinWall*> w;
    load.world.FindObjectsOfType(w);
    walls = static_cast<int>(w.size());
    int bullets = 0, hits = 0;
    for (platform::GameObject* root : load.world.Roots())
    {
        bullets += root->Name() == "RunnerBullet" && root->ActiveSelf();
        hits += root->Name() == "BulletHitParticle" && root->ActiveSelf();
    }
    state.counters["gates"] = gates;
    state.counters["walls"] = walls;
    state.counters["bullets"] = bullets;
    // Hit effects stay out for 2 s: this is the hits of the last two seconds, per second.
    state.counters["hits/s"] = hits / 2.0;
}
BENCHMARK(BM_RunnerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
