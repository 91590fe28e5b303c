#pragma once

#include "platform/core/math.h"

namespace platform
{
class World;
}

namespace game
{

/// The way round an obstacle that creatures and bosses share: rays of `kRay` units from `from`, starting along
/// `direction` and turning one way by `kStep` degrees a ray, `kCount` rays in all. The first ray that meets nothing
/// is the heading; if every ray meets something, the one that reaches farthest is. Turning one way only keeps a
/// chaser from dithering between two gaps.
struct HeadingSearch
{
    static constexpr int kCount = 36;
    static constexpr float kStep = 10;
    static constexpr float kRay = 2;

    /// A direction too short to turn is returned as it is.
    static platform::Vec3 Find(platform::World& world, const platform::Vec3& from, const platform::Vec3& direction);
};

} // namespace game
