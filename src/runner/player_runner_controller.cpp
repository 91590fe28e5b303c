/*
 * Turns pointer drags into a yaw and the yaw into a velocity. A press records the starting point,
 * and each held frame turns by the movement since the previous frame. Frames without a drag ease
 * the yaw back and may keep the character running. The position is clamped after steering, and a
 * release is handled last.
 */
#include "runner/player_runner_controller.h"

#include "framework/ex_game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

// The signed turn from `from` to `to` the shorter way round, in (−180, 180].
float DeltaAngle(float from, float to)
{
    // The remainder lies between -360 and 360, so one correction is enough: from 350 to 0 it is
    // -350, which becomes 10.
    float d = std::fmod(to - from, 360.0f);
    if (d <= -180)
    {
        d += 360;
    }
    else if (d > 180)
    {
        d -= 360;
    }
    return d;
}

} // namespace

float PlayerRunnerController::TurnedYaw(float yaw, float dragX, float sensitivity, float dt, float rotateClamp)
{
    // A drag of 0.01 at sensitivity 1 and dt 0.02 turns by 0.2 degrees before clamping.
    return EX_GameManager::ClampAngle(yaw + dragX * sensitivity * dt * kTurnScale, -rotateClamp, rotateClamp);
}

// From 350 the yaw goes up to 350.5, from 20 down to 19, so it never swings the long way round.
float PlayerRunnerController::CenteredYaw(float yaw) { return yaw + DeltaAngle(yaw, 0) * kCentering; }

void PlayerRunnerController::SetVelocity(const platform::Vec3& v)
{
    if (platform::RigidBody* body = Object().GetComponent<platform::RigidBody>())
    {
        body->velocity = v;
    }
}

void PlayerRunnerController::SetRunning(bool running)
{
    if (platform::Animator* animator = Object().GetComponentInChildren<platform::Animator>())
    {
        animator->SetBool("Running", running);
    }
}

void PlayerRunnerController::OnFrame()
{
    EX_GameManager* manager = EX_GameManager::Instance();
    if (!manager || manager->state != STATE::Play)
    {
        return;
    }
    const platform::Input& input = GetWorld().GetInput();
    const float dt = GetWorld().Clock().deltaTime;
    platform::Transform& t = Xform();
    const platform::Vec2 pointer = manager->GetMousePosition();
    if (input.PointerDown())
    {
        // Starting from the press position makes the first frame's drag zero, so the character
        // doesn't jerk towards the finger.
        pos1 = pointer;
        initWalk = true;
        SetRunning(true);
        holding = true;
    }
    // holding is set only by a press seen during Play, so a finger already down when Play starts
    // does not steer until it is pressed again.
    if (input.PointerHeld() && holding)
    {
        pos2 = pointer;
        platform::Vec3 euler = t.EulerAngles();
        euler.y = TurnedYaw(euler.y, pos2.x - pos1.x, sensitivity, dt, rotateClamp);
        t.SetEulerAngles(euler);
        pos1 = pos2;
        // Forward is read after the new rotation is set, so the velocity follows this frame's
        // facing.
        SetVelocity(t.Forward() * speed);
    }
    else
    {
        if (autoCentering)
        {
            platform::Vec3 euler = t.EulerAngles();
            euler.y = CenteredYaw(euler.y);
            t.SetEulerAngles(euler);
        }
        // initWalk keeps the character still until the first press.
        if (keepWalking && initWalk)
        {
            SetVelocity(t.Forward() * speed);
        }
    }
    const platform::Vec3 p = t.Position();
    t.SetPosition(platform::Vec3(std::clamp(p.x, -xPosClamp, xPosClamp), p.y, p.z));
    if (input.PointerUp())
    {
        holding = false;
        if (!keepWalking)
        {
            SetVelocity(platform::Vec3(0));
            SetRunning(false);
        }
    }
}

} // namespace game
