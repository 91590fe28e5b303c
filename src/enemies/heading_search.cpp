/*
 * Sweeps short rays around the vertical axis to pick a heading, stopping at the first clear one.
 */
#include "enemies/heading_search.h"

#include "platform/physics/collision_world.h"

namespace game
{

platform::Vec3 HeadingSearch::Find(platform::World& world, const platform::Vec3& from, const platform::Vec3& direction)
{
    constexpr float kTiny = 1e-6f;
    if (glm::length(direction) <= kTiny)
    {
        return direction;
    }
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(world);
    const uint32_t mask = physics.DefaultRaycastLayers();
    platform::Vec3 best = direction;
    float bestDistance = 0;
    for (int i = 0; i < kCount; ++i)
    {
        // Ray 0 tests `direction` itself, ray 9 a right angle, and ray 35, at 350 degrees, ends
        // the circle without repeating ray 0.
        const platform::Vec3 candidate =
            platform::EulerDegrees(platform::Vec3(0, static_cast<float>(i) * kStep, 0)) * direction;
        platform::RaycastHit hit;
        if (!physics.Raycast(from, candidate, kRay, mask, hit))
        {
            return candidate;
        }
        // Strictly greater, so between equal distances the smaller turn wins.
        if (hit.distance > bestDistance)
        {
            best = candidate;
            bestDistance = hit.distance;
        }
    }
    return best;
}

} // namespace game
