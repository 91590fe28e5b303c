#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace platform
{
class Collider;
class World;
} // namespace platform

namespace app
{

/// Where the autoplayer can walk in a scene: a grid of half-unit cells over the ground, each open when it lies on
/// the ground and a character standing there would touch nothing solid; cells joined by open neighbours form the
/// islands. A wall that drops for the character as it walks up (a boss yard's creature wall) counts as open. Paths
/// are searched on it and pulled straight where the way is open.
class NavGrid
{
public:
    /// Cell side, world units.
    static constexpr float kCell = 0.5f;

    /// Samples the loaded scene: the ground colliders' extent, then every cell against the solid colliders. Cheap
    /// enough to run again when the scene changes shape (an ore wall gone).
    void Build(platform::World& world);
    /// True once built over some ground.
    bool Ready() const { return _w > 0 && _h > 0; }

    /// The island a world point stands on (its open cell, else the nearest open cell within two units), or -1.
    int IslandAt(const platform::Vec3& p) const;
    /// True when the point's cell is open.
    bool Open(const platform::Vec3& p) const;
    /// A walkable way from `from` to `to` as world points (the last is `to`'s cell centre, or `to` itself when it
    /// is open); false when no open way joins them. `out` is cleared first.
    bool FindPath(const platform::Vec3& from, const platform::Vec3& to, std::vector<platform::Vec3>& out);
    /// The length of the last path found, world units.
    float LastLength() const { return _lastLength; }

private:
    int Index(int x, int z) const { return z * _w + x; }
    bool CellOf(const platform::Vec3& p, int& x, int& z) const;
    /// The open cell nearest to (x, z) within `radius` cells, or -1.
    int NearestOpen(int x, int z, int radius) const;
    platform::Vec3 Centre(int cell) const;
    bool StraightOpen(int a, int b) const;
    void FloodIslands();

    float _x0 = 0;
    float _z0 = 0;
    int _w = 0;
    int _h = 0;
    std::vector<uint8_t> _open;
    std::vector<int32_t> _island;
    // Search scratch, kept between searches.
    std::vector<float> _cost;
    std::vector<int32_t> _from;
    std::vector<uint32_t> _visit;
    uint32_t _stamp = 0;
    std::vector<std::pair<float, int32_t>> _heap;
    std::vector<int32_t> _cells;
    std::vector<platform::Collider*> _hits;
    float _lastLength = 0;
};

} // namespace app
