#pragma once

#include "platform/physics/colliders.h"

#include <cstdint>
#include <vector>

namespace platform
{

/// Which sides of the controller touched something during its last Move.
enum CollisionFlags : uint32_t
{
    kCollisionNone = 0,
    kCollisionSides = 1u << 0,
    kCollisionAbove = 1u << 1,
    kCollisionBelow = 1u << 2,
};

/// A capsule mover standing along world up: Move() slides it along the solid (non-trigger) colliders of the layers
/// it collides with, stopping in corners, and never leaves it inside one. It is also its object's collider: it is
/// found by queries, blocks other controllers, and reports trigger contacts like a rigid body. Disabling it takes
/// it out of both.
class CharacterController final : public Collider
{
public:
    /// A capsule 2 high and 0.5 in radius, centred on the object (plus `center`).
    CharacterController() { _isController = true; }

    /// Capsule radius and full height (caps included), in the object's space before scale.
    float radius = 0.5f;
    float height = 2;
    /// The gap kept between the capsule and what it slides along, so that the next move starts clear.
    float skinWidth = 0.02f;

    /// An upright capsule of `radius` and `height` around `center`; never a trigger.
    ShapeParams Params() const override;

    /// Moves the object by `motion` (world units) with collide-and-slide and returns the CollisionFlags it met.
    /// Colliders on the controller's own object and below it never block it. Does nothing while the controller
    /// is not enabled on an active object. Fine to call from any hook, trigger callbacks included.
    uint32_t Move(const Vec3& motion);
    /// Flags of the last Move.
    uint32_t Flags() const { return _flags; }
    /// The last Move ended standing on something.
    bool IsGrounded() const { return (_flags & kCollisionBelow) != 0; }

private:
    uint32_t _flags = kCollisionNone;
};

} // namespace platform
