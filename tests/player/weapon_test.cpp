/*
 * Checks the character's weapon from choosing a target to firing, aiming and reading its stored
 * settings, with spy targets that count what is done to them. A test fills the store or tunes the
 * fields first, since the weapon reads them as the scene starts, then calls Open(), places targets
 * and steps frames. Results are read from the held target, the spies' counters and the recorded
 * sounds and haptics, where a "Fire" sound stands for one shot. The last tests feed the weapon
 * unusable values and check what replaces them.
 */
#include "platform/render/particles.h"
#include "player/weapon_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace weapontest;
using game::EventManager;

namespace
{

// Degrees from +z towards +x, so a direction of (4, 0, 4) gives 45.
float Yaw(const Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

// Null while the weapon holds no target.
GameObject* Held(const WeaponScene& s) { return s.weapon->target(); }

// The deposit stands at 3 and the creature at 6, so distance alone would pick the deposit; the
// kind of target decides first.
TEST(WeaponTargeting, CreaturesWinOverOreAndOreIsTakenOnlyWithTheLaser)
{
    struct Case
    {
        const char* why;
        bool laser;
        bool enemy;
        const char* chosen;
        bool beam;
    };
    const Case cases[] = {
        {"a creature and a nearer deposit, laser won: the creature", true, true, "Creature", false},
        {"only a deposit, no laser: nothing", false, false, nullptr, false},
        {"only a deposit, laser won: the deposit, burnt by the beam", true, false, "Deposit", true},
        {"a creature and a deposit, no laser: the creature", false, true, "Creature", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        WeaponScene s;
        s.world.Store().SetInt("LaserActive", c.laser ? 1 : 0);
        s.Open();
        SpyOre& ore = s.Ore("Deposit", {0, 0, 3});
        if (c.enemy)
        {
            s.Enemy("Creature", {0, 0, 6});
        }
        s.StepSeconds(1);
        GameObject* held = Held(s);
        // Both sides turn null into "nothing", so a case that expects no target is compared like
        // the others.
        EXPECT_EQ(held ? held->Name() : std::string("nothing"), c.chosen ? c.chosen : "nothing");
        EXPECT_EQ(s.Laser()->IsOn(), c.beam);
        EXPECT_EQ(s.weapon->LaserMode(), c.beam);
        // One play over a whole second: the sound starts with the beam and is not started again on
        // each frame.
        EXPECT_EQ(s.Plays("Laser").size(), c.beam ? 1u : 0u);
        EXPECT_EQ(!s.Plays("Fire").empty(), c.chosen && !c.beam) << "bullets only at creatures";
        if (!c.beam)
        {
            EXPECT_EQ(ore.taken, 0) << "the deposit is not burnt";
        }
    }
}

TEST(WeaponTargeting, TheNearestVisibleWinsAndEqualDistancesKeepTheFirstFound)
{
    WeaponScene s;
    s.Open();
    // Both five units away; the one that joined the collision world first comes first in the query.
    SpyTarget& first = s.Enemy("First", {3, 0, 4});
    s.Enemy("Second", {-3, 0, 4});
    s.StepFrames(1);
    ASSERT_EQ(Held(s), &first.Object());
    EXPECT_EQ(first.selected, 1);

    WeaponScene t;
    t.Open();
    // The distances are 5, about 5.16 and 4.9. The nearest comes last in the query and still has
    // to win.
    SpyTarget& later = t.Enemy("Later", {-3, 0, 4});
    t.Enemy("Farther", {3, 0, 4.2f});
    SpyTarget& nearest = t.Enemy("Nearest", {0, 0, 4.9f});
    t.StepFrames(1);
    EXPECT_EQ(Held(t), &nearest.Object()) << "strictly nearer replaces the choice, wherever it comes";
    EXPECT_EQ(later.selected, 0);
}

// The wall spans x from -1 to 1 at z = 2.5. The line to (4, 4) crosses that depth at x = 2.5 and
// is clear, though that target is farther away (5.66 against 5); the line to (0.5, 6) crosses it
// at about 0.2 and is blocked.
TEST(WeaponTargeting, WhatTheObstacleLayerHidesIsSkippedAndAHeldTargetThatGoesBehindItIsDropped)
{
    WeaponScene s;
    s.Open();
    s.Wall({0, 0, 2.5f}, {2, 0, 0.4f});
    SpyTarget& hidden = s.Enemy("Hidden", {0, 0, 5});
    SpyTarget& open = s.Enemy("Open", {4, 0, 4});
    s.StepFrames(1);
    ASSERT_EQ(Held(s), &open.Object()) << "the nearer one is behind the wall";
    EXPECT_EQ(hidden.selected, 0);

    s.Move(open.Object(), {0.5f, 0, 6});
    s.StepFrames(1);
    EXPECT_EQ(Held(s), nullptr) << "dropped on the first frame it is hidden";
    EXPECT_EQ(open.deselected, 1);
    // Both targets are hidden now, so further frames must not pick up either of them.
    s.StepFrames(10);
    EXPECT_EQ(Held(s), nullptr);
}

// Taking and keeping a lock use different limits, so a target at the edge of the range does not
// flicker in and out. A range of 10 is kept up to 11.55, so 11.5 holds and 11.6 drops.
TEST(WeaponTargeting, ALockIsTakenWithinTheRangeAndKeptUntilBeyondTheMargin)
{
    WeaponScene s;
    s.Open(false, [](game::PlayerWeaponController& w) { w._range = 10; });
    EXPECT_FLOAT_EQ(s.weapon->OutOfRange(), 11.55f);
    // Almost a point: with the usual radius of 0.4 the near side of the capsule would be at 9.8,
    // inside the range, and the first check would fail.
    SpyTarget& t = s.Enemy("Creature", {0, 0, 10.2f}, 0.01f);
    s.StepFrames(2);
    EXPECT_EQ(Held(s), nullptr) << "just outside the range";
    s.Move(t.Object(), {0, 0, 9.95f});
    s.StepFrames(1);
    ASSERT_EQ(Held(s), &t.Object());
    s.Move(t.Object(), {0, 0, 11.5f});
    s.StepFrames(3);
    EXPECT_EQ(Held(s), &t.Object()) << "kept inside the margin";
    s.Move(t.Object(), {0, 0, 11.6f});
    s.StepFrames(1);
    EXPECT_EQ(Held(s), nullptr);
    EXPECT_EQ(t.deselected, 1);
}

// Two shots a second from a lock at time 0 leave at about 0, 0.5, 1, 1.5 and 2 s, which makes five
// within 2.05 s.
TEST(WeaponFiring, AtRateTwoShotsLeaveEveryHalfSecondFromTheFirstFrameOfTheLock)
{
    WeaponScene s;
    s.Open(false, [](game::PlayerWeaponController& w) { w._fireRate = 2; });
    const double start = s.world.Clock().time;
    SpyTarget& t = s.Enemy("Creature", {0, 0, 6});
    s.StepSeconds(2.05f);
    const std::vector<double> shots = s.Plays("Fire");
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_LE(shots[0] - start, 2.5 / 60) << "the first shot does not wait for a whole interval";
    for (size_t i = 1; i < shots.size(); ++i)
    {
        EXPECT_GE(shots[i] - shots[i - 1], 0.5 - 1e-4);
        // A shot can only leave on a frame, so an interval may run over by up to one frame.
        EXPECT_LE(shots[i] - shots[i - 1], 0.5 + 1.0 / 60 + 1e-4);
    }
    // The fifth bullet leaves at about 2 s and is still in the air when the test ends, so four
    // hits are enough.
    EXPECT_GE(t.hits, 4) << "the bullets reach it";
    EXPECT_FLOAT_EQ(t.taken, static_cast<float>(t.hits) * s.weapon->Damage());
    EXPECT_EQ(s.SelectionHaptics(), t.hits);
    EXPECT_EQ(s.Plays("BulletHit").size(), static_cast<size_t>(t.hits));
}

// Damage has to follow elapsed time, not the number of frames. Eight rounds of the five frame
// lengths make about 1.667 s, which at 3 a second burns 5.
TEST(WeaponFiring, TheLaserBurnsItsDamagePerSecondOverUnevenFramesAndFiresNothing)
{
    WeaponScene s;
    s.world.Store().SetInt("LaserActive", 1);
    s.world.Store().SetInt("IncLaserLevel", 2);
    s.Open();
    ASSERT_FLOAT_EQ(s.weapon->LaserDamage(), 3) << "1 + the upgrade level";
    SpyOre& ore = s.Ore("Deposit", {0, 0, 3});
    // This frame only takes the lock. Had it burnt too, 3 / 60 = 0.05 would already exceed the
    // tolerance at the end.
    s.StepFrames(1);
    ASSERT_TRUE(s.weapon->LaserMode());
    const float frames[] = {0.004f, 0.05f, 0.021f, 0.1f, 1.0f / 30};
    double burnt = 0;
    for (int i = 0; i < 40; ++i)
    {
        const float dt = frames[i % 5];
        s.world.Step(dt);
        burnt += dt;
    }
    EXPECT_NEAR(ore.taken, 3 * burnt, 1e-3);
    EXPECT_TRUE(s.Plays("Fire").empty());
    EXPECT_EQ(s.BulletsFlying(), 0);
}

TEST(WeaponFiring, TheBeamRunsFromTheMuzzleToTheDepositAndItsDebrisIsTheDepositsOwn)
{
    WeaponScene s;
    s.world.Store().SetInt("LaserActive", 1);
    s.Open();
    SpyOre& ore = s.Ore("Deposit", {0, 0, 4}, 0.3f);
    // Set before the first frame that sees the deposit, because the beam picks its debris by the
    // type of ore.
    ore.type = game::OreType::Ore3;
    s.StepFrames(2);
    game::LaserController* laser = s.Laser();
    ASSERT_TRUE(laser->IsOn());
    ASSERT_NE(laser->OreParticle(), nullptr);
    EXPECT_EQ(laser->OreParticle()->Object().Name(), "Debris Violet");
    EXPECT_TRUE(laser->OreParticle()->IsPlaying());
    const auto* beam = laser->Object().GetComponent<platform::LineRenderer>();
    const Vec3 from = beam->GetPosition(0);
    const Vec3 to = beam->GetPosition(1);
    // Height is left out of the distance: seen from above, the beam ends on the capsule's surface,
    // 0.3 from its axis, while its end may lie lower than the muzzle.
    EXPECT_NEAR(glm::length(Vec3(to.x, 0, to.z) - Vec3(0, 0, 4)), 0.3f, 0.02f) << "ends on the deposit's capsule";
    EXPECT_LT(to.y, from.y) << "a little downwards";

    // The listeners run inside Raise(), so the checks below need no frame in between.
    EventManager::OnOreDepositDepleted.Raise();
    EXPECT_FALSE(laser->IsOn());
    EXPECT_FALSE(laser->OreParticle()->IsPlaying());
    EXPECT_EQ(beam->GetPosition(1), beam->GetPosition(0)) << "folded back into the muzzle";
}

// Only the horizontal distance decides a hit, so targets at heights 0, 3 and -1.5 are all struck
// by a bullet that starts at height 1.
TEST(WeaponFiring, ABulletFliesStraightAtAStillTargetAndHitsWithinHalfAUnitWhateverTheHeight)
{
    for (float height : {0.0f, 3.0f, -1.5f})
    {
        SCOPED_TRACE(height);
        WeaponScene s;
        s.Open();
        // Keeps the weapon from firing, so the bullet taken from the pool by hand is the only
        // source of hits, sounds and haptics.
        s.weapon->SetEnabled(false);
        SpyTarget& t = s.Target<SpyTarget>("Still", {0, height, 6}, "Default", 0.4f);
        auto& pool = *game::ObjectPool::Instance();
        GameObject* b = pool.GetPooledObject(s.bulletTemplate, {0, 1, 0}, platform::Quat(1, 0, 0, 0), nullptr, {});
        ASSERT_NE(b, nullptr);
        auto* bullet = b->GetComponent<game::BulletBehaviour>();
        bullet->FireBullet(t.Object().Ref(), 2.5f);
        float lastHorizontal = std::numeric_limits<float>::infinity();
        // Sixty frames are a second, while covering 5.5 units at 18 a second takes about 0.31 s;
        // the limit only ends the loop if the bullet misses.
        for (int i = 0; i < 60 && t.hits == 0; ++i)
        {
            const Vec3 p = b->Xform().Position();
            EXPECT_NEAR(p.x, 0, 1e-4f) << "no sideways drift";
            // Read before the step, so after the loop it holds the gap just before the hit. A
            // physics step covers 0.36 units, which puts that gap between 0.5 and 0.86.
            lastHorizontal = std::abs(6 - p.z);
            s.StepFrames(1);
        }
        ASSERT_EQ(t.hits, 1);
        EXPECT_FLOAT_EQ(t.taken, 2.5f);
        // The hit came on the physics step (18 units a second × 0.02 s) that took it within half a unit.
        EXPECT_GE(lastHorizontal, 0.5f) << "not before it came within half a unit";
        EXPECT_LE(lastHorizontal, 0.5f + 18 * 0.02f + 1e-3f);
        EXPECT_FALSE(b->ActiveSelf()) << "back in the pool";
        EXPECT_EQ(s.Plays("BulletHit").size(), 1u);
        EXPECT_EQ(s.SelectionHaptics(), 1);
    }
}

// Whichever way the target goes, the bullet must neither hit it nor stay out of the pool for good.
TEST(WeaponFiring, ABulletWhoseTargetVanishesNeverTouchesItAndGoesBackToThePool)
{
    enum class Vanish
    {
        Destroyed,
        SwitchedOff,
        Dead
    };
    for (Vanish how : {Vanish::Destroyed, Vanish::SwitchedOff, Vanish::Dead})
    {
        SCOPED_TRACE(static_cast<int>(how));
        WeaponScene s;
        s.Open();
        s.weapon->SetEnabled(false);
        SpyTarget& t = s.Target<SpyTarget>("Runner", {0, 0, 8}, "Default", 0.4f);
        GameObject* b = game::ObjectPool::Instance()->GetPooledObject(s.bulletTemplate, {0, 1, 0},
                                                                      platform::Quat(1, 0, 0, 0), nullptr, {});
        b->GetComponent<game::BulletBehaviour>()->FireBullet(t.Object().Ref(), 1);
        // Three frames are 0.05 s, so the bullet is on its way but far from a target 8 units off
        // when that target vanishes.
        s.StepFrames(3);
        ASSERT_TRUE(b->ActiveSelf());
        switch (how)
        {
        case Vanish::Destroyed:
            s.world.Destroy(t.Object());
            break;
        case Vanish::SwitchedOff:
            t.Object().SetActive(false);
            break;
        case Vanish::Dead:
            t.alive = false;
            break;
        }
        // About 0.3 s after the shot, when a bullet at 18 units a second would have covered 5.4
        // units and still be short of the target.
        s.StepSeconds(0.25f);
        EXPECT_TRUE(b->ActiveSelf()) << "it flies on a moment";
        s.StepSeconds(0.35f);
        EXPECT_FALSE(b->ActiveSelf()) << "then it is handed back";
        // A destroyed target takes its counters with it, so it must not be read; the missing hit
        // sound below covers that case.
        if (how != Vanish::Destroyed)
        {
            EXPECT_EQ(t.hits, 0);
        }
        EXPECT_TRUE(s.Plays("BulletHit").empty());
    }
}

// The event does not say which creature died, so the weapon lets go of its target on any death.
// This one is still alive, so the next frame selects it a second time.
TEST(WeaponEvents, AnyCreaturesDeathDropsTheTargetWhichIsFoundAgainNextFrame)
{
    WeaponScene s;
    s.Open();
    SpyTarget& t = s.Enemy("Creature", {0, 0, 5});
    s.StepFrames(1);
    ASSERT_EQ(Held(s), &t.Object());
    EventManager::OnEnemyDead.Raise();
    EXPECT_EQ(Held(s), nullptr);
    EXPECT_EQ(t.deselected, 1);
    s.StepFrames(1);
    EXPECT_EQ(Held(s), &t.Object());
    EXPECT_EQ(t.selected, 2);
}

// Either event alone has to shut the weapon down, and each row starts from a burning beam so that
// there is something to switch off.
TEST(WeaponEvents, RunningOutOfOxygenOrDyingStopsTheWeaponForTheScene)
{
    for (game::BusEvent* e : {&EventManager::OnOxygenEmpty, &EventManager::OnPlayerDead})
    {
        SCOPED_TRACE(e->Name());
        WeaponScene s;
        s.world.Store().SetInt("LaserActive", 1);
        s.Open();
        SpyOre& ore = s.Ore("Deposit", {0, 0, 3});
        s.StepFrames(2);
        ASSERT_TRUE(s.Laser()->IsOn());
        e->Raise();
        EXPECT_FALSE(s.weapon->Enabled());
        EXPECT_EQ(ore.deselected, 1);
        EXPECT_FALSE(s.Laser()->IsOn());
        EXPECT_EQ(s.Stops("Laser"), 1);
        // Placed only after the stop, in plain reach, to show that a new target does not wake the
        // weapon.
        s.Enemy("Creature", {0, 0, 5});
        s.StepSeconds(2);
        EXPECT_TRUE(s.Plays("Fire").empty());
        EXPECT_EQ(Held(s), nullptr);
    }
}

// The target at (4, 0, 4) lies 45 degrees to the right of straight ahead. The second given to each
// half is there for the constraint weights to ease in and out.
TEST(WeaponAim, TheUpperBodyTurnsToTheTargetAndBackWhenThereIsNone)
{
    WeaponScene s;
    s.Open();
    SpyTarget& t = s.Enemy("Creature", {4, 0, 4});
    s.StepSeconds(1);
    const std::vector<platform::AimConstraint*> rig = s.Constraints();
    ASSERT_FALSE(rig.empty());
    for (const platform::AimConstraint* c : rig)
    {
        EXPECT_GT(c->weight, 0.99f);
        EXPECT_NEAR(c->AppliedAngle(), 45, 1);
    }
    GameObject* look = s.weapon->_lookAtPoint.Get();
    ASSERT_NE(look, nullptr);
    EXPECT_LT(glm::distance(look->Xform().Position(), Vec3(4, 1, 4)), 1e-5f) << "one unit above the target";
    EXPECT_NEAR(Yaw(rig[0]->Xform().Forward()), 45, 1) << "the torso faces the target";

    // The constraints belong to the character, so the list taken above stays usable once the
    // target is gone.
    s.world.Destroy(t.Object());
    s.StepSeconds(1);
    for (const platform::AimConstraint* c : rig)
    {
        EXPECT_LT(c->weight, 0.01f);
    }
}

// With the weapon list the values come from the weapon file and not from the fields on the
// character, so nothing is tuned here.
TEST(WeaponSetup, TheFirstFrameSwitchesTheAmbienceAndArmsTheSelectedWeapon)
{
    WeaponScene s;
    s.Open(true);
    EXPECT_EQ(s.Plays("AmbientAction").size(), 1u);
    EXPECT_EQ(s.Stops("Ambient"), 1);
    // The first weapon of the file, level 0: damage 1, 2 shots a second, range 8.
    EXPECT_FLOAT_EQ(s.weapon->Range(), 8);
    EXPECT_FLOAT_EQ(s.weapon->OutOfRange(), 9.35f);
    EXPECT_FLOAT_EQ(s.weapon->Damage(), 1);
    EXPECT_FLOAT_EQ(s.weapon->FireRate(), 2);
    ASSERT_NE(s.weapon->CurrentGun(), nullptr);
    EXPECT_EQ(s.weapon->CurrentGun()->Name(), "Blaster");
    EXPECT_FALSE(s.weapon->miningLaser());
    EXPECT_FALSE(s.weapon->CurrentGun()->FindChild("Mining Tool")->ActiveSelf());
}

// A stored choice counts only if it is an integer, lies within the list and names a weapon that is
// unlocked; anything else gives the first weapon. Index 2 is the Shotgun, and it also needs its
// own unlock entry. The laser needs the integer 1 exactly, so 2 and the float 1 both leave it off.
TEST(WeaponSetup, StoredSelectionAndUnlockValuesOutOfTheirRangeFallBackSoundly)
{
    struct Case
    {
        const char* why;
        std::function<void(platform::KeyValueStore&)> store;
        const char* gun;
        bool laser;
    };
    const Case cases[] = {
        {"a bought weapon", [](auto& st) { st.SetInt("SelectedWeapon", 2), st.SetInt("Shotgun_unlocked", 1); },
         "Shotgun", false},
        {"a weapon not bought", [](auto& st) { st.SetInt("SelectedWeapon", 2); }, "Blaster", false},
        {"past the list", [](auto& st) { st.SetInt("SelectedWeapon", 9); }, "Blaster", false},
        {"negative", [](auto& st) { st.SetInt("SelectedWeapon", -1); }, "Blaster", false},
        {"huge", [](auto& st) { st.SetInt("SelectedWeapon", std::numeric_limits<int>::max()); }, "Blaster", false},
        {"a float", [](auto& st) { st.SetFloat("SelectedWeapon", 3); }, "Blaster", false},
        {"a text", [](auto& st) { st.SetString("SelectedWeapon", "3"); }, "Blaster", false},
        {"the laser won", [](auto& st) { st.SetInt("LaserActive", 1); }, "Blaster", true},
        {"the laser flag of another kind", [](auto& st) { st.SetFloat("LaserActive", 1); }, "Blaster", false},
        {"the laser flag not 1", [](auto& st) { st.SetInt("LaserActive", 2); }, "Blaster", false},
        {"the laser flag NaN", [](auto& st) { st.SetFloat("LaserActive", std::numeric_limits<float>::quiet_NaN()); },
         "Blaster", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        WeaponScene s;
        // Filled before Open(), because the selection is read as the scene starts.
        c.store(s.world.Store());
        s.Open(true);
        ASSERT_NE(s.weapon->CurrentGun(), nullptr);
        EXPECT_EQ(s.weapon->CurrentGun()->Name(), c.gun);
        int shown = 0;
        const GameObject& guns = *s.weapon->_guns.Get();
        for (const GameObject* g : guns.Children())
        {
            shown += g->ActiveSelf() ? 1 : 0;
        }
        // A fallback has to switch the right gun on and the others off; two guns or none would
        // fail here.
        EXPECT_EQ(shown, 1) << "one gun in the hand";
        EXPECT_EQ(s.weapon->miningLaser(), c.laser);
        EXPECT_EQ(s.weapon->CurrentGun()->FindChild("Mining Tool")->ActiveSelf(), c.laser);
    }
}

// The damage is the base plus the level, so level 3 on a base of 1 gives 4. A base that is NaN,
// infinite or negative would not yield a usable damage, and the result goes back to 1.
TEST(WeaponSetup, StoredLaserUpgradesThatMakeNoDamageFallBackToTheBaseDamage)
{
    struct Case
    {
        const char* why;
        std::function<void(platform::KeyValueStore&)> store;
        float damage;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"nothing stored", [](auto&) {}, 1},
        {"level 3", [](auto& st) { st.SetInt("IncLaserLevel", 3); }, 4},
        {"a level of another kind", [](auto& st) { st.SetFloat("IncLaserLevel", 3); }, 1},
        {"a base that is not a number", [nan](auto& st) { st.SetFloat("BaseLaserDamage", nan); }, 1},
        {"an infinite base", [inf](auto& st) { st.SetFloat("BaseLaserDamage", inf); }, 1},
        {"a negative base", [](auto& st) { st.SetFloat("BaseLaserDamage", -4); }, 1},
        {"a huge level", [](auto& st) { st.SetInt("IncLaserLevel", std::numeric_limits<int>::max()); },
         1 + static_cast<float>(std::numeric_limits<int>::max())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        WeaponScene s;
        c.store(s.world.Store());
        s.Open();
        EXPECT_FLOAT_EQ(s.weapon->LaserDamage(), c.damage);
    }
}

} // namespace

namespace
{

// Each row breaks a single field and expects one message that names the file, the object, the
// field and the value found. Zero is refused for speed, reach and fire rate, while the range and
// the aim speed accept it. 1e39 is refused because a 32-bit float ends near 3.4e38.
TEST(WeaponSetup, SceneNumbersThatCannotWorkAreReportedAndReplaced)
{
    struct Case
    {
        const char* why;
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {"a bullet that cannot move", R"({"type": "BulletBehaviour", "bulletSpeed": 0})",
         "field 'BulletBehaviour.bulletSpeed': expected a finite number above 0, found 0"},
        {"a beam with no reach", R"({"type": "LaserController", "_maxLength": -3})",
         "field 'LaserController._maxLength': expected a finite number above 0, found -3"},
        {"a negative range", R"({"type": "PlayerWeaponController", "_range": -1})",
         "field 'PlayerWeaponController._range': expected a finite number of at least 0, found -1"},
        {"no shots at all", R"({"type": "PlayerWeaponController", "_fireRate": 0})",
         "field 'PlayerWeaponController._fireRate': expected a finite number above 0, found 0"},
        {"an aim that runs backwards", R"({"type": "PlayerWeaponController", "_lookAtSpeed": -2})",
         "field 'PlayerWeaponController._lookAtSpeed': expected a finite number of at least 0, found -2"},
        {"an infinite damage", R"({"type": "PlayerWeaponController", "_damage": 1e39})",
         "field 'PlayerWeaponController._damage': the number is beyond the range of a 32-bit number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        WeaponScene s;
        // Wraps the component in the smallest scene text that holds it, so the row's field is the
        // only thing that can be reported.
        const std::string text = std::string(R"({"objects": [{"name": "Gear", "components": [)") + c.component + "]}]}";
        EXPECT_FALSE(s.files->BuildText(s.world, text, "gear.json"));
        ASSERT_EQ(s.files->Errors().size(), 1u);
        EXPECT_EQ(s.files->Errors()[0], std::string("gear.json: object 'Gear', ") + c.message);
    }
    WeaponScene s;
    ASSERT_FALSE(s.files->BuildText(
        s.world, R"({"objects": [{"name": "Gear", "components": [{"type": "BulletBehaviour", "bulletSpeed": -4}]}]})",
        "gear.json"));
    // A failed build still leaves the object in the world, with the bad field set to its default
    // of 20.
    EXPECT_FLOAT_EQ(s.world.Find("/Gear")->GetComponent<game::BulletBehaviour>()->bulletSpeed, 20)
        << "the default takes its place";
}

} // namespace
