#include "support/alloc_counter.h"
#include "support/collision_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace collision_test;

namespace
{

TEST_F(CollisionTest, OverlapSphereHonoursMasksTriggersAndAStableOrder)
{
    Ball("Near", Vec3(1, 0, 0), 0.5f, false, 8);
    Box("Crate", Vec3(0, 0, 2), Vec3(1), false, 9);
    Ball("Zone", Vec3(0, 1, 0), 0.5f, true, 8);
    Ball("Far", Vec3(10, 0, 0), 0.5f, false, 8);
    CharacterController& cc = Make("Walker", Vec3(-1.5f, 0, 0), 8).AddComponent<CharacterController>();
    cc.radius = 0.5f;

    std::vector<Collider*> out;
    auto names = [&]
    {
        std::vector<std::string> n;
        for (Collider* c : out)
        {
            n.push_back(c->Object().Name());
        }
        return n;
    };
    struct Case
    {
        const char* why;
        uint32_t mask;
        QueryTriggers triggers;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"every layer, triggers left out by default", kAllLayers, QueryTriggers::Ignore, {"Near", "Crate", "Walker"}},
        {"triggers when asked", kAllLayers, QueryTriggers::Collide, {"Near", "Crate", "Zone", "Walker"}},
        {"one layer only", 1u << 9, QueryTriggers::Collide, {"Crate"}},
        {"a layer nothing is on", 1u << 2, QueryTriggers::Collide, {}},
        {"the empty mask finds nothing", 0, QueryTriggers::Collide, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Radius 1.5 reaches the crate's near face (z = 1.5) and the walker's capsule (x = -1) but not Far.
        EXPECT_EQ(Physics().OverlapSphere(Vec3(0), 1.5f, c.mask, out, c.triggers), c.found.size());
        EXPECT_EQ(names(), c.found);
        EXPECT_EQ(Physics().CheckSphere(Vec3(0), 1.5f, c.mask, c.triggers), !c.found.empty());
    }

    // The caller's list is cleared, never shrunk, so a per-frame query reuses its storage.
    out.reserve(64);
    Physics().OverlapSphere(Vec3(100), 1, kAllLayers, out);
    EXPECT_TRUE(out.empty());
    EXPECT_GE(out.capacity(), 64u);
    EXPECT_EQ(Physics().OverlapSphere(Vec3(0), -1, kAllLayers, out), 0u);
}

TEST_F(CollisionTest, LayerChangesAreSeenByTheNextQuery)
{
    // The weapon moves a creature to the target layer and asks again within the same frame.
    SphereCollider& s = Ball("Creature", Vec3(0), 0.5f, false, 8);
    Physics();
    CollisionWorld& w = CollisionWorld::Of(world);
    EXPECT_TRUE(w.CheckSphere(Vec3(0), 1, 1u << 8));
    s.Object().SetLayer(9);
    EXPECT_FALSE(w.CheckSphere(Vec3(0), 1, 1u << 8));
    EXPECT_TRUE(w.CheckSphere(Vec3(0), 1, 1u << 9));
    RaycastHit hit;
    EXPECT_TRUE(w.Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1), 10, 1u << 9, hit));
    // A layer out of range is on no layer at all rather than a crash or a wrapped mask.
    s.Object().SetLayer(40);
    EXPECT_FALSE(w.CheckSphere(Vec3(0), 1, kAllLayers));
}

TEST_F(CollisionTest, QueriesFollowMovesAndShapeEditsAfterTheStep)
{
    SphereCollider& s = Ball("Ball", Vec3(0), 0.5f);
    CollisionWorld& w = CollisionWorld::Of(world);
    EXPECT_TRUE(w.CheckSphere(Vec3(0), 0.1f, kAllLayers));
    s.Xform().SetPosition(Vec3(5, 0, 0));
    s.radius = 2;
    // Until the next step the world still sees the old pose, as documented.
    EXPECT_TRUE(w.CheckSphere(Vec3(0), 0.1f, kAllLayers));
    StepPhysics(1);
    EXPECT_FALSE(w.CheckSphere(Vec3(0), 0.1f, kAllLayers));
    EXPECT_TRUE(w.CheckSphere(Vec3(3.2f, 0, 0), 0.1f, kAllLayers));

    // A parent's move and scale carry the child's collider along.
    GameObject& parent = world.CreateObject("Parent");
    GameObject& child = world.CreateObject("Child", &parent);
    child.Xform().SetLocalPosition(Vec3(1, 0, 0));
    child.AddComponent<BoxCollider>().size = Vec3(1);
    parent.Xform().SetPosition(Vec3(0, 0, 20));
    parent.Xform().SetLocalScale(Vec3(4));
    StepPhysics(1);
    // Child centre at (4, 0, 20), half size 2.
    EXPECT_TRUE(w.CheckSphere(Vec3(5.9f, 0, 20), 0.0f, kAllLayers));
    EXPECT_FALSE(w.CheckSphere(Vec3(6.1f, 0, 20), 0.0f, kAllLayers));
}

TEST_F(CollisionTest, RaycastReturnsTheNearestHitOnTheMask)
{
    Box("Wall", Vec3(0, 0, 10), Vec3(4, 4, 1), false, 3);
    Ball("Rock", Vec3(0, 0, 5), 1, false, 4);
    Ball("Mist", Vec3(0, 0, 2), 0.5f, true, 4);
    Box("Self", Vec3(0), Vec3(1), false, 4);

    struct Case
    {
        const char* why;
        Vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        QueryTriggers triggers;
        const char* hit; // null: no hit
        float distance;
        Vec3 normal;
    };
    const Case cases[] = {
        {"the rock is nearer than the wall; the ray starts inside Self, which it ignores", Vec3(0), Vec3(0, 0, 1), 100,
         kAllLayers, QueryTriggers::Ignore, "Rock", 4, Vec3(0, 0, -1)},
        {"a trigger is hit only when asked", Vec3(0), Vec3(0, 0, 1), 100, kAllLayers, QueryTriggers::Collide, "Mist",
         1.5f, Vec3(0, 0, -1)},
        {"masked to the wall's layer the rock is looked through", Vec3(0), Vec3(0, 0, 3), 100, 1u << 3,
         QueryTriggers::Ignore, "Wall", 9.5f, Vec3(0, 0, -1)},
        {"too short to reach", Vec3(0), Vec3(0, 0, 1), 3.9f, kAllLayers, QueryTriggers::Ignore, nullptr, 0, Vec3(0)},
        {"the empty mask hits nothing", Vec3(0), Vec3(0, 0, 1), 100, 0, QueryTriggers::Collide, nullptr, 0, Vec3(0)},
        {"from the far side the wall's back face", Vec3(1, 1, 30), Vec3(0, 0, -1), 100, 1u << 3, QueryTriggers::Ignore,
         "Wall", 19.5f, Vec3(0, 0, 1)},
        {"a zero direction hits nothing", Vec3(0), Vec3(0), 100, kAllLayers, QueryTriggers::Ignore, nullptr, 0,
         Vec3(0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        RaycastHit hit;
        const bool any = Physics().Raycast(c.origin, c.dir, c.maxDistance, c.mask, hit, c.triggers);
        ASSERT_EQ(any, c.hit != nullptr);
        if (c.hit)
        {
            EXPECT_EQ(hit.collider->Object().Name(), c.hit);
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
            EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0, 1e-4f);
            EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f);
        }
    }

    RaycastHit hit;
    EXPECT_FALSE(Physics().Linecast(Vec3(0, 0, 0.6f), Vec3(0, 0, 3.9f), kAllLayers, hit));
    ASSERT_TRUE(Physics().Linecast(Vec3(0, 0, 0.6f), Vec3(0, 0, 4.1f), kAllLayers, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Rock");
    EXPECT_FALSE(Physics().Linecast(Vec3(0, 0, 0.6f), Vec3(0, 0, 0.6f), kAllLayers, hit));
}

TEST_F(CollisionTest, LongRaysCrossManyCellsAndStopAtTheWorldsEdge)
{
    CollisionWorld& w = CollisionWorld::Of(world);
    w.SetCellSize(2);
    for (int i = 0; i < 20; ++i)
    {
        Ball("Post" + std::to_string(i), Vec3(float(i) * 7.0f, 0, float(i) * 3.0f), 0.5f);
    }
    Box("Ground", Vec3(0, -1, 0), Vec3(1000, 0.2f, 1000));
    RaycastHit hit;
    // Diagonal through the posts' cells, from beyond the last one: the ray meets Post19 first.
    ASSERT_TRUE(Physics().Raycast(Vec3(140, 0, 60), Vec3(-7, 0, -3), 1e9f, kAllLayers, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Post19");
    // An endless ray that misses everything ends at the grid's edge instead of walking for ever.
    EXPECT_FALSE(
        Physics().Raycast(Vec3(0, 5, 0), Vec3(1, 0, 0.001f), std::numeric_limits<float>::infinity(), kAllLayers));
    // The ground is too big for the cells and lives on the list every query visits.
    ASSERT_TRUE(Physics().Raycast(Vec3(300, 10, 300), Vec3(0, -1, 0), 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Ground");
    EXPECT_NEAR(hit.distance, 10.9f, 1e-4f);
}

TEST_F(CollisionTest, BroadphaseStaysExactWhileThingsMoveToggleAndChangeLayers)
{
    // Small cells, so that movers cross cells and runs of cells every few steps and big shapes sit in many.
    CollisionWorld& w = CollisionWorld::Of(world);
    w.SetCellSize(1.5f);
    std::mt19937 rng(99);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Collider*> all;
    for (int i = 0; i < 150; ++i)
    {
        GameObject& o = world.CreateObject("M" + std::to_string(i));
        o.Xform().SetPosition(Vec3(u(-20, 20), u(-2, 2), u(-20, 20)));
        o.Xform().SetEulerAngles(Vec3(u(0, 90), u(0, 360), 0));
        o.SetLayer(i % 4);
        Collider* c = nullptr;
        if (i % 3 == 0)
        {
            c = &o.AddComponent<SphereCollider>();
            static_cast<SphereCollider*>(c)->radius = u(0.2f, 3);
        }
        else if (i % 3 == 1)
        {
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.radius = u(0.2f, 1);
            cap.height = u(0.5f, 5);
            c = &cap;
        }
        else
        {
            c = &o.AddComponent<BoxCollider>();
            static_cast<BoxCollider*>(c)->size = Vec3(u(0.2f, 6), u(0.2f, 2), u(0.2f, 6));
        }
        c->isTrigger = i % 7 == 0;
        if (i % 2 == 0)
        {
            o.AddComponent<RigidBody>().velocity = Vec3(u(-20, 20), 0, u(-20, 20));
        }
        all.push_back(c);
    }
    std::vector<Collider*> out;
    for (int step = 0; step < 60; ++step)
    {
        StepPhysics(1);
        // Now and then switch a collider off or on, move one by hand, or change a layer.
        Collider* pick = all[static_cast<size_t>(step * 37 % 150)];
        switch (step % 4)
        {
        case 0:
            pick->SetEnabled(!pick->Enabled());
            break;
        case 1:
            pick->Object().SetLayer((pick->Object().Layer() + 1) % 4);
            break;
        case 2:
            pick->Xform().SetPosition(Vec3(u(-20, 20), 0, u(-20, 20)));
            w.SyncTransforms();
            break;
        default:
            break;
        }
        for (int q = 0; q < 20; ++q)
        {
            const Vec3 c(u(-25, 25), u(-3, 3), u(-25, 25));
            const float r = u(0.1f, 6);
            const uint32_t mask = q % 3 == 0 ? kAllLayers : (1u << (q % 4));
            w.OverlapSphere(c, r, mask, out, QueryTriggers::Collide);
            std::vector<Collider*> expected;
            for (Collider* k : all)
            {
                if (k->InWorld() && (mask >> k->Object().Layer() & 1u) && ShapeOverlapsSphere(k->Shape(), c, r))
                {
                    expected.push_back(k);
                }
            }
            std::sort(out.begin(), out.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(out, expected) << "step " << step << " query " << q;
        }
    }
}

TEST_F(CollisionTest, CrowdsRoamingOverNewGroundAllocateNothing)
{
    // A herd registers on a small patch, then walks in a wide front over hundreds of cells no collider was ever
    // listed in, packs into one cell far away (more colliders than any chunk held while loading) and loses a third
    // of its members in one step: what a level of creatures does once it is loaded. Half are moved by their
    // transforms and half by a controller's Move, the two ways a collider changes place; the queries look where
    // the herd is.
    CollisionWorld& w = CollisionWorld::Of(world);
    for (int i = 0; i < 20; ++i)
    {
        Ball("Rock" + std::to_string(i), Vec3(float(i % 5) * 3, 0.5f, float(i / 5) * 3), 0.8f);
    }
    constexpr int kHerd = 200;
    std::vector<GameObject*> herd;
    std::vector<Vec3> home;
    for (int i = 0; i < kHerd; ++i)
    {
        GameObject& o = Make("H" + std::to_string(i), Vec3(float(i % 20), 0.9f, float(i / 20)), 1);
        if (i % 2 == 0)
        {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.radius = 0.45f;
            c.height = 1.8f;
        }
        else
        {
            auto& c = o.AddComponent<CharacterController>();
            c.radius = 0.45f;
            c.height = 1.8f;
        }
        herd.push_back(&o);
        home.push_back(o.Xform().Position());
    }
    StepPhysics(2);
    std::vector<Collider*> found;
    found.reserve(kHerd);
    auto placeAll = [&](const std::function<Vec3(int)>& where)
    {
        for (int i = 0; i < kHerd; ++i)
        {
            const Vec3 to = where(i);
            if (auto* c = herd[i]->GetComponent<CharacterController>())
            {
                w.MoveBy(*c, to - herd[i]->Xform().Position());
            }
            else
            {
                herd[i]->Xform().SetPosition(to);
            }
        }
    };

    alloc_counter::Scope scope;
    size_t metOnTheWay = 0;
    // The front: 20 abreast 9 units apart, so that the herd spans some twenty columns and every step brings rows
    // of fresh cells.
    for (int step = 1; step <= 300; ++step)
    {
        placeAll([&](int i) { return Vec3(float(i % 20) * 9 + float(step) * 1.5f, 0.9f, float(i / 20) * 9); });
        StepPhysics(1);
        metOnTheWay += w.OverlapSphere(herd[0]->Xform().Position(), 2, 1u << 1, found);
    }
    const Vec3 far(-3000, 0.9f, 2500);
    for (int step = 0; step < 30; ++step)
    {
        placeAll([&](int i) { return far + Vec3(float(i % 14) * 0.3f, float(step % 2) * 0.1f, float(i / 14) * 0.3f); });
        StepPhysics(1);
    }
    const size_t packed = w.OverlapSphere(far, 10, 1u << 1, found);
    const bool rayMet = w.Raycast(far + Vec3(-20, 0, 1), Vec3(1, 0, 0), 40, 1u << 1);
    for (int i = 0; i < kHerd; i += 3)
    {
        herd[i]->SetActive(false);
    }
    StepPhysics(2);
    const size_t left = w.OverlapSphere(far, 10, 1u << 1, found);
    EXPECT_EQ(scope.Count(), 0);

    EXPECT_GE(metOnTheWay, 300u) << "the queries on the way found the herd";
    EXPECT_EQ(packed, size_t(kHerd));
    EXPECT_TRUE(rayMet);
    EXPECT_EQ(left, size_t(kHerd - (kHerd + 2) / 3));
}

} // namespace
