/*
 * Runs the UI tweens on real images, labels, rectangles and sliders and checks the values they
 * leave behind. Each test starts a tween through a free function, steps the fixture's time, and
 * reads the component back; the world's tween list is used to kill, complete or count them.
 * Besides normal endings the tests cover a stopped clock, a destroyed target and an end value
 * outside the slider's range.
 */
#include "platform/ui/tweens.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

class UiTweenTest : public UiFixture
{
protected:
    // The canvas is a reference, so it has to be bound here; the base fixture is already built and
    // can make it.
    UiTweenTest() : canvas(MakeCanvas()) {}
    GameObject& canvas;
};

TEST_F(UiTweenTest, FadesReachTheirEndOnGameTime)
{
    Image& image = MakeImage(canvas, {0, 0}, {100, 100});
    image.color = Color(1, 1, 1, 1);
    Label& label = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Label>();
    label.color = Color(0, 0, 0, 1);

    // Linear easing makes the halfway value predictable: from 1 to 0.5, half the time gives 0.75.
    FadeAlpha(image, 0.5f, 1).SetEase(Ease::Linear);
    FadeColor(label, Color(1, 0, 0, 0), 1).SetEase(Ease::Linear);
    StepSeconds(0.5f);
    EXPECT_NEAR(image.Alpha(), 0.75f, 0.02f);
    EXPECT_NEAR(label.color.x, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(image.color.x, 1) << "an alpha fade keeps the colour";
    // 1.1 seconds in total, past the one-second end, so the values must now be exact instead of
    // near.
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(image.Alpha(), 0.5f);
    EXPECT_EQ(label.color, Color(1, 0, 0, 0));

    world.Clock().timeScale = 0;
    FadeAlpha(image, 1, 0.1f);
    StepFrames(30);
    EXPECT_FLOAT_EQ(image.Alpha(), 0.5f) << "a frozen clock freezes the fade";
}

TEST_F(UiTweenTest, FillAndAnchoredPositionTweensAnswerToTheirTarget)
{
    Image& bar = MakeImage(canvas, {0, 0}, {100, 100});
    bar.fillMethod = FillMethod::Horizontal;
    bar.SetFillAmount(0);
    bool done = false;
    FillAmount(bar, 1, 3).SetId(1).OnComplete([&done] { done = true; });
    StepSeconds(1);
    // No easing is set here, so the value after one of three seconds is only known to lie strictly
    // between the ends.
    EXPECT_GT(bar.FillAmount(), 0);
    EXPECT_LT(bar.FillAmount(), 1);
    // Killing by id drops it where it stands, as a revive button does.
    EXPECT_EQ(world.Tweens().Kill(1), 1);
    const float held = bar.FillAmount();
    StepSeconds(3);
    EXPECT_FLOAT_EQ(bar.FillAmount(), held);
    // A killed tween must not run its completion callback, even after its full duration has
    // passed.
    EXPECT_FALSE(done);

    UiRect& rect = *bar.Object().GetComponent<UiRect>();
    // Both run on the same rectangle at once, so each must write its own axis and leave the other
    // alone.
    AnchorPosX(rect, 300, 0.5f);
    AnchorPosY(rect, -40, 0.5f);
    StepSeconds(0.6f);
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(300, -40));
    AnchorPos(rect, Vec2(0, 0), 1);
    StepSeconds(0.5f);
    // The earlier two tweens have ended, so just the one at half time is counted, and completing
    // it jumps to the end value.
    EXPECT_EQ(world.Tweens().CompleteTarget(TweenTarget(rect.Self<UiRect>())), 1);
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(0, 0));
}

TEST_F(UiTweenTest, TweenOnAFreedComponentStopsQuietly)
{
    Image& image = MakeImage(canvas, {0, 0}, {100, 100});
    FadeAlpha(image, 0, 1);
    world.Destroy(image.Object());
    // Steps beyond the fade's one second, so its end would also fall after the image is gone.
    StepSeconds(1.5f);
    EXPECT_EQ(world.Tweens().ActiveCount(), 0);
}

TEST_F(UiTweenTest, SliderValueTweenIsClampedBySlider)
{
    GameObject& track = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 30});
    Slider& slider = track.AddComponent<Slider>();
    SliderValue(slider, 5, 0.5f);
    StepSeconds(1);
    // The tween aims at 5, but the slider's range ends at 1 and its own clamp decides.
    EXPECT_FLOAT_EQ(slider.Value(), 1);
}

} // namespace
