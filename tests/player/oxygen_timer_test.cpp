/*
 * Follows the oxygen countdown from a full tank to the reload that ends the run, mostly by raising
 * the start and stop events directly instead of walking. The amount falls only while counting is
 * on and the state is Play, and the label, its colour and the widget's scale reflect it. Reaching
 * zero sets GameOver and starts a timed chain: a delay, the empty event with the panel and fade,
 * then a scene load. Other events can cancel that chain. Several tests rely on exact step lengths,
 * so changing a delay in the timer means redoing their sums.
 */
#include "platform/core/locale.h"
#include "player/player_fixture.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace game;

namespace
{

class Oxygen : public playertest::PlayerScene
{
protected:
    // The separators are set for the whole process, so a decimal comma left behind would change
    // the labels expected by later tests.
    void TearDown() override { platform::ResetDeviceNumberSeparators(); }
    const std::string& Shown() const { return oxygenLabel->Text(); }
    int LoadCount() const { return static_cast<int>(world.LoadHistory().size()); }
};

TEST_F(Oxygen, TheTankStartsFullAndWaitsForTheFirstMove)
{
    Open();
    EXPECT_EQ(Shown(), "14.0");
    StepSeconds(3);
    EXPECT_EQ(Shown(), "14.0");
    EXPECT_FALSE(oxygen->IsCounting());

    world.Store().SetInt("IncOxygenLevel", 3);
    // The upgrade level takes effect when a scene starts, hence the reload. The timer is then
    // looked up again because the fixture's pointer belongs to the scene that was replaced. 14 + 2
    // × 3 gives the 20 expected.
    ASSERT_TRUE(world.LoadSceneNow(1));
    StepFrames(1);
    EXPECT_EQ(world.FindObjectOfType<OxygenTimer>()->oxygen(), 20.0f) << "14 + 2 per upgrade level";
}

TEST_F(Oxygen, TheFigureUsesTheDevicesDecimalMark)
{
    platform::SetDeviceNumberSeparators({',', "."});
    Open();
    EXPECT_EQ(Shown(), "14,0");
    EventManager::OnPlayerStartMove.Raise();
    StepSeconds(0.5f);
    EXPECT_EQ(Shown(), "13,5") << "the same one-decimal format as the shop's labels";
}

TEST_F(Oxygen, CountsFromTheFirstMoveFreezesOnStopAndInPauseAndResumes)
{
    Open();
    EventManager::OnPlayerStartMove.Raise();
    StepSeconds(1);
    EXPECT_NEAR(oxygen->oxygen(), 13.0f, 1e-3f);
    EXPECT_EQ(Shown(), "13.0");

    // Stop and Pause halt the countdown in different ways. Stop needs a new start event to go on,
    // while Pause leaves counting switched on and resumes as soon as the state is Play again.
    EventManager::OnPlayerStopMove.Raise();
    StepSeconds(2);
    EXPECT_NEAR(oxygen->oxygen(), 13.0f, 1e-3f) << "a jetpack flight keeps the amount";
    EventManager::OnPlayerStartMove.Raise();
    StepSeconds(1);
    EXPECT_NEAR(oxygen->oxygen(), 12.0f, 1e-3f);

    Manager().state = STATE::Pause;
    StepSeconds(1);
    EXPECT_NEAR(oxygen->oxygen(), 12.0f, 1e-3f);
    EXPECT_TRUE(oxygen->IsCounting()) << "Pause holds the countdown without stopping it";
    Manager().state = STATE::Play;
    StepSeconds(0.5f);
    EXPECT_NEAR(oxygen->oxygen(), 11.5f, 1e-3f);
}

TEST_F(Oxygen, TheWarningStartsAtExactlyFiveSeconds)
{
    Open();
    EventManager::OnPlayerStartMove.Raise();
    // Frozen time: the amount stays exactly where it is set while the countdown runs its frame.
    world.Clock().timeScale = 0;
    struct Case
    {
        float amount;
        bool warns;
    };
    // One normal frame takes about 0.017 off, which would carry 5.0001 below the limit and blur
    // the boundary. With time frozen, the two amounts fall on either side of it.
    for (const Case c : {Case{5.0001f, false}, Case{5.0f, true}})
    {
        SCOPED_TRACE(c.amount);
        // The colour is put back to white so that each case starts from a known one.
        oxygenLabel->SetColor(platform::Color(1));
        oxygen->SetOxygen(c.amount);
        StepFrames(1);
        const platform::Color shown = oxygenLabel->color;
        // Either warning colour counts, as the blink may be in either half of its cycle.
        const bool warned = shown == platform::Color(1, 0, 0, 1) || shown == platform::Color(0, 0, 0, 1);
        EXPECT_EQ(warned, c.warns);
        if (!c.warns)
        {
            EXPECT_EQ(shown, platform::Color(1)) << "above 5 the figure keeps its colour";
            EXPECT_EQ(oxygenWidget->Xform().LocalScale(), platform::Vec3(1));
        }
    }
}

TEST_F(Oxygen, LowOxygenBlinksRedAndBlackAndThrobs)
{
    Open();
    oxygen->SetOxygen(4.9f);
    EventManager::OnPlayerStartMove.Raise();
    int red = 0;
    int black = 0;
    float biggest = 1;
    // Sixty frames make one second, or two blink cycles with about 15 red frames each. The margin
    // of 3 allows for where the cycle begins, while the sum must be exactly 60, so no frame may
    // show a third colour.
    for (int i = 0; i < 60; ++i)
    {
        StepFrames(1);
        red += oxygenLabel->color == platform::Color(1, 0, 0, 1);
        black += oxygenLabel->color == platform::Color(0, 0, 0, 1);
        biggest = std::max(biggest, oxygenWidget->Xform().LocalScale().x);
    }
    // Red for half of each half-second cycle.
    EXPECT_NEAR(red, 30, 3);
    EXPECT_EQ(red + black, 60);
    EXPECT_GT(biggest, 1.02f);
    EXPECT_LT(biggest, 1.3f);
}

TEST_F(Oxygen, AnEmptyTankEndsTheRunOnceAndReloadsTheStoredScene)
{
    const std::string tracePath = ::testing::TempDir() + "oxygen_trace.jsonl";
    ASSERT_TRUE(world.GetTrace().Open(tracePath));
    world.Store().SetInt("SceneIndex", 2);
    Open();
    playertest::RaiseCounter empty(EventManager::OnOxygenEmpty);
    // 0.05 seconds last three frames at 60 per second, and the fourth makes sure the tank has run
    // dry. The amount must stop at exactly 0 and not go below.
    oxygen->SetOxygen(0.05f);
    EventManager::OnPlayerStartMove.Raise();
    StepFrames(4);
    EXPECT_EQ(Manager().state, STATE::GameOver);
    EXPECT_EQ(Shown(), "0.0");
    EXPECT_EQ(oxygen->oxygen(), 0.0f);

    // Counted from here, the event is still out at 0.4 seconds and has come by 0.6. The load is
    // still out at 2.3 and has come by 2.6.
    StepSeconds(0.4f);
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(oxygenWidget->ActiveSelf());
    StepSeconds(0.2f);
    EXPECT_EQ(empty.count, 1);
    EXPECT_FALSE(oxygenWidget->ActiveSelf()) << "the widget is hidden";
    EXPECT_TRUE(oxygenPanel->ActiveSelf());
    EXPECT_TRUE(fade->Object().ActiveSelf());
    StepSeconds(0.5f);
    EXPECT_NEAR(fade->Alpha(), 0.5f, 1e-3f);

    const int loadsBefore = LoadCount();
    StepSeconds(1.2f);
    EXPECT_EQ(LoadCount(), loadsBefore) << "the fade to black is still running";
    EXPECT_GT(fade->Alpha(), 0.9f);
    StepSeconds(0.3f);
    ASSERT_EQ(LoadCount(), loadsBefore + 1);
    EXPECT_EQ(world.LoadHistory().back(), 2);
    EXPECT_EQ(empty.count, 1);

    // Pointing the trace at a second file ends the writing to the first, which can then be read
    // back complete.
    world.GetTrace().Open(::testing::TempDir() + "oxygen_trace_closed.jsonl");
    std::ifstream in(tracePath);
    int gameOvers = 0;
    for (std::string line; std::getline(in, line);)
    {
        gameOvers += line.find("\"state\":\"GameOver\"") != std::string::npos;
    }
    // The game over must be entered once, even though the tank stays at zero for many frames.
    EXPECT_EQ(gameOvers, 1);
    std::remove(tracePath.c_str());
}

TEST_F(Oxygen, AStoredSceneThatNamesNoPlayableSceneReloadsTheFirstOne)
{
    // Below the range, just above it and negative: each falls back to scene 1, while the test
    // before this one shows that a stored 2 is used as it is.
    for (int stored : {0, 3, -4})
    {
        SCOPED_TRACE(stored);
        world.Store().SetInt("SceneIndex", stored);
        Open();
        oxygen->SetOxygen(0.01f);
        EventManager::OnPlayerStartMove.Raise();
        StepSeconds(3.2f);
        EXPECT_EQ(world.LoadHistory().back(), 1);
    }
}

TEST_F(Oxygen, BossAreaDomeAndDeathCloseTheTimerEvenDuringTheEmptyDelay)
{
    for (BusEvent* e :
         {&EventManager::OnPlayerEnterBossArea, &EventManager::OnPlayerEnterDome, &EventManager::OnPlayerDead})
    {
        SCOPED_TRACE(std::string(e->Name()));
        Open();
        // Half a second of counting leaves 1.0, so the 2 seconds stepped after the event would
        // empty the tank if the timer were still running.
        oxygen->SetOxygen(1.5f);
        EventManager::OnPlayerStartMove.Raise();
        StepSeconds(0.5f);
        e->Raise();
        EXPECT_FALSE(oxygenWidget->ActiveSelf());
        const float left = oxygen->oxygen();
        // Long enough to have run dry, short of the death sequence's own reload.
        StepSeconds(2);
        EXPECT_EQ(oxygen->oxygen(), left) << "the amount never reaches zero";
        if (e != &EventManager::OnPlayerDead)
        {
            EXPECT_EQ(Manager().state, STATE::Play) << "no GameOver from the closed tank";
        }

        // The second half raises the same event later, when the tank is already empty and the
        // delayed steps are waiting to run.
        Open();
        playertest::RaiseCounter empty(EventManager::OnOxygenEmpty);
        const int loads = static_cast<int>(world.LoadHistory().size());
        oxygen->SetOxygen(0.01f);
        EventManager::OnPlayerStartMove.Raise();
        StepFrames(3);
        ASSERT_EQ(Manager().state, STATE::GameOver);
        e->Raise();
        StepSeconds(2);
        EXPECT_FALSE(oxygenPanel->ActiveSelf()) << "the empty-tank steps were killed";
        // Four seconds in all outlast the 2.6 or so that the empty-tank chain needs for its
        // reload, so a chain that had survived would show up in the counts.
        StepSeconds(2);
        // A death during the delay leaves only the death sequence: one OnOxygenEmpty and one reload, its own.
        const bool death = e == &EventManager::OnPlayerDead;
        EXPECT_EQ(empty.count, death ? 1 : 0);
        EXPECT_EQ(static_cast<int>(world.LoadHistory().size()), loads + (death ? 1 : 0));
    }
}

TEST_F(Oxygen, SlowMotionStretchesTheTank)
{
    Open();
    EventManager::OnPlayerStartMove.Raise();
    world.Clock().timeScale = 0.25f;
    // Frames are counted here because they measure real time: 240 of them at a time scale of 0.25
    // make one second of game time, so 14 falls to 13.
    world.StepFrames(240); // four seconds of real time
    EXPECT_NEAR(oxygen->oxygen(), 13.0f, 1e-3f);
}

} // namespace
