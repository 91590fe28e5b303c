/*
 * Takes one target dummy through a full cycle: hits until its health is spent, a spell on the
 * ground, and standing up again at full health. Registration, scene files and engine services come
 * first, because the dummy is built from a template named in scene text. Its collider, marker ring
 * and the enemy-dead event are watched along the way.
 */
#include "app/setup.h"
#include "enemies/target_dummy.h"
#include "framework/event_manager.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"

#include <gtest/gtest.h>
#include <memory>

using namespace game;

namespace
{

TEST(TargetDummy, TakesHitsFallsWhenSpentAndStandsUpAgain)
{
    app::RegisterAllComponents();
    platform::World world;
    world.GetTrace().SetQuiet(true);
    auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
    ASSERT_TRUE(files.LoadBuildList());
    app::AddEngineServices(world, false);
    const char* scene = R"({"objects": [{"template": "TargetDummy", "name": "Dummy", "position": [0, 0, 5]}]})";
    ASSERT_TRUE(world.ReplaceScene([&](platform::World& w) { return files.BuildText(w, scene, "dummy.json"); }));
    world.StepFrames(1);
    auto* dummy = world.Find("/Dummy")->GetComponent<TargetDummy>();
    auto* collider = dummy->Object().GetComponent<platform::Collider>();
    platform::GameObject* marker = dummy->_marker.Get();
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->ActiveSelf());

    int deaths = 0;
    const ListenerTicket ticket = EventManager::OnEnemyDead.Subscribe([&deaths] { ++deaths; });
    dummy->Selected();
    EXPECT_TRUE(marker->ActiveSelf()) << "the ring shows while the weapon holds it";
    // Five hits of 1 leave a health of 1, so the dummy starts at 6 and the sixth hit fells it.
    for (int i = 0; i < 5; ++i)
    {
        dummy->Hit(1);
    }
    EXPECT_TRUE(dummy->IsAlive());
    EXPECT_FLOAT_EQ(dummy->Health(), 1);
    dummy->Hit(1);
    EXPECT_FALSE(dummy->IsAlive());
    EXPECT_FALSE(collider->Enabled()) << "the weapon no longer finds it";
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_EQ(deaths, 1);

    dummy->Hit(1);
    dummy->Selected();
    EXPECT_EQ(deaths, 1) << "hits on the ground do nothing";
    EXPECT_FALSE(marker->ActiveSelf());

    // 182 frames of 1/60 s is a little over three seconds, enough for the dummy to get up.
    world.StepFrames(60 * 3 + 2);
    EXPECT_TRUE(dummy->IsAlive());
    EXPECT_FLOAT_EQ(dummy->Health(), dummy->_maxHealth);
    EXPECT_TRUE(collider->Enabled());
    // The callback holds a reference to the local count, so it must not stay subscribed after the
    // test returns.
    EventManager::OnEnemyDead.Unsubscribe(ticket);
}

} // namespace
