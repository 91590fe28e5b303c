#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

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
    void Strike(float damage) { total += damage; }
    float total = 0;
};

class AnimatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Registry::Instance().Register<Receiver>("AnimReceiver").Op("Strike", &Receiver::Strike);
    }

    void SetUp() override
    {
        auto c = std::make_shared<AnimatorController>();
        std::string error;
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
    world.StepFrames(29);
    // Half-way through Idle's one-second clip: the arm is half raised.
    EXPECT_NEAR(arm->Xform().LocalEulerAngles().x, 45.0f, 2.0f);

    animator->SetBool("RUN", true);
    world.StepFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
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
    world.StepFrames(5);
    EXPECT_EQ(receiver->total, 0.0f);
    world.StepFrames(2);
    EXPECT_EQ(receiver->total, 3.0f);
    world.StepFrames(10);
    EXPECT_EQ(receiver->total, 3.0f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, LayerWeightsBlendAndRebindRestoresDefaults)
{
    animator->SetLayerWeight(1, 0.5f);
    world.StepFrames(1);
    EXPECT_NEAR(arm->Xform().LocalScale().x, 2.0f, 1e-4f);

    animator->SetBool("RUN", true);
    animator->Play("Dead");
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
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        AnimatorController out;
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.text, "bad.json", out, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
