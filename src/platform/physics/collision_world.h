#pragma once

#include "platform/core/world.h"
#include "platform/physics/colliders.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

class CollisionGrid;

/// Every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

/// Whether a query reports trigger colliders.
enum class QueryTriggers : uint8_t
{
    Ignore,
    Collide
};

/// The first thing a ray met. `collider` is valid until the end of the frame; keep a handle to hold it longer.
struct RaycastHit
{
    Collider* collider = nullptr;
    Vec3 point{0};
    /// Unit surface normal at the point, facing the ray.
    Vec3 normal{0};
    /// World units from the ray's origin.
    float distance = 0;
};

/// The collision world of one World: the colliders enabled on active objects in a hashed-grid broadphase, the rigid
/// bodies, the trigger contacts and the queries. Each physics step (after every component's physics hook) it moves
/// the non-kinematic bodies, reposes the colliders that moved or changed, then reports trigger contacts: entered
/// once, stayed every step, left when the pair separates, to every enabled component on both objects. A pair
/// reports only when one side has a rigid body or is a character controller and one side is a trigger. Disabling
/// a collider (or deactivating or destroying its object) ends its contacts without a left report.
/// Queries see colliders where the last physics step, SyncTransforms() or a controller's Move() put them.
class CollisionWorld final : public Service
{
public:
    /// An empty world with broadphase cells of `cellSize` world units and the project's layer matrix as it stands
    /// (Layers::CollisionMask). Usually made by Of().
    explicit CollisionWorld(float cellSize = 8);
    /// Outlives every collider of its World (the World frees its objects first).
    ~CollisionWorld() override;

    /// The collision world of `world`, made and added as a service on first use.
    static CollisionWorld& Of(World& world);

    /// Broadphase cell side in world units; about the size of a typical query (a sphere's diameter) works best.
    float CellSize() const;
    /// Changes the cell size (re-lists every collider). Not from a trigger callback.
    void SetCellSize(float size);

    /// Whether colliders on layers a and b meet in contacts and block movers (default: every pair does).
    void SetLayerCollision(int a, int b, bool collide);
    /// See SetLayerCollision; false for a layer outside 0..31.
    bool LayersCollide(int a, int b) const;
    /// The layers that layer `layer` meets in contacts and moves.
    uint32_t LayerCollisionMask(int layer) const;
    /// The layers a ray or sphere looks at when the caller has no mask of its own (default: every layer).
    uint32_t DefaultRaycastLayers() const { return _defaultRaycastLayers; }
    /// Sets DefaultRaycastLayers (the project names the layers that rays pass through).
    void SetDefaultRaycastLayers(uint32_t mask) { _defaultRaycastLayers = mask; }

    /// Fills `out` (cleared, capacity kept) with the colliders on `mask` layers that meet the ball, in broadphase
    /// order (ascending proxy slot: stable while nothing is added or removed). Returns the count. Allocates nothing
    /// once `out` has grown. A zero mask or negative radius finds nothing.
    size_t OverlapSphere(const Vec3& center, float radius, uint32_t mask, std::vector<Collider*>& out,
                         QueryTriggers triggers = QueryTriggers::Ignore);
    /// True when any collider on `mask` layers meets the ball.
    bool CheckSphere(const Vec3& center, float radius, uint32_t mask, QueryTriggers triggers = QueryTriggers::Ignore);
    /// The nearest collider on `mask` layers that the ray from `origin` along `direction` (any length, not zero)
    /// enters within `maxDistance`; a collider the ray starts inside is not hit. Ties go to the lower slot.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    /// Raycast without the hit record.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    /// The nearest collider on `mask` layers met on the segment from → to.
    bool Linecast(const Vec3& from, const Vec3& to, uint32_t mask, RaycastHit& hit,
                  QueryTriggers triggers = QueryTriggers::Ignore);
    /// Linecast without the hit record.
    bool Linecast(const Vec3& from, const Vec3& to, uint32_t mask, QueryTriggers triggers = QueryTriggers::Ignore);

    /// Reposes every collider whose transform or shape changed since it was last posed, now.
    void SyncTransforms();

    /// The shape of `collider` (which must be InWorld()) posed as of now: reposed first when its transform or shape
    /// changed since it was last posed. Valid until the collider is next reposed or leaves the world.
    const WorldShape& PosedShape(Collider& collider);
    /// Fills `out` (cleared, capacity kept) with the posed shapes of the solid colliders on `mask` layers whose
    /// bounds meet `region`, leaving out those on `mover`'s object and below it: what a mover can bump into.
    /// Allocates nothing once `out` has grown.
    void GatherSolids(const Aabb& region, uint32_t mask, const Collider& mover, std::vector<WorldShape>& out);
    /// The list a mover gathers its solids into during one Move, shared by every mover of this world: a move calls
    /// nothing back, so no two are under way at once. Valid until the next Move.
    std::vector<WorldShape>& MoveSolids() { return _moveSolids; }
    /// Moves `collider`'s object by `delta` world units and its posed shape with it, so that queries see it there
    /// at once (a mover's step); the object's other colliders follow at the next physics step.
    void MoveBy(Collider& collider, const Vec3& delta);

    /// Colliders in the broadphase.
    size_t ColliderCount() const { return _hot.size() - _free.size(); }
    /// Trigger contacts that held at the end of the last physics step.
    size_t ContactCount() const { return _contacts.size(); }

    /// Moves bodies, reposes what changed, then reports contacts; the world calls it after the physics hooks.
    void OnPhysicsStep(float dt) override;
    /// Copies the object's new layer beside its colliders' broadphase entries.
    void OnLayerChanged(GameObject& object) override;

private:
    friend class Collider;
    friend class RigidBody;

    enum Flags : uint8_t
    {
        kTrigger = 1,
        kDynamic = 2,
        kController = 4,
    };
    struct Hot
    {
        Aabb bounds;
        // 0 marks a free slot; every registration takes a new serial, so stale contacts are told from live ones.
        uint32_t serial = 0;
        uint8_t flags = 0;
    };
    struct Cold
    {
        Collider* collider = nullptr;
        const GameObject* object = nullptr;
        const Transform* xform = nullptr;
        RigidBody* body = nullptr;
        uint32_t version = 0;
        // The object's layer as of its last SetLayer (the object tells us), so filters never reach the object.
        int layer = 0;
        // Moved by MoveBy since last posed from the transform.
        bool translated = false;
        ShapeParams params;
    };
    struct Contact
    {
        uint64_t key = 0; // lower slot << 32 | higher slot
        uint32_t serialA = 0, serialB = 0;
    };
    enum class EventKind : uint8_t
    {
        Entered,
        Stayed,
        Left
    };
    struct Event
    {
        EventKind kind;
        uint32_t a, serialA, b, serialB;
    };

    void Add(Collider& c);
    void Remove(Collider& c);
    void AddBody(RigidBody& b);
    /// `relink` is false only from a body's destructor, when its object is half torn down.
    void RemoveBody(RigidBody& b, bool relink = true);
    void RelinkBodies(const GameObject& root);
    static RigidBody* FindBody(const GameObject& o);
    uint8_t FlagsOf(uint32_t id) const;
    /// Reposes one collider if its transform or shape changed; true when it did.
    bool Refresh(uint32_t id);
    /// The layer as the grid stores it: 0..31, or 32 (on no layer) for a value SetLayer should not have taken.
    static uint8_t GridLayer(int layer)
    {
        return static_cast<uint8_t>(static_cast<unsigned>(layer) < 32u ? layer : 32);
    }
    bool Alive(uint32_t id, uint32_t serial) const { return id < _hot.size() && _hot[id].serial == serial; }
    /// True when the pair may touch at all: different objects and bodies, layers that meet.
    bool PairAllowed(uint32_t a, uint32_t b) const;
    void MoveBodies(float dt);
    void FindContacts();
    void Dispatch();
    void Deliver(EventKind kind, uint32_t self, uint32_t selfSerial, uint32_t other, uint32_t otherSerial);
    bool Cast(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask, QueryTriggers triggers,
              RaycastHit* hit);
    /// Writes the slots of the colliders meeting the ball to the front of the query scratch; returns how many.
    size_t SphereCandidates(const Vec3& center, float radius, uint32_t mask, QueryTriggers triggers, bool firstOnly);

    // Behind a pointer so that this header shows nothing of the broadphase.
    std::unique_ptr<CollisionGrid> _grid;
    std::vector<Hot> _hot;
    std::vector<WorldShape> _shapes;
    std::vector<Cold> _cold;
    // The collider of each slot, apart from the rest so that handing out results stays in few cache lines.
    std::vector<Collider*> _colliderOf;

    std::vector<uint32_t> _free;
    uint32_t _nextSerial = 1;
    std::vector<RigidBody*> _bodies;
    std::vector<Contact> _contacts;
    std::vector<Contact> _newContacts;
    std::vector<Event> _events;
    // True while trigger callbacks run; read by the contract check in SetCellSize.
    bool _dispatching = false;
    std::vector<uint32_t> _queryScratch;
    // The solids near the path of the Move under way (MoveSolids): one list for all movers, with room for every
    // slot, where one per mover would keep growing as a crowd finds new peaks.
    std::vector<WorldShape> _moveSolids;
    uint32_t _layerMatrix[32];
    uint32_t _defaultRaycastLayers = kAllLayers;
};

} // namespace platform
