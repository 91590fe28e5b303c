/*
 * Checks the life of pooled copies: made idle in advance, taken out, given back at once or after a
 * delay, and taken again. A test first makes templates under the asset root, then a pool that
 * lists them, and drives it through GetPooledObject and ReturnToPool. Idle copies form a queue per
 * template, which the tests read back as pointers to tell a reused copy from a new one. Delays run
 * out only as a test steps the world.
 */
#include "framework/object_pool.h"
#include "platform/core/object.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform;
using game::ObjectPool;
using game::PooledObject;

namespace
{

/// Counts its enables, so tests see when a copy was activated.
class Probe : public Component
{
public:
    int enables = 0;
    void OnEnabled() override { ++enables; }
};

class ObjectPoolTest : public WorldFixture
{
protected:
    /// A template kept under the asset root (never live itself), as the scene files keep them.
    GameObject& Template(const char* name)
    {
        GameObject& t = world.CreateObject(name, &world.AssetRoot());
        t.AddComponent<Probe>();
        return t;
    }
    // The owner stays inactive until objectsToPool is filled, so the pool first becomes active
    // with its entries in place. Activating it last makes the copies, which is why tests can read
    // the idle lists as soon as this returns.
    ObjectPool& MakePool(std::vector<PooledObject> entries)
    {
        GameObject& o = MakeObject("Managers");
        o.SetActive(false);
        ObjectPool& pool = o.AddComponent<ObjectPool>();
        pool.objectsToPool = std::move(entries);
        o.SetActive(true);
        return pool;
    }
    static PooledObject Entry(const GameObject& t, int size) { return PooledObject{t.Ref(), size}; }
    // Uses the five-argument form, which hands the copy out already active. The zero forward
    // vector leaves the identity rotation in force.
    GameObject* Take(ObjectPool& pool, const GameObject& t)
    {
        return pool.GetPooledObject(&t, Vec3(0), Quat(1, 0, 0, 0), nullptr, Vec3(0));
    }
    // Keeps the order of the pool's list, so index 0 is the copy the next take should return. The
    // result is a snapshot and does not follow later takes or give-backs.
    static std::vector<GameObject*> Idle(const ObjectPool& pool, const GameObject& t)
    {
        std::vector<GameObject*> out;
        for (ObjectRef r : pool.IdleCopies(&t))
        {
            out.push_back(r.Get());
        }
        return out;
    }
};

TEST_F(ObjectPoolTest, CreationMakesInactiveNamedCopiesUnderTheObjectPool)
{
    GameObject& bullet = Template("Bullet");
    bullet.Xform().SetPosition(Vec3(3, 4, 5));
    GameObject& spark = Template("Spark");
    // Spark is listed twice: only the last list counts, the earlier copies just stay idle under the pool.
    ObjectPool& pool = MakePool({Entry(bullet, 3), Entry(spark, 2), Entry(spark, 4)});

    GameObject* parent = pool.PoolParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->Name(), "Object Pool");
    EXPECT_EQ(parent->Parent(), nullptr);
    // 3 bullets plus 2 and 4 sparks make 9 children, though only 3 + 4 of them can be taken out.
    EXPECT_EQ(parent->Children().size(), 9u);
    ASSERT_EQ(Idle(pool, bullet).size(), 3u);
    EXPECT_EQ(Idle(pool, spark).size(), 4u);
    for (GameObject* copy : Idle(pool, bullet))
    {
        // The name must equal the template's with nothing added, because a given-back object is
        // matched to its template by name.
        EXPECT_EQ(copy->Name(), "Bullet");
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->Parent(), parent);
        EXPECT_NE(copy->GetComponent<Probe>(), nullptr);
    }
}

TEST_F(ObjectPoolTest, GrowsWhenEmptyAndHoldsEachGivenBackCopyOnce)
{
    GameObject& bullet = Template("Bullet");
    ObjectPool& pool = MakePool({Entry(bullet, 2)});
    const std::vector<GameObject*> made = Idle(pool, bullet);

    GameObject* a = Take(pool, bullet);
    GameObject* b = Take(pool, bullet);
    // The pool was filled with two copies, so this third take has to make a new one.
    GameObject* c = Take(pool, bullet);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, made[0]);
    EXPECT_EQ(b, made[1]);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(c->Name(), "Bullet");
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_TRUE(Idle(pool, bullet).empty());

    pool.ReturnToPool(b, 0);
    pool.ReturnToPool(c, 0);
    pool.ReturnToPool(a, 0);
    // A stray second give-back must not put a copy in the list twice.
    pool.ReturnToPool(c, 0);
    // The order is that of the first give-backs; the repeated one neither adds c again nor moves
    // it to the end.
    EXPECT_EQ(Idle(pool, bullet), (std::vector<GameObject*>{b, c, a}));
    for (GameObject* o : {a, b, c})
    {
        EXPECT_FALSE(o->ActiveSelf());
        EXPECT_EQ(o->Parent(), pool.PoolParent());
        EXPECT_EQ(o->Xform().Position(), Vec3(0));
        EXPECT_EQ(o->Xform().Rotation(), Quat(1, 0, 0, 0));
    }
    // Re-use follows the give-back order.
    EXPECT_EQ(Take(pool, bullet), b);
    EXPECT_EQ(Take(pool, bullet), c);
    EXPECT_EQ(Take(pool, bullet), a);
}

TEST_F(ObjectPoolTest, TwoArgumentFormLeavesAReusedCopyInactiveUntilTheCallerActivatesIt)
{
    GameObject& muzzleFlash = Template("Flash");
    ObjectPool& pool = MakePool({Entry(muzzleFlash, 1)});
    GameObject& gun = MakeObject("Gun", Vec3(5, 1, 0));
    gun.Xform().SetEulerAngles(Vec3(0, 90, 0));

    // The copy takes the gun as parent with a local position of zero, so it ends up at the gun's
    // own place, (5, 1, 0).
    GameObject* reused = pool.GetPooledObject(&muzzleFlash, &gun);
    ASSERT_NE(reused, nullptr);
    EXPECT_FALSE(reused->ActiveSelf());
    EXPECT_EQ(reused->Parent(), &gun);
    EXPECT_EQ(reused->Xform().LocalPosition(), Vec3(0));
    EXPECT_NEAR(glm::distance(reused->Xform().Position(), Vec3(5, 1, 0)), 0.0f, 1e-5f);
    // Only the difference is compared, so enables that happened before this point do not matter.
    const int enablesBefore = reused->GetComponent<Probe>()->enables;
    reused->SetActive(true);
    EXPECT_EQ(reused->GetComponent<Probe>()->enables, enablesBefore + 1);

    // The pool is empty now: a newly made copy comes out already active, at the scene root when no parent.
    GameObject* fresh = pool.GetPooledObject(&muzzleFlash, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
    EXPECT_EQ(fresh->Parent(), nullptr);
}

TEST_F(ObjectPoolTest, FiveArgumentFormPlacesTurnsAndActivates)
{
    GameObject& bullet = Template("Bullet");
    ObjectPool& pool = MakePool({Entry(bullet, 2)});
    const Quat turned = EulerDegrees(Vec3(0, 90, 0));

    GameObject* plain = pool.GetPooledObject(&bullet, Vec3(1, 2, 3), turned, nullptr, Vec3(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->ActiveInHierarchy());
    EXPECT_EQ(plain->Parent(), nullptr);
    EXPECT_NEAR(glm::distance(plain->Xform().Position(), Vec3(1, 2, 3)), 0.0f, 1e-5f);
    // A turn of 90 degrees about Y swings forward from +Z to +X.
    EXPECT_NEAR(glm::distance(plain->Xform().Forward(), Vec3(1, 0, 0)), 0.0f, 1e-5f);

    // A non-zero forward wins over the rotation passed.
    GameObject* aimed = pool.GetPooledObject(&bullet, Vec3(0), turned, nullptr, Vec3(0, 0, -4));
    ASSERT_NE(aimed, nullptr);
    // Only the direction of the forward vector counts: (0, 0, -4) gives a unit forward of (0, 0,
    // -1).
    EXPECT_NEAR(glm::distance(aimed->Xform().Forward(), Vec3(0, 0, -1)), 0.0f, 1e-5f);
}

TEST_F(ObjectPoolTest, DelayedGiveBackRunsOnGameTime)
{
    GameObject& bullet = Template("Bullet");
    ObjectPool& pool = MakePool({Entry(bullet, 4)});
    auto isIdle = [&](GameObject* o)
    {
        for (ObjectRef r : pool.IdleCopies(&bullet))
        {
            if (r.Get() == o)
            {
                return true;
            }
        }
        return false;
    };

    GameObject* now = Take(pool, bullet);
    GameObject* negative = Take(pool, bullet);
    pool.ReturnToPool(now, 0);
    pool.ReturnToPool(negative, -1);
    // No frame has been stepped yet, so a delay of zero or less must give the copy back within the
    // call itself.
    EXPECT_TRUE(isIdle(now));
    EXPECT_TRUE(isIdle(negative));

    GameObject* later = Take(pool, bullet);
    pool.ReturnToPool(later, 0.5f);
    // 0.45 seconds is short of the 0.5 delay and the next step brings the total to 0.55. The
    // margin of 0.05 on either side keeps the check independent of the exact frame on which the
    // delay ends.
    StepSeconds(0.45f);
    EXPECT_FALSE(isIdle(later));
    EXPECT_TRUE(later->ActiveSelf());
    StepSeconds(0.1f);
    EXPECT_TRUE(isIdle(later));

    GameObject* frozen = Take(pool, bullet);
    pool.ReturnToPool(frozen, 0.5f);
    // With the time scale at 0 the 3 seconds stepped add no game time, so the whole 0.5 is still
    // to wait when the scale returns to 1.
    world.Clock().timeScale = 0;
    StepSeconds(3.0f);
    EXPECT_FALSE(isIdle(frozen));
    world.Clock().timeScale = 1;
    StepSeconds(0.55f);
    EXPECT_TRUE(isIdle(frozen));
}

TEST_F(ObjectPoolTest, UnpooledTemplatesAndStrangersAreRefused)
{
    GameObject& bullet = Template("Bullet");
    GameObject& stranger = Template("Stranger");
    ObjectPool& pool = MakePool({Entry(bullet, 1)});

    // Both forms answer null for a template that is not listed; growing on demand applies only to
    // pooled templates.
    EXPECT_EQ(pool.GetPooledObject(&stranger, nullptr), nullptr);
    EXPECT_EQ(pool.GetPooledObject(&stranger, Vec3(0), Quat(1, 0, 0, 0), nullptr, Vec3(0)), nullptr);
    EXPECT_EQ(pool.GetPooledObject(static_cast<const GameObject*>(nullptr), nullptr), nullptr);
    EXPECT_TRUE(pool.IdleCopies(&stranger).empty());

    // An object whose name no template carries could never be taken out again: it is destroyed, not kept.
    GameObject& loose = MakeObject("Loose");
    pool.ReturnToPool(&loose, 0);
    EXPECT_TRUE(loose.IsDestroying());
    EXPECT_EQ(Idle(pool, bullet).size(), 1u);
}

TEST_F(ObjectPoolTest, CopiesDestroyedElsewhereAreSkippedAndDelaysEndWithThePool)
{
    GameObject& bullet = Template("Bullet");
    ObjectPool& pool = MakePool({Entry(bullet, 2)});
    const std::vector<GameObject*> made = Idle(pool, bullet);
    world.Destroy(*made[0]);
    // The frame lets the destruction finish, so the list's first entry is dead when the next take
    // passes over it to made[1].
    StepFrames(1);
    EXPECT_EQ(Take(pool, bullet), made[1]);

    GameObject* out = Take(pool, bullet);
    ASSERT_NE(out, nullptr);
    // A reference is kept because the raw pointer could not tell whether the copy still exists
    // after the pool is gone.
    const ObjectRef outRef = out->Ref();
    pool.ReturnToPool(out, 0.2f);
    // The pool goes before the 0.2 seconds are up, and the pending give-back must go with it. The
    // copy was taken without a parent, so it stays alive and active where it is.
    world.Destroy(pool.Object());
    StepSeconds(0.5f);
    ASSERT_NE(outRef.Get(), nullptr);
    EXPECT_TRUE(outRef.Get()->ActiveSelf());
}

} // namespace
