/*
 * Feeds a scene written as JSON text, full of out-of-range values, through the loader. Each bad
 * field must be reported with its file, object and name, yet the scene must still come up with
 * defaults in those places and run.
 */
#include "enemies/enemy_fixture.h"
#include "loot/pickups.h"

#include <algorithm>

namespace enemytest
{

using SceneData = Arena;

TEST_F(SceneData, BadCreatureAndPickupValuesAreNamedAndReplacedByTheirDefaults)
{
    // Covers an enum value past the end, one below zero, and negative numbers where none are
    // allowed.
    const char* text = R"({"objects": [
        {"name": "Bad Sheep", "template": "EnemySheepEasy", "position": [0, 0, 20], "components": [
            {"type": "EnemyController", "_enemyType": 9, "_enemyHardness": -1, "_runSpeed": -3,
             "_avoidanceRadius": -7, "_bonusDna": -2, "_escapeTime": -0.5}]},
        {"name": "Bad Dna", "template": "Dna3d", "position": [0, 0, 30], "components": [
            {"type": "Dna3dController", "_value": -4}]}
    ]})";
    // The result is false because of the errors, although the objects are built and in the world
    // afterwards.
    EXPECT_FALSE(world.ReplaceScene([&](platform::World& w) { return files->BuildText(w, text, "bad.json"); }));
    const std::vector<std::string>& errors = files->Errors();
    for (const char* field :
         {"EnemyController._enemyType", "EnemyController._enemyHardness", "EnemyController._runSpeed",
          "EnemyController._avoidanceRadius", "EnemyController._bonusDna", "EnemyController._escapeTime"})
    {
        SCOPED_TRACE(field);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&](const std::string& e)
                                {
                                    // File, object and field must stand in the same message;
                                    // spread over several errors they would not match.
                                    return e.find("bad.json") != std::string::npos &&
                                           e.find("Bad Sheep") != std::string::npos &&
                                           e.find(field) != std::string::npos;
                                }));
    }
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) {
                                return e.find("Bad Dna") != std::string::npos &&
                                       e.find("Dna3dController._value") != std::string::npos;
                            }));

    // The rest loads, with sound values in place of the bad ones.
    EnemyController* sheep = world.FindObjectOfType<EnemyController>();
    ASSERT_NE(sheep, nullptr);
    // A bare controller outside the world supplies the expected values, so the test follows the
    // class's defaults.
    const EnemyController defaults;
    EXPECT_EQ(sheep->EnemyType(), defaults._enemyType);
    EXPECT_EQ(sheep->EnemyHardness(), defaults._enemyHardness);
    EXPECT_FLOAT_EQ(sheep->_runSpeed, defaults._runSpeed);
    EXPECT_FLOAT_EQ(sheep->_avoidanceRadius, defaults._avoidanceRadius);
    EXPECT_EQ(sheep->_bonusDna, defaults._bonusDna);
    EXPECT_FLOAT_EQ(world.FindObjectOfType<game::Dna3dController>()->Value(), 1);
    // Half a second is below the shortest idle time of 1 s, and the player is 20 away, so a sound
    // sheep is still idle.
    StepFrames(30);
    EXPECT_EQ(sheep->EnemyState(), EnemyState::Idle);
}

} // namespace enemytest
