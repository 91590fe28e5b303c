/*
 * Describes the physics components to the shared Registry: each gets a type name, the field names
 * that map to its members, and for the shapes a validator. The validators report a bad size
 * through the LoadContext and then overwrite it with a usable default, so a bad number never stays
 * in the component. Colliders share one helper for their common fields, while the character
 * controller and the rigid body are registered directly.
 */
#include "platform/physics/register.h"

#include "platform/core/registry.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"

#include <cmath>
#include <fmt/format.h>

namespace platform
{

namespace
{

/// A positive, finite length; anything else is reported and replaced by `fallback` so the scene still loads.
void RequirePositive(float& value, float fallback, const char* field, LoadContext& ctx)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is caught too;
    // infinity passes it and needs the second test.
    if (!(value > 0) || !std::isfinite(value))
    {
        // Reported before the overwrite, so the message shows the value that was found.
        ctx.Fail(fmt::format("{} must be greater than zero, found {}", field, value));
        value = fallback;
    }
}

// Like RequirePositive, but zero is kept: a height of 0 stays 0, while -1 becomes the fallback.
void RequireNonNegative(float& value, float fallback, const char* field, LoadContext& ctx)
{
    if (!(value >= 0) || !std::isfinite(value))
    {
        ctx.Fail(fmt::format("{} must not be negative, found {}", field, value));
        value = fallback;
    }
}

template <class T> TypeBuilder<T> RegisterCollider(std::string name)
{
    // The members belong to Collider, so their pointers are cast to pointers to members of T, the
    // type being registered.
    return Registry::Instance()
        .Register<T>(std::move(name))
        .Field("center", static_cast<Vec3 T::*>(&Collider::center))
        .Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
}

} // namespace

void RegisterPhysicsComponents()
{
    RegisterEnum<CapsuleAxis>({{"X", CapsuleAxis::X}, {"Y", CapsuleAxis::Y}, {"Z", CapsuleAxis::Z}});

    RegisterCollider<BoxCollider>("BoxCollider")
        .Field("size", &BoxCollider::size)
        .Validate(
            [](BoxCollider& c, LoadContext& ctx)
            {
                for (int i = 0; i < 3; ++i)
                {
                    if (!(c.size[i] > 0) || !std::isfinite(c.size[i]))
                    {
                        ctx.Fail(fmt::format("size must be greater than zero on every axis, found [{}, {}, {}]",
                                             c.size.x, c.size.y, c.size.z));
                        // One bad axis resets all three: [2, 0, 5] becomes [1, 1, 1]. Returning
                        // here keeps it to one report per box.
                        c.size = Vec3(1);
                        return;
                    }
                }
            });
    RegisterCollider<SphereCollider>("SphereCollider")
        .Field("radius", &SphereCollider::radius)
        .Validate([](SphereCollider& c, LoadContext& ctx) { RequirePositive(c.radius, 0.5f, "radius", ctx); });
    RegisterCollider<CapsuleCollider>("CapsuleCollider")
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("axis", &CapsuleCollider::axis)
        .Validate(
            [](CapsuleCollider& c, LoadContext& ctx)
            {
                RequirePositive(c.radius, 0.5f, "radius", ctx);
                RequireNonNegative(c.height, 2.0f, "height", ctx);
            });
    // Not registered through RegisterCollider, so isTrigger is not a field here.
    Registry::Instance()
        .Register<CharacterController>("CharacterController")
        .Field("center", static_cast<Vec3 CharacterController::*>(&Collider::center))
        .Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Validate(
            [](CharacterController& c, LoadContext& ctx)
            {
                RequirePositive(c.radius, 0.5f, "radius", ctx);
                RequireNonNegative(c.height, 2.0f, "height", ctx);
                RequireNonNegative(c.skinWidth, 0.02f, "skinWidth", ctx);
            });
    Registry::Instance()
        .Register<RigidBody>("RigidBody")
        .Field("velocity", &RigidBody::velocity)
        .Field("isKinematic", &RigidBody::isKinematic);
}

} // namespace platform
