// Creatures in numbers: 500 of the five easy kinds on open ground with a few rocks, around a character who cannot
// die. A whole headless frame with all of them awake near the character, and with all of them asleep far away;
// their own per-frame hook alone; the queries that hook makes, on the collision world and on the bare grid that is
// the floor of any grid; and frames in which creatures keep dying and their DNA keeps flying into the store, counted
// for heap allocations once warm.

#include "app/setup.h"
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "enemies/enemy_controller.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "physics_floor.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision_world.h"
#include "player/player_health.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace game;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCreatures = 500;
const char* const kKinds[] = {"EnemySpiderEasy", "EnemySheepEasy", "EnemyBeeEasy", "EnemyMushroomEasy",
                              "EnemyCreatureEasy"};

/// The creatures' world: the managers of an outdoor scene (the ledger, the particle manager and the pool with the
/// DNA pickups and floating amounts in it), 60 rocks, a character and 500 creatures within `spread` of `centre`.
struct Herd
{
    Herd(const Vec3& centre, float spread)
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files->LoadBuildList();
        app::AddEngineServices(world, false);

        world.BeginHookBatch();
        platform::GameObject& managers = world.CreateObject("Managers");
        gm = &managers.AddComponent<EX_GameManager>();
        managers.AddComponent<EX_TimeManager>();
        managers.AddComponent<DPManager>();
        managers.AddComponent<PlayerStatManager>();
        ledger = &managers.AddComponent<EX_CurrencyManager>();
        ledger->IsInGame = true;
        auto& pool = managers.AddComponent<ObjectPool>();
        for (const char* t : {"Dna3d", "CollectCurrency", "EnemyHitParticle", "DnaAddParticle", "playerHitParticle"})
        {
            PooledObject entry;
            entry.templateObject = files->Template(world, t)->Ref();
            entry.poolSize = 200;
            pool.objectsToPool.push_back(entry);
        }
        ledger->collectoCurrency = files->Template(world, "CollectCurrency")->Ref();
        platform::GameObject* particles = files->Template(world, "ParticleManager");
        world.Instantiate(*particles);

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1, 1);
        platform::GameObject& rocks = world.CreateObject("Rocks");
        rocks.SetLayer(platform::Layers::Index("Obstacle"));
        for (int i = 0; i < 60; ++i)
        {
            platform::GameObject& rock = world.CreateObject("Rock", &rocks);
            rock.SetLayer(platform::Layers::Index("Obstacle"));
            rock.Xform().SetPosition(centre + Vec3(u(rng) * spread, 0.5f, u(rng) * spread));
            rock.AddComponent<platform::SphereCollider>().radius = 0.8f;
        }

        player = &world.CreateObject("Player");
        player->SetTag("Player");
        player->SetLayer(platform::Layers::Index("Player"));
        auto& cc = player->AddComponent<platform::CharacterController>();
        cc.radius = 0.4f;
        cc.height = 1.8f;
        cc.center = Vec3(0, 0.93f, 0);
        health = &player->AddComponent<PlayerHealthController>();
        // Bitten all through the run, never dead.
        health->_maxHealth = 1e30f;
        gm->player = player->Ref();
        world.EndHookBatch();

        for (int i = 0; i < kCreatures; ++i)
        {
            Add(kKinds[i % 5], centre + Vec3(u(rng) * spread, 0, u(rng) * spread));
        }
        world.Step(kFrame);
    }

    EnemyController& Add(const char* kind, const Vec3& at)
    {
        platform::GameObject& o = world.Instantiate(*files->Template(world, kind));
        o.Xform().SetPosition(at);
        auto* c = o.GetComponent<EnemyController>();
        creatures.push_back(c->Self<EnemyController>());
        return *c;
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    EX_GameManager* gm = nullptr;
    EX_CurrencyManager* ledger = nullptr;
    platform::GameObject* player = nullptr;
    PlayerHealthController* health = nullptr;
    std::vector<platform::Handle<EnemyController>> creatures;
};

void Report(benchmark::State& state, long before)
{
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
}

/// A whole headless frame: the creatures' hooks, their animators, physics, tweens, the UI's bars, the particles.
/// Arg 1: all of them awake within 35 units of the character, idling, patrolling, fleeing, chasing and biting;
/// arg 0: all of them asleep, more than 40 units away.
void BM_CreaturesWorldFrame(benchmark::State& state)
{
    const bool awake = state.range(0) == 1;
    Herd herd(awake ? Vec3(0) : Vec3(300, 0, 300), awake ? 24.0f : 20.0f);
    // Long enough for every creature's mover to have met the most solids it meets, and every list to have grown.
    for (int i = 0; i < 1500; ++i)
    {
        herd.world.Step(kFrame);
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        herd.world.Step(kFrame);
    }
    Report(state, before);
}
BENCHMARK(BM_CreaturesWorldFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// The creatures' own per-frame hook alone, 500 calls, awake (arg 1) or asleep (arg 0).
void BM_CreaturesHook(benchmark::State& state)
{
    const bool awake = state.range(0) == 1;
    Herd herd(awake ? Vec3(0) : Vec3(300, 0, 300), awake ? 24.0f : 20.0f);
    for (int i = 0; i < 1500; ++i)
    {
        herd.world.Step(kFrame);
    }
    std::vector<EnemyController*> live;
    for (const auto& h : herd.creatures)
    {
        if (EnemyController* c = h.Get(); c && c->Enabled())
        {
            live.push_back(c);
        }
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        for (EnemyController* c : live)
        {
            c->OnFrame();
        }
    }
    // Counted before the counters: adding one makes a node of the benchmark's own map.
    Report(state, before);
    state.counters["creatures"] = static_cast<double>(live.size());
}
BENCHMARK(BM_CreaturesHook)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// The queries of an awake frame as the hook makes them, on the collision world: each creature's sense of the
/// player (one sphere on the player's layer) and its 1-unit obstacle ray; a chaser's probe rays stop at the first
/// clear one, mostly the first.
void BM_CreatureQueries_Ours(benchmark::State& state)
{
    Herd herd(Vec3(0), 24);
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(herd.world);
    const uint32_t player = platform::Layers::Mask({"Player"});
    std::vector<Vec3> at;
    std::vector<Vec3> forward;
    std::vector<float> radius;
    for (const auto& h : herd.creatures)
    {
        at.push_back(h.Get()->Xform().Position());
        forward.push_back(h.Get()->Xform().Forward());
        radius.push_back(h.Get()->_avoidanceRadius);
    }
    std::vector<platform::Collider*> found;
    found.reserve(16);
    long work = 0;
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        for (size_t i = 0; i < at.size(); ++i)
        {
            work += static_cast<long>(physics.OverlapSphere(at[i], radius[i], player, found));
            work += physics.Raycast(at[i], forward[i], 1, physics.DefaultRaycastLayers()) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(work);
    Report(state, before);
}
BENCHMARK(BM_CreatureQueries_Ours)->Unit(benchmark::kMicrosecond);

/// The same queries on the bare grid: every collider of the scene (rocks, creatures, the character) as a capsule in
/// a dense array, no layers, no ordering, no hit records.
void BM_CreatureQueries_Floor(benchmark::State& state)
{
    Herd herd(Vec3(0), 24);
    std::vector<Vec3> capsules;
    std::vector<Vec3> at;
    std::vector<Vec3> forward;
    std::vector<float> radius;
    for (const auto& h : herd.creatures)
    {
        at.push_back(h.Get()->Xform().Position());
        forward.push_back(h.Get()->Xform().Forward());
        radius.push_back(h.Get()->_avoidanceRadius);
        capsules.push_back(at.back() + Vec3(0, 0.5f, 0));
    }
    for (int i = 0; i < 61; ++i)
    {
        capsules.push_back(Vec3(static_cast<float>(i % 11) * 4 - 20, 0.5f, static_cast<float>(i / 11) * 8 - 20));
    }
    physics_bench::BruteGrid grid(capsules, 40, 0.5f, 8);
    long work = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < at.size(); ++i)
        {
            work += grid.Overlap(at[i], radius[i]);
            work += grid.Ray(at[i], forward[i], 1) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(work);
}
BENCHMARK(BM_CreatureQueries_Floor)->Unit(benchmark::kMicrosecond);

/// Frames of a fight that never stops: every fifth frame one more creature takes a killing hit, drops its DNA
/// (pickups and floating amounts from the pool) and greys, sinks and goes; DNA hops and flies into the character
/// and reaches the store the whole time. Counted after a warm-up of 200 deaths that has grown every pool and list.
void BM_CreaturesDyingDnaFlying(benchmark::State& state)
{
    Herd herd(Vec3(0), 24);
    size_t next = 0;
    auto frame = [&](long& frames)
    {
        if (++frames % 5 == 0 && next < herd.creatures.size())
        {
            if (EnemyController* c = herd.creatures[next++].Get())
            {
                c->Hit(1e6f);
            }
        }
        herd.world.Step(kFrame);
    };
    long frames = 0;
    for (int i = 0; i < 1000; ++i)
    {
        frame(frames);
    }
    const float dnaBefore = herd.ledger->Dna();
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        frame(frames);
    }
    Report(state, before);
    state.counters["dna/frame"] = benchmark::Counter(static_cast<double>(herd.ledger->Dna() - dnaBefore) /
                                                     static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CreaturesDyingDnaFlying)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
