/*
 * Answers questions about the player's strength by combining sources at each call instead of
 * caching a result. Open-world stats are forwarded to DPManager. A runner stat adds the upgrade,
 * gate and weapon gains, sends the sum through its curve and puts the result on top of a base
 * value. The gate totals are the one part gathered here, by SetGateValue as gates are passed;
 * upgrade levels come from the upgrade manager's records and the weapon level from the store.
 */
#include "economy/player_stat_manager.h"

#include "economy/dp_manager.h"
#include "economy/incremental_manager.h"
#include "framework/save_keys.h"
#include "platform/core/store.h"

#include <algorithm>

namespace game
{

namespace
{

// Takes the getter as a member pointer, so the null check is written once for all the forwarded
// stats.
float OrZero(float (DPManager::*stat)() const)
{
    const DPManager* dp = DPManager::Instance();
    return dp ? (dp->*stat)() : 0.0f;
}

} // namespace

PlayerStatManager::PlayerStatManager()
    : DamageCurve(platform::Curve::Line(0, 0, kCurveInputCap, kCurveInputCap)),
      FireRateCurve(platform::Curve::Line(0, 0, kCurveInputCap, kCurveInputCap)),
      BulletRangeCurve(platform::Curve::Line(0, 0, kCurveInputCap, kCurveInputCap))
{
}

float PlayerStatManager::Speed() const { return OrZero(&DPManager::Speed); }
float PlayerStatManager::Oxygen() const { return OrZero(&DPManager::Oxygen); }
float PlayerStatManager::Armor() const { return OrZero(&DPManager::Armor); }
float PlayerStatManager::Income() const { return OrZero(&DPManager::Income); }
float PlayerStatManager::LaserDamage() const { return OrZero(&DPManager::Laser); }
float PlayerStatManager::JetpackSpeed() const { return OrZero(&DPManager::Jetpack); }

float PlayerStatManager::UpgradeValue(std::string_view id)
{
    const EX_IncrementalManager* manager = EX_IncrementalManager::Instance();
    const Incremental* inc = manager ? manager->FindIncremental(std::string(id)) : nullptr;
    if (!inc)
    {
        return 0;
    }
    // A step of 2.5 at level 40 gives 100; at level 1000 the product 2500 is cut to 1500, and a
    // negative product becomes 0.
    return std::clamp(inc->IncreaseAmount * static_cast<float>(inc->level), 0.0f, kUpgradeCap);
}

float PlayerStatManager::DamageIncValue() const { return UpgradeValue("Damage"); }
float PlayerStatManager::FireRateIncValue() const { return UpgradeValue("FireRate"); }
float PlayerStatManager::RangeIncValue() const { return UpgradeValue("Range"); }

float PlayerStatManager::WeaponStat(const std::vector<float>& table) const
{
    // An empty table has to leave here: its last index would be -1, and clamp needs a lower bound
    // no greater than the upper one.
    if (table.empty())
    {
        return 0;
    }
    // "WeaponLevel" has no writer in the game: an outside value must not index past the table.
    const int level = GetWorld().Store().GetInt(keys::WeaponLevel, 0);
    const int last = static_cast<int>(table.size()) - 1;
    return table[static_cast<size_t>(std::clamp(level, 0, last))];
}

float PlayerStatManager::WeaponDamage() const { return WeaponStat(Weapon_DamageStats); }
float PlayerStatManager::WeaponFireRate() const { return WeaponStat(Weapon_FireRateStats); }
float PlayerStatManager::WeaponRange() const { return WeaponStat(Weapon_RangeStats); }

float PlayerStatManager::Stat(float base, const platform::Curve& curve, float upgrade, float gate, float weapon)
{
    // The clamp is on the curve's input, not on the stat. On the straight default curve, base 1
    // with gains of 100, 50 and 0 gives 151, while gains of 1500 and 600 enter as 2000 and give
    // 2001.
    return base + curve.Evaluate(std::clamp(upgrade + gate + weapon, 0.0f, kCurveInputCap));
}

namespace
{

// Unlike OrZero, the caller names the value to use without a DPManager, so a runner stat keeps a
// usable base.
float Base(float (DPManager::*value)() const, float fallback)
{
    const DPManager* dp = DPManager::Instance();
    return dp ? (dp->*value)() : fallback;
}

} // namespace

float PlayerStatManager::PlayerDamage() const
{
    return Stat(Base(&DPManager::BaseDamageValue, 1), DamageCurve, DamageIncValue(), GateDamageValue, WeaponDamage());
}
float PlayerStatManager::BulletDamage() const
{
    const float base = Base(&DPManager::BaseDamageValue, 1);
    // The upper bound is raised to the base when the base is the larger, because clamp needs its
    // bounds in order.
    return std::clamp(PlayerDamage(), base, std::max(base, kStatCeiling));
}
float PlayerStatManager::PlayerFireRate() const
{
    return Stat(Base(&DPManager::BaseFireRateValue, 1), FireRateCurve, FireRateIncValue(), GateFireRateValue,
                WeaponFireRate());
}
float PlayerStatManager::BulletRate() const
{
    const float base = Base(&DPManager::BaseFireRateValue, 1);
    // The base is the floor here too, so a curve that dips below zero cannot slow the fire below
    // it.
    return std::clamp(PlayerFireRate(), base, std::max(base, kStatCeiling));
}
float PlayerStatManager::PlayerRange() const
{
    return Stat(Base(&DPManager::BaseRangeValue, 10), BulletRangeCurve, RangeIncValue(), GateRangeValue, WeaponRange());
}
float PlayerStatManager::BulletRange() const
{
    const float base = Base(&DPManager::BaseRangeValue, 10);
    return std::clamp(PlayerRange(), base, std::max(base, kStatCeiling));
}

void PlayerStatManager::SetGateValue(const std::string& StatID, float GateValue)
{
    float* accumulator = nullptr;
    if (StatID == "Damage")
    {
        accumulator = &GateDamageValue;
    }
    else if (StatID == "FireRate")
    {
        accumulator = &GateFireRateValue;
    }
    else if (StatID == "Range")
    {
        accumulator = &GateRangeValue;
    }
    if (!accumulator)
    {
        return;
    }
    const DPManager* dp = DPManager::Instance();
    const float m = (dp ? dp->GateEarnMultiplierValue() : 1.0f) * GateValue;
    // Without a DPManager the multiplier is 1 and the cap 200, so a gate of 250 adds 200. The cap
    // limits each gate, not the running total.
    const float cap = dp ? dp->GateMaxEarnValue() : 200.0f;
    // Written so that a NaN gate or cap, or a negative cap from a bad override, adds nothing.
    if (!(m > 0) || !(cap > 0))
    {
        // Zero and negative gates end here as well, so an accumulator never goes down through this
        // method.
        return;
    }
    *accumulator += std::min(m, cap);
}

} // namespace game
