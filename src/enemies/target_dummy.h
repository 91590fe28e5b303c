#pragma once

#include "framework/targets.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <string_view>

namespace platform
{
class Collider;
}

namespace game
{

/// A practice target on the enemy layer, standing in for creatures: it wobbles and sparks at every hit, falls over
/// when its health runs out (raising OnEnemyDead, so the weapon moves on) and stands up again a few seconds later
/// with its health back. A ring shows under it while the weapon holds it.
class TargetDummy : public platform::Component, public IDamageable, public ISelectable
{
public:
    static constexpr std::string_view kStandUp = "StandUp";
    static constexpr float kFallSeconds = 0.4f;
    static constexpr float kRiseSeconds = 0.5f;
    /// How far it leans back when it falls, degrees.
    static constexpr float kFallAngle = 85.0f;
    static constexpr float kHitEffectTime = 2.0f;

    // Designer fields.
    float _maxHealth = 6;
    /// Seconds on the ground before it stands up again.
    float _respawnTime = 3;
    /// The part that wobbles and falls (a child, so that the collider's object stays where it stands).
    platform::ObjectRef _model;
    /// Shown while the weapon holds it.
    platform::ObjectRef _marker;

    /// Takes `damage` (a damage that is not a number does nothing); at no health it falls.
    void Hit(float damage) override;
    bool IsAlive() const override { return !_down; }
    void Selected() override;
    void Deselected() override;
    /// Back on its feet with its health full.
    void StandUp();

    float Health() const { return _health; }
    bool IsDown() const { return _down; }

    void OnCreated() override;

private:
    void Fall();

    float _health = 0;
    bool _down = false;
    platform::Handle<platform::Collider> _collider;
};

} // namespace game
