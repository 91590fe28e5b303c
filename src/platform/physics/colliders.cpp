/*
 * Turns collider settings into world-space shapes and ties colliders and bodies to the collision
 * world. Each Params() packs a collider's fields into one ShapeParams, which PoseShape combines
 * with the object's transform. Enabling goes through CollisionWorld::Of, while disabling and
 * destruction look the world up with GetService and do nothing when there is none.
 */
#include "platform/physics/colliders.h"

#include "platform/core/object.h"
#include "platform/physics/collision_world.h"

#include <algorithm>

namespace platform
{

WorldShape PoseShape(const ShapeParams& p, const Transform& xform)
{
    WorldShape s;
    s.center = xform.TransformPoint(p.center);
    // A mirrored object has negative scale; without the absolute value its radii and half sizes
    // would drop below zero.
    const Vec3 scale = glm::abs(xform.LossyScale());
    switch (p.kind)
    {
    case ShapeKind::Sphere:
        s.kind = ShapeKind::Sphere;
        s.radius = std::max(p.radius, 0.0f) * std::max({scale.x, scale.y, scale.z});
        break;
    case ShapeKind::Capsule:
    {
        const int ax = p.upright ? 1 : static_cast<int>(p.axis);
        const float along = scale[ax];
        // The modulo picks the two axes other than ax: for Y (1) they are 2 and 0.
        const float across = std::max(scale[(ax + 1) % 3], scale[(ax + 2) % 3]);
        s.radius = std::max(p.radius, 0.0f) * across;
        // Half the core segment, caps excluded: height 2 and radius 0.5 at scale 1 give 1 - 0.5 =
        // 0.5. At scale (3, 1, 1) the radius grows to 1.5, 1 - 1.5 clamps to 0, and the shape
        // becomes a ball.
        s.halfLength = std::max(std::max(p.height, 0.0f) * along * 0.5f - s.radius, 0.0f);
        if (p.upright)
        {
            s.axis = kUp;
        }
        else
        {
            Vec3 local{0};
            local[ax] = 1;
            s.axis = glm::normalize(xform.Rotation() * local);
        }
        s.kind = s.halfLength > 0 ? ShapeKind::Capsule : ShapeKind::Sphere;
        break;
    }
    case ShapeKind::Box:
        s.kind = ShapeKind::Box;
        s.basis = glm::mat3_cast(xform.Rotation());
        s.halfExtents = glm::max(p.size, Vec3(0)) * scale * 0.5f;
        break;
    }
    return s;
}

Collider::~Collider()
{
    // Colliders leave the world in OnDisabled; this only guards a component freed without its hooks.
    if (_proxy >= 0)
    {
        if (auto* world = GetWorld().GetService<CollisionWorld>())
        {
            // The derived part is already destroyed here, so Remove must not call Params(), which
            // is pure virtual by now.
            world->Remove(*this);
        }
    }
}

void Collider::OnEnabled() { CollisionWorld::Of(GetWorld()).Add(*this); }

void Collider::OnDisabled()
{
    if (auto* world = GetWorld().GetService<CollisionWorld>())
    {
        world->Remove(*this);
    }
}

RigidBody* Collider::AttachedRigidBody() const { return CollisionWorld::FindBody(Object()); }

ShapeParams BoxCollider::Params() const
{
    ShapeParams p;
    p.kind = ShapeKind::Box;
    p.center = center;
    p.size = size;
    p.trigger = isTrigger;
    return p;
}

ShapeParams SphereCollider::Params() const
{
    ShapeParams p;
    p.kind = ShapeKind::Sphere;
    p.center = center;
    p.radius = radius;
    p.trigger = isTrigger;
    return p;
}

ShapeParams CapsuleCollider::Params() const
{
    ShapeParams p;
    p.kind = ShapeKind::Capsule;
    p.center = center;
    p.radius = radius;
    p.height = height;
    p.axis = axis;
    p.trigger = isTrigger;
    return p;
}

RigidBody::~RigidBody()
{
    if (_slot >= 0)
    {
        if (auto* world = GetWorld().GetService<CollisionWorld>())
        {
            world->RemoveBody(*this, false);
        }
    }
}

void RigidBody::OnEnabled() { CollisionWorld::Of(GetWorld()).AddBody(*this); }

void RigidBody::OnDisabled()
{
    if (auto* world = GetWorld().GetService<CollisionWorld>())
    {
        world->RemoveBody(*this);
    }
}

} // namespace platform
