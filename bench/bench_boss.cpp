// A boss fight under load: a frame of the ranged boss's fight, the boss awake and casting its own volleys, 20
// homing projectiles kept in flight toward the player, and bullets landing on the boss, built from the game's own
// templates. Every hook, physics step and trigger contact, the boss's chase rays, the projectiles' homing, bursts
// and pooling, tweens and the UI's layout and draw list run as in the game; rendering is left out.

#include "app/setup.h"
#include "enemies/boss_controllers.h"
#include "enemies/boss_projectile.h"
#include "framework/object_pool.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "player/player_health.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace game;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kProjectiles = 20;

const char* const kScene = R"({"objects": [
    {"name": "Managers", "components": [
        {"type": "EX_GameManager", "bossFilbar": "/HUD/Boss Bar/Frame/Fill", "bossHealthBar": "/HUD/Boss Bar"},
        {"type": "EX_TimeManager"},
        {"type": "ObjectPool", "objectsToPool": [{"template": "@BossProjectile", "poolSize": 40},
            {"template": "@EnemyHitParticle", "poolSize": 12}, {"template": "@smokeExplosionParticle", "poolSize": 12},
            {"template": "@fireExplosionParticle", "poolSize": 12}, {"template": "@playerHitParticle", "poolSize": 12}]},
        {"type": "BossKillController", "_sceneChange": "/HUD/Fade"}]},
    {"template": "ParticleManager"},
    {"name": "Ground", "layer": "Ground", "scale": [200, 1, 200],
     "components": [{"type": "BoxCollider", "center": [0, -0.55, 0]}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"template": "BossBar", "name": "Boss Bar"},
        {"name": "Fade", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}]}]},
    {"template": "Player", "components": [{"type": "PlayerHealthController", "_maxHealth": 1000000}]},
    {"template": "BossRanged", "name": "Boss", "position": [0, 0, 8],
     "components": [{"type": "RangedBossController", "_maxHealth": 1000000000}]}
]})";

struct BossFight
{
    BossFight()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files->LoadBuildList();
        app::AddEngineServices(world, false);
        ok = world.ReplaceScene([this](platform::World& w) { return files->BuildText(w, kScene, "boss_bench.json"); });
        world.Step(kFrame);
        pool = ObjectPool::Instance();
        projectile = files->Template(world, "BossProjectile");
        boss = world.FindObjectOfType<RangedBossController>();
        player = world.Find("Player");
        ok = ok && pool && projectile && boss && player;
    }

    /// The projectiles in flight.
    int Flying() const
    {
        int n = 0;
        for (platform::GameObject* root : world.Roots())
        {
            if (root->ActiveSelf())
            {
                if (const BossProjectile* p = root->GetComponent<BossProjectile>())
                {
                    n += p->Fire();
                }
            }
        }
        return n;
    }

    /// Fires projectiles from a ring around the player until 20 fly.
    void TopUp()
    {
        for (int n = Flying(); n < kProjectiles; ++n)
        {
            // Twenty launch points round the player: the arena's broadphase cells are all met during the warm-up.
            const float a = 6.2831853f * static_cast<float>(next++ % 20) / 20.0f;
            const Vec3 at = player->Xform().Position() + Vec3(14.0f * std::cos(a), 3.0f, 14.0f * std::sin(a));
            platform::GameObject* copy =
                pool->GetPooledObject(projectile, at, platform::Quat(1, 0, 0, 0), nullptr, Vec3(0));
            if (BossProjectile* p = copy ? copy->GetComponent<BossProjectile>() : nullptr)
            {
                p->SetFire(true);
            }
        }
    }

    void Frame()
    {
        TopUp();
        if (world.Clock().frameCount % 6 == 0)
        {
            boss->Hit(1);
        }
        world.Step(kFrame);
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    ObjectPool* pool = nullptr;
    platform::GameObject* projectile = nullptr;
    RangedBossController* boss = nullptr;
    platform::GameObject* player = nullptr;
    unsigned next = 0;
    bool ok = true;
};

void BM_BossFightFrame(benchmark::State& state)
{
    BossFight fight;
    if (!fight.ok)
    {
        state.SkipWithError("the boss templates did not load");
        return;
    }
    // Warm up: the pools, tweens and text layouts reach their steady sizes, and the broadphase cells the volleys
    // cross keep room for the most projectiles they have held at once (reached by chance, the last of them about
    // a minute into this fight).
    for (int i = 0; i < 6000; ++i)
    {
        fight.Frame();
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        fight.Frame();
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["projectiles"] = fight.Flying();
}

} // namespace

BENCHMARK(BM_BossFightFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
