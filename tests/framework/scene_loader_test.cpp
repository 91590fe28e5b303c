#include "flow_fixture.h"
#include "framework/audio_manager.h"
#include "framework/register.h"
#include "framework/scene_loader.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/render/render.h"
#include "platform/ui/register.h"

#include <gtest/gtest.h>

using namespace platform;
using game::SceneLoader;

namespace
{

class SceneLoaderTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    void SetUp() override
    {
        scenes.builders = {
            [](World& w) { w.CreateObject("Loader").AddComponent<SceneLoader>(); },
            [](World& w) { w.CreateObject("Dome"); },
            [](World& w) { w.CreateObject("Outside"); },
        };
    }
    /// Opens the boot scene and runs the frame in which its load request is served.
    void Boot()
    {
        ASSERT_TRUE(world.LoadSceneNow(0));
        world.StepFrames(1);
    }
};

TEST_F(SceneLoaderTest, OpensTheStoredSceneAndClearsAppQuit)
{
    struct Case
    {
        const char* why;
        bool store;
        int stored;
        int expected;
    };
    const Case cases[] = {
        {"nothing stored opens scene 1", false, 0, 1},
        {"a stored index opens that scene", true, 2, 2},
        {"the boot scene itself is not a place to resume", true, 0, 1},
        {"an index past the build list falls back", true, 3, 1},
        {"a negative index falls back", true, -4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        flowtest::FlowWorld fresh;
        fresh.scenes.builders = scenes.builders;
        if (c.store)
        {
            fresh.world.Store().SetInt("SceneIndex", c.stored);
        }
        fresh.world.Store().SetInt("appQuit", 1);
        ASSERT_TRUE(fresh.world.LoadSceneNow(0));
        fresh.world.StepFrames(1);
        EXPECT_EQ(fresh.world.ActiveSceneIndex(), c.expected);
        EXPECT_EQ(fresh.world.Store().GetInt("appQuit", -1), 0);
        // The stored value is left as it was.
        EXPECT_EQ(fresh.world.Store().All().count("SceneIndex"), c.store ? 1u : 0u);
    }
}

TEST_F(SceneLoaderTest, LoaderSurvivesTheLoadItMakes)
{
    Boot();
    ASSERT_EQ(world.ActiveSceneIndex(), 1);
    SceneLoader* loader = SceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->Object().Persistent());
    EXPECT_NE(world.Find("Dome"), nullptr);
    // It loads once: later frames stay in the scene.
    world.StepFrames(3);
    EXPECT_EQ(world.LoadHistory(), (std::vector<int>{0, 1}));
}

TEST_F(SceneLoaderTest, BootSceneOpenedAgainKeepsOneLoaderAndResumes)
{
    Boot();
    SceneLoader* loader = SceneLoader::Instance();
    world.Store().SetInt("SceneIndex", 2);
    world.Store().SetInt("appQuit", 1);
    // The home button.
    world.LoadScene(0);
    world.StepFrames(2);
    EXPECT_EQ(world.LoadHistory(), (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(SceneLoader::Instance(), loader);
    std::vector<SceneLoader*> loaders;
    world.FindObjectsOfType(loaders);
    EXPECT_EQ(loaders.size(), 1u);
    // Only the application's start replays the opening camera move.
    EXPECT_EQ(world.Store().GetInt("appQuit", 0), 1);
}

TEST(BootScene, HoldsTheLoaderAtBuildIndexZero)
{
    // The boot scene's camera and title card are render and UI components.
    platform::RegisterRenderComponents();
    platform::RegisterUiComponents();
    framework::RegisterComponents();
    World world;
    world.GetTrace().SetQuiet(true);
    world.AddService(AudioSystem::Create(world, false));
    SceneFiles files(GAME_ASSETS_DIR);
    ASSERT_TRUE(files.LoadBuildList());
    world.SetSceneSource(&files);
    ASSERT_TRUE(world.LoadSceneNow(0)) << (files.Errors().empty() ? "" : files.Errors().front());
    ASSERT_NE(SceneLoader::Instance(), nullptr);
    world.StepFrames(1);
    EXPECT_EQ(world.ActiveSceneIndex(), 1);
    // The boot scene is the first of every run, so the one audio manager starts there and plays on in every scene.
    game::AudioManager* audio = game::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->Object().Persistent());
    EXPECT_FALSE(audio->sounds.empty());
}

} // namespace
