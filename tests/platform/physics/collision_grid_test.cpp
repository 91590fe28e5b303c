#include "platform/physics/internal/collision_grid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace platform;

namespace
{

CollisionGrid::Entry Ball(uint32_t id, const Vec3& at, float radius)
{
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = at;
    s.radius = radius;
    return CollisionGrid::MakeEntry(id, s, 0, 0);
}

TEST(CollisionGridTest, VisitsFindWhatABruteScanFindsWhileEntriesRoamAndLeave)
{
    // Small cells and a crowd that keeps moving far and near, leaving and coming back: chunks are made, emptied
    // and handed on all the time, and the table's probe chains are closed up under the walkers' feet.
    std::mt19937 rng(77);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    CollisionGrid grid(1.5f);
    constexpr uint32_t kCount = 300;
    std::vector<CollisionGrid::Entry> live(kCount);
    std::vector<bool> listed(kCount, false);
    auto place = [&](uint32_t id)
    {
        const Vec3 at = u(0, 1) < 0.3f ? Vec3(u(-300, 300), u(-3, 3), u(-300, 300)) : Vec3(u(-30, 30), 0, u(-30, 30));
        live[id] = Ball(id, at, u(0.1f, 4));
    };
    auto check = [&](const Aabb& region)
    {
        std::vector<uint32_t> found;
        grid.Visit(region, [&](const CollisionGrid::Entry& e) { found.push_back(e.id); });
        std::sort(found.begin(), found.end());
        std::vector<uint32_t> expected;
        for (uint32_t id = 0; id < kCount; ++id)
        {
            if (listed[id] && live[id].Bounds().Overlaps(region))
            {
                expected.push_back(id);
            }
        }
        return found == expected;
    };
    for (uint32_t id = 0; id < kCount; ++id)
    {
        place(id);
        grid.Insert(live[id]);
        listed[id] = true;
    }
    for (int step = 0; step < 20000; ++step)
    {
        const auto id = static_cast<uint32_t>(u(0, kCount));
        const float what = u(0, 1);
        if (!listed[id])
        {
            place(id);
            grid.Insert(live[id]);
            listed[id] = true;
        }
        else if (what < 0.05f)
        {
            grid.Remove(id);
            listed[id] = false;
        }
        else if (what < 0.2f)
        {
            place(id);
            grid.Update(live[id]);
        }
        else
        {
            // A walker's step, short or long against the cells.
            const float reach = what < 0.6f ? 0.3f : 2.0f;
            live[id].center += Vec3(u(-reach, reach), 0, u(-reach, reach));
            grid.Update(live[id]);
        }
        // A small box at a corner of what changed, where it meets the cells it has just reached or left; now and
        // then a wide region anywhere.
        const Aabb b = live[id].Bounds();
        const Vec3 corner(u(0, 1) < 0.5f ? b.min.x : b.max.x, b.min.y, u(0, 1) < 0.5f ? b.min.z : b.max.z);
        ASSERT_TRUE(check({corner - Vec3(0.05f), corner + Vec3(0.05f)})) << "step " << step;
        if (step % 20 == 0)
        {
            const Vec3 c = u(0, 1) < 0.2f ? Vec3(u(-300, 300), 0, u(-300, 300)) : Vec3(u(-35, 35), 0, u(-35, 35));
            const Vec3 half(u(0.1f, 12), u(0.1f, 5), u(0.1f, 12));
            ASSERT_TRUE(check({c - half, c + half})) << "step " << step;
        }
    }
}

} // namespace
