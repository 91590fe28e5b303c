/*
 * Works out one running flag each frame from the game state and the runner's body, and passes it
 * to the animator only when it changes.
 */
#include "runner/runner_animator.h"

#include "framework/ex_game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/physics/colliders.h"

namespace game
{

void RunnerAnimator::OnFrame()
{
    const EX_GameManager* manager = EX_GameManager::Instance();
    const platform::RigidBody* body = Object().GetComponentInParent<platform::RigidBody>();
    const bool running = manager && manager->state == STATE::Play && body && !body->isKinematic;
    // Without _set, a first result of false would match the initial _running and never be written.
    if (_set && running == _running)
    {
        return;
    }
    _set = true;
    _running = running;
    if (platform::Animator* animator = Object().GetComponent<platform::Animator>())
    {
        animator->SetBool("Running", running);
    }
}

} // namespace game
