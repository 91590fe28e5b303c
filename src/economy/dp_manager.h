#pragma once

#include "framework/flow_seams.h"
#include "framework/singleton.h"

#include <string>
#include <string_view>

namespace game
{

/// The designers' tuning values and the open-world stats they make with the stored upgrade levels. Every value
/// that has an override key is read from the store under that key first, with the field as the default, so a
/// finite stored value always wins (a stored NaN or infinity reads as the field); nothing is cached, so a purchase
/// shows at the next read.
class DPManager : public Singleton<DPManager>, public IAdsSetting
{
public:
    static constexpr std::string_view kTypeName = "DPManager";

    // Designer fields, in the order the scene lists them; the values here apply when the scene sets none.
    float BaseDamage = 1;
    float BaseFireRate = 1;
    float BaseRange = 10;
    float baseOxyGen = 14;
    float baseOxyGenIncreaseAmount = 2;
    float baseSpeed = 4.5f;
    float baseSpeedIncreaseAmount = 0.1f;
    float baseIncome = 2;
    float baseIncomeIncreaseAmount = 0.1f;
    float baseArmor = 0;
    float baseArmorIncreaseAmount = 5;
    float baseLaserDamage = 1;
    float baseLaserDamageIncreaseAmount = 1;
    float baseJetpackLevel = 1;
    float baseJetpackLevelIncreaseAmount = 1;
    float LockedGateMultiplier = 1;
    float GateEarnMultiplier = 1;
    float GateMaxEarn = 200;
    float FinishWallDistance = 10;
    std::string Levels = "1,2,3,4,5";
    std::string LevelEndWallHealths = "1,2,3,4,5,6,7,8,9,10";
    int noThanksTimer = 1;
    int ShowAds = 1;

    /// The stored oxygen upgrade level ("IncOxygenLevel", default 0); the suit's tank follows it.
    int OxygenLevel() const;
    /// The stored speed upgrade level ("IncSpeedLevel", default 0); the suit's boots follow it.
    int SpeedLevel() const;
    /// The stored armour upgrade level ("IncArmorLevel", default 0); the suit's helmet follows it.
    int ArmorLevel() const;
    /// The stored income upgrade level ("IncIncomeLevel", default 0).
    int IncomeLevel() const;
    /// The stored laser upgrade level ("IncLaserLevel", default 0).
    int LaserDamageLevel() const;
    /// The stored jetpack upgrade level ("IncJetpackLevel", default 0); islands compare it with their need.
    int JetpackSpeedLevel() const;

    /// True exactly when the stored "JetPackActive" is 1 (the jetpack boss was beaten).
    bool JetpackActive() const;
    /// True exactly when the stored "LaserActive" is 1.
    bool LaserActive() const;

    /// Seconds of oxygen: base ("BaseOxygen") + increase × level. 14 + 2L with the defaults.
    float Oxygen() const;
    /// Walking speed, units per second: 4.5 + 0.1L with the defaults.
    float Speed() const;
    /// Added to the player's maximum health: 5L with the defaults.
    float Armor() const;
    /// The DNA-to-money rate: 2 + 0.1L with the defaults.
    float Income() const;
    /// The mining laser's damage: 1 + L with the defaults.
    float Laser() const;
    /// Shown on the jetpack button: 1 + L with the defaults.
    float Jetpack() const;

    // The tuning values after their override keys: a stored value wins over the field, read at each call.
    /// The runner's floor of bullet damage: stored "BaseDamage", else BaseDamage.
    float BaseDamageValue() const;
    /// The runner's floor of shots per second: stored "BaseRate", else BaseFireRate.
    float BaseFireRateValue() const;
    /// The runner's floor of range: stored "BaseRange", else BaseRange.
    float BaseRangeValue() const;
    /// What runner gate values are multiplied by: stored "GateMultiplier", else GateEarnMultiplier.
    float GateEarnMultiplierValue() const;
    /// The most one runner gate adds: stored "GateMaxEarn", else GateMaxEarn.
    float GateMaxEarnValue() const;
    /// What a locked gate's lock value is multiplied by: stored "LockedGateMultiplier", else the field.
    float LockedGateMultiplierValue() const;
    /// The length of one finish-road section: stored "FinishWallDistance", else the field.
    float FinishWallDistanceValue() const;
    /// The comma-separated finish-wall healths: stored "LevelEndWallHealths" (a text), else the field.
    std::string LevelEndWallHealthsValue() const;
    /// The adverts flag the cheat panel shows: stored "ShowAds" (an int), else ShowAds.
    int ShowAdsValue() const override;

private:
    float Stored(std::string_view key, float field) const;
    int StoredLevel(std::string_view id) const;
};

} // namespace game
