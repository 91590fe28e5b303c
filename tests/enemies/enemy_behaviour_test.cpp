/*
 * Checks how a single creature behaves over time in the fixture's world, where a frame is 1/60 s.
 * The usual path is to spawn from a template, run a frame, then force a state, move the player or
 * land a hit, and step frames until the result can be read. Player, health and world are shared by
 * all passes of a loop or block within one test, so passes that follow one another move the player
 * back, destroy the old creature or wait for leftovers to go. Some checks deliberately run no
 * frame after the call, which pins the effect to the call itself.
 */
#include "enemies/enemy_fixture.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"

#include <cmath>
#include <functional>

namespace enemytest
{

using Behaviour = Arena;

// Each row forces a start state, applies its trigger and then lets the creature's own update make
// the change. The loop stops at the first state that differs from `from`, so a detour through a
// wrong state fails the row even if the right one would follow.
TEST_F(Behaviour, TransitionsFollowTheStateTable)
{
    struct Row
    {
        const char* why;
        const char* tpl;
        Vec3 at;
        EnemyState from;
        // What makes the change happen (beyond time passing), run once the creature is in `from`.
        std::function<void(EnemyController&)> when;
        EnemyState to;
        // Upper bound in seconds, not an exact time: a change that comes earlier passes as well.
        float within;
    };
    auto none = [](EnemyController&) {};
    // From a creature at z = 2.5 this puts the player 32.5 units off: far enough to end a flight,
    // yet inside the 40 units beyond which a creature stops updating.
    auto playerFar = [this](EnemyController&) { MovePlayer(Vec3(0, 0, -30)); };
    const Row rows[] = {
        {"an idle walker patrols once its idle time is up", "EnemySheepEasy", Vec3(0, 0, 20), EnemyState::Idle, none,
         EnemyState::Patrol, 15.2f},
        {"a patrol ends at the patrol time or the target", "EnemySheepEasy", Vec3(0, 0, 20), EnemyState::Patrol,
         [](EnemyController& e) { e.SetRandomTargetPosition(); }, EnemyState::Idle, 5.1f},
        {"a fleeing type runs from a player within its notice radius", "EnemySheepEasy", Vec3(0, 0, 2.5f),
         EnemyState::Patrol, none, EnemyState::Run, 0.05f},
        {"a fleeing type that fled far enough patrols again", "EnemySheepEasy", Vec3(0, 0, 2.5f), EnemyState::Run,
         playerFar, EnemyState::Patrol, 0.05f},
        {"an escaper escapes after fleeing for its escape time", "EnemyMushroomEasy", Vec3(0, 0, 2.5f), EnemyState::Run,
         none, EnemyState::Escaped, 6.1f},
        {"an attacker chases a player within its notice radius", "EnemyBeeEasy", Vec3(0, 0, 4), EnemyState::Idle, none,
         EnemyState::Chase, 0.05f},
        {"a chaser close enough is in range", "EnemyBeeEasy", Vec3(0, 0, 2.2f), EnemyState::Chase, none,
         EnemyState::InRange, 3},
        {"a chaser left far behind gives up and patrols", "EnemyBeeEasy", Vec3(0, 0, 4), EnemyState::Chase,
         [this](EnemyController&) { MovePlayer(Vec3(0, 0, -12)); }, EnemyState::Patrol, 0.05f},
        {"a player stepping out of range is chased again", "EnemyBeeEasy", Vec3(0, 0, 1.4f), EnemyState::InRange,
         [this](EnemyController&) { MovePlayer(Vec3(0, 0, -2.5f)); }, EnemyState::Chase, 0.05f},
        {"in range, the attack comes once the attack time has passed", "EnemyBeeEasy", Vec3(0, 0, 1.4f),
         EnemyState::InRange, none, EnemyState::Attack, 1.1f},
        // Out of notice, so that nothing re-engages in the frame the attack ends.
        {"the bee's attack clip ends the attack", "EnemyBeeEasy", Vec3(0, 0, 10), EnemyState::Attack, none,
         EnemyState::Idle, 0.6f},
        {"the biped's attack clip ends the attack", "EnemyCreatureEasy", Vec3(0, 0, 10), EnemyState::Attack, none,
         EnemyState::Idle, 0.6f},
        {"no health left is death, from any state", "EnemySpiderEasy", Vec3(0, 0, 20), EnemyState::Patrol,
         [](EnemyController& e) { e.Hit(1000); }, EnemyState::Dead, 0.05f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        // Earlier rows may have moved the player, and the distances in the table are measured from
        // the origin.
        MovePlayer(Vec3(0));
        EnemyController& e = Spawn(row.tpl, row.at);
        StepFrames(1);
        // The state is forced only after the first frame has run, and `when` follows it because
        // some triggers depend on the state, such as the choice of a target position.
        e.SetEnemyState(row.from);
        row.when(e);
        // Rounded up to whole frames: 15.2 s allows 912 frames, which covers the longest idle time
        // of 15 s with a little to spare.
        const int frames = static_cast<int>(std::ceil(row.within * 60));
        for (int f = 0; f < frames && e.EnemyState() == row.from; ++f)
        {
            StepFrames(1);
        }
        EXPECT_EQ(e.EnemyState(), row.to);
        // The creature goes and a frame passes before the next row, so that two creatures never
        // share the player's surroundings.
        world.Destroy(e.Object());
        StepFrames(1);
    }
}

TEST_F(Behaviour, FartherThanFortyUnitsTheCreatureDoesNothingAtAll)
{
    // Half a unit on either side of the limit, with the player at the origin, so one pass sleeps
    // and the other runs.
    for (float distance : {40.5f, 39.5f})
    {
        SCOPED_TRACE(distance);
        EnemyController& e = Spawn("EnemyBeeEasy", Vec3(distance, 0, 0));
        StepFrames(1);
        const float timer = e.AttackTimer();
        const Vec3 at = e.Xform().Position();
        if (distance > 40)
        {
            // A patrol with a fresh target gives the creature a reason to walk; without it, an
            // unchanged position would prove nothing.
            e.SetEnemyState(EnemyState::Patrol);
            e.SetRandomTargetPosition();
            StepFrames(30);
            EXPECT_FLOAT_EQ(e.AttackTimer(), timer);
            EXPECT_EQ(e.Xform().Position(), at);
            EXPECT_FALSE(e.GetEnemyAnimator()->animator()->Enabled()) << "its pose holds still while it sleeps";
        }
        else
        {
            // Standing still, so that it cannot wander out of reach while it counts.
            e._canWalk = false;
            StepFrames(30);
            // 30 frames of 1/60 s add 0.5 s to the timer; the tolerance is a little over one
            // frame.
            EXPECT_NEAR(e.AttackTimer(), timer + 0.5f, 0.02f);
            EXPECT_TRUE(e.GetEnemyAnimator()->animator()->Enabled());
        }
        world.Destroy(e.Object());
        StepFrames(1);
    }
}

TEST_F(Behaviour, AHardSheepDropsItsWholeDnaInOneBigHitAndDies)
{
    EnemyController& e = Spawn("EnemySheepHard", Vec3(0, 0, 20));
    StepFrames(1);
    // Subscribed before the hit and read with no frame in between: pickups, state and event must
    // all come out of the Hit call itself.
    RaiseCounter dead(game::EventManager::OnEnemyDead);
    e.Hit(150);
    EXPECT_EQ(DnaPickups(), 250);
    EXPECT_EQ(e.DnaCount(), 0);
    EXPECT_EQ(e.EnemyState(), EnemyState::Dead);
    EXPECT_EQ(dead.count, 1);
}

TEST_F(Behaviour, DnaDropsOneByOneAsHealthPassesEachStep)
{
    // An easy creature: 10 health and 6 pickups, one each 10/6 of health lost; hits of 3 leave 7, 4, 1 and 0.
    EnemyController& e = Spawn("EnemyCreatureEasy", Vec3(0, 0, 20));
    StepFrames(1);
    // A step is 10/6, about 1.67 health: 3 lost passes one step, 6 lost passes three, 9 lost
    // passes five. The fourth hit brings the damage dealt to 12, which would make seven steps, so
    // the final 6 also shows that overkill drops no more than the creature carries.
    const int expected[] = {1, 3, 5, 6};
    for (int dropped : expected)
    {
        e.Hit(3);
        EXPECT_EQ(DnaPickups(), dropped) << "at health " << e.CurrentHealth();
    }
    EXPECT_EQ(e.EnemyState(), EnemyState::Dead);
}

TEST_F(Behaviour, AMushroomBringsItsBonusOnlyWhenKilled)
{
    {
        SCOPED_TRACE("killed while fleeing");
        EnemyController& e = Spawn("EnemyMushroomEasy", Vec3(0, 0, 2.5f));
        StepFrames(10);
        ASSERT_EQ(e.EnemyState(), EnemyState::Run);
        RaiseCounter dead(game::EventManager::OnEnemyDead);
        e.Hit(50);
        EXPECT_EQ(DnaPickups(), 12 + 12);
        EXPECT_EQ(dead.count, 1);
        world.Destroy(e.Object());
        // DnaPickups counts the whole world, so the 24 pickups of this creature must be gone
        // before the next block, which expects none at its end.
        StepSeconds(3);
    }
    {
        SCOPED_TRACE("escaped");
        EnemyController& e = Spawn("EnemyMushroomEasy", Vec3(0, 0, 2.5f));
        StepFrames(2);
        ASSERT_EQ(e.EnemyState(), EnemyState::Run);
        RaiseCounter dead(game::EventManager::OnEnemyDead);
        // The object is destroyed during this block, after which `e` must not be touched; the ref
        // can still be asked and then gives null.
        const platform::ObjectRef ref = e.Object().Ref();
        int frames = 0;
        // The cap of 400 frames, about 6.7 s, lies above the 6.1 s the state table allows for an
        // escape, and keeps a creature that never escapes from hanging the test.
        while (e.EnemyState() == EnemyState::Run && frames++ < 400)
        {
            StepFrames(1);
        }
        ASSERT_EQ(e.EnemyState(), EnemyState::Escaped);
        EXPECT_EQ(dead.count, 1) << "the escape tells the weapon at the jump";
        EXPECT_FALSE(e.Object().GetComponent<platform::CharacterController>()->Enabled());
        // The jump takes it underground; a second later it is dead for good, greying.
        StepSeconds(0.5f);
        EXPECT_NEAR(e.Xform().Position().y, EnemyController::kEscapeDepth, 0.01f);
        StepSeconds(1.05f);
        EXPECT_EQ(e.EnemyState(), EnemyState::Dead);
        EXPECT_FALSE(e.Enabled());
        StepSeconds(4.1f);
        EXPECT_EQ(ref.Get(), nullptr) << "3 s of grey, then a sink of 1 s, then it is gone";
        EXPECT_EQ(DnaPickups(), 0);
        // Still one: the change from Escaped to Dead must not raise the event a second time.
        EXPECT_EQ(dead.count, 1);
    }
}

TEST_F(Behaviour, HitsOnADeadOrEscapedCreatureDoNothingMore)
{
    {
        SCOPED_TRACE("dead");
        EnemyController& e = Spawn("EnemyMushroomEasy", Vec3(0, 0, 20));
        StepFrames(1);
        e.Hit(50);
        const int dropped = DnaPickups();
        // Created after the killing hit, so it counts only what the later hits raise.
        RaiseCounter dead(game::EventManager::OnEnemyDead);
        e.Hit(5);
        e.Hit(50);
        EXPECT_EQ(DnaPickups(), dropped) << "no bonus twice";
        EXPECT_EQ(dead.count, 0) << "no second death";
        EXPECT_FALSE(e.IsAlive());
        world.Destroy(e.Object());
        StepSeconds(3);
    }
    {
        SCOPED_TRACE("escaped");
        EnemyController& e = Spawn("EnemyMushroomEasy", Vec3(0, 0, 2.5f));
        StepFrames(2);
        for (int f = 0; f < 400 && e.EnemyState() != EnemyState::Escaped; ++f)
        {
            StepFrames(1);
        }
        ASSERT_EQ(e.EnemyState(), EnemyState::Escaped);
        // The escape has already raised the event once; counting starts after it.
        RaiseCounter dead(game::EventManager::OnEnemyDead);
        e.Hit(10);
        e.Hit(100);
        EXPECT_EQ(e.EnemyState(), EnemyState::Escaped) << "not set running again";
        EXPECT_EQ(DnaPickups(), 0);
        EXPECT_EQ(dead.count, 0);
        // An escaped creature counts as not alive although its state is not Dead yet.
        EXPECT_FALSE(e.IsAlive());
    }
}

TEST_F(Behaviour, DeathGreysTheModelSwitchesItOffAndSinksItAway)
{
    EnemyController& e = Spawn("EnemySpiderEasy", Vec3(0, 0, 20));
    StepFrames(1);
    const platform::ObjectRef ref = e.Object().Ref();
    std::vector<platform::MeshRenderer*> renderers;
    // Collected while the creature lives; the pointers are used only before the object is
    // destroyed at the end of the sink.
    e.CurrentEnemy()->GetComponentsInChildren(renderers);
    ASSERT_FALSE(renderers.empty());
    e.Hit(9);
    EXPECT_FALSE(e.Enabled());
    EXPECT_FALSE(e.Object().GetComponent<platform::CharacterController>()->InWorld());
    EXPECT_FALSE(e._healthBar.Get()->Object().Parent()->Parent()->ActiveSelf()) << "the whole bar goes";
    StepSeconds(0.55f);
    for (platform::MeshRenderer* r : renderers)
    {
        for (const platform::Material& m : r->materials)
        {
            EXPECT_NEAR(m.color.x, 0.5f, 0.01f);
            EXPECT_NEAR(m.color.y, 0.5f, 0.01f);
        }
    }
    // Together with the 0.55 s above this makes 2.95 s since death, just short of the sink. The
    // 1.1 s that follow reach 4.05 s, just past 3 s of lying and 1 s of sinking.
    StepSeconds(2.4f);
    EXPECT_NEAR(e.Xform().Position().y, 0, 0.01f) << "it lies 3 s before it sinks";
    StepSeconds(1.1f);
    EXPECT_EQ(ref.Get(), nullptr);
}

// No frame runs between the draws, so the creature stays at (3, 0, 0) with the player at the
// origin, and the player's direction is exactly -x throughout.
TEST_F(Behaviour, AFleeLegHeadsAwayTowardOrAnywhereInThirds)
{
    EnemyController& e = Spawn("EnemySheepEasy", Vec3(3, 0, 0));
    StepFrames(1);
    e.SetEnemyState(EnemyState::Run);
    // Fleeing moves away from the target: a target on the player's side sends it away, one beyond sends it on
    // toward the player.
    int away = 0, toward = 0, anywhere = 0;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
    {
        e.SetRandomTargetPosition();
        const Vec3 offset = e.TargetPosition() - e.Xform().Position();
        ASSERT_NEAR(glm::length(offset), e._patrolRadius, 0.001f);
        // The cosine of the angle between the target's direction and +x: -1 points straight at the
        // player, +1 straight away from him. The 0.9999 limit accepts about 0.8° to either side,
        // so a freely drawn direction is seldom counted as a straight one.
        const float along = offset.x / glm::length(offset);
        if (along < -0.9999f)
        {
            ++away;
        }
        else if (along > 0.9999f)
        {
            ++toward;
        }
        else
        {
            ++anywhere;
        }
    }
    EXPECT_NEAR(away / double(draws), 0.33, 0.03);
    EXPECT_NEAR(toward / double(draws), 0.33, 0.03);
    EXPECT_NEAR(anywhere / double(draws), 0.34, 0.03);

    // Outside a flight every target is a plain circle point.
    e.SetEnemyState(EnemyState::Patrol);
    // If the flight's rule still applied here, about 200 of the 300 draws would line up with the
    // player's direction.
    int straight = 0;
    for (int i = 0; i < 300; ++i)
    {
        e.SetRandomTargetPosition();
        const Vec3 offset = e.TargetPosition() - e.Xform().Position();
        straight += std::abs(offset.x / glm::length(offset)) > 0.9999f ? 1 : 0;
    }
    EXPECT_LT(straight, 5);
}

TEST_F(Behaviour, TheChaseProbeTurnsOneWayInTenDegreeSteps)
{
    MovePlayer(Vec3(0, 0, -30));
    EnemyController& e = Spawn("EnemyCreatureEasy", Vec3(0));
    StepFrames(1);
    // Box size is the full extent, so the near face lies half the depth before the given centre:
    // centre 1.5 with depth 0.4 gives a face at 1.3.
    auto wall = [this](const Vec3& at, const Vec3& size)
    {
        platform::GameObject& o = world.CreateObject("Wall");
        o.Xform().SetPosition(at);
        o.AddComponent<platform::BoxCollider>().size = size;
        return &o;
    };
    // Heading in degrees from 0 up to 360, with 0 along +z and 90 along +x. Adding 360 before the
    // remainder turns negative angles around: -130 becomes 230.
    auto yawOf = [](const Vec3& d) { return std::fmod(glm::degrees(std::atan2(d.x, d.z)) + 360.0f, 360.0f); };

    // Clear ahead: straight on.
    EXPECT_NEAR(yawOf(e.FindBestEscapeDirection(Vec3(0, 0, 1))), 0, 0.01f);
    // The player straight ahead is what it chases, not an obstacle: the probes, cast from the feet, pass under the
    // capsules of movers.
    MovePlayer(Vec3(0, 0, 1.5f));
    EXPECT_NEAR(yawOf(e.FindBestEscapeDirection(Vec3(0, 0, 1))), 0, 0.01f);
    MovePlayer(Vec3(0, 0, -30));

    // A wall 1.3 ahead, 1.4 wide: 0°, 10° and 20° hit it; 30° is the first clear heading, always to the same side
    // although -30° is as clear.
    platform::GameObject* ahead = wall(Vec3(0, 0.5f, 1.5f), Vec3(1.4f, 1, 0.4f));
    // The wall was made without a frame running since, so the collision world has to be brought up
    // to date by hand before the probes are cast.
    platform::CollisionWorld::Of(world).SyncTransforms();
    EXPECT_NEAR(yawOf(e.FindBestEscapeDirection(Vec3(0, 0, 1))), 30, 0.01f);
    world.Destroy(*ahead);
    StepFrames(1);

    // Walled in at 0.8 (north), 0.9 (east), 1.0 (south) and 1.2 (west): every 2-unit probe hits; the one whose wall
    // is farthest points into the south-west corner, at 230°.
    wall(Vec3(0, 0.5f, 0.8f + 0.2f), Vec3(10, 1, 0.4f));
    wall(Vec3(0.9f + 0.2f, 0.5f, 0), Vec3(0.4f, 1, 10));
    wall(Vec3(0, 0.5f, -1.0f - 0.2f), Vec3(10, 1, 0.4f));
    wall(Vec3(-1.2f - 0.2f, 0.5f, 0), Vec3(0.4f, 1, 10));
    platform::CollisionWorld::Of(world).SyncTransforms();
    // At 230° the south wall is met after 1.56 and the west wall after 1.57. One step to either
    // side is shorter: 220° meets the south wall at 1.31 and 240° the west wall at 1.39.
    EXPECT_NEAR(yawOf(e.FindBestEscapeDirection(Vec3(0, 0, 1))), 230, 0.01f);
}

// Nothing is forced here: the bee, placed 1.4 from the player, has to notice, close in and attack
// by itself during five seconds. Bites are found by comparing the player's health after every
// frame.
TEST_F(Behaviour, AttacksComeAtTheAttackRateAndTheBitesHurtThePlayer)
{
    EnemyController& e = Spawn("EnemyBeeEasy", Vec3(0, 0, 1.4f));
    std::vector<float> hits;
    float last = health->CurrentHealth();
    for (int f = 0; f < 5 * 60; ++f)
    {
        StepFrames(1);
        if (health->CurrentHealth() < last)
        {
            EXPECT_FLOAT_EQ(last - health->CurrentHealth(), 10) << "an easy bee bites for 10";
            hits.push_back(static_cast<float>(world.Clock().time));
            last = health->CurrentHealth();
        }
    }
    ASSERT_EQ(hits.size(), 4u) << "a bite a second from the first second on";
    for (size_t i = 1; i < hits.size(); ++i)
    {
        // The allowance is two and a half frames, since both the attack and this sampling move in
        // whole frames.
        EXPECT_NEAR(hits[i] - hits[i - 1], e.AttackRate(), 2.5f / 60);
    }
}

TEST_F(Behaviour, TheBipedsSwingLandsOnlyOnAPlayerWithinReachOfItsPivot)
{
    // The biped's pivot is 0.3 ahead of its feet at chest height; the reach is 0.5 and the player's capsule 0.4 wide.
    const struct
    {
        float distance;
        // The hit reaches 0.3 + 0.5 + 0.4 = 1.2 from the feet to the player's centre, so 1.15
        // lands and 1.25 misses.
        int hits;
    } rows[] = {{1.15f, 1}, {1.25f, 0}, {3.0f, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.distance);
        EnemyController& e = Spawn("EnemyCreatureEasy", Vec3(0, 0, 20));
        StepFrames(1);
        // Spawned 20 away and frozen before it is brought to the player, so that it neither turns,
        // walks nor attacks by itself; the identity rotation then leaves it facing +z, where the
        // player stands.
        e.Freeze();
        e.Xform().SetPosition(Vec3(0));
        e.Xform().SetRotation(platform::Quat(1, 0, 0, 0));
        MovePlayer(Vec3(0, 0, row.distance));
        const float before = health->CurrentHealth();
        // The handler is called directly in place of waiting for the attack clip, so distance
        // alone decides the outcome.
        e.CurrentEnemy()->GetComponent<game::EnemyAnimationEventHandler>()->CanAttack();
        EXPECT_FLOAT_EQ(before - health->CurrentHealth(), 2.0f * static_cast<float>(row.hits));
        world.Destroy(e.Object());
        StepFrames(1);
    }
}

TEST_F(Behaviour, WhenTheOxygenRunsOutTheLivingFreezeAndTheDeadStillSink)
{
    EnemyController& fleeing = Spawn("EnemySheepEasy", Vec3(0, 0, 2));
    EnemyController& dying = Spawn("EnemySpiderEasy", Vec3(5, 0, 20));
    StepFrames(5);
    ASSERT_EQ(fleeing.EnemyState(), EnemyState::Run);
    // Killed before the oxygen runs out: the event must stop the living creature without cutting
    // short a death already under way.
    dying.Hit(100);
    const platform::ObjectRef dead = dying.Object().Ref();
    game::EventManager::OnOxygenEmpty.Raise();
    EXPECT_FALSE(fleeing.Enabled());
    EXPECT_EQ(Clip(fleeing), "Idle");
    const Vec3 at = fleeing.Xform().Position();
    StepSeconds(4.2f);
    EXPECT_EQ(fleeing.Xform().Position(), at);
    EXPECT_EQ(dead.Get(), nullptr);
}

TEST_F(Behaviour, TwoHitsInsideOneFlashStillLeaveTheCreatureInItsOwnColours)
{
    EnemyController& e = Spawn("EnemyBeeMedium", Vec3(0, 0, 20));
    StepFrames(1);
    std::vector<platform::MeshRenderer*> renderers;
    e.CurrentEnemy()->GetComponentsInChildren(renderers);
    ASSERT_FALSE(renderers.empty());
    const platform::Color own = renderers[0]->materials[0].color;
    e.Hit(1);
    EXPECT_EQ(renderers[0]->materials[0].color, platform::Color(1, 0, 0, 1));
    // The second hit comes while the model is still red. Were the current colour taken as the one
    // to restore, the creature would stay red for good.
    StepFrames(2);
    e.Hit(1);
    StepSeconds(0.2f);
    EXPECT_EQ(renderers[0]->materials[0].color, own);
}

TEST_F(Behaviour, TheWeaponsLockShowsTheBarAndMovesTheCreatureToTheTargetLayer)
{
    EnemyController& e = Spawn("EnemySheepMedium", Vec3(0, 0, 20));
    StepFrames(1);
    EXPECT_FALSE(e.HealthBarActive());
    e.Selected();
    EXPECT_TRUE(e.HealthBarActive());
    EXPECT_TRUE(e._indicator.Get()->ActiveSelf());
    EXPECT_EQ(e.Object().Layer(), platform::Layers::Index("Target"));
    // The creature is still locked at this point: the bar's timer runs out without waiting for
    // Deselected.
    StepSeconds(3.05f);
    EXPECT_FALSE(e.HealthBarActive()) << "the bar hides 3 s after the lock";
    e.Deselected();
    EXPECT_EQ(e.Object().Layer(), platform::Layers::Index("Enemy"));

    // A hit shows the bar and restarts its 3 s.
    e.Hit(1);
    StepSeconds(2);
    e.Hit(1);
    // Four seconds after the first hit but only two after the second: without the restart the bar
    // would have gone at three.
    StepSeconds(2);
    EXPECT_TRUE(e.HealthBarActive());
    StepSeconds(1.1f);
    EXPECT_FALSE(e.HealthBarActive());
}

TEST_F(Behaviour, AChaserShowsItsDangerIconOnceAndNeverAgain)
{
    EnemyController& e = Spawn("EnemyBeeEasy", Vec3(0, 0, 4));
    platform::GameObject* icon = e._dangerIcon.Get();
    StepFrames(3);
    ASSERT_EQ(e.EnemyState(), EnemyState::Chase);
    EXPECT_TRUE(icon->ActiveSelf());
    // Hiding and showing the bar must not bring the icon back, nor may the further second with the
    // player still near.
    e.HideHealthBar();
    e.ShowHealthBar();
    e.HideHealthBar();
    EXPECT_FALSE(icon->ActiveSelf());
    StepSeconds(1);
    EXPECT_FALSE(icon->ActiveSelf());
}

} // namespace enemytest
