#pragma once

#include "app/setup.h"
#include "enemies/boss_animator.h"
#include "enemies/boss_controllers.h"
#include "enemies/boss_kill_controller.h"
#include "enemies/boss_projectile.h"
#include "enemies/boss_triggers.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/flow_fixture.h"
#include "framework/object_pool.h"
#include "platform/anim/animator.h"
#include "platform/core/input.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/ui/graphics.h"
#include "player/player_health.h"

#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace bosstest
{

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

/// Which boss a scene holds.
enum class Kind
{
    Melee,
    Ranged
};

/// A boss scene built from the shipped templates at build index 1 (0 is an empty boot scene): the managers with
/// the projectile and effect pools and the end of the fight, a HUD with the boss bar, the fade and a completion
/// panel, the real character, a boss entrance with its two walls, and one boss from its template with any field
/// overrides the test gives. Flat ground, nothing else in the way; components and services come from the app's
/// own setup.
class BossScene : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    BossScene()
    {
        app::RegisterAllComponents();
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});
        flow.scenes.builders = {[](platform::World&) {},
                                [this](platform::World& w)
                                { ASSERT_TRUE(files->BuildText(w, SceneText(), "boss_test.json")) << Errors(); },
                                [](platform::World&) {}};
    }

    /// Opens the scene and runs its first frame.
    void Open()
    {
        ASSERT_TRUE(world.LoadSceneNow(1)) << Errors();
        world.StepFrames(1);
        Find();
    }

    std::string Errors() const
    {
        std::string all;
        for (const std::string& e : files->Errors())
        {
            all += e + "\n";
        }
        return all;
    }

    void StepSeconds(float seconds) { flow.StepSeconds(seconds); }
    void StepFrames(int n) { world.StepFrames(n); }

    /// Puts the character at `p` (on the ground) at once, for queries and triggers alike.
    void PlacePlayer(const platform::Vec3& p)
    {
        player->Xform().SetPosition(p);
        platform::CollisionWorld::Of(world).SyncTransforms();
    }

    /// An object by path from its root, active or not (World::Find sees only active ones).
    platform::GameObject* At(std::string_view path) const
    {
        const std::string_view rest = path.substr(1);
        const size_t slash = rest.find('/');
        for (platform::GameObject* root : world.Roots())
        {
            if (root->Name() == rest.substr(0, slash) && !root->IsDestroying())
            {
                return slash == std::string_view::npos ? root : root->FindChild(rest.substr(slash + 1));
            }
        }
        return nullptr;
    }

    /// Starts the --trace record into a fresh file of the test's own.
    void OpenTrace()
    {
        tracePath =
            ::testing::TempDir() + "boss_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".trace";
        std::remove(tracePath.c_str());
        ASSERT_TRUE(world.GetTrace().Open(tracePath));
    }
    /// The trace lines written so far that hold `text`.
    int TraceLines(std::string_view text) const
    {
        std::ifstream in(tracePath);
        int n = 0;
        for (std::string line; std::getline(in, line);)
        {
            n += line.find(text) != std::string::npos;
        }
        return n;
    }

    /// The boss's state, whichever kind it is.
    game::BossState State() const { return boss->BossState(); }
    /// The idle copies of the projectile in the pool.
    size_t IdleProjectiles() const
    {
        return game::ObjectPool::Instance()->IdleCopies(files->Template(world, "BossProjectile")).size();
    }
    /// The idle copies of an effect in the pool.
    size_t IdleEffects(const char* name) const
    {
        return game::ObjectPool::Instance()->IdleCopies(files->Template(world, name)).size();
    }

    // What the scene is made of; set before Open().
    Kind kind = Kind::Melee;
    platform::Vec3 playerStart{0, 0, 0};
    platform::Vec3 bossStart{0, 0, 20};
    /// Extra fields of the boss's controller, as JSON members: R"("_moveSpeed": 0)".
    std::string bossFields;

    flowtest::FlowWorld flow;
    platform::World& world = flow.world;
    platform::SceneFiles* files = nullptr;
    std::string tracePath;

    // What the scene holds; valid after Open() until a reload.
    platform::GameObject* player = nullptr;
    game::PlayerHealthController* health = nullptr;
    platform::GameObject* bossObject = nullptr;
    game::BossSettings* boss = nullptr;
    game::MeleeBossController* melee = nullptr;
    game::RangedBossController* ranged = nullptr;
    game::BossAnimationEventHandler* events = nullptr;
    platform::Animator* animator = nullptr;
    game::MeleeBossAttackTrigger* reach = nullptr;
    game::BossEnterTrigger* entrance = nullptr;
    platform::GameObject* bar = nullptr;
    platform::Image* fill = nullptr;
    platform::Image* fade = nullptr;
    platform::GameObject* panel = nullptr;
    platform::GameObject* creatureWall = nullptr;
    platform::GameObject* gate = nullptr;
    platform::GameObject* outer = nullptr;
    platform::GameObject* inner = nullptr;

private:
    std::string SceneText() const
    {
        const char* effects[] = {"EnemyHitParticle",  "smokeExplosionParticle", "fireExplosionParticle",
                                 "playerHitParticle", "BulletHitParticle",      "DnaAddParticle"};
        std::string pool = R"({"template": "@BossProjectile", "poolSize": 6}, {"template": "@Dna3d", "poolSize": 12})";
        for (const char* e : effects)
        {
            pool += fmt::format(R"(, {{"template": "@{}", "poolSize": 4}})", e);
        }
        const bool isMelee = kind == Kind::Melee;
        const std::string controller = isMelee ? "MeleeBossController" : "RangedBossController";
        const std::string extra = bossFields.empty() ? "" : ", " + bossFields;
        return fmt::format(
            R"({{"objects": [
            {{"name": "Managers", "components": [
                {{"type": "EX_GameManager", "bossFilbar": "/HUD/Boss Bar/Frame/Fill", "bossHealthBar": "/HUD/Boss Bar"}},
                {{"type": "EX_TimeManager"}},
                {{"type": "DPManager"}},
                {{"type": "PlayerStatManager"}},
                {{"type": "EX_CurrencyManager", "IsInGame": true}},
                {{"type": "ObjectPool", "objectsToPool": [{}]}},
                {{"type": "BossKillController", "_sceneChange": "/HUD/Fade", "_CompletePamel": "/HUD/Complete"}}]}},
            {{"template": "ParticleManager"}},
            {{"name": "Ground", "layer": "Ground", "scale": [300, 1, 300],
              "components": [{{"type": "BoxCollider", "center": [0, -0.55, 0]}}]}},
            {{"name": "HUD", "components": [{{"type": "Canvas"}}], "children": [
                {{"template": "BossBar", "name": "Boss Bar"}},
                {{"name": "Fade", "active": false, "components": [{{"type": "UiRect", "anchorMin": [0, 0],
                  "anchorMax": [1, 1]}}, {{"type": "Image", "color": [0, 0, 0, 0]}}]}},
                {{"name": "Complete", "active": false, "components": [{{"type": "UiRect"}}]}}]}},
            {{"template": "Player", "position": [{}, {}, {}]}},
            {{"name": "Boss Entrance", "position": [60, 0, 0],
              "components": [{{"type": "BossEnterTrigger", "_enemyWall": "/Creature Wall", "_bossAreaWall": "/Gate"}}],
              "children": [
                {{"name": "Outer", "tag": "BossEnter", "layer": "Trigger", "position": [0, 1, 0],
                  "components": [{{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1]}}]}},
                {{"name": "Inner", "tag": "BossEnterSecond", "layer": "Trigger", "position": [0, 1, 6],
                  "components": [{{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1]}}]}}]}},
            {{"name": "Creature Wall", "position": [60, 0, 3]}},
            {{"name": "Gate", "active": false, "position": [60, 0, 2]}},
            {{"template": "{}", "name": "Boss", "position": [{}, {}, {}],
              "components": [{{"type": "{}", "_bossEnterTrigger": "/Boss Entrance"{}}}]}}
            ]}})",
            pool, playerStart.x, playerStart.y, playerStart.z, isMelee ? "BossMelee" : "BossRanged", bossStart.x,
            bossStart.y, bossStart.z, controller, extra);
    }

    void Find()
    {
        player = At("/Player");
        ASSERT_NE(player, nullptr);
        health = player->GetComponent<game::PlayerHealthController>();
        melee = world.FindObjectOfType<game::MeleeBossController>();
        ranged = world.FindObjectOfType<game::RangedBossController>();
        boss = melee ? static_cast<game::BossSettings*>(melee) : static_cast<game::BossSettings*>(ranged);
        bossObject = boss ? &boss->Object() : nullptr;
        if (bossObject)
        {
            events = bossObject->GetComponentInChildren<game::BossAnimationEventHandler>();
            animator = bossObject->GetComponentInChildren<platform::Animator>();
            reach = bossObject->GetComponentInChildren<game::MeleeBossAttackTrigger>();
        }
        entrance = world.FindObjectOfType<game::BossEnterTrigger>();
        bar = At("/HUD/Boss Bar");
        fill = At("/HUD/Boss Bar/Frame/Fill")->GetComponent<platform::Image>();
        fade = At("/HUD/Fade")->GetComponent<platform::Image>();
        panel = At("/HUD/Complete");
        creatureWall = At("/Creature Wall");
        gate = At("/Gate");
        outer = At("/Boss Entrance/Outer");
        inner = At("/Boss Entrance/Inner");
    }
};

} // namespace bosstest
