/*
 * Plays the boss's state as a named animation and carries out the events its clips send back. The
 * spawn and fire events share one counter, projectileCount, which works like a stack pointer over
 * the slots: spawning fills the slot at the counter and raises it, firing lowers it and releases
 * the slot below. A volley of three therefore fills slots 0, 1, 2 and leaves from 2, 1, 0. The
 * event that ends the attack returns the boss to idle.
 */
#include "enemies/boss_animator.h"

#include "enemies/boss_projectile.h"
#include "enemies/boss_triggers.h"
#include "framework/spawn.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "player/player_health.h"

namespace game
{

namespace
{

/// The projectile waiting in `slot`: its first child that is a live projectile (one that burst may still hang
/// there until the end of the frame).
BossProjectile* WaitingIn(const platform::GameObject& slot)
{
    for (platform::GameObject* child : slot.Children())
    {
        BossProjectile* p = child->GetComponent<BossProjectile>();
        // A burst shot that is still shrinking stays in its slot, so it has to be skipped, or it
        // would be taken for the one that waits.
        if (p && child->ActiveSelf() && !child->IsDestroying() && !p->Destroying())
        {
            return p;
        }
    }
    return nullptr;
}

} // namespace

void BossAnimator::ManageAnimation(game::BossState bossState)
{
    std::string_view name;
    switch (bossState)
    {
    case game::BossState::Idle:
        name = IDLE;
        break;
    case game::BossState::Chase:
        name = WALK;
        break;
    case game::BossState::Attack:
        name = ATTACK;
        break;
    case game::BossState::Dead:
        name = DEAD;
        break;
    default:
        return;
    }
    platform::Animator* animator = _animator.Get();
    // Comparing names first lets the same state be reported repeatedly without the clip starting
    // over.
    if (animator && animator->CurrentStateName(0) != name)
    {
        animator->Play(name, 0);
    }
}

void BossAnimationEventHandler::OnCreated()
{
    if (BossSettings* boss = Object().GetComponentInParent<BossSettings>())
    {
        _bossController = boss->Self<BossSettings>();
    }
}

int BossAnimationEventHandler::maxProjectileCount() const
{
    const BossSettings* boss = _bossController.Get();
    // Without a boss the health counts as full. The bounds are strict: exactly 70 already gives
    // four projectiles and exactly 50 gives five.
    const float p = boss ? boss->healthPercentage() : 100.0f;
    if (p > 70)
    {
        return kVolleyHealthy;
    }
    if (p > 50)
    {
        return kVolleyHurt;
    }
    return kVolleyWounded;
}

void BossAnimationEventHandler::SpawnProjectile()
{
    BossSettings* boss = _bossController.Get();
    const platform::GameObject* slots = _projectileSpawnPoint.Get();
    const platform::GameObject* tpl = _bossProjectile.Get();
    // The limit is read again at each spawn, so a boss that drops from 75 to 60 during a cast may
    // add a fourth projectile to that volley. The slot count is a second limit and keeps the index
    // below in range.
    if (!boss || !slots || !tpl || projectileCount >= maxProjectileCount() ||
        projectileCount >= static_cast<int>(slots->Children().size()))
    {
        return;
    }
    platform::GameObject& slot = *slots->Children()[static_cast<size_t>(projectileCount)];
    platform::GameObject* copy = SpawnLocal(tpl, slot, tpl->Xform().LocalPosition());
    if (BossProjectile* projectile = copy ? copy->GetComponent<BossProjectile>() : nullptr)
    {
        // Set on each spawn, so the shot carries the damage the boss has at this moment.
        projectile->SetDamage(boss->damage());
    }
    ++projectileCount;
}

void BossAnimationEventHandler::FireProjectile()
{
    const platform::GameObject* slots = _projectileSpawnPoint.Get();
    if (projectileCount < 1)
    {
        return;
    }
    const size_t slot = static_cast<size_t>(projectileCount - 1);
    if (slots && slot < slots->Children().size())
    {
        if (BossProjectile* projectile = WaitingIn(*slots->Children()[slot]))
        {
            projectile->SetFire(true);
        }
    }
    // Counts down even when the slot held no live projectile, for example because it burst while
    // waiting; otherwise the next fire event would look in the same empty slot again.
    --projectileCount;
}

void BossAnimationEventHandler::MeleeAttack()
{
    const MeleeBossAttackTrigger* reach = _meleeBossAttackTrigger.Get();
    const BossSettings* boss = _bossController.Get();
    platform::GameObject* target = reach ? reach->GetTarget() : nullptr;
    if (!target || !boss)
    {
        return;
    }
    if (PlayerHealthController* health = target->GetComponent<PlayerHealthController>())
    {
        health->TakeDamage(boss->damage());
    }
}

void BossAnimationEventHandler::AttackEnd()
{
    if (BossSettings* boss = _bossController.Get())
    {
        boss->SetBossState(game::BossState::Idle);
    }
}

} // namespace game
