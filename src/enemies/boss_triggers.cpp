/*
 * Tracks the player at two kinds of trigger: the melee reach keeps a reference to the player for
 * its owner to query, and the area entrance works its walls through two one-way flags and an
 * event.
 */
#include "enemies/boss_triggers.h"

#include "framework/event_manager.h"
#include "platform/core/object.h"
#include "platform/physics/colliders.h"

namespace game
{

void MeleeBossAttackTrigger::OnTriggerStayed(platform::Collider& other)
{
    // Each staying collider overwrites the target in turn: with other colliders inside, the target flickers.
    platform::GameObject& o = other.Object();
    _target = o.CompareTag("Player") ? o.Ref() : platform::ObjectRef();
}

void MeleeBossAttackTrigger::OnTriggerLeft(platform::Collider& other)
{
    if (other.Object().CompareTag("Player"))
    {
        _target = {};
    }
}

void MeleeBossAttackTrigger::OnDisabled() { _target = {}; }

void BossEnterTrigger::TriggerBossEnter()
{
    if (_secondEnterTrigger)
    {
        return;
    }
    if (platform::GameObject* wall = _enemyWall.Get())
    {
        // The flag is passed before it is flipped: the first pass sends false and hides the wall,
        // the second sends true and shows it.
        wall->SetActive(_bossEnterTrigger);
    }
    _bossEnterTrigger = !_bossEnterTrigger;
}

void BossEnterTrigger::secondTrigger()
{
    if (_secondEnterTrigger)
    {
        return;
    }
    // Set before the event, so a handler that calls either gate again returns at the guard.
    _secondEnterTrigger = true;
    if (platform::GameObject* wall = _bossAreaWall.Get())
    {
        wall->SetActive(true);
    }
    EventManager::OnPlayerEnterBossArea.Raise();
}

} // namespace game
