#include "platform/physics/internal/collision_grid.h"

#include "platform/core/assert.h"

#include <algorithm>
#include <cmath>

namespace platform
{

CollisionGrid::Entry CollisionGrid::MakeEntry(uint32_t id, const WorldShape& s, uint8_t layer, uint8_t flags)
{
    Entry e;
    const Aabb b = BoundsOf(s);
    e.center = s.center;
    e.extent = (b.max - b.min) * 0.5f;
    e.id = id;
    e.layer = layer;
    e.flags = flags;
    if (s.kind == ShapeKind::Sphere)
    {
        e.kind = kBall;
    }
    else if (s.kind == ShapeKind::Capsule && s.axis == kUp)
    {
        e.kind = kUpright;
    }
    else
    {
        e.kind = kOther;
    }
    return e;
}

CollisionGrid::CollisionGrid(float cellSize)
{
    _cellSize = cellSize > 0 ? cellSize : 8;
    _invCell = 1.0f / _cellSize;
    Rehash(64);
}

CollisionGrid::Range CollisionGrid::RangeOf(const Entry& e) const
{
    const Aabb b = e.Bounds();
    Range r;
    r.listed = true;
    const bool finite = std::isfinite(b.min.x) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
                        std::isfinite(b.max.z) && b.min.x <= b.max.x && b.min.z <= b.max.z;
    if (!finite)
    {
        r.large = true;
        return r;
    }
    r.x0 = CellCoord(b.min.x);
    r.x1 = CellCoord(b.max.x);
    r.z0 = CellCoord(b.min.z);
    r.z1 = CellCoord(b.max.z);
    r.large = int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1) > kMaxCellsPerEntry;
    return r;
}

CollisionGrid::Chunk& CollisionGrid::FindOrAddChunk(int32_t x, int32_t zc)
{
    if (Chunk* c = FindChunk(x, zc))
    {
        return *c;
    }
    if ((_chunkCount + 1) * 2 > _table.size())
    {
        Rehash(_table.size() * 2);
    }
    size_t slot = Hash(x, zc) & _mask;
    while (_table[slot].used)
    {
        slot = (slot + 1) & _mask;
    }
    Chunk& c = _table[slot];
    c.x = x;
    c.zc = zc;
    c.used = true;
    std::fill(std::begin(c.start), std::end(c.start), 0u);
    if (_spare.empty())
    {
        MakeSpare();
    }
    c.entries = std::move(_spare.back());
    _spare.pop_back();
    ++_chunkCount;
    return c;
}

void CollisionGrid::MakeSpare()
{
    ++_storages;
    if (_spare.capacity() < _storages)
    {
        _spare.reserve(2 * _storages);
    }
    _spare.emplace_back();
    _spare.back().reserve(kMoverRoom);
}

void CollisionGrid::ReserveForPlay()
{
    while (_spare.size() < kSpareChunks)
    {
        MakeSpare();
    }
    size_t size = _table.size();
    while ((_chunkCount + kSpareChunks) * 2 > size)
    {
        size *= 2;
    }
    if (size != _table.size())
    {
        Rehash(size);
    }
}

void CollisionGrid::Release(Chunk& c)
{
    c.entries.clear();
    _spare.push_back(std::move(c.entries));
    c.entries = {};
    c.used = false;
    --_chunkCount;
    // Close the gap by shifting back the chunks probed past it, so that every probe chain stays unbroken without
    // tombstones: the one at j may move into the hole when the hole lies on its way from its home slot.
    size_t hole = static_cast<size_t>(&c - _table.data());
    for (size_t j = (hole + 1) & _mask; _table[j].used; j = (j + 1) & _mask)
    {
        const size_t home = Hash(_table[j].x, _table[j].zc) & _mask;
        if (((j - home) & _mask) >= ((j - hole) & _mask))
        {
            _table[hole] = std::move(_table[j]);
            _table[j].used = false;
            _table[j].entries = {};
            hole = j;
        }
    }
}

void CollisionGrid::Rehash(size_t capacity)
{
    std::vector<Chunk> old;
    old.swap(_table);
    _table.resize(capacity);
    _mask = capacity - 1;
    for (Chunk& c : old)
    {
        if (!c.used)
        {
            continue;
        }
        size_t slot = Hash(c.x, c.zc) & _mask;
        while (_table[slot].used)
        {
            slot = (slot + 1) & _mask;
        }
        _table[slot] = std::move(c);
    }
}

template <class F> void CollisionGrid::ForEachCell(const Range& r, bool add, F&& f)
{
    for (int32_t x = r.x0; x <= r.x1; ++x)
    {
        for (int32_t zc = r.z0 >> kChunkShift; zc <= (r.z1 >> kChunkShift); ++zc)
        {
            Chunk* c = add ? &FindOrAddChunk(x, zc) : FindChunk(x, zc);
            if (!c)
            {
                continue;
            }
            const int32_t base = zc << kChunkShift;
            const int32_t last = std::min(r.z1, base + kChunkCells - 1) - base;
            for (int32_t cell = std::max(r.z0, base) - base; cell <= last; ++cell)
            {
                f(*c, cell);
            }
            if (c->entries.empty())
            {
                Release(*c);
            }
        }
    }
}

namespace
{
/// Index of id's copy among the chunk's entries of one cell, or the cell's end when it is not there.
uint32_t CopyIn(const std::vector<CollisionGrid::Entry>& entries, uint32_t begin, uint32_t end, uint32_t id)
{
    uint32_t k = begin;
    while (k < end && entries[k].id != id)
    {
        ++k;
    }
    return k;
}
} // namespace

void CollisionGrid::ListEntry(const Entry& e, const Range& r, bool loading)
{
    if (r.large)
    {
        _large.push_back(e);
        return;
    }
    const bool first = _maxX < _minX;
    _minX = first ? r.x0 : std::min(_minX, r.x0);
    _maxX = first ? r.x1 : std::max(_maxX, r.x1);
    _minZ = first ? r.z0 : std::min(_minZ, r.z0);
    _maxZ = first ? r.z1 : std::max(_maxZ, r.z1);
    ForEachCell(r, true,
                [&](Chunk& c, int32_t cell)
                {
                    const size_t size = c.entries.size();
                    if (loading && c.entries.capacity() < size + kMoverRoom)
                    {
                        c.entries.reserve(std::max(2 * size, size + kMoverRoom));
                    }
                    // At the end of the cell's stretch; the cells after it move up by one.
                    c.entries.insert(c.entries.begin() + c.start[cell + 1], e);
                    for (int32_t i = cell + 1; i <= kChunkCells; ++i)
                    {
                        ++c.start[i];
                    }
                });
}

void CollisionGrid::Unlist(uint32_t id, const Range& r)
{
    if (r.large)
    {
        const uint32_t k = CopyIn(_large, 0, static_cast<uint32_t>(_large.size()), id);
        if (k < _large.size())
        {
            _large[k] = _large.back();
            _large.pop_back();
        }
        return;
    }
    ForEachCell(r, false,
                [&](Chunk& c, int32_t cell)
                {
                    const uint32_t k = CopyIn(c.entries, c.start[cell], c.start[cell + 1], id);
                    if (k == c.start[cell + 1])
                    {
                        return;
                    }
                    c.entries.erase(c.entries.begin() + k);
                    for (int32_t i = cell + 1; i <= kChunkCells; ++i)
                    {
                        --c.start[i];
                    }
                });
}

template <class E> void CollisionGrid::EditCopies(uint32_t id, E&& edit)
{
    const Range& r = _ranges[id];
    if (r.large)
    {
        const uint32_t k = CopyIn(_large, 0, static_cast<uint32_t>(_large.size()), id);
        if (k < _large.size())
        {
            edit(_large[k]);
        }
        return;
    }
    ForEachCell(r, false,
                [&](Chunk& c, int32_t cell)
                {
                    const uint32_t k = CopyIn(c.entries, c.start[cell], c.start[cell + 1], id);
                    if (k < c.start[cell + 1])
                    {
                        edit(c.entries[k]);
                    }
                });
}

void CollisionGrid::Insert(const Entry& entry)
{
    const uint32_t id = entry.id;
    PLATFORM_ASSERT(id >= _ranges.size() || !_ranges[id].listed, "grid insert of an id already listed");
    if (id >= _ranges.size())
    {
        _ranges.resize(id + 1);
        _entries.resize(id + 1);
        _stamp.resize(id + 1, 0);
    }
    const Range r = RangeOf(entry);
    Entry& e = _entries[id];
    e = entry;
    e.spans = !r.large && (r.x0 != r.x1 || r.z0 != r.z1);
    _ranges[id] = r;
    ListEntry(e, r, true);
    ReserveForPlay();
}

void CollisionGrid::Update(const Entry& entry)
{
    _entries[entry.id] = entry;
    Place(entry.id);
}

void CollisionGrid::Translate(uint32_t id, const Vec3& delta)
{
    _entries[id].center += delta;
    Place(id);
}

bool CollisionGrid::InSameCells(const Entry& e, const Range& r) const
{
    // floor(v × 1/cell) in [lo, hi] without the float-to-integer round trip, which a walker's every step would
    // otherwise wait on: the bounds that keep their first and last cell keep the whole range. A value that is
    // broken, far away or beyond where floats hold every integer fails a test and takes the full path.
    constexpr float kExact = 1 << 23;
    if (!r.listed || r.large ||
        !(std::abs(float(r.x0)) < kExact && std::abs(float(r.x1)) < kExact && std::abs(float(r.z0)) < kExact &&
          std::abs(float(r.z1)) < kExact))
    {
        return false;
    }
    const float minX = (e.center.x - e.extent.x) * _invCell;
    const float maxX = (e.center.x + e.extent.x) * _invCell;
    const float minZ = (e.center.z - e.extent.z) * _invCell;
    const float maxZ = (e.center.z + e.extent.z) * _invCell;
    auto in = [](float c, int32_t cell) { return float(cell) <= c && c < float(cell + 1); };
    return in(minX, r.x0) && in(maxX, r.x1) && in(minZ, r.z0) && in(maxZ, r.z1);
}

void CollisionGrid::Place(uint32_t id)
{
    Entry& e = _entries[id];
    const Range& listed = _ranges[id];
    const Range r = InSameCells(e, listed) ? listed : RangeOf(e);
    e.spans = !r.large && (r.x0 != r.x1 || r.z0 != r.z1);
    if (r == listed)
    {
        EditCopies(id, [&](Entry& copy) { copy = e; });
        return;
    }
    Unlist(id, listed);
    _ranges[id] = r;
    ListEntry(e, r, false);
}

void CollisionGrid::SetTags(uint32_t id, uint8_t layer, uint8_t flags)
{
    Entry& e = _entries[id];
    if (e.layer == layer && e.flags == flags)
    {
        return;
    }
    e.layer = layer;
    e.flags = flags;
    EditCopies(id,
               [&](Entry& copy)
               {
                   copy.layer = layer;
                   copy.flags = flags;
               });
}

void CollisionGrid::Remove(uint32_t id)
{
    if (id < _ranges.size() && _ranges[id].listed)
    {
        Unlist(id, _ranges[id]);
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
    _table.clear();
    _chunkCount = 0;
    _storages = _spare.size();
    _large.clear();
    _minX = _minZ = 0;
    _maxX = _maxZ = -1;
    Rehash(64);
    for (uint32_t id = 0; id < _ranges.size(); ++id)
    {
        if (_ranges[id].listed)
        {
            const Range r = RangeOf(_entries[id]);
            _ranges[id] = r;
            _entries[id].spans = !r.large && (r.x0 != r.x1 || r.z0 != r.z1);
            ListEntry(_entries[id], r, true);
        }
    }
    ReserveForPlay();
}

void CollisionGrid::BeginVisit()
{
    if (++_visit == 0)
    {
        // The stamp wrapped after four billion visits: clear the old marks so none reads as current.
        std::fill(_stamp.begin(), _stamp.end(), 0);
        _visit = 1;
    }
}

} // namespace platform
