/*
 * Checks the life of a boss reward item: it hops out, rides to the player, shrinks, then stores
 * its unlock flag, raises the matching bus event and goes. Drop builds an item by hand in a bare
 * scene, and the tests step the clock to points around the 1.5 s unlock, reading the store, a
 * raise counter and an object reference. Other tests cut the run short with a scene change or a
 * quit, or take the player away. The last two build the item from scene text and from the shipped
 * template.
 */
#include "app/setup.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/flow_fixture.h"
#include "framework/save_keys.h"
#include "loot/equipmentcontroller.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace game;

namespace
{

/// Counts the raises of one bus event for as long as it lives.
class RaiseCounter
{
public:
    // The subscribed lambda holds this counter's address, so the counter must stay where it is. A
    // copy would share the ticket and unsubscribe it a second time, which is why copying is
    // deleted.
    explicit RaiseCounter(BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    // The events are statics that outlive a test. Without this, a raise in a later test would call
    // into a destroyed counter.
    ~RaiseCounter() { _event.Unsubscribe(_ticket); }
    RaiseCounter(const RaiseCounter&) = delete;
    RaiseCounter& operator=(const RaiseCounter&) = delete;
    int count = 0;

private:
    BusEvent& _event;
    ListenerTicket _ticket;
};

/// A scene with a game manager and a player at the origin, and an empty scene to leave for.
struct RewardItem : ::testing::Test, flowtest::FlowWorld
{
    RewardItem()
    {
        app::RegisterAllComponents();
        // Scene 0 runs Build, which fills player and manager; scene 1 is empty, so a test can
        // leave for it and find nothing there.
        scenes.builders = {[this](platform::World& w) { Build(w); }, [](platform::World&) {}};
        EXPECT_TRUE(world.LoadSceneNow(0));
    }

    void Build(platform::World& w)
    {
        player = &w.CreateObject("Player");
        manager = &w.CreateObject("Managers").AddComponent<EX_GameManager>();
        manager->player = player->Ref();
    }

    /// A reward item made by a boss standing at `at`, with one model per reward (both off).
    Equipmentcontroller& Drop(BossRewards reward, platform::Vec3 at = {4, 0, 3})
    {
        platform::GameObject& o = world.CreateObject("Reward");
        o.Xform().SetPosition(at);
        platform::GameObject& models = world.CreateObject("Models", &o);
        for (const char* name : {"Jetpack", "Laser"})
        {
            // Both models start off, so one that is found active later was switched on by the
            // item.
            world.CreateObject(name, &models).SetActive(false);
        }
        auto& item = o.AddComponent<Equipmentcontroller>();
        item.rewardParnet = models.Ref();
        // This needs rewardParnet in place: the first test reads which model shows straight after
        // Drop, before a frame has run.
        item.SetBossRewards(reward);
        return item;
    }

    platform::KeyValueStore& Store() { return world.Store(); }

    platform::GameObject* player = nullptr;
    EX_GameManager* manager = nullptr;
};

TEST_F(RewardItem, UnlocksItsEquipmentOnlyOnceItHasFlownIntoThePlayer)
{
    struct Case
    {
        BossRewards reward;
        std::string_view key;
        BusEvent* event;
        std::string_view model;
    };
    const Case cases[] = {
        {BossRewards::Laser, keys::LaserActive, &EventManager::OnLaserActive, "Laser"},
        {BossRewards::Jetpack, keys::JetPackActive, &EventManager::OnJetpackActive, "Jetpack"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key));
        // Both cases run in the same world, so what the first one stored is wiped before the
        // second.
        Store().DeleteAll();
        RaiseCounter raised(*c.event);
        Equipmentcontroller& item = Drop(c.reward);
        // The item destroys itself during the run, so the test keeps a reference, whose Get() then
        // gives null, and not the component's address.
        const platform::ObjectRef ref = item.Object().Ref();
        const platform::GameObject* models = item.rewardParnet.Get();
        ASSERT_NE(models, nullptr);
        EXPECT_TRUE(models->FindChild(c.model)->ActiveSelf()) << "its own model shows";
        EXPECT_FALSE(models->FindChild(c.model == "Laser" ? "Jetpack" : "Laser")->ActiveSelf());

        StepSeconds(0.5f);
        ASSERT_NE(ref.Get(), nullptr);
        // The direction of the hop is left open, so the test checks its length along the ground
        // and its height separately.
        const platform::Vec3 hop = ref.Get()->Xform().Position() - platform::Vec3(4, 0, 3);
        EXPECT_NEAR(glm::length(platform::Vec3(hop.x, 0, hop.z)), 1.5f, 0.05f) << "hops 1.5 units out";
        EXPECT_NEAR(hop.y, 0.0f, 0.05f) << "and lands at its own height";

        // The player walks off while the item waits and rides; the item follows it in.
        player->Xform().SetPosition({-2, 0, 1});
        StepSeconds(0.8f);
        ASSERT_NE(ref.Get(), nullptr);
        EXPECT_NEAR(glm::length(ref.Get()->Xform().Position() - platform::Vec3(-2, 1, 1)), 0.0f, 0.05f)
            << "it has reached one unit above the player's feet";
        EXPECT_EQ(Store().GetInt(c.key), 0) << "nothing is unlocked before it has shrunk";
        EXPECT_EQ(raised.count, 0);

        // 0.5 + 0.8 + 0.15 is 1.45 s, still short of the unlock; the next 0.1 s brings the clock
        // to 1.55 s and past it.
        StepSeconds(0.15f);
        EXPECT_EQ(Store().GetInt(c.key), 0);
        StepSeconds(0.1f);
        EXPECT_EQ(Store().GetInt(c.key), 1) << "1.5 s after it was made";
        EXPECT_EQ(raised.count, 1);
        EXPECT_EQ(ref.Get(), nullptr) << "the item is gone";
        // One more second shows that the event is not raised twice.
        StepSeconds(1);
        EXPECT_EQ(raised.count, 1);
        // The next case drops its item with the player back at the origin, as the first one did.
        player->Xform().SetPosition({0, 0, 0});
    }
}

TEST_F(RewardItem, LeavingTheSceneFirstUnlocksNothing)
{
    RaiseCounter raised(EventManager::OnLaserActive);
    Drop(BossRewards::Laser);
    // At 1.2 s the item still has 0.3 s to go, so the scene change catches it mid run.
    StepSeconds(1.2f);
    world.LoadScene(1);
    StepSeconds(1);
    EXPECT_EQ(Store().GetInt(keys::LaserActive), 0);
    EXPECT_EQ(raised.count, 0);
}

TEST_F(RewardItem, IsNotLostWhenTheGameClosesMidFlight)
{
    RaiseCounter raised(EventManager::OnJetpackActive);
    Drop(BossRewards::Jetpack);
    StepSeconds(0.7f);
    // Quitting at 0.7 s must grant the reward at once, unlike a scene change, which drops it.
    world.Quit();
    EXPECT_EQ(Store().GetInt(keys::JetPackActive), 1) << "the boss stays dead: its reward is kept";
    EXPECT_EQ(raised.count, 1);
}

TEST_F(RewardItem, WithNobodyToFlyToItStillUnlocks)
{
    // The reference is emptied before Drop, so the item finds nobody from its first frame on.
    manager->player = {};
    RaiseCounter raised(EventManager::OnLaserActive);
    const platform::ObjectRef ref = Drop(BossRewards::Laser).Object().Ref();
    // 1.3 s is less than the 1.5 s of a run with a player, so the unlock has to come sooner here.
    StepSeconds(1.3f);
    EXPECT_EQ(Store().GetInt(keys::LaserActive), 1) << "with nobody to fly to, it shrinks where it lies";
    EXPECT_EQ(raised.count, 1);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(RewardItemScene, AnUnknownRewardIsReportedWithItsFileObjectAndField)
{
    app::RegisterAllComponents();
    platform::World world;
    world.GetTrace().SetQuiet(true);
    platform::SceneFiles files(GAME_ASSETS_DIR);
    // BuildText returns false because of the value 7 but still builds both objects, which the last
    // two checks rely on.
    const bool ok = files.BuildText(world, R"({"objects": [
        {"name": "Drop", "components": [{"type": "Equipmentcontroller", "_bossRewards": 7}]},
        {"name": "Named", "components": [{"type": "Equipmentcontroller", "_bossRewards": "Laser"}]}]})",
                                    "rewards.json");
    EXPECT_FALSE(ok);
    ASSERT_EQ(files.Errors().size(), 1u);
    EXPECT_NE(files.Errors()[0].find("rewards.json"), std::string::npos) << files.Errors()[0];
    EXPECT_NE(files.Errors()[0].find("'Drop'"), std::string::npos) << files.Errors()[0];
    EXPECT_NE(files.Errors()[0].find("_bossRewards"), std::string::npos) << files.Errors()[0];
    // The refused value leaves the field at Jetpack, and the valid name in the next object is
    // taken as written.
    EXPECT_EQ(world.Find("/Drop")->GetComponent<Equipmentcontroller>()->GetBossRewards(), BossRewards::Jetpack);
    EXPECT_EQ(world.Find("/Named")->GetComponent<Equipmentcontroller>()->GetBossRewards(), BossRewards::Laser);
}

} // namespace

namespace
{

TEST_F(RewardItem, TheShippedItemShowsTheModelOfItsReward)
{
    platform::SceneFiles files(GAME_ASSETS_DIR);
    ASSERT_TRUE(files.LoadBuildList());
    platform::GameObject* tpl = files.Template(world, "BossReward");
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(files.Errors().empty()) << files.Errors().front();
    platform::GameObject& copy = world.Instantiate(*tpl);
    auto* item = copy.GetComponent<Equipmentcontroller>();
    ASSERT_NE(item, nullptr);
    item->SetBossRewards(BossRewards::Laser);
    EXPECT_TRUE(copy.FindChild("Models/Laser")->ActiveSelf());
    EXPECT_FALSE(copy.FindChild("Models/Jetpack")->ActiveSelf());
    // The copy runs on the same clock as a hand-made item, so 1.6 s is just past its unlock at 1.5
    // s.
    StepSeconds(1.6f);
    EXPECT_EQ(Store().GetInt(keys::LaserActive), 1);
}

} // namespace
