/*
 * Checks that an animator built from JSON text poses parts, changes state, fires events and blends
 * layers, and that faulty text is refused with a useful message. The fixture parses one small
 * controller, gives it to an animator on a model with a single arm, and runs one frame, so its
 * tests begin with Idle already under way. From there they set parameters or call Play, step the
 * world at 60 frames a second, and read the arm's transform or the total gathered by a receiver on
 * the same model. The parser cases at the end need no world at all.
 */
#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// The tracks of Idle, Run and Aim move different properties of the arm (rotation, position and
// scale), so a test can tell which one is posing it. Upper starts at weight 0 and leaves the arm
// alone until a test raises it. Hit returns to Idle by itself once its clip is over, while Dead
// has no way out except Play or Rebind.
const char* kController = R"({
  "parameters": {"RUN": false, "Backward": false},
  "layers": [
    {"name": "Base", "default": "Idle", "states": [
        {"name": "Idle", "duration": 1, "tracks": [{"part": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}]},
        {"name": "Run", "duration": 0.5, "tracks": [{"part": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 2, 0]]]}]},
        {"name": "Hit", "duration": 0.2, "loop": false, "events": [{"time": 0.1, "op": "Strike", "arg": 3}]},
        {"name": "Dead", "duration": 1, "loop": false}
      ],
      "transitions": [
        {"from": "Idle", "to": "Run", "when": {"RUN": true}},
        {"from": "Run", "to": "Idle", "when": {"RUN": false}},
        {"from": "Hit", "to": "Idle", "afterClip": true}
      ]},
    {"name": "Upper", "weight": 0, "states": [
        {"name": "Aim", "duration": 1, "tracks": [{"part": "Arm", "property": "scale", "keys": [[0, [3, 3, 3]]]}]}
    ]}
  ]
})";

class Receiver : public Component
{
public:
    // Adds up rather than overwrites, so an event fired twice would show as 6 instead of 3.
    void Strike(float damage) { total += damage; }
    float total = 0;
};

class AnimatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The name given here is what the "op" of a clip event refers to. It is registered once
        // for the whole suite, before any fixture builds its world.
        Registry::Instance().Register<Receiver>("AnimReceiver").Op("Strike", &Receiver::Strike);
    }

    void SetUp() override
    {
        auto c = std::make_shared<AnimatorController>();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use the
        // null animator.
        ASSERT_TRUE(AnimatorController::Parse(kController, "test.json", *c, error)) << error;
        GameObject& model = world.CreateObject("Model");
        arm = &world.CreateObject("Arm", &model);
        // Added from code, not a file: events still find its registered operations by type.
        receiver = &model.AddComponent<Receiver>();
        animator = &model.AddComponent<Animator>();
        animator->SetController(c);
        world.StepFrames(1);
    }

    World world;
    GameObject* arm = nullptr;
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolParametersDriveTransitionsAndPoses)
{
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // With the frame from SetUp this makes 30 frames, or 0.5 s: half of the 90 degree swing is 45.
    // The tolerance of 2 degrees is a little over one frame's 1.5.
    world.StepFrames(29);
    // Half-way through Idle's one-second clip: the arm is half raised.
    EXPECT_NEAR(arm->Xform().LocalEulerAngles().x, 45.0f, 2.0f);

    // The new value is acted on when the world next steps, not inside SetBool, hence the single
    // frame before the state is read.
    animator->SetBool("RUN", true);
    world.StepFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    // 15 frames are 0.25 s, half of Run's clip, which lifts the arm from 0 to 2 units: it should
    // be near 1.
    world.StepFrames(15);
    EXPECT_NEAR(arm->Xform().LocalPosition().y, 1.0f, 0.1f);

    animator->SetBool("RUN", false);
    world.StepFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_NEAR(arm->Xform().LocalPosition().y, 0.0f, 1e-5f) << "a state's untouched properties go back to rest";
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeAndNonLoopingStatesReturnAfterTheClip)
{
    animator->Play("Hit");
    // The event sits at 0.1 s, which is 6 frames in. Five frames (0.083 s) must not reach it, and
    // two more (0.117 s) must.
    world.StepFrames(5);
    EXPECT_EQ(receiver->total, 0.0f);
    world.StepFrames(2);
    EXPECT_EQ(receiver->total, 3.0f);
    // Now 17 frames, about 0.28 s, have run since Play. That is past the end of the 0.2 s clip, so
    // the event had its chance to repeat and the return to Idle is due.
    world.StepFrames(10);
    EXPECT_EQ(receiver->total, 3.0f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, LayerWeightsBlendAndRebindRestoresDefaults)
{
    // Layer 1 is Upper, which scales the arm to 3. At half weight over the resting scale of 1 the
    // result is 1 + 0.5 * (3 - 1) = 2.
    animator->SetLayerWeight(1, 0.5f);
    world.StepFrames(1);
    EXPECT_NEAR(arm->Xform().LocalScale().x, 2.0f, 1e-4f);

    animator->SetBool("RUN", true);
    animator->Play("Dead");
    // Flag, state, layer weight and arm scale have all left their defaults by now. No frame runs
    // afterwards, so Rebind itself has to restore each of them, including the scale of 2 still on
    // the arm.
    animator->Rebind();
    EXPECT_FALSE(animator->GetBool("RUN"));
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(animator->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(arm->Xform().LocalScale(), Vec3(1));
}

TEST(AnimatorControllerTest, MalformedControllersAreRejectedWithAReason)
{
    struct Case
    {
        const char* why;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"no layers", R"({"layers": []})", "at least one layer"},
        {"missing default", R"({"layers": [{"default": "Nope", "states": [{"name": "A"}]}]})", "default state 'Nope'"},
        {"transition to nowhere", R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "B"}]}]})",
         "names a missing state"},
        {"unknown parameter",
         R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"to": "B", "when": {"X": true}}]}]})",
         "'X' is not a bool parameter"},
        {"descending keys",
         R"({"layers": [{"states": [{"name": "A", "tracks": [{"keys": [[1, [0,0,0]], [0, [0,0,0]]]}]}]}]})",
         "key times must ascend"},
        {"a syntax error, located", "{\"layers\": [\n  {\"name\": \"A\"\n  {\"name\": \"B\"}]}",
         "bad.json: not valid JSON at line 3, column 3: "},
        {"valid JSON that is no object", "[1, 2]", "bad.json: expected {\"layers\": [...]}"},
        {"a layer that is no object", R"({"layers": [7]})", "bad.json: layers[0]: a layer is an object"},
        {"a number that is a text", R"({"layers": [{"states": [{"name": "A", "duration": "1"}]}]})",
         "bad.json: layer 'Layer 0' state 'A': field 'duration': expected a number, found \"1\""},
        {"a number past the float range", R"({"layers": [{"states": [{"name": "A", "speed": -1e39}]}]})",
         "state 'A': field 'speed': the number is beyond the range of a 32-bit number"},
        {"a flag that is a number", R"({"layers": [{"states": [{"name": "A", "loop": 1}]}]})",
         "state 'A': field 'loop': expected true or false, found 1"},
        {"a layer name that is a number", R"({"layers": [{"name": 3, "states": []}]})",
         "layers[0]: field 'name': expected a text, found 3"},
        {"a track that is no object", R"({"layers": [{"states": [{"name": "A", "tracks": [5]}]}]})",
         "state 'A': a track is an object"},
        {"a track part that is a list", R"({"layers": [{"states": [{"name": "A", "tracks": [{"part": []}]}]}]})",
         "state 'A': field 'part': expected a text, found []"},
        {"a transition that is no object", R"({"layers": [{"states": [{"name": "A"}], "transitions": [null]}]})",
         "layer 'Layer 0': a transition is an object"},
        {"a transition target that is a number",
         R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": 1}]}]})",
         "layer 'Layer 0': field 'to': expected a text, found 1"},
        {"a default that is a number", R"({"layers": [{"default": 0, "states": [{"name": "A"}]}]})",
         "layer 'Layer 0': field 'default': expected a text, found 0"},
        {"parameters that are a list", R"({"parameters": [true], "layers": [{"states": []}]})",
         "bad.json: field 'parameters': expected an object of name: true or false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Fresh for each case, so a message left by the previous one cannot satisfy the search
        // below.
        AnimatorController out;
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.text, "bad.json", out, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
