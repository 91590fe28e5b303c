/*
 * Checks what the UI draws in whole frames: the order of graphics, the projection of canvases
 * placed in the world, and the heap use of a busy HUD. The tests build a scene, make the UI
 * rebuild its draw list, directly or by stepping frames, and then read back vertices, bounds or
 * counts. World positions reach the screen through a fixed camera function installed before each
 * test body, so the expected pixels can be worked out by hand.
 */
#include "platform/ui/tweens.h"
#include "platform/ui/waypoint.h"
#include "support/alloc_counter.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

/// A pinhole camera at the origin looking along +Z with 500 pixels of focal length, on the 540 × 960 window.
Vec3 Pinhole(const Vec3& p)
{
    // Keeps the division finite at the eye plane; the returned depth is still the original z, so
    // its sign tells front from back.
    const float z = std::abs(p.z) < 1e-6f ? 1e-6f : p.z;
    // (270, 480) is the window's centre: the point (1, 0, 10) lands at 270 + 500 / 10 = 320 across
    // and 480 up.
    return Vec3(270 + 500 * p.x / z, 480 + 500 * p.y / z, p.z);
}

class UiFrameTest : public UiFixture
{
protected:
    UiFrameTest() { ui.SetWorldToScreen(Pinhole); }

    /// The colour of the first vertex of each draw, to read the order graphics were drawn in.
    std::vector<float> DrawnReds()
    {
        ui.BuildDrawList();
        std::vector<float> reds;
        const auto& v = ui.GetDrawList().vertices;
        // Steps by four because the graphics used here are plain quads; a graphic with another
        // vertex count would shift every later reading.
        for (size_t i = 0; i < v.size(); i += 4)
        {
            reds.push_back(v[i].color.x);
        }
        return reds;
    }
};

TEST_F(UiFrameTest, WorldCanvasesThenMarkersThenScreenCanvasesInSortOrder)
{
    // The canvas with the higher sort order is created first, so creation order alone could not
    // give the expected result.
    GameObject& hudTop = MakeCanvas("Top", 3);
    MakeImage(hudTop, {0, 0}, {10, 10}).color = Color(0.9f, 1, 1, 1);
    GameObject& hud = MakeCanvas("Hud", 1);
    Image& parent = MakeImage(hud, {0, 0}, {10, 10});
    parent.color = Color(0.6f, 1, 1, 1);
    // A child of the 0.6 image, expected before that image's later sibling 0.8: a parent, then its
    // children, then the next sibling.
    MakeImage(parent.Object(), {0, 0}, {10, 10}).color = Color(0.7f, 1, 1, 1);
    MakeImage(hud, {0, 0}, {10, 10}).color = Color(0.8f, 1, 1, 1);

    // Near is created before Far but must be drawn after it, which shows that world canvases go
    // from back to front.
    for (const auto& [name, z, red] : {std::tuple{"Near", 5.0f, 0.2f}, std::tuple{"Far", 20.0f, 0.1f}})
    {
        GameObject& o = MakeObject(name, Vec3(0, 0, z));
        auto& c = o.AddComponent<Canvas>();
        c.renderMode = CanvasRenderMode::WorldSpace;
        c.size = Vec2(1, 1);
        auto& img = world.CreateObject("Bar", &o).AddComponent<Image>();
        img.color = Color(red, 1, 1, 1);
    }
    // At depth 8 the marker lies between the two canvases, yet it is expected after both: markers
    // are not sorted by depth among them.
    auto& marker = MakeObject("Marked", Vec3(0, 0, 8)).AddComponent<Waypoint>();
    marker.color = Color(0.5f, 1, 1, 1);

    const std::vector<float> reds = DrawnReds();
    const std::vector<float> want = {0.1f, 0.2f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    // Stops the test on a wrong count, since the loop below indexes both vectors.
    ASSERT_EQ(reds.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_FLOAT_EQ(reds[i], want[i]) << "draw " << i;
    }
    EXPECT_EQ(ui.GetDrawList().commands.size(), 1u) << "one atlas: the whole overlay is one draw";
}

TEST_F(UiFrameTest, WorldCanvasIsProjectedAndDroppedBehindTheCamera)
{
    GameObject& gate = MakeObject("Gate", Vec3(0, 0, 10));
    auto& canvas = gate.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    canvas.size = Vec2(200, 100);
    gate.Xform().SetLocalScale(Vec3(0.01f)); // 2 × 1 world units
    // Anchors from corner to corner with no size delta stretch the image over the whole canvas, so
    // the drawn bounds are the canvas's own.
    MakeRect(gate, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Image>();
    ui.BuildDrawList();
    // At 10 units a world unit is 50 pixels.
    const UiBox b = DrawnBounds(ui.GetDrawList());
    EXPECT_NEAR(b.min.x, 270 - 50, 1e-2f);
    EXPECT_NEAR(b.max.x, 270 + 50, 1e-2f);
    EXPECT_NEAR(b.min.y, 480 - 25, 1e-2f);
    EXPECT_NEAR(b.max.y, 480 + 25, 1e-2f);

    gate.Xform().SetPosition(Vec3(0, 0, -10));
    ui.BuildDrawList();
    EXPECT_TRUE(ui.GetDrawList().vertices.empty());
    // Turned edge-on and moved up to the eye: one end in front, the other behind.
    gate.Xform().SetPosition(Vec3(0, 0, 0.5f));
    // The 2-unit width now runs along Z, from about -0.5 to 1.5, so the canvas crosses the eye
    // plane and must be dropped whole.
    gate.Xform().SetEulerAngles(Vec3(0, 90, 0));
    ui.BuildDrawList();
    EXPECT_TRUE(ui.GetDrawList().vertices.empty()) << "straddling the eye plane would fold across the screen";
    // World canvases never catch the pointer.
    gate.Xform().SetPositionAndRotation(Vec3(0, 0, 10), Quat(1, 0, 0, 0));
    // The point is the centre of the canvas's projection, so a miss cannot be blamed on aim.
    EXPECT_EQ(ui.RaycastAt({270, 480}), nullptr);
}

TEST_F(UiFrameTest, BillboardFacesTheScreenWhateverItsObjectsTurn)
{
    GameObject& creature = MakeObject("Creature", Vec3(1, 0, 10));
    GameObject& bar = world.CreateObject("HealthBar", &creature);
    auto& canvas = bar.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::Billboard;
    canvas.size = Vec2(100, 20);
    bar.Xform().SetLocalScale(Vec3(0.01f)); // 1 × 0.2 world units
    MakeRect(bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Image>();
    // The bar inherits its parent's yaw: without billboarding it would shrink to a line at 90
    // degrees and be foreshortened at 200.
    for (const float yaw : {0.0f, 90.0f, 200.0f})
    {
        SCOPED_TRACE(yaw);
        creature.Xform().SetEulerAngles(Vec3(0, yaw, 0));
        ui.BuildDrawList();
        // At 10 units a world unit is 50 pixels: 50 × 10 pixels centred on (320, 480).
        const UiBox b = DrawnBounds(ui.GetDrawList());
        EXPECT_NEAR(b.Center().x, 320, 1e-2f);
        EXPECT_NEAR(b.Center().y, 480, 1e-2f);
        EXPECT_NEAR(b.Size().x, 50, 1e-2f);
        EXPECT_NEAR(b.Size().y, 10, 1e-2f);
    }
    creature.Xform().SetPosition(Vec3(1, 0, -10));
    ui.BuildDrawList();
    EXPECT_TRUE(ui.GetDrawList().vertices.empty());
}

TEST_F(UiFrameTest, SteadyHudAllocatesNothingPerFrame)
{
    // A HUD of the game's kinds: a joystick zone under counters with icons and labels, a fill bar, a button, a
    // slider and a marker.
    GameObject& hud = MakeCanvas();
    // Covers the bottom 30% of the screen, up to 288 pixels, so the button added later lies inside
    // it and has to win the pointer.
    Image& zone = MakeRect(hud, {0, 0}, {1, 0.3f}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Image>();
    zone.SetAlpha(0);
    zone.Object().AddComponent<PointerDownZone>();
    Label* counters[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // Panels start at -20, -130 and -240 units, which leaves 10 units between them at a height
        // of 100.
        GameObject& panel =
            MakeRect(hud, {0, 1}, {0, 1}, {0, 1}, {20, -20 - 110.0f * static_cast<float>(i)}, {300, 100});
        panel.AddComponent<Image>().sprite = Sprite::RoundedRect;
        MakeImage(panel, {-100, 0}, {80, 80}).sprite = Sprite::Dna;
        counters[i] = &MakeRect(panel, {0.4f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Label>();
        counters[i]->bestFit = true;
        counters[i]->SetText("<b>1.50K</b>");
    }
    Image& bar = MakeImage(hud, {0, 600}, {600, 40});
    bar.fillMethod = FillMethod::Horizontal;
    Image& ring = MakeImage(hud, {0, 400}, {200, 200});
    ring.fillMethod = FillMethod::Radial;
    Button& button = MakeImage(hud, {0, -600}, {300, 120}).Object().AddComponent<Button>();
    int clicks = 0;
    button.AddListener([&clicks] { ++clicks; });
    GameObject& track = MakeRect(hud, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {600, 30});
    GameObject& fill = MakeRect(track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill.AddComponent<Image>();
    Slider& slider = track.AddComponent<Slider>();
    slider.fillRect = fill.GetComponent<UiRect>()->Self<UiRect>();
    // Projects to 270 + 500 * 30 / 10 = 1770 pixels, far past the right edge, so the marker is
    // handled while off screen.
    auto& marker = MakeObject("Cave", Vec3(30, 0, 10)).AddComponent<Waypoint>();
    marker.SetDescription("?");

    // The game changes things every frame: fills, slider, a label's colour, a fade, taps on the button.
    int frame = 0;
    const auto step = [&]
    {
        ++frame;
        bar.SetFillAmount(static_cast<float>(frame % 60) / 60);
        ring.SetFillAmount(static_cast<float>(frame % 45) / 45);
        slider.SetValue(static_cast<float>(frame % 30) / 30);
        counters[frame % 3]->color = (frame / 10) % 2 ? Color(1, 0, 0, 1) : Color(0, 0, 0, 1);
        // Starts a fade every 20 frames, alternating its target: 0.2 at frame 20, 1 at frame 40.
        if (frame % 20 == 0)
        {
            FadeAlpha(ring, (frame / 20) % 2 ? 0.2f : 1.0f, 0.2f);
        }
        if (frame % 30 == 0)
        {
            // The button's centre: 600 units below the middle is 300 pixels, giving y = 180. The
            // release comes five frames later.
            world.GetInput().FeedPointerDown({270, 480 - 300});
        }
        if (frame % 30 == 5)
        {
            world.GetInput().FeedPointerUp();
        }
        if (frame % 30 == 15)
        {
            // This press, drag and release stay in the zone below the button, whose lower edge is
            // at 150 pixels, so they must add no click.
            world.GetInput().FeedPointerDown({270, 50});
        }
        if (frame % 30 == 17)
        {
            world.GetInput().FeedPointerMove({300, 60});
        }
        if (frame % 30 == 20)
        {
            world.GetInput().FeedPointerUp();
        }
        // Input is fed before the step so that this same frame handles it.
        StepFrames(1);
    };
    // Warm-up: 120 frames take every repeating change above through at least one full cycle, so
    // buffers can reach their working size before counting starts.
    for (int i = 0; i < 120; ++i)
    {
        step();
    }
    const int clicksBefore = clicks;
    alloc_counter::Scope steady;
    for (int i = 0; i < 300; ++i)
    {
        step();
    }
    EXPECT_EQ(steady.Count(), 0);
    // Measured frames are 121 to 420. Button releases fall on 125, 155 and so on up to 395, which
    // makes 10; the press at 120 belongs to the warm-up and the one at 420 is never released.
    EXPECT_EQ(clicks - clicksBefore, 10) << "the taps did reach the button";
    EXPECT_GT(ui.GetDrawList().vertices.size(), 40u);
}

} // namespace
