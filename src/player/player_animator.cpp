/*
 * Turns each frame's displacement into animator parameters and a smoothed model rotation, and
 * plays the one-off fire, hit and death states. ManageAnimation does the per-frame work: it asks
 * IsBehind whether the target lies opposite the travel, and that answer picks the facing, the turn
 * rate and which of the two walk parameters is on. RunAnimation latches a flag that makes
 * ManageAnimation return at once, so the run it starts is not overwritten.
 */
#include "player/player_animator.h"

#include "framework/event_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

constexpr float kMovingSquared = 1e-10f;
constexpr int kLayersCleared = 4;

/// The angle in degrees between two vectors, 0 when either is (nearly) zero.
float AngleBetween(const platform::Vec3& a, const platform::Vec3& b)
{
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f)
    {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const float c = std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

} // namespace

bool PlayerAnimator::IsBehind(const platform::Vec3& moveVector, const platform::Vec3& toTarget)
{
    // Moving along (0, 0, 1), a target at (0, 0, -3) is 0° from the reversed move and so behind;
    // one at (3, 0, 0) is 90° away and is not.
    const float length = glm::length(toTarget);
    const platform::Vec3 direction = length > 1e-5f ? toTarget / length : platform::Vec3(0);
    // A target placed at 60° lands a few millionths of a degree either side of it in floats; it counts as 60.
    constexpr float kRounding = 1e-4f;
    return AngleBetween(-moveVector, direction) <= kBehindAngle + kRounding;
}

void PlayerAnimator::OnEnabled() { EventManager::OnOxygenEmpty.Subscribe(this, &PlayerAnimator::OnOxygenEmpty); }

void PlayerAnimator::OnDisabled() { EventManager::OnOxygenEmpty.Unsubscribe(this, &PlayerAnimator::OnOxygenEmpty); }

void PlayerAnimator::ManageAnimation(const platform::Vec3& moveVector, PlayerState playerState)
{
    if (_exitting)
    {
        return;
    }
    platform::Animator* animator = _animator.Get();
    // In Idle the layer weights are left as they were.
    if (animator && playerState != PlayerState::Idle)
    {
        animator->SetLayerWeight(1, 1);
        animator->SetLayerWeight(0, 0);
    }

    behind = false;
    if (const platform::GameObject* target = _target.Get())
    {
        behind = IsBehind(moveVector, target->Xform().Position() - Xform().Position());
    }

    const float squared = glm::dot(moveVector, moveVector);
    const bool moving = squared > 0.0f;
    if (animator)
    {
        platform::Transform& model = animator->Xform();
        // A displacement shorter than 1e-5 units gives no dependable direction to look along, so
        // the model keeps its rotation, though any non-zero move still counts as moving below.
        if (squared >= kMovingSquared)
        {
            const float dt = GetWorld().Clock().deltaTime;
            // Backing off faces against the travel, roughly at the target, and turns at half
            // speed.
            const platform::Vec3 facing = behind ? -moveVector : moveVector;
            const float rate = behind ? _rotationSpeed * 0.5f : _rotationSpeed;
            const platform::Quat goal = platform::LookRotation(facing, platform::kUp);
            // At speed 10 a 0.016 s frame covers 0.16 of the remaining turn; the clamp makes a
            // frame of 0.1 s or longer land on the goal, not beyond it.
            model.SetRotation(glm::slerp(model.Rotation(), goal, std::clamp(rate * dt, 0.0f, 1.0f)));
        }
        // Standing still turns this off even when behind is true, which it is for a zero move with
        // a target set.
        animator->SetBool(RUN, moving && !behind);
        if (playerState == PlayerState::Run)
        {
            animator->SetBool(BACKWARD, moving && behind);
        }
        // Pins the model to its parent's origin every frame, so no offset can build up between the
        // two.
        model.SetLocalPosition(platform::Vec3(0));
    }
}

void PlayerAnimator::RunAnimation()
{
    _exitting = true;
    if (platform::Animator* animator = _animator.Get())
    {
        animator->SetBool(RUN, true);
    }
}

void PlayerAnimator::Idle()
{
    if (platform::Animator* animator = _animator.Get())
    {
        animator->SetBool(BACKWARD, false);
        animator->SetBool(RUN, false);
    }
}

void PlayerAnimator::OnOxygenEmpty() { Idle(); }

void PlayerAnimator::ManageFireAnimation()
{
    if (platform::Animator* animator = _animator.Get())
    {
        animator->Play("Fire");
    }
}

void PlayerAnimator::HitAnimation()
{
    if (platform::Animator* animator = _animator.Get())
    {
        animator->Play("Hit");
    }
}

void PlayerAnimator::DeadAnimation()
{
    platform::Animator* animator = _animator.Get();
    if (!animator)
    {
        return;
    }
    // Rebinding comes first because it resets the animator, which would undo the weights and the
    // state set below.
    animator->Rebind();
    for (int layer = 0; layer < kLayersCleared; ++layer)
    {
        animator->SetLayerWeight(layer, 0);
    }
    animator->Play("Dead");
}

} // namespace game
