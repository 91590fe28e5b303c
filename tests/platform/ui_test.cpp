/*
 * Checks canvas scaling, rectangle layout, hit testing, the interactive controls and their loading
 * from scene text. The first tests call the layout functions with plain numbers; the rest build
 * canvases in the fixture's 540 × 960 window, where one canvas unit is half a pixel. Pointer tests
 * press, drag and release at window points and look at which component reacts. Controls report
 * through bindings to a counting component, so a test can see both how often an operation ran and
 * with what argument.
 */
#include "platform/scene.h"
#include "platform/trace.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Compares edge by edge, so a failure names the side that is off.
void ExpectBox(const UiBox& got, const UiBox& want, float tol = 0.01f)
{
    EXPECT_NEAR(got.min.x, want.min.x, tol);
    EXPECT_NEAR(got.min.y, want.min.y, tol);
    EXPECT_NEAR(got.max.x, want.max.x, tol);
    EXPECT_NEAR(got.max.y, want.max.y, tol);
}

TEST(UiLayout, CanvasScaleFollowsItsMode)
{
    struct Case
    {
        const char* why;
        Vec2 screen;
        CanvasScaleMode mode;
        float match;
        float scale;
    };
    // The two ratios are window width / 1080 and window height / 1920; expand takes the smaller,
    // shrink the larger. The tall phone gives 1 and about 1.22, so the scale is 1 and the canvas
    // becomes 2340 units tall. With a 1080 × 960 window they are 1 and 0.5, and the geometric mean
    // is the square root of 0.5, about 0.707.
    const Case cases[] = {
        {"same aspect as the reference: every mode agrees", {540, 960}, CanvasScaleMode::Expand, 0.5f, 0.5f},
        {"tall phone: expand keeps the width, the canvas grows taller", {1080, 2340}, CanvasScaleMode::Expand, 0, 1},
        {"landscape window: expand keeps the height", {1920, 1080}, CanvasScaleMode::Expand, 0, 0.5625f},
        {"landscape window: shrink takes the larger ratio", {1920, 1080}, CanvasScaleMode::Shrink, 0, 1.7777778f},
        {"match 0 follows the width", {1080, 960}, CanvasScaleMode::MatchWidthOrHeight, 0, 1},
        {"match 1 follows the height", {1080, 960}, CanvasScaleMode::MatchWidthOrHeight, 1, 0.5f},
        {"match 0.5 is the geometric mean", {1080, 960}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, 0.70710678f},
        {"no window yet: a neutral scale, never a division by zero", {0, 0}, CanvasScaleMode::Expand, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(UiCanvasScale(c.screen, {1080, 1920}, c.mode, c.match), c.scale, 1e-5f);
    }
}

TEST(UiLayout, AnchorsPivotAndSizeDeltaPlaceTheRectangle)
{
    const UiBox parent{{0, 0}, {1080, 1920}};
    struct Case
    {
        const char* why;
        // In order: lower anchor, upper anchor, pivot, anchored position, size delta.
        UiRectValues v;
        Vec2 pivotAt;
        UiBox inParent;
    };
    // The size is the span between the anchors plus the size delta, and the pivot sits at the
    // anchored position from the anchor point. For the bottom strip the anchors span 1080, so the
    // width is 1080 - 40 = 1040 and the pivot's x is 540. The left edge is then 540 - 520 = 20.
    // Its pivot is at the bottom, so it rises from y 20 to 170.
    const Case cases[] = {
        {"top-right corner, pivot on the corner, pulled in by the anchored position",
         {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}},
         {1060, 1890},
         {{860, 1790}, {1060, 1890}}},
        {"bottom strip stretched across, inset 20 on each side",
         {{0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 150}},
         {540, 20},
         {{20, 20}, {1060, 170}}},
        {"centre anchor with the pivot at its own bottom-left",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}},
         {540, 960},
         {{540, 960}, {640, 1010}}},
        {"full stretch with a negative size delta is an inset",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}},
         {540, 960},
         {{50, 100}, {1030, 1820}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const UiPlacement p = UiPlace(parent, c.v);
        EXPECT_NEAR(p.pivotInParent.x, c.pivotAt.x, 1e-3f);
        EXPECT_NEAR(p.pivotInParent.y, c.pivotAt.y, 1e-3f);
        // The local box is measured from the pivot, so the pivot is added to get parent
        // coordinates. The top-right case has a local box of (-200, -100) to (0, 0) around (1060,
        // 1890).
        ExpectBox(UiBox{p.pivotInParent + p.local.min, p.pivotInParent + p.local.max}, c.inParent);
    }
}

class UiRectTest : public UiFixture
{
};

TEST_F(UiRectTest, CornerAndStretchedRectanglesFollowTheWindow)
{
    GameObject& canvas = MakeCanvas();
    auto& corner = MakeRect(canvas, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}).Xform().Object();
    auto& strip = MakeRect(canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 150});
    // A child of the corner, stretched over it and 20 smaller each way, which leaves 10 units on
    // every side. It shows that a parent's move carries through.
    auto& inset = MakeRect(corner, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    UiRect& c = *corner.GetComponent<UiRect>();
    UiRect& s = *strip.GetComponent<UiRect>();
    UiRect& i = *inset.GetComponent<UiRect>();

    // 540 × 960: half the reference, canvas 1080 × 1920 units.
    ExpectBox(c.CanvasRect(), {{860, 1790}, {1060, 1890}});
    ExpectBox(c.ScreenRect(), {{430, 895}, {530, 945}});
    ExpectBox(i.CanvasRect(), {{870, 1800}, {1050, 1880}});
    ExpectBox(s.ScreenRect(), {{10, 10}, {530, 85}});

    // A tall phone: one unit per pixel, the canvas is 2340 units tall, the corner stays at the top.
    SetScreen({1080, 2340});
    // The top is now 2340 - 30 = 2310. No frame is stepped after the resize, so the rectangles
    // must answer for the new window at once.
    ExpectBox(c.ScreenRect(), {{860, 2210}, {1060, 2310}});
    ExpectBox(i.ScreenRect(), {{870, 2220}, {1050, 2300}});
    ExpectBox(s.ScreenRect(), {{20, 20}, {1060, 170}});
    EXPECT_NEAR(c.Size().x, 200, 1e-3f);
    EXPECT_NEAR(s.Size().x, 1040, 1e-3f);
    EXPECT_NEAR(c.PixelsPerUnit(), 1, 1e-5f);
}

TEST_F(UiRectTest, TransformScalesAndOffsetsAboutThePivot)
{
    GameObject& canvas = MakeCanvas();
    GameObject& corner = MakeRect(canvas, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
    GameObject& inset = MakeRect(corner, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    corner.Xform().SetLocalScale(Vec3(2, 2, 1));
    // The pivot (the top-right corner) stays; the rectangle and its child double toward the bottom-left.
    ExpectBox(corner.GetComponent<UiRect>()->CanvasRect(), {{660, 1690}, {1060, 1890}});
    // The child's inset of 10 doubles to 20 along with everything else under the scaled parent.
    ExpectBox(inset.GetComponent<UiRect>()->CanvasRect(), {{680, 1710}, {1040, 1870}});

    corner.Xform().SetLocalScale(Vec3(1));
    // The local position comes on top of the anchored layout: the pivot moves from x 1060 to 960
    // and the size stays.
    corner.Xform().SetLocalPosition(Vec3(-100, 0, 0));
    ExpectBox(corner.GetComponent<UiRect>()->CanvasRect(), {{760, 1790}, {960, 1890}});
}

TEST_F(UiRectTest, SetScreenPositionPutsThePivotUnderAWindowPoint)
{
    GameObject& canvas = MakeCanvas();
    GameObject& panel = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -200});
    // Puts a second scale between the ring and the window, which SetScreenPosition has to undo as
    // well as the canvas scale.
    panel.Xform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
    UiRect& ring = *MakeRect(panel, {0, 1}, {0, 1}, {0.5f, 0.5f}, {40, -40}, {120, 120}).GetComponent<UiRect>();
    ring.SetScreenPosition({100, 200});
    EXPECT_NEAR(ring.ScreenPosition().x, 100, 1e-3f);
    EXPECT_NEAR(ring.ScreenPosition().y, 200, 1e-3f);
    // The ring is 120 units wide, times 0.5 for the panel and 0.5 for the canvas: 30 pixels, or 15
    // to each side. So 14 is inside and 16 outside.
    EXPECT_TRUE(ring.ContainsScreenPoint({100 + 14, 200 - 14}));
    EXPECT_FALSE(ring.ContainsScreenPoint({100 + 16, 200}));
}

TEST_F(UiRectTest, RectangleOffEveryCanvasIsNotPlaced)
{
    GameObject& loose = world.CreateObject("Loose");
    UiRect& r = loose.AddComponent<UiRect>();
    EXPECT_FALSE(r.IsPlaced());
    // Without a canvas there is nothing to measure against, and the rectangle reads as an empty
    // box at zero.
    ExpectBox(r.ScreenRect(), {});
    GameObject& canvas = MakeCanvas();
    loose.SetParent(&canvas, false);
    EXPECT_TRUE(r.IsPlaced());
    // The rectangle stays under the canvas, but an inactive canvas places nothing.
    canvas.SetActive(false);
    EXPECT_FALSE(r.IsPlaced());
}

// Hit testing

class UiHitTest : public UiFixture
{
};

TEST_F(UiHitTest, FrontMostRaycastTargetWins)
{
    GameObject& canvas = MakeCanvas();
    Image& back = MakeImage(canvas, {0, 0}, {400, 400}, "Back");
    Image& backChild = MakeImage(back.Object(), {0, 0}, {100, 100}, "BackChild");
    // Covers canvas x from 440 to 840, while Back covers 340 to 740. That is why x 540 lies in
    // both and 400 in Back alone.
    Image& front = MakeImage(canvas, {100, 0}, {400, 400}, "Front");
    const Vec2 overBoth{270, 480}; // canvas (540, 960): inside back, its child and front
    const Vec2 onlyBack{200, 480}; // canvas (400, 960)

    // Later siblings draw over earlier ones and over their children.
    EXPECT_EQ(ui.RaycastAt(overBoth), &front);
    EXPECT_EQ(ui.RaycastAt(onlyBack), &back);
    EXPECT_FALSE(ui.IsPointerOverUi({5, 5}));
    EXPECT_TRUE(ui.IsPointerOverUi(onlyBack));

    // Three separate ways to take the front image out of hit testing: its flag, its object and its
    // component. Each is restored before the next, so one check cannot pass because of another.
    // BackChild then wins over Back because children lie over their parent.
    front.raycastTarget = false;
    EXPECT_EQ(ui.RaycastAt(overBoth), &backChild);
    front.raycastTarget = true;
    front.Object().SetActive(false);
    EXPECT_EQ(ui.RaycastAt(overBoth), &backChild);
    front.Object().SetActive(true);
    front.SetEnabled(false);
    EXPECT_EQ(ui.RaycastAt(overBoth), &backChild);
    front.SetEnabled(true);

    // Fully transparent images still catch the pointer (invisible zones); labels do not unless asked.
    front.SetAlpha(0);
    EXPECT_EQ(ui.RaycastAt(overBoth), &front);
    // Stretched over the whole canvas and added last, so this label would win every hit if labels
    // caught the pointer by default.
    Label& text = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Label>();
    EXPECT_EQ(ui.RaycastAt(overBoth), &front);
    text.raycastTarget = true;
    EXPECT_EQ(ui.RaycastAt(overBoth), &text);
}

TEST_F(UiHitTest, HigherSortOrderCanvasIsInFrontWhateverTheCreationOrder)
{
    // Created first, so creation order alone would put it behind the other canvas.
    GameObject& top = MakeCanvas("Top", 5);
    GameObject& bottom = MakeCanvas("Bottom", 0);
    Image& a = MakeImage(top, {0, 0}, {200, 200});
    MakeImage(bottom, {0, 0}, {200, 200});
    EXPECT_EQ(ui.RaycastAt({270, 480}), &a);
}

TEST_F(UiHitTest, TurnedRectangleIsHitByItsOwnShape)
{
    GameObject& canvas = MakeCanvas();
    Image& bar = MakeImage(canvas, {0, 0}, {400, 40});
    bar.Object().Xform().SetLocalEulerAngles(Vec3(0, 0, 90));
    // Standing upright now: 40 wide and 400 tall in canvas units, centred on the window.
    EXPECT_EQ(ui.RaycastAt({270, 480 + 90}), &bar);
    EXPECT_EQ(ui.RaycastAt({270 + 90, 480}), nullptr);
}

// Controls

/// The target of scene bindings: counts its operations.
class UiSpy : public Component
{
public:
    // Leaves last alone, so only HitWith shows which argument arrived.
    void Hit() { ++hits; }
    void HitWith(float v)
    {
        ++hits;
        last = v;
    }
    int hits = 0;
    float last = 0;
};

class UiControlTest : public UiFixture
{
protected:
    UiControlTest()
    {
        // Bindings name their component and operation as text, so both must be registered before
        // an event can reach the spy. This runs again for each test in the fixture.
        Registry::Instance().Register<UiSpy>("UiSpy").Op("Hit", &UiSpy::Hit).Op("HitWith", &UiSpy::HitWith);
        spyObject = &world.CreateObject("Spy");
        spy = &spyObject->AddComponent<UiSpy>();
    }
    // The argument is left at its default. A slider still passes its new value to such a binding,
    // while a zone's pointer-up delivers 0.
    EventBinding Bind(const char* op)
    {
        EventBinding b;
        b.target = spyObject->Ref();
        b.component = "UiSpy";
        b.op = op;
        return b;
    }

    GameObject* spyObject = nullptr;
    UiSpy* spy = nullptr;
};

TEST_F(UiControlTest, ButtonClicksOnlyWhenPressedAndReleasedOverIt)
{
    GameObject& canvas = MakeCanvas();
    Image& body = MakeImage(canvas, {0, 0}, {200, 100});
    Button& button = body.Object().AddComponent<Button>();
    button.onClick.push_back(Bind("Hit"));
    int listened = 0;
    button.AddListener([&listened] { ++listened; });
    // An icon on the button: hits on it reach the button through its parent.
    MakeImage(body.Object(), {0, 0}, {40, 40}, "Icon");
    // The first point is the centre of the window and so on the icon; the second is clear of the
    // button.
    const Vec2 on{270, 480}, off{20, 20};

    Tap(on);
    EXPECT_EQ(spy->hits, 1);
    EXPECT_EQ(listened, 1);

    Press(on);
    // Pressing changes state and tint but must not click yet; the click belongs to the release.
    EXPECT_TRUE(button.IsPressed());
    EXPECT_FLOAT_EQ(body.StateTint().x, button.pressedTint.x);
    Release(off);
    EXPECT_EQ(spy->hits, 1) << "dragged off before lifting";
    EXPECT_FALSE(button.IsPressed());

    Press(off);
    Release(on);
    EXPECT_EQ(spy->hits, 1) << "the press began elsewhere";

    button.SetInteractable(false);
    EXPECT_FLOAT_EQ(body.StateTint().w, button.disabledTint.w);
    Tap(on);
    EXPECT_EQ(spy->hits, 1);
    // Made interactable again first, so that the inactive object is the only reason the next tap
    // does nothing.
    button.SetInteractable(true);
    button.Object().SetActive(false);
    Tap(on);
    EXPECT_EQ(spy->hits, 1);
}

TEST_F(UiControlTest, DisabledButtonStillBlocksTheZoneBehindIt)
{
    GameObject& canvas = MakeCanvas();
    // Fills the canvas and lies behind the button, as an earlier sibling.
    Image& zoneImage = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Zone").AddComponent<Image>();
    zoneImage.SetAlpha(0);
    auto& zone = zoneImage.Object().AddComponent<PointerDownZone>();
    zone.onPointerDown.push_back(Bind("Hit"));
    Image& buttonImage = MakeImage(canvas, {0, 0}, {200, 100});
    auto& button = buttonImage.Object().AddComponent<Button>();
    button.SetInteractable(false);

    // Lands on the disabled button, which keeps the press without acting on it, so the zone hears
    // nothing.
    Tap({270, 480});
    EXPECT_EQ(spy->hits, 0);
    Tap({20, 20});
    EXPECT_EQ(spy->hits, 1);
    // Once the button's image no longer catches the pointer, the same tap falls through to the
    // zone.
    buttonImage.raycastTarget = false;
    Tap({270, 480});
    EXPECT_EQ(spy->hits, 2);
}

TEST_F(UiControlTest, PointerDownZoneReportsPressDragAndRelease)
{
    GameObject& canvas = MakeCanvas();
    // Covers window pixels (20, 80) to (520, 480), so the press at (270, 300) is inside and the
    // later release at (530, 950) is not.
    Image& area = MakeImage(canvas, {0, -400}, {1000, 800});
    area.SetAlpha(0);
    auto& zone = area.Object().AddComponent<PointerDownZone>();
    zone.onPointerDown.push_back(Bind("Hit"));
    // The fixed argument 7 marks drag calls apart from the pointer-up call, which shares HitWith
    // but carries no argument.
    EventBinding drag = Bind("HitWith");
    drag.arg.kind = EventArg::Kind::Number;
    drag.arg.number = 7;
    zone.onDrag.push_back(drag);
    zone.onPointerUp.push_back(Bind("HitWith"));

    Press({270, 300});
    EXPECT_EQ(spy->hits, 1);
    Drag({280, 310});
    EXPECT_EQ(spy->hits, 2);
    EXPECT_FLOAT_EQ(spy->last, 7);
    StepFrames(1);
    EXPECT_EQ(spy->hits, 2) << "a held pointer that does not move is no drag";
    // Lifted far outside the zone: the press still ends there.
    Release({530, 950});
    // Goes up by exactly one: the release reports the pointer-up and no extra drag for the jump to
    // the lifting point.
    EXPECT_EQ(spy->hits, 3);
    EXPECT_FLOAT_EQ(spy->last, 0);
}

TEST_F(UiControlTest, SliderClampsAndMovesItsFillAndHandle)
{
    GameObject& canvas = MakeCanvas();
    GameObject& track = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 40}, "Slider");
    // The only image here, so the track is what catches the pointer; the fill and handle are bare
    // rectangles.
    track.AddComponent<Image>();
    GameObject& fillArea = MakeRect(track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Area");
    GameObject& fill = MakeRect(fillArea, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Fill");
    GameObject& handle = MakeRect(fillArea, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {40, 0}, "Handle");
    Slider& slider = track.AddComponent<Slider>();
    slider.fillRect = fill.GetComponent<UiRect>()->Self<UiRect>();
    slider.handleRect = handle.GetComponent<UiRect>()->Self<UiRect>();
    slider.onValueChanged.push_back(Bind("HitWith"));

    // The maximum goes first: a new slider's range ends at 1, and a minimum of 100 would lie above
    // it.
    slider.SetMaxValue(200);
    slider.SetMinValue(100);
    EXPECT_FLOAT_EQ(slider.Value(), 100) << "raising the minimum drags the value along";
    slider.SetValue(150);
    EXPECT_FLOAT_EQ(spy->last, 150);
    // 150 is halfway between 100 and 200, so the fill covers half of the 800-unit track, from 140
    // to 540. The handle sits at 540 units, which is pixel 270.
    ExpectBox(fill.GetComponent<UiRect>()->CanvasRect(), {{140, 940}, {540, 980}});
    EXPECT_NEAR(handle.GetComponent<UiRect>()->ScreenPosition().x, 270, 1e-3f);

    slider.SetValue(500);
    EXPECT_FLOAT_EQ(slider.Value(), 200);
    slider.SetValue(20);
    EXPECT_FLOAT_EQ(slider.Value(), 100);
    const int changes = spy->hits;
    slider.SetValue(-5);
    // The value is already at the minimum of 100, so clamping -5 gives no change and no event.
    EXPECT_EQ(spy->hits, changes) << "a value clamped to where it already is changes nothing";

    // Dragging reads the pointer along the handle's track: 3/4 of the way is 175.
    Press({270 + 100, 480});
    // Pixel 370 is canvas x 740, and (740 - 140) / 800 is 0.75, so the value is 100 + 0.75 * 100.
    EXPECT_NEAR(slider.Value(), 175, 1e-3f);
    // Pixel 70 is canvas x 140, the very start of the track.
    Drag({70, 480});
    EXPECT_NEAR(slider.Value(), 100, 1e-3f);
    Release({70, 480});
}

TEST_F(UiControlTest, SceneFileBuildsAWorkingButton)
{
    SceneFiles files(GAME_ASSETS_DIR);
    // The button's rectangle is 300 by 120 with its bottom edge 100 units above the canvas bottom,
    // which makes window pixels (195, 50) to (345, 110). The binding finds its target by path and
    // passes a fixed 4.
    const char* scene = R"({"objects": [
        {"name": "Target", "components": [{"type": "UiSpy"}]},
        {"name": "Hud", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
            {"name": "Play", "components": [
                {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                 "anchoredPosition": [0, 100], "sizeDelta": [300, 120]},
                {"type": "Image", "sprite": "RoundedRect", "color": "#3080FFFF", "cornerRadius": 30},
                {"type": "Button", "onClick": [{"target": "/Target", "component": "UiSpy", "op": "HitWith", "arg": 4}]}
            ], "children": [
                {"name": "Text", "components": [
                    {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Label", "text": "<b>PLAY</b>", "bestFit": true, "maxSize": 80, "alignment": "MiddleCenter"}
                ]}
            ]}
        ]}
    ]})";
    ASSERT_TRUE(files.BuildText(world, scene, "ui.json")) << (files.Errors().empty() ? "" : files.Errors()[0]);
    GameObject* play = world.Find("/Hud/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetComponent<Image>()->sprite, Sprite::RoundedRect);
    EXPECT_EQ(play->GetComponent<Button>()->onClick.size(), 1u);
    UiSpy* target = world.Find("/Target")->GetComponent<UiSpy>();
    // The middle of the button, where the label also lies; the label must not take the tap.
    Tap({270, 80});
    EXPECT_EQ(target->hits, 1);
    EXPECT_FLOAT_EQ(target->last, 4);
}

TEST_F(UiControlTest, SceneFileErrorsNameTheField)
{
    SceneFiles files(GAME_ASSETS_DIR);
    // The error is expected, so the trace is silenced for this test.
    world.GetTrace().SetQuiet(true);
    const char* scene = R"({"objects": [{"name": "Hud", "components": [
        {"type": "Image", "sprite": "Banana", "fillMethod": "Radial"}]}]})";
    EXPECT_FALSE(files.BuildText(world, scene, "bad.json"));
    ASSERT_FALSE(files.Errors().empty());
    // The message must name both the field and the value that was rejected, so whoever edits the
    // scene can find it.
    EXPECT_NE(files.Errors()[0].find("sprite"), std::string::npos);
    EXPECT_NE(files.Errors()[0].find("Banana"), std::string::npos);
    // The rest of the component still loads.
    EXPECT_EQ(world.Find("/Hud")->GetComponent<Image>()->fillMethod, FillMethod::Radial);
}

} // namespace
