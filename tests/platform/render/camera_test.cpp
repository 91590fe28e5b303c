/*
 * Checks how a Camera converts between world and screen, and how it moves as virtual cameras take
 * turns driving it. The fixture owns a World; the virtual camera tests build objects in it, change
 * settings, step time forward and only then read the camera's position, pose or live virtual
 * camera. The projection tests need no step, because they place the camera by hand and set the
 * screen size on the world's input. Blend tests count frames, so their numbers depend on the 1/60
 * s step and on a two-second default blend.
 */
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_scene.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Fixed step that turns frame counts into time: 30 frames are 0.5 s and 120 frames are the whole
// default blend.
constexpr float kFrame = 1.0f / 60.0f;

class CameraTest : public ::testing::Test
{
protected:
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            world.Step(kFrame);
        }
    }
    Camera& MakeCamera(Vec3 position = Vec3(0, 0, -10))
    {
        GameObject& o = world.CreateObject("Main Camera");
        o.Xform().SetPosition(position);
        return o.AddComponent<Camera>();
    }
    // The component is added before SetActive, so a camera asked for as inactive sits on a
    // switched-off object and can be woken later, through the object or through Activate. Call
    // order matters to the tests: among equal priorities the later activation wins.
    VirtualCamera& MakeVirtual(const char* name, Vec3 position, bool active = true)
    {
        GameObject& o = world.CreateObject(name);
        o.Xform().SetPosition(position);
        VirtualCamera& v = o.AddComponent<VirtualCamera>();
        o.SetActive(active);
        return v;
    }

    // Google Test builds a new fixture object for each test, so no object or clock time carries
    // over.
    World world;
};

struct ScreenCase
{
    const char* why;
    Vec2 size;
};

const ScreenCase kScreens[] = {
    {"portrait phone, the default window", {540, 960}},
    {"landscape desktop window", {1280, 720}},
};

TEST_F(CameraTest, WorldToScreenMapsTheFrustumOntoThePixelGrid)
{
    Camera& cam = MakeCamera();
    cam.fieldOfView = 60;
    for (const ScreenCase& c : kScreens)
    {
        SCOPED_TRACE(c.why);
        world.GetInput().SetScreenSize(c.size);
        const float aspect = c.size.x / c.size.y;
        // Half the view height at the target's depth. The camera stands 10 units back with a 60
        // degree vertical field of view, so this is tan(30 degrees) * 10 = 5.77. Times the aspect
        // it gives the half width: 5.77 * 0.5625 = 3.25 on the phone, 10.26 on the desktop.
        const float halfHeight = std::tan(glm::radians(30.0f)) * 10;

        const Vec3 centre = cam.WorldToScreen(Vec3(0, 0, 0));
        EXPECT_NEAR(centre.x, c.size.x / 2, 1e-3f);
        EXPECT_NEAR(centre.y, c.size.y / 2, 1e-3f);
        // The z result is a distance in world units along the view, not a depth between 0 and 1:
        // from z = -10 to the origin is 10.
        EXPECT_NEAR(centre.z, 10, 1e-4f);

        // The top edge of the view at the target's depth lands on the top row, the right edge on the last column:
        // +Y is up and +X is right on screen, origin bottom-left.
        const Vec3 top = cam.WorldToScreen(Vec3(0, halfHeight, 0));
        EXPECT_NEAR(top.y, c.size.y, 1e-2f);
        const Vec3 right = cam.WorldToScreen(Vec3(halfHeight * aspect, 0, 0));
        EXPECT_NEAR(right.x, c.size.x, 1e-2f);
        const Vec3 bottomLeft = cam.WorldToScreen(Vec3(-halfHeight * aspect, -halfHeight, 0));
        EXPECT_NEAR(bottomLeft.x, 0, 1e-2f);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-2f);

        EXPECT_LT(cam.WorldToScreen(Vec3(0, 0, -20)).z, 0) << "a point behind the camera reports negative depth";
    }
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughThePointThatProjectsThere)
{
    Camera& cam = MakeCamera(Vec3(3, 12, -9));
    cam.Xform().SetEulerAngles(Vec3(55, 20, 0));
    const Vec3 points[] = {{0, 0, 0}, {4, 1, 6}, {-7, 0, 2}, {2, 9, -1}};
    for (const ScreenCase& c : kScreens)
    {
        SCOPED_TRACE(c.why);
        world.GetInput().SetScreenSize(c.size);
        for (const Vec3& p : points)
        {
            const Vec3 s = cam.WorldToScreen(p);
            // The round trip only makes sense for a point in front of the camera, so the test
            // stops here otherwise.
            ASSERT_GT(s.z, 0);
            const CameraRay ray = cam.ScreenPointToRay(Vec2(s));
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-4f);
            const Vec3 toPoint = p - ray.origin;
            // Splits the vector to the point into a part along the unit ray and a remainder, whose
            // length is the distance from the ray. The bound below is relative, 0.1 % of the
            // distance, because float error grows with it.
            const float along = glm::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0);
            EXPECT_LT(glm::length(toPoint - ray.direction * along), 1e-3f * glm::length(toPoint));
        }
        // The centre of the screen looks straight down the camera's forward axis.
        const CameraRay mid = cam.ScreenPointToRay(c.size / 2.0f);
        EXPECT_GT(glm::dot(mid.direction, cam.Xform().Forward()), 0.99999f);
    }
}

TEST(CameraBlend, EasesInAndOutOverTheBlendTime)
{
    struct Case
    {
        const char* why;
        float t;
        // Inclusive bounds, equal where the exact value matters. The two cases with a range only
        // fix the shape of the curve.
        float lo, hi;
    };
    const Case cases[] = {
        {"nothing has moved at the start", 0, 0, 0},
        {"slow start: a quarter of the time covers far less than a quarter of the way", 0.5f, 0.1f, 0.2f},
        {"half way at half time", 1, 0.5f, 0.5f},
        {"slow stop", 1.5f, 0.8f, 0.9f},
        {"arrived at the end", 2, 1, 1},
        {"stays arrived", 3, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const float w = CameraBlendWeight(c.t, 2);
        EXPECT_GE(w, c.lo - 1e-6f);
        EXPECT_LE(w, c.hi + 1e-6f);
    }
    // 0.125 is an exact binary fraction, so t reaches 2 without drift and the end pair (2, 0) is
    // checked too.
    for (float t = 0; t <= 2; t += 0.125f)
    {
        EXPECT_NEAR(CameraBlendWeight(t, 2) + CameraBlendWeight(2 - t, 2), 1, 1e-5f) << "symmetric at " << t;
    }
}

TEST_F(CameraTest, ActivatingAVirtualCameraBlendsTheViewToItOverTwoSeconds)
{
    // Starts far from both virtual cameras, so a blend from here instead of a cut would show in
    // the first position check.
    Camera& cam = MakeCamera(Vec3(50, 50, 50));
    MakeVirtual("Opening", Vec3(0, 0, 0));
    VirtualCamera& play = MakeVirtual("Play", Vec3(10, 0, 0), false);
    Frames(1);
    EXPECT_EQ(cam.Xform().Position(), Vec3(0, 0, 0)) << "the scene's first camera cuts in, it does not blend";

    world.Find("Opening")->SetActive(false);
    play.Object().SetActive(true);
    // 30 frames are a quarter of the blend. With u = 0.25, 3u^2 - 2u^3 gives 0.1875 - 0.03125 =
    // 0.15625, the factor expected below.
    Frames(30);
    EXPECT_TRUE(cam.IsBlending());
    EXPECT_NEAR(cam.Xform().Position().x, 10 * 0.15625f, 1e-3f);
    Frames(30);
    EXPECT_NEAR(cam.Xform().Position().x, 5, 1e-3f);
    // Brings the total to 119 of 120 frames, where about 0.002 units are still missing; the next
    // frame ends the blend.
    Frames(59);
    EXPECT_TRUE(cam.IsBlending());
    EXPECT_LT(cam.Xform().Position().x, 10);
    Frames(1);
    EXPECT_FALSE(cam.IsBlending());
    EXPECT_NEAR(cam.Xform().Position().x, 10, 1e-5f);
    EXPECT_EQ(cam.LiveVirtualCamera(), &play);
}

TEST_F(CameraTest, PriorityThenLatestActivationPicksTheLiveCamera)
{
    Camera& cam = MakeCamera();
    // Without a blend the camera reaches the live virtual camera in a single frame, so its
    // position can be compared exactly.
    cam.blendTime = 0;
    VirtualCamera& low = MakeVirtual("Low", Vec3(1, 0, 0));
    VirtualCamera& high = MakeVirtual("High", Vec3(2, 0, 0));
    high.priority = 20;
    VirtualCamera& later = MakeVirtual("Later", Vec3(3, 0, 0));
    Frames(1);
    EXPECT_EQ(cam.LiveVirtualCamera(), &high) << "a higher priority wins over a later activation";

    high.Object().SetActive(false);
    Frames(1);
    EXPECT_EQ(cam.LiveVirtualCamera(), &later) << "among equals the one activated last";

    low.Activate();
    Frames(1);
    EXPECT_EQ(cam.LiveVirtualCamera(), &low) << "Activate makes an already active camera the latest";
    EXPECT_EQ(cam.Xform().Position(), Vec3(1, 0, 0));
}

TEST_F(CameraTest, SwitchingMidBlendStartsFromTheViewOnScreen)
{
    Camera& cam = MakeCamera();
    VirtualCamera& a = MakeVirtual("A", Vec3(0, 0, 0));
    VirtualCamera& b = MakeVirtual("B", Vec3(10, 0, 0), false);
    Frames(1);
    // B's object was switched off at creation, so Activate has to wake it as well as make it the
    // latest.
    b.Activate();
    Frames(60);
    const Vec3 midway = cam.Xform().Position();
    ASSERT_NEAR(midway.x, 5, 1e-3f);
    a.Activate();
    Frames(1);
    // One frame into the new blend the view has barely left where it was: no jump back to A.
    EXPECT_NEAR(cam.Xform().Position().x, 5, 0.01f);
    // With the frame above these make 120 frames: a switch in mid-blend starts a full new blend,
    // not just the half that was left.
    Frames(119);
    EXPECT_NEAR(cam.Xform().Position().x, 0, 1e-4f);
}

TEST_F(CameraTest, FollowingKeepsTheOffsetAndAimsAtTheLookTarget)
{
    Camera& cam = MakeCamera();
    GameObject& player = world.CreateObject("Player");
    VirtualCamera& v = MakeVirtual("Follow", Vec3(0));
    v.follow = player.Ref();
    v.lookAt = player.Ref();
    v.followOffset = Vec3(0, 10, -7);
    v.fieldOfView = 40;
    // Lets the virtual camera cut in before the player moves, so the next frame tests following
    // and not the cut.
    Frames(1);
    player.Xform().SetPosition(Vec3(5, 0, 20));
    Frames(1);
    // The player at (5, 0, 20) plus the offset (0, 10, -7) gives (5, 10, 13); the view direction
    // is the offset negated.
    EXPECT_NEAR(glm::length(cam.Xform().Position() - Vec3(5, 10, 13)), 0, 1e-4f);
    const Vec3 toPlayer = glm::normalize(Vec3(0, -10, 7));
    EXPECT_GT(glm::dot(cam.Xform().Forward(), toPlayer), 0.9999f);
    EXPECT_FLOAT_EQ(cam.Pose().fieldOfView, 40);
    // The player sits in the middle of the screen.
    const Vec3 s = cam.WorldToScreen(player.Xform().Position());
    EXPECT_NEAR(s.x, cam.ScreenSize().x / 2, 1e-2f);
    EXPECT_NEAR(s.y, cam.ScreenSize().y / 2, 1e-2f);
}

TEST_F(CameraTest, DampedFollowCatchesUpGradually)
{
    MakeCamera();
    GameObject& player = world.CreateObject("Player");
    VirtualCamera& v = MakeVirtual("Follow", Vec3(0));
    v.follow = player.Ref();
    v.followOffset = Vec3(0);
    v.damping = 0.5f;
    Frames(1);
    EXPECT_EQ(v.Xform().Position(), Vec3(0)) << "snaps to the target when first live";
    player.Xform().SetPosition(Vec3(10, 0, 0));
    // 30 frames are 0.5 s, equal to the damping, so the expected position is 10 * (1 - 0.368) =
    // 6.32.
    Frames(30);
    // After one damping time about 63 % of the gap is closed.
    EXPECT_NEAR(v.Xform().Position().x, 10 * (1 - std::exp(-1.0f)), 0.05f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera)
{
    // Main takes no world, so this also requires the cameras of earlier tests to be gone along
    // with their worlds.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera();
    Camera& second = MakeCamera();
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    // The step that follows lets the removal take effect before the check. The first camera stays
    // disabled, which leaves no candidate.
    world.Destroy(second.Object());
    Frames(1);
    EXPECT_EQ(Camera::Main(), nullptr);
}

} // namespace
