/*
 * Checks the timed waits and the component that owns them. TimedWait starts a tween in the world's
 * tween list, with the time manager's object as its target when there is one, so a wait obeys
 * timeScale and can be ended by id or by target. The fixture makes one EX_TimeManager before each
 * test and steps game time by hand.
 */
#include "flow_fixture.h"
#include "framework/ex_time_manager.h"
#include "platform/core/tween.h"

#include <gtest/gtest.h>

using namespace platform;
using game::EX_TimeManager;
using game::TimedWait;

namespace
{

class TimeManagerTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    void SetUp() override { tm = &world.CreateObject("Time").AddComponent<EX_TimeManager>(); }
    EX_TimeManager* tm = nullptr;
};

TEST_F(TimeManagerTest, CreationFixesTheFrameRateAndTheInstance)
{
    // SetUp has already made a manager that set the rate, so it is changed to 30 here to show that
    // the second one sets 60 again.
    world.Clock().targetFrameRate = 30;
    auto& second = world.CreateObject("Time 2").AddComponent<EX_TimeManager>();
    EXPECT_EQ(world.Clock().targetFrameRate, 60);
    EXPECT_EQ(EX_TimeManager::Instance(), &second);
}

TEST_F(TimeManagerTest, WaitRunsItsActionAfterItsSeconds)
{
    int done = 0;
    TimedWait(1.0f, [&done] { ++done; });
    StepSeconds(0.9f);
    EXPECT_EQ(done, 0);
    StepSeconds(0.2f);
    EXPECT_EQ(done, 1);
    StepSeconds(2);
    EXPECT_EQ(done, 1);
}

TEST_F(TimeManagerTest, TimeScaleZeroFreezesEveryWait)
{
    int done = 0;
    TimedWait(0.5f, [&done] { ++done; });
    TimedWait(
        1.0f, [&done] { done += 10; }, "OxygenTimer");
    // Only scaled time counts: 0.25 + 0.35 = 0.6 s passes the first wait, and a further 0.5 s
    // makes 1.1 s and passes the second, so done goes from 1 to 11.
    StepSeconds(0.25f);
    world.Clock().timeScale = 0;
    StepSeconds(30);
    EXPECT_EQ(done, 0);
    world.Clock().timeScale = 1;
    StepSeconds(0.35f);
    EXPECT_EQ(done, 1);
    StepSeconds(0.5f);
    EXPECT_EQ(done, 11);
}

TEST_F(TimeManagerTest, WaitsAreKilledOrCompletedByTheirId)
{
    int oxygen = 0;
    int other = 0;
    TimedWait(
        1.0f, [&oxygen] { ++oxygen; }, "OxygenTimer");
    TimedWait(
        1.0f, [&oxygen] { ++oxygen; }, "OxygenTimer");
    TimedWait(1.0f, [&other] { ++other; });
    EXPECT_EQ(world.Tweens().Kill("OxygenTimer"), 2);
    StepSeconds(1.5f);
    EXPECT_EQ(oxygen, 0);
    EXPECT_EQ(other, 1);

    TimedWait(
        1.0f, [&oxygen] { ++oxygen; }, 7);
    // Complete runs the action at once, without time passing, whereas Kill above dropped it.
    world.Tweens().Complete(7);
    EXPECT_EQ(oxygen, 1);
}

TEST_F(TimeManagerTest, WaitsTargetTheTimeManager)
{
    int done = 0;
    TimedWait(1.0f, [&done] { ++done; });
    TimedWait(2.0f, [&done] { ++done; });
    EXPECT_EQ(world.Tweens().KillTarget(tm->Object().Ref()), 2);
    StepSeconds(3);
    EXPECT_EQ(done, 0);
}

TEST_F(TimeManagerTest, WaitWithoutATimeManagerStillRuns)
{
    world.Destroy(tm->Object());
    world.StepFrames(1);
    ASSERT_EQ(EX_TimeManager::Instance(), nullptr);
    int done = 0;
    TimedWait(
        0.5f, [&done] { ++done; }, "late");
    StepSeconds(0.6f);
    EXPECT_EQ(done, 1);
}

} // namespace
