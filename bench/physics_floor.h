#pragma once

#include "platform/physics/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace physics_bench
{

using platform::Vec3;

/// The floor: the least a uniform grid with analytic tests can do for this scene. A dense array of cells over the
/// known area, every capsule stored once by value in the cell of its centre (queries widen by the capsule's reach),
/// cells packed back to back; no layers, triggers, registration, movement, ordering or hit records.
class BruteGrid
{
public:
    /// Upright capsules of `radius` and core half length 0.5 at the given centres, inside ±halfArea.
    BruteGrid(const std::vector<Vec3>& capsules, float halfArea, float radius, float cell)
        : _halfArea(halfArea), _radius(radius), _cell(cell)
    {
        _n = static_cast<int>(std::ceil(2 * (halfArea + 2) / cell));
        std::vector<std::vector<Vec3>> lists(static_cast<size_t>(_n * _n));
        for (const Vec3& p : capsules)
        {
            lists[static_cast<size_t>(Cell(p.x) * _n + Cell(p.z))].push_back(p);
        }
        _start.push_back(0);
        for (const auto& l : lists)
        {
            _points.insert(_points.end(), l.begin(), l.end());
            _start.push_back(static_cast<uint32_t>(_points.size()));
        }
    }

    int Overlap(const Vec3& c, float r) const
    {
        const float reach = r + _radius;
        const float rr = reach * reach;
        int found = 0;
        const int x1 = Cell(c.x + reach);
        const int z0 = Cell(c.z - reach);
        const int z1 = Cell(c.z + reach);
        for (int x = Cell(c.x - reach); x <= x1; ++x)
        {
            const size_t row = static_cast<size_t>(x * _n);
            for (uint32_t i = _start[row + static_cast<size_t>(z0)]; i < _start[row + static_cast<size_t>(z1) + 1]; ++i)
            {
                const Vec3& p = _points[i];
                const float dy = c.y - std::clamp(c.y, p.y - 0.5f, p.y + 0.5f);
                const float dx = c.x - p.x;
                const float dz = c.z - p.z;
                found += dx * dx + dy * dy + dz * dz <= rr ? 1 : 0;
            }
        }
        return found;
    }

    bool Ray(const Vec3& o, const Vec3& d, float length) const
    {
        platform::WorldShape s;
        s.kind = platform::ShapeKind::Capsule;
        s.radius = _radius;
        s.halfLength = 0.5f;
        float best = length;
        bool hit = false;
        const Vec3 e = o + d * length;
        const int x1 = Cell(std::max(o.x, e.x) + _radius);
        const int z0 = Cell(std::min(o.z, e.z) - _radius);
        const int z1 = Cell(std::max(o.z, e.z) + _radius);
        for (int x = Cell(std::min(o.x, e.x) - _radius); x <= x1; ++x)
        {
            const size_t row = static_cast<size_t>(x * _n);
            for (uint32_t i = _start[row + static_cast<size_t>(z0)]; i < _start[row + static_cast<size_t>(z1) + 1]; ++i)
            {
                s.center = _points[i];
                float t = 0;
                Vec3 n;
                if (platform::RayShape(s, o, d, best, t, n))
                {
                    best = t;
                    hit = true;
                }
            }
        }
        return hit;
    }

private:
    int Cell(float v) const { return std::clamp(static_cast<int>((v + _halfArea + 2) / _cell), 0, _n - 1); }

    float _halfArea;
    float _radius;
    float _cell;
    int _n = 0;
    std::vector<uint32_t> _start;
    std::vector<Vec3> _points;
};

} // namespace physics_bench
