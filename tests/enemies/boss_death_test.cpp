/*
 * Hits and kills a boss and checks what follows, up to what the next load makes of the stored
 * kill. Tests set the start positions and bossFields, a piece of scene JSON with the boss's own
 * field values, before Open builds the stage from them. From then on they step the time by hand
 * and read the store, the load history, event counters and the objects. The death starts one
 * timeline: kill and reward are stored at once, the reward item arrives at 1.5 s, the completion
 * panel shows at 2 s and the stored scene loads at 4 s. Table tests reuse one world, so they clear
 * the store and open the stage again for each case.
 */
#include "enemies/boss_fixture.h"
#include "loot/equipmentcontroller.h"
#include "loot/pickups.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace bosstest;
using game::BossState;
using platform::Vec3;

namespace
{

/// A store that remembers what each commit held, as storage would take it.
class CommitLog final : public platform::KeyValueStore
{
public:
    // One entry per commit, each listing its keys in the order they were written.
    std::vector<std::vector<std::string>> commits;

protected:
    // Only the keys are kept, and nothing goes to disk.
    std::string Persist(bool, std::span<const platform::StoreWrite> writes) override
    {
        std::vector<std::string> keys;
        for (const platform::StoreWrite& w : writes)
        {
            // Copied into strings, because the span only lends the writes for the length of the
            // call.
            keys.emplace_back(w.key);
        }
        commits.push_back(std::move(keys));
        return {};
    }
};

/// The colour of the first material of the boss's body.
platform::Color BodyColor(const platform::GameObject& boss)
{
    // Expects a mesh renderer with at least one material below the boss, since neither is tested
    // first.
    return boss.GetComponentInChildren<platform::MeshRenderer>()->materials[0].color;
}

} // namespace

TEST_F(BossScene, AHitFlashesRedFillsTheBarAndSparks)
{
    bossStart = Vec3(0, 0, 12);
    // A standing boss 12 units away stays in Chase, so the state check at the end sees only the
    // effect of the hits.
    bossFields = R"("_maxHealth": 200, "_moveSpeed": 0)";
    Open();
    OpenTrace();
    ASSERT_TRUE(bar->ActiveSelf());
    // Taken before the first hit, as the colour each flash has to return to.
    const platform::Color own = BodyColor(*bossObject);
    // Counts the effects waiting in the pool, so one spark in use shows as one fewer.
    const size_t sparks = IdleEffects("EnemyHitParticle");
    boss->Hit(50);
    EXPECT_EQ(BodyColor(*bossObject), platform::Color(1, 0, 0, 1));
    // 200 less 50 leaves 150, which is 75 percent, and the bar's fill is the same share as 0.75.
    EXPECT_FLOAT_EQ(boss->currentHealth(), 150);
    EXPECT_FLOAT_EQ(boss->healthPercentage(), 75);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.75f);
    EXPECT_EQ(IdleEffects("EnemyHitParticle"), sparks - 1);
    EXPECT_EQ(TraceLines(R"("kind":"effect","name":"EnemyHitParticle")"), 1);
    StepSeconds(0.12f);
    EXPECT_EQ(BodyColor(*bossObject), own) << "the colours come back a tenth of a second later";

    // Two hits inside one flash still end on the boss's own colours.
    boss->Hit(1);
    // Two frames keep the second hit inside the first flash, while the body is still red. If a hit
    // took the colour it finds as the one to restore, the boss would stay red.
    StepFrames(2);
    boss->Hit(1);
    StepSeconds(0.12f);
    EXPECT_EQ(BodyColor(*bossObject), own);

    // A damage that is not a number does nothing at all; a heal never goes past the maximum.
    boss->Hit(std::numeric_limits<float>::quiet_NaN());
    // 150 less the two hits of 1. A NaN that got into the subtraction would make the health NaN
    // for good.
    EXPECT_FLOAT_EQ(boss->currentHealth(), 148);
    EXPECT_EQ(BodyColor(*bossObject), own);
    boss->Hit(-500);
    // 148 plus 500 would be 648, so the result shows the cap at _maxHealth.
    EXPECT_FLOAT_EQ(boss->currentHealth(), 200);
    EXPECT_EQ(State(), BossState::Chase) << "a boss does not react to hits in any other way";
}

TEST_F(BossScene, DeathIsStoredWithItsRewardInOneCommit)
{
    auto log = std::make_unique<CommitLog>();
    // The reference is taken before the pointer is moved into the world, which owns the log from
    // then on.
    CommitLog& commits = *log;
    world.SetStore(std::move(log));
    kind = Kind::Ranged;
    bossFields = R"("_id": 7, "_bossRewards": "Jetpack")";
    Open();
    // Drops whatever opening the stage committed, so the count below covers the death alone.
    commits.commits.clear();
    // The counters are made before the hit, because both events are raised inside it.
    RaiseCounter enemyDead(game::EventManager::OnEnemyDead);
    RaiseCounter bossDead(game::EventManager::OnBossDead);
    boss->Hit(1000);
    EXPECT_EQ(State(), BossState::Dead);
    EXPECT_EQ(animator->CurrentStateName(0), "Dead");
    EXPECT_EQ(enemyDead.count, 1);
    EXPECT_EQ(bossDead.count, 1);
    ASSERT_EQ(commits.commits.size(), 1u);
    // The comparison is exact in keys and order. With both in one commit, storage cannot hold the
    // kill without its reward.
    EXPECT_EQ(commits.commits[0], (std::vector<std::string>{"BossKilled7", "JetPackActive"}));
    EXPECT_EQ(world.Store().GetInt("BossKilled7"), 1);
    EXPECT_FALSE(boss->Enabled()) << "the boss stops";
    EXPECT_FALSE(bossObject->GetComponent<platform::CharacterController>()->Enabled());
    EXPECT_TRUE(bossObject->ActiveSelf()) << "the body stays";
    StepSeconds(0.6f);
    EXPECT_EQ(BodyColor(*bossObject), platform::Color(0.5f, 0.5f, 0.5f, 1)) << "greyed out";
    EXPECT_FALSE(bossObject->GetComponentInChildren<platform::Light>()->Enabled()) << "its glow gone";
}

TEST_F(BossScene, TheLaserBossStoresTheLaser)
{
    bossFields = R"("_id": 2, "_bossRewards": "Laser")";
    Open();
    boss->Hit(1000);
    EXPECT_EQ(world.Store().GetInt("BossKilled2"), 1);
    EXPECT_EQ(world.Store().GetInt("LaserActive"), 1);
    // Only the boss's own reward is unlocked.
    EXPECT_EQ(world.Store().GetInt("JetPackActive"), 0);
}

TEST_F(BossScene, HitsOnADeadBossDoNothing)
{
    // Close enough that the boss is already attacking once the stage is open, so it dies in the
    // middle of an attack.
    bossStart = Vec3(0, 0, 1.9f);
    Open();
    ASSERT_EQ(State(), BossState::Attack);
    RaiseCounter enemyDead(game::EventManager::OnEnemyDead);
    RaiseCounter bossDead(game::EventManager::OnBossDead);
    const size_t sparks = IdleEffects("EnemyHitParticle");
    boss->Hit(1000);
    ASSERT_FALSE(boss->IsAlive());
    // Set back to 0 by hand, so that storing the kill a second time would show as a 1.
    world.Store().SetInt("BossKilled2", 0);

    // Bullets still on their way, and the attack clip's end event, arrive after the death.
    boss->Hit(10);
    boss->Hit(1000);
    // Die is also called directly, past any test in Hit, so it has to hold off a second death
    // itself.
    boss->Die();
    events->AttackEnd();
    // Neither the clip's end event nor a call to Idle may bring the boss out of Dead.
    boss->Idle();
    StepSeconds(0.5f);
    EXPECT_EQ(enemyDead.count, 1);
    EXPECT_EQ(bossDead.count, 1) << "no second end of the stage";
    EXPECT_EQ(world.Store().GetInt("BossKilled2"), 0) << "nothing stored again";
    EXPECT_EQ(IdleEffects("EnemyHitParticle"), sparks - 1) << "only the killing hit sparked";
    EXPECT_EQ(State(), BossState::Dead);
    EXPECT_EQ(animator->CurrentStateName(0), "Dead");
    // Health stops at 0 and does not go negative, though the hits add up to far more than it had.
    EXPECT_FLOAT_EQ(boss->currentHealth(), 0);
}

TEST_F(BossScene, TheStageEndsFourSecondsAfterTheDeathWithTheBossGone)
{
    RaiseCounter oxygenEmpty(game::EventManager::OnOxygenEmpty);
    bossStart = Vec3(0, 0, 12);
    bossFields = R"("_id": 3)";
    Open();
    // Opening the stage is the first entry in the history, so the reload at the end has to add
    // exactly one.
    ASSERT_EQ(world.LoadHistory(), std::vector<int>{1});
    boss->Hit(1000);
    EXPECT_EQ(game::EX_GameManager::Instance()->state, game::STATE::GameOver) << "at once";

    // Just short of the 2 s mark. The steps that follow stop at 2.05, 2.95, 3.5, 3.95 and 4.05 s
    // after the death, on either side of each change.
    StepSeconds(1.95f);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(fade->Object().ActiveSelf());
    EXPECT_EQ(oxygenEmpty.count, 0);
    StepSeconds(0.1f);
    EXPECT_TRUE(panel->ActiveSelf()) << "2 s after the death: the completion panel";
    EXPECT_TRUE(fade->Object().ActiveSelf());
    EXPECT_EQ(oxygenEmpty.count, 1);
    StepSeconds(0.9f);
    EXPECT_NEAR(fade->color.w, 0.5f, 0.01f) << "the half fade, held until 3 s";
    StepSeconds(0.55f);
    // At 3.5 s the fade is on its way from one half to black, so it is checked against a range and
    // not a single value.
    EXPECT_GT(fade->color.w, 0.6f) << "then the fade to black";
    EXPECT_LT(fade->color.w, 0.95f);
    StepSeconds(0.45f);
    // At 3.95 s nothing new has loaded yet.
    EXPECT_EQ(world.LoadHistory(), std::vector<int>{1});
    StepSeconds(0.1f);
    EXPECT_EQ(world.LoadHistory(), (std::vector<int>{1, 1})) << "4 s after the death the stored scene loads";

    // On the new load the boss and its entrance are gone before anyone can see them.
    StepFrames(1);
    EXPECT_EQ(world.FindObjectOfType<game::MeleeBossController>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<game::BossEnterTrigger>(), nullptr);
    // Both objects are still in the scene but switched off, while the searches by type above no
    // longer report their components.
    EXPECT_FALSE(At("/Boss Entrance")->ActiveSelf());
    EXPECT_FALSE(At("/Boss")->ActiveSelf());
}

TEST_F(BossScene, AStoredKillCountsOnlyWhenItIsTheOne)
{
    struct Case
    {
        const char* why;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*write)(platform::KeyValueStore&);
        bool gone;
    };
    // Only the integer 1 under exactly this boss's key counts as a kill. BossKilled50 guards
    // against matching by prefix for id 5, and the float 1 and the text "1" guard against
    // converting from another type.
    const Case cases[] = {
        {"killed", [](platform::KeyValueStore& s) { s.SetInt("BossKilled5", 1); }, true},
        {"never killed", [](platform::KeyValueStore& s) { s.SetInt("BossKilled5", 0); }, false},
        {"another boss killed", [](platform::KeyValueStore& s) { s.SetInt("BossKilled50", 1); }, false},
        {"a number that is not 1", [](platform::KeyValueStore& s) { s.SetInt("BossKilled5", 2); }, false},
        {"negative", [](platform::KeyValueStore& s) { s.SetInt("BossKilled5", -1); }, false},
        {"huge", [](platform::KeyValueStore& s) { s.SetInt("BossKilled5", std::numeric_limits<int>::max()); }, false},
        {"a float 1", [](platform::KeyValueStore& s) { s.SetFloat("BossKilled5", 1.0f); }, false},
        {"NaN", [](platform::KeyValueStore& s) { s.SetFloat("BossKilled5", std::nanf("")); }, false},
        {"infinite",
         [](platform::KeyValueStore& s) { s.SetFloat("BossKilled5", std::numeric_limits<float>::infinity()); }, false},
        {"a text", [](platform::KeyValueStore& s) { s.SetString("BossKilled5", "1"); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The cases share one world and store, so a kill written by the first would otherwise
        // still count in the later ones.
        world.Store().DeleteAll();
        c.write(world.Store());
        bossStart = Vec3(0, 0, 12);
        bossFields = R"("_id": 5)";
        Open();
        EXPECT_EQ(At("/Boss")->ActiveSelf(), !c.gone);
        EXPECT_EQ(At("/Boss Entrance")->ActiveSelf(), !c.gone);
        // Health and the entrance are looked at only where the boss is expected to be present.
        if (!c.gone)
        {
            EXPECT_FLOAT_EQ(boss->currentHealth(), boss->_maxHealth) << "a sound default: the boss is there, whole";
            EXPECT_TRUE(melee->Triggered());
        }
    }
}

TEST_F(BossScene, TheOuterGateTogglesTheCreatureWallAndTheInnerOneShutsThePlayerInOnce)
{
    RaiseCounter entered(game::EventManager::OnPlayerEnterBossArea);
    playerStart = Vec3(60, 0, -6);
    Open();
    const Vec3 outside(60, 0, -6);
    // Multiplying by (1, 0, 1) keeps x and z and sets the height to 0, which puts the player on
    // the ground at the gate.
    const Vec3 atOuter = outer->Xform().Position() * Vec3(1, 0, 1);
    const Vec3 atInner = inner->Xform().Position() * Vec3(1, 0, 1);
    ASSERT_TRUE(creatureWall->ActiveSelf());

    // In through the outer gate and back out, twice: the creature wall goes off, on, off.
    const bool walls[] = {false, true, false};
    // The wall changes on each arrival at the outer gate and not on leaving it: off after the
    // first, on after the second, off after the third.
    for (bool wall : walls)
    {
        PlacePlayer(atOuter);
        StepFrames(3);
        EXPECT_EQ(creatureWall->ActiveSelf(), wall);
        PlacePlayer(outside);
        // Frames are stepped outside as well, so that the next arrival counts as a new entry.
        StepFrames(3);
    }
    EXPECT_FALSE(gate->ActiveSelf());
    EXPECT_EQ(entered.count, 0);

    // The inner gate shuts the player in, once, however often it is reached.
    for (int pass = 0; pass < 2; ++pass)
    {
        PlacePlayer(atInner);
        StepFrames(3);
        EXPECT_TRUE(gate->ActiveSelf());
        EXPECT_EQ(entered.count, 1);
        // Moves the player off the inner gate, so that the second pass reaches it anew and could
        // raise the event again.
        PlacePlayer(Vec3(60, 0, 3));
        StepFrames(3);
    }
    EXPECT_TRUE(entrance->SecondEnterFlag());

    // From then on the outer gate does nothing either.
    PlacePlayer(atOuter);
    StepFrames(3);
    // The third pass left the wall off. If the outer gate still worked, this fourth arrival would
    // switch it on.
    EXPECT_FALSE(creatureWall->ActiveSelf());
}

TEST_F(BossScene, BadBossDataIsNamedByFileObjectAndFieldAndPlaysOnSoundValues)
{
    // The errors are provoked on purpose, so the trace is kept quiet.
    flow.world.GetTrace().SetQuiet(true);
    // Four faults of different kinds: a negative health, a range with its ends swapped, a number
    // where a reward name belongs, and a text where a number belongs.
    const std::string scene = R"({"objects": [
        {"template": "BossMelee", "name": "Bad Boss", "components": [{"type": "MeleeBossController",
         "_maxHealth": -5, "_idleTimeTresholdRange": [3, 1], "_bossRewards": 7, "_moveSpeed": "fast"}]}]})";
    EXPECT_FALSE(files->BuildText(world, scene, "bad_boss.json"));
    const std::vector<std::string>& errors = files->Errors();
    for (const char* field : {"_maxHealth", "_idleTimeTresholdRange", "_bossRewards", "_moveSpeed"})
    {
        SCOPED_TRACE(field);
        bool named = false;
        for (const std::string& e : errors)
        {
            // File, object and field must all stand in the same message; spread over several they
            // would not count.
            named = named || (e.find("bad_boss.json") != std::string::npos && e.find("Bad Boss") != std::string::npos &&
                              e.find(field) != std::string::npos);
        }
        EXPECT_TRUE(named);
    }
    // The build returned false but the boss was still made, so its fields can be checked for
    // usable values.
    const game::MeleeBossController* bad = world.Find("Bad Boss")->GetComponent<game::MeleeBossController>();
    ASSERT_NE(bad, nullptr);
    EXPECT_GT(bad->_maxHealth, 0.0f);
    EXPECT_LE(bad->_idleTimeTresholdRange.x, bad->_idleTimeTresholdRange.y);
    EXPECT_EQ(bad->_bossRewards, game::BossRewards::Jetpack);
}

TEST_F(BossScene, TheEndOfTheStageLoadsAPlayableSceneWhateverTheStoredIndexHolds)
{
    struct Case
    {
        const char* why;
        void (*write)(platform::KeyValueStore&);
        int loads;
    };
    // Only a stored integer that names a stage in the build list is followed, such as 2. The rest
    // fall back to scene 1, including 0, and 2 held as a float or a text.
    const Case cases[] = {
        {"nothing stored: the first outdoor scene", [](platform::KeyValueStore&) {}, 1},
        {"the last dome entered", [](platform::KeyValueStore& s) { s.SetInt("SceneIndex", 2); }, 2},
        {"the boot scene is not a stage", [](platform::KeyValueStore& s) { s.SetInt("SceneIndex", 0); }, 1},
        {"negative", [](platform::KeyValueStore& s) { s.SetInt("SceneIndex", -3); }, 1},
        {"past the build list", [](platform::KeyValueStore& s) { s.SetInt("SceneIndex", 99); }, 1},
        {"a float", [](platform::KeyValueStore& s) { s.SetFloat("SceneIndex", 2.0f); }, 1},
        {"NaN", [](platform::KeyValueStore& s) { s.SetFloat("SceneIndex", std::nanf("")); }, 1},
        {"a text", [](platform::KeyValueStore& s) { s.SetString("SceneIndex", "2"); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.Store().DeleteAll();
        c.write(world.Store());
        bossFields = R"("_moveSpeed": 0)";
        Open();
        // The history keeps growing from case to case, so the new load is measured against its
        // length before the kill.
        const size_t before = world.LoadHistory().size();
        boss->Hit(1000);
        // Just past the 4 s at which the stage reloads.
        StepSeconds(4.1f);
        ASSERT_EQ(world.LoadHistory().size(), before + 1);
        EXPECT_EQ(world.LoadHistory().back(), c.loads);
    }
}

TEST_F(BossScene, ADeadBossShowersTenPickupsWorthItsIncomeIntoTheStore)
{
    struct Case
    {
        int income;
        float each;
        const char* why;
    };
    const Case cases[] = {
        {100, 10, "a boss with 100 drops ten pickups of 10"},
        {25, 2.5f, "an income that does not divide by ten is shared to the fraction"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.Store().DeleteAll();
        playerStart = Vec3(0, 0, -3);
        bossStart = Vec3(0, 0, 12);
        bossFields = fmt::format(R"("_moveSpeed": 0, "_income": {})", c.income);
        Open();
        boss->Hit(1000);
        // No frame is stepped after the hit, so the pickups have to exist as soon as the killing
        // call returns.
        std::vector<game::Dna3dController*> dna;
        world.FindObjectsOfType(dna);
        ASSERT_EQ(dna.size(), 10u);
        for (const game::Dna3dController* d : dna)
        {
            // For an income of 25 each pickup holds 2.5. Whole-number division would give 2 each
            // and lose 5 of the total.
            EXPECT_FLOAT_EQ(d->Value(), c.each);
        }
        // They hop out, wait, fly into the player and credit it, well before the stage reloads.
        StepSeconds(3);
        // Read at 3 s, before the reload at 4 s, when all ten pickups have to be credited.
        EXPECT_FLOAT_EQ(world.Store().GetFloat("Dna"), static_cast<float>(c.income));
        EXPECT_EQ(world.LoadHistory().back(), 1);
    }
}

TEST_F(BossScene, TheRewardItemFliesInAndUnlocksItsEquipmentBeforeTheReload)
{
    struct Case
    {
        Kind kind;
        const char* reward;
        game::BossRewards expected;
        // Each reward has its own event, and the pointer lets one loop listen to the right one.
        game::BusEvent* event;
        const char* why;
    };
    const Case cases[] = {
        {Kind::Ranged, "Jetpack", game::BossRewards::Jetpack, &game::EventManager::OnJetpackActive,
         "the Crater Fields boss gives the jetpack"},
        {Kind::Melee, "Laser", game::BossRewards::Laser, &game::EventManager::OnLaserActive,
         "the melee boss gives the laser"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.Store().DeleteAll();
        kind = c.kind;
        playerStart = Vec3(0, 0, -3);
        bossStart = Vec3(0, 0, 12);
        bossFields = fmt::format(R"("_moveSpeed": 0, "_bossRewards": "{}")", c.reward);
        Open();
        // Made anew for each case, so its count starts at 0.
        RaiseCounter unlocked(*c.event);
        const size_t loads = world.LoadHistory().size();
        boss->Hit(1000);
        game::Equipmentcontroller* item = world.FindObjectOfType<game::Equipmentcontroller>();
        ASSERT_NE(item, nullptr) << "the boss leaves its reward item";
        EXPECT_EQ(item->GetBossRewards(), c.expected);
        // The item is destroyed on arrival, which a raw pointer could not show. The handle gives
        // null once its target is gone.
        const platform::Handle<game::Equipmentcontroller> flying = item->Self<game::Equipmentcontroller>();
        // 1.4 s and then 1.6 s after the death, on either side of the arrival at 1.5 s.
        StepSeconds(1.4f);
        EXPECT_EQ(unlocked.count, 0) << "still flying";
        StepSeconds(0.2f);
        EXPECT_EQ(unlocked.count, 1) << "it reaches the player and unlocks 1.5 s after the death";
        EXPECT_EQ(flying.Get(), nullptr) << "and is gone";
        EXPECT_EQ(world.LoadHistory().size(), loads) << "all before the stage reloads";
    }
}
