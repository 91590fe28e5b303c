/*
 * Drives the player's touch-controlled movement through simulated pointer input and checks where
 * the character ends up. The path runs from a press and drag to the joystick, whose move vector
 * shifts the character and is turned into animator flags; zone tests then follow trigger contacts
 * to the component that owns the zone. Scene tests set the fixture's fields and stored values
 * first, call Open, and step frames before reading a result. Contacts are recorded by probe
 * components in one shared log, cleared before each zone case. Heading and key rounding are plain
 * functions tested without a scene.
 */
#include "platform/physics/colliders.h"
#include "platform/render/light.h"
#include "platform/render/particles.h"
#include "player/jetpack_controller.h"
#include "player/player_fixture.h"
#include "player/world_seams.h"

#include <cmath>
#include <fmt/format.h>
#include <vector>

using namespace game;
using platform::Vec2;
using platform::Vec3;

namespace
{

// Pitch is dropped by using only x and z. A view of (1, -5, 1) flattens to (1, 1), which is 45
// degrees from +z with right as positive. Straight up or down leaves next to nothing on the ground
// plane, and then the heading must be 0.
TEST(CameraHeading, SignedAngleFromWorldForwardOfTheFlattenedView)
{
    struct Case
    {
        const char* why;
        Vec3 forward;
        float heading;
    };
    const Case cases[] = {
        {"looking down the world's forward axis", {0, -0.8f, 0.6f}, 0},
        {"turned to the right", {1, -1, 0}, 90},
        {"turned to the left", {-1, -0.3f, 0}, -90},
        {"half right, pitch ignored", {1, -5, 1}, 45},
        {"looking back", {0, 0, -1}, 180},
        {"straight down has no heading", {0, -1, 0}, 0},
        {"straight up has no heading", {0, 1, 1e-9f}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // 180 and -180 are the same heading, so the size is compared first, and the sign is
        // compared only where it carries meaning.
        EXPECT_NEAR(std::abs(PlayerJoystickController::CameraHeading(c.forward)), std::abs(c.heading), 1e-3f);
        if (c.heading != 180)
        {
            EXPECT_NEAR(PlayerJoystickController::CameraHeading(c.forward), c.heading, 1e-3f);
        }
    }
}

class Movement : public playertest::PlayerScene
{
protected:
    /// World units moved per second of game time while the finger stays put.
    Vec3 VelocityOver(float seconds)
    {
        // This is an average over the whole interval, so a run-up or a stop inside it would lower
        // the figure. Callers let a new drag settle for a couple of frames before measuring.
        const Vec3 before = PlayerPosition();
        StepSeconds(seconds);
        return (PlayerPosition() - before) / seconds;
    }
};

TEST_F(Movement, RunSpeedIsTheSpeedStatOverOnePointFiveWhateverTheDragAndTurnsWithTheCamera)
{
    cameraYaw = 90;
    Open();
    ASSERT_EQ(Manager().state, STATE::Play) << "an outdoor scene plays from its first frame";

    Press({270, 300});
    // A drag of 6 pixels here and one of 600 further down must give the same 3 units per second.
    // Outdoors the drag sets only the direction.
    DragTo({270, 306});
    StepFrames(2);
    const Vec3 tiny = VelocityOver(1.0f);
    // Pushing straight up with the camera turned right runs along +x at 4.5 / 1.5.
    EXPECT_NEAR(tiny.x, 3.0f, 1e-3f);
    EXPECT_NEAR(tiny.z, 0.0f, 1e-3f);

    DragTo({270, 900});
    StepFrames(2);
    const Vec3 longDrag = VelocityOver(1.0f);
    EXPECT_NEAR(longDrag.x, 3.0f, 1e-3f);

    // Level 5 adds 0.5 to the base of 4.5, so the speed becomes 5.0 / 1.5, about 3.33. The value
    // is written while the finger is held and the scene stays open, so a speed cached at scene
    // start would fail here.
    flow.world.Store().SetInt("IncSpeedLevel", 5);
    StepFrames(2);
    EXPECT_NEAR(VelocityOver(1.0f).x, (4.5f + 0.5f) / 1.5f, 1e-3f) << "the stat is read every frame";
}

TEST_F(Movement, DomeWalkGrowsWithThePullUpToTheKnobCapAndIgnoresTheCamera)
{
    cameraYaw = 90;
    playerState = PlayerState::Idle;
    ringSize = 20; // the knob stops 2 × 20 = 40 pixels from the centre
    Open();
    // Opening with Idle does not start play by itself, and a touch is accepted only in Play, so
    // the state is set by hand.
    Manager().state = STATE::Play;

    struct Case
    {
        const char* why;
        float drag;
        float speed;
    };
    // Knob pixels = drag × 50 / 540; speed = knob pixels × 5 / 100.
    const Case cases[] = {
        {"a short pull walks slowly", 108, 0.5f},
        {"twice the pull walks twice as fast", 216, 1.0f},
        {"a long pull meets the cap", 648, 2.0f},
        {"past the cap nothing changes", 800, 2.0f},
    };
    // One press serves the whole table, as each drag is given from the same origin. 108 pixels
    // move the knob 108 × 50 / 540 = 10, giving 0.5; 648 would move it 60, but the cap of 40 holds
    // the speed at 2.0. Starting at y = 100 keeps even the 800 pixel drag inside the 960 pixel
    // screen.
    Press({270, 100});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        DragTo({270, 100 + c.drag});
        StepFrames(2);
        const Vec3 v = VelocityOver(0.5f);
        EXPECT_NEAR(v.z, c.speed, 2e-3f) << "a push up walks along +z, not along the camera";
        EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    }
    EXPECT_FALSE(animator->GetBool(PlayerAnimator::BACKWARD));
}

// A finger that has not moved gives a zero vector with no direction. Normalizing it would yield
// NaN, which equals nothing, so the exact comparisons below catch that as well as any drift. The
// joystick still counts as held: control and movement are separate answers.
TEST_F(Movement, AFingerHeldOnTheTouchPointMovesNothing)
{
    for (PlayerState mode : {PlayerState::Run, PlayerState::Idle})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        playerState = mode;
        Open();
        Manager().state = STATE::Play;
        Press({270, 300});
        StepFrames(2);
        EXPECT_TRUE(joystick->canControl());
        EXPECT_EQ(joystick->GetMoveVectorForRun(), Vec3(0));
        EXPECT_EQ(joystick->GetMoveVectorForIdle(), Vec3(0));
        EXPECT_EQ(VelocityOver(0.5f), Vec3(0));
        Release();
    }
}

TEST_F(Movement, HeightIsPinnedToZeroAfterEveryMove)
{
    Open();
    // With no touch at all, the height must still be reset, while x keeps the value it was given.
    // The pinning therefore can't depend on there being a move.
    player->Xform().SetPosition({1, 0.8f, 2});
    StepFrames(1);
    EXPECT_EQ(PlayerPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(PlayerPosition().x, 1);

    // A low block under the capsule: depenetration lifts it, the controller puts it back on the ground plane.
    platform::GameObject& step = world.CreateObject("Step");
    step.Xform().SetPosition({1, 0, 2});
    step.AddComponent<platform::BoxCollider>().size = Vec3(2, 0.4f, 2);
    Press({270, 300});
    DragTo({300, 400});
    // The height is checked after every single frame, because a lift that lasted one frame would
    // be missed by a check at the end.
    for (int i = 0; i < 30; ++i)
    {
        StepFrames(1);
        ASSERT_EQ(PlayerPosition().y, 0.0f);
    }
}

TEST_F(Movement, TheJoystickAppearsOnlyForATouchThatStartsInPlay)
{
    Open();
    EXPECT_FALSE(ring->ActiveSelf()) << "hidden before the first touch";

    // The joystick is claimed at the moment of the press. A press in Pause is refused for its
    // whole length, and the drag that follows can't claim it later.
    Manager().state = STATE::Pause;
    Press({270, 300});
    DragTo({270, 700});
    EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_FALSE(joystick->canControl());
    EXPECT_EQ(VelocityOver(0.5f), Vec3(0)) << "a touch outside Play moves nothing";
    Release();

    Manager().state = STATE::Play;
    Press({200, 300});
    EXPECT_TRUE(ring->ActiveSelf());
    EXPECT_EQ(ring->GetComponent<platform::UiRect>()->ScreenPosition(), Vec2(200, 300))
        << "the ring sits under the finger";
    DragTo({200, 700});
    // A joystick already held keeps working when the state leaves Play.
    Manager().state = STATE::Pause;
    // The state matters only when the touch begins, so leaving Play with the finger down must not
    // cut the run short. Full speed is 3, and the bound of 2.9 leaves room for rounding.
    StepFrames(2);
    EXPECT_GT(VelocityOver(0.5f).z, 2.9f);
    Release();
    EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_FALSE(joystick->canControl());
    EXPECT_EQ(joystick->GetMoveVectorForRun(), Vec3(0));
}

TEST_F(Movement, AFlickStartsWhereTheFingerWentDownAndSteersAtOnce)
{
    // The events are fed directly to the input here, so that down and move are both waiting when
    // the one frame is stepped.
    Open();
    // Down and a move in the same frame, as a fast swipe arrives.
    world.GetInput().FeedPointerDown({270, 300});
    world.GetInput().FeedPointerMove({270, 420});
    StepFrames(1);
    ASSERT_TRUE(joystick->canControl());
    EXPECT_EQ(joystick->ClickedPosition(), Vec3(270, 300, 0)) << "the joystick starts at the press, not the move";
    EXPECT_EQ(ring->GetComponent<platform::UiRect>()->ScreenPosition(), Vec2(270, 300));
    EXPECT_EQ(joystick->GetMoveVectorForRun(), Vec3(0, 0, 1)) << "the swipe already steers";
    // Input read in one frame moves the character in the next, so the position is taken between
    // the two.
    const Vec3 start = PlayerPosition();
    StepFrames(1);
    EXPECT_GT(PlayerPosition().z, start.z) << "the character moves on the very next frame";
    EXPECT_NEAR(VelocityOver(0.5f).z, 3.0f, 1e-3f) << "and keeps running while the finger stays";

    Release();
    // The whole flick inside one frame: there is no finger left to steer by.
    world.GetInput().FeedPointerDown({270, 300});
    world.GetInput().FeedPointerMove({270, 420});
    world.GetInput().FeedPointerUp();
    StepFrames(1);
    // Down, move and up are all handled by the single step above, and the release must win. A
    // joystick left active here would keep the character running with no finger on the screen.
    EXPECT_FALSE(joystick->canControl());
    EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_EQ(VelocityOver(0.2f), Vec3(0));
}

TEST_F(Movement, NearAnEdgeTheRingMovesInwardWholeAndTheKnobFollowsTheFinger)
{
    Open();
    const platform::UiRect& rect = *ring->GetComponent<platform::UiRect>();
    struct Case
    {
        Vec2 press;
        Vec2 drag;
        const char* why;
    };
    const Case cases[] = {
        {{3, 400}, {-100, 0}, "at the left edge, dragging further left"},
        {{537, 400}, {0, 100}, "at the right edge, dragging up"},
        {{270, 2}, {100, -50}, "at the bottom edge"},
        {{1, 1}, {-60, -60}, "in a corner"},
        {{270, 400}, {0, 100}, "in the middle"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Press(c.press);
        // The whole ring must fit the 540 by 960 screen, so its box is checked on all four sides
        // with a small allowance for rounding.
        const platform::UiBox box = rect.ScreenRect();
        EXPECT_GE(box.min.x, -1e-3f);
        EXPECT_GE(box.min.y, -1e-3f);
        EXPECT_LE(box.max.x, 540 + 1e-3f);
        EXPECT_LE(box.max.y, 960 + 1e-3f);
        // Moving the ring inward must not move the origin of the drag. For the press at x = 537
        // the ring shifts left; a drag straight up measured from its new centre would lean right.
        EXPECT_EQ(joystick->ClickedPosition(), Vec3(c.press, 0)) << "the drag is measured from the press";

        DragTo(c.press + c.drag);
        const Vec2 knobOffset =
            ring->FindChild("Knob")->GetComponent<platform::UiRect>()->ScreenPosition() - rect.ScreenPosition();
        // A zero offset can't be normalized, so the test stops here before the direction is
        // compared.
        ASSERT_GT(glm::length(knobOffset), 0.0f);
        EXPECT_NEAR(glm::dot(glm::normalize(knobOffset), glm::normalize(c.drag)), 1.0f, 1e-4f)
            << "the knob points the way the finger went";
        const Vec3 run = joystick->GetMoveVectorForRun();
        // The run vector is deliberately not normalized, so this checks length as well as
        // direction: a vector of half length pointing the right way would give 0.5.
        EXPECT_NEAR(glm::dot(Vec2(run.x, run.z), glm::normalize(c.drag)), 1.0f, 1e-4f);
        Release();
    }
    Press({270, 400});
    EXPECT_EQ(rect.ScreenPosition(), Vec2(270, 400)) << "away from the edges the ring sits under the finger";
    Release();
}

TEST_F(Movement, AScriptedTouchOnTheZoneStartsTheOxygenAndWalks)
{
    Open();
    std::vector<platform::InputEvent> events;
    std::string error;
    // The first number on each script line is a time in seconds. The finger goes down at 0.5,
    // moves right at 0.6 and lifts at 2.0, so the first 1.5 seconds end with it still held and the
    // next second ends after the release.
    ASSERT_TRUE(platform::ParseInputScript("0.5 down 0.5 0.3\n0.6 move 0.6 0.3\n2.0 up\n", "test.input", events, error))
        << error;
    world.GetInput().SetScript(std::move(events));
    playertest::RaiseCounter started(EventManager::OnPlayerStartMove);
    StepSeconds(1.5f);
    // The event marks the start of the walk. It must be raised once, not on each frame the finger
    // is held.
    EXPECT_EQ(started.count, 1);
    EXPECT_TRUE(oxygen->IsCounting());
    // About 0.9 seconds of running at 3 units per second gives some 2.7 units, well over the
    // bound.
    EXPECT_GT(PlayerPosition().x, 1.5f) << "a push to the right runs along +x";
    EXPECT_TRUE(animator->GetBool(PlayerAnimator::RUN));
    StepSeconds(1.0f);
    EXPECT_FALSE(joystick->canControl());
    EXPECT_FALSE(animator->GetBool(PlayerAnimator::RUN)) << "standing still again";
}

TEST_F(Movement, ExittingNeitherMovesNorDrivesTheAnimator)
{
    playerState = PlayerState::Exitting;
    Open();
    EXPECT_EQ(Manager().state, STATE::Pause) << "only Run starts play by itself";
    // Play is forced so that the player state alone can be what holds the character still.
    Manager().state = STATE::Play;
    const platform::Quat facing = animator->Xform().Rotation();
    Press({270, 300});
    DragTo({270, 700});
    EXPECT_EQ(VelocityOver(1.0f), Vec3(0));
    EXPECT_FALSE(animator->GetBool(PlayerAnimator::RUN));
    EXPECT_EQ(animator->GetLayerWeight(1), 0.0f) << "the outdoor layer is never weighted in";
    EXPECT_EQ(animator->Xform().Rotation(), facing);
}

TEST_F(Movement, OxygenEmptyAndDeathStopTheCharacterForGood)
{
    for (BusEvent* e : {&EventManager::OnOxygenEmpty, &EventManager::OnPlayerDead})
    {
        SCOPED_TRACE(std::string(e->Name()));
        Open();
        Press({270, 300});
        DragTo({270, 700});
        StepFrames(2);
        // The character must be shown running first, otherwise the standstill checked below would
        // prove nothing.
        ASSERT_GT(VelocityOver(0.25f).z, 2.9f);
        e->Raise();
        // No frame is stepped after the event, so both components have to be switched off inside
        // the raise itself. The finger stays down for the check that follows.
        EXPECT_FALSE(movement->Enabled());
        EXPECT_FALSE(controller->Enabled()) << "no more trigger contacts either";
        EXPECT_EQ(VelocityOver(0.5f), Vec3(0));
        Release();
    }
}

TEST_F(Movement, TheJetpackThrustsOnlyBetweenThrustAndStop)
{
    // The suit wears the jetpack once it is won.
    world.Store().SetInt("JetPackActive", 1);
    Open();
    // The suit puts it on before the first frame, so its own first frame comes one later.
    StepFrames(1);
    auto* jetpack = player->GetComponentInChildren<JetpackController>();
    ASSERT_NE(jetpack, nullptr);
    ASSERT_EQ(jetpack->Thrusters().size(), 2u);
    // A thruster counts as lit only when its light is on and its particles are playing, so the
    // total of 2 requires both halves on both thrusters.
    auto lit = [&]
    {
        int n = 0;
        for (const auto& t : jetpack->Thrusters())
        {
            n += t->Object().GetComponentInChildren<platform::Light>(true)->Enabled() && t->IsPlaying();
        }
        return n;
    };
    EXPECT_EQ(lit(), 0) << "off from the first frame";
    jetpack->Thrust();
    EXPECT_EQ(lit(), 2);
    StepSeconds(0.2f);
    EXPECT_GT(jetpack->Thrusters()[0]->ParticleCount(), 0);
    jetpack->StopThrust();
    EXPECT_EQ(lit(), 0);
    // A count of 0 would also be reached if only the particles had stopped, so the lights are
    // checked separately.
    for (const auto& t : jetpack->Thrusters())
    {
        EXPECT_FALSE(t->Object().GetComponentInChildren<platform::Light>(true)->Enabled());
    }
}

/// Stand-ins for the cave, rover, boss-gate, chest and ledger components, recording what the character asks of them.
std::vector<std::string> zoneLog;

// Deriving from both the component base and the zone interface lets the probe be attached to an
// object and found through the interface. The indicator entries include the object's name, which
// shows which owner was reached.
class CaveProbe : public platform::Component, public ICaveZone
{
public:
    void ShowIndicator() override { zoneLog.push_back("ShowIndicator " + Object().Name()); }
    void HideIndicator() override { zoneLog.push_back("HideIndicator " + Object().Name()); }
    void SetIsDiscovered(bool d) override { zoneLog.push_back(std::string("IsDiscovered ") + (d ? "true" : "false")); }
    void CaveEnter() override { zoneLog.push_back("CaveEnter"); }
};
// The entry holds the fuel at the moment of the call, which makes the order visible: starting from
// 3, a call before the ledger logs 3 and one after it would log 2.
class RoverProbe : public platform::Component, public IRoverZone
{
public:
    // The character's fuel as the rover sees it: the ledger has not taken any yet.
    void Refuel() override { zoneLog.push_back(fmt::format("Refuel {}", GetWorld().Store().GetFloat("Fuel"))); }
};
class BossProbe : public platform::Component, public IBossAreaZone
{
public:
    void TriggerBossEnter() override { zoneLog.push_back("TriggerBossEnter"); }
    void secondTrigger() override { zoneLog.push_back("secondTrigger"); }
};
class ChestProbe : public platform::Component, public IChainChestZone
{
public:
    void IncreaseKey(int key) override { zoneLog.push_back("IncreaseKey " + std::to_string(key)); }
};
class Zones : public Movement
{
protected:
    void SetUp() override
    {
        // The log is shared by all tests in the program, so entries from an earlier one have to go
        // before the scene opens.
        zoneLog.clear();
        Open();
    }

    /// A zone: the component on an owner object, the tagged trigger on its child, placed over the character.
    template <class Probe> platform::GameObject& Zone(const char* owner, const char* tag)
    {
        // The component and the trigger sit on different objects on purpose: a lookup on the
        // touched object alone would find nothing. Moving the owner carries the child with it, so
        // the box of 3 units ends up centred on the character's position.
        platform::GameObject& o = world.CreateObject(owner);
        o.AddComponent<Probe>();
        platform::GameObject& trigger = world.CreateObject("Trigger", &o);
        trigger.SetTag(tag);
        auto& box = trigger.AddComponent<platform::BoxCollider>();
        box.isTrigger = true;
        box.size = Vec3(3);
        o.Xform().SetPosition(PlayerPosition());
        return o;
    }
};

TEST_F(Zones, EachTaggedZoneCallsItsComponentUpItsParents)
{
    struct Case
    {
        const char* tag;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"IndicatorTrigger", {"ShowIndicator Cave"}},
        {"ExploreTrigger", {"IsDiscovered true"}},
        {"CaveEnter", {"CaveEnter"}},
        {"BossEnter", {"TriggerBossEnter"}},
        {"BossEnterSecond", {"secondTrigger"}},
        {"Untagged", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        zoneLog.clear();
        // The rfind with position 0 tests whether the tag begins with "Boss". The other tags,
        // including the one that must cause no call, go on a cave.
        platform::GameObject& zone =
            std::string(c.tag).rfind("Boss", 0) == 0 ? Zone<BossProbe>("Boss", c.tag) : Zone<CaveProbe>("Cave", c.tag);
        // The character stays inside for several frames, so a handler called on every frame of
        // contact would log more than one entry.
        StepFrames(3);
        EXPECT_EQ(zoneLog, c.expected) << "once per entry";
        // The zone is removed before the next one is placed on the same spot, and the log is
        // cleared at the top of the loop so that nothing logged on the way out counts against the
        // next case.
        world.Destroy(zone);
        StepFrames(1);
    }
}

TEST_F(Zones, LeavingTheIndicatorZoneHidesTheMarker)
{
    platform::GameObject& cave = Zone<CaveProbe>("Cave", "IndicatorTrigger");
    StepFrames(2);
    // The zone is moved away instead of the character. At 20 units the box, which reaches 1.5 from
    // its centre, can't touch the character any more.
    cave.Xform().SetPosition(PlayerPosition() + Vec3(20, 0, 0));
    StepFrames(2);
    EXPECT_EQ(zoneLog, (std::vector<std::string>{"ShowIndicator Cave", "HideIndicator Cave"}));
}

TEST_F(Zones, TheRoverIsRefuelledBeforeTheLedgerTakesTheFuel)
{
    world.Store().SetFloat("Fuel", 3);
    Zone<RoverProbe>("Rover", "Rover");
    StepFrames(2);
    // The fuel ends at 2 whichever side acts first, so only this entry proves the order.
    EXPECT_EQ(zoneLog, (std::vector<std::string>{"Refuel 3"}));
    // The ledger's delivery took one unit, once.
    EXPECT_FLOAT_EQ(world.Store().GetFloat("Fuel"), 2);
}

TEST_F(Zones, TheChainChestCountsTheKeysRoundedHalfToEven)
{
    // Two halves are needed to pin the rule down: rounding up would give 3 and 4, rounding down 2
    // and 3, and only half to even gives 2 and 4.
    for (float keys : {2.5f, 3.5f})
    {
        SCOPED_TRACE(keys);
        zoneLog.clear();
        world.Store().SetFloat("Key", keys);
        platform::GameObject& chest = Zone<ChestProbe>("Chest", "ChainChestTrigger");
        StepFrames(2);
        const std::string counted = keys == 2.5f ? "IncreaseKey 2" : "IncreaseKey 4";
        // Only the count passed to the chest is rounded. The stored value keeps its fraction, so
        // 2.5 becomes 1.5.
        EXPECT_EQ(zoneLog, (std::vector<std::string>{counted}));
        // Then the ledger's delivery took one key into the chest.
        EXPECT_FLOAT_EQ(world.Store().GetFloat("Key"), keys - 1);
        world.Destroy(chest);
        StepFrames(1);
    }
}

TEST_F(Zones, AfterTheEndNoZoneReacts)
{
    // The end comes before the zones exist, so their contacts begin only after the controller has
    // been disabled.
    EventManager::OnPlayerDead.Raise();
    Zone<CaveProbe>("Cave", "IndicatorTrigger");
    Zone<RoverProbe>("Rover", "Rover");
    StepFrames(3);
    EXPECT_TRUE(zoneLog.empty());
}

// Negative halves follow the same rule, so -1.5 goes to -2. A value too big for an int is held at
// the largest int, because converting it directly is undefined in C++.
TEST(RoundKeys, NearestWholeNumberWithHalvesToTheEvenNeighbour)
{
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {-0.5f, 0}, {-1.5f, -2},
                                           {2.4f, 2}, {2.6f, 3}, {0.0f, 0}, {7.0f, 7},  {1e12f, 2147483647}};
    for (const auto& [keys, expected] : cases)
    {
        SCOPED_TRACE(keys);
        EXPECT_EQ(PlayerJoystickController::RoundKeys(keys), expected);
    }
}

} // namespace
