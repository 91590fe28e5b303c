/*
 * Follows a ranged boss's projectiles from the pool into the slots, into flight and back, by
 * calling the spawn and fire events directly instead of waiting for a cast. The tests need the
 * boss to stay in Idle, since a cast would run those events too, so the player is kept more than
 * 10 units away, its wake distance. Counts of idle pool copies show the outcome: an effect that
 * plays lowers its count, while the projectile count must return to the value read before the
 * first spawn. That makes the order fixed: place the player, read the counts, then spawn and fire.
 */
#include "enemies/boss_fixture.h"

#include <vector>

using namespace bosstest;
using game::BossProjectile;
using game::BossState;
using platform::Vec3;

namespace
{

/// A ranged boss asleep 40 units from the player (nothing casts by itself), whose volleys the test drives by
/// calling the clip's events.
class ProjectileScene : public BossScene
{
protected:
    void SetUp() override
    {
        // Both fields must be set before Open(), which builds the scene from them.
        kind = Kind::Ranged;
        bossStart = Vec3(0, 0, 40);
        Open();
        // A fatal failure here keeps the test body from running, so the tests use the handler
        // without checking it.
        ASSERT_NE(events, nullptr);
        ASSERT_EQ(State(), BossState::Idle);
    }

    /// The projectile waiting in slot `i`, or null.
    BossProjectile* InSlot(int i) const
    {
        // The index is not checked, so it must be below the number of slots.
        platform::GameObject* slot = At("/Boss/Model/Slots")->Children()[static_cast<size_t>(i)];
        return slot->Children().empty() ? nullptr : slot->Children().front()->GetComponent<BossProjectile>();
    }
};

} // namespace

TEST_F(ProjectileScene, TheWoundedBossFiresLargerVolleys)
{
    struct Case
    {
        float health;
        int volley;
        const char* why;
    };
    // The cases stand in pairs on both sides of each threshold: 71 and 70, then 51 and 50.
    const Case cases[] = {
        {100, 3, "a healthy boss spawns three"}, {71, 3, "above 70 % still three"},
        {70, 4, "at exactly 70 % four"},         {51, 4, "above 50 % four"},
        {50, 5, "at exactly 50 % five"},         {1, 5, "near death five"},
    };
    const float max = boss->_maxHealth;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        boss->SetCurrentHealth(max * c.health / 100.0f);
        EXPECT_EQ(events->maxProjectileCount(), c.volley);
        const int before = events->projectileCount;
        // Seven requests exceed the largest volley of five, so every case also tries surplus
        // spawns: four of them for a volley of three.
        for (int i = 0; i < 7; ++i)
        {
            events->SpawnProjectile();
        }
        EXPECT_EQ(events->projectileCount - before, c.volley) << "a spawn beyond the volley does nothing";
        for (int i = 0; i < c.volley; ++i)
        {
            ASSERT_NE(InSlot(i), nullptr) << "slot " << i;
            EXPECT_FLOAT_EQ(InSlot(i)->damage(), boss->damage());
            EXPECT_FALSE(InSlot(i)->Fire());
        }
        // Each shot fired lowers the count by one; emptying the slots lets the next case fill them
        // from slot 0 again.
        while (events->projectileCount > 0)
        {
            events->FireProjectile();
        }
        StepFrames(1);
    }
}

TEST_F(ProjectileScene, AFireEventWithNothingSpawnedDoesNothing)
{
    const size_t idle = IdleProjectiles();
    events->FireProjectile();
    // The second call would show a count that had slipped below zero, which would also upset the
    // slot of the next spawn.
    events->FireProjectile();
    EXPECT_EQ(events->projectileCount, 0);
    EXPECT_EQ(IdleProjectiles(), idle);

    // The next volley starts from the first slot as if nothing had happened.
    events->SpawnProjectile();
    EXPECT_EQ(events->projectileCount, 1);
    EXPECT_NE(InSlot(0), nullptr);
}

TEST_F(ProjectileScene, ProjectilesGrowInTheirSlotsAndLeaveLastFirst)
{
    events->SpawnProjectile();
    events->SpawnProjectile();
    events->SpawnProjectile();
    BossProjectile* first = InSlot(0);
    BossProjectile* last = InSlot(2);
    ASSERT_TRUE(first && last);
    EXPECT_LT(last->Xform().LocalScale().x, 0.1f) << "a new projectile starts small";
    StepSeconds(0.6f);
    EXPECT_NEAR(last->Xform().LocalScale().x, 1.0f, 1e-3f) << "and grows to full size in half a second";

    // Taken before firing, because leaving the slot must not change the world position.
    const Vec3 where = last->Xform().Position();
    events->FireProjectile();
    EXPECT_TRUE(last->Fire());
    EXPECT_FALSE(first->Fire());
    EXPECT_EQ(last->Object().Parent(), nullptr) << "fired, it leaves its slot";
    EXPECT_LT(glm::distance(last->Xform().Position(), where), 1e-4f) << "where it was";
    EXPECT_EQ(events->projectileCount, 2);
    StepSeconds(0.5f);
    // Half a second at 5 units a second is about 2.5 units, so 1.5 leaves a margin.
    EXPECT_LT(last->Xform().Position().z, where.z - 1.5f) << "it flies toward the player";
    EXPECT_EQ(first->Object().Parent(), At("/Boss/Model/Slots/Slot 0")) << "the others still wait";
}

TEST_F(ProjectileScene, AShotThatReachesThePlayerBurstsInFireAndHurts)
{
    // Just beyond the boss's wake distance, so that it stays asleep.
    PlacePlayer(Vec3(0, 0, 29));
    OpenTrace();
    const float full = health->CurrentHealth();
    const size_t fire = IdleEffects("fireExplosionParticle");
    const size_t idle = IdleProjectiles();
    events->SpawnProjectile();
    StepSeconds(0.5f);
    events->FireProjectile();
    BossProjectile* shot = nullptr;
    // A fired shot has no parent, so it is found among the roots; the active check passes over
    // copies that are switched off.
    for (platform::GameObject* root : world.Roots())
    {
        if (root->ActiveInHierarchy())
        {
            if (BossProjectile* p = root->GetComponent<BossProjectile>())
            {
                shot = p;
            }
        }
    }
    ASSERT_NE(shot, nullptr);
    // About 12 units away at 5 units a second, the player standing still.
    StepSeconds(2.0f);
    // After 2.0 s the shot has flown 10 units of about 12; after 2.6 s it could have flown 13, so
    // the hit falls between the two checks.
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full - boss->damage());
    EXPECT_EQ(IdleEffects("fireExplosionParticle"), fire - 1);
    EXPECT_EQ(TraceLines(R"("kind":"effect","name":"fireExplosionParticle")"), 1);
    EXPECT_EQ(TraceLines(R"("kind":"effect","name":"playerHitParticle")"), 1);
    EXPECT_TRUE(shot->Destroying());
    StepSeconds(0.55f);
    EXPECT_EQ(IdleProjectiles(), idle) << "switched off half a second later, back in the pool";
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full - boss->damage()) << "it hurts once";
}

TEST_F(ProjectileScene, AShotThatFliesItsWholeRangeBurstsInSmokeWithoutHarm)
{
    // The player runs away on the far side of the field; the shot's 10 s of flight at 5 units a second fall short.
    PlacePlayer(Vec3(0, 0, -100));
    OpenTrace();
    const float full = health->CurrentHealth();
    const size_t smoke = IdleEffects("smokeExplosionParticle");
    const size_t idle = IdleProjectiles();
    events->SpawnProjectile();
    // Fired in the same frame as it was spawned, so the steps below cover the whole flight: 9.9 s
    // ends just before the 10 s limit and 0.2 s more passes it.
    events->FireProjectile();
    StepSeconds(9.9f);
    EXPECT_EQ(IdleEffects("smokeExplosionParticle"), smoke);
    StepSeconds(0.2f);
    EXPECT_EQ(IdleEffects("smokeExplosionParticle"), smoke - 1);
    EXPECT_EQ(TraceLines(R"("kind":"effect","name":"smokeExplosionParticle")"), 1);
    // The bare name matches any trace line that mentions the effect, whatever its kind.
    EXPECT_EQ(TraceLines("fireExplosionParticle"), 0);
    StepSeconds(0.6f);
    EXPECT_EQ(IdleProjectiles(), idle);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full);
}

TEST_F(ProjectileScene, AShotBurstsHarmlesslyOnARockInItsWay)
{
    PlacePlayer(Vec3(0, 0, 28));
    platform::GameObject& rock = world.CreateObject("Rock");
    rock.SetLayer(platform::Layers::Index("Obstacle"));
    // The rock's near face is at z = 34.5, 5.5 units from the boss, and it spans heights from -1
    // to 5. The player is 12 units away, so within 3 s a shot that got past would have hurt it.
    rock.Xform().SetPosition(Vec3(0, 2, 34));
    rock.AddComponent<platform::BoxCollider>().size = Vec3(6, 6, 1);
    const float full = health->CurrentHealth();
    const size_t smoke = IdleEffects("smokeExplosionParticle");
    events->SpawnProjectile();
    events->FireProjectile();
    StepSeconds(3.0f);
    EXPECT_EQ(IdleEffects("smokeExplosionParticle"), smoke - 1);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full);
}

TEST_F(ProjectileScene, TheBossDeathRemovesWaitingAndFlyingShotsAlike)
{
    PlacePlayer(Vec3(0, 0, -60));
    const size_t idle = IdleProjectiles();
    events->SpawnProjectile();
    events->SpawnProjectile();
    // The last spawned leaves first, so one shot is flying and the other still waits in slot 0
    // when the boss dies.
    events->FireProjectile();
    StepSeconds(0.5f);
    const float full = health->CurrentHealth();
    boss->Hit(boss->_maxHealth);
    ASSERT_FALSE(boss->IsAlive());
    StepSeconds(0.6f);
    EXPECT_EQ(IdleProjectiles(), idle) << "both shrank away and went back to the pool";
    EXPECT_FLOAT_EQ(health->CurrentHealth(), full);
}
