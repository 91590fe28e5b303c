/*
 * Plays the scene introductions, outdoors and in domes, on small scenes written as JSON text, and
 * checks what the player would see and when play opens. A test fills the store, loads scene 1,
 * steps the world's time, then reads active flags, the game state and the stored keys. The store
 * outlives a scene load, so what one load writes decides how the next introduction runs; tests
 * that loop over cases therefore write their keys again before loading. The last test leaves
 * introductions aside and checks following, facing and fading against the camera.
 */
#include "platform/core/tween.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "player/camera_controller.h"
#include "player/camera_views.h"
#include "player/ex_camera_manager.h"
#include "player/zones_fixture.h"

#include <cmath>
#include <string>

using namespace game;
using platform::Vec3;

namespace
{

/// An outdoor scene whose introduction looks at a boss area; the joystick zone starts inactive.
std::string OutdoorText(int id)
{
    // The id becomes part of the stored key: OutdoorText(4) is remembered under "cameraTarget4".
    // The player camera starts active and the other two inactive, so a change of view shows up as
    // a change of these flags.
    return zonestest::SceneText(R"(
        {"name": "Intro", "components": [{"type": "CameraController", "_id": )" +
                                std::to_string(id) + R"(, "_joystick": "/Zone",
            "_playerCam": "/Cams/Player", "_targetCam": "/Cams/Target", "_bossCam": "/Cams/Boss"}]},
        {"name": "Zone", "active": false},
        {"name": "Cams", "children": [
            {"name": "Player", "components": [{"type": "VirtualCamera", "follow": "/Player"}]},
            {"name": "Target", "active": false, "position": [0, 20, 40], "components": [{"type": "VirtualCamera"}]},
            {"name": "Boss", "active": false, "components": [{"type": "VirtualCamera"}]}]})");
}

/// A dome with a laser gate and a jetpack gate (or none), four camera positions and the outside view.
std::string DomeText(bool gates)
{
    // The trailing comma belongs to the optional part, so the JSON stays valid when it is empty.
    // Without gates only the two references are dropped; the gate objects themselves remain in the
    // scene.
    const std::string gateRefs = gates ? R"("_laserGate": "/LaserGate", "_jetpackGate": "/JetpackGate",)" : "";
    return zonestest::SceneText(R"(
        {"name": "Cameras", "components": [{"type": "EX_CameraManager", )" +
                                    gateRefs + R"(
            "CameraPositions": ["/Views/Opening", "/Views/Play", "/Views/Laser", "/Views/Jetpack"]}]},
        {"name": "Outside"},
        {"name": "Views", "children": [
            {"name": "Opening", "components": [{"type": "VirtualCamera"}]},
            {"name": "Play", "active": false, "components": [{"type": "VirtualCamera"}]},
            {"name": "Laser", "active": false, "components": [{"type": "VirtualCamera"}]},
            {"name": "Jetpack", "active": false, "components": [{"type": "VirtualCamera"}]}]},
        {"name": "LaserGate", "active": false, "scale": 1.5},
        {"name": "JetpackGate", "active": false, "scale": 1.5},
        {"template": "Player", "components": [{"type": "PlayerJoystickController", "_playerState": "Idle"}]})",
                                false, R"("domeOutSide": "/Outside")");
}

// Looks objects up by path on each call, so the helpers stay correct after a reload has replaced
// the scene's objects.
class Intro : public zonestest::ZonesWorld
{
protected:
    bool Active(const char* path) const
    {
        // A missing object counts as inactive, so a false result does not prove that the path
        // exists.
        const platform::GameObject* o = Find(path);
        return o && o->ActiveSelf();
    }
    bool ZoneOpen() const { return Active("/Zone"); }
    /// Which of the four dome views are active, as "0100".
    std::string Views() const
    {
        std::string s;
        // The order matches CameraPositions in DomeText: "0100" is the play view alone, "0010" the
        // laser view alone, "0001" the jetpack view alone.
        for (const char* v : {"/Views/Opening", "/Views/Play", "/Views/Laser", "/Views/Jetpack"})
        {
            s += Active(v) ? '1' : '0';
        }
        return s;
    }
};

TEST_F(Intro, OutdoorsThePointOfInterestShowsOnTheFirstPlayOnlyThenTheJoystickOpens)
{
    // Scene 0 is an empty object list, which puts the scene under test at build index 1.
    SetScenes({"{\"objects\": []}", OutdoorText(4)});
    zonestest::Raises lastDome(EventManager::OnLastDomeShow);
    Open(1);
    EXPECT_EQ(Store().GetInt("cameraTarget4"), 1) << "stored as shown before it plays";
    EXPECT_FALSE(ZoneOpen());
    StepSeconds(2.1f);
    EXPECT_TRUE(Active("/Cams/Target")) << "2 s after load the view goes to the point of interest";
    EXPECT_FALSE(Active("/Cams/Player"));
    // SecondsUntil counts from the moment it is called, so the 2.1 s already stepped are added
    // before comparing with the total of 5 s.
    const float opened = SecondsUntil([&] { return ZoneOpen(); });
    EXPECT_NEAR(2.1f + opened, 5.0f, 2 * kFrame) << "2 s wait + 2 s look + 1 s back";
    EXPECT_TRUE(Active("/Cams/Player"));
    EXPECT_FALSE(Active("/Cams/Target"));
    EXPECT_EQ(lastDome.count, 1);

    // The first load left 1 under the key, so this one skips the look. The event is still raised,
    // which is why the running count goes from 1 to 2.
    Open(1);
    EXPECT_NEAR(SecondsUntil([&] { return ZoneOpen(); }), 1.0f - kFrame, 2 * kFrame) << "later loads: 1 s";
    EXPECT_FALSE(Active("/Cams/Target"));
    EXPECT_EQ(lastDome.count, 2);

    // Another introduction of the same scene chain has its own key.
    SetScenes({"{\"objects\": []}", OutdoorText(5)});
    Open(1);
    EXPECT_NEAR(SecondsUntil([&] { return ZoneOpen(); }), 5.0f - kFrame, 2 * kFrame);
}

TEST_F(Intro, TheBossViewIsTakenOnlyWhenTheSceneAsksForIt)
{
    SetScenes({"{\"objects\": []}", OutdoorText(1)});
    // Marks the point of interest as already shown, so the boss view is the one switch this test
    // can see.
    Store().SetInt("cameraTarget1", 1);
    Open(1);
    EventManager::OnPlayerEnterBossArea.Raise();
    StepFrames(2);
    EXPECT_FALSE(Active("/Cams/Boss")) << "no event is heard";
    // The direct call must switch the cameras by itself: no frame is stepped between it and the
    // checks.
    Find("/Intro")->GetComponent<CameraController>()->OnPlayerEnterBossArea();
    EXPECT_TRUE(Active("/Cams/Boss"));
    EXPECT_FALSE(Active("/Cams/Player"));
}

// Runs the dome introduction through combinations of the stored flags. An appQuit of 0 adds the
// opening view, and a gate flag of 1 adds a look at that gate and ends as 2. One gate is handled
// per visit, so with both pending the jetpack flag is still 1 afterwards.
TEST_F(Intro, DomePlayStartsAfterTheOpeningViewAndAnyPendingGate)
{
    struct Case
    {
        const char* why;
        int appQuit;
        int ore;
        int jetpack;
        bool gates;
        // Seconds from the load until the state turns to Play.
        float playAt;
        /// The views during the look, 3.5 s into the introduction (empty: no look).
        const char* lookViews;
        int oreAfter;
        int jetpackAfter;
    };
    const Case cases[] = {
        {"first load, nothing pending: 1 s opening, 1 s play view", 0, 0, 0, true, 2.0f, "", 0, 0},
        {"first load with the laser gate pending: 1 + 2 + 3 s", 0, 1, 0, true, 6.0f, "0010", 2, 0},
        {"later load, nothing pending: at once", 1, 0, 0, true, 0.0f, "", 0, 0},
        {"later load with the laser gate pending: 2 + 3 s", 1, 1, 0, true, 5.0f, "0010", 2, 0},
        {"later load with the jetpack gate pending", 1, 0, 1, true, 5.0f, "0001", 0, 2},
        {"both pending: the laser gate now, the jetpack gate next visit", 1, 1, 1, true, 5.0f, "0010", 2, 1},
        {"a gate pending in a dome without gates waits for a dome that has them", 0, 1, 1, false, 2.0f, "", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        SetScenes({"{\"objects\": []}", DomeText(c.gates)});
        // All three keys are written for each case because the previous load changed them: appQuit
        // is left at 1, and a shown gate at 2.
        Store().SetInt("appQuit", c.appQuit);
        Store().SetInt("FirstOreInteract", c.ore);
        Store().SetInt("FirstJetpackInteract", c.jetpack);
        // Loads directly, so that the test steps no frame before it reads the Pause state.
        ASSERT_TRUE(world.LoadSceneNow(1));
        EXPECT_EQ(State(), STATE::Pause);
        // The world's clock is not assumed to start again at zero with a load, so times are
        // measured from here.
        const float start = static_cast<float>(world.Clock().time);
        bool looked = false;
        const float play = SecondsUntil(
            [&]
            {
                // The look lasts from 3 s to 6 s on a first load and from 2 s to 5 s on a later
                // one, so 3.5 s falls inside both. An empty lookViews starts with the terminating
                // zero and turns the check off; `looked` limits it to one frame. If play began too
                // early this check would not run, but the comparison with playAt would fail.
                if (world.Clock().time - start > 3.5 && !looked && *c.lookViews)
                {
                    looked = true;
                    EXPECT_EQ(Views(), c.lookViews);
                }
                return State() == STATE::Play;
            });
        EXPECT_NEAR(play, c.playAt, 2 * kFrame);
        EXPECT_EQ(Views(), "0100") << "play ends on the play view alone";
        EXPECT_FALSE(Active("/Outside"));
        EXPECT_EQ(Store().GetInt("appQuit"), 1);
        EXPECT_EQ(Store().GetInt("FirstOreInteract"), c.oreAfter);
        EXPECT_EQ(Store().GetInt("FirstJetpackInteract"), c.jetpackAfter);
    }
}

TEST_F(Intro, ARevealedGateStaysRevealedOnEveryLaterVisit)
{
    SetScenes({"{\"objects\": []}", DomeText(true)});
    Store().SetInt("appQuit", 1);
    Store().SetInt("FirstOreInteract", 1);
    Open(1);
    // With appQuit at 1 the look starts 2 s after the load, so this lands about 0.1 s into it.
    StepSeconds(2.1f);
    platform::GameObject* gate = Find("/LaserGate");
    ASSERT_TRUE(gate->ActiveSelf());
    // 0.9 is halfway between the scene scale of 1.5 and the final 0.3, so the gate must still be
    // in the first half of its shrinking.
    EXPECT_GT(gate->Xform().LocalScale().x, 0.9f) << "it shrinks from its scene scale during the look";
    StepSeconds(1.0f);
    EXPECT_NEAR(gate->Xform().LocalScale().y, 0.3f, 1e-4f);

    // The first reload comes a little over 3 s in, while the 5 s introduction is still running.
    // The reveal must therefore be stored before play begins, or the gate would be looked at
    // again.
    for (int visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(world.LoadSceneNow(1));
        StepFrames(1);
        // The reload builds new objects, so the pointer from the previous load must not be used
        // any more.
        gate = Find("/LaserGate");
        EXPECT_TRUE(gate->ActiveSelf());
        // Compared exactly, unlike the first visit: after one frame the gate already has its final
        // scale, with no shrinking to wait for.
        EXPECT_EQ(gate->Xform().LocalScale(), Vec3(0.3f));
        EXPECT_FALSE(Find("/JetpackGate")->ActiveSelf()) << "the other gate is not revealed by it";
        EXPECT_EQ(State(), STATE::Play) << "no look again";
    }
}

TEST_F(Intro, HostileStoredKeysReadAsTheirDefaults)
{
    // Each row stores one hostile value; the introduction must behave as it does for the key's default.
    struct Case
    {
        const char* why;
        const char* key;
        // Selects the setter, and so the type under which the value is stored. Text rows ignore
        // `value` and store "yes".
        enum Kind
        {
            Float,
            Text,
            Int
        } kind;
        // Int rows are cast from this float, so their values must be exact in a float and fit an
        // int; 2e9 does both, being below 2147483647.
        float value;
        float playAt;
    };
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const Case cases[] = {
        {"appQuit as a float reads as 0: the opening plays", "appQuit", Case::Float, 1.0f, 2.0f},
        {"appQuit as a text", "appQuit", Case::Text, 0, 2.0f},
        {"appQuit negative is not 0: played before", "appQuit", Case::Int, -7, 0.0f},
        {"a float gate flag reads as 0: no gate", "FirstOreInteract", Case::Float, 1.0f, 2.0f},
        {"NaN gate flag", "FirstJetpackInteract", Case::Float, nan, 2.0f},
        {"infinite gate flag", "FirstOreInteract", Case::Float, inf, 2.0f},
        {"a huge gate flag names no step", "FirstOreInteract", Case::Int, 2e9f, 2.0f},
        {"a negative gate flag names no step", "FirstJetpackInteract", Case::Int, -1, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Clears what the previous row and its load left behind. With all keys at 0 the
        // introduction takes 2 s, so a float 1.0 wrongly taken as a pending gate would show as 6
        // s.
        for (const char* k : {"appQuit", "FirstOreInteract", "FirstJetpackInteract"})
        {
            Store().SetInt(k, 0);
        }
        SetScenes({"{\"objects\": []}", DomeText(true)});
        switch (c.kind)
        {
        case Case::Float:
            Store().SetFloat(c.key, c.value);
            break;
        case Case::Text:
            Store().SetString(c.key, "yes");
            break;
        case Case::Int:
            Store().SetInt(c.key, static_cast<int>(c.value));
            break;
        }
        ASSERT_TRUE(world.LoadSceneNow(1));
        EXPECT_NEAR(SecondsUntil([&] { return State() == STATE::Play; }), c.playAt, 2 * kFrame);
        EXPECT_FALSE(Find("/LaserGate")->ActiveSelf());
        EXPECT_FALSE(Find("/JetpackGate")->ActiveSelf());
    }

    // The number picks the setter below. Each row overwrites the 1 that the load before it stored;
    // otherwise the second and third rows would find the introduction already shown.
    for (const auto& [why, store] : std::vector<std::pair<const char*, int>>{{"float", 0}, {"text", 1}, {"int 7", 2}})
    {
        SCOPED_TRACE(why);
        SetScenes({"{\"objects\": []}", OutdoorText(9)});
        if (store == 0)
        {
            Store().SetFloat("cameraTarget9", 1.0f);
        }
        else if (store == 1)
        {
            Store().SetString("cameraTarget9", "1");
        }
        else
        {
            Store().SetInt("cameraTarget9", 7);
        }
        Open(1);
        EXPECT_EQ(Store().GetInt("cameraTarget9"), 1) << "a value that is not the int 1 plays the introduction";
        StepSeconds(2.1f);
        EXPECT_TRUE(Active("/Cams/Target"));
    }
}

// Adds nothing to the base; it gives the camera helpers a suite name of their own.
class Views : public zonestest::ZonesWorld
{
};

TEST_F(Views, FollowCloses12Point5PercentPerStepAndFacersAndFadersTrackTheCamera)
{
    SetScenes({"{\"objects\": []}", zonestest::SceneText(R"(
        {"name": "Follower", "position": [0, 0, -8], "components": [{"type": "CameraFollow", "target": "/Goal"}]},
        {"name": "Goal", "position": [0, 0, 8]},
        {"name": "Greedy", "components": [{"type": "CameraFollow", "target": "/Goal", "smoothedSpeed": 1}]},
        {"name": "Sign", "rotation": [0, 90, 0], "components": [{"type": "LookAtCamera"}]},
        {"name": "Roof", "position": [0, 5, -3.5], "layer": "Obstacle", "components": [
            {"type": "MeshRenderer", "materials": [{"color": [0.5, 0.4, 0.3, 1]}, {"color": [1, 1, 1, 0.9]}]},
            {"type": "BoxCollider", "isTrigger": true, "size": [6, 1, 6]},
            {"type": "ObjectFader", "fadeSpeed": 5, "fadeAmount": 0.2}]},
        {"name": "Faders", "components": [{"type": "ObstacleFadeController"}]})",
                                                         false)});
    Open(1);
    platform::GameObject* follower = Find("/Follower");
    // Measured after Open, so any distance already closed while opening does not matter. With 16
    // units left, five steps would leave 16 × 0.875^5, about 8.21.
    const float before = 8.0f - follower->Xform().Position().z;
    for (int step = 0; step < 5; ++step)
    {
        world.Step(0.02f); // one physics step each
    }
    EXPECT_NEAR(8.0f - follower->Xform().Position().z, before * std::pow(0.875f, 5.0f), 1e-3f)
        << "each step closes 12.5 % of what remains";
    EXPECT_EQ(Find("/Greedy")->Xform().Position(), Vec3(0, 0, 8)) << "a share of 1 lands at once";

    const platform::Camera* camera = platform::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // A dot product of 1 means both forward vectors point the same way: the sign takes on the
    // camera's direction rather than looking back at it. It starts turned by 90 degrees, so it
    // must have moved.
    EXPECT_NEAR(glm::dot(Find("/Sign")->Xform().Forward(), camera->Xform().Forward()), 1.0f, 1e-4f);

    auto* roof = Find("/Roof")->GetComponent<platform::MeshRenderer>();
    auto* fader = Find("/Roof")->GetComponent<ObjectFader>();
    EXPECT_FLOAT_EQ(fader->originalOpacity, 0.9f) << "the last material's alpha";
    // Nothing to keep in sight (no player): the roof stays.
    StepSeconds(1);
    EXPECT_FALSE(fader->Dofade);
    // The camera at (0, 10, −7) looking at a target at the origin sees through the roof at (0, 5, −3.5).
    Find("/Faders")->GetComponent<ObstacleFadeController>()->target = Find("/Goal")->Ref();
    // Moved only now because the follower checks above need the goal at z = 8. From (0, 10, −7) to
    // here the line of sight crosses y = 5 at z ≈ −3.8, inside the 6 × 6 roof.
    Find("/Goal")->Xform().SetPosition(Vec3(0, -1, 0));
    StepFrames(1);
    EXPECT_TRUE(fader->Dofade);
    StepSeconds(2);
    EXPECT_NEAR(roof->materials[0].color.w, 0.2f, 1e-3f);
    EXPECT_NEAR(roof->materials[1].color.w, 0.2f, 1e-3f);
    EXPECT_EQ(Vec3(roof->materials[0].color), Vec3(0.5f, 0.4f, 0.3f)) << "the colours stay";
    // Now the line of sight crosses the roof's height at x ≈ 9, well outside its half width of 3.
    Find("/Goal")->Xform().SetPosition(Vec3(20, -1, 20));
    StepSeconds(2);
    EXPECT_FALSE(fader->Dofade);
    // This material had alpha 1 in the scene. It comes back to 0.9 because one remembered opacity,
    // taken from the last material, serves them all.
    EXPECT_NEAR(roof->materials[0].color.w, 0.9f, 1e-3f) << "back to the opacity it began with";
}

} // namespace
