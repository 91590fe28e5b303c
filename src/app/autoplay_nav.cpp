/*
 * Turns the scene's colliders into a flat grid of open and closed cells and finds walking paths
 * across it. Build takes a snapshot: it samples the ground and the solid colliders once per cell,
 * then has FloodIslands number the connected regions, so it must run before the queries and again
 * after the scene changes. FindPath snaps both ends to open cells, compares their region numbers,
 * runs A* and pulls the result into few straight legs. Heights are ignored throughout: points come
 * back with y at 0, except where a path ends on the caller's own target.
 */
#include "app/autoplay_nav.h"

#include "enemies/boss_triggers.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision_world.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace app
{

namespace
{

/// A little more than the character's radius: the grid keeps the autoplayer off the rocks' flanks.
constexpr float kClearance = 0.6f;
// World height of the test sphere's centre, not measured from the ground. With a radius of 0.6 the
// sphere spans 0.4 to 1.6, so anything lying wholly below 0.4 does not close a cell.
constexpr float kProbeHeight = 1.0f;

} // namespace

// The grid covers the box round all active ground colliders. A cell opens only when its footprint
// is on ground and no solid touches the sphere above it. Ground counts by its axis-aligned bounds,
// so a rotated piece counts as its whole box.
void NavGrid::Build(platform::World& world)
{
    std::vector<platform::Collider*> all;
    world.FindObjectsOfType(all);
    const int groundLayer = platform::Layers::Index("Ground");
    bool any = false;
    platform::Vec3 lo(std::numeric_limits<float>::max());
    platform::Vec3 hi(std::numeric_limits<float>::lowest());
    std::vector<platform::Aabb> grounds;
    for (const platform::Collider* c : all)
    {
        if (c->Object().Layer() != groundLayer || !c->IsActiveAndEnabled())
        {
            continue;
        }
        const platform::Aabb b = c->Bounds();
        grounds.push_back(b);
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
        any = true;
    }
    if (!any)
    {
        // A zero size makes CellOf report every point as outside.
        _w = _h = 0;
        return;
    }
    _x0 = lo.x;
    _z0 = lo.z;
    // Rounded up so a partial last cell is still covered: an extent of 10.2 cells gives 11. At
    // least one cell is kept for ground with no extent.
    _w = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kCell)));
    _h = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / kCell)));
    _open.assign(static_cast<size_t>(_w) * static_cast<size_t>(_h), 0);
    // What stops a character: everything solid but the character itself, creatures (they move) and pickups.
    const uint32_t solid = ~platform::Layers::Mask({"Player", "Enemy", "Pickup", "Bullet", "Trigger", "Ground"});
    // A boss yard's creature wall drops as the character walks up to it: the way in is open to a player.
    std::vector<const platform::Collider*> opensForPlayer;
    std::vector<game::BossEnterTrigger*> entrances;
    world.FindObjectsOfType(entrances);
    for (const game::BossEnterTrigger* entrance : entrances)
    {
        // An entrance whose wall reference is empty adds nothing to the exceptions.
        if (const platform::GameObject* wall = entrance->_enemyWall.Get())
        {
            std::vector<platform::Collider*> own;
            wall->GetComponentsInChildren(own);
            opensForPlayer.insert(opensForPlayer.end(), own.begin(), own.end());
        }
    }
    // Without yard walls a plain yes-or-no test is enough. With them the overlapping colliders are
    // collected, and one outside the exceptions is enough to block, so a rock standing beside a
    // yard wall still closes the cell.
    const auto blocked = [&](const platform::Vec3& at, platform::CollisionWorld& physics)
    {
        if (opensForPlayer.empty())
        {
            return physics.CheckSphere(at, kClearance, solid);
        }
        _hits.clear();
        physics.OverlapSphere(at, kClearance, solid, _hits);
        return std::any_of(
            _hits.begin(), _hits.end(),
            [&](const platform::Collider* c)
            { return std::find(opensForPlayer.begin(), opensForPlayer.end(), c) == opensForPlayer.end(); });
    };
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(world);
    // The sphere tests below must see the colliders where their objects stand now.
    physics.SyncTransforms();
    for (int z = 0; z < _h; ++z)
    {
        for (int x = 0; x < _w; ++x)
        {
            const platform::Vec3 c = Centre(Index(x, z));
            // The character's footprint on ground all round; pieces that meet (a yard's floor beside the field)
            // carry it across their seam.
            const auto grounded = [&](float px, float pz)
            {
                return std::any_of(grounds.begin(), grounds.end(),
                                   [&](const platform::Aabb& g)
                                   { return px >= g.min.x && px <= g.max.x && pz >= g.min.z && pz <= g.max.z; });
            };
            // Each of the four points may lie on a different ground piece. With two pieces meeting
            // at x = 10, a centre at 10.2 has side points at 9.6 and 10.8, one on each. If the
            // ground ended at 10, a centre at 9.5 would put a point at 10.1 and stay closed.
            const bool onGround = grounded(c.x - kClearance, c.z) && grounded(c.x + kClearance, c.z) &&
                                  grounded(c.x, c.z - kClearance) && grounded(c.x, c.z + kClearance);
            if (onGround && !blocked(platform::Vec3(c.x, kProbeHeight, c.z), physics))
            {
                _open[static_cast<size_t>(Index(x, z))] = 1;
            }
        }
    }
    FloodIslands();
}

// Numbers regions from 0 in scan order and leaves closed cells at -1; the numbers hold only until
// the next build. Spreading over four neighbours matches FindPath, whose diagonal steps need both
// side cells open, so two cells share a number exactly when a path joins them.
void NavGrid::FloodIslands()
{
    _island.assign(_open.size(), -1);
    int next = 0;
    std::vector<int32_t> stack;
    for (int i = 0; i < static_cast<int>(_open.size()); ++i)
    {
        if (!_open[static_cast<size_t>(i)] || _island[static_cast<size_t>(i)] >= 0)
        {
            continue;
        }
        stack.push_back(i);
        // Marked when pushed, not when popped, so a cell enters the stack only once.
        _island[static_cast<size_t>(i)] = next;
        while (!stack.empty())
        {
            const int c = stack.back();
            stack.pop_back();
            const int cx = c % _w;
            const int cz = c / _w;
            for (const auto& [dx, dz] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            {
                const int nx = cx + dx;
                const int nz = cz + dz;
                if (nx < 0 || nz < 0 || nx >= _w || nz >= _h)
                {
                    continue;
                }
                const int n = Index(nx, nz);
                if (_open[static_cast<size_t>(n)] && _island[static_cast<size_t>(n)] < 0)
                {
                    _island[static_cast<size_t>(n)] = next;
                    stack.push_back(n);
                }
            }
        }
        ++next;
    }
}

// Writes x and z even when it returns false, and callers rely on that to clamp an outside point to
// the grid's edge. Rounding down matters left of the origin: -0.3 cells becomes -1, where a plain
// cast would give 0 and count as inside.
bool NavGrid::CellOf(const platform::Vec3& p, int& x, int& z) const
{
    x = static_cast<int>(std::floor((p.x - _x0) / kCell));
    z = static_cast<int>(std::floor((p.z - _z0) / kCell));
    return x >= 0 && z >= 0 && x < _w && z < _h;
}

// Cells are stored row by row along x. With a width of 10, cell 23 is x 3, z 2, and its centre
// lies 3.5 and 2.5 cells from the grid's corner.
platform::Vec3 NavGrid::Centre(int cell) const
{
    return platform::Vec3(_x0 + (static_cast<float>(cell % _w) + 0.5f) * kCell, 0,
                          _z0 + (static_cast<float>(cell / _w) + 0.5f) * kCell);
}

// Searches a square of cells and compares squared distances, which rank the same without a root.
// On a tie the first one scanned wins; -1 means nothing open in range.
int NavGrid::NearestOpen(int x, int z, int radius) const
{
    int best = -1;
    int bestD = std::numeric_limits<int>::max();
    for (int dz = -radius; dz <= radius; ++dz)
    {
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const int nx = x + dx;
            const int nz = z + dz;
            if (nx < 0 || nz < 0 || nx >= _w || nz >= _h || !_open[static_cast<size_t>(Index(nx, nz))])
            {
                continue;
            }
            const int d = dx * dx + dz * dz;
            if (d < bestD)
            {
                bestD = d;
                best = Index(nx, nz);
            }
        }
    }
    return best;
}

// Tests the exact cell without snapping. The range check must come before the lookup, which would
// otherwise index outside the grid.
bool NavGrid::Open(const platform::Vec3& p) const
{
    int x = 0;
    int z = 0;
    return Ready() && CellOf(p, x, z) && _open[static_cast<size_t>(Index(x, z))];
}

int NavGrid::IslandAt(const platform::Vec3& p) const
{
    int x = 0;
    int z = 0;
    if (!Ready())
    {
        return -1;
    }
    CellOf(p, x, z);
    // A point on a closed cell, such as one against a rock, takes the region of the nearest open
    // cell up to four cells away along each axis.
    const int cell = NearestOpen(std::clamp(x, 0, _w - 1), std::clamp(z, 0, _h - 1), 4);
    return cell < 0 ? -1 : _island[static_cast<size_t>(cell)];
}

bool NavGrid::StraightOpen(int a, int b) const
{
    // Walks the cells under the segment at a quarter-cell pace.
    const platform::Vec3 pa = Centre(a);
    const platform::Vec3 pb = Centre(b);
    const float length = glm::length(pb - pa);
    const int steps = std::max(1, static_cast<int>(length / (kCell * 0.25f)));
    // The two end cells are not tested, as FindPath passes only open ones. A segment three cells
    // long gets about 12 steps.
    for (int i = 1; i < steps; ++i)
    {
        if (!Open(pa + (pb - pa) * (static_cast<float>(i) / static_cast<float>(steps))))
        {
            return false;
        }
    }
    return true;
}

// On failure `out` is empty and the length is 0. On success `out` holds at least one point and
// leaves out the starting position.
bool NavGrid::FindPath(const platform::Vec3& from, const platform::Vec3& to, std::vector<platform::Vec3>& out)
{
    out.clear();
    _lastLength = 0;
    if (!Ready())
    {
        return false;
    }
    int fx = 0;
    int fz = 0;
    int tx = 0;
    int tz = 0;
    CellOf(from, fx, fz);
    CellOf(to, tx, tz);
    const int start = NearestOpen(std::clamp(fx, 0, _w - 1), std::clamp(fz, 0, _h - 1), 4);
    // The goal gets a wider search than the start because a solid target closes the cells around
    // itself.
    const int goal = NearestOpen(std::clamp(tx, 0, _w - 1), std::clamp(tz, 0, _h - 1), 6);
    // Different regions can never be joined, so this saves a search that would exhaust the whole
    // starting region.
    if (start < 0 || goal < 0 || _island[static_cast<size_t>(start)] != _island[static_cast<size_t>(goal)])
    {
        return false;
    }
    const size_t n = _open.size();
    if (_cost.size() != n)
    {
        _cost.assign(n, 0);
        _from.assign(n, -1);
        _visit.assign(n, 0);
    }
    // Raising the stamp outdates every cell's cost and parent at once, without clearing the
    // arrays. An entry counts only where `_visit` equals the current stamp.
    ++_stamp;
    // Length of the shortest eight-way walk if nothing stood in between: 3 cells across and 1 up
    // gives 3.4142 cells. It does not exceed the real cost, which is what lets the search stop
    // when the goal is popped.
    const auto heuristic = [&](int c)
    {
        const float dx = std::abs(static_cast<float>(c % _w - goal % _w));
        const float dz = std::abs(static_cast<float>(c / _w - goal / _w));
        return (std::max(dx, dz) + 0.4142f * std::min(dx, dz)) * kCell;
    };
    _heap.clear();
    _visit[static_cast<size_t>(start)] = _stamp;
    _cost[static_cast<size_t>(start)] = 0;
    _from[static_cast<size_t>(start)] = -1;
    _heap.push_back({heuristic(start), start});
    // The standard heap keeps its largest item in front, so the reversed comparison brings up the
    // lowest estimate.
    const auto later = [](const std::pair<float, int32_t>& a, const std::pair<float, int32_t>& b)
    { return a.first > b.first; };
    bool found = false;
    while (!_heap.empty())
    {
        std::pop_heap(_heap.begin(), _heap.end(), later);
        const auto [f, c] = _heap.back();
        _heap.pop_back();
        if (c == goal)
        {
            found = true;
            break;
        }
        const float g = _cost[static_cast<size_t>(c)];
        // A cell reached again more cheaply is pushed a second time and its old entry stays in the
        // heap. That entry carries a higher cost than the one now stored and is dropped here; the
        // small margin absorbs rounding.
        if (f - heuristic(c) > g + 1e-4f)
        {
            continue;
        }
        const int cx = c % _w;
        const int cz = c / _w;
        for (int dz = -1; dz <= 1; ++dz)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = cx + dx;
                const int nz = cz + dz;
                if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= _w || nz >= _h)
                {
                    continue;
                }
                const int nb = Index(nx, nz);
                if (!_open[static_cast<size_t>(nb)])
                {
                    continue;
                }
                // No corner cutting: a diagonal step needs both sides open.
                if (dx != 0 && dz != 0 &&
                    (!_open[static_cast<size_t>(Index(cx + dx, cz))] ||
                     !_open[static_cast<size_t>(Index(cx, cz + dz))]))
                {
                    continue;
                }
                const float step = (dx != 0 && dz != 0 ? 1.4142f : 1.0f) * kCell;
                const float ng = g + step;
                // The stamp is checked first because the stored cost of a cell not yet reached in
                // this search is left over from an earlier one.
                if (_visit[static_cast<size_t>(nb)] != _stamp || ng < _cost[static_cast<size_t>(nb)])
                {
                    _visit[static_cast<size_t>(nb)] = _stamp;
                    _cost[static_cast<size_t>(nb)] = ng;
                    _from[static_cast<size_t>(nb)] = c;
                    _heap.push_back({ng + heuristic(nb), nb});
                    std::push_heap(_heap.begin(), _heap.end(), later);
                }
            }
        }
    }
    if (!found)
    {
        return false;
    }
    _cells.clear();
    // Follows the parents back from the goal; the start's parent of -1 ends the walk.
    for (int c = goal; c >= 0; c = _from[static_cast<size_t>(c)])
    {
        _cells.push_back(c);
    }
    std::reverse(_cells.begin(), _cells.end());
    // Pulled straight: from each kept cell, jump to the farthest cell in open sight.
    size_t i = 0;
    platform::Vec3 last = from;
    while (i + 1 < _cells.size())
    {
        size_t j = _cells.size() - 1;
        // The next cell is accepted without a test, since the search already stepped there, so
        // each round moves on. If cell 5 is hidden from cell 0 but cell 3 is visible, the legs end
        // at 3 and then 5.
        while (j > i + 1 && !StraightOpen(_cells[i], _cells[j]))
        {
            --j;
        }
        const platform::Vec3 p = Centre(_cells[j]);
        // Measured from the caller's real position through the cell centres, before the last point
        // is swapped for the exact target below.
        _lastLength += glm::length(p - last);
        last = p;
        out.push_back(p);
        i = j;
    }
    // An open target replaces the last centre so the walk ends exactly on it. A closed one leaves
    // the path ending at the nearest open cell, short of the target.
    if (Open(to))
    {
        if (out.empty())
        {
            out.push_back(to);
        }
        else
        {
            out.back() = to;
        }
    }
    // Reached when start and goal share a cell and the target itself is closed.
    if (out.empty())
    {
        out.push_back(Centre(goal));
    }
    return true;
}

} // namespace app
