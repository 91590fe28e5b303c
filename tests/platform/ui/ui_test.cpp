/*
 * Exercises the UI from canvas scale and rectangle placement up to hit testing, controls and scene
 * text. Tests build objects in a world, change them through fields, setters or pointer input, then
 * read back rectangles, draw lists, raycasts or spy counters. The cache tests watch LayoutPass, a
 * counter that rises when the UI is laid out, to show that still frames reuse the layout while a
 * change reaches the very next read. With the 540 × 960 window and the 1080 × 1920 reference, one
 * canvas unit is half a pixel; y grows upward.
 */
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "ui_fixture.h"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace
{

// Compares edge by edge with non-fatal checks, so one failure still reports the other edges.
// Callers in loops add a SCOPED_TRACE to tell which case it was.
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
        // Pixels per canvas unit. For 1920 × 1080 the two ratios are 1920 / 1080 = 1.7778 and 1080
        // / 1920 = 0.5625: expand takes the smaller, shrink the larger. For 1080 × 960 they are 1
        // and 0.5, whose geometric mean is √0.5 = 0.7071.
        float scale;
    };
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
        // Filled by position: lower anchor, upper anchor, pivot, anchored position, size delta.
        // The size is the anchor span plus the delta, so the bottom strip is 1080 - 40 = 1040
        // wide.
        UiRectValues v;
        Vec2 pivotAt;
        UiBox inParent;
    };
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
        // The local box is measured from the pivot, so the pivot has to be added to get parent
        // coordinates. For the top-right corner, local x runs from -200 to 0 and the pivot is at
        // 1060, giving 860 to 1060.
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
    // Anchored to the whole of its parent with a size delta of -20, which leaves a margin of 10
    // units on every side: 860 + 10 = 870.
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
    // The expand scale is min(1080 / 1080, 2340 / 1920) = 1. The top anchor now sits at 2340, so
    // the corner's upper edge is at 2340 - 30 = 2310.
    ExpectBox(c.ScreenRect(), {{860, 2210}, {1060, 2310}});
    ExpectBox(i.ScreenRect(), {{870, 2220}, {1050, 2300}});
    ExpectBox(s.ScreenRect(), {{20, 20}, {1060, 170}});
    // Sizes are in canvas units, so the corner keeps its 200 although it now covers twice as many
    // pixels as before.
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
    // Offsets from the parent's pivot double along with the parent. The child's lower left was 190
    // left of and 90 below (1060, 1890); at scale 2 that is 380 and 180, giving (680, 1710).
    ExpectBox(inset.GetComponent<UiRect>()->CanvasRect(), {{680, 1710}, {1040, 1870}});

    // The scale goes back to 1 first, so the next box shows the offset alone: the transform's
    // position is added to the anchored one, 860 - 100 = 760.
    corner.Xform().SetLocalScale(Vec3(1));
    corner.Xform().SetLocalPosition(Vec3(-100, 0, 0));
    ExpectBox(corner.GetComponent<UiRect>()->CanvasRect(), {{760, 1790}, {960, 1890}});
}

TEST_F(UiRectTest, SetScreenPositionPutsThePivotUnderAWindowPoint)
{
    GameObject& canvas = MakeCanvas();
    GameObject& panel = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -200});
    // The scaled parent makes the conversion from window to local position go through more than
    // the canvas scale.
    panel.Xform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
    UiRect& ring = *MakeRect(panel, {0, 1}, {0, 1}, {0.5f, 0.5f}, {40, -40}, {120, 120}).GetComponent<UiRect>();
    ring.SetScreenPosition({100, 200});
    EXPECT_NEAR(ring.ScreenPosition().x, 100, 1e-3f);
    EXPECT_NEAR(ring.ScreenPosition().y, 200, 1e-3f);
    // One unit of the ring is 0.5 × 0.5 = 0.25 pixel, from the panel and the canvas. Its 120 units
    // cover 30 pixels, so the edge lies 15 from the centre: 14 is inside, 16 is outside.
    EXPECT_TRUE(ring.ContainsScreenPoint({100 + 14, 200 - 14}));
    EXPECT_FALSE(ring.ContainsScreenPoint({100 + 16, 200}));
}

TEST_F(UiRectTest, RectangleOffEveryCanvasIsNotPlaced)
{
    GameObject& loose = world.CreateObject("Loose");
    UiRect& r = loose.AddComponent<UiRect>();
    EXPECT_FALSE(r.IsPlaced());
    // Off a canvas the rectangle reads as a default box, without failing.
    ExpectBox(r.ScreenRect(), {});
    GameObject& canvas = MakeCanvas();
    // Passing false keeps the local values and does not hold the object where it was in the world.
    loose.SetParent(&canvas, false);
    EXPECT_TRUE(r.IsPlaced());
    canvas.SetActive(false);
    EXPECT_FALSE(r.IsPlaced());
}

// Keeping the layout between reads

/// A canvas holding a plain group, a stretched parent rectangle, a probe anchored to the parent's bottom-left
/// corner and an inset child of the probe with an image: every link a read of the probe or the child depends on.
struct Chain
{
    // Plain pointers to things the world owns. Some cases destroy a link and go on reading the
    // ones below it, which relies on destruction being completed only when the frame ends.
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    GameObject* group = nullptr;
    UiRect* parent = nullptr;
    UiRect* probe = nullptr;
    UiRect* child = nullptr;
};

/// What game code can read of the probe and its child.
struct Seen
{
    bool placed = false;
    UiBox local, canvas, screen;
    Vec2 pivot{0};
    float pixelsPerUnit = 0;
    bool childPlaced = false;
    UiBox childScreen, childCanvas;
};

// Strictly smaller differences count as near, so a NaN edge on either side makes the boxes differ
// and cannot slip through as equal.
bool Near(const UiBox& a, const UiBox& b)
{
    const float tol = 0.01f;
    return std::abs(a.min.x - b.min.x) < tol && std::abs(a.min.y - b.min.y) < tol &&
           std::abs(a.max.x - b.max.x) < tol && std::abs(a.max.y - b.max.y) < tol;
}

bool Near(const Seen& a, const Seen& b)
{
    // Pixels per unit gets a tighter tolerance than the boxes because its values are around 0.5:
    // an error of 0.01 there would shift the far edge of a 200 unit rectangle by 2 pixels.
    return a.placed == b.placed && Near(a.local, b.local) && Near(a.canvas, b.canvas) && Near(a.screen, b.screen) &&
           glm::length(a.pivot - b.pivot) < 0.01f && std::abs(a.pixelsPerUnit - b.pixelsPerUnit) < 1e-4f &&
           a.childPlaced == b.childPlaced && Near(a.childScreen, b.childScreen) && Near(a.childCanvas, b.childCanvas);
}

// Used in failure messages, where a stale read and a fresh one can be compared side by side.
std::string Describe(const Seen& s)
{
    const auto box = [](const UiBox& b)
    { return fmt::format("({:.2f},{:.2f})-({:.2f},{:.2f})", b.min.x, b.min.y, b.max.x, b.max.y); };
    return fmt::format("placed {} local {} canvas {} screen {} pivot ({:.2f},{:.2f}) ppu {:.3f}; child placed {} "
                       "screen {} canvas {}",
                       s.placed, box(s.local), box(s.canvas), box(s.screen), s.pivot.x, s.pivot.y, s.pixelsPerUnit,
                       s.childPlaced, box(s.childScreen), box(s.childCanvas));
}

class UiLayoutCacheTest : public UiFixture
{
protected:
    // Builds a fresh chain in the 1080 × 1920 canvas. The parent covers (50, 100) to (1030, 1820),
    // so the probe's lower left is at (100, 160) and the child's, 10 units further in, at (110,
    // 170). The group has no rectangle, so the parent's anchors resolve against the canvas.
    Chain MakeChain()
    {
        Chain c;
        c.canvasObject = &MakeCanvas();
        c.canvas = c.canvasObject->GetComponent<Canvas>();
        c.group = &world.CreateObject("Group", c.canvasObject);
        c.parent =
            MakeRect(*c.group, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, "Parent").GetComponent<UiRect>();
        c.probe =
            MakeRect(c.parent->Object(), {0, 0}, {0, 0}, {0, 0}, {50, 60}, {200, 100}, "Probe").GetComponent<UiRect>();
        GameObject& child = MakeRect(c.probe->Object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, "Child");
        child.AddComponent<Image>();
        c.child = child.GetComponent<UiRect>();
        return c;
    }

    /// The area the next frame's draw list covers, pixels².
    float Drawn()
    {
        ui.BuildDrawList();
        return DrawnArea(ui.GetDrawList());
    }

    // Goes through every accessor, as any one of them may be the first to meet a change. Two calls
    // in a row therefore show whether the first left everything up to date.
    static Seen Read(const Chain& c)
    {
        Seen s;
        s.placed = c.probe->IsPlaced();
        s.local = c.probe->LocalRect();
        s.canvas = c.probe->CanvasRect();
        s.screen = c.probe->ScreenRect();
        s.pivot = c.probe->ScreenPosition();
        s.pixelsPerUnit = c.probe->PixelsPerUnit();
        s.childPlaced = c.child->IsPlaced();
        s.childScreen = c.child->ScreenRect();
        s.childCanvas = c.child->CanvasRect();
        return s;
    }
};

// Each case reads, changes one thing, reads again and then compares that with a layout forced from
// scratch. A new kind of change that can affect placement belongs in this table.
TEST_F(UiLayoutCacheTest, EveryKindOfChangeIsSeenByTheNextRead)
{
    struct Case
    {
        const char* why;
        /// Brings the chain to the state the change starts from (may be empty).
        std::function<void(Chain&)> prepare;
        std::function<void(Chain&)> change;
    };
    const Case cases[] = {
        {"the probe's anchored position written directly", {}, [](Chain& c) { c.probe->anchoredPosition.x += 30; }},
        {"the parent's size written directly",
         {},
         [](Chain& c) {
             // The parent narrows to 780 units about its centre, moving its left edge from 50 to
             // 150. The probe hangs on that corner, so it shifts by 100 units without being
             // touched itself.
             c.parent->sizeDelta = {-300, -200};
         }},
        {"the probe's pivot written directly",
         {},
         [](Chain& c) {
             // The pivot point stays where it was and the rectangle moves around it, 200 units
             // left and 100 down.
             c.probe->pivot = {1, 1};
         }},
        {"the probe's anchors written directly",
         {},
         [](Chain& c) {
             // Parting the anchors adds half of the parent to the size: 980 / 2 + 200 = 690 wide.
             c.probe->anchorMax = {0.5f, 0.5f};
         }},
        {"the parent's anchors through the setter",
         {},
         [](Chain& c) {
             // The anchor span becomes 216 to 1080; with the 100 unit delta the parent's left edge
             // moves from 50 to 266.
             c.parent->SetAnchors({0.2f, 0}, {1, 1});
         }},
        {"the probe's size through the setter",
         {},
         [](Chain& c) {
             c.probe->SetSizeDelta({250, 90});
         }},
        {"the probe's anchored position through the setter",
         {},
         [](Chain& c) {
             c.probe->SetAnchoredPosition({10, 10});
         }},
        {"the probe put under a window point: its child follows",
         {},
         [](Chain& c) {
             c.probe->SetScreenPosition({300, 400});
         }},
        {"the parent put under a window point: the rectangles below follow",
         {},
         [](Chain& c) {
             c.parent->SetScreenPosition({200, 300});
         }},
        {"the plain group between moves", {}, [](Chain& c) { c.group->Xform().SetLocalPosition(Vec3(40, 0, 0)); }},
        {"the plain group turns", {}, [](Chain& c) { c.group->Xform().SetLocalEulerAngles(Vec3(0, 0, 30)); }},
        {"the probe scales", {}, [](Chain& c) { c.probe->Xform().SetLocalScale(Vec3(2, 2, 1)); }},
        {"the canvas's reference resolution written directly",
         {},
         [](Chain& c) {
             // Half the reference in the same window doubles the scale from 0.5 to 1 and leaves a
             // canvas of 540 × 960 units.
             c.canvas->referenceResolution = {540, 960};
         }},
        {"the canvas turned into a world canvas",
         {},
         [](Chain& c) { c.canvas->renderMode = CanvasRenderMode::WorldSpace; }},
        {"the window resized",
         {},
         [](Chain& c) {
             // Goes to the world's input directly, as a window event would, so no UI object is
             // told of it. The size is put back at the end of the loop body.
             c.canvasObject->GetWorld().GetInput().SetScreenSize({1080, 2340});
         }},
        {"the group deactivated", {}, [](Chain& c) { c.group->SetActive(false); }},
        {"the group activated again", [](Chain& c) { c.group->SetActive(false); },
         [](Chain& c) { c.group->SetActive(true); }},
        {"the canvas disabled", {}, [](Chain& c) { c.canvas->SetEnabled(false); }},
        {"the canvas enabled again", [](Chain& c) { c.canvas->SetEnabled(false); },
         [](Chain& c) { c.canvas->SetEnabled(true); }},
        {"the probe re-parented under the canvas, keeping its local values",
         {},
         [](Chain& c) { c.probe->Object().SetParent(c.canvasObject, false); }},
        {"the probe brought onto the canvas from outside every canvas",
         [](Chain& c) { c.probe->Object().SetParent(nullptr, false); },
         [](Chain& c) { c.probe->Object().SetParent(&c.parent->Object(), false); }},
        {"a rectangle added to the plain group",
         {},
         [](Chain& c) {
             // The group now has a box of its own, so the parent's anchors resolve against that in
             // place of the canvas.
             c.group->AddComponent<UiRect>().sizeDelta = {400, 400};
         }},
        {"the parent's rectangle destroyed, before the frame ends",
         {},
         [](Chain& c) { c.canvasObject->GetWorld().Destroy(*c.parent); }},
        {"the group destroyed, before the frame ends",
         {},
         [](Chain& c) { c.canvasObject->GetWorld().Destroy(*c.group); }},
        {"the outer canvas disabled: the group's own canvas becomes the root",
         [](Chain& c) {
             // While the outer canvas is enabled, this one is nested and does not set the scale.
             // Its smaller reference makes the takeover visible: as the root it scales by 1, where
             // the outer canvas gave 0.5.
             c.group->AddComponent<Canvas>().referenceResolution = {540, 960};
         },
         [](Chain& c) { c.canvas->SetEnabled(false); }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.why);
        Chain c = MakeChain();
        if (k.prepare)
        {
            k.prepare(c);
        }
        // This read may still have to bring the new chain up to date, so the counter is taken
        // after it.
        const Seen before = Read(c);
        uint64_t pass = ui.LayoutPass();
        EXPECT_TRUE(Near(Read(c), before));
        EXPECT_EQ(ui.LayoutPass(), pass) << "nothing changed: the reads reuse the layout";

        k.change(c);
        const Seen after = Read(c);
        // Taken after the first read as well: whether that one needs a pass is left open, and only
        // the repeated read must not add one.
        pass = ui.LayoutPass();
        EXPECT_TRUE(Near(Read(c), after));
        EXPECT_EQ(ui.LayoutPass(), pass) << "the change is laid out once";
        // The truth: a layout made from scratch.
        UiStructure::Changed();
        // With the structure marked as changed this call has to do the full work. The counter
        // check below proves that it did, so the fresh values cannot come from the cached layout.
        ui.Layout();
        EXPECT_GT(ui.LayoutPass(), pass);
        const Seen fresh = Read(c);
        EXPECT_TRUE(Near(after, fresh)) << "read " << Describe(after) << "\nfresh " << Describe(fresh);
        // Without a visible difference a stale read would match the fresh one, and the case would
        // prove nothing.
        EXPECT_FALSE(Near(after, before)) << "the change moves what is read: " << Describe(after);

        // A probe without a parent is not under the canvas and would outlive it.
        if (c.probe->Object().Parent() == nullptr)
        {
            world.Destroy(c.probe->Object());
        }
        world.Destroy(*c.canvasObject);
        // Undoes the resize case, so the next chain starts from the usual scale of 0.5.
        SetScreen({540, 960});
        // Lets the frame finish the pending destruction before another chain is built in the same
        // world.
        StepFrames(1);
    }
}

TEST_F(UiLayoutCacheTest, DrawnAndHitGraphicsFollowEveryKindOfChange)
{
    struct Scene
    {
        GameObject* canvas = nullptr;
        GameObject* group = nullptr;
        Image* back = nullptr;
        Image* front = nullptr;
        Image* other = nullptr;
    };
    // The expected image is given as a pointer to a member, because the table exists before any
    // scene does and each case builds its own.
    struct Case
    {
        const char* why;
        std::function<void(Scene&)> change;
        /// Which image the press at the window's centre reaches afterwards.
        Image* Scene::*hit;
        /// Ends what the change began (may be empty).
        std::function<void(Scene&)> finish = {};
    };
    const Case cases[] = {
        {"the front one moved away through its plain group",
         [](Scene& s) { s.group->Xform().SetLocalPosition(Vec3(500, 0, 0)); }, &Scene::back},
        {"the back one re-parented out and back, which puts it last: same parent, counts and poses",
         [](Scene& s)
         {
             GameObject& b = s.back->Object();
             // Remembered before detaching, since the object no longer knows its parent
             // afterwards.
             GameObject* parent = b.Parent();
             b.SetParent(nullptr, false);
             b.SetParent(parent, false);
         },
         &Scene::back},
        {"the front one disabled", [](Scene& s) { s.front->SetEnabled(false); }, &Scene::back},
        {"the front one's object deactivated", [](Scene& s) { s.front->Object().SetActive(false); }, &Scene::back},
        {"the front one's object deactivated while hooks are held back (as inside an instantiation)",
         [](Scene& s)
         {
             // Hooks that would report the deactivation wait until the batch ends, so the hit test
             // has to notice the inactive object without them. The batch is closed in the finish
             // step, after the checks.
             s.canvas->GetWorld().BeginHookBatch();
             s.front->Object().SetActive(false);
         },
         &Scene::back, [](Scene& s) { s.canvas->GetWorld().EndHookBatch(); }},
        {"the front image alone destroyed, before the frame ends",
         [](Scene& s) { s.front->Object().GetWorld().Destroy(*s.front); }, &Scene::back},
        {"the front one's rectangle destroyed, before the frame ends: the image fills the whole canvas",
         [](Scene& s) { s.front->Object().GetWorld().Destroy(*s.front->Object().GetComponent<UiRect>()); },
         &Scene::front},
        {"the front one destroyed, before the frame ends",
         [](Scene& s) { s.front->Object().GetWorld().Destroy(s.front->Object()); }, &Scene::back},
        {"the front one's rectangle moved aside by a direct write",
         [](Scene& s) {
             // 300 units are 150 pixels, which puts the image between x 370 and 470, clear of the
             // centre at 270.
             s.front->Object().GetComponent<UiRect>()->anchoredPosition = {300, 0};
         },
         &Scene::back},
        {"a new image made on top",
         [](Scene& s)
         {
             World& w = s.canvas->GetWorld();
             GameObject& o = w.CreateObject("Other", s.canvas);
             // The rectangle keeps its default values, and the press at the centre still has to
             // land on it. As the canvas's last child it comes in front of the front image.
             o.AddComponent<UiRect>();
             s.other = &o.AddComponent<Image>();
         },
         &Scene::other},
        {"a canvas under the scene's gets a higher sort order by a direct write",
         [](Scene& s) { s.other->Object().Parent()->GetComponent<Canvas>()->sortOrder = 9; }, &Scene::other},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.why);
        Scene s;
        s.canvas = &MakeCanvas("Canvas", 1);
        s.back = &MakeImage(*s.canvas, {0, 0}, {200, 200}, "Back");
        // A child each for the back image and the group, so that swapping them changes only who is where.
        MakeImage(s.back->Object(), {80, 80}, {10, 10}, "Corner");
        s.group = &world.CreateObject("Group", s.canvas);
        s.front = &MakeImage(*s.group, {0, 0}, {200, 200}, "Front");
        // Sort order 0 puts this canvas behind the scene's, which has 1, although it is created
        // later. Raising it to 9 is what brings its image forward.
        GameObject& under = MakeCanvas("Under", 0);
        s.other = &MakeImage(under, {0, 0}, {200, 200}, "Under");
        const Vec2 centre{270, 480};
        ui.BuildDrawList();
        // Fatal, because a wrong starting order would make the expected hits below meaningless.
        ASSERT_EQ(ui.RaycastAt(centre), s.front);
        const uint64_t pass = ui.LayoutPass();
        ui.BuildDrawList();
        EXPECT_EQ(ui.RaycastAt(centre), s.front);
        EXPECT_EQ(ui.LayoutPass(), pass) << "nothing changed: draws and hits reuse the layout";

        k.change(s);
        // Asked straight after the change with no draw in between, so the hit test itself must
        // bring the layout up to date. The member is looked up only now because a change may have
        // pointed it at a new image.
        EXPECT_EQ(ui.RaycastAt(centre), s.*k.hit);
        const float area = Drawn();
        UiStructure::Changed();
        // The first area came from the layout as the change left it; marking the structure forces
        // the second from scratch. A graphic kept or lost by mistake shows up as a difference.
        EXPECT_NEAR(Drawn(), area, 1e-2f) << "as a fresh layout draws";
        if (k.finish)
        {
            // Runs before the scene is destroyed, so that an open hook batch does not stretch over
            // the clean-up.
            k.finish(s);
        }

        world.Destroy(*s.canvas);
        // A canvas of its own, not a child of the scene's, so it needs its own destruction.
        world.Destroy(under);
        StepFrames(1);
    }
}

TEST_F(UiLayoutCacheTest, RepeatedReadsAndSteadyFramesDoNotLayOutAgain)
{
    GameObject& hud = MakeCanvas();
    GameObject& ring = MakeRect(hud, {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {240, 240}, "Ring");
    ring.AddComponent<Image>();
    UiRect& knob =
        *MakeRect(ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}, "Knob").GetComponent<UiRect>();
    knob.Object().AddComponent<Image>();
    UiRect& hidden = *MakeRect(hud, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Hidden").GetComponent<UiRect>();
    // This rectangle and the loose one have no placement to offer. Reading them must not be taken
    // for a layout still waiting to be done, or each read would start one.
    hidden.Object().SetActive(false);
    UiRect& loose = world.CreateObject("Loose").AddComponent<UiRect>();
    // Lets the new objects settle, so the counter below starts from a laid-out UI.
    StepFrames(2);

    const uint64_t steady = ui.LayoutPass();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(knob.Size().x, 80, 1e-3f);
        knob.ScreenRect();
        ring.GetComponent<UiRect>()->ContainsScreenPoint({100, 100});
        EXPECT_FALSE(hidden.IsPlaced());
        EXPECT_FALSE(loose.IsPlaced());
        ui.RaycastAt({100, 100});
        StepFrames(1);
    }
    EXPECT_EQ(ui.LayoutPass(), steady) << "a still UI is laid out by no read, hit test or frame";

    // The joystick: each frame reads the ring and puts the knob under the finger, then the frame draws.
    for (int frame = 0; frame < 5; ++frame)
    {
        const uint64_t before = ui.LayoutPass();
        // Runs from x 100 to 140. The ring's centre is at pixel (100, 100), so the first position
        // is where the knob already stands, and the checks expect one layout in that frame too.
        const Vec2 finger{100.0f + 10.0f * static_cast<float>(frame), 100};
        EXPECT_NEAR(ring.GetComponent<UiRect>()->Size().y, 240, 1e-3f);
        knob.SetScreenPosition(finger);
        EXPECT_NEAR(knob.ScreenPosition().x, finger.x, 1e-3f);
        // The knob's 80 units are 40 pixels, so its edge is 20 from the finger and 19 is still
        // inside.
        EXPECT_TRUE(knob.ContainsScreenPoint(finger + Vec2(19, 0)));
        EXPECT_EQ(ui.LayoutPass(), before) << "the game's reads and the knob's move lay nothing out";
        StepFrames(1);
        EXPECT_EQ(ui.LayoutPass(), before + 1) << "the frame lays the moved knob out once, for drawing";
        // The ring covers x 40 to 160, and the knob at its furthest reaches 140 + 20 = 160. The
        // bounds are therefore the ring's own in every frame, centred on 100.
        EXPECT_NEAR(DrawnBounds(ui.GetDrawList()).Center().x, 200 * 0.5f, 1e-2f) << "the ring is drawn too";
    }
}

TEST_F(UiLayoutCacheTest, BillboardFollowsItsObjectWithoutALayout)
{
    // A simple perspective around the window's centre that returns the depth as z. At depth 10,
    // one world unit is 500 / 10 = 50 pixels.
    ui.SetWorldToScreen([](const Vec3& p) { return Vec3(270 + 500 * p.x / p.z, 480 + 500 * p.y / p.z, p.z); });
    GameObject& creature = MakeObject("Creature", Vec3(0, 0, 10));
    GameObject& bar = world.CreateObject("HealthBar", &creature);
    auto& canvas = bar.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::Billboard;
    canvas.size = Vec2(100, 20);
    // Turns the 100 × 20 canvas units into 1 × 0.2 world units, which is 50 × 10 pixels at depth
    // 10.
    bar.Xform().SetLocalScale(Vec3(0.01f));
    UiRect& fill = *MakeRect(bar, {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}).GetComponent<UiRect>();
    fill.Object().AddComponent<Image>();
    ui.BuildDrawList();
    const uint64_t pass = ui.LayoutPass();
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE(i);
        // Moves only the parent of the canvas, so the new place has to come from projection at
        // drawing time, not from the layout.
        creature.Xform().SetPosition(Vec3(static_cast<float>(i), 0, 10));
        EXPECT_NEAR(fill.Size().x, 50, 1e-3f);
        ui.BuildDrawList();
        // At 10 units a world unit is 50 pixels: the bar's left half, 25 × 10 pixels, starts 25 left of the object.
        const UiBox b = DrawnBounds(ui.GetDrawList());
        EXPECT_NEAR(b.min.x, 270 + 50.0f * static_cast<float>(i) - 25, 1e-2f);
        EXPECT_NEAR(b.max.x, 270 + 50.0f * static_cast<float>(i), 1e-2f);
    }
    EXPECT_EQ(ui.LayoutPass(), pass) << "moving in the world changes nothing on the canvas";
    // The counterpart: a change on the canvas itself must still be seen. The fill now spans the
    // full 100 units, and the counter was checked before this because a new layout is allowed
    // here.
    fill.anchorMax.x = 1;
    EXPECT_NEAR(fill.Size().x, 100, 1e-3f);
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
    Image& front = MakeImage(canvas, {100, 0}, {400, 400}, "Front");
    const Vec2 overBoth{270, 480}; // canvas (540, 960): inside back, its child and front
    // The child starts at 490 and the front image at 440, so 400 lies on the back image alone.
    const Vec2 onlyBack{200, 480}; // canvas (400, 960)

    // Later siblings draw over earlier ones and over their children.
    EXPECT_EQ(ui.RaycastAt(overBoth), &front);
    EXPECT_EQ(ui.RaycastAt(onlyBack), &back);
    // This point is (10, 10) in canvas units, off all three images; the canvas on its own does not
    // count as UI under the pointer.
    EXPECT_FALSE(ui.IsPointerOverUi({5, 5}));
    EXPECT_TRUE(ui.IsPointerOverUi(onlyBack));

    // Three separate ways to take the front image out of hit testing follow, each undone before
    // the next. In its absence the child wins over its parent, as it is drawn later.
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
    // Covers the whole canvas and comes last, so it would win at once if labels were raycast
    // targets by default.
    Label& text = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Label>();
    EXPECT_EQ(ui.RaycastAt(overBoth), &front);
    text.raycastTarget = true;
    EXPECT_EQ(ui.RaycastAt(overBoth), &text);
}

TEST_F(UiHitTest, HigherSortOrderCanvasIsInFrontWhateverTheCreationOrder)
{
    // Created first on purpose: if creation order decided, the bottom canvas would come out in
    // front.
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
    // The turned bar is 20 pixels wide and 200 tall, so 90 pixels up is inside and 90 to the side
    // is outside. Its unturned box would give the opposite answers.
    EXPECT_EQ(ui.RaycastAt({270 + 90, 480}), nullptr);
}

// Controls

/// The target of scene bindings: counts its operations.
class UiSpy : public Component
{
public:
    void Hit() { ++hits; }
    // Keeps the argument as well as the count, so a test can tell which binding fired by the
    // number it passed.
    void HitWith(float v)
    {
        ++hits;
        last = v;
    }
    int hits = 0;
    float last = 0;
};

// Gives the control tests a spy object and a way to bind events to it by name, the route that
// scene files take too.
class UiControlTest : public UiFixture
{
protected:
    UiControlTest()
    {
        // The bindings and the scene text find the type and its operations by these names, so
        // registration comes before either is used. It runs again for every test, on the one
        // shared registry.
        Registry::Instance().Register<UiSpy>("UiSpy").Op("Hit", &UiSpy::Hit).Op("HitWith", &UiSpy::HitWith);
        spyObject = &world.CreateObject("Spy");
        spy = &spyObject->AddComponent<UiSpy>();
    }
    // Leaves the argument at its default, which reaches HitWith as 0. A test that needs another
    // number sets it on the returned copy.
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
    // A listener in code sits beside the scene binding, and one click has to reach both.
    button.AddListener([&listened] { ++listened; });
    // An icon on the button: hits on it reach the button through its parent.
    MakeImage(body.Object(), {0, 0}, {40, 40}, "Icon");
    const Vec2 on{270, 480}, off{20, 20};

    // The tap lands on the icon, which lies in front of the body, so this also covers the way up
    // to the button.
    Tap(on);
    EXPECT_EQ(spy->hits, 1);
    EXPECT_EQ(listened, 1);

    Press(on);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_FLOAT_EQ(body.StateTint().x, button.pressedTint.x);
    // Ends the press without a click and still clears the pressed state, or the button would stay
    // down.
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
    // Made interactable again first, so the last tap is refused only because the object is
    // inactive.
    button.SetInteractable(true);
    button.Object().SetActive(false);
    Tap(on);
    EXPECT_EQ(spy->hits, 1);
}

TEST_F(UiControlTest, DisabledButtonStillBlocksTheZoneBehindIt)
{
    GameObject& canvas = MakeCanvas();
    Image& zoneImage = MakeRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Zone").AddComponent<Image>();
    // Invisible, yet still a pointer target for the whole window behind the button.
    zoneImage.SetAlpha(0);
    auto& zone = zoneImage.Object().AddComponent<PointerDownZone>();
    zone.onPointerDown.push_back(Bind("Hit"));
    Image& buttonImage = MakeImage(canvas, {0, 0}, {200, 100});
    auto& button = buttonImage.Object().AddComponent<Button>();
    button.SetInteractable(false);

    // The disabled button's image is still the front-most target and takes the press, so the zone
    // gets nothing.
    Tap({270, 480});
    EXPECT_EQ(spy->hits, 0);
    Tap({20, 20});
    EXPECT_EQ(spy->hits, 1);
    // Now the ray passes the button's image and reaches the zone: the raycast target does the
    // blocking, not the button.
    buttonImage.raycastTarget = false;
    Tap({270, 480});
    EXPECT_EQ(spy->hits, 2);
}

TEST_F(UiControlTest, PointerDownZoneReportsPressDragAndRelease)
{
    GameObject& canvas = MakeCanvas();
    // In pixels the zone covers (20, 80) to (520, 480), so the press and the drag are inside and
    // the release is not.
    Image& area = MakeImage(canvas, {0, -400}, {1000, 800});
    area.SetAlpha(0);
    auto& zone = area.Object().AddComponent<PointerDownZone>();
    zone.onPointerDown.push_back(Bind("Hit"));
    EventBinding drag = Bind("HitWith");
    // A fixed argument is passed with every call, so a 7 in the spy means the drag binding ran.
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
    EXPECT_EQ(spy->hits, 3);
    // The release binding has no argument, so the 7 left by the drag turns into 0. The count rose
    // by exactly one: the jump to the release point is not reported as a drag as well.
    EXPECT_FLOAT_EQ(spy->last, 0);
}

TEST_F(UiControlTest, SliderClampsAndMovesItsFillAndHandle)
{
    GameObject& canvas = MakeCanvas();
    // The track runs from 140 to 940 units, which is 70 to 470 in pixels. The fill and handle
    // positions below are derived from that.
    GameObject& track = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 40}, "Slider");
    track.AddComponent<Image>();
    GameObject& fillArea = MakeRect(track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Area");
    GameObject& fill = MakeRect(fillArea, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Fill");
    GameObject& handle = MakeRect(fillArea, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {40, 0}, "Handle");
    Slider& slider = track.AddComponent<Slider>();
    slider.fillRect = fill.GetComponent<UiRect>()->Self<UiRect>();
    slider.handleRect = handle.GetComponent<UiRect>()->Self<UiRect>();
    slider.onValueChanged.push_back(Bind("HitWith"));

    // The maximum goes first, so the minimum of 100 is already below it when it is set.
    slider.SetMaxValue(200);
    slider.SetMinValue(100);
    EXPECT_FLOAT_EQ(slider.Value(), 100) << "raising the minimum drags the value along";
    slider.SetValue(150);
    EXPECT_FLOAT_EQ(spy->last, 150);
    // 150 is halfway between 100 and 200, so the fill ends halfway along the track: 140 + 800 / 2
    // = 540.
    ExpectBox(fill.GetComponent<UiRect>()->CanvasRect(), {{140, 940}, {540, 980}});
    EXPECT_NEAR(handle.GetComponent<UiRect>()->ScreenPosition().x, 270, 1e-3f);

    slider.SetValue(500);
    EXPECT_FLOAT_EQ(slider.Value(), 200);
    slider.SetValue(20);
    EXPECT_FLOAT_EQ(slider.Value(), 100);
    // The value is already at the minimum here, so clamping -5 gives the same 100 and no event may
    // follow.
    const int changes = spy->hits;
    slider.SetValue(-5);
    EXPECT_EQ(spy->hits, changes) << "a value clamped to where it already is changes nothing";

    // Dragging reads the pointer along the handle's track: 3/4 of the way is 175.
    Press({270 + 100, 480});
    // The press alone moves the value, with no drag needed: (370 - 70) / 400 = 0.75, and 100 +
    // 0.75 × 100 = 175.
    EXPECT_NEAR(slider.Value(), 175, 1e-3f);
    Drag({70, 480});
    EXPECT_NEAR(slider.Value(), 100, 1e-3f);
    Release({70, 480});
}

TEST_F(UiControlTest, SceneFileBuildsAWorkingButton)
{
    SceneFiles files(GAME_ASSETS_DIR);
    // The button stands 100 units above the bottom edge in the middle, which is (195, 50) to (345,
    // 110) in pixels. Its binding names the target by path, and UiSpy is known to the loader
    // because the test class registered it.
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
    // Fatal, as the lookups below need the objects. The message shows the first load error, if
    // there is one.
    ASSERT_TRUE(files.BuildText(world, scene, "ui.json")) << (files.Errors().empty() ? "" : files.Errors()[0]);
    GameObject* play = world.Find("/Hud/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetComponent<Image>()->sprite, Sprite::RoundedRect);
    EXPECT_EQ(play->GetComponent<Button>()->onClick.size(), 1u);
    UiSpy* target = world.Find("/Target")->GetComponent<UiSpy>();
    // The tap hits the middle of the button, where the label lies on top. A label is no pointer
    // target by default, so the press goes through to the image.
    Tap({270, 80});
    EXPECT_EQ(target->hits, 1);
    EXPECT_FLOAT_EQ(target->last, 4);
}

TEST_F(UiControlTest, SceneFileErrorsNameTheField)
{
    SceneFiles files(GAME_ASSETS_DIR);
    // The load is meant to fail, so its error should not clutter the test output.
    world.GetTrace().SetQuiet(true);
    const char* scene = R"({"objects": [{"name": "Hud", "components": [
        {"type": "Image", "sprite": "Banana", "fillMethod": "Radial"}]}]})";
    // The call reports failure although the objects are created, which the last check relies on
    // when it looks up the Hud.
    EXPECT_FALSE(files.BuildText(world, scene, "bad.json"));
    ASSERT_FALSE(files.Errors().empty());
    // The message must name both the field and the rejected value, so that someone editing a scene
    // file can find the mistake.
    EXPECT_NE(files.Errors()[0].find("sprite"), std::string::npos);
    EXPECT_NE(files.Errors()[0].find("Banana"), std::string::npos);
    // The rest of the component still loads.
    EXPECT_EQ(world.Find("/Hud")->GetComponent<Image>()->fillMethod, FillMethod::Radial);
}

} // namespace
