// A boss fight under load: a frame of the ranged boss's fight, the boss awake and casting its own volleys, 20
// homing projectiles kept in flight toward the player and bullets landing on the boss, among 50 awake creatures,
// beside the frame of the same 50 creatures with no boss; built from the game's own templates. Every hook, physics
// step and trigger contact, the boss's chase rays, the projectiles' homing, bursts and pooling, the creatures'
// senses and moves, tweens and the UI's layout and draw list run as in the game; rendering is left out.

#include "app/setup.h"
#include "enemies/boss_controllers.h"
#include "enemies/boss_projectile.h"
#include "enemies/enemy_controller.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/particles.h"
#include "player/player_health.h"
#include "player/player_weapon_controller.h"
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
constexpr int kProjectiles = 20;
constexpr int kCreatures = 50;
// The kinds that stay: a mushroom flees and escapes underground, and the load would thin out as the run goes on.
const char* const kKinds[] = {"EnemySpiderEasy", "EnemySheepEasy", "EnemyBeeEasy", "EnemyCreatureEasy"};

const char* const kScene = R"({"objects": [
    {"name": "Managers", "components": [
        {"type": "EX_GameManager", "bossFilbar": "/HUD/Boss Bar/Frame/Fill", "bossHealthBar": "/HUD/Boss Bar"},
        {"type": "EX_TimeManager"},
        {"type": "DPManager"},
        {"type": "PlayerStatManager"},
        {"type": "EX_CurrencyManager", "IsInGame": true, "collectoCurrency": "@CollectCurrency"},
        {"type": "ObjectPool", "objectsToPool": [{"template": "@BossProjectile", "poolSize": 64},
            {"template": "@Dna3d", "poolSize": 60}, {"template": "@CollectCurrency", "poolSize": 30},
            {"template": "@DnaAddParticle", "poolSize": 30},
            {"template": "@EnemyHitParticle", "poolSize": 12}, {"template": "@smokeExplosionParticle", "poolSize": 40},
            {"template": "@fireExplosionParticle", "poolSize": 40}, {"template": "@playerHitParticle", "poolSize": 120}]},
        {"type": "BossKillController", "_sceneChange": "/HUD/Fade"}]},
    {"template": "ParticleManager"},
    {"name": "Ground", "layer": "Ground", "scale": [200, 1, 200],
     "components": [{"type": "BoxCollider", "center": [0, -0.55, 0]}]},
    {"name": "Edge", "layer": "Obstacle", "children": [
        {"name": "North", "position": [0, 1.5, 24], "components": [{"type": "BoxCollider", "size": [50, 3, 1]}]},
        {"name": "South", "position": [0, 1.5, -26], "components": [{"type": "BoxCollider", "size": [50, 3, 1]}]},
        {"name": "East", "position": [25, 1.5, -1], "components": [{"type": "BoxCollider", "size": [1, 3, 50]}]},
        {"name": "West", "position": [-25, 1.5, -1], "components": [{"type": "BoxCollider", "size": [1, 3, 50]}]}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"template": "BossBar", "name": "Boss Bar"},
        {"name": "Fade", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}]}]},
    {"template": "Player", "components": [{"type": "PlayerHealthController", "_maxHealth": 1000000}]},
    {"template": "BossRanged", "name": "Boss", "position": [0, 0, 8],
     "components": [{"type": "RangedBossController", "_maxHealth": 1000000000}]}
]})";

const char* const kNoBoss = R"({"objects": [
    {"name": "Managers", "components": [
        {"type": "EX_GameManager"},
        {"type": "EX_TimeManager"},
        {"type": "DPManager"},
        {"type": "PlayerStatManager"},
        {"type": "EX_CurrencyManager", "IsInGame": true, "collectoCurrency": "@CollectCurrency"},
        {"type": "ObjectPool", "objectsToPool": [{"template": "@Dna3d", "poolSize": 60},
            {"template": "@CollectCurrency", "poolSize": 30}, {"template": "@DnaAddParticle", "poolSize": 30},
            {"template": "@EnemyHitParticle", "poolSize": 12}, {"template": "@playerHitParticle", "poolSize": 120}]}]},
    {"template": "ParticleManager"},
    {"name": "Ground", "layer": "Ground", "scale": [200, 1, 200],
     "components": [{"type": "BoxCollider", "center": [0, -0.55, 0]}]},
    {"name": "Edge", "layer": "Obstacle", "children": [
        {"name": "North", "position": [0, 1.5, 24], "components": [{"type": "BoxCollider", "size": [50, 3, 1]}]},
        {"name": "South", "position": [0, 1.5, -26], "components": [{"type": "BoxCollider", "size": [50, 3, 1]}]},
        {"name": "East", "position": [25, 1.5, -1], "components": [{"type": "BoxCollider", "size": [1, 3, 50]}]},
        {"name": "West", "position": [-25, 1.5, -1], "components": [{"type": "BoxCollider", "size": [1, 3, 50]}]}]},
    {"name": "HUD", "components": [{"type": "Canvas"}]},
    {"template": "Player", "components": [{"type": "PlayerHealthController", "_maxHealth": 1000000}]}
]})";

struct BossFight
{
    explicit BossFight(bool fight) : withBoss(fight)
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        files->LoadBuildList();
        app::AddEngineServices(world, false);
        ok = world.ReplaceScene([this](platform::World& w)
                                { return files->BuildText(w, this->withBoss ? kScene : kNoBoss, "boss_bench.json"); });
        // The creatures stand round the player, all within waking distance; the player's gun stays quiet, so that
        // none of them dies and the load stays the same however long the benchmark runs.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < kCreatures; ++i)
        {
            platform::GameObject* tpl = files->Template(world, kKinds[i % 4]);
            ok = ok && tpl;
            if (tpl)
            {
                platform::GameObject& c = world.Instantiate(*tpl);
                c.Xform().SetPosition(Vec3(u(rng) * 20.0f, 0, u(rng) * 20.0f - 6.0f));
            }
        }
        world.Step(kFrame);
        pool = ObjectPool::Instance();
        projectile = files->Template(world, "BossProjectile");
        boss = world.FindObjectOfType<RangedBossController>();
        player = world.Find("Player");
        if (PlayerWeaponController* gun = world.FindObjectOfType<PlayerWeaponController>())
        {
            gun->SetEnabled(false);
        }
        ok = ok && pool && projectile && player && (boss || !withBoss);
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

    /// Every pooled effect and projectile in play at once, as the busiest moment of a fight would have them, then
    /// given back the game's own way: whatever holds things in play (the scene's roots, the pool's give-back
    /// waits, the playing systems, the tweens, the collision world's slots) then has room for all of them.
    void EveryCopyInPlay()
    {
        ParticleManager* effects = ParticleManager::Instance();
        std::vector<BossProjectile*> shots;
        for (const PooledObject& entry : pool->objectsToPool)
        {
            const platform::GameObject* tpl = entry.templateObject.Get();
            for (int i = 0; tpl && i < entry.poolSize; ++i)
            {
                if (tpl->GetComponent<BossProjectile>())
                {
                    // High over the field, where nothing meets them, unfired.
                    const Vec3 at = player->Xform().Position() + Vec3(static_cast<float>(i), 40.0f, 0);
                    platform::GameObject* copy =
                        pool->GetPooledObject(tpl, at, platform::Quat(1, 0, 0, 0), nullptr, Vec3(0));
                    if (BossProjectile* p = copy ? copy->GetComponent<BossProjectile>() : nullptr)
                    {
                        shots.push_back(p);
                    }
                }
                else if (effects && tpl->GetComponentInChildren<platform::ParticleSystem>(true))
                {
                    effects->InsParticle(tpl, player->Xform().Position(), 0.5f);
                }
            }
        }
        world.Step(kFrame);
        for (BossProjectile* p : shots)
        {
            p->DestroyBullet();
        }
    }

    void Frame()
    {
        if (withBoss)
        {
            TopUp();
            if (world.Clock().frameCount % 6 == 0)
            {
                boss->Hit(1);
            }
        }
        world.Step(kFrame);
    }

    int Creatures() const
    {
        std::vector<EnemyController*> all;
        world.FindObjectsOfType(all);
        int awake = 0;
        for (const EnemyController* c : all)
        {
            awake += c->IsAlive();
        }
        return awake;
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    ObjectPool* pool = nullptr;
    platform::GameObject* projectile = nullptr;
    RangedBossController* boss = nullptr;
    platform::GameObject* player = nullptr;
    unsigned next = 0;
    bool withBoss = true;
    bool ok = true;
};

/// Arg 1: the boss fight; arg 0: the same creatures and nothing else.
void BM_BossFightFrame(benchmark::State& state)
{
    BossFight fight(state.range(0) == 1);
    if (!fight.ok)
    {
        state.SkipWithError("the boss templates did not load");
        return;
    }
    // Warm up: every pooled copy in play at once, then ten seconds of the fight. The pools are large enough for the
    // load, and the broadphase sets its storage aside as colliders register, so no record crowd or volley later
    // makes anything grow.
    fight.EveryCopyInPlay();
    for (int i = 0; i < 600; ++i)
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
    state.counters["creatures"] = fight.Creatures();
}

} // namespace

BENCHMARK(BM_BossFightFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
