/*
 * Checks how the character's health answers hits, heals, stored armour and death in the scene that
 * PlayerScene builds. Stored values go in before Open(), because the pool is worked out at the
 * start of the scene; the tests then call TakeDamage directly and read the pool, the bar, the
 * material colours and the raised events. Timed checks sit a little to either side of the expected
 * moment, so that rounding to whole frames cannot decide the result.
 */
#include "platform/audio/haptics.h"
#include "platform/render/mesh_renderer.h"
#include "player/player_fixture.h"

#include <limits>
#include <vector>

using namespace game;

namespace
{

// Adds readers for what a hit changes on screen: the material colours, the fill of the bar and the
// scale of its frame.
class Health : public playertest::PlayerScene
{
protected:
    /// The first material colour of every renderer on the character, in hierarchy order.
    std::vector<platform::Color> Colors() const
    {
        std::vector<platform::MeshRenderer*> meshes;
        player->GetComponentsInChildren(meshes);
        std::vector<platform::Color> out;
        for (platform::MeshRenderer* m : meshes)
        {
            // A renderer with two materials adds two entries, so two lists are equal only if every
            // material has its old colour at its old place.
            for (const platform::Material& mat : m->materials)
            {
                out.push_back(mat.color);
            }
        }
        return out;
    }
    static bool All(const std::vector<platform::Color>& colors, const platform::Color& c)
    {
        for (const platform::Color& x : colors)
        {
            if (x != c)
            {
                return false;
            }
        }
        // An empty list gives false, so a character without renderers cannot pass a colour check.
        return !colors.empty();
    }
    platform::Image& Bar() { return *health->_healthBar.Get(); }
    // The parent of the fill image. Showing and hiding scale this frame while hits change the
    // fill, so the tests read the two apart.
    platform::Transform& Frame() { return Bar().Object().Parent()->Xform(); }
};

// Armour adds to a pool of 100 and does not soften the hit: with 10 armour the pool is 110, a hit
// of 30 leaves 80, and the bar shows 80 / 110, about 0.73.
TEST_F(Health, ArmourEnlargesThePoolAndTheBarShowsTheShare)
{
    world.Store().SetInt("IncArmorLevel", 2); // 5 per level: armour 10
    Open();
    playertest::RaiseCounter dead(EventManager::OnPlayerDead);
    EXPECT_FLOAT_EQ(health->maxHealth(), 110);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 110) << "full at the start of the scene";

    health->TakeDamage(30);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 80);
    EXPECT_FLOAT_EQ(Bar().FillAmount(), 80.0f / 110.0f);
    EXPECT_EQ(dead.count, 0);

    health->TakeDamage(200);
    EXPECT_EQ(health->CurrentHealth(), 0.0f) << "never below zero";
    EXPECT_EQ(Bar().FillAmount(), 0.0f);
    EXPECT_EQ(dead.count, 1);

    // Death is raised for each hit that leaves the pool at zero, not once per scene, so its
    // listeners have to expect repeats.
    health->TakeDamage(5);
    EXPECT_EQ(health->CurrentHealth(), 0.0f);
    EXPECT_EQ(dead.count, 2) << "a hit at zero dies again";
}

// The pool is 100 plus the armour, but at least 1: an armour of -60 leaves 40, while -100 would
// leave 0 and gives 1. NaN is dropped for the default armour, which leaves 100.
TEST_F(Health, ThePoolKeepsOnePointWhateverTheArmour)
{
    struct Case
    {
        float baseArmor;
        float pool;
        const char* why;
    };
    const Case cases[] = {
        {-60, 40, "armour below zero shrinks the pool"},
        {-100, 1, "a pool of nothing keeps one point"},
        {-150, 1, "so does one below nothing"},
        {-1e30f, 1, "however far below"},
        {std::numeric_limits<float>::quiet_NaN(), 100, "a stored armour that is no number reads as the designer's"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.Store().SetFloat("BaseArmor", c.baseArmor);
        Open();
        // Made inside the loop, so every case counts from zero although the event is shared by all
        // of them.
        playertest::RaiseCounter dead(EventManager::OnPlayerDead);
        EXPECT_FLOAT_EQ(health->maxHealth(), c.pool);
        EXPECT_FLOAT_EQ(health->CurrentHealth(), c.pool) << "full at the start";
        // In the cases with a pool of 1 this leaves 0.5, which shows that death comes at zero and
        // not below one whole point.
        health->TakeDamage(c.pool / 2);
        EXPECT_FLOAT_EQ(health->CurrentHealth(), c.pool / 2) << "half a pool is no death";
        EXPECT_FLOAT_EQ(Bar().FillAmount(), 0.5f);
        EXPECT_EQ(dead.count, 0);
        health->TakeDamage(c.pool);
        EXPECT_EQ(health->CurrentHealth(), 0.0f);
        EXPECT_EQ(dead.count, 1);
    }
}

// A negative hit heals. From a full pool, 100 + 50 would be 150 and is held at 100.
TEST_F(Health, AHealNeverFillsPastThePool)
{
    Open();
    health->TakeDamage(-50);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);
    EXPECT_FLOAT_EQ(Bar().FillAmount(), 1);
}

// The hits come at 0 and 0.1 s, so the flashes would end at 0.2 and 0.3 s; the checks at 0.25 and
// 0.35 s fall on either side of the second end. Had the second hit saved the colours it found, it
// would have saved red and restored red.
TEST_F(Health, TwoHitsATenthApartRestoreTheColoursFromBeforeBoth)
{
    Open();
    const std::vector<platform::Color> before = Colors();
    // If the character were red to begin with, the checks below would prove nothing.
    ASSERT_FALSE(All(before, platform::Color(1, 0, 0, 1)));

    health->TakeDamage(1);
    EXPECT_TRUE(All(Colors(), platform::Color(1, 0, 0, 1)));
    StepSeconds(0.1f);
    health->TakeDamage(1);
    EXPECT_TRUE(All(Colors(), platform::Color(1, 0, 0, 1)));
    StepSeconds(0.15f);
    EXPECT_TRUE(All(Colors(), platform::Color(1, 0, 0, 1))) << "the second flash lasts its own 0.2 s";
    StepSeconds(0.1f);
    EXPECT_EQ(Colors(), before);
}

TEST_F(Health, TheBarIsHiddenFromTheFirstFrameUntilTheFirstHit)
{
    // The second load runs in the same world, so it shows that the bar is hidden afresh for each
    // scene.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        Open();
        EXPECT_FALSE(health->HealthBarActive());
        EXPECT_EQ(Frame().LocalScale(), platform::Vec3(0)) << "nothing to flash over the head";
        StepSeconds(0.3f);
        EXPECT_EQ(Frame().LocalScale(), platform::Vec3(0));
    }
    health->TakeDamage(1);
    StepSeconds(0.5f);
    EXPECT_NEAR(Frame().LocalScale().x, 1.0f, 1e-4f) << "the first hit shows it";
}

TEST_F(Health, TheBarHidesAtStartAndTwoSecondsAfterTheLastHit)
{
    Open();
    StepSeconds(0.6f);
    EXPECT_FALSE(health->HealthBarActive());
    EXPECT_NEAR(Frame().LocalScale().x, 0.0f, 1e-4f) << "shrunk away at the start of the scene";

    // Each hit restarts the two seconds. The last check in the loop comes 3 s after the first hit
    // and would fail if only that hit had started the count.
    for (int hit = 0; hit < 3; ++hit)
    {
        health->TakeDamage(1);
        StepSeconds(1);
        EXPECT_TRUE(health->HealthBarActive());
    }
    EXPECT_NEAR(Frame().LocalScale().x, 1.0f, 1e-4f);
    StepSeconds(0.9f);
    EXPECT_TRUE(health->HealthBarActive()) << "1.9 s after the last hit";
    StepSeconds(0.2f);
    EXPECT_FALSE(health->HealthBarActive());
    StepSeconds(0.6f);
    EXPECT_NEAR(Frame().LocalScale().x, 0.0f, 1e-4f);
}

// The steps add up to a timeline from the killing hit: 0.95 s no panel, 1.05 s panel and fade,
// 2.85 s no load yet, 3.05 s the stored scene is loaded.
TEST_F(Health, DeathGreysTheCharacterStopsItAndReloadsTheStoredSceneAfterThreeSeconds)
{
    // Differs from the open scene's index 1, so the load history shows that the stored index was
    // used. That scene has no character, so after the load only the world may be read.
    world.Store().SetInt("SceneIndex", 2);
    Open();
    playertest::RaiseCounter empty(EventManager::OnOxygenEmpty);
    health->TakeDamage(100);

    EXPECT_EQ(Manager().state, STATE::GameOver);
    EXPECT_TRUE(All(Colors(), platform::Color(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_FALSE(movement->Enabled()) << "movement stops at once";
    EXPECT_FALSE(oxygenWidget->ActiveSelf()) << "the oxygen timer closes";
    const auto& records = platform::Haptics::Of(world).Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().preset, platform::HapticPreset::Failure);
    EXPECT_EQ(animator->CurrentStateName(4), "Dead");

    StepSeconds(0.95f);
    EXPECT_FALSE(deathPanel->ActiveSelf());
    EXPECT_EQ(empty.count, 0);
    StepSeconds(0.1f);
    EXPECT_TRUE(deathPanel->ActiveSelf());
    EXPECT_TRUE(fade->Object().ActiveSelf());
    EXPECT_EQ(empty.count, 1);
    // By now the 0.2 s of a hit flash are over, so a flash left from the killing hit would already
    // have put the old colours back.
    EXPECT_TRUE(All(Colors(), platform::Color(0.5f, 0.5f, 0.5f, 1))) << "nothing restores the grey";

    // Open() has added a load of its own, so the check compares against the count so far.
    const size_t loads = world.LoadHistory().size();
    StepSeconds(1.8f);
    EXPECT_EQ(world.LoadHistory().size(), loads);
    StepSeconds(0.2f);
    ASSERT_EQ(world.LoadHistory().size(), loads + 1);
    EXPECT_EQ(world.LoadHistory().back(), 2);
}

} // namespace
