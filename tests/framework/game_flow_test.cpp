/*
 * Tests how the game manager moves between its states and which outside parts it calls on the way.
 * One spy component implements the manager's interfaces and notes each call along with the
 * manager's state and the number of haptics played so far, so the order of calls, state changes
 * and buzzes can be checked from one log. Stages lead to a win, and won and lost are end states
 * that later wins and losses leave alone. Other tests build the manager from scene text, drop the
 * spy altogether, or read the flow back from the trace file.
 */
#include "flow_fixture.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/flow_seams.h"
#include "framework/register.h"
#include "platform/audio/haptics.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/ui/graphics.h"
#include "platform/ui/register.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;
using game::EX_GameManager;
using game::STATE;

namespace
{

using Log = std::vector<std::string>;

/// Stands in for the UI shell, the stage row, the cheat panel and the upgrade and currency managers, recording
/// every call the game manager makes on them.
class FlowSpy : public Component,
                public game::IGameUi,
                public game::IStageUi,
                public game::ICheatButtons,
                public game::IIncrementalButtons,
                public game::ICurrencyPanel
{
public:
    // Calls in the order they came, for example "ShowLevelCompletePanel(3)@Win": the method, its
    // argument if it has one, and the state at that moment.
    Log calls;

    void ConfettiEnable() override { Note("ConfettiEnable"); }
    void ShowLevelCompletePanel(int value) override { Note("ShowLevelCompletePanel(" + std::to_string(value) + ")"); }
    void ShowGameOverPanel() override { Note("ShowGameOverPanel"); }
    void NextStage() override { Note("StageNext"); }
    void Finish() override { Note("StageFinish"); }
    void CloseCheatButtons() override { Note("CloseCheatButtons"); }
    void CloseIncrementalButtons() override { Note("CloseIncrementalButtons"); }
    void SetIncrementalButtons() override { Note("SetIncrementalButtons"); }
    void CloseCurrency() override { Note("CloseCurrency"); }

    /// The state the manager was in when each call came, so order against the state change shows.
    EX_GameManager* manager = nullptr;
    /// How many haptics had played when each call came.
    std::vector<size_t> hapticsSeen;

private:
    // Takes the haptic count and the state at the moment of the call, before control returns to
    // the manager. Without a manager set, the call is logged with no state suffix.
    void Note(std::string call)
    {
        hapticsSeen.push_back(Haptics::Of(GetWorld()).Records().size());
        if (manager)
        {
            call += std::string("@") + std::string(game::StateName(manager->state));
        }
        calls.push_back(std::move(call));
    }
};

class GameFlowTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    // The spy sits on an object of its own, so a test can destroy it and leave the manager
    // running.
    void SetUp() override
    {
        GameObject& managers = world.CreateObject("Managers");
        gm = &managers.AddComponent<EX_GameManager>();
        spy = &world.CreateObject("UI").AddComponent<FlowSpy>();
        spy->manager = gm;
    }
    // Returns the calls made since the last Take and clears them. The haptic counts are kept apart
    // and are not cleared here.
    Log Take()
    {
        Log out;
        out.swap(spy->calls);
        return out;
    }

    EX_GameManager* gm = nullptr;
    FlowSpy* spy = nullptr;
};

TEST_F(GameFlowTest, FreshManagerIsPausedAndIsTheInstance)
{
    EXPECT_EQ(STATE(gm->state), STATE::Pause);
    EXPECT_EQ(EX_GameManager::Instance(), gm);
    EXPECT_EQ(EX_GameManager::ReturnMoneyText(1500), "$1.5K");
}

TEST(GameManagerScene, DesignerFieldsAndOperationsComeFromTheSceneFile)
{
    // Both sets of types must be registered before the text is built, since it names components
    // from each: the fill image and the manager.
    RegisterUiComponents();
    framework::RegisterComponents();
    World world;
    world.GetTrace().SetQuiet(true);
    SceneFiles files(GAME_ASSETS_DIR);
    const char* scene = R"({"objects": [
        {"name": "Banner"},
        {"name": "Shops", "children": [{"name": "Suit"}]},
        {"name": "Boss Bar", "children": [{"name": "Fill", "components": [{"type": "Image"}]}]},
        {"name": "Managers", "components": [{"type": "EX_GameManager", "stageCount": 2, "Banner": "/Banner",
                                             "suitShop": "/Shops/Suit", "bossFilbar": "/Boss Bar/Fill",
                                             "bossHealthBar": "/Boss Bar"}]}
    ]})";
    ASSERT_TRUE(files.BuildText(world, scene, "managers.json")) << files.Errors().front();
    EX_GameManager* m = EX_GameManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Object().Name(), "Managers");
    EXPECT_EQ(m->stageCount, 2);
    EXPECT_EQ(m->suitShop.Get(), world.Find("/Shops/Suit"));
    ASSERT_NE(m->bossFilbar.Get(), nullptr);
    // The scene gives an object path, but the field refers to the image on that object, so the
    // check goes through the component to its owner.
    EXPECT_EQ(&m->bossFilbar.Get()->Object(), world.Find("/Boss Bar/Fill"));
    // The banner is in the scene, but the manager hid it when it was first enabled, and a lookup
    // by path does not return it while it is inactive.
    EXPECT_FALSE(world.Find("/Banner"));

    const ComponentType* type = Registry::Instance().Find("EX_GameManager");
    ASSERT_NE(type, nullptr);
    // With two stages, the first call moves on to the second stage and the second call finishes it
    // and wins.
    for (const char* op : {"NextStage", "NextStage"})
    {
        ASSERT_NE(type->FindOp(op), nullptr);
        // Calling through the registry shows that the operation can be reached by its name and not
        // just as a C++ method.
        type->FindOp(op)->call(*m, EventArg{});
    }
    EXPECT_EQ(STATE(m->state), STATE::Win);
}

TEST_F(GameFlowTest, WinShowsConfettiBeforeTheStateAndThePanelAfter)
{
    // A reference to the live records, so the buzz made by Lose further down shows up in it too.
    const auto& haptics = Haptics::Of(world).Records();
    gm->Win();
    EXPECT_EQ(STATE(gm->state), STATE::Win);
    // The suffixes show where the state changes: the confetti still sees Pause, the panel already
    // sees Win.
    EXPECT_EQ(Take(), (Log{"ConfettiEnable@Pause", "ShowLevelCompletePanel(3)@Win"}));
    // The success buzz comes between the two.
    EXPECT_EQ(spy->hapticsSeen, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(haptics.size(), 1u);
    EXPECT_EQ(haptics[0].preset, HapticPreset::Success);

    // Put back by hand, because a won level would ignore Lose.
    gm->state = STATE::Play;
    spy->hapticsSeen.clear();
    gm->Lose();
    EXPECT_EQ(STATE(gm->state), STATE::Lose);
    EXPECT_EQ(Take(), (Log{"ShowGameOverPanel@Lose"}));
    // One buzz from the win and one from the loss: the failure buzz has already played when the
    // game-over panel is shown.
    EXPECT_EQ(spy->hapticsSeen, (std::vector<size_t>{2}));
    ASSERT_EQ(haptics.size(), 2u);
    EXPECT_EQ(haptics[1].preset, HapticPreset::Failure);
}

// Win and Lose are final, but GameOver is not: from there the level can still go either way.
TEST_F(GameFlowTest, WinAndLoseAreIgnoredOnceTheLevelHasEnded)
{
    struct Case
    {
        const char* why;
        STATE from;
        bool win;
        STATE expected;
        // UI calls expected: a win makes two, confetti and panel, a loss makes one, and an ignored
        // call makes none.
        size_t calls;
    };
    const Case cases[] = {
        {"winning from play", STATE::Play, true, STATE::Win, 2},
        {"winning from pause", STATE::Pause, true, STATE::Win, 2},
        {"a run that ended by oxygen can still be won", STATE::GameOver, true, STATE::Win, 2},
        {"a won level is not won twice", STATE::Win, true, STATE::Win, 0},
        {"a lost level cannot be won", STATE::Lose, true, STATE::Lose, 0},
        {"losing from play", STATE::Play, false, STATE::Lose, 1},
        {"losing after game over", STATE::GameOver, false, STATE::Lose, 1},
        {"a won level cannot be lost", STATE::Win, false, STATE::Win, 0},
        {"a lost level is not lost twice", STATE::Lose, false, STATE::Lose, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Sets the state directly, so the starting point does not depend on how the case before it
        // ended.
        gm->state = c.from;
        Take();
        // The haptics add up over all cases, so each case compares against the count from just
        // before its call.
        const size_t buzzes = Haptics::Of(world).Records().size();
        c.win ? gm->Win() : gm->Lose();
        EXPECT_EQ(STATE(gm->state), c.expected);
        EXPECT_EQ(Take().size(), c.calls);
        // An ignored call plays no buzz either.
        EXPECT_EQ(Haptics::Of(world).Records().size(), buzzes + (c.calls > 0 ? 1 : 0));
    }
}

TEST_F(GameFlowTest, LastStageFinishesTheRowAndWins)
{
    struct Case
    {
        int stageCount;
        Log expected;
    };
    const Case cases[] = {
        {1, {"StageFinish@Pause", "ConfettiEnable@Pause", "ShowLevelCompletePanel(3)@Win"}},
        {3,
         {"StageNext@Pause", "StageNext@Pause", "StageFinish@Pause", "ConfettiEnable@Pause",
          "ShowLevelCompletePanel(3)@Win"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stageCount);
        // A new manager for each case, because the stage index and the end state of the last one
        // would carry over.
        GameObject& o = world.CreateObject("Stages");
        auto& m = o.AddComponent<EX_GameManager>();
        m.stageCount = c.stageCount;
        // The spy has to read the state of the manager under test; the fixture's own manager stays
        // in Pause, and the "@Win" entries would never appear.
        spy->manager = &m;
        Take();
        // Advances to the last stage without finishing it: three stages take two calls, to index 1
        // and then 2, and a single stage takes none.
        for (int i = 1; i < c.stageCount; ++i)
        {
            m.NextStage();
            EXPECT_EQ(STATE(m.state), STATE::Pause);
            EXPECT_EQ(m.CurrentStageIndex(), i);
        }
        // On the last stage, the same call finishes the row and wins instead of moving on.
        m.NextStage();
        EXPECT_EQ(STATE(m.state), STATE::Win);
        EXPECT_EQ(Take(), c.expected);
        // Past the end the index stays, and the guarded Win shows nothing again.
        m.NextStage();
        EXPECT_EQ(m.CurrentStageIndex(), c.stageCount - 1);
        EXPECT_EQ(Take(), (Log{"StageFinish@Win"}));
    }
}

TEST_F(GameFlowTest, StartGamePlaysThenPutsTheMenusAway)
{
    gm->StartGame();
    EXPECT_EQ(STATE(gm->state), STATE::Play);
    // All three closes see Play, so the state is changed before any menu is put away.
    EXPECT_EQ(Take(), (Log{"CloseCheatButtons@Play", "CloseIncrementalButtons@Play", "CloseCurrency@Play"}));
}

TEST_F(GameFlowTest, FlowWithoutTheLaterManagersStillChangesState)
{
    // Removes every interface the spy provided. The frame lets the destruction take effect, after
    // which the spy pointer must not be used.
    world.Destroy(spy->Object());
    world.StepFrames(1);
    gm->StartGame();
    EXPECT_EQ(STATE(gm->state), STATE::Play);
    // One call is enough to win, so a manager left at its defaults has a single stage.
    gm->NextStage();
    EXPECT_EQ(STATE(gm->state), STATE::Win);
}

TEST_F(GameFlowTest, StatePlayRaisesPlayerStartMove)
{
    int heard = 0;
    game::EventManager::OnPlayerStartMove.Subscribe([&heard] { ++heard; });
    gm->StatePlay();
    EXPECT_EQ(heard, 1);
    // StatePlay raises the event and leaves the state alone, despite its name; StartGame is what
    // sets Play.
    EXPECT_EQ(STATE(gm->state), STATE::Pause);
}

TEST_F(GameFlowTest, BannerIsHiddenWhenFirstEnabled)
{
    GameObject& banner = world.CreateObject("Banner");
    GameObject& o = world.CreateObject("Late Managers");
    // Inactive until the banner is assigned, since a manager added to an active object would be
    // enabled before it had a banner to hide.
    o.SetActive(false);
    auto& m = o.AddComponent<EX_GameManager>();
    m.Banner = banner.Ref();
    EXPECT_TRUE(banner.ActiveSelf());
    o.SetActive(true);
    EXPECT_FALSE(banner.ActiveSelf());
    // Only the first enable hides it.
    banner.SetActive(true);
    // Off and on again makes a second enable, which must leave the banner as it is.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_TRUE(banner.ActiveSelf());
}

TEST_F(GameFlowTest, StateChangesAndEventsAreTraced)
{
    const std::string path = ::testing::TempDir() + "spine_flow_trace.jsonl";
    ASSERT_TRUE(world.GetTrace().Open(path));
    gm->StartGame();
    gm->StartGame();
    gm->StatePlay();
    gm->Win();
    // Moves the trace on to another file, so that the first one is complete when it is read back.
    world.GetTrace().Open(path + ".unused");
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> kinds;
    for (std::string line; std::getline(ss, line);)
    {
        // Keeps the three fragments of interest in file order and passes over other lines, so
        // further trace output does not upset the comparison. A state or event written twice would
        // appear twice and fail it.
        for (const char* k :
             {"\"kind\":\"state\",\"state\":\"Play\"", "\"kind\":\"event\",\"name\":\"OnPlayerStartMove\"",
              "\"kind\":\"state\",\"state\":\"Win\""})
        {
            if (line.find(k) != std::string::npos)
            {
                kinds.push_back(k);
            }
        }
    }
    // The second StartGame changes nothing and writes no state line.
    EXPECT_EQ(kinds, (std::vector<std::string>{"\"kind\":\"state\",\"state\":\"Play\"",
                                               "\"kind\":\"event\",\"name\":\"OnPlayerStartMove\"",
                                               "\"kind\":\"state\",\"state\":\"Win\""}));
    // Both files go, since opening the second path can leave one behind as well.
    std::remove(path.c_str());
    std::remove((path + ".unused").c_str());
}

} // namespace
