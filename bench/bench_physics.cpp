// The collision world against Bullet, its peer, and against a brute uniform grid, the floor of what a grid with
// analytic tests can do: 2,000 static capsules over a 400 × 400 area, the queries a frame of 500 creatures makes,
// a character's move, and the trigger work of one physics step with 500 moving bodies.

#include "physics_floor.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "support/alloc_counter.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace platform;
using physics_bench::BruteGrid;

namespace
{
// With the area below this gives one capsule per 80 square units (160,000 / 2,000), which sets how
// much work a query finds.
constexpr int kCapsules = 2000;
constexpr float kHalfArea = 200;
constexpr int kCreatures = 500;
constexpr float kOverlapRadius = 10;
constexpr float kCapsuleRadius = 0.5f;
constexpr float kCapsuleHeight = 2;

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }

/// The same scene three ways: our world, Bullet's, and the brute grid.
struct Scene
{
    // Probe k and direction k belong together: the ray benchmarks read both with one index, so the
    // variants cast the same rays.
    std::vector<Vec3> capsules;
    std::vector<Vec3> probes;
    std::vector<Vec3> directions;

    World world;
    CollisionWorld* ours = nullptr;

    // The order of these members matters. The dispatcher keeps a pointer to config and the
    // collision world keeps pointers to all three, so they must be built before it and, as members
    // die in reverse order, outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld bullet{&dispatcher, &broadphase, &config};
    // Bullet's capsule height is the distance between the centres of its end spheres, not the full
    // height: 2 - 2 * 0.5 = 1 here, for a capsule 2 units tall.
    btCapsuleShape capsuleShape{kCapsuleRadius, kCapsuleHeight - 2 * kCapsuleRadius};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    Scene()
    {
        // A fixed seed, so that runs of the same build measure the same layout and the same
        // queries.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> u(-kHalfArea, kHalfArea);
        std::uniform_real_distribution<float> angle(0, 6.2831853f);
        for (int i = 0; i < kCapsules; ++i)
        {
            capsules.emplace_back(u(rng), 1, u(rng));
        }
        // The count must stay a power of two and match the masks in the benchmarks: `& 4095` wraps
        // an index only because there are 4,096 entries.
        for (int i = 0; i < 4096; ++i)
        {
            probes.emplace_back(u(rng), 1, u(rng));
            const float a = angle(rng);
            // A horizontal unit vector, so that direction times length is a ray of exactly that
            // length.
            directions.emplace_back(std::cos(a), 0, std::sin(a));
        }
        ours = &CollisionWorld::Of(world);
        for (const Vec3& p : capsules)
        {
            GameObject& o = world.CreateObject("Rock");
            o.Xform().SetPosition(p);
            auto& c = o.AddComponent<CapsuleCollider>();
            c.radius = kCapsuleRadius;
            c.height = kCapsuleHeight;

            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(&capsuleShape);
            obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(p));
            obj->setWorldTransform(t);
            // The all-accepting mask lets queries with Bullet's default filter see the rocks. What
            // keeps moving bodies from pairing with them in the trigger benchmark is the bodies'
            // own mask.
            bullet.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
            objects.push_back(std::move(obj));
        }
        // Both worlds take in the placed objects here, outside the timed loops.
        ours->SyncTransforms();
        bullet.updateAabbs();
    }
    // The Bullet world holds plain pointers to these objects, and `objects`, declared after it, is
    // destroyed first. Without the removal, the world's own destructor would walk over freed
    // memory.
    ~Scene()
    {
        for (auto& o : objects)
        {
            bullet.removeCollisionObject(o.get());
        }
    }
};

// Built on first use and then shared by the benchmarks of this program. State left in it carries
// over, so a benchmark sets the cell size it wants and takes out whatever objects it added.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

struct BulletOverlap : btCollisionWorld::ContactResultCallback
{
    // Bullet reports contact points one at a time, so this counts points rather than objects. A
    // callback serves one query: reused, it would carry the old count along.
    int found = 0;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        ++found;
        return 0;
    }
};

// Averages the allocations since `before` over the iterations. Call it after the timed loop, when
// the iteration count is final, and before any teardown whose allocations should not be charged to
// the loop.
void ReportAllocations(benchmark::State& state, long before)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                  static_cast<double>(state.iterations()));
}

// Sphere overlap, radius 10.

void BM_OverlapSphere_Ours(benchmark::State& state)
{
    Scene& s = TheScene();
    s.ours->SetCellSize(static_cast<float>(state.range(0)));
    std::vector<Collider*> out;
    // Room for 256 results up front keeps the growth of the vector out of the allocation count as
    // long as a query finds no more than that.
    out.reserve(256);
    size_t i = 0;
    size_t found = 0;
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        found += s.ours->OverlapSphere(s.probes[i++ & 4095], kOverlapRadius, kAllLayers, out);
    }
    ReportAllocations(state, before);
    // A check that the variants do like work. Away from the edges about 4.3 is expected: a capsule
    // is met when its axis lies within 10 + 0.5 units, a circle of 346 square units, at one
    // capsule per 80.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_Ours)->Arg(4)->Arg(8)->Arg(16);

void BM_OverlapSphere_Bullet(benchmark::State& state)
{
    Scene& s = TheScene();
    btSphereShape ball(kOverlapRadius);
    // The probe is never added to the world: contactTest takes it from outside, so it only has to
    // be moved between queries.
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    size_t i = 0;
    long found = 0;
    for (auto _ : state)
    {
        btTransform t;
        t.setIdentity();
        t.setOrigin(Bt(s.probes[i++ & 4095]));
        probe.setWorldTransform(t);
        BulletOverlap cb;
        s.bullet.contactTest(&probe, cb);
        found += cb.found;
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_Bullet);

void BM_OverlapSphere_Floor(benchmark::State& state)
{
    Scene& s = TheScene();
    // Built from the same capsules before the loop, so the cost of filling the grid is not
    // measured.
    BruteGrid grid(s.capsules, kHalfArea, kCapsuleRadius, static_cast<float>(state.range(0)));
    size_t i = 0;
    long found = 0;
    for (auto _ : state)
    {
        found += grid.Overlap(s.probes[i++ & 4095], kOverlapRadius);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_Floor)->Arg(8)->Arg(16);

// Rays of 2 and 40 units.

void BM_Ray_Ours(benchmark::State& state)
{
    Scene& s = TheScene();
    // Set explicitly because the overlap benchmarks leave their last cell size behind in the
    // shared world.
    s.ours->SetCellSize(8);
    const auto length = static_cast<float>(state.range(0));
    size_t i = 0;
    long hits = 0;
    RaycastHit hit;
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        const size_t k = i++ & 4095;
        hits += s.ours->Raycast(s.probes[k], s.directions[k], length, kAllLayers, hit) ? 1 : 0;
    }
    ReportAllocations(state, before);
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Ray_Ours)->Arg(2)->Arg(40);

void BM_Ray_Bullet(benchmark::State& state)
{
    Scene& s = TheScene();
    const auto length = static_cast<float>(state.range(0));
    size_t i = 0;
    long hits = 0;
    for (auto _ : state)
    {
        const size_t k = i++ & 4095;
        const btVector3 from = Bt(s.probes[k]);
        const btVector3 to = Bt(s.probes[k] + s.directions[k] * length);
        // Needs to be new for each ray: it keeps the closest hit fraction so far, and an old one
        // would hide farther hits of the next ray.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        s.bullet.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Ray_Bullet)->Arg(2)->Arg(40);

void BM_Ray_Floor(benchmark::State& state)
{
    Scene& s = TheScene();
    BruteGrid grid(s.capsules, kHalfArea, kCapsuleRadius, 16);
    const auto length = static_cast<float>(state.range(0));
    size_t i = 0;
    long hits = 0;
    for (auto _ : state)
    {
        const size_t k = i++ & 4095;
        hits += grid.Ray(s.probes[k], s.directions[k], length) ? 1 : 0;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Ray_Floor)->Arg(2)->Arg(40);

// The query load of one frame: 500 creatures, each one overlap (radius 10) and two 2-unit rays, plus one 40-unit
// ray (the weapon's line of sight).

void BM_CreatureFrame_Ours(benchmark::State& state)
{
    Scene& s = TheScene();
    s.ours->SetCellSize(static_cast<float>(state.range(0)));
    std::vector<Collider*> out;
    out.reserve(256);
    RaycastHit hit;
    size_t frame = 0;
    long work = 0;
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        // Each frame starts 7 probes further on, so neighbouring frames share 493 of their 500
        // probes. As 7 and 4,096 have no common factor, the start visits all 4,096 places before
        // it repeats: frame 585 starts at 4,095, frame 586 at 4,102 & 4,095 = 6.
        const size_t base = (frame++ * 7) & 4095;
        for (size_t c = 0; c < kCreatures; ++c)
        {
            // Wrapped a second time, since the window can run past the end: base 4,000 with
            // creature 100 gives probe 4.
            const size_t k = (base + c) & 4095;
            work += static_cast<long>(s.ours->OverlapSphere(s.probes[k], kOverlapRadius, kAllLayers, out));
            work += s.ours->Raycast(s.probes[k], s.directions[k], 2, kAllLayers, hit) ? 1 : 0;
            work += s.ours->Raycast(s.probes[k], -s.directions[k], 2, kAllLayers, hit) ? 1 : 0;
        }
        work += s.ours->Raycast(s.probes[base], s.directions[base], 40, kAllLayers, hit) ? 1 : 0;
    }
    // The sum is not reported, so without this the compiler could treat the queries' results as
    // unused.
    benchmark::DoNotOptimize(work);
    ReportAllocations(state, before);
}
BENCHMARK(BM_CreatureFrame_Ours)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_CreatureFrame_Bullet(benchmark::State& state)
{
    Scene& s = TheScene();
    btSphereShape ball(kOverlapRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    size_t frame = 0;
    long work = 0;
    // Turns origin, direction and length into the two end points Bullet wants, with a new callback
    // for each ray, and returns 1 or 0 so that hits add up as in the other variants.
    auto ray = [&](const Vec3& o, const Vec3& d, float length)
    {
        btCollisionWorld::ClosestRayResultCallback cb(Bt(o), Bt(o + d * length));
        s.bullet.rayTest(Bt(o), Bt(o + d * length), cb);
        return cb.hasHit() ? 1 : 0;
    };
    for (auto _ : state)
    {
        const size_t base = (frame++ * 7) & 4095;
        for (size_t c = 0; c < kCreatures; ++c)
        {
            const size_t k = (base + c) & 4095;
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(s.probes[k]));
            probe.setWorldTransform(t);
            BulletOverlap cb;
            s.bullet.contactTest(&probe, cb);
            work += cb.found;
            work += ray(s.probes[k], s.directions[k], 2);
            work += ray(s.probes[k], -s.directions[k], 2);
        }
        work += ray(s.probes[base], s.directions[base], 40);
    }
    benchmark::DoNotOptimize(work);
}
BENCHMARK(BM_CreatureFrame_Bullet)->Unit(benchmark::kMicrosecond);

void BM_CreatureFrame_Floor(benchmark::State& state)
{
    Scene& s = TheScene();
    BruteGrid grid(s.capsules, kHalfArea, kCapsuleRadius, static_cast<float>(state.range(0)));
    size_t frame = 0;
    long work = 0;
    for (auto _ : state)
    {
        const size_t base = (frame++ * 7) & 4095;
        for (size_t c = 0; c < kCreatures; ++c)
        {
            const size_t k = (base + c) & 4095;
            work += grid.Overlap(s.probes[k], kOverlapRadius);
            work += grid.Ray(s.probes[k], s.directions[k], 2) ? 1 : 0;
            work += grid.Ray(s.probes[k], -s.directions[k], 2) ? 1 : 0;
        }
        work += grid.Ray(s.probes[base], s.directions[base], 40) ? 1 : 0;
    }
    benchmark::DoNotOptimize(work);
}
BENCHMARK(BM_CreatureFrame_Floor)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// A character's move: 0.05 units (3 units/s at 60 frames/s) in a wandering direction through the rocks.

/// Move i of a walk now at `at`: along the wander direction of its leg, turned back in on an axis where the walker
/// has strayed past the edge of the rocks, so that a walk of any length stays among them.
Vec3 WalkStep(const Scene& s, size_t i, const Vec3& at)
{
    constexpr float kEdge = kHalfArea - 10;
    // One direction lasts 64 moves, a leg of 3.2 units. The directions run out after 4,096 legs,
    // 262,144 moves, and then start over.
    Vec3 d = s.directions[(i / 64) & 4095];
    if (std::abs(at.x) > kEdge)
    {
        // The sign is set against the position rather than flipped, so a walker still outside on
        // the next move is not sent out again. At x = 191 both 0.6 and -0.6 become -0.6. The
        // length of the step does not change.
        d.x = -std::copysign(std::abs(d.x), at.x);
    }
    if (std::abs(at.z) > kEdge)
    {
        d.z = -std::copysign(std::abs(d.z), at.z);
    }
    return d * 0.05f;
}

void BM_CharacterMove_Ours(benchmark::State& state)
{
    Scene& s = TheScene();
    s.ours->SetCellSize(8);
    GameObject& o = s.world.CreateObject("Walker");
    // Height 1 is also the height of the rocks' positions, and the Bullet walk starts from the
    // same point.
    o.Xform().SetPosition(Vec3(0, 1, 0));
    auto& cc = o.AddComponent<CharacterController>();
    size_t i = 0;
    uint32_t flags = 0;
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        // The walker is at the root, where its local position is its position.
        flags |= cc.Move(WalkStep(s, i++, o.Xform().LocalPosition()));
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(flags);
    // The world outlives this benchmark, and the library may call the function several times to
    // settle on an iteration count. A walker left behind would stand in the way of later runs.
    s.world.Destroy(o);
    s.world.Step(0);
}
BENCHMARK(BM_CharacterMove_Ours);

/// Bullet's way to the same thing: sweep the capsule, slide along what it hits, up to three times.
void BM_CharacterMove_Bullet(benchmark::State& state)
{
    Scene& s = TheScene();
    // The same size as the rocks: radius 0.5 and 1 between the sphere centres, 2 tall in all. The
    // walker is only this shape and a position, not an object in the world, so the sweep cannot
    // hit the walker itself.
    btCapsuleShape shape(0.5f, 1.0f);
    btVector3 pos(0, 1, 0);
    size_t i = 0;
    for (auto _ : state)
    {
        btVector3 rest = Bt(WalkStep(s, i++, Vec3(pos.x(), pos.y(), pos.z())));
        // Ends after three sweeps or once less than a millionth of a unit is left, as the limit
        // applies to the squared length.
        for (int slide = 0; slide < 3 && rest.length2() > 1e-12f; ++slide)
        {
            btTransform from;
            from.setIdentity();
            from.setOrigin(pos);
            btTransform to = from;
            to.setOrigin(pos + rest);
            btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
            s.bullet.convexSweepTest(&shape, from, to, cb);
            if (!cb.hasHit())
            {
                pos += rest;
                break;
            }
            // Stops a hundredth of the sweep short of the hit to keep a gap to the surface. For a
            // move of 0.05 hit halfway, that is 0.49 * 0.05 = 0.0245. The max keeps a hit within
            // the first hundredth from moving the walker backwards.
            pos += rest * std::max(btScalar(0), cb.m_closestHitFraction - btScalar(0.01));
            rest *= 1 - cb.m_closestHitFraction;
            // Removes the part of the remaining move that runs into the surface. With 0.025 left
            // along x and a normal of (-0.6, 0, 0.8), the dot product is -0.015 and the rest
            // becomes (0.016, 0, 0.012), which is parallel to the surface.
            rest -= cb.m_hitNormalWorld * rest.dot(cb.m_hitNormalWorld);
        }
    }
    benchmark::DoNotOptimize(pos);
}
BENCHMARK(BM_CharacterMove_Bullet);

// Trigger processing in one physics step: 500 bodies flying among the rocks and 300 trigger zones.

class Counter : public Component
{
public:
    static inline long entered = 0;
    void OnTriggerEntered(Collider&) override { ++entered; }
};

void BM_TriggerStep_Ours(benchmark::State& state)
{
    Scene& s = TheScene();
    s.ours->SetCellSize(8);
    // The Bullet variant uses the same seed, ranges and object counts, so both face an equally
    // dense scene.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-kHalfArea, kHalfArea);
    std::uniform_real_distribution<float> v(-5, 5);
    std::vector<GameObject*> made;
    for (int i = 0; i < 300; ++i)
    {
        GameObject& z = s.world.CreateObject("Zone");
        z.Xform().SetPosition(Vec3(u(rng), 1, u(rng)));
        auto& b = z.AddComponent<BoxCollider>();
        b.size = Vec3(6, 3, 6);
        b.isTrigger = true;
        made.push_back(&z);
    }
    for (int i = 0; i < 500; ++i)
    {
        GameObject& m = s.world.CreateObject("Mover");
        m.Xform().SetPosition(Vec3(u(rng), 1, u(rng)));
        m.AddComponent<Counter>();
        m.AddComponent<SphereCollider>().radius = 0.5f;
        m.AddComponent<RigidBody>().velocity = Vec3(v(rng), 0, v(rng));
        made.push_back(&m);
    }
    // One step before counting, so that the work of taking in the 800 new objects and their first
    // contacts is not part of the measurement.
    s.ours->OnPhysicsStep(0.02f);
    const long before = alloc_counter::Count();
    long step = 0;
    for (auto _ : state)
    {
        // Turn the flock round now and then so that it stays among the rocks and zones however long this runs.
        if (++step % 100 == 0)
        {
            for (GameObject* o : made)
            {
                // `made` holds the zones too. They were given no RigidBody, and this test passes
                // over them.
                if (auto* b = o->GetComponent<RigidBody>())
                {
                    b->velocity = -b->velocity;
                }
            }
        }
        s.ours->OnPhysicsStep(0.02f);
    }
    ReportAllocations(state, before);
    // Read before the teardown below, while the zones and movers still exist; it describes the
    // state after the last step, not a sum over the run.
    state.counters["contacts"] = static_cast<double>(s.ours->ContactCount());
    // Each call adds 800 objects to the shared world, so they must go before the next one, or
    // later runs would measure an ever fuller scene.
    for (GameObject* o : made)
    {
        s.world.Destroy(*o);
    }
    s.world.Step(0);
}
BENCHMARK(BM_TriggerStep_Ours)->Unit(benchmark::kMicrosecond);

/// Bullet's way: move the bodies, run its collision detection over the pairs the filters allow (bodies against
/// zones only), then read the touching manifolds.
void BM_TriggerStep_Bullet(benchmark::State& state)
{
    Scene& s = TheScene();
    constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
    constexpr int kZoneGroup = btBroadphaseProxy::SensorTrigger;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-kHalfArea, kHalfArea);
    std::uniform_real_distribution<float> v(-5, 5);
    // Bullet takes half extents, so this is a box of 6 by 3 by 6. The zones all point to this one
    // shape, which is declared before them and so outlives them.
    btBoxShape zoneShape(btVector3(3, 1.5f, 3));
    btSphereShape bodyShape(0.5f);
    std::vector<std::unique_ptr<btCollisionObject>> zones;
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
    std::vector<btVector3> velocity;
    for (int i = 0; i < 300; ++i)
    {
        auto z = std::make_unique<btCollisionObject>();
        z->setCollisionShape(&zoneShape);
        z->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(u(rng), 1, u(rng)));
        z->setWorldTransform(t);
        // A pair forms only if each side's mask accepts the other's group. Zones accept bodies and
        // bodies accept zones, which rules out pairs of two bodies, of two zones, and of either
        // with a rock.
        s.bullet.addCollisionObject(z.get(), kZoneGroup, kBodyGroup);
        zones.push_back(std::move(z));
    }
    for (int i = 0; i < 500; ++i)
    {
        auto b = std::make_unique<btCollisionObject>();
        b->setCollisionShape(&bodyShape);
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(u(rng), 1, u(rng)));
        b->setWorldTransform(t);
        s.bullet.addCollisionObject(b.get(), kBodyGroup, kZoneGroup);
        bodies.push_back(std::move(b));
        velocity.emplace_back(v(rng), 0, v(rng));
    }
    long touching = 0;
    long step = 0;
    for (auto _ : state)
    {
        if (++step % 100 == 0)
        {
            // The first turn comes after 99 moves and later ones after 100 each, so a body swings
            // between 99 steps ahead of its start and 1 step behind it. At 5 units a second, that
            // is at most 9.9 units on an axis.
            for (btVector3& vel : velocity)
            {
                vel = -vel;
            }
        }
        // A plain btCollisionWorld only detects collisions and does not move anything, so the
        // bodies are advanced by hand, inside the timed loop as part of the step.
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            btTransform t = bodies[i]->getWorldTransform();
            t.setOrigin(t.getOrigin() + velocity[i] * 0.02f);
            bodies[i]->setWorldTransform(t);
        }
        s.bullet.performDiscreteCollisionDetection();
        // Started afresh on each pass, so the reported counter is that of the last step.
        touching = 0;
        const int manifolds = s.dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m)
        {
            const btPersistentManifold* pm = s.dispatcher.getManifoldByIndexInternal(m);
            bool touches = false;
            for (int p = 0; p < pm->getNumContacts(); ++p)
            {
                // A manifold alone does not mean contact: it can exist for a pair whose bounding
                // boxes merely overlap, with no points or with points still slightly apart. Only a
                // distance of zero or less counts as touching.
                touches = touches || pm->getContactPoint(p).getDistance() <= 0;
            }
            touching += touches ? 1 : 0;
        }
    }
    // Bullet's manifolds with a touching point: its measure of the same work, not a count to match ours.
    state.counters["manifolds"] = static_cast<double>(touching);
    // Must come before the function returns: the vectors then free these objects, while the shared
    // world would still hold pointers to them.
    for (auto& z : zones)
    {
        s.bullet.removeCollisionObject(z.get());
    }
    for (auto& b : bodies)
    {
        s.bullet.removeCollisionObject(b.get());
    }
}
BENCHMARK(BM_TriggerStep_Bullet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
