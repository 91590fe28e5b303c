#include "platform/anim/aim_constraint.h"
#include "platform/anim/animator.h"
#include "platform/core/scene.h"
#include "support/world_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

/// Degrees of turn about world up from world forward to the flattened `v` (positive towards right).
float Yaw(const Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

/// Sets its object's local rotation every frame, as an animator does for the bones it drives.
class Poser : public Component
{
public:
    Quat pose{1, 0, 0, 0};
    void OnFrame() override { Xform().SetLocalRotation(pose); }
};

/// A body standing at the origin: hips one unit up, a torso half a unit above them, and an aim point.
class AimConstraintTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        body = &MakeObject("Body");
        hips = &MakeObject("Hips", Vec3(0, 1, 0), body);
        torso = &MakeObject("Torso", Vec3(0, 1.5f, 0), hips);
        target = &MakeObject("Target", Vec3(10, 5, 10));
    }

    AimConstraint& Constrain(GameObject& bone, float weight, bool horizontal = true)
    {
        auto& c = bone.AddComponent<AimConstraint>();
        c.aimPoint = target->Ref();
        c.weight = weight;
        c.horizontal = horizontal;
        return c;
    }

    Vec3 TorsoForward() const { return torso->Xform().Forward(); }

    GameObject* body = nullptr;
    GameObject* hips = nullptr;
    GameObject* torso = nullptr;
    GameObject* target = nullptr;
};

TEST_F(AimConstraintTest, WeightAndLimitSetHowFarTheUpperBodyTurns)
{
    struct Case
    {
        const char* why;
        Vec3 target;
        float weight;
        float limit;
        float yaw;
    };
    const Case cases[] = {
        {"full weight aims straight at a target 45 degrees right, whatever its height", {10, 5, 10}, 1, 180, 45},
        {"half weight turns half way", {10, 5, 10}, 0.5f, 180, 22.5f},
        {"no weight keeps the animated pose", {10, 5, 10}, 0, 180, 0},
        {"a weight above 1 counts as 1", {10, 5, 10}, 3, 180, 45},
        {"the limit stops the turn short", {10, 5, 10}, 1, 30, 30},
        {"a target to the left turns the other way", {-10, 0, 10}, 1, 180, -45},
        {"a target right behind turns all the way round", {0, 0, -10}, 1, 180, 180},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        World local;
        GameObject& bone = local.CreateObject("Torso");
        bone.Xform().SetPosition(Vec3(0, 1.5f, 0));
        GameObject& aim = local.CreateObject("Target");
        aim.Xform().SetPosition(c.target);
        auto& constraint = bone.AddComponent<AimConstraint>();
        constraint.aimPoint = aim.Ref();
        constraint.horizontal = true;
        constraint.weight = c.weight;
        constraint.limit = c.limit;
        local.StepFrames(1);
        const Vec3 f = bone.Xform().Forward();
        // Straight behind reads as +180 or -180 depending on rounding.
        EXPECT_NEAR(c.yaw == 180 ? std::abs(Yaw(f)) : Yaw(f), c.yaw, 1e-3f);
        EXPECT_NEAR(f.y, 0, 1e-5f) << "turned about up only";
    }
}

TEST_F(AimConstraintTest, WithoutTheHorizontalFlagTheTipAimsAtTheHeightToo)
{
    target->Xform().SetPosition(Vec3(0, 1.5f + 10, 10));
    Constrain(*torso, 1, false);
    StepFrames(1);
    EXPECT_NEAR(glm::dot(TorsoForward(), glm::normalize(Vec3(0, 1, 1))), 1, 1e-5f);
}

TEST_F(AimConstraintTest, AChainSharesTheTurnAndTheTipStillAimsFully)
{
    Constrain(*torso, 1).chainLength = 2;
    StepFrames(1);
    EXPECT_NEAR(Yaw(TorsoForward()), 45, 1e-3f);
    EXPECT_NEAR(Yaw(hips->Xform().Forward()), 22.5f, 1e-3f) << "the hips take half";
    EXPECT_NEAR(body->Xform().Forward().x, 0, 1e-6f) << "the chain ends at the hips";
}

TEST_F(AimConstraintTest, TheTurnNeverBuildsUpAndFollowsAMovingTarget)
{
    // Half a turn each frame from last frame's result would creep up to the whole turn.
    Constrain(*torso, 0.5f);
    StepFrames(30);
    EXPECT_NEAR(Yaw(TorsoForward()), 22.5f, 1e-3f) << "a bone nothing else poses turns from its own pose each frame";
    target->Xform().SetPosition(Vec3(-10, 0, 10));
    StepFrames(1);
    EXPECT_NEAR(Yaw(TorsoForward()), -22.5f, 1e-3f);
}

TEST_F(AimConstraintTest, AnAnimatedBoneTurnsFromThePoseItWasGivenThisFrame)
{
    // The animation leans the torso forward by 12 degrees every frame; the aim adds its turn about up on top.
    torso->AddComponent<Poser>().pose = EulerDegrees(Vec3(12, 0, 0));
    Constrain(*torso, 1);
    StepFrames(5);
    const Vec3 f = TorsoForward();
    EXPECT_NEAR(Yaw(f), 45, 1e-3f);
    EXPECT_NEAR(glm::degrees(std::asin(-f.y)), 12, 1e-3f) << "the lean is kept";
}

TEST_F(AimConstraintTest, LettingGoPutsTheBoneBackInItsOwnPose)
{
    AimConstraint& c = Constrain(*torso, 1);
    StepFrames(2);
    ASSERT_NEAR(Yaw(TorsoForward()), 45, 1e-3f);
    c.weight = 0;
    StepFrames(1);
    EXPECT_NEAR(Yaw(TorsoForward()), 0, 1e-4f);

    c.weight = 1;
    StepFrames(1);
    c.SetEnabled(false);
    EXPECT_NEAR(Yaw(TorsoForward()), 0, 1e-4f) << "disabling restores at once";
    EXPECT_EQ(AimConstraints::Of(world).Count(), 0u);
}

TEST_F(AimConstraintTest, OuterChainsTurnBeforeTheConstraintsInsideThem)
{
    GameObject& other = MakeObject("Other", Vec3(-10, 0, 10));
    // Made inner first: the service still turns the hips first, so the torso aims from where the hips left it.
    Constrain(*torso, 1);
    AimConstraint& outer = Constrain(*hips, 1);
    outer.aimPoint = other.Ref();
    StepFrames(1);
    EXPECT_NEAR(Yaw(hips->Xform().Forward()), -45, 1e-3f);
    EXPECT_NEAR(Yaw(TorsoForward()), 45, 1e-3f);
}

TEST_F(AimConstraintTest, SceneFilesSetTheConstraint)
{
    RegisterAnimatorComponents();
    SceneFiles files("");
    const char* scene = R"({"objects": [
        {"name": "Look", "position": [0, 0, -5]},
        {"name": "Body", "children": [{"name": "Torso", "components": [
            {"type": "AimConstraint", "weight": 1, "aimPoint": "/Look", "horizontal": true, "limit": 90,
             "aimAxis": [0, 0, 1], "chainLength": 1}]}]}]})";
    World local;
    ASSERT_TRUE(files.BuildText(local, scene, "aim.json")) << files.Errors().front();
    local.StepFrames(1);
    // Straight behind, limited to 90 degrees: a quarter turn one way or the other.
    EXPECT_NEAR(std::abs(Yaw(local.Find("/Body/Torso")->Xform().Forward())), 90, 1e-3f);
}

} // namespace
