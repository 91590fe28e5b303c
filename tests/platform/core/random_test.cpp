// The world's one random source: bounds that hold at the edges of float and int, and a seed that fixes every
// chance the world takes (a shake's path here), so that a replay or a scripted run draws what the original drew.

#include "platform/core/random.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace
{

TEST(Random, FloatRangesStayHalfOpenEvenWhereFloatsAreCoarse)
{
    struct Case
    {
        const char* why;
        float lo, hi;
    };
    const Case cases[] = {
        {"the unit interval", 0, 1},
        {"negative to positive", -3, 2},
        {"a span of two floats at 2^24: lo + span * 0.99... rounds to hi itself", 16777216.0f, 16777218.0f},
        {"a tiny span far from zero", 1000.0f, 1000.0001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Random random(3);
        bool sawUpperHalf = false;
        for (int i = 0; i < 20000; ++i)
        {
            const float v = random.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            sawUpperHalf |= v > c.lo + (c.hi - c.lo) * 0.5f;
        }
        EXPECT_TRUE(sawUpperHalf || c.hi - c.lo <= 2) << "draws spread over the range";
    }
    Random random(3);
    EXPECT_EQ(random.Range(5, 5), 5.0f) << "an empty range gives its low end";
    EXPECT_EQ(random.Range(5, -1), 5.0f);
}

TEST(Random, IntRangesReachBothEndsAndNothingBeyond)
{
    struct Case
    {
        const char* why;
        int lo, hi;
    };
    const Case cases[] = {
        {"a coin", 0, 1},
        {"a die around zero", -3, 3},
        {"the whole int range: the span does not fit an int", INT_MIN, INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Random random(11);
        bool sawLo = false, sawHi = false, sawNegative = false, sawPositive = false;
        for (int i = 0; i < 20000; ++i)
        {
            const int v = random.RangeInclusive(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            sawLo |= v == c.lo;
            sawHi |= v == c.hi;
            sawNegative |= v < 0;
            sawPositive |= v > 0;
        }
        if (static_cast<long long>(c.hi) - c.lo < 100)
        {
            EXPECT_TRUE(sawLo && sawHi) << "both ends are drawn";
        }
        else
        {
            EXPECT_TRUE(sawNegative && sawPositive) << "the whole range is drawn, not only its top half";
        }
    }
    Random random(11);
    EXPECT_EQ(random.RangeInclusive(4, 4), 4);
    EXPECT_EQ(random.RangeInclusive(4, -4), 4);
}

// The path a shake takes in a world seeded with `seed`, sampled every frame.
std::vector<Vec3> ShakePath(uint64_t seed, bool reseedAfterAShake = false)
{
    World world;
    world.GetRandom().Reseed(seed);
    GameObject& crate = world.CreateObject("Crate");
    if (reseedAfterAShake)
    {
        // A first shake draws from the source; reseeding puts the source back where a fresh world starts.
        world.Tweens().ShakePosition(crate.Xform(), 0.1f, Vec3(1), 30);
        world.StepFrames(10);
        world.GetRandom().Reseed(seed);
    }
    world.Tweens().ShakePosition(crate.Xform(), 0.5f, Vec3(1, 0.5f, 1), 30);
    std::vector<Vec3> path;
    for (int i = 0; i < 30; ++i)
    {
        world.StepFrames(1);
        path.push_back(crate.Xform().LocalPosition());
    }
    return path;
}

TEST(Random, TheWorldsSeedFixesEveryShake)
{
    EXPECT_EQ(ShakePath(1), ShakePath(1)) << "two worlds with one seed shake alike";
    EXPECT_NE(ShakePath(1), ShakePath(2)) << "another seed, another shake";
    EXPECT_EQ(ShakePath(7, true), ShakePath(7)) << "a reseed restarts the sequence";

    World world;
    EXPECT_EQ(world.GetRandom().Seed(), Random::kDefaultSeed) << "a world nobody seeds is seeded all the same";
    EXPECT_EQ(ShakePath(Random::kDefaultSeed), ShakePath(Random::kDefaultSeed, true));
}

} // namespace
