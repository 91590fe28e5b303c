#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/collision_shapes.h"

#include <cstdint>

namespace platform
{

class CollisionWorld;
class RigidBody;

/// The local axis a capsule's length runs along.
enum class CapsuleAxis : uint8_t
{
    X,
    Y,
    Z
};

/// A collider's shape in its object's space, as the designer set it; the collision world poses it with the
/// object's transform and reposes it whenever this or the transform changes.
struct ShapeParams
{
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center{0};
    /// Box: full size along each local axis.
    Vec3 size{1};
    float radius = 0.5f;
    /// Capsule: full length, caps included.
    float height = 2;
    CapsuleAxis axis = CapsuleAxis::Y;
    /// The capsule stands along world up whatever the object's rotation (the character controller).
    bool upright = false;
    bool trigger = false;

    bool operator==(const ShapeParams&) const = default;
};

/// Poses local shape params with a transform: the world pose of the object and the lossy scale of its chain
/// (negative sizes count as zero). Valid for any transform.
WorldShape PoseShape(const ShapeParams& params, const Transform& xform);

/// Base of every collider. A collider takes part in queries and contacts while it is enabled on an active object;
/// it follows its object's transform as of the last physics step (or SyncTransforms, or a controller's Move).
class Collider : public Component
{
public:
    /// Offset of the shape's centre in the object's space.
    Vec3 center{0};
    /// Triggers report contacts and never block movers. Character controllers ignore it: they are always solid.
    bool isTrigger = false;

    /// Leaves the collision world if a collider is freed without its disable hook (never in normal use).
    ~Collider() override;

    /// The shape as the designer set it, in the object's space.
    virtual ShapeParams Params() const = 0;
    /// The shape posed at the object's current transform.
    WorldShape Shape() const { return PoseShape(Params(), Xform()); }
    /// World bounds of Shape().
    Aabb Bounds() const { return BoundsOf(Shape()); }
    /// True when this is a trigger (a controller never is).
    bool IsTrigger() const { return Params().trigger; }
    /// True while the collider is in its world's broadphase (enabled on an active object).
    bool InWorld() const { return _proxy >= 0; }
    /// The live rigid body on this object or its nearest ancestor that has one, or null; it moves the collider
    /// and makes it report contacts with triggers.
    RigidBody* AttachedRigidBody() const;

    /// Joins the collision world (made on first use); contacts with what it overlaps begin at the next step.
    void OnEnabled() final;
    /// Leaves the collision world; its contacts end without a left report.
    void OnDisabled() final;

protected:
    Collider() = default;
    Collider(const Collider& other)
        : Component(other), center(other.center), isTrigger(other.isTrigger), _isController(other._isController)
    {
    }
    /// Set by the character controller: a controller reports contacts like a body and moves by Move().
    bool _isController = false;
    /// The broadphase slot while in the world, else −1 (owned by CollisionWorld).
    int32_t _proxy = -1;

private:
    friend class CollisionWorld;
};

/// An oriented box: `size` along the object's local axes, centred on `center`.
class BoxCollider final : public Collider
{
public:
    Vec3 size{1};
    /// A box of `size` around `center`.
    ShapeParams Params() const override;
};

/// A ball of `radius` around `center` (scaled by the largest axis of the object's scale).
class SphereCollider final : public Collider
{
public:
    float radius = 0.5f;
    /// A ball of `radius` around `center`.
    ShapeParams Params() const override;
};

/// A capsule of `radius` and full length `height` (caps included) along `axis`; shorter than 2 × radius it is a
/// ball.
class CapsuleCollider final : public Collider
{
public:
    float radius = 0.5f;
    float height = 2;
    CapsuleAxis axis = CapsuleAxis::Y;
    /// A capsule of `radius` and `height` along `axis` around `center`.
    ShapeParams Params() const override;
};

/// A mover without dynamics: each physics step a non-kinematic body moves its object by velocity × step; nothing
/// pushes it back. A body (kinematic or not) makes the colliders on its object and below report contacts with
/// triggers.
class RigidBody final : public Component
{
public:
    RigidBody() = default;
    /// Copies keep velocity and the kinematic flag, never the world's bookkeeping.
    RigidBody(const RigidBody& other) : Component(other), velocity(other.velocity), isKinematic(other.isKinematic) {}
    /// Leaves the collision world if freed without its disable hook (never in normal use).
    ~RigidBody() override;

    /// World units per second.
    Vec3 velocity{0};
    /// Kinematic bodies are moved only by their transform.
    bool isKinematic = false;

    /// Starts moving and makes the colliders on its object and below movers for contacts.
    void OnEnabled() override;
    /// Stops moving; the colliders it carried become static again.
    void OnDisabled() override;

private:
    friend class CollisionWorld;
    int32_t _slot = -1;
};

} // namespace platform
