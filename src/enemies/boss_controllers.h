#pragma once

#include "enemies/boss_settings.h"
#include "framework/targets.h"

namespace game
{

/// The boss that walks up and strikes. It wakes when the player comes within 15 units, shows the boss bar, and
/// then for ever chases, strikes from 2 units (its attack clip deals the blow and ends it), and pauses while it
/// turns toward the player.
class MeleeBossController : public BossSettings, public IDamageable, public ISelectable
{
public:
    static constexpr float kWakeDistance = 15;
    static constexpr float kStrikeDistance = 2;

    void Hit(float damage) override { BossSettings::Hit(damage); }
    bool IsAlive() const override { return BossSettings::IsAlive(); }
    /// The boss's health shows on the screen-wide bar: marking it does nothing.
    void Selected() override {}
    void Deselected() override {}

    /// Walks the free heading toward the player; within strike distance of where the player stood, it strikes.
    void ChasePlayer();
    bool Triggered() const { return _triggered; }
    platform::Vec3 TargetPosition() const { return _targetPosition; }

    void OnFrame() override;

private:
    bool _triggered = false;
};

/// The boss that casts. It wakes when the player comes within 10 units, shows the boss bar, and then for ever
/// walks the free heading toward the player for 2 to 4 s, stops to cast a volley (its attack clip spawns and fires
/// the projectiles and ends it) while it keeps facing the player, and pauses.
class RangedBossController : public BossSettings, public IDamageable, public ISelectable
{
public:
    static constexpr float kWakeDistance = 10;

    void Hit(float damage) override { BossSettings::Hit(damage); }
    bool IsAlive() const override { return BossSettings::IsAlive(); }
    /// The boss's health shows on the screen-wide bar: marking it does nothing.
    void Selected() override {}
    void Deselected() override {}

    /// Walks the free heading toward the player; when the leg's time is up, it casts from wherever it is.
    void ChasePlayer();
    bool Triggered() const { return _triggered; }
    float AttackTimer() const { return _attackTimer; }
    platform::Vec3 TargetPosition() const { return _targetPosition; }

    void OnFrame() override;

private:
    bool _triggered = false;
    float _attackTimer = 0;
};

} // namespace game
