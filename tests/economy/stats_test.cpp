/*
 * Checks how the player's stats are worked out from stored levels, stored overrides, upgrades,
 * gates, weapon tables and curves. DPManager supplies the base values and lets finite overrides
 * from the store replace them; PlayerStatManager adds the levels and the runner's bonuses on top.
 * Store changes show at the next read, so a test writes a key and reads the stat with no frame in
 * between.
 */
#include "economy/dp_manager.h"
#include "economy/incremental_manager.h"
#include "economy/player_stat_manager.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>
#include <limits>

using namespace game;
using platform::Curve;

namespace
{

struct Stats : ::testing::Test
{
    platform::KeyValueStore& Store() { return world.Store(); }
    // No test here creates the two managers, so Instance() has to yield one by itself; the result
    // is dereferenced unchecked.
    DPManager& Dp() { return *DPManager::Instance(); }
    PlayerStatManager& Psm() { return *PlayerStatManager::Instance(); }

    /// An upgrade manager holding one runner upgrade.
    Incremental& AddUpgrade(const std::string& id, float increase, int level)
    {
        if (!manager)
        {
            manager = &world.CreateObject("Upgrades").AddComponent<EX_IncrementalManager>();
        }
        Incremental inc;
        inc.ID = id;
        inc.IncreaseAmount = increase;
        inc.level = level;
        manager->IncrementalList.push_back(inc);
        return manager->IncrementalList.back();
    }

    platform::World world;
    EX_IncrementalManager* manager = nullptr;
};

TEST_F(Stats, DefaultsWithNothingStored)
{
    EXPECT_FLOAT_EQ(Psm().Oxygen(), 14);
    EXPECT_FLOAT_EQ(Psm().Speed(), 4.5f);
    EXPECT_FLOAT_EQ(Psm().Armor(), 0);
    EXPECT_FLOAT_EQ(Psm().Income(), 2);
    EXPECT_FLOAT_EQ(Psm().LaserDamage(), 1);
    EXPECT_FLOAT_EQ(Psm().JetpackSpeed(), 1);
    EXPECT_FALSE(Dp().LaserActive());
    EXPECT_FALSE(Dp().JetpackActive());
    // Runner stats with straight curves and no upgrades, gates or weapon tables: just the bases.
    EXPECT_FLOAT_EQ(Psm().BulletDamage(), 1);
    EXPECT_FLOAT_EQ(Psm().BulletRate(), 1);
    EXPECT_FLOAT_EQ(Psm().BulletRange(), 10);
}

TEST_F(Stats, LevelsAndOverrideKeysFeedEveryStatAtTheNextRead)
{
    struct Case
    {
        const char* key;
        int level;
        float (PlayerStatManager::*stat)() const;
        float expected;
        const char* why;
    };
    // Base plus level times step: speed 4.5 + 3 × 0.1 = 4.8, oxygen 14 + 4 × 2 = 22, laser damage
    // 1 + 2 × 1 = 3. The keys pile up over the loop, which changes no result because each row
    // reads the stat of its own key.
    const Case cases[] = {
        {"IncSpeedLevel", 3, &PlayerStatManager::Speed, 4.8f, "three speed purchases"},
        {"IncOxygenLevel", 4, &PlayerStatManager::Oxygen, 22, "two seconds per oxygen level"},
        {"IncArmorLevel", 2, &PlayerStatManager::Armor, 10, "five armour per level"},
        {"IncIncomeLevel", 1, &PlayerStatManager::Income, 2.1f, "a tenth per income level"},
        {"IncLaserLevel", 2, &PlayerStatManager::LaserDamage, 3, "laser level 2"},
        {"IncJetpackLevel", 5, &PlayerStatManager::JetpackSpeed, 6, "jetpack level 5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Store().SetInt(c.key, c.level);
        EXPECT_NEAR((Psm().*c.stat)(), c.expected, 1e-5);
    }

    // Clears the levels so the overrides below are seen without them; income gets level 2 again, 5
    // + 2 × 0.1 = 5.2.
    Store().DeleteAll();
    Store().SetFloat("BaseIncome", 5);
    Store().SetInt("IncIncomeLevel", 2);
    EXPECT_NEAR(Psm().Income(), 5.2f, 1e-5);

    Store().SetFloat("BaseOxygen", 30);
    Store().SetFloat("BaseSpeed", 6);
    Store().SetFloat("BaseArmor", 7);
    Store().SetFloat("BaseLaserDamage", 4);
    Store().SetFloat("BaseJetpackSpeed", 3);
    EXPECT_FLOAT_EQ(Psm().Oxygen(), 30);
    EXPECT_FLOAT_EQ(Psm().Speed(), 6);
    EXPECT_FLOAT_EQ(Psm().Armor(), 7);
    EXPECT_FLOAT_EQ(Psm().LaserDamage(), 4);
    EXPECT_FLOAT_EQ(Psm().JetpackSpeed(), 3);

    // The scene's own field is the default an override replaces.
    Dp().baseOxyGen = 99;
    EXPECT_FLOAT_EQ(Dp().Oxygen(), 30);
}

TEST_F(Stats, AnOverrideThatIsNoFiniteNumberReadsAsTheDesignersValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Store().SetFloat("BaseOxygen", nan);
    Store().SetFloat("BaseRate", inf);
    Store().SetFloat("GateMaxEarn", -inf);
    Store().SetFloat("FinishWallDistance", nan);
    // The designer's field is changed to 20, so falling back to it can be told from falling back
    // to the usual 14.
    Dp().baseOxyGen = 20;
    EXPECT_FLOAT_EQ(Dp().Oxygen(), 20);
    EXPECT_FLOAT_EQ(Dp().BaseFireRateValue(), 1);
    EXPECT_FLOAT_EQ(Dp().GateMaxEarnValue(), 200);
    EXPECT_FLOAT_EQ(Dp().FinishWallDistanceValue(), 10);
    EXPECT_FLOAT_EQ(Psm().BulletRate(), 1) << "the gun keeps its designed rate";
    Store().SetFloat("BaseOxygen", -3);
    EXPECT_FLOAT_EQ(Dp().Oxygen(), -3) << "a finite value still wins, however odd";
}

TEST_F(Stats, UnlockFlagsCountOnlyWhenExactlyOne)
{
    Store().SetInt("LaserActive", 2);
    Store().SetInt("JetPackActive", 1);
    EXPECT_FALSE(Dp().LaserActive());
    EXPECT_TRUE(Dp().JetpackActive());
    Store().SetInt("LaserActive", 1);
    EXPECT_TRUE(Dp().LaserActive());
}

TEST_F(Stats, GateValuesAreClampedPerGateAndPickedByStat)
{
    // A gate adds its value times GateMultiplier, held between 0 and GateMaxEarn, 200 by default:
    // 50 + 50 = 100, then 500 is cut to 200 and gives 300. The cap is per gate, so the sum may
    // pass it.
    Psm().SetGateValue("Damage", 50);
    Psm().SetGateValue("Damage", 50);
    EXPECT_FLOAT_EQ(Psm().GateDamageValue, 100);
    Psm().SetGateValue("Damage", 500);
    EXPECT_FLOAT_EQ(Psm().GateDamageValue, 300) << "one gate adds at most GateMaxEarn";
    Psm().SetGateValue("Damage", -20);
    EXPECT_FLOAT_EQ(Psm().GateDamageValue, 300) << "a negative gate adds nothing";
    // "Speed" is no gate stat and "damage" differs in case, so both change nothing.
    Psm().SetGateValue("Speed", 10);
    Psm().SetGateValue("damage", 10);
    EXPECT_FLOAT_EQ(Psm().GateDamageValue, 300);
    EXPECT_FLOAT_EQ(Psm().GateFireRateValue, 0);
    EXPECT_FLOAT_EQ(Psm().GateRangeValue, 0);

    Store().SetFloat("GateMultiplier", 3);
    Store().SetFloat("GateMaxEarn", 100);
    Psm().SetGateValue("FireRate", 20);
    // 40 × 3 = 120 is cut to 100, while the 20 × 3 = 60 above passes whole.
    Psm().SetGateValue("Range", 40);
    EXPECT_FLOAT_EQ(Psm().GateFireRateValue, 60);
    EXPECT_FLOAT_EQ(Psm().GateRangeValue, 100) << "the cap applies after the multiplier";
}

TEST_F(Stats, BulletDamageNeverFallsBelowTheBase)
{
    Store().SetFloat("BaseDamage", 4);
    // At input 0 the curve gives -50: PlayerDamage returns the raw 4 - 50 = -46, and BulletDamage
    // lifts it to the base 4.
    Psm().DamageCurve = Curve::Line(0, -50, 2000, -10);
    EXPECT_FLOAT_EQ(Psm().PlayerDamage(), 4 - 50);
    EXPECT_FLOAT_EQ(Psm().BulletDamage(), 4);

    Psm().DamageCurve = Curve::Line(0, 0, 2000, 4e9f);
    // The input 5000 stops at 2000, where the curve reaches 4e9, and BulletDamage is cut to the
    // ceiling.
    Psm().GateDamageValue = 5000;
    EXPECT_FLOAT_EQ(Psm().BulletDamage(), PlayerStatManager::kStatCeiling);
}

TEST_F(Stats, RunnerStatsSumUpgradeGatesAndWeaponThroughTheCurve)
{
    AddUpgrade("Damage", 2, 5);
    AddUpgrade("FireRate", 0.5f, 4);
    // No weapon level is stored, so row 0, the 3, counts.
    Psm().Weapon_DamageStats = {3, 6};
    Psm().GateDamageValue = 10;
    // Curve input 2 × 5 + 10 + 3 = 23, doubled by the curve.
    Psm().DamageCurve = Curve::Line(0, 0, 1000, 2000);
    EXPECT_FLOAT_EQ(Psm().DamageIncValue(), 10);
    EXPECT_FLOAT_EQ(Psm().PlayerDamage(), 1 + 46);
    EXPECT_FLOAT_EQ(Psm().BulletRate(), 1 + 2);

    // An upgrade "Range" worth 100 a level at level 20 gives 1500 to the curve, not 2000.
    AddUpgrade("Range", 100, 20);
    EXPECT_FLOAT_EQ(Psm().RangeIncValue(), 1500);
    EXPECT_FLOAT_EQ(Psm().BulletRange(), 10 + 1500);
    // The whole curve input stops at 2000.
    Psm().GateRangeValue = 900;
    // 1500 + 900 = 2400 is cut to 2000 before the base 10 is added.
    EXPECT_FLOAT_EQ(Psm().BulletRange(), 10 + 2000);
}

TEST_F(Stats, StoredWeaponLevelOutsideTheTablesNeverReadsPastThem)
{
    Psm().Weapon_DamageStats = {3, 6, 9};
    struct Case
    {
        int stored;
        float expected;
        const char* why;
    };
    // The row index is held between 0 and the last row: with three rows, 3 and 1000000 read row 2
    // and -1 reads row 0.
    const Case cases[] = {
        {0, 3, "the default row"},
        {2, 9, "the last row"},
        {3, 9, "one past the end reads the last row"},
        {1000000, 9, "far past the end"},
        {-1, 3, "a negative level reads row 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Store().SetInt("WeaponLevel", c.stored);
        EXPECT_FLOAT_EQ(Psm().WeaponDamage(), c.expected);
    }
    EXPECT_FLOAT_EQ(Psm().WeaponRange(), 0) << "an empty table reads 0";
}

} // namespace
