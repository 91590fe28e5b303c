#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace
{

class CharacterControllerTest : public ::testing::Test
{
protected:
    /// Starts over in an empty world (for the rows of a case table).
    World& W() { return *_world; }
    void Fresh()
    {
        solids.clear();
        _world.reset();
        _world = std::make_unique<World>();
    }

    CharacterController& Walker(const Vec3& at, int layer = 0)
    {
        GameObject& o = W().CreateObject("Walker");
        o.SetLayer(layer);
        o.Xform().SetPosition(at);
        CharacterController& c = o.AddComponent<CharacterController>();
        c.radius = 0.5f;
        c.height = 2;
        c.skinWidth = 0.02f;
        return c;
    }
    BoxCollider& Wall(const Vec3& at, const Vec3& size, const Vec3& eulerDegrees = Vec3(0), int layer = 0)
    {
        GameObject& o = W().CreateObject("Wall" + std::to_string(++_count));
        o.SetLayer(layer);
        o.Xform().SetPosition(at);
        o.Xform().SetEulerAngles(eulerDegrees);
        BoxCollider& b = o.AddComponent<BoxCollider>();
        b.size = size;
        solids.push_back(&b);
        return b;
    }
    CollisionWorld& Physics()
    {
        CollisionWorld& w = CollisionWorld::Of(W());
        w.SyncTransforms();
        return w;
    }
    /// Deepest overlap of the walker's capsule with any solid collider (≤ 0 means none).
    float WorstPenetration(const CharacterController& c) const
    {
        const WorldShape s = c.Shape();
        float worst = 0;
        for (const Collider* other : solids)
        {
            if (other->InWorld())
            {
                worst =
                    std::max(worst, -CapsuleSeparation(s.SegmentA(), s.SegmentB(), s.radius, other->Shape()).distance);
            }
        }
        return worst;
    }

    std::unique_ptr<World> _world = std::make_unique<World>();
    std::vector<Collider*> solids;
    int _count = 0;
};

TEST_F(CharacterControllerTest, SlidesAlongAWallWithoutLosingTheAlongWallMotion)
{
    // The wall's near face is the plane z = 1; the walker (radius 0.5) stops a skin short of it at z = 0.48.
    Wall(Vec3(0, 0, 1.5f), Vec3(40, 4, 1));
    CharacterController& c = Walker(Vec3(0));
    Physics();
    uint32_t flags = 0;
    for (int i = 0; i < 100; ++i)
    {
        flags |= c.Move(Vec3(0.1f, 0, 0.1f));
        ASSERT_LE(WorstPenetration(c), 0) << "move " << i;
    }
    const Vec3 p = c.Xform().Position();
    EXPECT_NEAR(p.z, 0.48f, 0.01f);
    EXPECT_NEAR(p.x, 10.0f, 0.01f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_EQ(flags, kCollisionSides);
    EXPECT_EQ(c.Move(Vec3(0.1f, 0, 0)), kCollisionNone);
}

TEST_F(CharacterControllerTest, NeverPassesThroughThinWallsAtAnySpeed)
{
    struct Case
    {
        const char* why;
        Vec3 wallAt, wallSize, wallEuler, motion;
    };
    // The walls are long enough that no slide runs off their ends.
    const Case cases[] = {
        {"a paper-thin wall straight ahead, 100 units in one move", Vec3(0, 0, 5), Vec3(4000, 40, 0.01f), Vec3(0),
         Vec3(0, 0, 100)},
        {"the same wall met at a steep angle", Vec3(0, 0, 5), Vec3(4000, 40, 0.01f), Vec3(0), Vec3(30, 0, 200)},
        {"a thin wall turned 45 degrees, 500 units in one move", Vec3(0, 0, 5), Vec3(4000, 40, 0.01f), Vec3(0, 45, 0),
         Vec3(0, 0, 500)},
        {"a thin wall leaning over the walker", Vec3(0, 0, 3), Vec3(4000, 4000, 0.01f), Vec3(30, 10, 0),
         Vec3(1, 2, 300)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.why);
        Fresh();
        BoxCollider& wall = Wall(k.wallAt, k.wallSize, k.wallEuler);
        CharacterController& c = Walker(Vec3(0));
        Physics();
        const uint32_t flags = c.Move(k.motion);
        EXPECT_NE(flags, kCollisionNone);
        EXPECT_LE(WorstPenetration(c), 0);
        // The walker starts on the wall's near side and must still be there, no farther than its
        // capsule's reach (radius plus half its core, when the wall leans) and a skin.
        const Vec3 normal = wall.Xform().Rotation() * kForward;
        const float side = glm::dot(c.Xform().Position() - k.wallAt, normal);
        EXPECT_LT(side, -0.5f);
        EXPECT_GT(side, -0.5f - 0.5f - 0.1f);
    }
}

TEST_F(CharacterControllerTest, GoesAroundAThinPostItMeetsOffCentre)
{
    // The post stands at x = 0.45, so the walker's side (x = 0.5) catches it and is pushed off to -x.
    Wall(Vec3(0.45f, 0, 5), Vec3(0.05f, 4, 0.05f));
    CharacterController& c = Walker(Vec3(0));
    Physics();
    EXPECT_EQ(c.Move(Vec3(0, 0, 1000)), kCollisionSides);
    EXPECT_LE(WorstPenetration(c), 0);
    const Vec3 p = c.Xform().Position();
    EXPECT_GT(p.z, 5);
    EXPECT_LT(p.x, 0.425f - 0.5f);
}

TEST_F(CharacterControllerTest, StopsInACornerAndStaysOut)
{
    Wall(Vec3(2.5f, 0, 0), Vec3(1, 4, 40));
    Wall(Vec3(0, 0, 2.5f), Vec3(40, 4, 1));
    CharacterController& c = Walker(Vec3(0));
    Physics();
    // Once in one long move, then pressed into the corner a hundred times more.
    c.Move(Vec3(20, 0, 20));
    for (int i = 0; i < 100; ++i)
    {
        c.Move(Vec3(0.3f, 0, 0.25f));
        ASSERT_LE(WorstPenetration(c), 0) << "move " << i;
    }
    const Vec3 p = c.Xform().Position();
    EXPECT_NEAR(p.x, 1.48f, 0.01f);
    EXPECT_NEAR(p.z, 1.48f, 0.01f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, StepsOutOfAnOverlapAndLandsOnTheGround)
{
    // Spawned half inside a crate: even a zero move pushes it out the short way (toward -x).
    Wall(Vec3(0.6f, 0, 0), Vec3(1, 1, 1));
    Wall(Vec3(0, -2, 0), Vec3(20, 1, 20));
    CharacterController& c = Walker(Vec3(0));
    Physics();
    c.Move(Vec3(0));
    EXPECT_LE(WorstPenetration(c), 0);
    EXPECT_NEAR(c.Xform().Position().x, 0.6f - 0.5f - 0.5f, 1e-3f);

    // Falling onto the ground (top at y = -1.5; the capsule's bottom is 1 below its centre) grounds it.
    EXPECT_EQ(c.Move(Vec3(0, -5, 0)), kCollisionBelow);
    EXPECT_TRUE(c.IsGrounded());
    EXPECT_NEAR(c.Xform().Position().y, -0.5f + 0.02f, 1e-3f);
}

TEST_F(CharacterControllerTest, PassesWhatDoesNotBlockIt)
{
    struct Case
    {
        const char* why;
        bool trigger;
        int layer;
        bool child;
    };
    const Case cases[] = {
        {"a trigger", true, 0, false},
        {"a layer set not to collide with the walker's", false, 5, false},
        {"a collider on the walker's own child", false, 0, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.why);
        Fresh();
        CollisionWorld::Of(W()).SetLayerCollision(5, 0, false);
        CharacterController& c = Walker(Vec3(0));
        GameObject& o = W().CreateObject("Block", k.child ? &c.Object() : nullptr);
        o.SetLayer(k.layer);
        o.Xform().SetPosition(Vec3(0, 0, 3));
        BoxCollider& b = o.AddComponent<BoxCollider>();
        b.size = Vec3(4, 4, 1);
        b.isTrigger = k.trigger;
        Physics();
        EXPECT_EQ(c.Move(Vec3(0, 0, 6)), kCollisionNone);
        EXPECT_NEAR(c.Xform().Position().z, 6.0f, 1e-4f);
    }
}

TEST_F(CharacterControllerTest, OtherControllersBlockAndADisabledOneIsGone)
{
    CharacterController& a = Walker(Vec3(0));
    CharacterController& b = Walker(Vec3(0, 0, 3));
    Physics();
    a.Move(Vec3(0, 0, 5));
    EXPECT_NEAR(a.Xform().Position().z, 3 - 1 - 0.02f, 1e-3f);

    b.SetEnabled(false);
    EXPECT_FALSE(Physics().CheckSphere(Vec3(0, 0, 3), 0.1f, kAllLayers));
    EXPECT_EQ(b.Move(Vec3(5, 0, 0)), kCollisionNone);
    EXPECT_EQ(b.Xform().Position(), Vec3(0, 0, 3));
    a.Move(Vec3(0, 0, 5));
    EXPECT_NEAR(a.Xform().Position().z, 6.98f, 1e-3f);
}

TEST_F(CharacterControllerTest, RandomWalksNeverEndInsideAnything)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1, 1);
    // A yard of crates, posts and thin panels at random angles, boxed in by four walls.
    for (int i = 0; i < 40; ++i)
    {
        const Vec3 at(u(rng) * 14, u(rng) * 0.5f, u(rng) * 14);
        const Vec3 size(0.02f + std::abs(u(rng)) * 3, 1 + std::abs(u(rng)) * 2, 0.02f + std::abs(u(rng)) * 3);
        if (glm::length(at) > 2)
        {
            Wall(at, size, Vec3(u(rng) * 20, u(rng) * 180, u(rng) * 20));
        }
    }
    for (int i = 0; i < 10; ++i)
    {
        GameObject& o = W().CreateObject("Post");
        o.Xform().SetPosition(Vec3(u(rng) * 14, 0, u(rng) * 14));
        if (glm::length(o.Xform().Position()) < 2)
        {
            continue;
        }
        CapsuleCollider& p = o.AddComponent<CapsuleCollider>();
        p.radius = 0.2f + std::abs(u(rng));
        p.height = 3;
        p.axis = i % 2 ? CapsuleAxis::Y : CapsuleAxis::X;
        solids.push_back(&p);
    }
    Wall(Vec3(16, 0, 0), Vec3(1, 10, 34));
    Wall(Vec3(-16, 0, 0), Vec3(1, 10, 34));
    Wall(Vec3(0, 0, 16), Vec3(34, 10, 1));
    Wall(Vec3(0, 0, -16), Vec3(34, 10, 1));
    Wall(Vec3(0, -3.5f, 0), Vec3(34, 1, 34));
    Wall(Vec3(0, 3.5f, 0), Vec3(34, 1, 34));
    CharacterController& c = Walker(Vec3(0));
    Physics();
    for (int i = 0; i < 3000; ++i)
    {
        const float len = i % 50 == 0 ? 40.0f : std::abs(u(rng)) * 1.5f;
        const Vec3 dir = glm::normalize(Vec3(u(rng), u(rng) * 0.2f, u(rng)) + Vec3(0, 0, 1e-3f));
        c.Move(dir * len);
        ASSERT_LE(WorstPenetration(c), 1e-4f) << "move " << i;
        const Vec3 p = c.Xform().Position();
        ASSERT_TRUE(std::abs(p.x) < 15.5f && std::abs(p.z) < 15.5f) << "left the yard at move " << i;
    }
}

TEST_F(CharacterControllerTest, WalkingOnOverNewGroundAllocatesNothing)
{
    // Posts stand about the start on a ground far wider than the walk. The walker first roams among them, which
    // warms its own scratch, then heads out over ground no collider has ever been listed on: moves must take
    // what they need from what the world set aside while loading.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    Wall(Vec3(0, -1.5f, 0), Vec3(4000, 1, 4000));
    for (int i = 0; i < 60; ++i)
    {
        GameObject& o = W().CreateObject("Post");
        o.Xform().SetPosition(Vec3(u(rng) * 30, 0, u(rng) * 30));
        if (glm::length(o.Xform().Position()) > 2)
        {
            o.AddComponent<CapsuleCollider>().radius = 0.3f + 0.3f * std::abs(u(rng));
        }
    }
    CharacterController& c = Walker(Vec3(0, -0.5f + 0.02f, 0));
    Physics();
    auto walk = [&](int moves, const Vec3& heading)
    {
        Vec3 dir = heading;
        for (int i = 0; i < moves; ++i)
        {
            if (i % 20 == 0)
            {
                dir = glm::normalize(heading + Vec3(u(rng), 0, u(rng)));
            }
            c.Move(dir * 0.4f + Vec3(0, -0.05f, 0));
        }
    };
    walk(600, Vec3(0));
    c.Xform().SetPosition(Vec3(40, c.Xform().Position().y, 0));
    Physics();
    alloc_counter::Scope moves;
    walk(1500, Vec3(1.5f, 0, 0));
    EXPECT_EQ(moves.Count(), 0);
    // It did cover new ground, on its feet.
    EXPECT_GT(c.Xform().Position().x, 400);
    EXPECT_TRUE(c.IsGrounded());
}

} // namespace
