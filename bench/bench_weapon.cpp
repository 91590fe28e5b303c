// The character's weapon on Crater Fields (from its file) crowded with 500 creatures on the enemy layer and 200 ore
// deposits: its per-frame hook while it looks for a target (a sphere search and a line of sight to every creature
// in range) and while it holds one and fires, the same frame's queries made straight on the collision world, and
// the floor those queries have on a bare grid; then whole frames with bullets flying and ore pieces landing, to
// count what they allocate.

#include "app/setup.h"
#include "economy/currency_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/targets.h"
#include "loot/ore_deposit.h"
#include "physics_floor.h"
#include "platform/audio/audio.h"
#include "platform/audio/haptics.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision_world.h"
#include "player/bullet_behaviour.h"
#include "player/player_weapon_controller.h"
#include "support/alloc_counter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using namespace game;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCreatures = 500;
constexpr int kDeposits = 200;
constexpr float kCreatureRadius = 0.45f;

/// A creature as the weapon sees it, and no more: what it costs is the weapon's alone.
class Creature : public platform::Component, public IDamageable, public ISelectable
{
public:
    void Hit(float damage) override { taken += damage; }
    void Selected() override {}
    void Deselected() override {}
    float taken = 0;
};

/// Crater Fields with its character, its weapon and the crowd, a headless run's services.
struct CrowdedField
{
    CrowdedField()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files.LoadBuildList();
        world.SetSceneSource(&files);
        app::AddEngineServices(world, false);
        const std::string path = std::string(GAME_ASSETS_DIR) + "/scenes/CraterFields.json";
        ok = world.ReplaceScene([&](platform::World& w) { return files.BuildFile(w, path); });

        // The crowd, scattered over the field at fixed places; none closer than 3 units to the start, so the
        // character stands free.
        uint32_t seed = 12345;
        auto next = [&seed](float lo, float hi)
        {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        auto place = [&]
        {
            for (;;)
            {
                const Vec3 p(next(-19, 19), 0, next(-15, 43));
                if (glm::length(p) > 3)
                {
                    return p;
                }
            }
        };
        const int enemy = platform::Layers::Index("Enemy");
        for (int i = 0; i < kCreatures; ++i)
        {
            platform::GameObject& o = world.CreateObject("Creature");
            o.SetLayer(enemy);
            o.Xform().SetPosition(place());
            auto& c = o.AddComponent<platform::CapsuleCollider>();
            c.radius = kCreatureRadius;
            c.height = 1.8f;
            c.center = Vec3(0, 0.9f, 0);
            o.AddComponent<Creature>();
            creatures.push_back(o.Xform().Position());
        }
        platform::GameObject* depositTemplate = files.Template(world, "OreDeposit");
        for (int i = 0; i < kDeposits; ++i)
        {
            platform::GameObject& d = world.Instantiate(*depositTemplate);
            d.Xform().SetPosition(place());
            deposits.push_back(d.GetComponent<OreDeposit>());
        }
        world.Step(kFrame);
        platform::CollisionWorld::Of(world).SyncTransforms();

        weapon = world.FindObjectOfType<PlayerWeaponController>();
        ok = ok && weapon && EX_CurrencyManager::Instance();
        if (ok)
        {
            player = &weapon->Object();
            // The bench calls the hook itself, so the world must not.
            weapon->SetEnabled(false);
        }
    }

    /// Empties the recording backends' notes, keeping their storage, so that a long run does not grow them.
    void ForgetRecords()
    {
        platform::AudioSystem::Of(world).ClearRecords();
        platform::Haptics::Of(world).ClearRecords();
    }

    platform::World world;
    bool ok = false;
    PlayerWeaponController* weapon = nullptr;
    platform::GameObject* player = nullptr;
    std::vector<Vec3> creatures;
    std::vector<OreDeposit*> deposits;
};

/// Creatures the sphere search finds from the start, for the counters.
size_t InRange(CrowdedField& f)
{
    std::vector<platform::Collider*> found;
    return platform::CollisionWorld::Of(f.world).OverlapSphere(f.player->Xform().Position(), f.weapon->Range(),
                                                               f.weapon->_enemyLayer.value, found);
}

/// The weapon's hook alone, timed by hand inside whole frames: arg 0 looks for a target every frame (the lock is
/// let go before each), arg 1 holds one and fires at the weapon's rate. The rest of each frame (bullets, effects,
/// physics) runs untimed.
void BM_WeaponFrame(benchmark::State& state)
{
    CrowdedField f;
    if (!f.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    const bool hold = state.range(0) == 1;
    for (int i = 0; i < 240; ++i)
    {
        f.weapon->OnFrame();
        f.world.Step(kFrame);
    }
    f.ForgetRecords();
    long allocations = 0;
    long frames = 0;
    for (auto _ : state)
    {
        if (!hold)
        {
            f.weapon->TargetOutOfRange();
        }
        const long before = alloc_counter::Count();
        const auto start = std::chrono::steady_clock::now();
        f.weapon->OnFrame();
        const auto end = std::chrono::steady_clock::now();
        allocations += alloc_counter::Count() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        f.world.Step(kFrame);
        if ((++frames & 1023) == 0)
        {
            f.ForgetRecords();
        }
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["in range"] = static_cast<double>(InRange(f));
    state.counters["held"] = f.weapon->target() ? 1 : 0;
}
// A fixed count of frames: the hook takes microseconds of each frame and the untimed rest most of a millisecond, so
// a run sized by the timed part alone would step a million frames.
BENCHMARK(BM_WeaponFrame)->ArgName("hold")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20000);

/// The creatures a search finds, in the collision world's order, and those of them whose line of sight the weapon
/// casts: each that is strictly nearer than the nearest visible one before it.
struct Search
{
    std::vector<Vec3> cast;
    size_t found = 0;
};
Search SearchOf(CrowdedField& f)
{
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(f.world);
    std::vector<platform::Collider*> found;
    const Vec3 here = f.player->Xform().Position();
    physics.OverlapSphere(here, f.weapon->Range(), f.weapon->_enemyLayer.value, found);
    Search s;
    s.found = found.size();
    float best = 1e30f;
    for (const platform::Collider* c : found)
    {
        const Vec3 p = c->Xform().Position();
        const float d = glm::distance(p, here);
        if (d >= best)
        {
            continue;
        }
        s.cast.push_back(p);
        if (!physics.Linecast(here + Vec3(0, 1, 0), p + Vec3(0, 1, 0), f.weapon->_obstacleLayer.value))
        {
            best = d;
        }
    }
    return s;
}

/// The collision world's share of a searching frame: the weapon's sphere search on the enemy layer and the lines
/// of sight on the obstacle layer that it casts, as it makes them.
void BM_WeaponQueries(benchmark::State& state)
{
    CrowdedField f;
    if (!f.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(f.world);
    const Search search = SearchOf(f);
    std::vector<platform::Collider*> found;
    found.reserve(256);
    const Vec3 eye = f.player->Xform().Position() + Vec3(0, 1, 0);
    const long before = alloc_counter::Count();
    int blocked = 0;
    for (auto _ : state)
    {
        physics.OverlapSphere(f.player->Xform().Position(), f.weapon->Range(), f.weapon->_enemyLayer.value, found);
        for (const Vec3& p : search.cast)
        {
            blocked += physics.Linecast(eye, p + Vec3(0, 1, 0), f.weapon->_obstacleLayer.value);
        }
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["in range"] = static_cast<double>(found.size());
    state.counters["casts"] = static_cast<double>(search.cast.size());
    benchmark::DoNotOptimize(blocked);
}
BENCHMARK(BM_WeaponQueries);

/// The floor of the same queries: the creatures and the scene's obstacles as bare capsules in dense grids, one
/// overlap and one ray per creature found, with nothing else.
void BM_WeaponQueryFloor(benchmark::State& state)
{
    CrowdedField f;
    if (!f.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    std::vector<Vec3> obstacles;
    std::vector<platform::Collider*> all;
    platform::CollisionWorld::Of(f.world).OverlapSphere(Vec3(0, 0, 14), 60, f.weapon->_obstacleLayer.value, all);
    for (const platform::Collider* c : all)
    {
        const platform::Aabb b = c->Bounds();
        obstacles.push_back((b.min + b.max) * 0.5f);
    }
    // Creatures stand on the ground, their core from 0.45 to 1.35; the grid's capsules are centred on their points.
    std::vector<Vec3> centres;
    for (const Vec3& p : f.creatures)
    {
        centres.push_back(p + Vec3(0, 0.9f, 0));
    }
    const physics_bench::BruteGrid crowd(centres, 60, kCreatureRadius, 8);
    const physics_bench::BruteGrid rocks(obstacles, 60, 0.75f, 8);
    const Vec3 here = f.player->Xform().Position();
    const Vec3 eye = here + Vec3(0, 1, 0);
    const float range = f.weapon->Range();
    const Search search = SearchOf(f);
    int seen = 0;
    for (auto _ : state)
    {
        seen += crowd.Overlap(here, range);
        for (const Vec3& p : search.cast)
        {
            const Vec3 to = p + Vec3(0, 1, 0) - eye;
            const float length = glm::length(to);
            seen += rocks.Ray(eye, to / length, length);
        }
    }
    state.counters["in range"] = static_cast<double>(search.found);
    state.counters["casts"] = static_cast<double>(search.cast.size());
    state.counters["obstacles"] = static_cast<double>(obstacles.size());
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_WeaponQueryFloor);

/// Whole frames of the crowded field with the weapon firing at the nearest creature (bullets flying, hit and muzzle
/// effects coming and going through the pool) and ore pieces hopping and flying in as gems. A piece is dropped every
/// tenth of a second between frames, outside the count: making it copies a template, which allocates by nature; its
/// hop, flight, credit (the floating amount comes from the scene's pool) and end are counted.
void BM_CombatFrame(benchmark::State& state)
{
    CrowdedField f;
    if (!f.ok)
    {
        state.SkipWithError("Crater Fields did not load");
        return;
    }
    f.weapon->SetEnabled(true);
    size_t deposit = 0;
    long frames = 0;
    // One step of a deposit's health drops one piece; the last piece of each is never taken, so no deposit bursts
    // and the crowd stays as it is.
    auto dropPiece = [&]
    {
        for (size_t tried = 0; tried < f.deposits.size(); ++tried)
        {
            OreDeposit* d = f.deposits[deposit];
            if (d->OreCount() > 1)
            {
                d->Hit(d->oreCurrentHealth() - d->NextOreDropHealth());
                return;
            }
            deposit = (deposit + 1) % f.deposits.size();
        }
    };
    for (int i = 0; i < 600; ++i)
    {
        if (i % 6 == 0)
        {
            dropPiece();
        }
        f.world.Step(kFrame);
    }
    f.ForgetRecords();
    long allocations = 0;
    std::vector<BulletBehaviour*> bullets;
    size_t mostBullets = 0;
    for (auto _ : state)
    {
        if (++frames % 6 == 0)
        {
            state.PauseTiming();
            bullets.clear();
            f.world.FindObjectsOfType(bullets);
            mostBullets = std::max(mostBullets, bullets.size());
            dropPiece();
            if ((frames & 1023) == 0)
            {
                f.ForgetRecords();
            }
            state.ResumeTiming();
        }
        const long before = alloc_counter::Count();
        f.world.Step(kFrame);
        allocations += alloc_counter::Count() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["bullets"] = static_cast<double>(mostBullets);
    state.counters["gems"] = f.world.Store().GetFloat("Gem", 0);
}
BENCHMARK(BM_CombatFrame);

} // namespace

BENCHMARK_MAIN();
