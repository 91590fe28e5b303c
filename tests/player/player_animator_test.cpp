/*
 * Checks how movement and target direction become animator flags, layer weights and the model's
 * turn. Most tests call ManageAnimation directly with a chosen move and player state, so a result
 * comes from that call and not from the joystick. The target is set beforehand and decides whether
 * the character counts as having it behind, which selects between running and walking backward.
 * One-shot animations and the closing states are called separately and can override what movement
 * set.
 */
#include "player/player_fixture.h"

#include <cmath>

using namespace game;
using platform::Vec3;

namespace
{

// The angle is measured from the direction opposite to the move, and the limit of 60 degrees
// itself still counts as behind.
TEST(Behind, ATargetWithinSixtyDegreesOfTheWayBackIsBehind)
{
    const Vec3 move(0, 0, 1);
    struct Case
    {
        const char* why;
        float degreesFromBack;
        bool behind;
    };
    const Case cases[] = {
        {"straight behind", 0, true},   {"just inside", 59.5f, true},      {"on the edge", 60, true},
        {"just outside", 60.5f, false}, {"square to the path", 90, false}, {"straight ahead", 180, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const float r = glm::radians(c.degreesFromBack);
        // An angle of 0 gives (0, 0, -7), directly opposite the move along +z. The length of 7
        // makes sure that distance plays no part in the answer.
        const Vec3 toTarget = Vec3(std::sin(r), 0, -std::cos(r)) * 7.0f;
        EXPECT_EQ(PlayerAnimator::IsBehind(move, toTarget), c.behind);
    }
    // With a zero vector on either side there is no angle to measure, and the answer is fixed as
    // behind.
    EXPECT_TRUE(PlayerAnimator::IsBehind(Vec3(0), Vec3(0, 0, 5))) << "standing still with a target";
    EXPECT_TRUE(PlayerAnimator::IsBehind(move, Vec3(0))) << "a target on the spot";
}

class Animation : public playertest::PlayerScene
{
protected:
    platform::GameObject& Target(const Vec3& at)
    {
        platform::GameObject& t = world.CreateObject("Target");
        t.Xform().SetPosition(at);
        playerAnimator->SetTarget(t.Ref());
        return t;
    }
    float YawOfModel() const { return animator->Xform().EulerAngles().y; }
    static constexpr float kDt = 1.0f / 60.0f;
};

TEST_F(Animation, TheControllerAssetKeepsTheContract)
{
    Open();
    const platform::AnimatorController* c = nullptr;
    std::string error;
    auto loaded = platform::AnimatorController::Load(GAME_ASSETS_DIR, "Player", error);
    ASSERT_TRUE(loaded) << error;
    // This pointer only borrows the asset, so it is valid for as long as the loaded owner lives.
    c = loaded.get();
    EXPECT_GE(c->ParameterIndex("RUN"), 0);
    EXPECT_GE(c->ParameterIndex("Backward"), 0);
    ASSERT_GE(c->layers.size(), 4u);
    for (const char* state : {"Fire", "Hit", "Dead"})
    {
        SCOPED_TRACE(state);
        // The states may sit on any layer, so all layers are searched for each name.
        bool found = false;
        for (const auto& layer : c->layers)
        {
            for (const auto& s : layer.states)
            {
                found = found || s.name == state;
            }
        }
        EXPECT_TRUE(found);
    }

    playerAnimator->ManageFireAnimation();
    EXPECT_EQ(animator->CurrentStateName(2), "Fire");
    playerAnimator->HitAnimation();
    EXPECT_EQ(animator->CurrentStateName(3), "Hit");
    StepSeconds(0.5f);
    EXPECT_NE(animator->CurrentStateName(2), "Fire") << "one shot, then back";
    EXPECT_NE(animator->CurrentStateName(3), "Hit");

    // Layers 0 to 3 must drop to weight 0, as any of them left weighted could blend its own pose
    // into the death animation on layer 4.
    playerAnimator->DeadAnimation();
    for (int layer = 0; layer < 4; ++layer)
    {
        EXPECT_EQ(animator->GetLayerWeight(layer), 0.0f) << layer;
    }
    EXPECT_EQ(animator->CurrentStateName(4), "Dead");
    EXPECT_FALSE(animator->GetBool("RUN"));
}

TEST_F(Animation, StandingStillWithATargetNeitherRunsNorBacksNorTurns)
{
    Open();
    Target({0, 0, 5});
    const platform::Quat before = animator->Xform().Rotation();
    playerAnimator->ManageAnimation(Vec3(0), PlayerState::Run);
    // Being behind is not enough to walk backward: without a move both flags stay off, and with no
    // direction to face the rotation must remain exactly the same.
    EXPECT_TRUE(playerAnimator->behind);
    EXPECT_FALSE(animator->GetBool("RUN"));
    EXPECT_FALSE(animator->GetBool("Backward"));
    EXPECT_EQ(animator->Xform().Rotation(), before);
    EXPECT_EQ(animator->GetLayerWeight(1), 1.0f) << "outside the dome the outdoor layer drives";
    EXPECT_EQ(animator->GetLayerWeight(0), 0.0f);
}

TEST_F(Animation, BackingAwayFromATargetWalksBackwardTurningAtHalfRate)
{
    Open();
    Target({-6, 0, 0});
    // Going +x, away from the target: facing -x.
    playerAnimator->ManageAnimation(Vec3(0.05f, 0, 0), PlayerState::Run);
    EXPECT_TRUE(playerAnimator->behind);
    EXPECT_TRUE(animator->GetBool("Backward"));
    EXPECT_FALSE(animator->GetBool("RUN"));
    // Turning from yaw 0 to -90 (facing -x) by a slerp factor of 10 × 0.5 × dt.
    const float expected = -90.0f * 5.0f * kDt;
    // Angles may be reported from 0 to 360, so a small turn to the left can read as 352.5. Taking
    // off 360 gives -7.5, which is the expected -90 × 5 / 60.
    float yaw = YawOfModel();
    yaw = yaw > 180 ? yaw - 360 : yaw;
    EXPECT_NEAR(yaw, expected, 0.05f);
}

TEST_F(Animation, MovingSquareToTheTargetRunsFacingTheWayItGoes)
{
    Open();
    Target({0, 0, 6});
    // Each call turns the model by only a fraction of the remaining angle, so 120 of them are
    // needed to come within half a degree of 90. The target lies 90 degrees from the way back,
    // outside the limit of 60.
    for (int i = 0; i < 120; ++i)
    {
        playerAnimator->ManageAnimation(Vec3(0.05f, 0, 0), PlayerState::Run);
    }
    EXPECT_FALSE(playerAnimator->behind);
    EXPECT_TRUE(animator->GetBool("RUN"));
    EXPECT_FALSE(animator->GetBool("Backward"));
    EXPECT_NEAR(YawOfModel(), 90.0f, 0.5f);
    EXPECT_EQ(animator->Xform().LocalPosition(), Vec3(0)) << "the model stays on the root";
}

TEST_F(Animation, InADomeBackwardIsNeverSetAndTheWeightsStayAsTheControllerHasThem)
{
    playerState = PlayerState::Idle;
    Open();
    Target({0, 0, -6});
    // The target is straight behind the move, which outside a dome would set Backward. Here the
    // Idle state suppresses it.
    playerAnimator->ManageAnimation(Vec3(0, 0, 0.05f), PlayerState::Idle);
    EXPECT_TRUE(playerAnimator->behind);
    EXPECT_FALSE(animator->GetBool("Backward"));
    EXPECT_FALSE(animator->GetBool("RUN"));
    EXPECT_EQ(animator->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(animator->GetLayerWeight(1), 0.0f);
}

TEST_F(Animation, OnceExittingMovementNoLongerDrivesIt)
{
    Open();
    playerAnimator->RunAnimation();
    EXPECT_TRUE(animator->GetBool("RUN"));
    const platform::Quat before = animator->Xform().Rotation();
    // The move points the opposite way, so if movement still had any say the model would begin to
    // turn.
    playerAnimator->ManageAnimation(Vec3(0, 0, -0.05f), PlayerState::Run);
    EXPECT_TRUE(animator->GetBool("RUN"));
    EXPECT_EQ(animator->Xform().Rotation(), before);

    // The end of the run still gets through and clears the flag that movement could no longer
    // change.
    EventManager::OnOxygenEmpty.Raise();
    EXPECT_FALSE(animator->GetBool("RUN"));
    EXPECT_FALSE(animator->GetBool("Backward"));
}

} // namespace
