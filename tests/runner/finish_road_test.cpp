/*
 * Builds a finish road from hand-made templates and checks its layout, wall healths, armour, money
 * and high score flag. The fixture prepares one section, an end piece and a flag; a test writes
 * its overrides to the store and then calls Build, which makes a level end that copies the
 * templates. The order matters, since the road takes its lengths and healths from the store as it
 * is built. The tests then hit walls directly or let the runner reach them, stepping the world so
 * that timed moves can finish. Two table-driven tests feed malformed stored values, and the last
 * test exercises the list parser without a world.
 */
#include "platform/core/registry.h"
#include "platform/render/mesh_renderer.h"
#include "runner/fin_wall.h"
#include "runner/level_end.h"
#include "runner/runner_fixture.h"
#include "runner/runner_stats.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace game;
using platform::Vec3;

namespace
{

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Holds the templates that Build hands to a level end. The section and end piece live under the
// asset root and are copied, while the flag is a scene object used as it is, so tests can watch it
// directly.
class FinishRoad : public runnertest::RunnerWorld
{
protected:
    FinishRoad()
    {
        // One section: the road surface, then a holder of three walls across the road, each with its money block,
        // its shaking part and its armour.
        section = &world.CreateObject("Section", &world.AssetRoot());
        platform::GameObject& surface = world.CreateObject("Surface", section);
        surface.AddComponent<platform::MeshRenderer>().mesh = platform::MeshKind::Plane;
        platform::GameObject& holder = world.CreateObject("Walls", section);
        for (int i = 0; i < 3; ++i)
        {
            platform::GameObject& w = world.CreateObject("FinWall", &holder);
            w.SetLayer(platform::Layers::Index("Obstacle"));
            // Centres at x = −3, 0 and 3 with boxes 3 wide close the road from −4.5 to 4.5,
            // leaving no gap for the runner.
            w.Xform().SetLocalPosition(Vec3(-3.0f + 3.0f * static_cast<float>(i), 0, 0));
            auto& box = w.AddComponent<platform::BoxCollider>();
            box.size = Vec3(3, 3, 0.6f);
            box.center = Vec3(0, 1.5f, 0);
            box.isTrigger = true;
            // Through the registry, as a scene file adds it: copies of the section re-point its references.
            auto& wall = static_cast<FinWall&>(
                *platform::Registry::Instance().Add(w, *platform::Registry::Instance().Find("FinWall")));
            platform::GameObject& label = world.CreateObject("Health", &w);
            wall.WallHealthText = label.AddComponent<platform::Label>().Self<platform::Label>();
            platform::GameObject& money = world.CreateObject("Money", &w);
            money.SetTag("FinMoney");
            money.SetLayer(platform::Layers::Index("Pickup"));
            money.Xform().SetLocalPosition(Vec3(0, 1.5f, 0));
            auto& moneyBox = money.AddComponent<platform::BoxCollider>();
            moneyBox.isTrigger = true;
            wall.WallMoney = money.Ref();
            wall.Wall = world.CreateObject("Body", &w).Ref();
            platform::GameObject& armor = world.CreateObject("Armor", &w);
            // Starts hidden; an armoured wall is recognised in the tests by this object being
            // active.
            armor.SetActive(false);
            wall.Armor = armor.Ref();
        }
        endPiece = &world.CreateObject("End", &world.AssetRoot());
        platform::GameObject& line = world.CreateObject("Line", endPiece);
        line.SetTag("End");
        auto& endBox = line.AddComponent<platform::BoxCollider>();
        endBox.size = Vec3(9, 3, 1);
        endBox.isTrigger = true;
        flag = &world.CreateObject("Flag");
        // Inactive at first, so an active flag means that the level end raised it.
        flag->SetActive(false);
    }

    /// The level end at world z `z`, built now with `wallArmor`.
    LevelEnd& Build(float z = 20, bool wallArmor = true)
    {
        platform::GameObject& o = world.CreateObject("LevelEnd");
        // The object stays inactive while its fields are filled in, so the component does not
        // start with empty templates. The frame stepped after activation lets it finish building
        // before the caller looks.
        o.SetActive(false);
        o.Xform().SetPosition(Vec3(0, 0, z));
        auto& end = o.AddComponent<LevelEnd>();
        end.WallArmor = wallArmor;
        end.FinRoadTemplate = section->Ref();
        end.EndTemplate = endPiece->Ref();
        end.HighScoreFlag = flag->Ref();
        o.SetActive(true);
        StepFrames(1);
        return end;
    }

    // Collects the walls of one copied section. Callers pass entries of Sections(), not the
    // template, because the copies hold the healths and armour that were assigned.
    static std::vector<FinWall*> WallsOf(const platform::GameObject& sectionCopy)
    {
        std::vector<FinWall*> walls;
        sectionCopy.GetComponentsInChildren(walls, true);
        return walls;
    }

    platform::GameObject* section = nullptr;
    platform::GameObject* endPiece = nullptr;
    platform::GameObject* flag = nullptr;
};

TEST_F(FinishRoad, WithTheDefaultsTenRowsOfWallsGrowOneByOneDownTheRoad)
{
    LevelEnd& end = Build();
    // Ten walled rows plus the bare first section.
    ASSERT_EQ(end.Sections().size(), 11u);
    EXPECT_EQ(game->levelEnd.Get(), &end);
    for (size_t i = 0; i < end.Sections().size(); ++i)
    {
        SCOPED_TRACE(i);
        const platform::GameObject& s = *end.Sections()[i].Get();
        EXPECT_EQ(s.Parent(), &end.Object());
        // Positions are section centres: with a length of 10, section 0 covers 0 to 10 and section
        // 1 covers 10 to 20.
        EXPECT_FLOAT_EQ(s.Xform().LocalPosition().z, 5.0f + 10.0f * static_cast<float>(i));
        const std::vector<FinWall*> walls = WallsOf(s);
        if (i == 0)
        {
            EXPECT_TRUE(walls.empty()) << "the first section has no walls";
            const platform::Material* m = s.Children()[0]->GetComponent<platform::MeshRenderer>()->GetMaterial(0);
            EXPECT_EQ(m->tiling, platform::Vec2(1, -1));
            continue;
        }
        EXPECT_EQ(s.Children()[0]->Xform().LocalScale(), Vec3(9, 1, 10));
        ASSERT_EQ(walls.size(), 3u);
        const float k = static_cast<float>(i);
        for (const FinWall* w : walls)
        {
            const bool armoured = w->Armor.Get()->ActiveSelf();
            // Row i has health i, and armour multiplies it by 1.5 with the fraction cut off: row 3
            // gives 4.5, so 4. In row 1 armour changes nothing, as 1.5 becomes 1.
            EXPECT_EQ(w->WallHealth(), armoured ? std::trunc(1.5f * k) : k);
        }
    }
    // The last section is centred at 105 and ends at 110; the end piece sits half a section length
    // further on.
    EXPECT_FLOAT_EQ(end.EndPiece()->Xform().LocalPosition().z, 115);
    EXPECT_FALSE(flag->ActiveSelf()) << "no high score yet";
}

TEST_F(FinishRoad, LongerSectionsKeepTheShortFirstOneAndStartTheWallsFurther)
{
    Store().SetFloat("FinishWallDistance", 20);
    Store().SetString("LevelEndWallHealths", "5,,7");
    Store().SetInt("EndCounter", 4);
    LevelEnd& end = Build(0, false);
    ASSERT_EQ(end.Sections().size(), 3u) << "an empty piece is dropped";
    const platform::GameObject& first = *end.Sections()[0].Get();
    EXPECT_EQ(first.Children()[0]->Xform().LocalScale(), Vec3(9, 1, 10));
    EXPECT_EQ(first.Children()[0]->GetComponent<platform::MeshRenderer>()->GetMaterial(0)->tiling,
              platform::Vec2(1, -0.5f));
    // The first section still covers 0 to 10, so a 20-long one is centred at 10 + 10 = 20 and the
    // next at 40. That one ends at 50, and half a length more puts the end piece at 60.
    EXPECT_FLOAT_EQ(end.Sections()[1].Get()->Xform().LocalPosition().z, 20);
    EXPECT_FLOAT_EQ(end.Sections()[2].Get()->Xform().LocalPosition().z, 40);
    EXPECT_FLOAT_EQ(end.EndPiece()->Xform().LocalPosition().z, 60);
    EXPECT_EQ(WallsOf(*end.Sections()[1].Get())[0]->WallHealth(), 20) << "5 × three finished levels plus one";
    // The counter of 4 means three finished levels, so the factor is 4 and the listed 7 becomes
    // 28.
    EXPECT_EQ(WallsOf(*end.Sections()[2].Get())[2]->WallHealth(), 28);
}

TEST_F(FinishRoad, ArmourComesByChanceAndNeverWithWallArmorOff)
{
    // Twenty equal rows give 60 walls, enough that the random armour below should show both
    // outcomes. Health 2 also tells them apart, since 1.5 × 2 = 3.
    Store().SetString("LevelEndWallHealths", "2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2");
    int armoured = 0;
    for (const platform::ObjectRef& s : Build(0, false).Sections())
    {
        for (const FinWall* w : WallsOf(*s.Get()))
        {
            armoured += w->Armor.Get()->ActiveSelf();
            EXPECT_EQ(w->WallHealth(), 2);
        }
    }
    EXPECT_EQ(armoured, 0) << "60 walls, none armoured";

    int on = 0, off = 0;
    // Placed at z = 500, well clear of the first road, whose 21 sections of 10 end at 210.
    for (const platform::ObjectRef& s : Build(500, true).Sections())
    {
        for (const FinWall* w : WallsOf(*s.Get()))
        {
            const bool a = w->Armor.Get()->ActiveSelf();
            (a ? on : off) += 1;
            EXPECT_EQ(w->WallHealth(), a ? 3 : 2);
        }
    }
    EXPECT_GT(on, 0);
    EXPECT_GT(off, 0);
}

TEST_F(FinishRoad, AShotDownWallLeavesItsMoneyForTheRunner)
{
    // Damage 3 against health 1 overshoots, so the label check below also shows that the displayed
    // health stops at 0.
    Store().SetFloat("BaseDamage", 3);
    Store().SetString("LevelEndWallHealths", "1");
    LevelEnd& end = Build(0, false);
    FinWall& wall = *WallsOf(*end.Sections()[1].Get())[1];
    platform::GameObject& money = *wall.WallMoney.Get();
    // Saved before the hit, because the broken wall sinks 3 units before it is hidden.
    const Vec3 wallAt = wall.Xform().Position();
    wall.Hit();
    EXPECT_EQ(wall.WallHealthText.Get()->Text(), "0") << "the label shows the money text of 0 first";
    EXPECT_TRUE(wall.IsBroken());
    EXPECT_FALSE(wall.Object().GetComponent<platform::BoxCollider>()->Enabled());
    EXPECT_EQ(money.Parent(), nullptr) << "detached, now collectable";
    EXPECT_NEAR(money.Xform().Position().y, 1.5f, 1e-4f) << "its hop finished at once";
    StepSeconds(0.3f);
    EXPECT_FALSE(wall.Object().ActiveSelf());
    EXPECT_NEAR(wall.Xform().Position().y, wallAt.y - 3, 1e-4f);
    // Once detached, the money drops from its hop height of 1.5 to 1, independently of the sinking
    // wall.
    EXPECT_NEAR(money.Xform().Position().y, 1, 1e-4f);
    EXPECT_EQ(HitBuzzes(), 1);
    wall.Hit();
    StepSeconds(0.3f);
    EXPECT_EQ(HitBuzzes(), 1) << "a broken wall breaks once";
}

TEST_F(FinishRoad, AStandingWallLosesTheBulletDamageAndItsMoneyHops)
{
    Store().SetString("LevelEndWallHealths", "1000");
    Store().SetFloat("BaseDamage", 2.5f);
    FinWall& wall = *WallsOf(*Build(0, false).Sections()[1].Get())[0];
    EXPECT_EQ(wall.WallHealthText.Get()->Text(), "1K");
    wall.Hit();
    EXPECT_EQ(wall.WallHealth(), 997.5f);
    // The label cuts the fraction off 997.5, while the wall itself keeps it.
    EXPECT_EQ(wall.WallHealthText.Get()->Text(), "997");
    StepSeconds(0.1f);
    // The money rests at 1.5, so a height above 1.7 shows the hop under way; unlike a broken
    // wall's money, it returns to its place on the wall.
    EXPECT_GT(wall.WallMoney.Get()->Xform().LocalPosition().y, 1.7f) << "mid-hop";
    StepSeconds(0.3f);
    EXPECT_NEAR(wall.WallMoney.Get()->Xform().LocalPosition().y, 1.5f, 1e-4f);
    EXPECT_FALSE(wall.IsBroken());
}

TEST_F(FinishRoad, TheFirstWallTouchedStopsTheRunWinsAndMarksTheHighScore)
{
    LevelEnd& end = Build(10, false);
    // With shooting off the walls stay whole, so the runner has to touch one.
    controller->canShoot = false;
    Play();
    double touched = -1;
    // The 10 second limit ends the loop even if no win comes. The body turning kinematic marks the
    // frame of the touch, from which the 1.5 s delay to the win is measured.
    while (world.Clock().time < 10 && game->state == STATE::Play)
    {
        StepFrames(1);
        if (touched < 0 && body->isKinematic)
        {
            touched = world.Clock().time;
            EXPECT_EQ(HitBuzzes(), 1);
            EXPECT_EQ(InUse(hitEffect), 1);
        }
    }
    ASSERT_GT(touched, 0);
    EXPECT_EQ(game->state, STATE::Win);
    EXPECT_NEAR(world.Clock().time - touched, 1.5, 0.05);
    const float stopped = runner->Xform().Position().z;
    // The row's centre is 15 past the level end at 10; taking off half the wall's depth of 0.6 and
    // the capsule's 0.4 gives 24.3.
    EXPECT_NEAR(stopped, 10 + 15 - 0.3f - 0.4f, 0.3f) << "at the first walled row, the wall's face less the capsule";
    // The score is stored relative to the level end, so about 14.3 here, and stays meaningful when
    // a later level end stands elsewhere.
    EXPECT_FLOAT_EQ(Store().GetFloat("HighScoreZ", 0), stopped - end.Xform().Position().z);
    EXPECT_TRUE(flag->ActiveSelf()) << "raised 0.1 s after the touch";
    EXPECT_NEAR(flag->Xform().Position().y, -3.5f, 1e-4f);
    EXPECT_NEAR(flag->Xform().Position().z, stopped, 0.01f);
}

TEST_F(FinishRoad, AHighScoreRaisesTheFlagAtTheStartAndItFollowsARunnerWhoPassesIt)
{
    Store().SetFloat("HighScoreZ", 12);
    Store().SetFloat("BaseDamage", 100);
    LevelEnd& end = Build(30, false);
    ASSERT_TRUE(flag->ActiveSelf());
    EXPECT_EQ(flag->Xform().Position().x, -4.75f);
    // The stored 12 is measured from the level end at 30.
    EXPECT_EQ(flag->Xform().Position().z, 42);
    StepSeconds(0.2f);
    EXPECT_LT(flag->Xform().Position().y, -3.6f) << "still rising";
    StepSeconds(0.2f);
    EXPECT_NEAR(flag->Xform().Position().y, -3.5f, 1e-4f);

    // Every wall falls at the first shot: the runner runs on past the flag, which then travels with it.
    for (const platform::ObjectRef& s : end.Sections())
    {
        for (FinWall* w : WallsOf(*s.Get()))
        {
            w->Hit();
        }
    }
    Play();
    // Four units short of the flag at 42, so the runner passes it within the time stepped.
    runner->Xform().SetPosition(Vec3(0, 0, 38));
    StepSeconds(1.5f);
    EXPECT_GT(runner->Xform().Position().z, 45);
    EXPECT_EQ(flag->Xform().Position().x, -4.7f);
    EXPECT_NEAR(flag->Xform().Position().z, runner->Xform().Position().z, 0.2f);

    // A touch while the flag is up stores the new place but does not raise the flag again.
    FinWall& standing = *WallsOf(*end.Sections()[1].Get())[0];
    const float ahead = runner->Xform().Position().z + 100;
    // Far ahead of the runner, the flag is not being followed, so nothing should move it. The odd
    // height of 7 would be lost if the touch started another rise.
    end.HighScoreFlag.Get()->Xform().SetPosition(Vec3(0, 7, ahead));
    standing.Interact();
    StepSeconds(0.5f);
    EXPECT_EQ(flag->Xform().Position().y, 7) << "no second rise";
    EXPECT_FLOAT_EQ(Store().GetFloat("HighScoreZ", 0), runner->Xform().Position().z - 30);
}

TEST_F(FinishRoad, HostileStoredValuesReadAsSoundOnes)
{
    struct Case
    {
        const char* why;
        void (*store)(platform::KeyValueStore&);
        // Walled rows expected, not counting the bare first section. With zero rows the health and
        // length fields are not compared.
        int rows;
        float firstHealth;
        float sectionLength;
        bool flagUp;
    };
    // Unless a row says otherwise, the expected result is the default road: ten rows, first health
    // 1 and length 10. In the mixed list only 4 and +6 are whole numbers that fit an int, hence
    // two rows.
    const Case cases[] = {
        {"a counter written as a float reads as absent", [](auto& s) { s.SetFloat("EndCounter", 3.0f); }, 10, 1, 10,
         false},
        {"a negative counter counts as none finished", [](auto& s) { s.SetInt("EndCounter", -7); }, 10, 1, 10, false},
        {"a counter at the int limit does not wrap",
         [](auto& s) { s.SetInt("EndCounter", std::numeric_limits<int>::max()); }, 10, 2147483647.0f, 10, false},
        {"a high score that is not a number is none", [](auto& s) { s.SetFloat("HighScoreZ", kNan); }, 10, 1, 10,
         false},
        {"nor is an infinite one", [](auto& s) { s.SetFloat("HighScoreZ", -kInf); }, 10, 1, 10, false},
        {"a high score written as text is none", [](auto& s) { s.SetString("HighScoreZ", "far"); }, 10, 1, 10, false},
        {"pieces that are not whole numbers are skipped",
         [](auto& s) { s.SetString("LevelEndWallHealths", "x, 4 ,1.5,99999999999,+6,-"); }, 2, 4, 10, false},
        {"a list written as a number reads as the designer's", [](auto& s) { s.SetFloat("LevelEndWallHealths", 3.0f); },
         10, 1, 10, false},
        {"a list of no rows builds the end right after the first section",
         [](auto& s) { s.SetString("LevelEndWallHealths", ",,"); }, 0, 0, 10, false},
        {"a section length that is not a number is the designer's",
         [](auto& s) { s.SetFloat("FinishWallDistance", kNan); }, 10, 1, 10, false},
        {"so is a negative one", [](auto& s) { s.SetFloat("FinishWallDistance", -4); }, 10, 1, 10, false},
        {"and a zero one", [](auto& s) { s.SetFloat("FinishWallDistance", 0); }, 10, 1, 10, false},
        {"a huge one is held to 1000", [](auto& s) { s.SetFloat("FinishWallDistance", 3e38f); }, 10, 1, 1000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Clears the previous case's key, so each case is judged on its own value.
        Store().DeleteAll();
        c.store(Store());
        LevelEnd& end = Build(0, false);
        ASSERT_EQ(end.Sections().size(), static_cast<size_t>(c.rows) + 1);
        if (c.rows > 0)
        {
            EXPECT_EQ(WallsOf(*end.Sections()[1].Get())[0]->WallHealth(), c.firstHealth);
            EXPECT_EQ(end.Sections()[1].Get()->Children()[0]->Xform().LocalScale().z, c.sectionLength);
        }
        EXPECT_TRUE(std::isfinite(end.EndPiece()->Xform().Position().z));
        EXPECT_EQ(flag->ActiveSelf(), c.flagUp);
        // Removes this road before the next is built, and the frame lets the removal take effect.
        // The flag is shared between cases and is not reset, which works because no case expects
        // it to rise.
        world.Destroy(end.Object());
        StepFrames(1);
    }
}

// Non-finite overrides fall back to the defaults of 1, 1, 10 and 1, while finite negative ones are
// held at 0. Negative infinity counts as non-finite, so the range becomes 10 rather than 0.
TEST_F(FinishRoad, HostileStatOverridesKeepTheGunAndTheLocksSound)
{
    struct Case
    {
        const char* key;
        float value;
        float damage, rate, range, lockMultiplier;
        const char* why;
    };
    const Case cases[] = {
        {"BaseDamage", kNan, 1, 1, 10, 1, "a base that is not a number is the designer's"},
        {"BaseRate", kInf, 1, 1, 10, 1, "so is an infinite one"},
        {"BaseRange", -kInf, 1, 1, 10, 1, ""},
        {"BaseDamage", -5, 0, 1, 10, 1, "a negative damage hurts nothing rather than healing walls"},
        {"BaseRate", -2, 1, 0, 10, 1, "a negative rate never fires"},
        {"LockedGateMultiplier", kNan, 1, 1, 10, 1, "a lock multiplier that is not a number is the designer's"},
        {"LockedGateMultiplier", -3, 1, 1, 10, 0, "a negative one leaves no lock"},
        {"LockedGateMultiplier", 1e30f, 1, 1, 10, 1e30f, "a huge one stands (the lock itself is capped)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Store().DeleteAll();
        Store().SetFloat(c.key, c.value);
        // All four values are read in every case, so an override that disturbed another stat would
        // show too.
        EXPECT_EQ(runner_stats::BulletDamage(), c.damage);
        EXPECT_EQ(runner_stats::BulletRate(), c.rate);
        EXPECT_EQ(runner_stats::BulletRange(), c.range);
        EXPECT_EQ(runner_stats::LockedGateMultiplier(), c.lockMultiplier);
    }
}

TEST(WallHealthList, PiecesSplitAtCommasWithEmptyOnesDropped)
{
    // Starts at −1, so the 0 expected below proves that the parser wrote the count. Empty pieces
    // are dropped without being counted as skipped.
    int skipped = -1;
    EXPECT_EQ(runner_stats::ParseWallHealths("5,,7", &skipped), (std::vector<int>{5, 7}));
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(runner_stats::ParseWallHealths(" 3 ,-2,+4", &skipped), (std::vector<int>{3, -2, 4}));
    EXPECT_EQ(runner_stats::ParseWallHealths("", &skipped), std::vector<int>{});
    // One piece is a word and the other is one above the int limit, so both are skipped and
    // counted.
    EXPECT_EQ(runner_stats::ParseWallHealths("1,two,3,2147483648", &skipped), (std::vector<int>{1, 3}));
    EXPECT_EQ(skipped, 2);
    std::string many;
    for (int i = 0; i < 500; ++i)
    {
        many += "1,";
    }
    // 500 pieces exceed the row limit, and the list is cut there instead of being rejected. The
    // count argument may be left out.
    EXPECT_EQ(runner_stats::ParseWallHealths(many).size(), runner_stats::kMaxWallRows);
}

} // namespace
