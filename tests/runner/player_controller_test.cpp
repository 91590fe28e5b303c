/*
 * Checks how the runner moves, steers, shoots and reacts to what it touches. The tests start play,
 * feed keys or a finger to the input and step frames, then read the body's velocity, the runner's
 * position and the shared game state. Input is fed between steps, so each press, drag or release
 * needs at least one frame to be noticed. Loops that wait for an event also stop at a clock time,
 * so a missed event fails the test instead of hanging it.
 */
#include "framework/cheat_manager.h"
#include "runner/obstacles.h"
#include "runner/platforms.h"
#include "runner/runner_fixture.h"

#include <cmath>

using namespace game;
using platform::Vec3;

namespace
{

class RunnerMovement : public runnertest::RunnerWorld
{
protected:
    /// Active copies of the bullet in the scene.
    int BulletsOut()
    {
        int n = 0;
        for (platform::GameObject* root : world.Roots())
        {
            // The comparison adds 1 or 0, so copies that are switched off are left out.
            n += root->Name() == "Bullet" && root->ActiveSelf();
        }
        return n;
    }
};

TEST_F(RunnerMovement, OutsidePlayItNeitherRunsNorShootsButTheSKeyStillTogglesTheBody)
{
    StepSeconds(2);
    EXPECT_EQ(runner->Xform().Position(), Vec3(0));
    EXPECT_EQ(BulletsOut(), 0);
    EXPECT_EQ(controller->ShootTimer(), 0.5f) << "the gun does not even warm up";

    // One press spans a frame with the key down and a frame with it up. The body must toggle once
    // for the whole press, or it would end up where it started.
    world.GetInput().FeedKey(platform::Key::S, true);
    StepFrames(1);
    world.GetInput().FeedKey(platform::Key::S, false);
    StepFrames(1);
    EXPECT_TRUE(body->isKinematic);

    Play();
    StepSeconds(1);
    EXPECT_EQ(runner->Xform().Position().z, 0) << "a kinematic body does not move";
    world.GetInput().FeedKey(platform::Key::S, true);
    StepFrames(1);
    world.GetInput().FeedKey(platform::Key::S, false);
    StepSeconds(1);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_GT(runner->Xform().Position().z, 6.0f);
}

TEST_F(RunnerMovement, WithNoFingerItRunsStraightAtItsSpeedAndKeepsToTheTrack)
{
    controller->runSpeed = 8;
    // A leftover sideways speed, near the edge of the track, would carry the runner off if it were
    // not cleared on the first frame.
    body->velocity = Vec3(5, 0, 0);
    runner->Xform().SetPosition(Vec3(3.9f, 0, 0));
    Play();
    StepFrames(1);
    EXPECT_EQ(body->velocity.x, 0) << "lifting the finger stops the sideways drift at once off the conveyors";
    EXPECT_EQ(body->velocity.z, 8);
    StepSeconds(2);
    // 8 units a second for 2 s is 16; the margin takes in the extra frame stepped above.
    EXPECT_NEAR(runner->Xform().Position().z, 16, 0.4f);
    EXPECT_LE(runner->Xform().Position().x, controller->clampValue);

    // Pushed off the track, the runner is put back on its edge.
    runner->Xform().SetPosition(Vec3(-9, 0, runner->Xform().Position().z));
    StepFrames(1);
    EXPECT_EQ(runner->Xform().Position().x, -controller->clampValue);
}

TEST_F(RunnerMovement, TheTestPanelsSpeedModeDoublesTheForwardSpeed)
{
    auto& cheats = world.CreateObject("Cheats").AddComponent<CheatManager>();
    Play();
    StepFrames(2);
    EXPECT_EQ(body->velocity.z, controller->runSpeed);
    // The same call switches the mode on and off again, and the speed follows on the next frame.
    cheats.SetSpeedMode();
    StepFrames(1);
    EXPECT_EQ(body->velocity.z, 2 * controller->runSpeed);
    cheats.SetSpeedMode();
    StepFrames(1);
    EXPECT_EQ(body->velocity.z, controller->runSpeed);
}

TEST_F(RunnerMovement, DraggingSteersTowardsTheDragScaledTwiceBySensitivity)
{
    controller->currentSpeedSideways = 0.5f;
    Play();
    StepFrames(1);
    world.GetInput().FeedPointerDown({270, 300});
    // This frame registers the finger at 270, so that the moves after it count as a drag.
    StepFrames(1);
    // The sideways speed approaches its target step by step, so it takes a run of equal drags
    // before it can be compared with 2.
    for (int i = 0; i < 40; ++i)
    {
        world.GetInput().FeedPointerMove({270.0f + 8.0f * static_cast<float>(i + 1), 300});
        StepFrames(1);
    }
    // 8 px a frame × 0.5 × 0.5: the sideways speed settles at 2 units a second.
    EXPECT_NEAR(body->velocity.x, 2.0f, 0.01f);
    // Delta holds the drag after the first scaling only: 8 × 0.5 = 4. The second 0.5 is applied on
    // the way to the velocity.
    EXPECT_NEAR(controller->Delta().x, 4.0f, 1e-4f);
    world.GetInput().FeedPointerUp();
    StepFrames(2);
    EXPECT_EQ(body->velocity.x, 0);
}

TEST_F(RunnerMovement, ConveyorsSetTheForwardFactorAndTheSidewaysPush)
{
    struct Case
    {
        PlatformStates state;
        // f is the expected forward factor and s the expected sideways push. Backward and forward
        // strips change only the first, left and right ones only the second: 12 × 2 = 24 with the
        // sign of the direction.
        float f, s;
        const char* why;
    };
    // slowFactor 0.7, boostFactor 1.5, RLPlatformSpeed 12 and a conveyor factor of 2.
    const Case cases[] = {
        {PlatformStates::none, 1, 0, "off every conveyor nothing changes"},
        {PlatformStates::backward, 0.35f, 0, "a stronger backward strip slows more: 0.7 / 2"},
        {PlatformStates::forward, 3, 0, "a stronger forward strip boosts more: 1.5 × 2"},
        {PlatformStates::left, 1, -24, "left pushes towards −x"},
        {PlatformStates::right, 1, 24, "right pushes towards +x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_FLOAT_EQ(PlayerController::ForwardFactor(c.state, 0.7f, 1.5f, 2), c.f);
        EXPECT_FLOAT_EQ(PlayerController::SidewaysPush(c.state, 12, 2), c.s);
    }
}

TEST_F(RunnerMovement, ARightConveyorPushesTheIdleRunnerAndLeavingItEndsThePush)
{
    platform::GameObject& strip = Trigger("Strip", Vec3(0, 0, 6), Vec3(9, 1, 6));
    strip.SetTag("Platform");
    auto& conveyor = strip.AddComponent<Platforms>();
    conveyor.PlatformType = PlatformTypes::right;
    conveyor.speedFactor = 0.5f;
    Play();
    // The wait steps frame by frame to stop on the first frame on the strip, before any push has
    // had time to build up.
    while (controller->platformState == PlatformStates::none && world.Clock().time < 3)
    {
        StepFrames(1);
    }
    ASSERT_EQ(controller->platformState, PlatformStates::right);
    EXPECT_EQ(controller->currentPlatformFactor, 0.5f);
    // With no finger down the sideways speed restarts from 0 every frame and takes one 14 × dt step towards the
    // push (12 × 0.5): the strip drifts the runner gently.
    for (int i = 0; i < 10; ++i)
    {
        StepFrames(1);
        // One step gives 6 × 14 / 60 = 1.4 units a second, and it stays there on all ten frames
        // because nothing is carried over.
        EXPECT_NEAR(body->velocity.x, 6.0f * 14.0f / 60.0f, 1e-3f);
    }
    // A finger held still lets the push build up to its whole strength.
    world.GetInput().FeedPointerDown({270, 300});
    // With the finger down each frame closes 14 / 60 of the remaining gap. After 25 frames about
    // 0.1% of it is left, well inside the margin.
    StepFrames(25);
    EXPECT_NEAR(body->velocity.x, 6.0f, 0.05f);
    world.GetInput().FeedPointerUp();
    // The strip lies around z = 6, so by z = 10 the runner has left it and both the state and the
    // factor must be back to neutral.
    while (runner->Xform().Position().z < 10 && world.Clock().time < 6)
    {
        StepFrames(1);
    }
    EXPECT_EQ(controller->platformState, PlatformStates::none);
    EXPECT_EQ(controller->currentPlatformFactor, 1);
}

TEST_F(RunnerMovement, AFireRateOfTwoShootsFirstAfterAQuarterSecondThenEveryHalfSecond)
{
    Store().SetFloat("BaseRate", 2);
    // The long range keeps earlier bullets flying, so the count of active ones equals the number
    // of shots.
    Store().SetFloat("BaseRange", 1000);
    Play();
    // Shots are due at 0.25, 0.75 and 1.25 s. The checks fall at 0.2, 0.3, 0.7, 0.8 and 1.3 s, on
    // both sides of the first two.
    StepSeconds(0.2f);
    EXPECT_EQ(BulletsOut(), 0);
    StepSeconds(0.1f);
    EXPECT_EQ(BulletsOut(), 1) << "0.5 / 2 s";
    StepSeconds(0.4f);
    EXPECT_EQ(BulletsOut(), 1);
    StepSeconds(0.1f);
    EXPECT_EQ(BulletsOut(), 2) << "0.25 + 0.5 s";
    StepSeconds(0.5f);
    EXPECT_EQ(BulletsOut(), 3);
}

TEST_F(RunnerMovement, AMoneyBlockCountsOnlyOnceItsWallHasLetItGo)
{
    platform::GameObject& wall = world.CreateObject("Wall");
    wall.Xform().SetPosition(Vec3(0, 0, 4));
    platform::GameObject& block = Trigger("Money", Vec3(0, 0, 4), Vec3(1, 1, 1));
    block.SetTag("FinMoney");
    // Hanging under the wall is what sets this block apart from the loose one, which carries the
    // same tag but has no parent.
    block.SetParent(&wall, true);
    platform::GameObject& loose = Trigger("Loose Money", Vec3(0, 0, 8), Vec3(1, 1, 1));
    loose.SetTag("FinMoney");
    Play();
    // By now the runner has passed the wall at z = 4 but has not reached the loose block at z = 8.
    StepSeconds(0.75f);
    EXPECT_TRUE(block.ActiveSelf()) << "still resting on its standing wall";
    EXPECT_EQ(ledger->InGameMoney, 0);
    StepSeconds(0.5f);
    EXPECT_FALSE(loose.ActiveSelf());
    EXPECT_EQ(ledger->InGameMoney, 25);
    EXPECT_EQ(InUse(moneyEffect), 1);
    StepSeconds(1);
    EXPECT_EQ(ledger->InGameMoney, 25) << "collected once";
}

TEST_F(RunnerMovement, TheEndTriggerStopsTheRunnerCountsTheLevelAndWinsASecondLater)
{
    platform::GameObject& end = Trigger("End", Vec3(0, 0, 2), Vec3(9, 3, 1));
    end.SetTag("End");
    Play();
    // Reaching the trigger makes the body kinematic, which marks the moment from which the delay
    // is measured.
    while (!body->isKinematic && world.Clock().time < 2)
    {
        StepFrames(1);
    }
    ASSERT_TRUE(body->isKinematic);
    const double reached = world.Clock().time;
    EXPECT_FALSE(end.GetComponent<platform::BoxCollider>()->Enabled());
    // The fallback of -1 differs from both the assumed 1 and the stored 2, so a counter that was
    // never written cannot pass.
    EXPECT_EQ(Store().GetInt("EndCounter", -1), 2) << "absent reads as 1; the first finished level stores 2";
    StepSeconds(0.9f);
    // The checks at 0.9 and 1.05 s bracket the one second between stopping and winning.
    EXPECT_EQ(game->state, STATE::Play);
    StepSeconds(0.15f);
    EXPECT_EQ(game->state, STATE::Win);
    EXPECT_NEAR(world.Clock().time - reached, 1.0, 0.1);
}

TEST_F(RunnerMovement, RunningIntoAnObstacleShowsItsHitAndTheRunnerStumblesThenRecovers)
{
    platform::GameObject& rock = Trigger("Rock", Vec3(0, 0, 3));
    auto& obstacle = rock.AddComponent<Obstacles>();
    // The rock stays standing and its collider comes back shortly after the touch, so this also
    // shows that passing through does not count twice.
    obstacle.DestroyOnHit = false;
    Play();
    // The lowest speed is tracked on every frame because the stumble is over before the loop's 1.5
    // s end.
    float slowest = 100;
    for (int i = 0; i < 90; ++i)
    {
        StepFrames(1);
        slowest = std::min(slowest, body->velocity.z);
    }
    EXPECT_EQ(HitBuzzes(), 1) << "one touch while running through";
    EXPECT_EQ(InUse(hitEffect), 1);
    EXPECT_LT(slowest, 0.5f * controller->runSpeed);
    EXPECT_FALSE(controller->ObstacleHit);
    // The comparison is exact: recovery has to finish at runSpeed itself and not just come close
    // to it.
    EXPECT_EQ(body->velocity.z, controller->runSpeed) << "back to full speed";
}

} // namespace
