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
    c = Chunk{};
    c.x = x;
    c.zc = zc;
    c.used = true;
    c.offset = static_cast<uint32_t>(_top);
    ++_chunkCount;
    return c;
}

uint32_t CollisionGrid::CellBound(const Vec3& extent) const
{
    // One cell more per axis than the span covers, for bounds that straddle cell edges; a little slack on the span
    // covers the rounding of centre ± extent. Past kMaxCellsPerEntry cells an entry goes to the large list.
    auto cells = [&](float e)
    {
        const float span = 2 * e * _invCell * (1 + 1e-5f) + 1e-3f;
        return span < float(kMaxCellsPerEntry) ? static_cast<int64_t>(span) + 2 : kMaxCellsPerEntry + 1;
    };
    if (!std::isfinite(extent.x) || !std::isfinite(extent.z) || !(extent.x >= 0) || !(extent.z >= 0))
    {
        return 0;
    }
    return static_cast<uint32_t>(std::min(cells(extent.x) * cells(extent.z), kMaxCellsPerEntry));
}

void CollisionGrid::RaiseBound(uint32_t id)
{
    const uint32_t bound = CellBound(_entries[id].extent);
    if (bound > _cellBound[id])
    {
        _bound += bound - _cellBound[id];
        _cellBound[id] = static_cast<uint8_t>(bound);
        ReserveForBound();
    }
}

void CollisionGrid::ReserveForBound()
{
    // After a packing at most `_bound` entries sit at the front; a chunk growing to twice its size plus room
    // still fits behind them.
    const size_t pool = 3 * _bound + kMoverRoom;
    if (_pool.size() < pool)
    {
        ResizePool(std::max(pool, 2 * _pool.size()));
    }
    // Every listed copy in a chunk of its own, at most half the table full.
    size_t table = _table.size();
    while ((_bound + 1) * 2 > table)
    {
        table *= 2;
    }
    if (table != _table.size())
    {
        Rehash(table);
    }
    if (_large.capacity() < _ranges.size())
    {
        _large.reserve(std::max(_ranges.size(), 2 * _large.capacity()));
    }
}

void CollisionGrid::ResizePool(size_t size)
{
    // Packed into the new storage as it is copied, so that the copy moves only what is live.
    std::vector<Entry> old;
    old.swap(_pool);
    _pool.resize(size);
    _top = 0;
    for (Chunk& c : _table)
    {
        if (c.used)
        {
            std::copy_n(old.data() + c.offset, c.Size(), _pool.data() + _top);
            c.offset = static_cast<uint32_t>(_top);
            c.capacity = c.Size();
            _top += c.capacity;
        }
    }
}

void CollisionGrid::Pack()
{
    size_t n = 0;
    for (size_t slot = 0; slot < _table.size(); ++slot)
    {
        if (_table[slot].used)
        {
            _packOrder[n++] = static_cast<uint32_t>(slot);
        }
    }
    std::sort(_packOrder.begin(), _packOrder.begin() + static_cast<std::ptrdiff_t>(n),
              [&](uint32_t a, uint32_t b) { return _table[a].offset < _table[b].offset; });
    _top = 0;
    for (size_t i = 0; i < n; ++i)
    {
        Chunk& c = _table[_packOrder[i]];
        // In pool order every chunk slides toward the front, never over one not yet moved.
        std::copy_n(_pool.data() + c.offset, c.Size(), _pool.data() + _top);
        c.offset = static_cast<uint32_t>(_top);
        c.capacity = c.Size();
        _top += c.capacity;
    }
}

void CollisionGrid::Grow(Chunk& c, uint32_t need)
{
    if (need <= c.capacity)
    {
        return;
    }
    // The last span can grow where it stands.
    if (c.offset + c.capacity == _top && c.offset + need <= _pool.size())
    {
        _top = c.offset + need;
        c.capacity = need;
        return;
    }
    if (_top + need > _pool.size())
    {
        Pack();
        if (c.offset + c.capacity == _top && c.offset + need <= _pool.size())
        {
            _top = c.offset + need;
            c.capacity = need;
            return;
        }
        if (_top + need > _pool.size())
        {
            // Beyond the bound (rounding at coordinates far from the origin): correct, if not free.
            ResizePool(2 * (_pool.size() + need));
        }
    }
    std::copy_n(_pool.data() + c.offset, c.Size(), _pool.data() + _top);
    c.offset = static_cast<uint32_t>(_top);
    c.capacity = need;
    _top += need;
}

void CollisionGrid::Release(Chunk& c)
{
    if (c.offset + c.capacity == _top)
    {
        _top = c.offset;
    }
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
            _table[hole] = _table[j];
            _table[j].used = false;
            hole = j;
        }
    }
}

void CollisionGrid::Rehash(size_t capacity)
{
    std::vector<Chunk> old;
    old.swap(_table);
    _table.resize(capacity);
    _packOrder.resize(capacity);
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
        _table[slot] = c;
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
            if (c->Size() == 0)
            {
                Release(*c);
            }
        }
    }
}

namespace
{
/// Index of id's copy among the chunk's entries of one cell, or the cell's end when it is not there.
uint32_t CopyIn(const CollisionGrid::Entry* entries, uint32_t begin, uint32_t end, uint32_t id)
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
                    const uint32_t size = c.Size();
                    // Registering leaves room for movers; a mover that finds a chunk full doubles it.
                    if (loading ? c.capacity < size + kMoverRoom : c.capacity == size)
                    {
                        Grow(c, size + std::max(size, kMoverRoom));
                    }
                    // At the end of the cell's stretch; the cells after it move up by one.
                    Entry* entries = EntriesOf(c);
                    const uint32_t at = c.start[cell + 1];
                    std::copy_backward(entries + at, entries + size, entries + size + 1);
                    entries[at] = e;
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
        const uint32_t k = CopyIn(_large.data(), 0, static_cast<uint32_t>(_large.size()), id);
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
                    Entry* entries = EntriesOf(c);
                    const uint32_t k = CopyIn(entries, c.start[cell], c.start[cell + 1], id);
                    if (k == c.start[cell + 1])
                    {
                        return;
                    }
                    std::copy(entries + k + 1, entries + c.Size(), entries + k);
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
        const uint32_t k = CopyIn(_large.data(), 0, static_cast<uint32_t>(_large.size()), id);
        if (k < _large.size())
        {
            edit(_large[k]);
        }
        return;
    }
    ForEachCell(r, false,
                [&](Chunk& c, int32_t cell)
                {
                    Entry* entries = EntriesOf(c);
                    const uint32_t k = CopyIn(entries, c.start[cell], c.start[cell + 1], id);
                    if (k < c.start[cell + 1])
                    {
                        edit(entries[k]);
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
        _cellBound.resize(id + 1, 0);
        _entries.resize(id + 1);
        _stamp.resize(id + 1, 0);
    }
    const Range r = RangeOf(entry);
    Entry& e = _entries[id];
    e = entry;
    e.spans = !r.large && (r.x0 != r.x1 || r.z0 != r.z1);
    _ranges[id] = r;
    _cellBound[id] = 0;
    RaiseBound(id);
    ReserveForBound();
    ListEntry(e, r, true);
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
    // Only a new shape can need more cells than the bound counted; checked here, off the path of a step that keeps
    // its cells.
    RaiseBound(id);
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
        _bound -= _cellBound[id];
        _cellBound[id] = 0;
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
    _top = 0;
    _large.clear();
    _minX = _minZ = 0;
    _maxX = _maxZ = -1;
    Rehash(64);
    // The bounds count cells, which are now of another size.
    _bound = 0;
    for (uint32_t id = 0; id < _ranges.size(); ++id)
    {
        _cellBound[id] = 0;
        if (_ranges[id].listed)
        {
            RaiseBound(id);
        }
    }
    ReserveForBound();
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
