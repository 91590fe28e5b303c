// Random scenes built both in our collision world and in Bullet's, which serves as the oracle: sphere overlaps,
// ray casts and line casts must find the same colliders at the same distances. Cases that sit within a hair of a
// surface (a sphere just touching, a ray just grazing) may go either way in either library and are skipped.
//
// Two facts about the oracle shape the tolerances. Bullet's default ray-versus-convex caster reports hits off the
// faces of some rotated boxes, so rays use its GJK caster; that caster misses boxes without a collision margin, so
// the ray oracle keeps Bullet's default box margin, which rounds edges and corners by up to 0.03. Sphere overlaps
// use exact sharp boxes (Bullet has an analytic sphere-box test).

#include "platform/core/world.h"
#include "platform/physics/collision_world.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace platform;

namespace
{

constexpr float kHair = 1e-3f;

/// How far the ray oracle's surface may lie from ours: its GJK caster stops about 1e-3 short, and its boxes are
/// rounded by their margin.
float RaySurfaceTolerance(const WorldShape& s) { return s.kind == ShapeKind::Box ? 0.03f : 2e-3f; }

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }

Vec3 Ours(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

btMatrix3x3 BtBasis(const Vec3& x, const Vec3& y, const Vec3& z)
{
    // Rows of the matrix; the columns are the shape's axes.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

/// Bullet's convex shape for one of ours, and its pose.
std::unique_ptr<btConvexShape> BulletShape(const WorldShape& s, bool sharpBoxes, btTransform& pose)
{
    pose.setIdentity();
    pose.setOrigin(Bt(s.center));
    switch (s.kind)
    {
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule:
    {
        // Bullet's capsule stands along its local Y; give it a frame whose Y is our axis.
        const Vec3 y = s.axis;
        const Vec3 x = glm::normalize(glm::cross(y, std::abs(y.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1)));
        const Vec3 z = glm::cross(x, y);
        pose.setBasis(BtBasis(x, y, z));
        return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfLength);
    }
    case ShapeKind::Box:
    {
        pose.setBasis(BtBasis(s.basis[0], s.basis[1], s.basis[2]));
        auto box = std::make_unique<btBoxShape>(Bt(s.halfExtents));
        if (sharpBoxes)
        {
            box->setMargin(0);
        }
        return box;
    }
    }
    return nullptr;
}

/// Bullet's side of the scene: one collision object per collider, its user index the collider's number.
class Oracle
{
public:
    explicit Oracle(bool sharpBoxes)
        : _sharpBoxes(sharpBoxes), _dispatcher(&_config), _world(&_dispatcher, &_broadphase, &_config)
    {
    }
    ~Oracle()
    {
        for (auto& o : _objects)
        {
            _world.removeCollisionObject(o.get());
        }
    }

    void Add(const WorldShape& s, int index)
    {
        btTransform pose;
        std::unique_ptr<btCollisionShape> shape = BulletShape(s, _sharpBoxes, pose);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(pose);
        object->setUserIndex(index);
        _world.addCollisionObject(object.get());
        _shapes.push_back(std::move(shape));
        _objects.push_back(std::move(object));
    }

    std::set<int> OverlapSphere(const Vec3& center, float radius)
    {
        struct Collect : btCollisionWorld::ContactResultCallback
        {
            std::set<int> found;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                     const btCollisionObjectWrapper* b, int, int) override
            {
                if (cp.getDistance() <= 0)
                {
                    found.insert(b->getCollisionObject()->getUserIndex() >= 0
                                     ? b->getCollisionObject()->getUserIndex()
                                     : a->getCollisionObject()->getUserIndex());
                }
                return 0;
            }
        } collect;
        btSphereShape ball(radius);
        btCollisionObject probe;
        probe.setCollisionShape(&ball);
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin(Bt(center));
        probe.setWorldTransform(pose);
        probe.setUserIndex(-1);
        _world.contactTest(&probe, collect);
        return collect.found;
    }

    /// Index of the first collider on from → to and the distance to it, or -1.
    int Cast(const Vec3& from, const Vec3& to, float& distance)
    {
        btCollisionWorld::ClosestRayResultCallback hit(Bt(from), Bt(to));
        hit.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        _world.rayTest(Bt(from), Bt(to), hit);
        if (!hit.hasHit())
        {
            return -1;
        }
        distance = glm::length(Ours(hit.m_hitPointWorld) - from);
        return hit.m_collisionObject->getUserIndex();
    }

private:
    bool _sharpBoxes;
    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btCollisionWorld _world;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btCollisionObject>> _objects;
};

class CollisionBulletTest : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        std::mt19937 rng(20240611);
        auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        CollisionWorld::Of(world).SetCellSize(GetParam());
        for (int i = 0; i < 90; ++i)
        {
            GameObject& o = world.CreateObject("C" + std::to_string(i));
            o.Xform().SetPosition(Vec3(u(-15, 15), u(-3, 3), u(-15, 15)));
            o.Xform().SetEulerAngles(Vec3(u(0, 360), u(0, 360), u(0, 360)));
            Collider* c = nullptr;
            switch (i % 3)
            {
            case 0:
                c = &o.AddComponent<SphereCollider>();
                static_cast<SphereCollider*>(c)->radius = u(0.2f, 2);
                break;
            case 1:
            {
                auto& cap = o.AddComponent<CapsuleCollider>();
                cap.radius = u(0.2f, 1);
                cap.height = u(2 * cap.radius + 0.1f, 6);
                cap.axis = static_cast<CapsuleAxis>(i % 9 / 3);
                c = &cap;
                break;
            }
            default:
                c = &o.AddComponent<BoxCollider>();
                static_cast<BoxCollider*>(c)->size = Vec3(u(0.2f, 4), u(0.2f, 4), u(0.2f, 4));
                break;
            }
            c->center = Vec3(u(-0.5f, 0.5f), u(-0.5f, 0.5f), u(-0.5f, 0.5f));
            colliders.push_back(c);
        }
        CollisionWorld::Of(world).SyncTransforms();
        for (size_t i = 0; i < colliders.size(); ++i)
        {
            index[colliders[i]] = static_cast<int>(i);
            sharp.Add(colliders[i]->Shape(), static_cast<int>(i));
            rounded.Add(colliders[i]->Shape(), static_cast<int>(i));
        }
        queries = std::mt19937(7);
    }

    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(queries); }
    Vec3 Point() { return Vec3(U(-18, 18), U(-5, 5), U(-18, 18)); }
    Vec3 Direction()
    {
        for (;;)
        {
            const Vec3 d(U(-1, 1), U(-1, 1), U(-1, 1));
            if (glm::length(d) > 0.1f)
            {
                return glm::normalize(d);
            }
        }
    }
    /// A ray may start only clearly outside everything: at a surface the libraries disagree on what counts.
    bool NearOrInsideAny(const Vec3& p) { return CollisionWorld::Of(world).CheckSphere(p, 0.05f, kAllLayers); }

    /// Compares one cast from → to; returns false for a case within a hair of a surface that was skipped.
    bool CompareCast(const Vec3& from, const Vec3& to, RaycastHit& ours, bool hit)
    {
        float theirDistance = 0;
        const int theirs = rounded.Cast(from, to, theirDistance);
        const int mine = hit ? index.at(ours.collider) : -1;
        auto shapeOf = [&](int k) { return colliders[static_cast<size_t>(k)]->Shape(); };
        auto grazes = [&](int k)
        {
            const WorldShape s = shapeOf(k);
            return std::abs(CapsuleSeparation(from, to, 0, s).distance) < RaySurfaceTolerance(s);
        };
        if (mine != theirs)
        {
            // A ray through the seam of two colliders may name either; one that only grazes may miss in either.
            const bool tie = mine >= 0 && theirs >= 0 && std::abs(ours.distance - theirDistance) < 0.05f;
            const bool graze = (mine >= 0 && grazes(mine)) || (theirs >= 0 && grazes(theirs));
            EXPECT_TRUE(tie || graze) << "ours " << mine << " theirs " << theirs << " from " << from.x << "," << from.y
                                      << "," << from.z << " to " << to.x << "," << to.y << "," << to.z;
            ++skipped;
            return false;
        }
        if (mine >= 0)
        {
            const WorldShape s = shapeOf(mine);
            // Our hit lies on our surface, and the oracle's differs from it only along the surface normal by its
            // own precision.
            EXPECT_NEAR(CapsuleSeparation(ours.point, ours.point, 0, s).distance, 0, 1e-4f);
            const float facing = glm::dot(glm::normalize(to - from), ours.normal);
            EXPECT_LT(facing, 1e-4f) << "the normal faces the ray";
            const float along = std::abs(facing);
            EXPECT_LE(std::abs(ours.distance - theirDistance) * along, RaySurfaceTolerance(s))
                << "ours " << ours.distance << " theirs " << theirDistance;
        }
        return true;
    }

    World world;
    std::vector<Collider*> colliders;
    std::map<const Collider*, int> index;
    Oracle sharp{true};
    Oracle rounded{false};
    std::mt19937 queries;
    int skipped = 0;
};

TEST_P(CollisionBulletTest, SphereOverlapsFindTheSameColliders)
{
    std::vector<Collider*> out;
    int compared = 0;
    int nonEmpty = 0;
    for (int q = 0; q < 400; ++q)
    {
        const Vec3 c = Point();
        const float r = U(0.1f, 4);
        std::set<int> mine;
        CollisionWorld::Of(world).OverlapSphere(c, r, kAllLayers, out);
        for (Collider* col : out)
        {
            mine.insert(index.at(col));
        }
        std::set<int> theirs = sharp.OverlapSphere(c, r);
        // Leave out the colliders that a hair more or less radius would flip.
        for (size_t k = 0; k < colliders.size(); ++k)
        {
            const WorldShape s = colliders[k]->Shape();
            if (ShapeOverlapsSphere(s, c, r + kHair) != ShapeOverlapsSphere(s, c, r - kHair))
            {
                mine.erase(static_cast<int>(k));
                theirs.erase(static_cast<int>(k));
            }
        }
        EXPECT_EQ(mine, theirs) << "query " << q;
        ++compared;
        nonEmpty += mine.empty() ? 0 : 1;
    }
    // The scene is dense enough that most queries find something: the comparison is not of empty sets.
    EXPECT_GT(nonEmpty, compared / 2);
}

TEST_P(CollisionBulletTest, RayCastsHitTheSameColliderAtTheSameDistance)
{
    int hits = 0;
    int compared = 0;
    for (int q = 0; q < 600; ++q)
    {
        const Vec3 from = Point();
        if (NearOrInsideAny(from))
        {
            continue;
        }
        const Vec3 dir = Direction();
        const float length = U(0.5f, 30);
        RaycastHit hit;
        const bool any = CollisionWorld::Of(world).Raycast(from, dir, length, kAllLayers, hit);
        if (CompareCast(from, from + dir * length, hit, any))
        {
            ++compared;
            hits += any ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(hits, 100);
    // Near-misses and seams are the exception, not what most comparisons were skipped for.
    EXPECT_LT(skipped, compared / 20);
}

TEST_P(CollisionBulletTest, LineCastsHitTheSameColliderAtTheSameDistance)
{
    int hits = 0;
    int compared = 0;
    for (int q = 0; q < 600; ++q)
    {
        const Vec3 from = Point();
        const Vec3 to = Point();
        if (NearOrInsideAny(from))
        {
            continue;
        }
        RaycastHit hit;
        const bool any = CollisionWorld::Of(world).Linecast(from, to, kAllLayers, hit);
        if (CompareCast(from, to, hit, any))
        {
            ++compared;
            hits += any ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(hits, 100);
    // Near-misses and seams are the exception, not what most comparisons were skipped for.
    EXPECT_LT(skipped, compared / 20);
}

/// Bullet's signed distance between two shapes with sharp boxes: GJK's gap when apart, EPA's depth in overlap.
bool BulletSeparation(const WorldShape& a, const WorldShape& b, float& distance)
{
    btTransform ta;
    btTransform tb;
    std::unique_ptr<btConvexShape> sa = BulletShape(a, true, ta);
    std::unique_ptr<btConvexShape> sb = BulletShape(b, true, tb);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(sa.get(), sb.get(), &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    distance = result.m_distance;
    return result.m_hasResult;
}

TEST(CollisionPairTest, SeparationOfEveryPairAgreesWithGjkAndEpa)
{
    // Pairs of every kind, posed at random near each other: gap and depth against Bullet's GJK and EPA, and the
    // points on the surfaces they claim to be on.
    std::mt19937 rng(31337);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto make = [&](int kind)
    {
        WorldShape s;
        s.center = Vec3(u(-2, 2), u(-2, 2), u(-2, 2));
        const Quat q = EulerDegrees(Vec3(u(0, 360), u(0, 360), u(0, 360)));
        if (kind == 0)
        {
            s.kind = ShapeKind::Sphere;
            s.radius = u(0.2f, 1.5f);
        }
        else if (kind == 1)
        {
            s.kind = ShapeKind::Capsule;
            s.radius = u(0.2f, 1);
            s.halfLength = u(0.1f, 1.5f);
            s.axis = q * Vec3(0, 1, 0);
        }
        else
        {
            s.kind = ShapeKind::Box;
            s.basis = glm::mat3_cast(q);
            s.halfExtents = Vec3(u(0.1f, 1.5f), u(0.1f, 1.5f), u(0.1f, 1.5f));
        }
        return s;
    };
    auto onSurface = [](const Vec3& p, const WorldShape& s)
    { return std::abs(CapsuleSeparation(p, p, 0, s).distance) < 2e-3f; };
    int apart = 0;
    int overlapping = 0;
    for (int i = 0; i < 3000; ++i)
    {
        SCOPED_TRACE(i);
        const WorldShape a = make(i % 3);
        const WorldShape b = make(i / 3 % 3);
        const Separation ours = ShapeSeparation(a, b);

        float theirs = 0;
        ASSERT_TRUE(BulletSeparation(a, b, theirs));

        EXPECT_EQ(ShapesOverlap(a, b), ours.distance <= 0);
        EXPECT_NEAR(glm::length(ours.normal), 1, 1e-4f);
        EXPECT_NEAR(glm::dot(ours.pointA - ours.pointB, ours.normal), ours.distance, 2e-3f);
        EXPECT_TRUE(onSurface(ours.pointA, a) && onSurface(ours.pointB, b));
        if (ours.distance > kHair && theirs > kHair)
        {
            // Apart: the same gap, and the points are the nearest ones.
            EXPECT_NEAR(ours.distance, theirs, 2e-3f);
            EXPECT_NEAR(glm::length(ours.pointA - ours.pointB), ours.distance, 2e-3f);
            ++apart;
        }
        else if (ours.distance < -0.01f && theirs < -0.01f)
        {
            // Overlapping: the same smallest push.
            EXPECT_NEAR(ours.distance, theirs, 0.01f);
            // Moving a by the push leaves the pair just touching.
            WorldShape moved = a;
            moved.center -= ours.normal * ours.distance;
            EXPECT_NEAR(ShapeSeparation(moved, b).distance, 0, 2e-3f);
            ++overlapping;
        }
        else
        {
            // Only grazing contacts may read either way.
            EXPECT_LT(std::min(std::abs(ours.distance), std::abs(theirs)), 0.01f) << ours.distance << " " << theirs;
        }
    }
    EXPECT_GT(apart, 500);
    EXPECT_GT(overlapping, 500);
}

WorldShape Sphere(const Vec3& at, float radius)
{
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = at;
    s.radius = radius;
    return s;
}

WorldShape Capsule(const Vec3& at, float radius, float halfLength, const Vec3& axis)
{
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = at;
    s.radius = radius;
    s.halfLength = halfLength;
    s.axis = axis;
    return s;
}

WorldShape Box(const Vec3& at, const Vec3& half, const glm::mat3& basis)
{
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = at;
    s.halfExtents = half;
    s.basis = basis;
    return s;
}

/// Shapes for the pair tests, drawn from one generator.
class ShapeMaker
{
public:
    explicit ShapeMaker(uint32_t seed) : _rng(seed) {}

    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_rng); }
    /// A value of either sign whose size is spread evenly over the decades from 10^lo to 10^hi.
    float Tiny(float lo, float hi) { return (U(0, 1) < 0.5f ? -1.0f : 1.0f) * std::pow(10.0f, U(lo, hi)); }
    Vec3 Point(float reach) { return Vec3(U(-reach, reach), U(-reach, reach), U(-reach, reach)); }
    Quat Turn() { return EulerDegrees(Vec3(U(0, 360), U(0, 360), U(0, 360))); }
    Vec3 Direction() { return Turn() * Vec3(0, 1, 0); }

    /// Any kind, any pose, within `reach` of the origin.
    WorldShape Any(int kind, float reach)
    {
        const Vec3 at = Point(reach);
        if (kind == 0)
        {
            return Sphere(at, U(0.2f, 1.5f));
        }
        if (kind == 1)
        {
            return Capsule(at, U(0.2f, 1), U(0.1f, 1.5f), Direction());
        }
        return Box(at, Vec3(U(0.1f, 1.5f), U(0.1f, 1.5f), U(0.1f, 1.5f)), glm::mat3_cast(Turn()));
    }

private:
    std::mt19937 _rng;
};

struct ShapePair
{
    WorldShape a, b;
};

/// The largest coordinate of the pair: what float rounding scales with.
float Reach(const ShapePair& p)
{
    const Vec3 m = glm::max(glm::abs(p.a.center), glm::abs(p.b.center));
    return std::max({m.x, m.y, m.z});
}

/// Moves a by normal × depth and returns how far apart Bullet finds the pair then.
float GapAfterPush(const ShapePair& p, const Separation& s)
{
    WorldShape moved = p.a;
    moved.center -= s.normal * s.distance;
    float after = 0;
    EXPECT_TRUE(BulletSeparation(moved, p.b, after));
    return after;
}

TEST(CollisionPairTest, PushingTheFirstShapeOutByTheReportedDepthSeparatesThePair)
{
    // The push is what the character controller moves by, so a wrong direction leaves it inside. Besides random
    // poses, the families where rounding decides the direction: cores that meet (the segment nearest points carry
    // rounding of the coordinates' size), points a hair from a box, cores through small boxes, poses far from the
    // origin and boxes thin as paper.
    ShapeMaker m(4242);
    struct Family
    {
        const char* why;
        std::function<ShapePair()> make;
    };
    const Family families[] = {
        {"any two shapes posed near each other",
         [&]
         {
             const int kinds = static_cast<int>(m.U(0, 9));
             return ShapePair{m.Any(kinds % 3, 2), m.Any(kinds / 3, 2)};
         }},
        {"capsule or ball cores that cross or all but meet, a few units out",
         [&]
         {
             // A point on a's core, and b's core (a point for a ball) through it, off by a hair along the common
             // perpendicular; now and then the cores run almost side by side.
             const bool aBall = m.U(0, 1) < 0.2f;
             const bool bBall = m.U(0, 1) < 0.2f;
             WorldShape a = aBall ? Sphere(m.Point(5), m.U(0.1f, 2.5f))
                                  : Capsule(m.Point(5), m.U(0.1f, 2.5f), m.U(0.1f, 2.5f), m.Direction());
             const Vec3 axis = m.U(0, 1) < 0.2f ? glm::normalize(a.axis + m.Point(1e-3f)) : m.Direction();
             WorldShape b =
                 bBall ? Sphere(Vec3(0), m.U(0.1f, 2.5f)) : Capsule(Vec3(0), m.U(0.1f, 2.5f), m.U(0.1f, 2.5f), axis);
             const Vec3 meet = a.center + a.axis * (a.halfLength * m.U(-1, 1));
             Vec3 across = glm::cross(a.axis, b.axis);
             across = glm::dot(across, across) > 1e-8f ? glm::normalize(across) : m.Direction();
             const float off = m.U(0, 1) < 0.2f ? 0.0f : m.Tiny(-8, -3);
             b.center = meet - b.axis * (b.halfLength * m.U(-1, 1)) + across * off;
             return m.U(0, 1) < 0.5f ? ShapePair{a, b} : ShapePair{b, a};
         }},
        {"a ball whose centre is within 1e-5 of a box's surface",
         [&]
         {
             WorldShape box = m.Any(2, 5);
             // A point on a face, an edge or a corner, then a hair in or out along the way out.
             Vec3 local = m.Point(1) * box.halfExtents;
             Vec3 out{0};
             const int pinned = static_cast<int>(m.U(1, 4));
             for (int k = 0; k < pinned; ++k)
             {
                 const int i = static_cast<int>(m.U(0, 3));
                 const float side = m.U(0, 1) < 0.5f ? -1.0f : 1.0f;
                 local[i] = side * box.halfExtents[i];
                 out[i] = side;
             }
             const Vec3 at = box.center + box.basis * (local + glm::normalize(out) * m.Tiny(-8, -5));
             const WorldShape ball = Sphere(at, m.U(0.1f, 2));
             return m.U(0, 1) < 0.5f ? ShapePair{ball, box} : ShapePair{box, ball};
         }},
        {"an oblique capsule whose core runs through a small box",
         [&]
         {
             WorldShape box =
                 Box(m.Point(5), Vec3(m.U(0.05f, 1), m.U(0.05f, 1), m.U(0.05f, 1)), glm::mat3_cast(m.Turn()));
             const WorldShape cap = Capsule(box.center + m.Point(1e-6f), m.U(0.1f, 2.5f), m.U(0.5f, 3), m.Direction());
             return m.U(0, 1) < 0.5f ? ShapePair{cap, box} : ShapePair{box, cap};
         }},
        {"shapes hundreds of units from the origin",
         [&]
         {
             const int kinds = static_cast<int>(m.U(0, 9));
             ShapePair p{m.Any(kinds % 3, 2), m.Any(kinds / 3, 2)};
             const Vec3 far = m.Direction() * m.U(100, 500);
             p.a.center += far;
             p.b.center += far;
             return p;
         }},
        {"paper-thin boxes against every kind",
         [&]
         {
             WorldShape thin = m.Any(2, 1);
             thin.halfExtents[static_cast<int>(m.U(0, 3))] = m.U(1e-3f, 1e-2f);
             WorldShape other = m.Any(static_cast<int>(m.U(0, 3)), 1);
             if (other.kind == ShapeKind::Box && m.U(0, 1) < 0.5f)
             {
                 other.halfExtents[static_cast<int>(m.U(0, 3))] = m.U(1e-3f, 1e-2f);
             }
             return m.U(0, 1) < 0.5f ? ShapePair{thin, other} : ShapePair{other, thin};
         }},
    };
    for (const Family& f : families)
    {
        SCOPED_TRACE(f.why);
        int overlapping = 0;
        int leftInside = 0;
        float worst = 0;
        for (int i = 0; i < 5000; ++i)
        {
            const ShapePair p = f.make();
            const Separation s = ShapeSeparation(p.a, p.b);
            if (s.distance >= 0)
            {
                continue;
            }
            ++overlapping;
            // Rounding of a float coordinate grows with its size: the pair may be left touching by that much.
            const float tolerance = 2e-3f + 1e-5f * Reach(p);
            const float after = GapAfterPush(p, s);
            leftInside += after < -tolerance ? 1 : 0;
            worst = std::min(worst, after);
        }
        EXPECT_EQ(leftInside, 0) << "of " << overlapping << " overlapping pairs; the deepest left " << worst;
        // Enough overlapping pairs in every family that the property is not checked on a handful.
        EXPECT_GT(overlapping, 1000);
    }
}

TEST(CollisionPairTest, PushesOutOfTheWorstCasesFoundSeparateThePair)
{
    // The box's turn is one under which the core through its centre was read as outside; the second capsule sits
    // where its core meets the first one's to the last bit, where the old threshold took rounding for a direction.
    Quat turn;
    turn.w = 0.478489637f;
    turn.x = 0.664954007f;
    turn.y = -0.154915273f;
    turn.z = 0.552164018f;
    const Vec3 boxAt(-2.55029011f, 1.2599566f, -2.89659286f);
    struct Case
    {
        const char* why;
        ShapePair pair;
    };
    const Case cases[] = {
        {"a capsule's core through a box's centre, once read as passing 2e-4 beside it",
         {Capsule(boxAt, 2.26892829f, 2.01310658f, glm::normalize(Vec3(-0.9244f, 0.0529f, -0.3776f))),
          Box(boxAt, Vec3(0.8187f, 0.3610f, 0.4619f), glm::mat3_cast(turn))}},
        {"two capsule cores that cross, once pushed along a direction made of rounding",
         {Capsule(Vec3(-2.05838966f, 0.0270449147f, 2.88914442f), 2.3739f, 2.2132f,
                  glm::normalize(Vec3(0.4432f, -0.1959f, -0.8748f))),
          Capsule(Vec3(-1.09096324f, -0.400514126f, 0.979791403f), 0.1290f, 0.3378f,
                  glm::normalize(Vec3(0.9198f, 0.2543f, 0.2990f)))}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const Separation s = ShapeSeparation(c.pair.a, c.pair.b);
        float theirs = 0;
        ASSERT_TRUE(BulletSeparation(c.pair.a, c.pair.b, theirs));
        EXPECT_NEAR(s.distance, theirs, 0.01f);
        EXPECT_GE(GapAfterPush(c.pair, s), -2e-3f);
    }
}

// Cells much smaller and much larger than the shapes: the broadphase must not change any answer.
INSTANTIATE_TEST_SUITE_P(CellSizes, CollisionBulletTest, ::testing::Values(0.75f, 4.0f, 50.0f));

} // namespace
