#pragma once

#include "framework/singleton.h"
#include "platform/core/curve.h"

#include <string>
#include <string_view>
#include <vector>

namespace game
{

/// What gameplay asks about the player's strength: the open-world stats (forwarded to DPManager) and the runner
/// stage's damage, fire rate and range, made from the runner upgrades, the gates passed in this scene and the
/// weapon tables, each through a designer curve.
class PlayerStatManager : public Singleton<PlayerStatManager>
{
public:
    static constexpr std::string_view kTypeName = "PlayerStatManager";

    /// The largest 32-bit integer held as a float: the ceiling of the runner stats.
    static constexpr float kStatCeiling = 2.1474836e9f;
    /// Most an upgrade adds to a curve's input, and most the whole input may be.
    static constexpr float kUpgradeCap = 1500;
    static constexpr float kCurveInputCap = 2000;

    /// Straight curves (input = output up to 2000) until the scene draws its own.
    PlayerStatManager();

    // Designer fields, in scene order. A scene that draws no curve gets the straight line through (0, 0) and
    // (2000, 2000), so the stat is the base plus the summed gains.
    platform::Curve DamageCurve;
    /// Gains from the gates passed in this scene; never stored, back to 0 with each scene.
    float GateDamageValue = 0;
    platform::Curve FireRateCurve;
    float GateFireRateValue = 0;
    platform::Curve BulletRangeCurve;
    float GateRangeValue = 0;
    std::vector<float> Weapon_FireRateStats;
    std::vector<float> Weapon_RangeStats;
    std::vector<float> Weapon_DamageStats;

    // Open-world stats, forwarded to DPManager and read from the store at each call (0 once it is gone).
    /// Walking speed, units per second (DPManager::Speed).
    float Speed() const;
    /// Seconds of oxygen (DPManager::Oxygen).
    float Oxygen() const;
    /// Added to the player's maximum health (DPManager::Armor).
    float Armor() const;
    /// The DNA-to-money rate (DPManager::Income).
    float Income() const;
    /// The mining laser's damage (DPManager::Laser).
    float LaserDamage() const;
    /// The jetpack value shown on its upgrade button (DPManager::Jetpack).
    float JetpackSpeed() const;

    /// clamp(IncreaseAmount × level, 0, 1500) of the upgrade "Damage"; 0 without an upgrade manager or record.
    float DamageIncValue() const;
    /// The same for the upgrade "FireRate".
    float FireRateIncValue() const;
    /// The same for the upgrade "Range".
    float RangeIncValue() const;

    /// The weapon table entry at the stored "WeaponLevel"; a stored level past either end of the table reads its
    /// nearest entry, and an empty table reads 0.
    float WeaponDamage() const;
    /// The same from Weapon_FireRateStats.
    float WeaponFireRate() const;
    /// The same from Weapon_RangeStats.
    float WeaponRange() const;

    /// Base ("BaseDamage") + DamageCurve(clamp(upgrade + gates + weapon, 0, 2000)).
    float PlayerDamage() const;
    /// PlayerDamage kept between the base and 2.1474836e9: a curve dipping below zero never weakens a hit.
    float BulletDamage() const;
    /// Base ("BaseRate") + FireRateCurve(clamp(upgrade + gates + weapon, 0, 2000)).
    float PlayerFireRate() const;
    /// Runner shots per second: PlayerFireRate kept between its base and 2.1474836e9.
    float BulletRate() const;
    /// Base ("BaseRange") + BulletRangeCurve(clamp(upgrade + gates + weapon, 0, 2000)).
    float PlayerRange() const;
    /// PlayerRange kept between its base and 2.1474836e9; the runner has no use for it.
    float BulletRange() const;

    /// A runner gate passed: adds clamp(GateMultiplier × GateValue, 0, GateMaxEarn) to the accumulator of
    /// "Damage", "FireRate" or "Range"; any other StatID changes nothing.
    void SetGateValue(const std::string& StatID, float GateValue);

private:
    static float UpgradeValue(std::string_view id);
    float WeaponStat(const std::vector<float>& table) const;
    static float Stat(float base, const platform::Curve& curve, float upgrade, float gate, float weapon);
};

} // namespace game
