/*
 * Turns the designer's fields and the key-value store into the stats the game reads. An upgradable
 * stat is a base, which a stored override may replace, plus a fixed step from the field times a
 * stored upgrade level. The remaining tuning values are the override or the field alone. Each
 * getter goes back to the store, so callers need no refresh after a purchase, but two reads can
 * differ if a write falls between them.
 */
#include "economy/dp_manager.h"

#include "framework/save_keys.h"
#include "platform/core/store.h"

#include <cmath>

namespace game
{

// The field doubles as the store's default, so a missing key and a non-finite override both end in
// the same value.
float DPManager::Stored(std::string_view key, float field) const
{
    // An override that is not a number (or is infinite) would poison every stat made from it: the designer's
    // value stands instead.
    const float stored = GetWorld().Store().GetFloat(key, field);
    return std::isfinite(stored) ? stored : field;
}

// The level is not clamped here: a negative stored one would pull the stat below its base.
int DPManager::StoredLevel(std::string_view id) const { return GetWorld().Store().GetInt(keys::IncLevel(id), 0); }

int DPManager::OxygenLevel() const { return StoredLevel("Oxygen"); }
int DPManager::SpeedLevel() const { return StoredLevel("Speed"); }
int DPManager::ArmorLevel() const { return StoredLevel("Armor"); }
int DPManager::IncomeLevel() const { return StoredLevel("Income"); }
int DPManager::LaserDamageLevel() const { return StoredLevel("Laser"); }
int DPManager::JetpackSpeedLevel() const { return StoredLevel("Jetpack"); }

bool DPManager::JetpackActive() const { return GetWorld().Store().GetInt(keys::JetPackActive, 0) == 1; }
bool DPManager::LaserActive() const { return GetWorld().Store().GetInt(keys::LaserActive, 0) == 1; }

float DPManager::Oxygen() const
{
    return Stored("BaseOxygen", baseOxyGen) + baseOxyGenIncreaseAmount * static_cast<float>(OxygenLevel());
}
// At level 3 the defaults give 4.5 + 0.1 × 3 = 4.8; with 6 stored as "BaseSpeed" the same level
// gives 6.3, since an override replaces the base and leaves the step alone.
float DPManager::Speed() const
{
    return Stored("BaseSpeed", baseSpeed) + baseSpeedIncreaseAmount * static_cast<float>(SpeedLevel());
}
float DPManager::Armor() const
{
    return Stored("BaseArmor", baseArmor) + baseArmorIncreaseAmount * static_cast<float>(ArmorLevel());
}
// The ledger adds 1 to this for its money multiplier: level 5 gives 2 + 0.5 = 2.5, so earnings
// there are multiplied by 3.5.
float DPManager::Income() const
{
    return Stored("BaseIncome", baseIncome) + baseIncomeIncreaseAmount * static_cast<float>(IncomeLevel());
}
float DPManager::Laser() const
{
    return Stored("BaseLaserDamage", baseLaserDamage) +
           baseLaserDamageIncreaseAmount * static_cast<float>(LaserDamageLevel());
}
float DPManager::Jetpack() const
{
    return Stored("BaseJetpackSpeed", baseJetpackLevel) +
           baseJetpackLevelIncreaseAmount * static_cast<float>(JetpackSpeedLevel());
}

float DPManager::BaseDamageValue() const { return Stored("BaseDamage", BaseDamage); }
float DPManager::BaseFireRateValue() const { return Stored("BaseRate", BaseFireRate); }
float DPManager::BaseRangeValue() const { return Stored("BaseRange", BaseRange); }
float DPManager::GateEarnMultiplierValue() const { return Stored("GateMultiplier", GateEarnMultiplier); }
float DPManager::GateMaxEarnValue() const { return Stored("GateMaxEarn", GateMaxEarn); }
float DPManager::LockedGateMultiplierValue() const { return Stored("LockedGateMultiplier", LockedGateMultiplier); }
float DPManager::FinishWallDistanceValue() const { return Stored("FinishWallDistance", FinishWallDistance); }
// The text is returned unparsed, so splitting it into numbers is up to the caller.
std::string DPManager::LevelEndWallHealthsValue() const
{
    return GetWorld().Store().GetString("LevelEndWallHealths", LevelEndWallHealths);
}
int DPManager::ShowAdsValue() const { return GetWorld().Store().GetInt(keys::ShowAds, ShowAds); }

} // namespace game
