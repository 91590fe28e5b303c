/*
 * Turns creature states into animation clips and passes animation events back to the creature's
 * controller. EnemyAnimator plays state clips on layer 0 and the hit reaction on a layer above, so
 * a hit does not replace the state clip. It listens for the empty oxygen event only while enabled.
 * EnemyAnimationEventHandler works the other way, finding its controller once at creation and
 * calling it when a strike lands or ends.
 */
#include "enemies/enemy_animator.h"

#include "enemies/enemy_controller.h"
#include "framework/event_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"

#include <vector>

namespace game
{

namespace
{

/// The layer the reaction clips play on (the state clips play on layer 0).
constexpr int kReactionLayer = 1;

std::string_view ClipOf(game::EnemyState s)
{
    switch (s)
    {
    case game::EnemyState::Idle:
    case game::EnemyState::InRange:
        return EnemyAnimator::IDLE;
    case game::EnemyState::Patrol:
        return EnemyAnimator::WALK;
    case game::EnemyState::Run:
    case game::EnemyState::Chase:
        return EnemyAnimator::RUN;
    case game::EnemyState::Attack:
        return EnemyAnimator::ATTACK;
    case game::EnemyState::Dead:
        return EnemyAnimator::DEAD;
    case game::EnemyState::Escaped:
        // Escaped has no clip; ManageAnimation deals with it before asking for one.
        break;
    }
    return {};
}

// The strike's reach test runs from animation events of many creatures; one list serves them all.
std::vector<platform::Collider*>& ReachScratch()
{
    // Room for 8 is reserved once, and the list is reused by each test. Its contents hold only
    // until the next one, so no caller may keep them.
    static std::vector<platform::Collider*> scratch = []
    {
        std::vector<platform::Collider*> v;
        v.reserve(8);
        return v;
    }();
    return scratch;
}

} // namespace

platform::Animator* EnemyAnimator::animator() const { return _animator.Get(); }

void EnemyAnimator::SetAnimator(platform::Animator* a)
{
    _animator = a ? a->Self<platform::Animator>() : platform::Handle<platform::Animator>{};
}

void EnemyAnimator::ManageAnimation(game::EnemyState enemyState)
{
    if (static_cast<int>(enemyState) < 0 || enemyState > game::EnemyState::Dead)
    {
        return;
    }
    platform::Animator* a = _animator.Get();
    if (!a)
    {
        return;
    }
    if (enemyState == game::EnemyState::Escaped)
    {
        a->SetEnabled(false);
        return;
    }
    const std::string_view clip = ClipOf(enemyState);
    // Playing the clip again on repeated calls could keep restarting it. Run and Chase share a
    // clip, so going from one to the other leaves it running.
    if (a->CurrentStateName(0) != clip)
    {
        a->Play(clip, 0);
    }
}

void EnemyAnimator::HitAnimation()
{
    // An animator with a single layer has nowhere to play the reaction, so the hit shows no clip.
    // There is no check for a clip already playing: each hit asks for it again.
    if (platform::Animator* a = _animator.Get(); a && a->LayerCount() > kReactionLayer)
    {
        a->Play(HIT, kReactionLayer);
    }
}

void EnemyAnimator::OnOxygenEmpty()
{
    if (platform::Animator* a = _animator.Get())
    {
        // Plays without comparing clips or going through ManageAnimation, so the creature's state
        // is not consulted.
        a->Play(IDLE, 0);
    }
}

void EnemyAnimator::OnEnabled() { EventManager::OnOxygenEmpty.Subscribe(this, &EnemyAnimator::OnOxygenEmpty); }

void EnemyAnimator::OnDisabled() { EventManager::OnOxygenEmpty.Unsubscribe(this, &EnemyAnimator::OnOxygenEmpty); }

void EnemyAnimationEventHandler::OnCreated()
{
    if (EnemyController* c = Object().GetComponentInParent<EnemyController>())
    {
        _enemyController = c->Self<EnemyController>();
    }
}

// Strikes with no reach test of its own; CanAttack is the event that looks for the player first.
void EnemyAnimationEventHandler::Attack()
{
    if (EnemyController* c = _enemyController.Get())
    {
        c->Attack();
    }
}

void EnemyAnimationEventHandler::CanAttack()
{
    EnemyController* c = _enemyController.Get();
    if (!c)
    {
        return;
    }
    std::vector<platform::Collider*>& found = ReachScratch();
    // The sphere is centred on this object, not on the controller's. The layer mask narrows the
    // search and the tag then confirms the player.
    platform::CollisionWorld::Of(GetWorld())
        .OverlapSphere(Xform().Position(), kReach, platform::Layers::Mask({"Player"}), found);
    for (platform::Collider* collider : found)
    {
        if (collider->Object().CompareTag("Player"))
        {
            c->Attack();
            // Stops at the first match, so a player with several colliders is struck once per
            // event.
            return;
        }
    }
}

void EnemyAnimationEventHandler::AttackEnd()
{
    if (EnemyController* c = _enemyController.Get())
    {
        c->EndAttack();
    }
}

} // namespace game
