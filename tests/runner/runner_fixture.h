#pragma once

#include "app/setup.h"
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/audio/haptics.h"
#include "platform/core/input.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"
#include "platform/ui/graphics.h"
#include "runner/player_controller.h"
#include "runner/runner_bullet.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace runnertest
{

/// A runner world built by code: the managers of a runner scene (game, time, tuning, stats, ledger, pool with a
/// bullet and the effects, particle manager), the layers of the build list, and a runner character (rigid body,
/// capsule, controller, muzzle) at the origin. Helpers make gates, walls and obstacles as triggers on the track.
class RunnerWorld : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    RunnerWorld()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files.LoadBuildList());
        app::AddEngineServices(world, false);

        platform::GameObject& managers = world.CreateObject("Managers");
        game = &managers.AddComponent<game::EX_GameManager>();
        managers.AddComponent<game::EX_TimeManager>();
        dp = &managers.AddComponent<game::DPManager>();
        stats = &managers.AddComponent<game::PlayerStatManager>();
        ledger = &managers.AddComponent<game::EX_CurrencyManager>();
        ledger->IsInGame = true;

        // Templates stay inactive under the asset root, as loaded templates do.
        bulletTemplate = &world.CreateObject("Bullet", &world.AssetRoot());
        bulletTemplate->AddComponent<game::RunnerBullet>();
        hitEffect = &world.CreateObject("ObstacleHitParticle", &world.AssetRoot());
        moneyEffect = &world.CreateObject("FinMoneyCollectParticle", &world.AssetRoot());
        bulletEffect = &world.CreateObject("BulletHitParticle", &world.AssetRoot());

        platform::GameObject& poolObject = world.CreateObject("Pool");
        poolObject.SetActive(false);
        pool = &poolObject.AddComponent<game::ObjectPool>();
        for (platform::GameObject* t : {bulletTemplate, hitEffect, moneyEffect, bulletEffect})
        {
            pool->objectsToPool.push_back({t->Ref(), 4});
        }
        poolObject.SetActive(true);
        particles = &managers.AddComponent<game::ParticleManager>();
        particles->ObstacleHitParticle = hitEffect->Ref();
        particles->FinMoneyCollectParticle = moneyEffect->Ref();
        particles->BulletHitParticle = bulletEffect->Ref();

        runner = &world.CreateObject("Runner");
        runner->SetLayer(platform::Layers::Index("Player"));
        body = &runner->AddComponent<platform::RigidBody>();
        auto& capsule = runner->AddComponent<platform::CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        capsule.center = platform::Vec3(0, 0.9f, 0);
        muzzle = &world.CreateObject("Muzzle", runner);
        muzzle->Xform().SetLocalPosition(platform::Vec3(0, 1, 0.5f));
        controller = &runner->AddComponent<game::PlayerController>();
        controller->BulletSpawnPos = muzzle->Ref();
        controller->BulletTemplate = bulletTemplate->Ref();
        game->player = runner->Ref();
        haptics().ClearRecords();
    }

    platform::Haptics& haptics() { return platform::Haptics::Of(world); }
    platform::KeyValueStore& Store() { return world.Store(); }

    void StepFrames(int n) { world.StepFrames(n); }
    /// Runs the whole number of frames nearest to `seconds` (at least one).
    void StepSeconds(float seconds) { StepFrames(std::max(1, static_cast<int>(seconds * 60.0f + 0.5f))); }
    void Play() { game->state = game::STATE::Play; }

    /// An active object with a trigger box of `size` at world `position`, on the Obstacle layer.
    platform::GameObject& Trigger(std::string name, const platform::Vec3& position,
                                  const platform::Vec3& size = platform::Vec3(2, 2, 0.5f))
    {
        platform::GameObject& o = world.CreateObject(std::move(name));
        o.SetLayer(platform::Layers::Index("Obstacle"));
        o.Xform().SetPosition(position);
        auto& box = o.AddComponent<platform::BoxCollider>();
        box.size = size;
        box.center = platform::Vec3(0, size.y / 2, 0);
        box.isTrigger = true;
        return o;
    }

    /// Counts the constant pulses of amplitude 0.5, frequency 0.1 and 0.2 s (hits and wall breaks).
    int HitBuzzes()
    {
        int n = 0;
        for (const platform::HapticRecord& r : haptics().Records())
        {
            n += r.kind == platform::HapticRecord::Kind::Pulse && r.amplitude == 0.5f && r.frequency == 0.1f &&
                 r.duration == 0.2f;
        }
        return n;
    }
    /// Copies of `effect` in use now (taken from the pool and not given back).
    int InUse(const platform::GameObject* effect)
    {
        int n = 0;
        for (platform::GameObject* root : world.Roots())
        {
            n += root->Name() == effect->Name() && root->ActiveSelf();
        }
        return n;
    }

    platform::World world;
    game::EX_GameManager* game = nullptr;
    game::DPManager* dp = nullptr;
    game::PlayerStatManager* stats = nullptr;
    game::EX_CurrencyManager* ledger = nullptr;
    game::ObjectPool* pool = nullptr;
    game::ParticleManager* particles = nullptr;
    platform::GameObject* bulletTemplate = nullptr;
    platform::GameObject* hitEffect = nullptr;
    platform::GameObject* moneyEffect = nullptr;
    platform::GameObject* bulletEffect = nullptr;
    platform::GameObject* runner = nullptr;
    platform::GameObject* muzzle = nullptr;
    platform::RigidBody* body = nullptr;
    game::PlayerController* controller = nullptr;
};

} // namespace runnertest
