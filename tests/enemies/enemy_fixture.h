#pragma once

#include "app/setup.h"
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "enemies/enemy_animator.h"
#include "enemies/enemy_controller.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "loot/pickups.h"
#include "platform/anim/animator.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "player/player_health.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace enemytest
{

using game::EnemyController;
using game::EnemyHardness;
using game::EnemyState;
using game::EnemyType;
using platform::Vec3;

/// Counts the raises of one bus event for as long as it lives.
class RaiseCounter
{
public:
    explicit RaiseCounter(game::BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    ~RaiseCounter() { _event.Unsubscribe(_ticket); }
    RaiseCounter(const RaiseCounter&) = delete;
    RaiseCounter& operator=(const RaiseCounter&) = delete;
    int count = 0;

private:
    game::BusEvent& _event;
    game::ListenerTicket _ticket;
};

/// Open ground with the managers an outdoor scene carries, a character (on the "Player" layer, tagged "Player",
/// with its health) standing at the origin, and creatures copied from the game's own templates. Components and
/// services come from the app's setup, so everything runs as in the game.
class Arena : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    Arena()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);

        platform::GameObject& managers = world.CreateObject("Managers");
        gm = &managers.AddComponent<game::EX_GameManager>();
        managers.AddComponent<game::EX_TimeManager>();
        managers.AddComponent<game::DPManager>();
        managers.AddComponent<game::PlayerStatManager>();
        ledger = &managers.AddComponent<game::EX_CurrencyManager>();

        player = &world.CreateObject("Player");
        player->SetTag("Player");
        player->SetLayer(platform::Layers::Index("Player"));
        auto& cc = player->AddComponent<platform::CharacterController>();
        cc.radius = 0.4f;
        cc.height = 1.8f;
        // As the Player template has it: a hair above the feet, as the creatures' capsules are.
        cc.center = Vec3(0, 0.93f, 0);
        health = &player->AddComponent<game::PlayerHealthController>();
        gm->player = player->Ref();
        world.StepFrames(1);
    }

    /// A creature from template `name` (EnemySheepEasy, ...) standing at `position`; its first frame runs at the
    /// next step.
    EnemyController& Spawn(const std::string& name, const Vec3& position)
    {
        platform::GameObject* tpl = files->Template(world, name);
        EXPECT_NE(tpl, nullptr) << name;
        platform::GameObject& o = world.Instantiate(*tpl);
        o.Xform().SetPosition(position);
        platform::CollisionWorld::Of(world).SyncTransforms();
        return *o.GetComponent<EnemyController>();
    }

    void StepFrames(int n) { world.StepFrames(n); }
    void StepSeconds(float seconds) { world.StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    void MovePlayer(const Vec3& p)
    {
        player->Xform().SetPosition(p);
        platform::CollisionWorld::Of(world).SyncTransforms();
    }

    /// DNA pickups flying now.
    int DnaPickups()
    {
        std::vector<game::Dna3dController*> found;
        world.FindObjectsOfType(found);
        return static_cast<int>(found.size());
    }

    /// The animation state playing on the creature's active animator, layer 0.
    std::string Clip(const EnemyController& c)
    {
        const game::EnemyAnimator* a = c.GetEnemyAnimator();
        const platform::Animator* animator = a ? a->animator() : nullptr;
        return animator ? std::string(animator->CurrentStateName(0)) : std::string();
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    game::EX_GameManager* gm = nullptr;
    game::EX_CurrencyManager* ledger = nullptr;
    platform::GameObject* player = nullptr;
    game::PlayerHealthController* health = nullptr;
};

} // namespace enemytest
