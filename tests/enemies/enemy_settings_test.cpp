/*
 * Checks what a creature's type, hardness and state select: its model, variant, stats, animator
 * and clip. The helpers walk the template's hierarchy by enum value, and the tests compare what is
 * switched on there with what the controller reports. Most results are read right after the spawn
 * or the setter, with no frame in between, so they must be in place when the call returns.
 */
#include "enemies/enemy_fixture.h"

namespace enemytest
{

namespace
{

platform::GameObject* Models(const EnemyController& c) { return c._enemies.Get(); }

// Relies on the children's order matching the enums: the type picks the model, and the hardness
// picks a child of that model's first child. Reordering either in the templates breaks these
// lookups.
platform::GameObject* Variant(const EnemyController& c, EnemyType t, EnemyHardness h)
{
    platform::GameObject* model = Models(c)->Children()[static_cast<size_t>(t)];
    return model->Children()[0]->Children()[static_cast<size_t>(h)];
}

// Counts each model's own switch, not whether its parents are on.
int ActiveModels(const EnemyController& c)
{
    int n = 0;
    for (const platform::GameObject* m : Models(c)->Children())
    {
        n += m->ActiveSelf() ? 1 : 0;
    }
    return n;
}

} // namespace

using EnemySettingsTest = Arena;

TEST_F(EnemySettingsTest, TypeAndHardnessPickTheModelTheStatsAndTheAnimator)
{
    struct Case
    {
        const char* tpl;
        EnemyType type;
        EnemyHardness hardness;
        float health;
        int dna;
        float damage;
        float rate;
        bool attacks;
        bool escapes;
    };
    const Case cases[] = {
        // The weakest creature of the table: two hits of the first gun, three pickups.
        {"EnemySheepEasy", EnemyType::Sheep, EnemyHardness::Easy, 2, 3, 10, 1.0f, false, false},
        // The richest: 700 pickups in all.
        {"EnemyCreatureHard", EnemyType::Creature, EnemyHardness::Hard, 300, 700, 50, 0.5f, true, false},
        // The bee hits hardest, and its animator sits on each variant.
        {"EnemyBeeHard", EnemyType::Bee, EnemyHardness::Hard, 250, 500, 100, 0.5f, true, false},
        // The one escaper; its medium variant drops fewer pickups than its easy one, as the table has it.
        {"EnemyMushroomMedium", EnemyType::Mushroom, EnemyHardness::Medium, 150, 2, 15, 0.75f, false, true},
        {"EnemySpiderMedium", EnemyType::Spider, EnemyHardness::Medium, 50, 20, 15, 0.75f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tpl);
        // No frame runs before the checks, so type, stats and models have to be set up by the
        // spawn itself.
        EnemyController& e = Spawn(c.tpl, Vec3(0, 0, 20));
        EXPECT_EQ(e.EnemyType(), c.type);
        EXPECT_EQ(e.EnemyHardness(), c.hardness);
        EXPECT_FLOAT_EQ(e.MaxHealth(), c.health);
        EXPECT_EQ(e.DnaCount(), c.dna);
        EXPECT_FLOAT_EQ(e.AttackDamage(), c.damage);
        EXPECT_FLOAT_EQ(e.AttackRate(), c.rate);
        EXPECT_EQ(e.CanAttack(), c.attacks);
        EXPECT_EQ(e.CanEscape(), c.escapes);
        // The template starts every model off: only the chosen one is on, with only the chosen variant.
        EXPECT_EQ(ActiveModels(e), 1);
        EXPECT_EQ(e.CurrentEnemy(), Models(e)->Children()[static_cast<size_t>(c.type)]);
        for (int h = 0; h < game::kEnemyHardnessCount; ++h)
        {
            EXPECT_EQ(Variant(e, c.type, static_cast<EnemyHardness>(h))->ActiveSelf(),
                      h == static_cast<int>(c.hardness));
        }
        // The animator is expected on the variant for the bee and on the model itself for the
        // other types, so changing a bee's hardness also means another animator.
        const platform::GameObject* animated =
            c.type == EnemyType::Bee ? Variant(e, c.type, c.hardness) : e.CurrentEnemy();
        ASSERT_NE(e.GetEnemyAnimator()->animator(), nullptr);
        EXPECT_EQ(&e.GetEnemyAnimator()->animator()->Object(), animated);
        world.Destroy(e.Object());
        StepFrames(1);
    }
}

TEST_F(EnemySettingsTest, RunTimeTypeSetterLeavesOtherModelsAsTheyAreAndTheEditorOneShowsOnlyOne)
{
    EnemyController& e = Spawn("EnemySheepEasy", Vec3(0, 0, 20));
    platform::GameObject* spider = Models(e)->Children()[0];
    // Switched on by hand as a marker: a setter that cleared the other models would turn it off
    // again.
    spider->SetActive(true);
    e.SetEnemyType(EnemyType::Bee);
    EXPECT_TRUE(spider->ActiveSelf());
    // The spider, the sheep it was spawned as and the new bee.
    EXPECT_EQ(ActiveModels(e), 3);

    // Unlike the setter above, this one switches the others off, bringing three active models down
    // to one.
    e.SetEnemyTypeEditor(EnemyType::Mushroom);
    EXPECT_EQ(ActiveModels(e), 1);
    EXPECT_TRUE(Models(e)->Children()[3]->ActiveSelf());
    // Only models: the stats stay those of the easy sheep.
    EXPECT_FLOAT_EQ(e.MaxHealth(), 2);
    // Works on the model chosen just before, the mushroom, and again leaves the stats alone.
    e.SetEnemyTypeHardnessEditor(EnemyHardness::Hard);
    EXPECT_TRUE(Variant(e, EnemyType::Mushroom, EnemyHardness::Hard)->ActiveSelf());
    EXPECT_FALSE(Variant(e, EnemyType::Mushroom, EnemyHardness::Easy)->ActiveSelf());
    EXPECT_FLOAT_EQ(e.MaxHealth(), 2);
}

TEST_F(EnemySettingsTest, EveryStateChangeDrawsANewIdleTimeEvenToTheSameState)
{
    EnemyController& e = Spawn("EnemySheepEasy", Vec3(0, 0, 20));
    StepFrames(1);
    std::vector<float> drawn;
    // The creature is already idle, so every pass sets the state it has; a setter that returned
    // early for an unchanged state would yield one single value.
    for (int i = 0; i < 40; ++i)
    {
        e.SetEnemyState(EnemyState::Idle);
        drawn.push_back(e.IdleTimeTreshold());
        EXPECT_GE(drawn.back(), 1.0f);
        EXPECT_LE(drawn.back(), 15.0f);
    }
    std::sort(drawn.begin(), drawn.end());
    // std::unique only drops equal neighbours, hence the sort before it; the distance to its
    // result is the number of distinct draws. More than 30 of 40 leaves room for a few chance
    // repeats.
    EXPECT_GT(std::unique(drawn.begin(), drawn.end()) - drawn.begin(), 30);
    // Attack is the one state that marks the creature attacking.
    e.SetEnemyState(EnemyState::Attack);
    EXPECT_TRUE(e.Attacking());
    e.SetEnemyState(EnemyState::Patrol);
    EXPECT_FALSE(e.Attacking());
}

TEST_F(EnemySettingsTest, StatesPlayTheirClipsAndSharedClipsRunOnWithoutARestart)
{
    EnemyController& e = Spawn("EnemyCreatureEasy", Vec3(0, 0, 20));
    StepFrames(1);
    // The state machine stays out of it: only the animator runs.
    e.Freeze();
    const struct
    {
        EnemyState state;
        const char* clip;
    } table[] = {{EnemyState::Idle, "Idle"}, {EnemyState::Patrol, "Walk"},  {EnemyState::Run, "Run"},
                 {EnemyState::Chase, "Run"}, {EnemyState::InRange, "Idle"}, {EnemyState::Attack, "Attack"},
                 {EnemyState::Dead, "Dead"}};
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.clip);
        e.SetEnemyState(row.state);
        // Read without a step, so the clip has to change inside SetEnemyState.
        EXPECT_EQ(Clip(e), row.clip);
    }

    platform::Animator* animator = e.GetEnemyAnimator()->animator();
    e.SetEnemyState(EnemyState::Run);
    StepFrames(10);
    const float into = animator->StateTime(0);
    // Guards the comparison below: at time zero a restarted clip would look the same as one that
    // ran on.
    ASSERT_GT(into, 0.0f);
    e.SetEnemyState(EnemyState::Chase);
    // Run and Chase share a clip. After ten frames it is about 0.17 s in, and the change of state
    // must leave it there.
    EXPECT_FLOAT_EQ(animator->StateTime(0), into);

    // Escaped freezes the pose where it is.
    e.SetEnemyState(EnemyState::Escaped);
    EXPECT_FALSE(animator->Enabled());
    // A leg bone stands for the whole pose: it would turn within 20 frames if the animator still
    // ran.
    const Vec3 pose = animator->Object().FindChild("Variants/Easy/Hips/LegL")->Xform().LocalEulerAngles();
    StepFrames(20);
    EXPECT_EQ(animator->Object().FindChild("Variants/Easy/Hips/LegL")->Xform().LocalEulerAngles(), pose);
}

TEST_F(EnemySettingsTest, OxygenOutDropsEveryModelToItsIdlePose)
{
    EnemyController& e = Spawn("EnemySpiderEasy", Vec3(0, 0, 20));
    StepFrames(1);
    // Put into Run first so that the idle clip can only come from the event, not from the state it
    // spawned in.
    e.SetEnemyState(EnemyState::Run);
    game::EventManager::OnOxygenEmpty.Raise();
    EXPECT_EQ(Clip(e), "Idle");
}

} // namespace enemytest
