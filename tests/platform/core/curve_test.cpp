/*
 * Checks a keyed curve on its own, by its values between and beyond its keys, and as a component
 * field read from scene JSON. For the second part the fixture registers a holder component, wraps
 * the given JSON in a one-object scene and returns the component that was built. Key times must
 * rise strictly, whether keys are set in code or read from text.
 */
#include "platform/core/curve.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace
{

class CurveHolder : public Component
{
public:
    Curve curve;
};

struct CurveFile : ::testing::Test
{
    void SetUp() override
    {
        // The scene text names the component and its field by string, so both must be registered
        // before Load builds anything.
        Registry::Instance().Register<CurveHolder>("CurveHolder").Field("curve", &CurveHolder::curve);
    }

    /// Builds a one-object scene whose CurveHolder reads `curveJson`; the holder, or null when it is missing.
    CurveHolder* Load(const std::string& curveJson)
    {
        // A new name each time: earlier loads stay in the world.
        const std::string name = "H" + std::to_string(++loads);
        const std::string text = R"({"objects": [{"name": ")" + name +
                                 R"(", "components": [{"type": "CurveHolder", "curve": )" + curveJson + "}]}]}";
        // Kept apart from the returned pointer, because the bad-curve test needs only this verdict
        // and the error list.
        ok = files.BuildText(world, text, "curve.json");
        GameObject* h = world.Find(name);
        return h ? h->GetComponent<CurveHolder>() : nullptr;
    }

    World world;
    SceneFiles files{GAME_ASSETS_DIR};
    bool ok = false;
    int loads = 0;
};

TEST(Curve, HoldsEndValuesOutsideItsKeysAndIsZeroWhenEmpty)
{
    EXPECT_EQ(Curve().Evaluate(5), 0);
    const Curve line = Curve::Line(10, 1, 20, 3);
    EXPECT_FLOAT_EQ(line.Evaluate(-100), 1);
    EXPECT_FLOAT_EQ(line.Evaluate(10), 1);
    // Halfway between the keys: 1 + (15 - 10) / (20 - 10) * (3 - 1) = 2.
    EXPECT_FLOAT_EQ(line.Evaluate(15), 2);
    EXPECT_FLOAT_EQ(line.Evaluate(20), 3);
    EXPECT_FLOAT_EQ(line.Evaluate(1e9f), 3);
}

TEST(Curve, FollowsHermiteSegmentsWithTheKeysTangents)
{
    Curve flat;
    // Flat tangents at both ends: the smooth step 3s² − 2s³.
    ASSERT_TRUE(flat.SetKeys({{0, 0, 0, 0}, {2, 4, 0, 0}}));
    EXPECT_FLOAT_EQ(flat.Evaluate(1), 2);
    // Time 0.5 in a segment of 2 is s = 0.25, and 3 * 0.0625 - 2 * 0.015625 = 0.15625 of the rise
    // of 4.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 4 * 0.15625f);

    // A steep start (out-tangent 8 over a segment of 2) overshoots the straight line early on.
    Curve steep;
    ASSERT_TRUE(steep.SetKeys({{0, 0, 0, 8}, {2, 4, 0, 0}}));
    const float s = 0.25f;
    // The tangent is scaled by the segment's length of 2. The value part gives 0.625 and the
    // tangent part 16 * 0.140625 = 2.25, so 2.875 in all, where a straight line would give 1.
    const float expected = 4 * (-2 * s * s * s + 3 * s * s) + 2 * 8 * (s * s * s - 2 * s * s + s);
    EXPECT_FLOAT_EQ(steep.Evaluate(0.5f), expected);
    EXPECT_GT(steep.Evaluate(0.5f), 1.0f);

    // Three keys: each segment uses its own pair of keys.
    Curve bend;
    ASSERT_TRUE(bend.SetKeys({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, -1, -1}}));
    EXPECT_FLOAT_EQ(bend.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(bend.Evaluate(1), 1);
    // The second segment starts upwards with slope 1 and ends falling with slope -1: about 1.06 at
    // 1.1 and 0.12 at 1.9.
    EXPECT_LT(bend.Evaluate(1.9f), bend.Evaluate(1.1f));
}

TEST(Curve, RefusesKeysOutOfOrder)
{
    Curve c = Curve::Line(0, 0, 1, 1);
    std::string error;
    // Equal times count as out of order too. The error numbers keys from zero, so key 1 is the
    // second one.
    EXPECT_FALSE(c.SetKeys({{1, 0, 0, 0}, {1, 2, 0, 0}}, &error));
    EXPECT_NE(error.find("key 1"), std::string::npos) << error;
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f) << "a refused set keeps the old keys";
}

TEST_F(CurveFile, ReadsEveryKeyShapeAndFillsMissingTangentsWithTheNeighboursSlope)
{
    CurveHolder* h = Load(R"([[0, 0], [100, 100], {"time": 200, "value": 100, "in": 0, "out": 0}])");
    ASSERT_TRUE(ok) << files.Errors().front();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->curve.Keys().size(), 3u);
    // The middle key's slope runs through its neighbours: (100 − 0) / (200 − 0).
    EXPECT_FLOAT_EQ(h->curve.Keys()[1].inTangent, 0.5f);
    // An end key has a single neighbour, so its slope is that of its segment: (100 - 0) / (100 -
    // 0).
    EXPECT_FLOAT_EQ(h->curve.Keys()[0].outTangent, 1.0f);
    EXPECT_FLOAT_EQ(h->curve.Evaluate(200), 100);

    CurveHolder* line = Load(R"({"keys": [[0, 0], [2000, 1000]]})");
    ASSERT_TRUE(ok);
    // Both tangents come out as 1000 / 2000 = 0.5, the slope of the line itself, so the cubic has
    // no bend.
    EXPECT_FLOAT_EQ(line->curve.Evaluate(500), 250) << "two bare keys make a straight line";
}

TEST_F(CurveFile, ABadCurveIsAnErrorNamingTheField)
{
    struct Case
    {
        const char* json;
        const char* why;
    };
    const Case cases[] = {
        {R"([[0, 0], [0, 1]])", "two keys at one time"},
        {R"([[0, 0, 1]])", "three numbers are neither shape"},
        {R"([{"time": 0}])", "a key object without a value"},
        {R"([{"time": 0, "value": 1, "slope": 2}])", "an unknown key member"},
        {R"(7)", "not a list"},
        {R"({"points": []})", "an object without keys"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Load(c.json);
        EXPECT_FALSE(ok);
        // Calling front() on an empty list is undefined, so this must stop the test first.
        ASSERT_FALSE(files.Errors().empty());
        // The closing quote in the searched text makes the field the end of the quoted name.
        EXPECT_NE(files.Errors().front().find("curve'"), std::string::npos) << files.Errors().front();
    }
}

} // namespace
