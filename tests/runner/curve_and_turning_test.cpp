/*
 * Checks the curve evaluation, the coin follower that rides a curve, and the runner controller
 * that steers by turning. The yaw arithmetic is tested first through static calls with hand-worked
 * numbers, then through a live runner fed pointer events frame by frame. Yaw is kept in 0 to 360,
 * so a left turn from straight ahead reads just below 360.
 */
#include "platform/anim/animator.h"
#include "runner/player_runner_controller.h"
#include "runner/quadradic_curve.h"
#include "runner/runner_fixture.h"

#include <cmath>

using namespace game;
using platform::Vec3;

namespace
{

class CurveAndTurning : public runnertest::RunnerWorld
{
};

TEST_F(CurveAndTurning, TheCurveHoldsItsEndsOutsideZeroToOneAndBendsInBetween)
{
    const Vec3 a(0, 0, 0), c(4, 8, 2), b(8, 0, 12);
    EXPECT_EQ(QuadradicCurve::Evaluate(a, c, b, -0.5f), a);
    EXPECT_EQ(QuadradicCurve::Evaluate(a, c, b, 1.7f), b);
    // At t = 0.5 the weights are 1/4, 1/2 and 1/4, giving (4, 4, 4) here. These fractions are
    // exact in binary, so plain equality holds.
    EXPECT_EQ(QuadradicCurve::Evaluate(a, c, b, 0.5f), a / 4.0f + c / 2.0f + b / 4.0f);

    platform::GameObject& root = world.CreateObject("Curve");
    // Kept inactive until the three references are set, because the control point's position is
    // read straight after activation.
    root.SetActive(false);
    auto& curve = root.AddComponent<QuadradicCurve>();
    platform::GameObject& start = world.CreateObject("A", &root);
    platform::GameObject& end = world.CreateObject("B", &root);
    platform::GameObject& bend = world.CreateObject("Control", &root);
    start.Xform().SetLocalPosition(Vec3(0, 0, 2));
    end.Xform().SetLocalPosition(Vec3(0, 0, 6));
    curve.A = start.Ref();
    curve.B = end.Ref();
    curve.control = bend.Ref();
    root.SetActive(true);
    const Vec3 p = bend.Xform().LocalPosition();
    EXPECT_EQ(p.x, std::floor(p.x));
    EXPECT_TRUE(p.x >= -10 && p.x <= 9 && p.y >= 5 && p.y <= 14 && p.z >= 2 && p.z <= 6) << p.x << " " << p.y;

    platform::GameObject& coin = world.CreateObject("Coin");
    coin.SetActive(false);
    auto& follower = coin.AddComponent<Folower>();
    follower.curve = curve.Self<QuadradicCurve>();
    follower.speed = 2;
    coin.SetActive(true);
    EXPECT_GT(glm::length(follower.Axis()), 0.0f);
    EXPECT_LE(glm::length(follower.Axis()), 1.0f);
    // Speed is in curve lengths of t per second: 2 × 0.25 s = 0.5. The further second would reach
    // 2.5, so the follower has to hold at B.
    StepSeconds(0.25f);
    EXPECT_NEAR(glm::distance(coin.Xform().Position(), curve.Evaluate(0.5f)), 0, 0.1f);
    const platform::Quat turned = coin.Xform().Rotation();
    StepSeconds(1);
    EXPECT_EQ(coin.Xform().Position(), end.Xform().Position()) << "it stays at B";
    EXPECT_NE(coin.Xform().Rotation(), turned) << "still spinning";
}

TEST_F(CurveAndTurning, TurningLeftFromStraightAheadGivesAnglesJustBelow360)
{
    // A drag of −0.01 screen widths in a 1/60 s frame at sensitivity 1 turns 1/6 of a degree left.
    const float yaw = PlayerRunnerController::TurnedYaw(0, -0.01f, 1, 1.0f / 60, 30);
    EXPECT_GT(yaw, 359.8f);
    EXPECT_LT(yaw, 360.0f);
    // At the scale above, 1.8 widths is 30 degrees: 350 − 30 = 320 is held at 330, and 25 + 30 =
    // 55 at 30.
    EXPECT_FLOAT_EQ(PlayerRunnerController::TurnedYaw(350, -1.8f, 1, 1.0f / 60, 30), 330) << "held at the clamp";
    EXPECT_FLOAT_EQ(PlayerRunnerController::TurnedYaw(25, 1.8f, 1, 1.0f / 60, 30), 30);
    EXPECT_NEAR(PlayerRunnerController::CenteredYaw(340), 341, 1e-4f) << "5 % back the short way";
    EXPECT_NEAR(PlayerRunnerController::CenteredYaw(20), 19, 1e-4f);
}

TEST_F(CurveAndTurning, TheTurningControllerSteersByDragAndComesBackStraight)
{
    // The fixture's own controller is switched off so that two controllers do not drive one body.
    controller->SetEnabled(false);
    auto& turning = runner->AddComponent<PlayerRunnerController>();
    turning.speed = 5;
    turning.sensitivity = 10;
    turning.rotateClamp = 30;
    Play();
    world.GetInput().FeedPointerDown({270, 300});
    StepFrames(1);
    for (int i = 1; i <= 30; ++i)
    {
        world.GetInput().FeedPointerMove({270.0f - 4.0f * static_cast<float>(i), 300});
        StepFrames(1);
    }
    EXPECT_NEAR(runner->Xform().EulerAngles().y, 330, 0.5f) << "left as far as the clamp allows";
    // Speed 5 at 30 degrees left gives a sideways velocity of about −2.5.
    EXPECT_LT(body->velocity.x, -2.0f) << "running along its facing";
    world.GetInput().FeedPointerUp();
    // Losing 5 % a step, 30 degrees drops under 1 after 67 steps.
    StepSeconds(3);
    const float yaw = runner->Xform().EulerAngles().y;
    EXPECT_TRUE(yaw > 359 || yaw < 1) << yaw;
    EXPECT_GT(body->velocity.z, 4.9f) << "it keeps walking once the finger is off";
    EXPECT_LE(std::fabs(runner->Xform().Position().x), turning.xPosClamp);
}

} // namespace
