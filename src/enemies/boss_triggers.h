#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/world_seams.h"

namespace game
{

/// The melee boss's reach: a trigger in front of it that holds the player while the player is inside.
class MeleeBossAttackTrigger : public platform::Component
{
public:
    /// The player while within reach, else null.
    platform::GameObject* GetTarget() const { return _target.Get(); }

    /// Each staying collider sets the target: the player's, or none for anything else.
    void OnTriggerStayed(platform::Collider& other) override;
    /// The player leaving clears it.
    void OnTriggerLeft(platform::Collider& other) override;
    /// A trigger switched off forgets what it held: its contacts end without a leave.
    void OnDisabled() override;

private:
    platform::ObjectRef _target;
};

/// A boss area's entrance. The outer gate ("BossEnter") toggles the creature wall each time the player passes it;
/// the inner gate ("BossEnterSecond") shuts the player in with the boss, closes the oxygen display and from then
/// on both gates do nothing. The character's movement controller calls them from its trigger contacts.
class BossEnterTrigger : public platform::Component, public IBossAreaZone
{
public:
    // Designer fields.
    /// The wall that keeps the creatures out of the area.
    platform::ObjectRef _enemyWall;
    /// The wall that shuts the player in.
    platform::ObjectRef _bossAreaWall;

    /// The first pass switches the creature wall off, the next on again, and so on; nothing once shut in.
    void TriggerBossEnter() override;
    /// Shuts the player in and raises OnPlayerEnterBossArea, once.
    void secondTrigger() override;

    bool BossEnterFlag() const { return _bossEnterTrigger; }
    bool SecondEnterFlag() const { return _secondEnterTrigger; }

private:
    bool _bossEnterTrigger = false;
    bool _secondEnterTrigger = false;
};

} // namespace game
