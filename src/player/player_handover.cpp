/*
 * Helpers for taking the player out of normal movement: recognising it by tag, turning its model
 * to a point over time, and starting a walk through a door. The turn acts on the animator's
 * object, the same transform PlayerAnimator rotates while it handles movement.
 */
#include "player/player_handover.h"

#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "player/player_animator.h"

namespace game
{

bool IsPlayer(const platform::GameObject& object) { return object.CompareTag("Player"); }

void TurnModelTowards(platform::GameObject& player, const platform::Vec3& point, float seconds)
{
    // Without a player animator or a rig, the player's own transform turns instead.
    platform::Transform* model = &player.Xform();
    if (const PlayerAnimator* animator = player.GetComponent<PlayerAnimator>())
    {
        if (platform::Animator* rig = animator->_animator.Get())
        {
            model = &rig->Xform();
        }
    }
    const platform::Vec3 toward = point - model->Position();
    // A point at the model's own position gives no direction to look in, so no tween starts.
    if (glm::dot(toward, toward) < 1e-10f)
    {
        return;
    }
    const platform::Vec3 euler = platform::ToEulerDegrees(platform::LookRotation(toward));
    player.GetWorld().Tweens().Rotate(*model, euler, seconds).SetEase(platform::Ease::OutQuad);
}

void StartDoorWalk(platform::GameObject& player, platform::VirtualCamera* camera)
{
    if (camera)
    {
        // With nothing to follow, the camera no longer tracks the player as it walks away.
        camera->follow = {};
    }
    if (PlayerAnimator* animator = player.GetComponent<PlayerAnimator>())
    {
        // From here on ManageAnimation returns early, so it neither clears the run nor rotates the
        // model.
        animator->RunAnimation();
    }
    if (platform::CharacterController* controller = player.GetComponent<platform::CharacterController>())
    {
        controller->SetEnabled(false);
    }
}

} // namespace game
