#include "enemies/boss_fixture.h"
#include "support/alloc_counter.h"

#include <cmath>

using namespace bosstest;
using game::BossState;
using platform::Vec3;

namespace
{

/// A solid wall on the obstacle layer, from below the ground to above the bosses' feet.
platform::GameObject& Wall(platform::World& world, const Vec3& center, const Vec3& size)
{
    platform::GameObject& o = world.CreateObject("Wall");
    o.SetLayer(platform::Layers::Index("Obstacle"));
    o.Xform().SetPosition(center);
    o.AddComponent<platform::BoxCollider>().size = size;
    platform::CollisionWorld::Of(world).SyncTransforms();
    return o;
}

/// The heading `degrees` turned from +z toward +x.
Vec3 Heading(float degrees)
{
    const float r = glm::radians(degrees);
    return Vec3(std::sin(r), 0, std::cos(r));
}

} // namespace

TEST_F(BossScene, EachBossWakesAtItsDistanceAndNotATenthBeyond)
{
    struct Case
    {
        Kind kind;
        float distance;
        bool wakes;
        const char* why;
    };
    const Case cases[] = {
        {Kind::Melee, 15.0f, true, "the melee boss wakes at exactly 15 units"},
        {Kind::Melee, 15.1f, false, "a tenth beyond, it sleeps on"},
        {Kind::Ranged, 10.0f, true, "the ranged boss wakes at exactly 10 units"},
        {Kind::Ranged, 10.1f, false, "a tenth beyond, it sleeps on"},
        {Kind::Ranged, 14.0f, false, "the melee boss's distance does not wake the ranged one"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        kind = c.kind;
        bossStart = Vec3(0, 0, c.distance);
        bossFields = R"("_moveSpeed": 0)";
        Open();
        StepFrames(2);
        const bool triggered = melee ? melee->Triggered() : ranged->Triggered();
        EXPECT_EQ(triggered, c.wakes);
        EXPECT_EQ(bar->ActiveSelf(), c.wakes) << "the boss bar shows when the fight begins";
        EXPECT_EQ(State(), c.wakes ? BossState::Chase : BossState::Idle);
        EXPECT_EQ(animator->CurrentStateName(0), c.wakes ? "Walk" : "Idle");
    }
}

TEST_F(BossScene, AWokenBossNeverSleepsAgainAndFollowsThePlayerAnywhere)
{
    bossStart = Vec3(0, 0, 14);
    Open();
    ASSERT_TRUE(melee->Triggered());
    PlacePlayer(Vec3(0, 0, -40));
    StepSeconds(4);
    EXPECT_TRUE(melee->Triggered());
    EXPECT_EQ(State(), BossState::Chase);
    EXPECT_LT(bossObject->Xform().Position().z, 14.0f - 3.0f) << "it walks after the player, 50 units away";
}

TEST_F(BossScene, TheMeleeBossStrikesAtOnceFromTwoUnits)
{
    struct Case
    {
        float distance;
        BossState after;
        const char* why;
    };
    const Case cases[] = {
        {2.0f, BossState::Attack, "at exactly the strike distance the chase turns into the blow in the same frame"},
        {2.05f, BossState::Chase, "just beyond it, it goes on chasing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        bossStart = Vec3(0, 0, c.distance);
        bossFields = R"("_moveSpeed": 0)";
        Open();
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(boss->Attacking(), c.after == BossState::Attack);
        EXPECT_EQ(animator->CurrentStateName(0), c.after == BossState::Attack ? "Attack" : "Walk");
    }
}

TEST_F(BossScene, TheMeleeBlowHurtsOnlyAPlayerStillInReach)
{
    // The boss faces +z; the player stands in front of it, within strike distance and inside the reach.
    bossStart = Vec3(0, 0, 0);
    playerStart = Vec3(0, 0, 1.9f);
    bossFields = R"("_moveSpeed": 0, "_attackDamage": 12)";
    Open();
    ASSERT_EQ(State(), BossState::Attack);
    const float full = health->CurrentHealth();
    StepSeconds(0.2f);
    EXPECT_EQ(reach->GetTarget(), player) << "the reach holds the player";
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full - 12) << "the slam lands 0.68 s into the clip";

    // The clip's end brings the boss back to Idle; it pauses, turning to the player, then chases and strikes
    // again. This time the player steps out before the slam.
    StepSeconds(0.6f);
    EXPECT_EQ(State(), BossState::Idle);
    EXPECT_EQ(animator->CurrentStateName(0), "Idle");
    const float pause = boss->IdleTimeTreshold();
    EXPECT_GE(pause, 1.0f);
    EXPECT_LE(pause, 1.8f) << "the pause comes from the template's range";
    StepSeconds(pause + 0.05f);
    ASSERT_EQ(State(), BossState::Attack) << "the chase starts again and, the player being near, strikes at once";
    PlacePlayer(Vec3(0, 0, 6));
    StepSeconds(0.9f);
    EXPECT_EQ(reach->GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full - 12) << "a blow into an empty reach hurts nobody";
}

TEST_F(BossScene, TheRangedBossCastsWhenItsChaseLegRunsOutWhereverItIs)
{
    kind = Kind::Ranged;
    bossStart = Vec3(0, 0, 9);
    Open();
    ASSERT_EQ(State(), BossState::Chase);
    const float leg = boss->AttackRate();
    EXPECT_GE(leg, 2.0f);
    EXPECT_LT(leg, 4.0f);
    const float startZ = bossObject->Xform().Position().z;
    StepSeconds(leg - 0.1f);
    EXPECT_EQ(State(), BossState::Chase);
    EXPECT_LT(bossObject->Xform().Position().z, startZ - 1.0f) << "it walks toward the player";
    StepSeconds(0.15f);
    EXPECT_EQ(State(), BossState::Attack) << "it never checks its distance: the leg's time decides";
    EXPECT_EQ(ranged->AttackTimer(), 0.0f);

    // While casting it keeps turning to face the player, who has stepped aside.
    PlacePlayer(Vec3(8, 0, 0));
    StepSeconds(1.0f);
    const Vec3 toPlayer = glm::normalize(player->Xform().Position() - bossObject->Xform().Position());
    EXPECT_GT(glm::dot(bossObject->Xform().Forward(), toPlayer), 0.95f);
    StepSeconds(2.1f);
    EXPECT_EQ(State(), BossState::Idle) << "the cast clip ends in Idle";
}

TEST_F(BossScene, TheChaseHeadingTakesTheFirstFreeRayTurningOneWayElseTheLongest)
{
    playerStart = Vec3(80, 0, 80);
    bossStart = Vec3(0, 0, 0);
    Open();

    EXPECT_EQ(boss->FindBestEscapeDirection(Heading(0)), Heading(0)) << "a clear way ahead is kept";

    // A wall across the way, ending 0.3 units to the right: turning right, 10° still meets it and 20° passes its
    // end.
    platform::GameObject& across = Wall(world, Vec3(-1.35f, 0.5f, 1.0f), Vec3(3.3f, 3, 0.1f));
    const Vec3 free = boss->FindBestEscapeDirection(Heading(0));
    EXPECT_LT(glm::distance(free, Heading(20)), 1e-4f);
    world.Destroy(across);
    StepFrames(1);

    // Shut in a room, every ray meets a wall: the heading is the one whose wall is farthest (70°, toward the
    // far corner), not the first tried.
    Wall(world, Vec3(0.5f, 0.5f, 0.75f), Vec3(4, 3, 0.1f));
    Wall(world, Vec3(0.5f, 0.5f, -0.55f), Vec3(4, 3, 0.1f));
    Wall(world, Vec3(-0.55f, 0.5f, 0), Vec3(0.1f, 3, 4));
    Wall(world, Vec3(1.55f, 0.5f, 0), Vec3(0.1f, 3, 4));
    const Vec3 best = boss->FindBestEscapeDirection(Heading(0));
    EXPECT_LT(glm::distance(best, Heading(70)), 1e-4f);
}

TEST_F(BossScene, AChasingBossWalksRoundAWallAndStaysOnTheGround)
{
    bossStart = Vec3(0, 0, 12);
    Open();
    Wall(world, Vec3(0, 0.5f, 8), Vec3(5, 3, 0.4f));
    StepSeconds(4);
    const Vec3 p = bossObject->Xform().Position();
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_LT(p.z, 8.0f) << "it found its way past the wall";
}

TEST_F(BossScene, AFightsSteadyFramesAllocateNothing)
{
    // The ranged boss casting volley after volley at a player who can take them all, while bullets land on it: the
    // projectiles come from the pool and go back, the flashes and fades are pooled tweens.
    kind = Kind::Ranged;
    bossStart = Vec3(0, 0, 8);
    bossFields = R"("_maxHealth": 1000000000)";
    Open();
    health->_maxHealth = 1e6f;
    health->TakeDamage(-1e6f);
    auto fight = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (i % 6 == 0)
            {
                boss->Hit(1);
            }
            StepFrames(1);
        }
    };
    fight(900);
    const float before = health->CurrentHealth();
    alloc_counter::Scope steady;
    fight(900);
    EXPECT_EQ(steady.Count(), 0);
    EXPECT_LT(health->CurrentHealth(), before) << "the volleys reached the player meanwhile";
    EXPECT_TRUE(boss->IsAlive());
}
