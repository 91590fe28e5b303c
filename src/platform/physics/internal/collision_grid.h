#pragma once

#include "platform/physics/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform
{

/// The broadphase: a uniform grid of square columns over the ground plane (X and Z), stored sparsely in an
/// open-addressing hash table so that the world may be any size. The game is laid out on a ground plane, so columns
/// never make a query visit empty cells of air above or below. A table slot holds a run of eight cells along Z with
/// their entries back to back, so that a query reads each row of its cells as one contiguous scan after one lookup.
/// An entry is listed, by value, in every cell its bounds touch (or, when that would be too many cells, in a short
/// list every query visits), and carries all a query needs to decide on a ball or an upright capsule. Queries
/// visit each entry once and never allocate. Every chunk's entries live in one pool sized from the listed entries
/// and the most cells each can cover, so that moving never allocates: only listing a new entry (or growing one's
/// bounds) may.
class CollisionGrid
{
public:
    /// How much of the shape an entry holds.
    enum EntryKind : uint8_t
    {
        /// A ball: radius = extent.x.
        kBall,
        /// A capsule standing along world up (movers, posts): radius = extent.x, core half length = extent.y − radius.
        kUpright,
        /// Anything else (boxes, leaning capsules): the owner keeps the shape.
        kOther,
    };

    /// What a cell holds per entry: 32 bytes, two to a cache line. `layer` (0..31, 32 for none) and `flags` are the
    /// owner's.
    struct Entry
    {
        /// Centre of the shape and of its bounds.
        Vec3 center{0};
        /// Half size of the bounds.
        Vec3 extent{0};
        uint32_t id = 0;
        uint8_t layer = 32;
        uint8_t flags = 0;
        uint8_t kind = kOther;
        // Listed in more than one cell: a query reports it only from the first cell of the region it is in.
        uint8_t spans = 0;

        bool OnLayers(uint32_t mask) const { return ((uint64_t(mask) >> layer) & 1u) != 0; }
        Aabb Bounds() const { return {center - extent, center + extent}; }
        /// Bounds overlap with the box centre ± half, in one branch: in a scan the outcome is a coin toss.
        bool Overlaps(const Vec3& c, const Vec3& half) const
        {
            return (std::fabs(center.x - c.x) <= extent.x + half.x) & (std::fabs(center.y - c.y) <= extent.y + half.y) &
                   (std::fabs(center.z - c.z) <= extent.z + half.z);
        }
    };

    /// The entry of a posed shape.
    static Entry MakeEntry(uint32_t id, const WorldShape& s, uint8_t layer, uint8_t flags);

    /// An empty grid of square cells `cellSize` world units on a side (8 when not positive).
    explicit CollisionGrid(float cellSize = 8);

    /// Side of a cell in world units (> 0).
    float CellSize() const { return _cellSize; }
    /// Changes the cell size; every entry is re-listed.
    void SetCellSize(float size);

    /// Lists entry `e.id` (any number; the grid grows to it). It must not be listed already.
    void Insert(const Entry& e);
    /// Replaces a listed entry (a move or a new shape); cheap when it stays in the same cells.
    void Update(const Entry& e);
    /// Moves a listed entry by `delta`, its shape unchanged; cheap when it stays in the same cells.
    void Translate(uint32_t id, const Vec3& delta);
    /// Changes the filter words of a listed id.
    void SetTags(uint32_t id, uint8_t layer, uint8_t flags);
    /// Unlists an id.
    void Remove(uint32_t id);
    /// The most entries a run of queries can meet at once: every copy the bound allows, and the large list.
    size_t MostListed() const { return _bound + _ranges.size(); }

    /// A run of entries from one row of cells, for the callers that test entries themselves. An entry with `spans`
    /// set may sit in several cells of a region: a caller that must meet each entry once skips it unless
    /// Reports(run, entry, region's first cell x, z).
    struct Run
    {
        const Entry* begin;
        const Entry* end;
        /// The row's column, and the first cell of its chunk (0 for the list every query visits).
        int32_t x, z0;
        /// The chunk's cell bounds (see Chunk::start; null for the list every query visits) and the index of
        /// `begin` among the chunk's entries.
        const uint32_t* start;
        uint32_t offset;
    };
    /// True in the one cell of a region (first cell rx0, rz0) that reports a multi-cell entry met in `run`.
    bool Reports(const Run& run, const Entry& e, int32_t rx0, int32_t rz0) const
    {
        if (!run.start)
        {
            return true;
        }
        const auto k = run.offset + static_cast<uint32_t>(&e - run.begin);
        int32_t cell = 0;
        while (run.start[cell + 1] <= k)
        {
            ++cell;
        }
        return run.x == std::max(CellCoord(e.center.x - e.extent.x), rx0) &&
               run.z0 + cell == std::max(CellCoord(e.center.z - e.extent.z), rz0);
    }
    /// Calls f(run) for the large list and every row of cells meeting the region.
    template <class F> void VisitRuns(const Aabb& region, F&& f);
    /// Calls f(entry) once for every entry whose bounds meet the region.
    template <class F> void Visit(const Aabb& region, F&& f);
    /// Calls f(entry) for the entries in the cells along origin + dir × t, 0 ≤ t ≤ maxT (dir unit length), at
    /// least once each (f must give the same answer twice); f returns the distance of the nearest hit found so far,
    /// and a long walk stops once the cells left are all farther.
    template <class F> void VisitRay(const Vec3& origin, const Vec3& dir, float maxT, F&& f);

private:
    struct Range
    {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool large = false;
        bool listed = false;
        bool operator==(const Range&) const = default;
    };
    static constexpr int32_t kChunkShift = 3;
    static constexpr int32_t kChunkCells = 1 << kChunkShift;
    /// A table slot: eight cells of one column, x and z0..z0+7, their entries back to back in cell order at
    /// `offset` in the pool; cell i holds entries [start[i], start[i + 1]).
    struct Chunk
    {
        int32_t x = 0, zc = 0;
        bool used = false;
        uint32_t start[kChunkCells + 1] = {};
        uint32_t offset = 0;
        uint32_t capacity = 0;
        uint32_t Size() const { return start[kChunkCells]; }
    };

    static constexpr int64_t kMaxCellsPerEntry = 64;
    // A chunk that fills up moves to the pool's free end with at least this much room, so that a crowd walking in
    // moves it seldom.
    static constexpr uint32_t kMoverRoom = 8;
    static constexpr int32_t kCoordLimit = 1 << 28;

    Range RangeOf(const Entry& e) const;
    /// True when RangeOf(e) is sure to be `r`, found faster than RangeOf finds it.
    bool InSameCells(const Entry& e, const Range& r) const;
    int32_t CellCoord(float v) const
    {
        const float c = v * _invCell;
        // Far-away or broken coordinates land in the border cells instead of overflowing.
        if (!(c > float(-kCoordLimit)))
        {
            return -kCoordLimit;
        }
        if (!(c < float(kCoordLimit)))
        {
            return kCoordLimit;
        }
        // Floor without a library call (the baseline x86-64 target has no rounding instruction).
        const auto i = static_cast<int32_t>(c);
        return i - (c < static_cast<float>(i) ? 1 : 0);
    }
    static size_t Hash(int32_t x, int32_t zc)
    {
        // Both coordinates must reach the low bits the table masks with, or neighbouring runs cluster.
        uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(zc)) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 31;
        return static_cast<size_t>(h);
    }
    Chunk* FindChunk(int32_t x, int32_t zc)
    {
        size_t slot = Hash(x, zc) & _mask;
        for (;;)
        {
            Chunk& c = _table[slot];
            if (!c.used)
            {
                return nullptr;
            }
            if (c.x == x && c.zc == zc)
            {
                return &c;
            }
            slot = (slot + 1) & _mask;
        }
    }
    Chunk& FindOrAddChunk(int32_t x, int32_t zc);
    /// Takes an emptied chunk out of the table; its span of the pool is free again once the pool is packed.
    void Release(Chunk& c);
    /// The most cells an entry of this extent can be listed in (none when it always goes to the large list).
    uint32_t CellBound(const Vec3& extent) const;
    /// Counts id's cell bound (from its stored entry) into the pool's bound, once it exceeds what was counted.
    void RaiseBound(uint32_t id);
    /// Grows the pool and the table so that every listed entry can sit in the most cells it can cover, each in a
    /// chunk of its own, and a full chunk can still move to the free end after a packing: then no listing
    /// allocates until the bound rises.
    void ReserveForBound();
    /// Gives chunk `c` room for `need` entries, moving it to the pool's free end (packing the pool first when the
    /// end is short).
    void Grow(Chunk& c, uint32_t need);
    /// Slides every chunk's entries to the front of the pool, in pool order, leaving each chunk no spare room.
    void Pack();
    void ResizePool(size_t size);
    void Rehash(size_t capacity);
    Entry* EntriesOf(Chunk& c) { return _pool.data() + c.offset; }
    const Entry* EntriesOf(const Chunk& c) const { return _pool.data() + c.offset; }
    /// Calls f(chunk, cell) for every cell of the range, finding each chunk once (making it first with `add`);
    /// a chunk that f leaves empty is released.
    template <class F> void ForEachCell(const Range& r, bool add, F&& f);
    /// Lists the stored entry of a listed id where it now is: edits its copies in place when its cells are the same.
    void Place(uint32_t id);
    /// Lists `e` in every cell of `r`; while `loading` (registering) it also makes each chunk's room for movers.
    void ListEntry(const Entry& e, const Range& r, bool loading);
    void Unlist(uint32_t id, const Range& r);
    /// Applies `edit` to every listed copy of id's entry.
    template <class E> void EditCopies(uint32_t id, E&& edit);
    /// The cells of a region, clamped to the cells in use; false when it meets none.
    bool CellsOf(const Aabb& region, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) const;
    /// Calls f(run) for the large list and, when `cells`, every row of cells of the rectangle (which must then lie
    /// within the cells in use).
    template <class F> void RunsOf(bool cells, int32_t x0, int32_t z0, int32_t x1, int32_t z1, F&& f);
    /// Calls f(run) for every row of cells of the rectangle, which must lie within the cells in use.
    template <class F> void RowsOf(int32_t x0, int32_t z0, int32_t x1, int32_t z1, F&& f);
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
    std::vector<Chunk> _table;
    size_t _mask = 0;
    size_t _chunkCount = 0;
    // Every chunk's entries: spans handed out from `_top` up; a span let go of is reused once Pack() closes it up.
    std::vector<Entry> _pool;
    size_t _top = 0;
    // The sum of the listed entries' cell bounds: no more entries are ever listed in cells at once.
    size_t _bound = 0;
    // Table slots in pool order, for Pack(); kept as large as the table.
    std::vector<uint32_t> _packOrder;
    std::vector<Range> _ranges;
    // Each id's cell bound as counted in `_bound` (the most its bounds have needed while listed).
    std::vector<uint8_t> _cellBound;
    std::vector<Entry> _entries;
    std::vector<uint32_t> _stamp;
    uint32_t _visit = 0;
    std::vector<Entry> _large;
    // The cells ever used, so that queries and rays clamp to where something can be.
    int32_t _minX = 0, _minZ = 0, _maxX = -1, _maxZ = -1;
};

template <class F> void CollisionGrid::RowsOf(int32_t x0, int32_t z0, int32_t x1, int32_t z1, F&& f)
{
    const int32_t c0 = z0 >> kChunkShift;
    const int32_t c1 = z1 >> kChunkShift;
    // Ask for every row's entries first, then scan: the misses of a query's few rows then overlap.
    constexpr int kBatch = 16;
    Run runs[kBatch];
    int n = 0;
    for (int32_t x = x0; x <= x1; ++x)
    {
        for (int32_t c = c0; c <= c1; ++c)
        {
            const Chunk* chunk = FindChunk(x, c);
            if (!chunk)
            {
                continue;
            }
            const int32_t base = c << kChunkShift;
            const uint32_t b = chunk->start[std::max(z0, base) - base];
            const uint32_t e = chunk->start[std::min(z1, base + kChunkCells - 1) - base + 1];
            if (b == e)
            {
                continue;
            }
            const Entry* first = EntriesOf(*chunk) + b;
            __builtin_prefetch(first);
            runs[n++] = Run{first, first + (e - b), x, base, chunk->start, b};
            if (n == kBatch)
            {
                for (int i = 0; i < n; ++i)
                {
                    f(runs[i]);
                }
                n = 0;
            }
        }
    }
    for (int i = 0; i < n; ++i)
    {
        f(runs[i]);
    }
}

template <class F> void CollisionGrid::VisitRuns(const Aabb& region, F&& f)
{
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    const bool cells = CellsOf(region, x0, z0, x1, z1);
    RunsOf(cells, x0, z0, x1, z1, f);
}

template <class F> void CollisionGrid::RunsOf(bool cells, int32_t x0, int32_t z0, int32_t x1, int32_t z1, F&& f)
{
    if (!_large.empty())
    {
        f(Run{_large.data(), _large.data() + _large.size(), 0, 0, nullptr, 0});
    }
    if (cells)
    {
        RowsOf(x0, z0, x1, z1, f);
    }
}

inline bool CollisionGrid::CellsOf(const Aabb& region, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) const
{
    if (_maxX < _minX || !(region.min.x <= region.max.x) || !(region.min.z <= region.max.z))
    {
        return false;
    }
    x0 = std::max(CellCoord(region.min.x), _minX);
    x1 = std::min(CellCoord(region.max.x), _maxX);
    z0 = std::max(CellCoord(region.min.z), _minZ);
    z1 = std::min(CellCoord(region.max.z), _maxZ);
    return x0 <= x1 && z0 <= z1;
}

template <class F> void CollisionGrid::Visit(const Aabb& region, F&& f)
{
    const Vec3 qc = (region.min + region.max) * 0.5f;
    const Vec3 qe = (region.max - region.min) * 0.5f;
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    const bool cells = CellsOf(region, x0, z0, x1, z1);
    RunsOf(cells, x0, z0, x1, z1,
           [&](const Run& run)
           {
               for (const Entry* e = run.begin; e != run.end; ++e)
               {
                   if (e->Overlaps(qc, qe) && (!e->spans || Reports(run, *e, x0, z0)))
                   {
                       f(*e);
                   }
               }
           });
}

template <class F> void CollisionGrid::VisitRay(const Vec3& origin, const Vec3& dir, float maxT, F&& f)
{
    float best = maxT;
    for (size_t i = 0; i < _large.size(); ++i)
    {
        best = std::min(best, f(_large[i]));
    }
    if (_maxX < _minX)
    {
        return;
    }
    // A short ray (the common probe) covers a cell or two: visit its box like a region, with no walk and no marks.
    auto shortRay = [&](const Vec3& a, const Vec3& b)
    {
        const int32_t ax = CellCoord(a.x);
        const int32_t az = CellCoord(a.z);
        const int32_t bx = CellCoord(b.x);
        const int32_t bz = CellCoord(b.z);
        if (std::abs(bx - ax) + std::abs(bz - az) > 2)
        {
            return false;
        }
        const Vec3 lo = glm::min(a, b);
        const Vec3 hi = glm::max(a, b);
        const Vec3 qc = (lo + hi) * 0.5f;
        const Vec3 qe = (hi - lo) * 0.5f;
        // An entry in two of the ray's cells is tested twice; the answer is the same both times, so that is
        // cheaper than asking which cell should report it.
        const int32_t x0 = std::max(std::min(ax, bx), _minX);
        const int32_t x1 = std::min(std::max(ax, bx), _maxX);
        const int32_t z0 = std::max(std::min(az, bz), _minZ);
        const int32_t z1 = std::min(std::max(az, bz), _maxZ);
        if (x0 > x1 || z0 > z1)
        {
            return true;
        }
        RowsOf(x0, z0, x1, z1,
               [&](const Run& run)
               {
                   for (const Entry* e = run.begin; e != run.end; ++e)
                   {
                       if (e->Overlaps(qc, qe))
                       {
                           best = std::min(best, f(*e));
                       }
                   }
               });
        return true;
    };
    if (best < 1e6f && shortRay(origin, origin + dir * best))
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
    const Vec3 a = origin + dir * t0;
    if (shortRay(a, origin + dir * t1))
    {
        return;
    }
    BeginVisit();
    int32_t x = std::clamp(CellCoord(a.x), _minX, _maxX);
    int32_t z = std::clamp(CellCoord(a.z), _minZ, _maxZ);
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
        if (const Chunk* chunk = FindChunk(x, z >> kChunkShift))
        {
            const int32_t i = z & (kChunkCells - 1);
            const Entry* entries = EntriesOf(*chunk);
            for (uint32_t k = chunk->start[i]; k < chunk->start[i + 1]; ++k)
            {
                const Entry& e = entries[k];
                if (Mark(e.id))
                {
                    best = std::min(best, f(e));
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
