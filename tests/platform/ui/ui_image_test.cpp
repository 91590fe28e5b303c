/*
 * Checks what a UI image adds to the draw list under its fill, sprite, aspect, alpha and tint
 * settings. The tests start from one shared fixture image, change its fields or call its setters,
 * rebuild the list through Draw and measure the result. Coordinates are window pixels with y
 * growing upward. Settings stay on the image from one loop case to the next, so a case has to set
 * whatever it depends on.
 */
#include "ui_fixture.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace
{

/// One image of 400 × 200 canvas units in the middle of a 540 × 960 window: 200 × 100 pixels at (170, 430).
class UiImageTest : public UiFixture
{
protected:
    // The UiFixture base is constructed before this initialiser runs, so MakeCanvas and MakeImage
    // already have a world to build in.
    UiImageTest() : image(MakeImage(MakeCanvas(), {0, 0}, {400, 200})) {}

    // Returns a reference to the list the UI keeps, so another call replaces what an earlier
    // result shows. Finish reading one result before drawing again.
    const DrawList& Draw()
    {
        ui.BuildDrawList();
        return ui.GetDrawList();
    }

    static constexpr float kArea = 200 * 100;
    const UiBox kRect{{170, 430}, {370, 530}};
    Image& image;
};

TEST_F(UiImageTest, LinearFillsCutFromTheirOrigin)
{
    struct Case
    {
        const char* why;
        FillMethod method;
        int origin;
        float amount;
        UiBox drawn;
    };
    const Case cases[] = {
        {"a quarter from the left", FillMethod::Horizontal, 0, 0.25f, {{170, 430}, {220, 530}}},
        {"a quarter from the right", FillMethod::Horizontal, 1, 0.25f, {{320, 430}, {370, 530}}},
        {"most of it from the bottom", FillMethod::Vertical, 0, 0.7f, {{170, 430}, {370, 500}}},
        {"a tenth from the top", FillMethod::Vertical, 1, 0.1f, {{170, 520}, {370, 530}}},
        {"amounts above 1 show it all", FillMethod::Horizontal, 0, 3.0f, {{170, 430}, {370, 530}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The fields are written directly, with no setter to announce the change, so the next Draw
        // has to pick them up by itself. The amount of 3 therefore has to be capped while drawing.
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillAmount = c.amount;
        const DrawList& list = Draw();
        const UiBox b = DrawnBounds(list);
        EXPECT_NEAR(b.min.x, c.drawn.min.x, 1e-3f);
        EXPECT_NEAR(b.min.y, c.drawn.min.y, 1e-3f);
        EXPECT_NEAR(b.max.x, c.drawn.max.x, 1e-3f);
        EXPECT_NEAR(b.max.y, c.drawn.max.y, 1e-3f);
        // Bounds alone would also match a shape with holes or overlaps; the area rules those out.
        // A quarter from the left is 50 × 100 = 5000 pixels².
        EXPECT_NEAR(DrawnArea(list), c.drawn.Size().x * c.drawn.Size().y, 1e-2f);
    }
    image.fillAmount = 0;
    EXPECT_TRUE(Draw().indices.empty()) << "an empty fill draws nothing";
    image.SetFillAmount(-2);
    EXPECT_FLOAT_EQ(image.FillAmount(), 0);
    // A lock bar of strength 0 shows 0 / 0: an empty bar, never NaN vertices.
    image.SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(image.FillAmount(), 0);
    // The direct write goes round the setter's clamp, so drawing needs its own guard against NaN.
    image.fillAmount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Draw().vertices.empty());
}

TEST_F(UiImageTest, RadialFillSweepsItsShareOfTheRectangle)
{
    image.fillMethod = FillMethod::Radial;
    image.fillOrigin = 2; // top
    // At multiples of an eighth the sweep meets a corner or an edge's middle, where its share of the area is exact.
    for (const float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f})
    {
        SCOPED_TRACE(amount);
        image.fillAmount = amount;
        // An eighth of 20000 is 2500: the triangle between centre, top middle and top corner, 100
        // × 50 / 2. A true 45° turn would cover only 50 × 50 / 2 = 1250, so the sweep is stretched
        // to the rectangle's shape.
        EXPECT_NEAR(DrawnArea(Draw()), kArea * amount, 1.0f);
    }
    // Between them the area grows with the amount.
    float last = 0;
    for (int i = 1; i <= 40; ++i)
    {
        image.fillAmount = static_cast<float>(i) / 40;
        const float area = DrawnArea(Draw());
        EXPECT_GT(area, last);
        last = area;
    }
}

TEST_F(UiImageTest, RadialFillTurnsTheWayItIsTold)
{
    image.fillMethod = FillMethod::Radial;
    image.fillAmount = 0.25f;
    const Vec2 c = kRect.Center();
    struct Case
    {
        const char* why;
        int origin;
        bool clockwise;
        Vec2 quadrant; // the sign of every drawn point's offset from the centre (0: either)
    };
    const Case cases[] = {
        {"from the top clockwise: the top-right quarter", 2, true, {1, 1}},
        {"from the top counter-clockwise: the top-left quarter", 2, false, {-1, 1}},
        {"from the bottom clockwise: the bottom-left quarter", 0, true, {-1, -1}},
        {"from the right clockwise: the bottom-right quarter", 1, true, {1, -1}},
        {"from the left clockwise: the top-left quarter", 3, true, {-1, 1}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.why);
        image.fillOrigin = k.origin;
        image.fillClockwise = k.clockwise;
        const DrawList& list = Draw();
        // With no vertices the loop below would check nothing and pass.
        ASSERT_FALSE(list.vertices.empty());
        for (const auto& v : list.vertices)
        {
            const Vec2 d = v.position - c;
            // Multiplying by the expected sign makes the permitted side positive on both axes. The
            // small tolerance admits vertices lying on the centre lines themselves.
            EXPECT_GE(d.x * k.quadrant.x, -1e-3f);
            EXPECT_GE(d.y * k.quadrant.y, -1e-3f);
        }
        EXPECT_NEAR(DrawnArea(list), kArea / 4, 1.0f);
    }
}

TEST_F(UiImageTest, RoundedRectangleKeepsItsCornersAndFillsLikeAnyImage)
{
    image.sprite = Sprite::RoundedRect;
    image.cornerRadius = 40; // 20 pixels
    const DrawList& list = Draw();
    EXPECT_EQ(list.indices.size(), 9u * 6) << "nine slices";
    EXPECT_NEAR(DrawnArea(list), kArea, 1e-2f);
    // The bottom-left slice is the corner: 20 × 20 pixels mapped to a quarter of the sprite's painted cell.
    const auto& v = list.vertices;
    // Vertices 0 and 2 are opposite corners of the first quad, so their difference is the slice's
    // full width and height.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 20, 1e-3f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, 20, 1e-3f);
    const float cellUv = (UiAtlas::kCell - 2 * UiAtlas::kCellPadding) / static_cast<float>(UiAtlas::kSize);
    EXPECT_NEAR(std::abs(v[2].uv.x - v[0].uv.x), cellUv / 2, 1e-5f);

    image.cornerRadius = 1000;
    EXPECT_NEAR(DrawnArea(Draw()), kArea, 1e-2f) << "a radius past half the height is capped, never inverted";

    image.cornerRadius = 40;
    image.fillMethod = FillMethod::Horizontal;
    image.fillAmount = 0.5f;
    EXPECT_NEAR(DrawnArea(Draw()), kArea / 2, 1e-2f);
    // Half of the 200 pixel width, counted from the left edge: 170 + 100 = 270. The cut goes
    // through the middle slices, not through a plain quad.
    EXPECT_NEAR(DrawnBounds(Draw()).max.x, 270, 1e-3f);
}

TEST_F(UiImageTest, PreservedAspectCentresTheSpriteAndAlphaZeroDrawsNothing)
{
    image.sprite = Sprite::Gem;
    image.preserveAspect = true;
    const UiBox b = DrawnBounds(Draw());
    // The gem is square, so the 100 pixel height limits it and the 200 pixel width is left half
    // empty.
    EXPECT_NEAR(b.Size().x, 100, 1e-3f);
    EXPECT_NEAR(b.Size().y, 100, 1e-3f);
    EXPECT_NEAR(b.Center().x, 270, 1e-3f);

    image.SetAlpha(0);
    EXPECT_TRUE(Draw().indices.empty());
    // Skipping the drawing must not take the image out of hit testing.
    EXPECT_EQ(ui.RaycastAt({270, 480}), &image);
}

TEST_F(UiImageTest, ColourAndControlTintMultiply)
{
    image.color = Color(1, 0.5f, 0.25f, 0.8f);
    image.SetStateTint(Color(0.5f, 0.5f, 0.5f, 0.5f));
    const DrawList& list = Draw();
    ASSERT_EQ(list.vertices.size(), 4u);
    // Exact comparison works here because every channel is halved, which a float does without
    // rounding: 0.8 becomes 0.4.
    EXPECT_EQ(list.vertices[0].color, Color(0.5f, 0.25f, 0.125f, 0.4f));
    EXPECT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].image, &ui.Atlas().Image());
}

} // namespace
