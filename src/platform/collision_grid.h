#pragma once

#include "platform/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform
{

/// The broadphase: a uniform grid of square columns over the ground plane (X and Z), stored sparsely in a hash
/// table so that the world may be any size. The game is laid out on a ground plane, so columns never make a query
/// visit empty cells of air above or below. Entries are ids chosen by the owner (proxy slots); each is listed in
/// every cell its bounds touch, or, when that would be too many cells, in a short list that every query visits.
/// Queries visit each id once and never allocate once the tables have grown to the scene.
class CollisionGrid
{
public:
    explicit CollisionGrid(float cellSize = 8);

    /// Side of a cell in world units (> 0).
    float CellSize() const { return _cellSize; }
    /// Changes the cell size; every entry is re-listed from its last bounds.
    void SetCellSize(float size);

    /// Lists `id` (any number; the grid grows to it) with world bounds `b`. It must not be listed already.
    void Insert(uint32_t id, const Aabb& b);
    /// Moves a listed id to new bounds; cheap when it stays in the same cells.
    void Update(uint32_t id, const Aabb& b);
    /// Unlists an id.
    void Remove(uint32_t id);

    /// Calls f(id) once for every id whose cells meet the region (a superset of the ids whose bounds meet it).
    template <class F> void Visit(const Aabb& region, F&& f);
    /// Walks the cells along origin + dir × t, 0 ≤ t ≤ maxT, in order, calling f(id) once per id met; f returns the
    /// distance of the nearest hit found so far, and the walk stops once the cells left are all farther.
    template <class F> void VisitRay(const Vec3& origin, const Vec3& dir, float maxT, F&& f);

    /// Number of cells in the table (occupied or emptied).
    size_t CellCount() const { return _cells.size(); }

private:
    struct Range
    {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool large = false;
        bool listed = false;
        bool operator==(const Range&) const = default;
    };
    struct Cell
    {
        int32_t x = 0, z = 0;
        std::vector<uint32_t> ids;
    };

    static constexpr int64_t kMaxCellsPerEntry = 64;
    static constexpr int32_t kCoordLimit = 1 << 28;

    Range RangeOf(const Aabb& b) const;
    int32_t CellCoord(float v) const;
    Cell* Find(int32_t x, int32_t z);
    Cell& FindOrAdd(int32_t x, int32_t z);
    void Rehash(size_t capacity);
    void List(uint32_t id, const Range& r);
    void Unlist(uint32_t id, const Range& r);
    /// Starts a visit; true when `id` was not met yet in it.
    bool Mark(uint32_t id)
    {
        if (_stamp[id] == _visit)
        {
            return false;
        }
        _stamp[id] = _visit;
        return true;
    }
    void BeginVisit();

    float _cellSize = 8;
    float _invCell = 1.0f / 8;
    std::vector<Cell> _cells;
    // Open addressing, linear probing; slots hold cell index + 1 (0 is empty).
    std::vector<uint32_t> _slots;
    size_t _mask = 0;
    std::vector<Range> _ranges;
    std::vector<Aabb> _bounds;
    std::vector<uint32_t> _stamp;
    uint32_t _visit = 0;
    std::vector<uint32_t> _large;
    // The cells ever used, so that queries and rays clamp to where something can be.
    int32_t _minX = 0, _minZ = 0, _maxX = -1, _maxZ = -1;
};

template <class F> void CollisionGrid::Visit(const Aabb& region, F&& f)
{
    BeginVisit();
    for (uint32_t id : _large)
    {
        f(id);
    }
    if (_maxX < _minX || !(region.min.x <= region.max.x) || !(region.min.z <= region.max.z))
    {
        return;
    }
    const int32_t x0 = std::max(CellCoord(region.min.x), _minX);
    const int32_t x1 = std::min(CellCoord(region.max.x), _maxX);
    const int32_t z0 = std::max(CellCoord(region.min.z), _minZ);
    const int32_t z1 = std::min(CellCoord(region.max.z), _maxZ);
    if (x0 > x1 || z0 > z1)
    {
        return;
    }
    // A region wider than the table is cheaper to answer by walking the cells themselves.
    if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > int64_t(_cells.size()))
    {
        for (size_t c = 0; c < _cells.size(); ++c)
        {
            const Cell& cell = _cells[c];
            if (cell.x >= x0 && cell.x <= x1 && cell.z >= z0 && cell.z <= z1)
            {
                for (size_t i = 0; i < cell.ids.size(); ++i)
                {
                    if (Mark(cell.ids[i]))
                    {
                        f(cell.ids[i]);
                    }
                }
            }
        }
        return;
    }
    for (int32_t x = x0; x <= x1; ++x)
    {
        for (int32_t z = z0; z <= z1; ++z)
        {
            const Cell* cell = Find(x, z);
            if (!cell)
            {
                continue;
            }
            for (size_t i = 0; i < cell->ids.size(); ++i)
            {
                if (Mark(cell->ids[i]))
                {
                    f(cell->ids[i]);
                }
            }
        }
    }
}

template <class F> void CollisionGrid::VisitRay(const Vec3& origin, const Vec3& dir, float maxT, F&& f)
{
    BeginVisit();
    float best = maxT;
    for (uint32_t id : _large)
    {
        best = std::min(best, f(id));
    }
    if (_maxX < _minX)
    {
        return;
    }
    // Clip the ray to the columns ever used, so that an endless ray ends where the world does.
    float t0 = 0;
    float t1 = best;
    const float lo[2] = {float(_minX) * _cellSize, float(_minZ) * _cellSize};
    const float hi[2] = {float(_maxX + 1) * _cellSize, float(_maxZ + 1) * _cellSize};
    const float o[2] = {origin.x, origin.z};
    const float d[2] = {dir.x, dir.z};
    for (int i = 0; i < 2; ++i)
    {
        if (std::abs(d[i]) < 1e-12f)
        {
            if (o[i] < lo[i] || o[i] > hi[i])
            {
                return;
            }
            continue;
        }
        float a = (lo[i] - o[i]) / d[i];
        float b = (hi[i] - o[i]) / d[i];
        if (a > b)
        {
            std::swap(a, b);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (!(t0 <= t1))
    {
        return;
    }
    const float sx = origin.x + dir.x * t0;
    const float sz = origin.z + dir.z * t0;
    int32_t x = std::clamp(CellCoord(sx), _minX, _maxX);
    int32_t z = std::clamp(CellCoord(sz), _minZ, _maxZ);
    const int32_t stepX = dir.x > 0 ? 1 : (dir.x < 0 ? -1 : 0);
    const int32_t stepZ = dir.z > 0 ? 1 : (dir.z < 0 ? -1 : 0);
    constexpr float kFar = 3.0e38f;
    // Distances along the ray to the next column boundary on each axis, and between boundaries.
    float nextX = stepX == 0 ? kFar : ((float(x + (stepX > 0 ? 1 : 0)) * _cellSize) - origin.x) / dir.x;
    float nextZ = stepZ == 0 ? kFar : ((float(z + (stepZ > 0 ? 1 : 0)) * _cellSize) - origin.z) / dir.z;
    const float deltaX = stepX == 0 ? kFar : _cellSize / std::abs(dir.x);
    const float deltaZ = stepZ == 0 ? kFar : _cellSize / std::abs(dir.z);
    for (;;)
    {
        if (const Cell* cell = Find(x, z))
        {
            for (size_t i = 0; i < cell->ids.size(); ++i)
            {
                if (Mark(cell->ids[i]))
                {
                    best = std::min(best, f(cell->ids[i]));
                }
            }
        }
        const float next = std::min(nextX, nextZ);
        if (next > best || next > t1)
        {
            return;
        }
        if (nextX <= nextZ)
        {
            x += stepX;
            nextX += deltaX;
        }
        else
        {
            z += stepZ;
            nextZ += deltaZ;
        }
        if (x < _minX || x > _maxX || z < _minZ || z > _maxZ)
        {
            return;
        }
    }
}

} // namespace platform
