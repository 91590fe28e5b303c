#pragma once

#include "framework/damageable.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "runner/interactable.h"

namespace platform
{
class Label;
}

namespace game
{

/// One wall of the finish road. It shows its health as a money amount and loses health to runner bullets; shot
/// down to 0 it sinks and leaves its money block for the runner to collect. The first wall the runner runs into
/// stops the run and wins the level 1.5 s later, and where the runner stopped is stored as the high score.
class FinWall : public platform::Component, public IInteractable, public IDamageable
{
public:
    /// Seconds from touching a wall to the win.
    static constexpr float kWinDelay = 1.5f;
    /// The highest a wall's health goes: the largest 32-bit integer held as a float.
    static constexpr float kHealthCeiling = 2.1474836e9f;

    // Designer fields.
    /// Remaining health; set it through SetWallHealth so the label follows.
    float _wallHealth = 1;
    platform::Handle<platform::Label> WallHealthText;
    /// The money block resting on the wall, a trigger tagged "FinMoney"; a child of the wall until it breaks.
    platform::ObjectRef WallMoney;
    /// The part that shakes when the runner runs into the wall.
    platform::ObjectRef Wall;
    /// Shown on an armoured wall.
    platform::ObjectRef Armor;

    float WallHealth() const { return _wallHealth; }
    /// Shows `value` as money text on the label and keeps it.
    void SetWallHealth(float value);

    /// The runner ran into the wall: it stops, the wall shakes, the level is won 1.5 s later, the high score is
    /// stored and the flag raised if it is not up yet.
    void Interact() override;
    /// A runner bullet's hit: the money block hops, the health drops by the bullet damage, and at 0 the wall
    /// breaks.
    void Hit();
    /// From IDamageable: walls take bullets through Hit(), so this does nothing.
    void Hit(float damage) override;

    /// True once the wall was shot down.
    bool IsBroken() const { return _broken; }

private:
    void Break();

    bool _broken = false;
};

} // namespace game
