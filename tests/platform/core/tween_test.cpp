/*
 * Drives a world's tween engine frame by frame and checks what the tweens write and how often
 * their callbacks run. A test starts tweens, steps the world at 60 frames a second, and compares
 * positions, scales, rotations or counts. A check made right after a call, with no step between,
 * shows what that call did at once. Loops that count callbacks reset the shared counter first,
 * because all cases of one test run in the same world. Positions and scales at the end of a tween
 * are compared exactly, since a tween must land on its end value and not merely near it. The ease
 * curves are checked last, without a world.
 */
#include "platform/core/tween.h"
#include "support/world_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace
{

// Googletest builds a new fixture for each test, so the callback count starts at zero every time.
class TweenTest : public WorldFixture
{
protected:
    TweenEngine& tweens = world.Tweens();
    int callbacks = 0;

    // The callback holds a pointer to the fixture and adds to one shared counter. It tells how
    // many tweens called back, not which ones; tests that need to know keep counters of their own.
    Callback Count()
    {
        return [this] { ++callbacks; };
    }
};

// Same rotation, whatever the sign of the quaternion.
bool SameRotation(const Quat& a, const Quat& b, float tolerance = 1e-4f)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and q and
    // -q are the same rotation, hence the inner abs. The default tolerance of 1e-4 lets through
    // about 1.6 degrees, 1e-6 about 0.16 degrees.
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < tolerance;
}

void ExpectNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Each case stops the same move halfway, through its handle or through its id. The cases also pin
// the default arguments: a plain Kill does not complete, and a plain Complete does call back.
TEST_F(TweenTest, KillDropsAndCompleteJumpsToTheEnd)
{
    enum class Op
    {
        HandleKill,
        HandleKillCompleting,
        HandleComplete,
        HandleCompleteSilently,
        KillById,
        KillByIdCompleting,
        CompleteById,
        CompleteByIdSilently,
    };
    struct Case
    {
        const char* why;
        Op op;
        bool atEnd;
        int callbacks;
    };
    const Case cases[] = {
        {"kill leaves the object where the tween had got to", Op::HandleKill, false, 0},
        {"kill with complete finishes first", Op::HandleKillCompleting, true, 1},
        {"complete jumps to the end and calls back", Op::HandleComplete, true, 1},
        {"complete without callback still lands on the end", Op::HandleCompleteSilently, true, 0},
        {"kill by id drops silently", Op::KillById, false, 0},
        {"kill by id with complete", Op::KillByIdCompleting, true, 1},
        {"complete by id", Op::CompleteById, true, 1},
        {"complete by id without callbacks", Op::CompleteByIdSilently, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        callbacks = 0;
        GameObject& o = MakeObject("Mover");
        // Linear easing makes half the time half the distance, so x is 5 after 0.5 of 1 second.
        // The id can be used again in the next case because this one leaves nothing running under
        // it.
        Tween t = tweens.Move(o.Xform(), Vec3(10, 0, 0), 1.0f).SetId("move").SetEase(Ease::Linear).OnComplete(Count());
        StepSeconds(0.5f);
        ASSERT_NEAR(o.Xform().Position().x, 5.0f, 1e-3f);
        switch (c.op)
        {
        case Op::HandleKill:
            t.Kill();
            break;
        case Op::HandleKillCompleting:
            t.Kill(true);
            break;
        case Op::HandleComplete:
            t.Complete();
            break;
        case Op::HandleCompleteSilently:
            t.Complete(false);
            break;
        case Op::KillById:
            // The count returned is the number of tweens ended, so 1 also shows that no earlier
            // case left one behind.
            EXPECT_EQ(tweens.Kill("move"), 1);
            break;
        case Op::KillByIdCompleting:
            EXPECT_EQ(tweens.Kill("move", true), 1);
            break;
        case Op::CompleteById:
            EXPECT_EQ(tweens.Complete("move"), 1);
            break;
        case Op::CompleteByIdSilently:
            EXPECT_EQ(tweens.Complete("move", false), 1);
            break;
        }
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(tweens.IsTweening("move"));
        const float x = o.Xform().Position().x;
        if (c.atEnd)
        {
            EXPECT_EQ(x, 10.0f);
        }
        else
        {
            EXPECT_NEAR(x, 5.0f, 1e-3f);
        }
        EXPECT_EQ(callbacks, c.callbacks);
        // The move had half a second left, so a tween still alive would have reached 10 within
        // this second.
        StepSeconds(1.0f);
        EXPECT_EQ(o.Xform().Position().x, x) << "nothing moves it after it ended";
        EXPECT_EQ(callbacks, c.callbacks) << "and the callback never runs again";
        t.Complete();
        EXPECT_EQ(callbacks, c.callbacks) << "completing a finished tween does nothing";
    }
}

// Ids group tweens of different kinds, lengths and targets; the third one here is a delay with no
// target at all.
TEST_F(TweenTest, CompleteByIdFinishesEveryTweenWithThatIdOnly)
{
    GameObject& a = MakeObject("A");
    GameObject& b = MakeObject("B");
    GameObject& c = MakeObject("C");
    tweens.MoveX(a.Xform(), 3, 1.0f).SetId("oxygen").OnComplete(Count());
    tweens.Scale(b.Xform(), 2, 2.0f).SetId("oxygen").OnComplete(Count());
    tweens.Delay(5.0f).SetId("oxygen").OnComplete(Count());
    int others = 0;
    tweens.MoveY(c.Xform(), 4, 1.0f).SetId("other").OnComplete([&] { ++others; });
    // These two differ only in the type of the id, a number and a text, and must be kept apart.
    tweens.Delay(1.0f).SetId(1).OnComplete([&] { ++others; });
    tweens.Delay(1.0f).SetId("1").OnComplete([&] { ++others; });
    StepFrames(3);

    EXPECT_EQ(tweens.Complete("oxygen"), 3);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(a.Xform().Position().x, 3.0f);
    EXPECT_EQ(b.Xform().LocalScale(), Vec3(2));
    EXPECT_EQ(tweens.Complete("oxygen"), 0) << "nothing is left under that id";

    EXPECT_EQ(tweens.Kill(1), 1) << "an integer id never matches the same digits as text";
    EXPECT_TRUE(tweens.IsTweening("1"));
    EXPECT_LT(c.Xform().Position().y, 4.0f);
    // With the three frames already played this passes one second, so the move of C and the delay
    // named "1" both finish. The delay with the number 1 was killed and adds nothing, which leaves
    // others at 2.
    StepSeconds(1.0f);
    EXPECT_EQ(c.Xform().Position().y, 4.0f);
    EXPECT_EQ(others, 2);
    EXPECT_EQ(callbacks, 3);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatObjectsTweens)
{
    GameObject& a = MakeObject("A");
    GameObject& b = MakeObject("B");
    tweens.Move(a.Xform(), Vec3(1, 2, 3), 1.0f).OnComplete(Count());
    tweens.Scale(a.Xform(), 3, 1.0f).OnComplete(Count());
    tweens.Move(b.Xform(), Vec3(5, 0, 0), 1.0f).OnComplete(Count());
    StepSeconds(0.5f);
    const Vec3 where = a.Xform().Position();

    // Both the move and the scale of A are dropped without calling back. The one callback counted
    // below comes from B.
    EXPECT_EQ(tweens.KillTarget(a.Ref()), 2);
    StepSeconds(1.0f);
    EXPECT_EQ(a.Xform().Position(), where);
    EXPECT_EQ(b.Xform().Position(), Vec3(5, 0, 0));
    EXPECT_EQ(callbacks, 1);

    // Killing an object's tweens does not bar it from new ones.
    tweens.Scale(a.Xform(), 4, 1.0f).OnComplete(Count());
    EXPECT_EQ(tweens.CompleteTarget(a.Ref()), 1);
    EXPECT_EQ(a.Xform().LocalScale(), Vec3(4));
    EXPECT_EQ(callbacks, 2);
}

// Durations turn into whole frames: 0.25 s of delay is 15 frames and 0.5 s is 30, so the second
// case ends on frame 45. Summing sixtieths in floating point can fall just short of the duration,
// and that must not cost an extra frame. A zero-length tween adds no frame after its delay: 0.1 s
// is 6 frames, and it ends on the sixth.
TEST_F(TweenTest, FinishesOnTheFrameItsTimeRunsOut)
{
    struct Case
    {
        const char* why;
        float duration;
        float delay;
        int frame;
    };
    const Case cases[] = {
        {"half a second is 30 frames at 60 Hz, not 31", 0.5f, 0, 30},
        {"a delay adds its own frames before the tween starts", 0.5f, 0.25f, 45},
        {"a zero-length tween finishes on the next frame, not when made", 0, 0, 1},
        {"a zero-length tween after a delay finishes when the delay ends", 0, 0.1f, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        callbacks = 0;
        tweens.Delay(c.duration).SetDelay(c.delay).OnComplete(Count());
        EXPECT_EQ(callbacks, 0);
        // Stops one frame short, so that both too early and too late would show. For the case that
        // ends on frame 1 this steps nothing.
        StepFrames(c.frame - 1);
        EXPECT_EQ(callbacks, 0);
        StepFrames(1);
        EXPECT_EQ(callbacks, 1);
    }
}

// Game time is 0.1 s at the freeze, 0.25 s at the second check and 1 s at the end. The 3 seconds
// between add nothing to it, except for the tween that ignores the time scale.
TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndDelays)
{
    GameObject& o = MakeObject("Mover");
    GameObject& ui = MakeObject("Ui");
    tweens.MoveX(o.Xform(), 6, 1.0f).SetEase(Ease::Linear).OnComplete(Count());
    tweens.MoveY(o.Xform(), 6, 0.5f).SetDelay(0.5f).OnComplete(Count());
    tweens.Delay(0.2f).OnComplete(Count());
    StepSeconds(0.1f);
    const Vec3 frozenAt = o.Xform().Position();
    EXPECT_NEAR(frozenAt.x, 0.6f, 1e-3f);

    world.Clock().timeScale = 0;
    tweens.Delay(0).OnComplete(Count());
    tweens.MoveX(ui.Xform(), 1, 0.5f).SetIgnoreTimeScale().OnComplete(Count());
    StepSeconds(3.0f);
    EXPECT_EQ(o.Xform().Position(), frozenAt);
    EXPECT_EQ(callbacks, 1) << "only the tween that ignores the time scale ran; even a zero-length one waits";
    EXPECT_EQ(ui.Xform().Position().x, 1.0f);

    world.Clock().timeScale = 1;
    StepSeconds(0.15f);
    EXPECT_NEAR(o.Xform().Position().x, 1.5f, 1e-3f) << "it resumes where it stood";
    EXPECT_EQ(o.Xform().Position().y, 0.0f) << "the delay resumes too: half a second of game time, not of real time";
    // At 0.25 s of game time the 0.2 s delay and the zero-length one have finished too, which
    // makes three with the one that ran during the freeze.
    EXPECT_EQ(callbacks, 3);
    StepSeconds(0.75f);
    // At 1 s both moves end together: one took the whole second, the other half a second of delay
    // and half a second of moving.
    EXPECT_EQ(o.Xform().Position(), Vec3(6, 6, 0));
    EXPECT_EQ(callbacks, 5);
}

// The object is moved by hand while both tweens still wait. Had they read their start when made,
// they would set out from 0 and ignore the new position.
TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds)
{
    GameObject& o = MakeObject("Mover");
    tweens.Move(o.Xform(), Vec3(10, 0, 1), 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    tweens.LocalMoveZ(o.Xform(), 2, 1.0f).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
    StepSeconds(0.25f);
    EXPECT_EQ(o.Xform().Position(), Vec3(0));
    o.Xform().SetPosition(Vec3(4, 0, 1));
    StepSeconds(0.75f);
    // Halfway, x has gone from 4 to 7 on its way to 10. The move keeps z at 1, while the relative
    // tween takes it from 1 towards 1 + 2 = 3 and stands at 2. That tween was made second, so its
    // z must be the one that stays.
    ExpectNear(Vec3(7, 0, 2), o.Xform().Position());
    StepSeconds(0.5f);
    EXPECT_EQ(o.Xform().Position(), Vec3(10, 0, 3)) << "the relative end is counted from the value read then";
}

TEST_F(TweenTest, SingleAxisMovesLeaveTheOtherAxesToOthers)
{
    // Timed waits are several moves along x on one transform at once, beside whatever else moves it.
    GameObject& o = MakeObject("Timer", Vec3(1, 1, 1));
    // A second move on the same axis does not replace the first: both run and both call back. At
    // the end z is still 1, since neither kind of move writes an axis it was not given.
    tweens.MoveX(o.Xform(), 0, 0.5f).OnComplete(Count());
    tweens.MoveX(o.Xform(), 0, 1.0f).OnComplete(Count());
    tweens.LocalMoveY(o.Xform(), 5, 1.0f);
    StepSeconds(0.5f);
    EXPECT_EQ(callbacks, 1);
    StepSeconds(0.5f);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(o.Xform().Position(), Vec3(0, 5, 1));
}

// One loop lasts a second, so times read as loops. At 1.25 s a yoyo is a quarter of the way back
// and the value is 1 - 0.25 = 0.75; at 2.25 s it goes forwards again and stands at 0.25. After an
// even number of yoyo loops it ends at the start value.
TEST_F(TweenTest, LoopsPlayTheirCountAndCallBackOnceAtTheEnd)
{
    struct Case
    {
        const char* why;
        int loops;
        LoopType type;
        float at;
        float valueAt;
        float end;
    };
    const Case cases[] = {
        {"restart begins each loop from the start again", 3, LoopType::Restart, 1.5f, 0.5f, 1.0f},
        {"a yoyo plays odd loops backwards", 2, LoopType::Yoyo, 1.25f, 0.75f, 0.0f},
        {"three yoyo loops end at the far end", 3, LoopType::Yoyo, 2.25f, 0.25f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        callbacks = 0;
        // Lies outside 0 to 1, so a setter that was not called cannot pass for a tween at its
        // start.
        float value = -1;
        tweens.Float(0, 1, 1.0f, [&value](float v) { value = v; })
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete(Count());
        StepSeconds(c.at);
        EXPECT_NEAR(value, c.valueAt, 1e-3f);
        EXPECT_EQ(callbacks, 0);
        // Plays exactly what is left of the loops, for example 3 - 1.5 = 1.5 s.
        StepSeconds(static_cast<float>(c.loops) - c.at);
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(callbacks, 1);
        StepSeconds(2.0f);
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(TweenTest, CompletingALoopedTweenLandsWhereItsLastLoopEnds)
{
    // The icon punch (scale up, two yoyo loops) is completed before each new punch: it must end at the old scale,
    // or every punch would grow the icon.
    GameObject& icon = MakeObject("Icon");
    tweens.Scale(icon.Xform(), 1.5f, 0.1f).SetLoops(2, LoopType::Yoyo).SetId("punch");
    // A loop of 0.1 s is six frames, so the icon is caught on its way up.
    StepFrames(3);
    EXPECT_GT(icon.Xform().LocalScale().x, 1.0f);
    tweens.Complete("punch");
    EXPECT_EQ(icon.Xform().LocalScale(), Vec3(1));

    float value = 0;
    // An endless tween has no last loop to land on. Completing it writes the target value and
    // calls back once, though the forty loops played before called back not at all.
    Tween forever =
        tweens.Float(0, 1, 0.5f, [&value](float v) { value = v; }).SetLoops(-1, LoopType::Yoyo).OnComplete(Count());
    StepSeconds(20.0f);
    EXPECT_TRUE(forever.IsActive()) << "-1 loops for ever";
    EXPECT_EQ(callbacks, 0);
    forever.Complete();
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(callbacks, 1);
}

// A relative rotation adds degrees, so 360 is a real turn: a quarter of the time faces right, half
// of it backwards. As an absolute rotation 360 is the same as 0 and nothing would move.
TEST_F(TweenTest, RelativeSpinTurnsAFullTurnAndAbsoluteTurnsTheShortWay)
{
    GameObject& coin = MakeObject("Coin");
    tweens.LocalRotate(coin.Xform(), Vec3(0, 360, 0), 1.0f).SetRelative().SetEase(Ease::Linear).OnComplete(Count());
    StepSeconds(0.25f);
    ExpectNear(kRight, coin.Xform().Forward());
    StepSeconds(0.25f);
    ExpectNear(-kForward, coin.Xform().Forward());
    StepSeconds(0.5f);
    EXPECT_EQ(callbacks, 1);
    ExpectNear(kForward, coin.Xform().Forward());
    EXPECT_TRUE(SameRotation(Quat(1, 0, 0, 0), coin.Xform().LocalRotation()));

    // From 350 to 10 degrees the short way is 20 degrees through 0, so halfway the head faces
    // forward. The long way round would have it facing backwards.
    GameObject& head = MakeObject("Head");
    head.Xform().SetEulerAngles(Vec3(0, 350, 0));
    tweens.Rotate(head.Xform(), Vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    StepSeconds(0.5f);
    ExpectNear(kForward, head.Xform().Forward());
    StepSeconds(0.5f);
    EXPECT_TRUE(SameRotation(EulerDegrees(Vec3(0, 10, 0)), head.Xform().Rotation()));
}

// Swings alternate out and back, so ten of them give five peaks. Elasticity decides how far a
// return swing passes the start: at 0 it stops there, at 1 it goes beyond. One swing alone could
// not come back, which is why a vibrato of 1 still gives two swings and one peak.
TEST_F(TweenTest, PunchSwingsAroundTheStartAndEndsExactlyThere)
{
    struct Case
    {
        const char* why;
        int vibrato;
        float elasticity;
        int peaks;
        bool overshoots;
    };
    const Case cases[] = {
        {"ten swings a second over a second: five out-swings", 10, 1.0f, 5, true},
        {"no elasticity: the return swings stop at the start", 10, 0.0f, 5, false},
        {"too few swings for the time: never fewer than two, out and back", 1, 0.0f, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        GameObject& o = MakeObject("Punched", Vec3(1, 2, 3));
        tweens.PunchPosition(o.Xform(), Vec3(0, 1, 0), 1.0f, c.vibrato, c.elasticity).SetEase(Ease::Linear);
        // Begins with the start height, so the first frame's rise has a sample before it.
        std::vector<float> ys{2.0f};
        for (int i = 0; i < 60; ++i)
        {
            StepFrames(1);
            ys.push_back(o.Xform().LocalPosition().y);
        }
        int peaks = 0;
        for (size_t i = 1; i + 1 < ys.size(); ++i)
        {
            // A peak rises from the sample before it and does not rise after it, so a flat top of
            // two equal samples counts once. The test against 2 leaves out high points at or below
            // the start.
            peaks += (ys[i] > ys[i - 1] && ys[i] >= ys[i + 1] && ys[i] > 2.0f) ? 1 : 0;
        }
        EXPECT_EQ(peaks, c.peaks);
        // The start at 2 plus the punch of 1. The tolerance is there because no frame has to fall
        // exactly on the top of a swing.
        EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), 3.0f, 0.02f) << "the first swing reaches the punch";
        const float lowest = *std::min_element(ys.begin(), ys.end());
        if (c.overshoots)
        {
            EXPECT_LT(lowest, 1.5f);
        }
        else
        {
            EXPECT_GE(lowest, 2.0f - 1e-5f);
        }
        EXPECT_EQ(o.Xform().LocalPosition(), Vec3(1, 2, 3));
    }

    GameObject& ore = MakeObject("Ore");
    // Scale and rotation start away from their defaults, so a punch that went back to 1 or to no
    // rotation, instead of to the start, would fail.
    ore.Xform().SetLocalScale(Vec3(2));
    ore.Xform().SetLocalEulerAngles(Vec3(10, 20, 30));
    const Quat rotation = ore.Xform().LocalRotation();
    tweens.PunchScale(ore.Xform(), Vec3(0.2f), 0.1f, 1, 0);
    tweens.PunchRotation(ore.Xform(), Vec3(0, 0, 15), 0.3f);
    StepFrames(3);
    EXPECT_GT(ore.Xform().LocalScale().x, 2.0f);
    // Longer than both punches, which take 6 and 18 frames.
    StepSeconds(0.5f);
    EXPECT_EQ(ore.Xform().LocalScale(), Vec3(2));
    EXPECT_TRUE(SameRotation(rotation, ore.Xform().LocalRotation(), 1e-6f));
}

// The directions of the swings are not known here, so the test checks bounds instead of positions.
// Without a fade every swing point is at least 1 from the start, which is why 0.99 serves as the
// lower limit late in the shake.
TEST_F(TweenTest, ShakeStaysWithinStrengthFadesAndEndsExactlyAtTheStart)
{
    struct Case
    {
        const char* why;
        bool fadeOut;
    };
    const Case cases[] = {{"fading out", true}, {"at full strength to the end", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        GameObject& wall = MakeObject("Wall", Vec3(5, 0, 0));
        const Vec3 strength(2, 0, 1);
        tweens.ShakePosition(wall.Xform(), 1.0f, strength, 20, 90, c.fadeOut).SetEase(Ease::Linear);
        // Twenty swings over 60 frames: a swing point every third frame. Each point is a unit direction in the
        // x-z plane scaled by (2, 0, 1), so it lies between 1 and 2 from the start times the fade.
        float early = 0;
        float late = 0;
        for (int i = 1; i <= 60; ++i)
        {
            StepFrames(1);
            const Vec3 offset = wall.Xform().LocalPosition() - Vec3(5, 0, 0);
            EXPECT_LE(std::abs(offset.x), strength.x + 1e-4f);
            EXPECT_LE(std::abs(offset.z), strength.z + 1e-4f);
            EXPECT_EQ(offset.y, 0.0f) << "an axis of no strength never shakes";
            // The two windows hold five swing points each: frames 3 to 15 and frames 42 to 54.
            // With the fade, at frame 40 a third of the strength is left, so the longest offset is
            // about 2 / 3 = 0.67, below the limit of 0.75. The last frames are left out because
            // the wall is then on its way back to the start.
            if (i <= 15)
            {
                early = std::max(early, glm::length(offset));
            }
            else if (i >= 40 && i <= 54)
            {
                late = std::max(late, glm::length(offset));
            }
        }
        EXPECT_GT(early, 0.99f);
        if (c.fadeOut)
        {
            EXPECT_LT(late, 0.75f) << "by two thirds of the way the swings are down to a third of the strength";
        }
        else
        {
            EXPECT_GT(late, 0.99f);
        }
        EXPECT_EQ(wall.Xform().LocalPosition(), Vec3(5, 0, 0));
    }

    GameObject& wall = MakeObject("Wall");
    wall.Xform().SetLocalEulerAngles(Vec3(0, 45, 0));
    const Quat rotation = wall.Xform().LocalRotation();
    tweens.ShakeRotation(wall.Xform(), 0.5f, Vec3(5), 40, 90, true);
    StepFrames(5);
    // The tolerance is much tighter than the default, about 0.05 degrees, so that even a small
    // tilt counts as a different rotation.
    EXPECT_FALSE(SameRotation(rotation, wall.Xform().LocalRotation(), 1e-7f));
    StepSeconds(0.5f);
    EXPECT_TRUE(SameRotation(rotation, wall.Xform().LocalRotation(), 1e-6f));
}

// The arc is a parabola laid over the straight path. With height 3, a quarter of the way gives 4 *
// 0.25 * 0.75 * 3 = 2.25 and halfway gives the full 3, while x and z advance evenly.
TEST_F(TweenTest, JumpFollowsThePathWithAnArcOnTop)
{
    GameObject& pickup = MakeObject("Pickup");
    tweens.Jump(pickup.Xform(), Vec3(4, 0, 2), 3, 1, 1.0f).SetEase(Ease::Linear).OnComplete(Count());
    StepSeconds(0.25f);
    ExpectNear(Vec3(1, 2.25f, 0.5f), pickup.Xform().Position());
    StepSeconds(0.25f);
    ExpectNear(Vec3(2, 3, 1), pickup.Xform().Position());
    StepSeconds(0.25f);
    ExpectNear(Vec3(3, 2.25f, 1.5f), pickup.Xform().Position());
    StepSeconds(0.25f);
    EXPECT_EQ(pickup.Xform().Position(), Vec3(4, 0, 2));
    EXPECT_EQ(callbacks, 1);

    // Local jumps hop in the parent's space, from one height to another, once per jump.
    GameObject& slot = MakeObject("Slot", Vec3(10, 10, 10));
    GameObject& gem = MakeObject("Gem", Vec3(10, 10, 10), &slot);
    // Two jumps in one second put the top of the first at 0.25 s. The straight path is then at 0.5
    // and the arc adds 1, so the gem is 1.5 above its parent at 10, which makes 11.5.
    tweens.LocalJump(gem.Xform(), Vec3(0, 2, 0), 1, 2, 1.0f).SetEase(Ease::Linear);
    StepSeconds(0.25f);
    ExpectNear(Vec3(10, 11.5f, 10), gem.Xform().Position());
    StepSeconds(0.25f);
    // Down on the straight path between the two jumps.
    ExpectNear(Vec3(10, 11, 10), gem.Xform().Position());
    StepSeconds(0.5f);
    EXPECT_EQ(gem.Xform().LocalPosition(), Vec3(0, 2, 0));
}

// The tween knows the value only through the two functions. Both lambdas hold references to
// locals, so the locals must live for as long as the tween runs.
TEST_F(TweenTest, CustomValueTweensReadAndWriteThroughTheirFunctions)
{
    Color colour(1, 0, 0, 1);
    GameObject& image = MakeObject("Image");
    tweens
        .To(
            image.Ref(), [&] { return colour; }, [&](const Vec4& c) { colour = c; }, Vec4(0, 0, 1, 0), 0.5f)
        .SetEase(Ease::InOutSine)
        .OnComplete(Count());
    StepSeconds(0.25f);
    EXPECT_NEAR(colour.x, 0.5f, 1e-3f);
    EXPECT_NEAR(colour.w, 0.5f, 1e-3f);
    StepSeconds(0.25f);
    EXPECT_EQ(colour, Color(0, 0, 1, 0));
    EXPECT_EQ(callbacks, 1);

    float fuel = 3;
    // When relative, the second number is an amount to add and not an end: 3 + 1 = 4.
    tweens.Float(3, 1, 1.0f, [&fuel](float v) { fuel = v; }).SetRelative().SetEase(Ease::InOutSine);
    StepSeconds(1.0f);
    EXPECT_EQ(fuel, 4.0f);
}

// An object can own tweens that do not touch it: the delay and the float are merely given its
// reference, and they stop with it just as the move does. None of them calls back.
TEST_F(TweenTest, FreedTargetStopsSilently)
{
    GameObject& doomed = MakeObject("Doomed");
    const ObjectRef ref = doomed.Ref();
    tweens.Move(doomed.Xform(), Vec3(3, 0, 0), 0.5f).SetId("gone").OnComplete(Count());
    tweens.Delay(0.5f, ref).OnComplete(Count());
    float value = 0;
    tweens
        .Float(
            0, 1, 0.5f, [&value](float v) { value = v; }, ref)
        .OnComplete(Count());
    StepFrames(2);
    world.Destroy(doomed);
    StepFrames(1);
    ASSERT_FALSE(ref);
    // Taken after the object is gone, so any later write by the float tween would show as a
    // difference.
    const float frozen = value;
    EXPECT_EQ(tweens.Complete("gone"), 0) << "a tween whose target is gone cannot complete";
    StepSeconds(1.0f);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(value, frozen);
    // Tweens with a dead target are removed, not just skipped.
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndCompleteOtherTweensAtOnce)
{
    // Steps and callbacks are counted apart, because a killed tween may do neither again, while a
    // completed one calls back once.
    int laterSteps = 0;
    int laterCallbacks = 0;
    // The first finishes on frame 6 and kills the second, which sits later in the same walk: it must not step
    // again that frame.
    tweens.Delay(0.1f).OnComplete([&] { tweens.Kill("later"); });
    tweens.Float(0, 1, 1.0f, [&laterSteps](float) { ++laterSteps; })
        .SetId("later")
        .OnComplete([&] { ++laterCallbacks; });
    // Five frames make five steps. On the sixth the delay finishes first and kills the other tween
    // before its turn, so the count stays at 5.
    StepFrames(5);
    EXPECT_EQ(laterSteps, 5);
    StepFrames(1);
    EXPECT_EQ(laterSteps, 5);
    EXPECT_EQ(laterCallbacks, 0);

    // Completing one that is later in the walk runs its callback once and it never steps again.
    int otherCallbacks = 0;
    int otherSteps = 0;
    tweens.Delay(0.1f).OnComplete([&] { tweens.Complete("other"); });
    tweens.Float(0, 1, 1.0f, [&otherSteps](float) { ++otherSteps; })
        .SetId("other")
        .OnComplete([&] { ++otherCallbacks; });
    StepFrames(6);
    // Read after the completion, so the final write that Complete makes is already in the count.
    const int stepsAtComplete = otherSteps;
    StepSeconds(2.0f);
    EXPECT_EQ(otherSteps, stepsAtComplete);
    EXPECT_EQ(otherCallbacks, 1);
}

TEST_F(TweenTest, CompletionCallbackMayKillOrRestartItsOwnId)
{
    // Every "playerColor" tween's callback kills that id: the first to finish takes the others with it, and no
    // callback runs twice.
    for (float d : {0.2f, 0.3f, 0.4f})
    {
        tweens.Delay(d)
            .SetId("playerColor")
            .OnComplete(
                [this]
                {
                    // This runs while its own tween is finishing, so the Kill below also names the
                    // tween whose callback is in progress. That must neither call back again nor
                    // disturb the end of it.
                    ++callbacks;
                    tweens.Kill("playerColor");
                });
    }
    StepSeconds(0.2f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(tweens.IsTweening("playerColor"));
    StepSeconds(1.0f);
    EXPECT_EQ(callbacks, 1);

    // A wait that starts itself again under the same id, completed from outside: the call completes the old one
    // only, and the new one keeps running.
    callbacks = 0;
    // A named type instead of a lambda, because the callback has to pass a copy of itself to the
    // tween it starts. Engine and count are pointers, so all copies work on the same ones.
    struct Restarter
    {
        TweenEngine* engine;
        int* count;
        void operator()() const
        {
            ++*count;
            engine->Delay(1.0f).SetId("timer").OnComplete(Restarter{engine, count});
        }
    };
    tweens.Delay(1.0f).SetId("timer").OnComplete(Restarter{&tweens, &callbacks});
    // The callback adds a new "timer" while this call is still going on. If the call went on to
    // complete that one too, each completion would start another and it would not end.
    EXPECT_EQ(tweens.Complete("timer"), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(tweens.IsTweening("timer"));
    StepSeconds(1.0f);
    EXPECT_EQ(callbacks, 2);
    // The second timer ended by itself and started a third, which is the one killed here.
    EXPECT_EQ(tweens.Kill("timer"), 1);
    EXPECT_FALSE(tweens.IsTweening("timer"));
}

TEST_F(TweenTest, CallbacksMayMakeManyTweensWhileTheWalkRuns)
{
    GameObject& o = MakeObject("Spawner");
    int made = 0;
    // Enough new tweens to grow the record pool from inside a callback and from inside a setter.
    tweens.Delay(0.1f).OnComplete(
        [&]
        {
            for (int i = 0; i < 600; ++i)
            {
                tweens.Delay(0.1f).OnComplete([&made] { ++made; });
            }
        });
    // The setter runs every frame, but makes its 600 tweens only the first time.
    bool grew = false;
    tweens.To(
        o.Ref(), [] { return Vec4(0); },
        [&](const Vec4&)
        {
            if (!grew)
            {
                grew = true;
                for (int i = 0; i < 600; ++i)
                {
                    tweens.Delay(0.1f).OnComplete([&made] { ++made; });
                }
            }
        },
        Vec4(1), 1.0f);
    // The setter made its delays on frame 1. Had they begun to count on that same frame, their six
    // frames would be over by now and made would be 600.
    StepFrames(6);
    EXPECT_EQ(made, 0) << "tweens made this frame start on the next";
    StepFrames(6);
    // The setter's delays end on frame 7. Those from the callback, made on frame 6, end on frame
    // 12.
    EXPECT_EQ(made, 1200);
    // What is left is the one-second tween with the setter, at frame 12 of 60.
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenTest, TweenMayKillOrCompleteItselfFromItsOwnSetter)
{
    GameObject& o = MakeObject("Self");
    // Declared before the tween exists so that the setter can refer to it. The setter uses it on
    // its third call, after the assignment below has been made.
    Tween self;
    int steps = 0;
    self = tweens
               .To(
                   o.Ref(), [] { return Vec4(0); },
                   [&](const Vec4&)
                   {
                       if (++steps == 3)
                       {
                           self.Kill();
                       }
                   },
                   Vec4(1), 1.0f)
               .OnComplete(Count());
    StepSeconds(1.0f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(callbacks, 0);

    steps = 0;
    self = tweens
               .To(
                   o.Ref(), [] { return Vec4(0); },
                   [&](const Vec4&)
                   {
                       // Complete writes the end value through this same setter, from inside this
                       // call. The nested call counts as 4, so the test for exactly 3 does not
                       // complete the tween again.
                       if (++steps == 3)
                       {
                           self.Complete();
                       }
                   },
                   Vec4(1), 1.0f)
               .OnComplete(Count());
    StepSeconds(1.0f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(steps, 4) << "three steps, then the final write of the completion";
}

// Once a tween has ended, its record may serve a new one. The old handle must then do nothing,
// even though the record it once named is in use again.
TEST_F(TweenTest, StaleHandleNeverTouchesTheTweenThatReusedItsRecord)
{
    Tween old = tweens.Delay(0).OnComplete(Count());
    StepFrames(1);
    EXPECT_EQ(callbacks, 1);
    Tween fresh = tweens.Delay(0.5f).OnComplete(Count());
    old.Kill();
    old.Complete();
    // If this reached the new tween, it would put its end off by ten seconds and the callback
    // count below would stay at 1.
    old.SetDelay(10);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    StepSeconds(0.5f);
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenTest, ClearDropsEverythingWithoutCallbacks)
{
    for (int i = 0; i < 10; ++i)
    {
        tweens.Delay(0.1f * static_cast<float>(i)).OnComplete(Count());
    }
    // The first delay has a length of 0, but it counts as active as well because no frame has been
    // stepped since it was made.
    EXPECT_EQ(tweens.ActiveCount(), 10);
    tweens.Clear();
    EXPECT_EQ(tweens.ActiveCount(), 0);
    // Outlasts the longest of the delays, 0.9 s.
    StepSeconds(2.0f);
    EXPECT_EQ(callbacks, 0);
}

// An ease may leave the range from 0 to 1 on its way, but must begin at 0 and end at 1. Slow
// starts are below one half at the middle, fast starts above it.
TEST(EaseTest, EveryEaseRunsFromZeroToOneOnItsSide)
{
    struct Case
    {
        Ease ease;
        int side; // -1: slow start (below the line at the middle), +1: fast start, 0: symmetric
        bool overshoots;
    };
    const Case cases[] = {
        {Ease::Linear, 0, false},     {Ease::InQuad, -1, false},  {Ease::OutQuad, 1, false},
        {Ease::InOutQuad, 0, false},  {Ease::InCubic, -1, false}, {Ease::OutCubic, 1, false},
        {Ease::InOutCubic, 0, false}, {Ease::InSine, -1, false},  {Ease::OutSine, 1, false},
        {Ease::InOutSine, 0, false},  {Ease::InBack, -1, true},   {Ease::OutBack, 1, true},
        {Ease::InOutBack, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, 0), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 1), 1.0f, 1e-6f);
        const float mid = EaseValue(c.ease, 0.5f);
        if (c.side == 0)
        {
            EXPECT_NEAR(mid, 0.5f, 1e-5f);
        }
        else
        {
            EXPECT_EQ(mid > 0.5f ? 1 : -1, c.side);
        }
        // Starting from 0 and 1 means only values outside that range move these bounds. The margin
        // of 0.01 used below keeps rounding errors from counting as an overshoot.
        float lo = 0;
        float hi = 1;
        for (int i = 0; i <= 100; ++i)
        {
            const float v = EaseValue(c.ease, static_cast<float>(i) / 100.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo < -0.01f || hi > 1.01f, c.overshoots);
    }
}

} // namespace
