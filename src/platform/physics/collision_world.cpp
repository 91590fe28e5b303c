#include "platform/physics/collision_world.h"

#include "platform/core/assert.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/physics/internal/collision_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform
{

namespace
{
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Accepts(const CollisionGrid::Entry& e, uint32_t mask, uint8_t skipFlags)
{
    return e.OnLayers(mask) && (e.flags & skipFlags) == 0;
}

/// The shape of an entry, from the entry itself when it holds it all.
const WorldShape& ShapeOf(const CollisionGrid::Entry& e, const std::vector<WorldShape>& shapes, WorldShape& scratch)
{
    if (e.kind == CollisionGrid::kOther)
    {
        return shapes[e.id];
    }
    scratch.center = e.center;
    scratch.radius = e.extent.x;
    scratch.axis = kUp;
    scratch.halfLength = e.extent.y - e.extent.x;
    scratch.kind = e.kind == CollisionGrid::kBall ? ShapeKind::Sphere : ShapeKind::Capsule;
    return scratch;
}

/// Slab test of a ray against a box: true when origin + dir × t meets it for some t in [0, maxT].
bool RayMeetsBox(const Aabb& b, const Vec3& origin, const Vec3& invDir, float maxT)
{
    float t0 = 0;
    float t1 = maxT;
    for (int i = 0; i < 3; ++i)
    {
        float a = (b.min[i] - origin[i]) * invDir[i];
        float c = (b.max[i] - origin[i]) * invDir[i];
        if (a > c)
        {
            std::swap(a, c);
        }
        // A zero direction gives ±inf or NaN (0 × inf) here; NaN means the origin lies on the slab's face.
        if (a > t0)
        {
            t0 = a;
        }
        if (c < t1)
        {
            t1 = c;
        }
        if (t0 > t1)
        {
            return false;
        }
    }
    return true;
}
} // namespace

CollisionWorld::CollisionWorld(float cellSize) : _grid(std::make_unique<CollisionGrid>(cellSize))
{
    for (int layer = 0; layer < 32; ++layer)
    {
        _layerMatrix[layer] = Layers::CollisionMask(layer);
    }
}

CollisionWorld::~CollisionWorld()
{
    // The world frees its objects before its services, so nothing should be left; let go of any that are.
    for (Cold& c : _cold)
    {
        if (c.collider)
        {
            c.collider->_proxy = -1;
        }
    }
    for (RigidBody* b : _bodies)
    {
        b->_slot = -1;
    }
}

CollisionWorld& CollisionWorld::Of(World& world)
{
    if (auto* existing = world.GetService<CollisionWorld>())
    {
        return *existing;
    }
    return world.AddService(std::make_unique<CollisionWorld>());
}

void CollisionWorld::SetLayerCollision(int a, int b, bool collide)
{
    if (static_cast<unsigned>(a) >= 32u || static_cast<unsigned>(b) >= 32u)
    {
        return;
    }
    if (collide)
    {
        _layerMatrix[a] |= 1u << b;
        _layerMatrix[b] |= 1u << a;
    }
    else
    {
        _layerMatrix[a] &= ~(1u << b);
        _layerMatrix[b] &= ~(1u << a);
    }
}

bool CollisionWorld::LayersCollide(int a, int b) const
{
    if (static_cast<unsigned>(a) >= 32u || static_cast<unsigned>(b) >= 32u)
    {
        return false;
    }
    return (_layerMatrix[a] & (1u << b)) != 0;
}

uint32_t CollisionWorld::LayerCollisionMask(int layer) const
{
    return static_cast<unsigned>(layer) < 32u ? _layerMatrix[layer] : 0u;
}

float CollisionWorld::CellSize() const { return _grid->CellSize(); }

void CollisionWorld::SetCellSize(float size)
{
    PLATFORM_ASSERT(!_dispatching, "SetCellSize is not from a trigger callback");
    _grid->SetCellSize(size);
}

// Registration

RigidBody* CollisionWorld::FindBody(const GameObject& o)
{
    for (const GameObject* p = &o; p; p = p->Parent())
    {
        for (const auto& c : p->Components())
        {
            if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && body->IsActiveAndEnabled())
            {
                return body;
            }
        }
    }
    return nullptr;
}

uint8_t CollisionWorld::FlagsOf(uint32_t id) const
{
    const Cold& c = _cold[id];
    uint8_t flags = 0;
    if (c.params.trigger)
    {
        flags |= kTrigger;
    }
    if (c.collider->_isController)
    {
        flags |= kController | kDynamic;
    }
    if (c.body)
    {
        flags |= kDynamic;
    }
    return flags;
}

void CollisionWorld::Add(Collider& c)
{
    if (c._proxy >= 0)
    {
        return;
    }
    uint32_t id = 0;
    if (!_free.empty())
    {
        id = _free.back();
        _free.pop_back();
    }
    else
    {
        id = static_cast<uint32_t>(_hot.size());
        _hot.emplace_back();
        _shapes.emplace_back();
        _cold.emplace_back();
        _colliderOf.emplace_back();
        // Room for every slot to come free at once (a wave dying in one frame) and for a mover among them all, so
        // that a removal or a move never allocates.
        if (_free.capacity() < _hot.capacity())
        {
            _free.reserve(_hot.capacity());
        }
        if (_moveSolids.capacity() < _hot.capacity())
        {
            _moveSolids.reserve(_hot.capacity());
        }
    }
    Cold& cold = _cold[id];
    cold.collider = &c;
    cold.object = &c.Object();
    cold.xform = &c.Xform();
    cold.body = FindBody(c.Object());
    cold.version = cold.xform->Version();
    cold.layer = cold.object->Layer();
    cold.params = c.Params();
    _shapes[id] = PoseShape(cold.params, *cold.xform);
    Hot& hot = _hot[id];
    hot.bounds = BoundsOf(_shapes[id]);
    hot.serial = _nextSerial++;
    if (_nextSerial == 0)
    {
        _nextSerial = 1;
    }
    hot.flags = FlagsOf(id);
    c._proxy = static_cast<int32_t>(id);
    _colliderOf[id] = &c;
    _grid->Insert(CollisionGrid::MakeEntry(id, _shapes[id], GridLayer(cold.layer), hot.flags));
    // A sphere query notes every copy it meets before it sorts them, so it can meet no more than the grid lists.
    if (_queryScratch.size() < _grid->MostListed())
    {
        _queryScratch.resize(std::max(_grid->MostListed(), 2 * _queryScratch.size()));
    }
}

void CollisionWorld::Remove(Collider& c)
{
    if (c._proxy < 0)
    {
        return;
    }
    // Contacts of this slot are not touched here (a contact walk may be under way); the serial moving on is what
    // ends them, silently, at the next step.
    const auto id = static_cast<uint32_t>(c._proxy);
    _grid->Remove(id);
    _hot[id] = Hot{};
    _cold[id] = Cold{};
    _colliderOf[id] = nullptr;
    _free.push_back(id);
    c._proxy = -1;
}

void CollisionWorld::AddBody(RigidBody& b)
{
    if (b._slot >= 0)
    {
        return;
    }
    b._slot = static_cast<int32_t>(_bodies.size());
    _bodies.push_back(&b);
    RelinkBodies(b.Object());
}

void CollisionWorld::RemoveBody(RigidBody& b, bool relink)
{
    if (b._slot < 0)
    {
        return;
    }
    const auto slot = static_cast<size_t>(b._slot);
    _bodies[slot] = _bodies.back();
    _bodies[slot]->_slot = static_cast<int32_t>(slot);
    _bodies.pop_back();
    b._slot = -1;
    if (relink)
    {
        RelinkBodies(b.Object());
    }
}

void CollisionWorld::RelinkBodies(const GameObject& root)
{
    for (const auto& comp : root.Components())
    {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->_proxy >= 0)
        {
            const auto id = static_cast<uint32_t>(c->_proxy);
            _cold[id].body = FindBody(*_cold[id].object);
            _hot[id].flags = FlagsOf(id);
            _grid->SetTags(id, GridLayer(_cold[id].layer), _hot[id].flags);
        }
    }
    for (const GameObject* child : root.Children())
    {
        RelinkBodies(*child);
    }
}

void CollisionWorld::OnLayerChanged(GameObject& object)
{
    for (const auto& comp : object.Components())
    {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->_proxy >= 0)
        {
            const auto id = static_cast<uint32_t>(c->_proxy);
            _cold[id].layer = object.Layer();
            _grid->SetTags(id, GridLayer(_cold[id].layer), _hot[id].flags);
        }
    }
}

// Posing

bool CollisionWorld::Refresh(uint32_t id)
{
    Cold& c = _cold[id];
    const uint32_t version = c.xform->Version();
    const ShapeParams params = c.collider->Params();
    if (version == c.version && params == c.params)
    {
        return false;
    }
    c.translated = false;
    c.version = version;
    c.params = params;
    _shapes[id] = PoseShape(params, *c.xform);
    Hot& hot = _hot[id];
    hot.bounds = BoundsOf(_shapes[id]);
    hot.flags = FlagsOf(id);
    _grid->Update(CollisionGrid::MakeEntry(id, _shapes[id], GridLayer(c.layer), hot.flags));
    return true;
}

void CollisionWorld::SyncTransforms()
{
    for (uint32_t id = 0; id < _hot.size(); ++id)
    {
        if (_hot[id].serial != 0)
        {
            if (_cold[id].translated)
            {
                _cold[id].version = 0;
            }
            Refresh(id);
        }
    }
}

// Movers

const WorldShape& CollisionWorld::PosedShape(Collider& collider)
{
    const auto id = static_cast<uint32_t>(collider._proxy);
    Refresh(id);
    return _shapes[id];
}

void CollisionWorld::GatherSolids(const Aabb& region, uint32_t mask, const Collider& mover,
                                  std::vector<WorldShape>& out)
{
    out.clear();
    const GameObject* self = &mover.Object();
    const uint32_t selfId = mover._proxy >= 0 ? static_cast<uint32_t>(mover._proxy) : UINT32_MAX;
    // Without children only the mover's own object can hold colliders it must pass through, and no parent chain
    // needs walking.
    const bool walk = !self->Children().empty();
    _grid->Visit(region,
                 [&](const CollisionGrid::Entry& e)
                 {
                     if (e.id == selfId || !Accepts(e, mask, kTrigger))
                     {
                         return;
                     }
                     const GameObject* o = _cold[e.id].object;
                     if (o == self)
                     {
                         return;
                     }
                     for (o = walk ? o->Parent() : nullptr; o; o = o->Parent())
                     {
                         if (o == self)
                         {
                             return;
                         }
                     }
                     out.push_back(_shapes[e.id]);
                 });
}

void CollisionWorld::MoveBy(Collider& collider, const Vec3& delta)
{
    Transform& xform = collider.Xform();
    // At the root the world position is the local one: set it without deriving the world pose first.
    if (xform.Parent())
    {
        xform.SetPosition(xform.Position() + delta);
    }
    else
    {
        xform.SetLocalPosition(xform.LocalPosition() + delta);
    }
    if (collider._proxy < 0)
    {
        return;
    }
    const auto id = static_cast<uint32_t>(collider._proxy);
    Cold& c = _cold[id];
    if (c.version + 1 != xform.Version())
    {
        // Not posed from the transform as it stood just before this move: pose it afresh.
        Refresh(id);
        return;
    }
    // Only the position changed, and by a known amount: no need to pose the shape from the transform again now.
    // Rounding may part the two by an ulp per move, so the next physics step poses it afresh.
    c.version = xform.Version();
    c.translated = true;
    _shapes[id].center += delta;
    Hot& hot = _hot[id];
    hot.bounds = {hot.bounds.min + delta, hot.bounds.max + delta};
    _grid->Translate(id, delta);
}

// Queries

size_t CollisionWorld::OverlapSphere(const Vec3& center, float radius, uint32_t mask, std::vector<Collider*>& out,
                                     QueryTriggers triggers)
{
    out.clear();
    if (mask == 0 || !(radius >= 0) || !std::isfinite(radius) || !Finite(center))
    {
        return 0;
    }
    const size_t n = SphereCandidates(center, radius, mask, triggers, false);
    // Cells list ids in no particular order; the slot order is the stable one callers can rely on. The lists are
    // short: an insertion sort beats the general one. A collider in several cells of the region was taken from
    // each (cheaper than asking which cell should report it); the sort puts its copies side by side.
    uint32_t* ids = _queryScratch.data();
    for (size_t i = 1; i < n; ++i)
    {
        const uint32_t v = ids[i];
        size_t j = i;
        for (; j > 0 && ids[j - 1] > v; --j)
        {
            ids[j] = ids[j - 1];
        }
        ids[j] = v;
    }
    for (size_t i = 0; i < n; ++i)
    {
        if (i == 0 || ids[i] != ids[i - 1])
        {
            out.push_back(_colliderOf[ids[i]]);
        }
    }
    return out.size();
}

bool CollisionWorld::CheckSphere(const Vec3& center, float radius, uint32_t mask, QueryTriggers triggers)
{
    if (mask == 0 || !(radius >= 0) || !std::isfinite(radius) || !Finite(center))
    {
        return false;
    }
    return SphereCandidates(center, radius, mask, triggers, true) > 0;
}

size_t CollisionWorld::SphereCandidates(const Vec3& center, float radius, uint32_t mask, QueryTriggers triggers,
                                        bool firstOnly)
{
    const Aabb region{center - Vec3(radius), center + Vec3(radius)};
    const uint8_t triggerMask = triggers == QueryTriggers::Collide ? 0 : kTrigger;
    size_t n = 0;
    _grid->VisitRuns(region,
                     [&](const CollisionGrid::Run& cell)
                     {
                         if (firstOnly && n > 0)
                         {
                             return;
                         }
                         const auto count = static_cast<size_t>(cell.end - cell.begin);
                         if (_queryScratch.size() < n + count)
                         {
                             _queryScratch.resize(std::max(n + count, _queryScratch.size() * 2));
                         }
                         uint32_t* ids = _queryScratch.data();
                         // Locals, so that the loop keeps them in registers whatever it stores.
                         const float cx = center.x;
                         const float cy = center.y;
                         const float cz = center.z;
                         const float reach = radius;
                         const uint32_t layers = mask;
                         const uint8_t skip = triggerMask;
                         size_t k = n;
                         // Decide without branching where the outcome is a coin toss: every candidate is written, and
                         // only the ones that pass advance the count.
                         for (const CollisionGrid::Entry* e = cell.begin; e != cell.end; ++e)
                         {
                             bool pass = e->OnLayers(layers) & ((e->flags & skip) == 0);
                             if (e->kind != CollisionGrid::kOther)
                             {
                                 const float r = e->extent.x;
                                 const float halfLength = e->extent.y - r;
                                 const float mx = cx - e->center.x;
                                 const float my = cy - e->center.y;
                                 const float mz = cz - e->center.z;
                                 const float dy = my - std::clamp(my, -halfLength, halfLength);
                                 const float rr = r + reach;
                                 pass &= mx * mx + dy * dy + mz * mz <= rr * rr;
                             }
                             else
                             {
                                 pass = pass && e->Overlaps(center, Vec3(reach)) &&
                                        ShapeOverlapsSphere(_shapes[e->id], center, reach);
                             }
                             ids[k] = e->id;
                             k += pass ? 1 : 0;
                         }
                         n = k;
                     });
    return n;
}

bool CollisionWorld::Cast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                          QueryTriggers triggers, RaycastHit* hit)
{
    if (mask == 0 || !(maxDistance >= 0) || !Finite(origin) || !Finite(direction))
    {
        return false;
    }
    const float len = glm::length(direction);
    if (!(len > 1e-12f))
    {
        return false;
    }
    const Vec3 dir = direction / len;
    const Vec3 invDir = 1.0f / dir;
    float best = maxDistance;
    uint32_t bestId = std::numeric_limits<uint32_t>::max();
    Vec3 bestNormal{0};
    // Balls and upright capsules are whole in the entry; the rest need their posed shape.
    WorldShape scratch;
    const uint8_t skip = triggers == QueryTriggers::Collide ? 0 : kTrigger;
    _grid->VisitRay(origin, dir, maxDistance,
                    [&](const CollisionGrid::Entry& e) -> float
                    {
                        if (!Accepts(e, mask, skip) || !RayMeetsBox(e.Bounds(), origin, invDir, best))
                        {
                            return best;
                        }
                        float t = 0;
                        Vec3 n;
                        if (RayShape(ShapeOf(e, _shapes, scratch), origin, dir, best, t, n) &&
                            (t < best || (t == best && e.id < bestId)))
                        {
                            best = t;
                            bestId = e.id;
                            bestNormal = n;
                        }
                        return best;
                    });
    if (bestId == std::numeric_limits<uint32_t>::max())
    {
        return false;
    }
    if (hit)
    {
        hit->collider = _colliderOf[bestId];
        hit->distance = best;
        hit->point = origin + dir * best;
        hit->normal = bestNormal;
    }
    return true;
}

bool CollisionWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                             RaycastHit& hit, QueryTriggers triggers)
{
    return Cast(origin, direction, maxDistance, mask, triggers, &hit);
}

bool CollisionWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                             QueryTriggers triggers)
{
    return Cast(origin, direction, maxDistance, mask, triggers, nullptr);
}

bool CollisionWorld::Linecast(const Vec3& from, const Vec3& to, uint32_t mask, RaycastHit& hit, QueryTriggers triggers)
{
    return Cast(from, to - from, glm::length(to - from), mask, triggers, &hit);
}

bool CollisionWorld::Linecast(const Vec3& from, const Vec3& to, uint32_t mask, QueryTriggers triggers)
{
    return Cast(from, to - from, glm::length(to - from), mask, triggers, nullptr);
}

} // namespace platform
