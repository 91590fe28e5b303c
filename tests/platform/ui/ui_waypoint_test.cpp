/*
 * Checks where a waypoint marker is placed and what it draws. The first test feeds projected
 * points straight to PlaceWaypoint; the others run whole frames in which a Waypoint component
 * projects its target, picks a sprite and adds quads to the draw list. One fixture supplies its
 * own world-to-screen function with easy numbers, and the last one leaves it unset so that the
 * scene's camera has to serve. Depth matters as much as position, because a point behind the
 * viewer projects mirrored.
 */
#include "platform/render/camera.h"
#include "platform/render/render_scene.h"
#include "platform/ui/waypoint.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

constexpr float kPi = 3.14159265f;

TEST(UiWaypointPlacement, MarkerStandsOnTheTargetOrAtTheEdgeTowardIt)
{
    const Vec2 screen(1000, 500);
    const float margin = 50;
    struct Case
    {
        const char* why;
        // X and y are window pixels and z is the depth; zero or less counts as behind.
        Vec3 projected;
        bool onScreen;
        Vec2 position;
        float angle; // only checked off screen
    };
    // The centre is (500, 250) and the margin leaves 450 by 200 pixels around it. For the corner
    // case the offset is (1000, 650): 450 / 1000 is 0.45 and 200 / 650 is about 0.308, so the
    // smaller one stops the marker at the top, at x about 807.7. Behind the camera the offset is
    // reversed first: 200 lies 300 left of the centre, so the marker goes right. Straight behind
    // there is no direction to reverse, hence the fixed choice of the bottom.
    const Case cases[] = {
        {"in front, inside the window", {300, 200, 10}, true, {300, 200}, 0},
        {"off the left edge", {-300, 250, 10}, false, {50, 250}, kPi},
        {"off the right edge", {1500, 250, 10}, false, {950, 250}, 0},
        {"above the window", {500, 900, 10}, false, {500, 450}, kPi / 2},
        {"below the window", {500, -400, 10}, false, {500, 50}, -kPi / 2},
        {"off a corner: it meets the nearer edge (the top) on the line from the centre",
         {1500, 900, 10},
         false,
         {500 + 1000 * (200.0f / 650), 450},
         std::atan2(650.0f, 1000.0f)},
        {"behind the camera, mirrored to the left: really to the right", {200, 250, -5}, false, {950, 250}, 0},
        {"behind the camera though its mirror falls inside the window", {600, 250, -3}, false, {50, 250}, kPi},
        {"straight behind: shown at the bottom", {500, 250, -5}, false, {500, 50}, -kPi / 2},
        {"in the eye plane counts as behind", {700, 250, 0}, false, {50, 250}, kPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const WaypointPlacement p = PlaceWaypoint(c.projected, screen, margin);
        EXPECT_EQ(p.onScreen, c.onScreen);
        EXPECT_NEAR(p.position.x, c.position.x, 1e-2f);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-2f);
        if (!c.onScreen)
        {
            // Compared as directions: -pi and pi are the same way.
            EXPECT_NEAR(std::cos(p.angle), std::cos(c.angle), 1e-4f);
            EXPECT_NEAR(std::sin(p.angle), std::sin(c.angle), 1e-4f);
        }
    }
}

/// A pinhole camera at the origin looking along +Z, 500 pixels of focal length, on the 540 × 960 window.
class UiWaypointTest : public UiFixture
{
protected:
    UiWaypointTest()
    {
        ui.SetWorldToScreen(
            [](const Vec3& p)
            {
                // Keeps the division finite in the eye plane, while the untouched p.z is returned
                // so that depth can still be judged.
                const float z = std::abs(p.z) < 1e-6f ? 1e-6f : p.z;
                return Vec3(270 + 500 * p.x / z, 480 + 500 * p.y / z, p.z);
            });
        target = &MakeObject("Cave", Vec3(0, 0, 10));
        marker = &target->AddComponent<Waypoint>();
        // With no offset the marker projects from the object's own position, which keeps the
        // expected pixels easy to work out.
        marker->offset = Vec3(0);
        // Two different sprites let a test tell from the texture coordinates which one was drawn.
        marker->onScreenSprite = Sprite::Cave;
        marker->offScreenSprite = Sprite::QuestionMark;
    }
    // Changes to the target reach the marker through a frame, so tests move or switch first and
    // then call this.
    const DrawList& Frame()
    {
        StepFrames(1);
        return ui.GetDrawList();
    }
    GameObject* target = nullptr;
    Waypoint* marker = nullptr;
};

TEST_F(UiWaypointTest, OnScreenMarkerSitsOnTheTargetWithItsSprite)
{
    target->Xform().SetPosition(Vec3(1, 2, 10)); // (320, 580) on screen
    const DrawList& list = Frame();
    ASSERT_TRUE(marker->Shown());
    EXPECT_TRUE(marker->Placement().onScreen);
    ASSERT_EQ(list.vertices.size(), 4u) << "one sprite quad, no arrow, no text";
    EXPECT_NEAR(DrawnBounds(list).Center().x, 320, 1e-2f);
    EXPECT_NEAR(DrawnBounds(list).Center().y, 580, 1e-2f);
    // 96 canvas units at half scale.
    EXPECT_NEAR(DrawnBounds(list).Size().x, 48, 1e-2f);
    const UiUv cave = ui.Atlas().SpriteUv(Sprite::Cave);
    // The first vertex carries the sprite's atMin corner, enough to identify the sprite.
    EXPECT_NEAR(list.vertices[0].uv.x, cave.atMin.x, 1e-6f);
    EXPECT_NEAR(list.vertices[0].uv.y, cave.atMin.y, 1e-6f);
}

TEST_F(UiWaypointTest, OffScreenMarkerWaitsAtTheEdgeWithAnArrowAndItsOwnSprite)
{
    // Projects to x = 270 + 500 * -20 / 10 = -730, well outside the window.
    target->Xform().SetPosition(Vec3(-20, 0, 10)); // far to the left
    const DrawList& list = Frame();
    ASSERT_TRUE(marker->Shown());
    EXPECT_FALSE(marker->Placement().onScreen);
    EXPECT_NEAR(marker->Placement().position.x, 50, 1e-2f) << "100 canvas units from the edge: 50 pixels";
    ASSERT_EQ(list.vertices.size(), 8u) << "the marker and its arrow";
    const UiUv question = ui.Atlas().SpriteUv(Sprite::QuestionMark);
    EXPECT_NEAR(list.vertices[0].uv.x, question.atMin.x, 1e-6f);
    // The arrow sits on the edge side of the marker.
    const Vec2 arrowCentre = (list.vertices[4].position + list.vertices[6].position) * 0.5f;
    // Vertices 4 to 7 are the arrow's quad, and 4 and 6 are used as opposite corners, so half
    // their sum is its centre.
    EXPECT_LT(arrowCentre.x, 50);

    // Projects to x = 270 + 500 * 3 / -10 = 120, inside the window and on the wrong side. The
    // depth must both reject it and turn it to the right edge.
    target->Xform().SetPosition(Vec3(3, 0, -10)); // behind the camera, to the right
    Frame();
    EXPECT_FALSE(marker->Placement().onScreen);
    EXPECT_NEAR(marker->Placement().position.x, 540 - 50, 1e-2f);
}

TEST_F(UiWaypointTest, TrackingSwitchAndActivityHideTheMarker)
{
    marker->DisableTracking();
    EXPECT_TRUE(Frame().vertices.empty());
    EXPECT_FALSE(marker->Shown());
    marker->EnableTracking();
    EXPECT_FALSE(Frame().vertices.empty());
    target->SetActive(false);
    EXPECT_TRUE(Frame().vertices.empty());
    target->SetActive(true);
    EXPECT_FALSE(Frame().vertices.empty()) << "enabled again, the marker comes back";

    // A marker that names another object follows it, and hides once it is gone.
    GameObject& other = MakeObject("Rover", Vec3(-1, 0, 10));
    marker->target = other.Ref();
    Frame();
    // X = 270 + 500 * -1 / 10 = 220, whereas the marker's own object would give 270.
    EXPECT_NEAR(marker->Placement().position.x, 220, 1e-2f);
    world.Destroy(other);
    StepFrames(1);
    EXPECT_TRUE(Frame().vertices.empty());
}

TEST_F(UiWaypointTest, DescriptionIsWrittenUnderTheMarker)
{
    marker->SetDescription("Cave");
    const DrawList& list = Frame();
    // The first four vertices are the marker itself; without more there would be no text to check.
    ASSERT_GT(list.vertices.size(), 4u);
    // Every glyph lies below the marker's bottom edge (480 - 24).
    for (size_t i = 4; i < list.vertices.size(); ++i)
    {
        EXPECT_LT(list.vertices[i].position.y, 480 - 24 + 1e-3f);
    }
}

} // namespace

namespace
{

// Separate from the fixture above because that one sets a projection, which would hide the
// fallback to the camera.
class UiWaypointCameraTest : public UiFixture
{
};

TEST_F(UiWaypointCameraTest, WithoutAProjectionSetTheMainCameraServes)
{
    GameObject& cave = MakeObject("Cave", Vec3(0, 0, 10));
    auto& marker = cave.AddComponent<Waypoint>();
    marker.offset = Vec3(0);
    StepFrames(1);
    EXPECT_FALSE(marker.Shown()) << "no camera, no projection: nothing to place the marker with";

    platform::RenderScene::Of(world);
    // The cave lies straight ahead on the camera's axis, so it lands on the window's centre
    // whatever the field of view.
    MakeObject("Main Camera", Vec3(0, 0, 0)).AddComponent<Camera>();
    StepFrames(1);
    ASSERT_TRUE(marker.Shown());
    EXPECT_TRUE(marker.Placement().onScreen);
    EXPECT_NEAR(marker.Placement().position.x, 270, 0.5f);
    EXPECT_NEAR(marker.Placement().position.y, 480, 0.5f);
}

} // namespace
