/*
 * Checks the navigation grid on a small scene built from JSON text: which points are open, which
 * share an island, and how paths bend round a wall. The fixture registers components, adds
 * services, builds the scene and steps one frame before it builds the grid, so each test starts
 * from a finished grid.
 */
#include "app/autoplay_nav.h"
#include "app/setup.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using platform::Vec3;

/// Two islands of ground (z −10..10 and 20..30) with a wall across the first that leaves a gap at its east end.
const char* kIslands = R"({"objects": [
    {"name": "Near", "layer": "Ground", "position": [0, 0, 0], "scale": [20, 1, 20],
     "components": [{"type": "BoxCollider", "center": [0, -0.55, 0], "size": [1, 1, 1]}]},
    {"name": "Far", "layer": "Ground", "position": [0, 0, 25], "scale": [20, 1, 10],
     "components": [{"type": "BoxCollider", "center": [0, -0.55, 0], "size": [1, 1, 1]}]},
    {"name": "Wall", "layer": "Obstacle", "position": [-2, 1, 2], "components": [{"type": "BoxCollider", "size": [16, 2, 1]}]},
    {"name": "Rock", "layer": "Obstacle", "position": [5, 0.5, -5], "components": [{"type": "SphereCollider", "radius": 1}]}
]})";

class Nav : public ::testing::Test
{
protected:
    Nav()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);
        EXPECT_TRUE(world.ReplaceScene([&](platform::World& w) { return files->BuildText(w, kIslands, "nav.json"); }));
        world.StepFrames(1);
        nav.Build(world);
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    app::NavGrid nav;
};

TEST_F(Nav, TheGroundSplitsIntoIslandsAndSolidsAreClosed)
{
    ASSERT_TRUE(nav.Ready());
    // Asked for first, since two points without an island could otherwise compare equal in the
    // next check.
    EXPECT_GE(nav.IslandAt(Vec3(0, 0, -5)), 0);
    EXPECT_EQ(nav.IslandAt(Vec3(0, 0, -5)), nav.IslandAt(Vec3(0, 0, 8))) << "joined round the wall's end";
    EXPECT_NE(nav.IslandAt(Vec3(0, 0, -5)), nav.IslandAt(Vec3(0, 0, 25))) << "the chasm parts them";
    EXPECT_FALSE(nav.Open(Vec3(0, 0, 2))) << "the wall";
    EXPECT_FALSE(nav.Open(Vec3(5, 0, -5))) << "the rock";
    EXPECT_FALSE(nav.Open(Vec3(0, 0, 15))) << "the chasm";
    EXPECT_FALSE(nav.Open(Vec3(9.9f, 0, 0))) << "too near the edge to stand";
    // The wall is 16 wide about x -2, so it ends at x 6, and the ground ends at x 10: x 8 is the
    // middle of the gap.
    EXPECT_TRUE(nav.Open(Vec3(8, 0, 2))) << "the gap";
}

TEST_F(Nav, PathsGoRoundWhatStandsInTheWayAndNeverCrossAChasm)
{
    std::vector<Vec3> path;
    ASSERT_TRUE(nav.FindPath(Vec3(-4, 0, -4), Vec3(-4, 0, 6), path));
    // Straight up is 10 units; round the wall's east end is more than twice that.
    EXPECT_GT(nav.LastLength(), 20.0f);
    // The wall's end near x 6, z 2 is about 11.7 units from the start and 10.8 from the goal. That
    // is 22.4 in all, so 30 leaves room for clearance but not for a wandering route.
    EXPECT_LT(nav.LastLength(), 30.0f);
    bool throughGap = false;
    for (const Vec3& p : path)
    {
        throughGap = throughGap || p.x > 6.0f;
    }
    EXPECT_TRUE(throughGap);
    EXPECT_EQ(path.back(), Vec3(-4, 0, 6)) << "an open goal is reached itself";
    // Every leg between the corners of the path stays on open cells.
    Vec3 from(-4, 0, -4);
    for (const Vec3& p : path)
    {
        for (int i = 1; i < 20; ++i)
        {
            const Vec3 q = from + (p - from) * (static_cast<float>(i) / 20.0f);
            EXPECT_TRUE(nav.Open(q)) << q.x << " " << q.z;
        }
        from = p;
    }

    // The vector still holds the last path here, so a failed search has to clear it.
    EXPECT_FALSE(nav.FindPath(Vec3(0, 0, -5), Vec3(0, 0, 25), path));
    EXPECT_TRUE(path.empty());
    ASSERT_TRUE(nav.FindPath(Vec3(-5, 0, 22), Vec3(5, 0, 28), path));
    EXPECT_EQ(path.size(), 1u) << "open ground: one straight leg";
}

} // namespace
