/*
 * Switches a character between animation and physics by flipping its rigid bodies and its animator
 * together. Both public methods share one helper and differ only in the flag they pass.
 */
#include "framework/ex_game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/physics/colliders.h"

#include <vector>

namespace game
{

namespace
{

void SetBodiesKinematic(platform::GameObject& root, bool kinematic)
{
    std::vector<platform::RigidBody*> bodies;
    root.GetComponentsInChildren(bodies);
    for (platform::RigidBody* body : bodies)
    {
        body->isKinematic = kinematic;
    }
}

// The parent's own body carries the character's capsule: it must stay opposite to the limbs.
void SetCharacter(platform::GameObject& character, bool ragdoll)
{
    SetBodiesKinematic(character, !ragdoll);
    if (platform::Animator* animator = character.GetComponent<platform::Animator>())
    {
        // The animator is off while the bodies are physical, so that it does not pose limbs that
        // physics is moving.
        animator->SetEnabled(!ragdoll);
    }
    if (platform::RigidBody* own = character.GetComponent<platform::RigidBody>())
    {
        // Has to come after the sweep over the hierarchy, or that would overwrite it: for a
        // ragdoll the limbs get false and this body true.
        own->isKinematic = ragdoll;
    }
}

} // namespace

void EX_GameManager::CharacterRagdoll(platform::Transform& characterParent)
{
    SetCharacter(characterParent.Object(), true);
}

void EX_GameManager::CharacterUnRagdoll(platform::Transform& characterParent)
{
    SetCharacter(characterParent.Object(), false);
}

} // namespace game
