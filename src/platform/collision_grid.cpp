/*
 * Keeps ids in the grid cells that their X and Z bounds touch. Insert and Update turn bounds into
 * a cell range, and List and Unlist apply it to the cells or to _large. Cells sit densely in
 * _cells, and _slots is the hash table that finds them. _ranges remembers where each id is listed,
 * so it must stay in step with the lists. A cell that empties stays in the table until SetCellSize
 * rebuilds it.
 */
#include "platform/collision_grid.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
// The casts through uint32_t stop a negative z from spilling sign bits into x's half. In the
// product x affects only the upper 32 bits, so the shift folds them down to where the mask looks.
uint64_t HashCell(int32_t x, int32_t z)
{
    const uint64_t k = (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(z));
    uint64_t h = k * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}
} // namespace

CollisionGrid::CollisionGrid(float cellSize)
{
    _cellSize = cellSize > 0 ? cellSize : 8;
    _invCell = 1.0f / _cellSize;
    Rehash(64);
}

// Floor keeps negative positions apart from positive ones: with cells of 8, -0.5 falls in cell -1
// and 20 in cell 2. The negated comparison also catches NaN, which lands in the lowest border
// cell.
int32_t CollisionGrid::CellCoord(float v) const
{
    const float c = std::floor(v * _invCell);
    // Far-away or broken coordinates land in the border cells instead of overflowing.
    if (!(c > float(-kCoordLimit)))
    {
        return -kCoordLimit;
    }
    if (!(c < float(kCoordLimit)))
    {
        return kCoordLimit;
    }
    return static_cast<int32_t>(c);
}

CollisionGrid::Range CollisionGrid::RangeOf(const Aabb& b) const
{
    Range r;
    r.listed = true;
    const bool finite = std::isfinite(b.min.x) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
                        std::isfinite(b.max.z) && b.min.x <= b.max.x && b.min.z <= b.max.z;
    // Infinite, NaN or inverted bounds have no usable cell range, so the id goes to the list that
    // queries visit in full.
    if (!finite)
    {
        r.large = true;
        return r;
    }
    r.x0 = CellCoord(b.min.x);
    r.x1 = CellCoord(b.max.x);
    r.z0 = CellCoord(b.min.z);
    r.z1 = CellCoord(b.max.z);
    // A range of 8 by 8 cells is still listed cell by cell; 9 by 8 makes 72 and counts as large.
    r.large = int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1) > kMaxCellsPerEntry;
    return r;
}

// Probing ends at an empty slot, which exists because FindOrAdd keeps the table at most half full.
CollisionGrid::Cell* CollisionGrid::Find(int32_t x, int32_t z)
{
    size_t slot = HashCell(x, z) & _mask;
    for (;;)
    {
        const uint32_t v = _slots[slot];
        if (v == 0)
        {
            return nullptr;
        }
        Cell& c = _cells[v - 1];
        if (c.x == x && c.z == z)
        {
            return &c;
        }
        slot = (slot + 1) & _mask;
    }
}

CollisionGrid::Cell& CollisionGrid::FindOrAdd(int32_t x, int32_t z)
{
    if (Cell* c = Find(x, z))
    {
        return *c;
    }
    // Growth comes before the push, or Rehash would enter the new cell as well and it would be
    // indexed twice. With 64 slots, the 33rd cell doubles the table.
    if ((_cells.size() + 1) * 2 > _slots.size())
    {
        Rehash(_slots.size() * 2);
    }
    _cells.push_back({x, z, {}});
    size_t slot = HashCell(x, z) & _mask;
    while (_slots[slot] != 0)
    {
        slot = (slot + 1) & _mask;
    }
    _slots[slot] = static_cast<uint32_t>(_cells.size());
    const bool first = _maxX < _minX;
    _minX = first ? x : std::min(_minX, x);
    _maxX = first ? x : std::max(_maxX, x);
    _minZ = first ? z : std::min(_minZ, z);
    _maxZ = first ? z : std::max(_maxZ, z);
    // The reference holds only until another cell is added, which may move the vector.
    return _cells.back();
}

void CollisionGrid::Rehash(size_t capacity)
{
    _slots.assign(capacity, 0);
    // The mask works only for powers of two; capacities start at 64 and double.
    _mask = capacity - 1;
    for (size_t i = 0; i < _cells.size(); ++i)
    {
        size_t slot = HashCell(_cells[i].x, _cells[i].z) & _mask;
        while (_slots[slot] != 0)
        {
            slot = (slot + 1) & _mask;
        }
        _slots[slot] = static_cast<uint32_t>(i + 1);
    }
}

void CollisionGrid::List(uint32_t id, const Range& r)
{
    if (r.large)
    {
        _large.push_back(id);
        return;
    }
    for (int32_t x = r.x0; x <= r.x1; ++x)
    {
        for (int32_t z = r.z0; z <= r.z1; ++z)
        {
            FindOrAdd(x, z).ids.push_back(id);
        }
    }
}

// Needs the same range the id was listed with, otherwise entries stay behind in other cells.
void CollisionGrid::Unlist(uint32_t id, const Range& r)
{
    if (r.large)
    {
        _large.erase(std::find(_large.begin(), _large.end(), id));
        return;
    }
    for (int32_t x = r.x0; x <= r.x1; ++x)
    {
        for (int32_t z = r.z0; z <= r.z1; ++z)
        {
            if (Cell* c = Find(x, z))
            {
                auto it = std::find(c->ids.begin(), c->ids.end(), id);
                if (it != c->ids.end())
                {
                    // Order inside a cell does not matter: queries sort what they return.
                    *it = c->ids.back();
                    c->ids.pop_back();
                }
            }
        }
    }
}

void CollisionGrid::Insert(uint32_t id, const Aabb& b)
{
    if (id >= _ranges.size())
    {
        _ranges.resize(id + 1);
        _bounds.resize(id + 1);
        _stamp.resize(id + 1, 0);
    }
    const Range r = RangeOf(b);
    _ranges[id] = r;
    _bounds[id] = b;
    List(id, r);
}

void CollisionGrid::Update(uint32_t id, const Aabb& b)
{
    const Range r = RangeOf(b);
    // Stored even when the cells stay the same, because SetCellSize re-lists from these bounds.
    _bounds[id] = b;
    if (r == _ranges[id])
    {
        return;
    }
    Unlist(id, _ranges[id]);
    List(id, r);
    _ranges[id] = r;
}

void CollisionGrid::Remove(uint32_t id)
{
    if (id < _ranges.size() && _ranges[id].listed)
    {
        Unlist(id, _ranges[id]);
        // Clearing the range resets listed, so a repeated Remove does nothing and SetCellSize
        // skips the id.
        _ranges[id] = Range{};
    }
}

void CollisionGrid::SetCellSize(float size)
{
    if (!(size > 0) || size == _cellSize)
    {
        return;
    }
    _cellSize = size;
    _invCell = 1.0f / size;
    _cells.clear();
    _large.clear();
    _minX = _minZ = 0;
    // A maximum below the minimum marks the used area as empty until FindOrAdd adds a cell.
    _maxX = _maxZ = -1;
    Rehash(64);
    for (uint32_t id = 0; id < _ranges.size(); ++id)
    {
        if (_ranges[id].listed)
        {
            _ranges[id] = RangeOf(_bounds[id]);
            List(id, _ranges[id]);
        }
    }
}

void CollisionGrid::BeginVisit()
{
    if (++_visit == 0)
    {
        // The stamp wrapped after four billion visits: clear the old marks so none reads as current.
        std::fill(_stamp.begin(), _stamp.end(), 0);
        // Zero is the stamp of ids not yet visited, so counting restarts at 1.
        _visit = 1;
    }
}

} // namespace platform
