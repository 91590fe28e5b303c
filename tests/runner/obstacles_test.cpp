/*
 * Checks the things that get in the runner's way: plain obstacles, moving ones, side obstacles and
 * traps. The tests place an object in the world, set its public fields, step the clock and compare
 * positions, colliders and counters with times worked out by hand. Where a component reads its
 * settings on being enabled, its object is kept inactive until they are set.
 */
#include "runner/obstacle_movement.h"
#include "runner/obstacle_rl.h"
#include "runner/obstacles.h"
#include "runner/runner_fixture.h"
#include "runner/traps.h"

#include <cmath>

using namespace game;
using platform::Vec3;

namespace
{

class Obstacle : public runnertest::RunnerWorld
{
};

TEST_F(Obstacle, ItSinksAtItsLastTouchUnlessItNeverSinks)
{
    platform::GameObject& rock = Trigger("Rock", Vec3(2, 0, 5));
    auto& obstacle = rock.AddComponent<Obstacles>();
    auto& box = *rock.GetComponent<platform::BoxCollider>();
    for (int touch = 1; touch <= 3; ++touch)
    {
        SCOPED_TRACE(touch);
        obstacle.Interact();
        EXPECT_FALSE(box.Enabled()) << "off while the runner is in it";
        // The wait of 0.15 s is just longer than the 0.1 s pause, so the collider is back before
        // the next touch. After the third touch it must stay off while the rock sinks.
        StepSeconds(0.15f);
        EXPECT_EQ(box.Enabled(), touch < 3) << "back on 0.1 s later, off for good at the third";
    }
    StepSeconds(0.3f);
    EXPECT_NEAR(rock.Xform().Position().y, -5, 1e-4f);
    EXPECT_EQ(HitBuzzes(), 3);

    platform::GameObject& post = Trigger("Post", Vec3(-2, 0, 5));
    auto& sturdy = post.AddComponent<Obstacles>();
    sturdy.DestroyOnHit = false;
    // Five touches come with no time between them, more than the three that would sink a normal
    // obstacle. The collider must still come back, and the counter must stay at 0 because such an
    // obstacle does not count.
    for (int i = 0; i < 5; ++i)
    {
        sturdy.Interact();
    }
    StepSeconds(0.5f);
    EXPECT_TRUE(post.GetComponent<platform::BoxCollider>()->Enabled());
    EXPECT_EQ(post.Xform().Position().y, 0);
    EXPECT_EQ(HitBuzzes(), 8) << "every touch still buzzes";
    EXPECT_EQ(sturdy.HitCounter(), 0);
}

TEST_F(Obstacle, TheHitEffectPlaysAtTheRunnerHalfwayToTheObstacle)
{
    runner->Xform().SetPosition(Vec3(1, 0, 2));
    platform::GameObject& rock = Trigger("Rock", Vec3(3, 0, 6));
    rock.AddComponent<Obstacles>().Interact();
    platform::GameObject* effect = nullptr;
    // Only an active effect counts, since an inactive object of that name is not playing. The
    // check after the loop guards the dereference below it.
    for (platform::GameObject* root : world.Roots())
    {
        effect = root->Name() == "ObstacleHitParticle" && root->ActiveSelf() ? root : effect;
    }
    ASSERT_NE(effect, nullptr);
    // x is the runner's own 1, not the rock's 3; z is halfway, (2 + 6) / 2 = 4; y is 1 above the
    // ground both stand on.
    EXPECT_EQ(effect->Xform().Position(), Vec3(1, 1, 4));
}

TEST_F(Obstacle, SwingFractionRisesOverOneLegAndFallsBackOverTheNext)
{
    EXPECT_FLOAT_EQ(ObstacleMovement::SwingFraction(0, 2), 0);
    EXPECT_FLOAT_EQ(ObstacleMovement::SwingFraction(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(ObstacleMovement::SwingFraction(2, 2), 1);
    // With legs of 2 s, second 3 is halfway through the way back, so the fraction is 0.5 again; at
    // 4 it is back at the start.
    EXPECT_FLOAT_EQ(ObstacleMovement::SwingFraction(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(ObstacleMovement::SwingFraction(4, 2), 0);
    EXPECT_FLOAT_EQ(ObstacleMovement::SwingFraction(5, 0), 0) << "no leg time, no swing";
}

TEST_F(Obstacle, AZeroSwingTargetNeverMovesIt)
{
    platform::GameObject& o = Trigger("Still", Vec3(1, 0, 8));
    auto& m = o.AddComponent<ObstacleMovement>();
    // The target is left at its default, so the swing is switched on but has nowhere to go.
    m.hasIdleMovement = true;
    m.targetTime = 0.5f;
    StepSeconds(2);
    EXPECT_EQ(o.Xform().Position(), Vec3(1, 0, 8));
}

TEST_F(Obstacle, AHitObstacleTravelsItsDistanceThenStopsWhileItsSwingKeepsToX)
{
    platform::GameObject& o = Trigger("Cart", Vec3(0, 0, 10));
    o.SetActive(false);
    auto& m = o.AddComponent<ObstacleMovement>();
    m.hasIdleMovement = true;
    m.target = Vec3(2, 0, 1);
    m.targetTime = 1;
    m.hasHitMovement = true;
    m.movementDir = Vec3(0, 0, 4);
    m.movementSpeedZ = 2;
    o.SetActive(true);
    StepSeconds(0.5f);
    EXPECT_GT(o.Xform().Position().z, 10.2f) << "idle, the swing moves z too";
    m.Hit();
    // The swing has already carried the cart past 10.2 in z. Its travel still ends near 10 + 4 =
    // 14 and not 4 units beyond this point, so the distance counts from where the cart was placed.
    const float zAtHit = o.Xform().Position().z;
    // The extremes start outside the swing's range, so the first sample replaces both.
    float xMin = 10, xMax = -10;
    double doneAt = -1;
    // The 240 frames last 4 s, enough for the travel and for several 1 s legs of the swing in x.
    for (int i = 0; i < 240; ++i)
    {
        StepFrames(1);
        xMin = std::min(xMin, o.Xform().Position().x);
        xMax = std::max(xMax, o.Xform().Position().x);
        if (doneAt < 0 && m.IsDistanceComplete())
        {
            doneAt = world.Clock().time;
        }
    }
    const float z = o.Xform().Position().z;
    EXPECT_GT(z, 14.0f);
    EXPECT_LT(z, 14.2f) << "a little over 4 units forward, then it stops";
    // The time is the half second before the hit plus the remaining way at 2 units a second. From
    // z = 10.5, for example, that is 0.5 + 1.75 s.
    EXPECT_NEAR(doneAt, 0.5 + (14.0 - zAtHit) / 2.0 + 0.02, 0.1);
    EXPECT_LT(xMin, 0.2f);
    EXPECT_GT(xMax, 1.8f) << "its idle swing still moves x";
}

TEST_F(Obstacle, SideObstaclesShowTheChosenOneAndSlideItAcrossForEver)
{
    platform::GameObject& rail = world.CreateObject("Rail");
    rail.SetActive(false);
    rail.Xform().SetPosition(Vec3(0, 0, 20));
    auto& side = rail.AddComponent<ObstacleRL>();
    platform::GameObject& wall = world.CreateObject("Wall", &rail);
    platform::GameObject& spike = world.CreateObject("Spike", &rail);
    platform::GameObject& saw = world.CreateObject("Saw", &rail);
    side.WallObs = wall.Ref();
    side.SpikeObs = spike.Ref();
    side.SawObs = saw.Ref();
    side.Wall = false;
    side.Saw = true;
    rail.SetActive(true);
    EXPECT_EQ(side.SelectedObstacle(), &saw);
    EXPECT_FALSE(wall.ActiveSelf());
    EXPECT_FALSE(spike.ActiveSelf());
    EXPECT_TRUE(saw.ActiveSelf());
    const float start = saw.Xform().LocalPosition().x;
    // The obstacle may start on either side, so only the distance is fixed and the later checks
    // are relative to the start.
    EXPECT_EQ(std::fabs(start), 3);
    StepSeconds(1.0f + 4.0f);
    EXPECT_NEAR(saw.Xform().LocalPosition().x, -start, 1.5f) << "across within the delay and one crossing";
    StepSeconds(4.0f);
    EXPECT_NEAR(saw.Xform().LocalPosition().x, start, 1.5f) << "and back";
}

TEST_F(Obstacle, ATrapCyclesItsPhasesAndAnEmptyOneStaysStill)
{
    platform::GameObject& o = world.CreateObject("Hammer");
    o.SetActive(false);
    auto& trap = o.AddComponent<Traps>();
    // Phases start at 0.5, 1.0, 1.5, 2.0 and 2.5 s. The first check falls at 0.45 s and the later
    // ones 0.05 s after each start, so PhaseCount is the number of the phase now running, counted
    // from 1, and it wraps back to 1.
    trap.startDelay = 0.5f;
    Phase turn;
    turn.mode = mode::rotate;
    turn.vector = Vec3(0, 90, 0);
    turn.time = 0.25f;
    turn.easeType = platform::Ease::Linear;
    turn.delay = 0.25f;
    Phase slide;
    slide.mode = mode::move;
    slide.vector = Vec3(1, 0, 0);
    slide.time = 0.25f;
    slide.delay = 0.25f;
    trap.Phases = {turn, slide};
    o.SetActive(true);

    StepSeconds(0.45f);
    EXPECT_EQ(trap.PhaseCount(), 0) << "still in its start delay";
    StepSeconds(0.1f);
    EXPECT_EQ(trap.PhaseCount(), 1);
    // Each phase takes 0.25 s and pauses 0.25 s: rotate, move, rotate, move…
    const int expected[] = {2, 1, 2, 1};
    for (const int phase : expected)
    {
        StepSeconds(0.5f);
        EXPECT_EQ(trap.PhaseCount(), phase);
    }
    StepSeconds(0.3f);
    // At 2.85 s the third turn is over and the next move has not begun. Both moves went along +x
    // although the trap had turned in between, so a move does not follow the trap's own rotation.
    EXPECT_NEAR(o.Xform().Position().x, 2, 1e-3f) << "two moves done";
    // Adding 360 before the remainder brings an angle reported as -90 to 270.
    EXPECT_NEAR(std::fmod(o.Xform().EulerAngles().y + 360, 360), 270, 0.5f) << "three quarter turns";

    platform::GameObject& idle = world.CreateObject("Idle");
    idle.AddComponent<Traps>();
    StepSeconds(1);
    EXPECT_EQ(idle.Xform().Position(), Vec3(0));
    EXPECT_EQ(idle.GetComponent<Traps>()->PhaseCount(), 0);
}

TEST_F(Obstacle, AnExplodePhaseEndsTheTrapsLoop)
{
    platform::GameObject& o = world.CreateObject("Mine");
    o.SetActive(false);
    auto& trap = o.AddComponent<Traps>();
    Phase slide;
    slide.mode = mode::move;
    slide.vector = Vec3(0, 0, 1);
    slide.time = 0.1f;
    Phase boom;
    boom.mode = mode::explode;
    trap.Phases = {slide, boom};
    o.SetActive(true);
    StepSeconds(1);
    // The count stays at 2. Had the loop wrapped, the 0.1 s slide would have run again within the
    // second and pushed z past 1.
    EXPECT_EQ(trap.PhaseCount(), 2);
    EXPECT_NEAR(o.Xform().Position().z, 1, 1e-4f) << "moved once, then nothing more";
}

} // namespace
