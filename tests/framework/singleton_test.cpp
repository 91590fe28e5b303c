/*
 * Checks how the look-up behind game::Singleton finds, makes and gives up a manager. Instance()
 * takes no world: it answers for the current one, returns an active manager found in the scene,
 * and otherwise makes one on a persistent object named after kTypeName. A manager placed by a
 * scene therefore goes when that scene is replaced, while a made one lives through loads. After
 * Quit() the look-up gives null, and a new world has to begin without that state.
 */
#include "flow_fixture.h"
#include "framework/singleton.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

class ProbeManager : public game::Singleton<ProbeManager>
{
public:
    static constexpr std::string_view kTypeName = "ProbeManager";
};

class OtherManager : public game::Singleton<OtherManager>
{
public:
    static constexpr std::string_view kTypeName = "OtherManager";
};

ProbeManager& PlaceProbe(World& w, const char* objectName)
{
    return w.CreateObject(objectName).AddComponent<ProbeManager>();
}

class SingletonTest : public ::testing::Test, public flowtest::FlowWorld
{
};

TEST_F(SingletonTest, ManagerFoundInSceneIsLookedUpAgainAfterLoad)
{
    scenes.builders = {
        [](World& w) { PlaceProbe(w, "Managers A"); },
        [](World& w) { PlaceProbe(w, "Managers B"); },
    };
    ASSERT_TRUE(world.LoadSceneNow(0));
    ProbeManager* first = ProbeManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "Managers A");
    EXPECT_FALSE(first->Object().Persistent());
    EXPECT_EQ(ProbeManager::Instance(), first);

    // The load destroys the object behind first, so from here on that pointer must not be used;
    // the checks go by object name instead.
    ASSERT_TRUE(world.LoadSceneNow(1));
    ProbeManager* second = ProbeManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Object().Name(), "Managers B");
    EXPECT_EQ(world.Find("Managers A"), nullptr);
}

TEST_F(SingletonTest, ManagerCreatedByLookUpSurvivesLoads)
{
    scenes.builders = {
        [](World& w) { w.CreateObject("Ground"); },
        [](World& w) { w.CreateObject("Ground"); },
    };
    ASSERT_TRUE(world.LoadSceneNow(0));
    ProbeManager* made = ProbeManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Object().Name(), "ProbeManager (Singleton)");
    EXPECT_TRUE(made->Object().Persistent());

    ASSERT_TRUE(world.LoadSceneNow(1));
    world.StepFrames(2);
    EXPECT_EQ(ProbeManager::Instance(), made);
    EXPECT_NE(world.Find("ProbeManager (Singleton)"), nullptr);
}

TEST_F(SingletonTest, InactiveManagerIsNotFoundAndAnotherIsMade)
{
    ProbeManager& hidden = PlaceProbe(world, "Hidden");
    // The hidden manager stays in the world, so the look-up must pass over it and make a second
    // one.
    hidden.Object().SetActive(false);
    ProbeManager* found = ProbeManager::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, &hidden);
    EXPECT_EQ(found->Object().Name(), "ProbeManager (Singleton)");
}

TEST_F(SingletonTest, LookUpDuringShutdownReturnsNullWithWarning)
{
    // A manager has to exist before Quit(), because the warning checked below is about an instance
    // that was already destroyed.
    ASSERT_NE(ProbeManager::Instance(), nullptr);
    world.Quit();
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
    EXPECT_TRUE(LogHas("[Singleton] Instance 'ProbeManager' already destroyed. Returning null."));
    // A manager that never existed is not built while the application goes down either.
    EXPECT_EQ(OtherManager::Instance(), nullptr);
    EXPECT_EQ(world.Find("OtherManager (Singleton)"), nullptr);
}

TEST_F(SingletonTest, NewWorldStartsWithoutTheOldShutdownOrInstance)
{
    {
        World first;
        first.GetTrace().SetQuiet(true);
        ASSERT_NE(ProbeManager::Instance(), nullptr);
        first.Quit();
        ASSERT_EQ(ProbeManager::Instance(), nullptr);
    }
    // The fixture's own world is still alive here, so the look-up has to answer for the world made
    // last.
    World second;
    ProbeManager* fresh = ProbeManager::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(&fresh->GetWorld(), &second);
}

} // namespace
