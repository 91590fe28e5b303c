/*
 * Writes a build list with ignored layer pairs to a temporary folder, loads it and checks the
 * resulting layer matrix. The matrix is static state in Layers: loading fills it, and worlds made
 * afterwards copy their starting rules from it. The tests look at it through a new world, through
 * contacts in a running one, through the raw masks and through the errors that bad entries cause.
 */
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "support/collision_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace collision_test;

namespace
{

namespace fs = std::filesystem;

/// An assets folder holding only a build list, removed with the fixture; the project's layer matrix is put back
/// afterwards so that no other test sees it.
class LayerMatrixTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        char pattern[] = "/tmp/layer-matrix-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and `dir`
        // can be set only after the call.
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "A.json") << R"({"objects": []})";
    }
    void TearDown() override
    {
        Layers::ResetCollisions();
        fs::remove_all(dir);
        CollisionTest::TearDown();
    }

    // `ignore` is pasted in as raw JSON, so a caller can also pass a wrong shape. Each call
    // overwrites build.json, and the temporary stream is closed at the end of its statement,
    // before the list is read.
    bool Load(const std::string& ignore, SceneFiles& files)
    {
        std::ofstream(dir / "scenes" / "build.json")
            << R"({"scenes": ["A.json"], "layers": {"9": "Enemy", "14": "Trigger", "15": "Bullet"}, )"
            << R"("ignoreLayerCollisions": )" << ignore << "}";
        return files.LoadBuildList();
    }

    fs::path dir;
};

TEST_F(LayerMatrixTest, TheBuildListsIgnoredPairsNeverMeet)
{
    SceneFiles files(dir.string());
    ASSERT_TRUE(Load(R"([["Bullet", "Trigger"]])", files)) << files.Errors().front();

    {
        // A world made after the build list was read starts from its matrix.
        World local;
        CollisionWorld& physics = CollisionWorld::Of(local);
        // The list names the pair once, as Bullet then Trigger; both orders are asked because the
        // rule has to be symmetric.
        EXPECT_FALSE(physics.LayersCollide(15, 14));
        EXPECT_FALSE(physics.LayersCollide(14, 15));
        EXPECT_TRUE(physics.LayersCollide(15, 9));
        EXPECT_TRUE(physics.LayersCollide(14, 0));
    }

    // A bullet flying through an approach trigger reports nothing; a body on another layer is met as before.
    Box("Zone", Vec3(0), Vec3(2), true, 14);
    for (auto [name, layer] : {std::pair{"Bullet", 15}, std::pair{"Crate", 0}})
    {
        SphereCollider& ball = Ball(name, Vec3(-3, 0, 0), 0.2f, false, layer);
        // At 0.4 units a step both balls travel from x = -3 to x = 5 in the 20 steps, right
        // through the zone. They overlap each other all the way, but two solids make no trigger
        // contact.
        ball.Object().AddComponent<RigidBody>().velocity = Vec3(20, 0, 0);
    }
    StepPhysics(20);
    Log met = Take();
    // Dropping the stays leaves only enters and leaves, so the expected list does not depend on
    // how many steps the crossing takes.
    std::erase_if(met, [](const std::string& line) { return line.find(":stayed:") != std::string::npos; });
    EXPECT_EQ(met, (Log{"Zone:entered:Crate", "Crate:entered:Zone", "Zone:left:Crate", "Crate:left:Zone"}));
}

TEST_F(LayerMatrixTest, ReadingTheBuildListAgainStartsFromEveryPairMeeting)
{
    SceneFiles files(dir.string());
    ASSERT_TRUE(Load(R"([["Bullet", "Enemy"]])", files));
    // Without this check the test could pass even if the first list had never taken effect.
    ASSERT_FALSE(Layers::CollisionMask(15) & (1u << 9));
    ASSERT_TRUE(Load("[]", files));
    EXPECT_EQ(Layers::CollisionMask(15), ~0u);
}

TEST_F(LayerMatrixTest, BadPairsAreReportedWithTheBuildListAndTheEntry)
{
    struct Case
    {
        const char* why;
        const char* ignore;
        const char* message;
    };
    // Entries are counted from zero: in the second row the first pair is valid and the error names
    // entry [1].
    const Case cases[] = {
        {"not a list", R"({"Bullet": "Trigger"})", "ignoreLayerCollisions: expected a list of [layer, layer] pairs"},
        {"a layer the list does not name", R"([["Bullet", "Trigger"], ["Bullet", "Ghost"]])",
         R"(ignoreLayerCollisions[1]: expected two layer names, found ["Bullet","Ghost"])"},
        {"three layers", R"([["Bullet", "Trigger", "Enemy"]])", "ignoreLayerCollisions[0]: expected two layer names"},
        {"a number for a name", R"([[15, "Trigger"]])", "ignoreLayerCollisions[0]: expected two layer names"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        SceneFiles files(dir.string());
        EXPECT_FALSE(Load(c.ignore, files));
        ASSERT_EQ(files.Errors().size(), 1u);
        // Only a part of the error has to match, so a row may leave out the "found ..." ending, as
        // the last two do.
        EXPECT_NE(files.Errors()[0].find((dir / "scenes" / "build.json").string() + ": " + c.message),
                  std::string::npos)
            << files.Errors()[0];
    }
}

} // namespace
