/*
 * Runs the two bosses frame by frame: each sleeps until the player is near, then acts on its
 * current state. Chase ends in Attack, by distance for the melee boss and by elapsed time for the
 * ranged one. Neither leaves Attack here; that is left to the end event of the attack clip, so a
 * clip without it would hold the boss there.
 */
#include "enemies/boss_controllers.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game
{

void MeleeBossController::OnFrame()
{
    const float dt = GetWorld().Clock().deltaTime;
    if (!_triggered)
    {
        float distance = 0;
        // A failed distance query, like a distance beyond the wake limit, leaves the boss asleep,
        // and nothing below runs.
        if (!DistanceToPlayer(distance) || distance > kWakeDistance)
        {
            return;
        }
        ShowBossBar();
        _triggered = true;
        SetBossState(game::BossState::Chase);
    }
    switch (_bossState)
    {
    case game::BossState::Chase:
        ChasePlayer();
        break;
    case game::BossState::Idle:
        IdleStep(dt);
        break;
    case game::BossState::Attack:
        // The attack clip deals the blow and brings the boss back to Idle.
    case game::BossState::Dead:
        break;
    }
}

void MeleeBossController::ChasePlayer()
{
    if (!Player())
    {
        return;
    }
    ChaseStep(GetWorld().Clock().deltaTime);
    if (glm::distance(Xform().Position(), _targetPosition) <= kStrikeDistance)
    {
        SetBossState(game::BossState::Attack);
    }
}

void RangedBossController::OnFrame()
{
    const float dt = GetWorld().Clock().deltaTime;
    if (!_triggered)
    {
        float distance = 0;
        if (DistanceToPlayer(distance) && distance <= kWakeDistance)
        {
            ShowBossBar();
            _triggered = true;
            SetBossState(game::BossState::Chase);
        }
    }
    switch (_bossState)
    {
    case game::BossState::Attack:
        // The cast clip spawns and fires the volley and brings the boss back to Idle; it keeps facing the player.
        LookAtPlayer();
        break;
    case game::BossState::Chase:
        ChasePlayer();
        break;
    case game::BossState::Idle:
        // Unlike the melee boss, this one reaches the switch while still asleep, so the idle step
        // needs its own check.
        if (_triggered)
        {
            IdleStep(dt);
        }
        break;
    case game::BossState::Dead:
        break;
    }
}

void RangedBossController::ChasePlayer()
{
    if (!Player())
    {
        return;
    }
    const float dt = GetWorld().Clock().deltaTime;
    ChaseStep(dt);
    _attackTimer += dt;
    // Only chasing frames add to the timer. The overshoot is dropped: with a rate of 2 and steps
    // of 0.3, the seventh frame reaches 2.1 and the next leg starts from 0.
    if (_attackTimer >= _attackRate)
    {
        _attackTimer = 0;
        SetBossState(game::BossState::Attack);
    }
}

} // namespace game
