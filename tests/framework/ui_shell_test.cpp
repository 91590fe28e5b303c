/*
 * Drives the user interface shell, the stage indicator row and the cheat panel through a small
 * level built in code. SetUp loads that level, and the tests press buttons by calling the handlers
 * or by scripting keys, then look at which panels are visible, what the store holds and which
 * scene is active. A spy stands in for the ledger, so that money and the order of calls can be
 * checked. Each load of the level builds new objects, and settings pass from one load to the next
 * through the store.
 */
#include "flow_fixture.h"
#include "framework/cheat_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_ui_manager.h"
#include "framework/save_keys.h"
#include "framework/stage_ui_manager.h"
#include "platform/audio/audio.h"
#include "platform/audio/haptics.h"
#include "platform/core/input.h"
#include "platform/core/store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;
using game::CheatManager;
using game::EX_UIManager;

namespace
{

// The ledger's side of the end screens and the cheat panel, with the calls it was asked for.
class LedgerSpy : public Component, public game::ILedger
{
public:
    float levelMoney = 0;
    float multiplier = 3;
    float earned = 0;
    int shown = 0;
    int dropped = 0;
    bool storeEmptyWhenDropped = false;

    float LevelMoney() const override { return levelMoney; }
    float IncomeMultiplier() const override { return multiplier; }
    std::string FormatMoney(float value) const override { return std::to_string(static_cast<int>(value)); }
    // Applies the income multiplier itself, so a caller has to pass the unscaled amount. With the
    // default of 3, a value of 5 and a finMultiplier of 1 add 15.
    void EarnMoney(float value, float finMultiplier) override { earned += value * finMultiplier * multiplier; }
    void ShowCurrency() override { ++shown; }
    void DropPendingCredits() override
    {
        ++dropped;
        // The state of the store is taken at the moment of the call, because afterwards it could
        // no longer be told whether the drop or the erase came first.
        storeEmptyWhenDropped = GetWorld().Store().All().empty();
    }
};

// Makes a panel that starts inactive, so a test that later finds it visible knows the shell turned
// it on. Parts that must show along with their parent have to be activated by the caller.
GameObject& Panel(World& w, const char* name, GameObject* parent = nullptr)
{
    GameObject& o = w.CreateObject(name, parent);
    o.AddComponent<UiRect>();
    o.AddComponent<Image>();
    o.SetActive(false);
    return o;
}

// Build index 0 is a bare boot scene; build index 1 holds the shell, a HUD, a ledger spy and a cheat panel.
class ShellTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    void SetUp() override
    {
        scenes.builders.push_back([](World& w) { w.CreateObject("Boot"); });
        // The builder captures the fixture because it runs again at each load of index 1 and
        // points hud, ui, ledger and cheats at the new objects. Pointers copied before a load are
        // stale after it.
        scenes.builders.push_back([this](World& w) { BuildLevel(w); });
        world.LoadSceneNow(1);
        // The level needs one frame after the load before the tests look at it, so that the shell
        // has applied the stored settings.
        world.StepFrames(1);
    }

    void BuildLevel(World& w)
    {
        GameObject& canvas = w.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        hud = &w.CreateObject("HUD", &canvas);
        ui = &canvas.AddComponent<EX_UIManager>();
        ledger = &w.CreateObject("Ledger").AddComponent<LedgerSpy>();
        ledger->levelMoney = 5;
        ui->playUi = hud->Ref();
        ui->revivePanel = Panel(w, "Revive", &canvas).Ref();
        GameObject& bar = Panel(w, "Bar", ui->revivePanel.Get());
        // The bar is active in itself, so its visibility follows the revive panel that holds it.
        bar.SetActive(true);
        ui->fillbar = bar.GetComponent<Image>()->Self<Image>();
        ui->gameOverPanel = Panel(w, "GameOver", &canvas).Ref();
        GameObject& complete = Panel(w, "LevelComplete", &canvas);
        ui->levelCompletePanel = complete.Ref();
        GameObject& money = w.CreateObject("Money", &complete);
        ui->levelCollectedMoneyText = money.AddComponent<Label>().Self<Label>();
        ui->cntIncButton = Panel(w, "Continue", &complete).Ref();
        ui->nextLevelButton = Panel(w, "Next", &complete).Ref();
        ui->reward = Panel(w, "Reward", &complete).Ref();
        for (const char* setting : {"Haptic", "Sound"})
        {
            // The order matters: index 0 is the look for off and index 1 the look for on, and the
            // tests pick a look by that index.
            std::vector<ObjectRef>& looks = std::string(setting) == "Haptic" ? ui->HapticButtonUIs : ui->SoundButtonUIs;
            looks = {Panel(w, "Off", &canvas).Ref(), Panel(w, "On", &canvas).Ref()};
        }
        GameObject& slider = w.CreateObject("Progress", &canvas);
        slider.AddComponent<UiRect>();
        ui->progressionSlider = slider.AddComponent<Slider>().Self<Slider>();

        cheats = &w.CreateObject("Cheats").AddComponent<CheatManager>();
        // The code is copied while the level is being built, so a test that changes panelCode must
        // do so before it loads the level.
        cheats->PanelCode = panelCode;
        cheats->CheatPanel = Panel(w, "CheatPanel", &canvas).Ref();
        GameObject& zones = w.CreateObject("Zones", &canvas);
        Panel(w, "Left", &zones).SetActive(true);
        cheats->Buttons = zones.Ref();
    }

    // Visible means active together with all parents. An empty reference, or one whose object is
    // gone, counts as not shown.
    bool Shown(const ObjectRef& r) const { return r.Get() && r.Get()->ActiveInHierarchy(); }
    bool Shown(const std::vector<ObjectRef>& looks, int i) const { return Shown(looks[static_cast<size_t>(i)]); }
    KeyValueStore& Store() { return world.Store(); }
    Haptics& Buzz() { return Haptics::Of(world); }

    std::string panelCode = "LLRRLR";
    GameObject* hud = nullptr;
    EX_UIManager* ui = nullptr;
    LedgerSpy* ledger = nullptr;
    CheatManager* cheats = nullptr;
};

TEST_F(ShellTest, AFreshStoreStartsWithBothSettingsOnAndTheFirstPressTurnsEachOff)
{
    EXPECT_TRUE(Shown(ui->HapticButtonUIs, 1));
    EXPECT_FALSE(Shown(ui->HapticButtonUIs, 0));
    EXPECT_TRUE(Shown(ui->SoundButtonUIs, 1));
    EXPECT_TRUE(Buzz().Enabled());
    EXPECT_EQ(AudioSystem::Of(world).ListenerVolume(), 1.0f);

    ui->HapticButton();
    ui->SoundButton();
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Store().GetInt(game::keys::HapticOn, -1), 0);
    EXPECT_EQ(Store().GetInt(game::keys::SoundOn, -1), 0);
    EXPECT_TRUE(Shown(ui->HapticButtonUIs, 0));
    EXPECT_FALSE(Shown(ui->SoundButtonUIs, 1));
    EXPECT_FALSE(Buzz().Enabled());
    EXPECT_EQ(AudioSystem::Of(world).ListenerVolume(), 0.0f);
}

TEST_F(ShellTest, TurningSoundBackOnBuzzesOnceAsFeedbackWhileHapticsAreOn)
{
    ui->SoundButton();
    // The first press turns sound off. Clearing the records after it leaves just what the second
    // press, which turns sound on, has caused.
    Buzz().ClearRecords();
    ui->SoundButton();
    ASSERT_EQ(Store().GetInt(game::keys::SoundOn, -1), 1);
    bool pulsed = false;
    for (const HapticRecord& r : Buzz().Records())
    {
        if (r.kind == HapticRecord::Kind::Pulse)
        {
            pulsed = true;
            EXPECT_FLOAT_EQ(r.amplitude, 0.25f);
            EXPECT_FLOAT_EQ(r.frequency, 0.22f);
            EXPECT_FLOAT_EQ(r.duration, 0.2f);
        }
    }
    EXPECT_TRUE(pulsed);
}

TEST_F(ShellTest, StoredSettingsAreAppliedWhenTheShellStarts)
{
    struct Case
    {
        // Each case writes its settings to an empty store, then loads the level again and compares
        // what the new shell applied.
        const char* why;
        void (*write)(KeyValueStore&);
        bool hapticsOn;
        bool soundOn;
    };
    const Case cases[] = {
        {"stored off stays off after a restart",
         [](KeyValueStore& s)
         {
             s.SetInt(game::keys::HapticOn, 0);
             s.SetInt(game::keys::SoundOn, 0);
         },
         false, false},
        {"a value of the wrong kind reads as the default, on",
         [](KeyValueStore& s)
         {
             s.SetString(game::keys::HapticOn, "0");
             s.SetFloat(game::keys::SoundOn, 0);
         },
         true, true},
        {"any int but 1 is off", [](KeyValueStore& s) { s.SetInt(game::keys::SoundOn, 7); }, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Without this, a key written by an earlier case would remain, and the third case, which
        // writes SoundOn alone, would find HapticOn already set.
        Store().DeleteAll();
        c.write(Store());
        world.LoadScene(1);
        // The load is requested rather than run on the spot, so frames have to pass before the new
        // shell can be found and has started.
        world.StepFrames(2);
        EX_UIManager* shell = world.FindObjectOfType<EX_UIManager>();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(Buzz().Enabled(), c.hapticsOn);
        EXPECT_EQ(AudioSystem::Of(world).ListenerVolume(), c.soundOn ? 1.0f : 0.0f);
        // Index 1 is the on look. A stored 7 gives volume 0 and the look at index 0, just as a
        // stored 0 does.
        EXPECT_TRUE(Shown(shell->SoundButtonUIs, c.soundOn ? 1 : 0));
    }
}

TEST_F(ShellTest, ReviveCountdownEndsInGameOverUnlessAButtonStopsIt)
{
    struct Case
    {
        const char* why;
        // Seconds between opening the panel and the press. The countdown lasts three seconds, so
        // 2.5 falls inside it and 3.5 after it.
        float pressAt; // < 0: no press
        bool revive;   // else skip
        bool gameOver;
    };
    const Case cases[] = {
        {"three seconds without a choice", -1, false, true},
        {"revive inside the countdown closes the panel only", 2.5f, true, false},
        {"skip shows game over at once", 0.5f, false, true},
        {"revive after the bar filled finds nothing to stop", 3.5f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.LoadScene(1);
        world.StepFrames(2);
        EX_UIManager* shell = world.FindObjectOfType<EX_UIManager>();
        shell->ShowRevivePanel();
        // The bar must start empty at each opening, since its filling is the countdown.
        EXPECT_EQ(shell->fillbar.Get()->fillAmount, 0.0f);
        EXPECT_TRUE(Shown(shell->revivePanel));
        if (c.pressAt >= 0)
        {
            StepSeconds(c.pressAt);
            c.revive ? shell->ReviveButton() : shell->SkipButton();
        }
        // Four more seconds outlast a whole countdown, so one that kept running after the button
        // press would show the game over panel and fail the case. In the 2.5 s case the clock ends
        // at 6.5 s.
        StepSeconds(4);
        EXPECT_FALSE(Shown(shell->revivePanel));
        EXPECT_EQ(Shown(shell->gameOverPanel), c.gameOver);
    }
}

TEST_F(ShellTest, LevelCompleteShowsTheIncomeScaledMoneyAndTheRewardPaysIt)
{
    // The panel shows the level money times the income multiplier: 5 * 3 = 15.
    ui->ShowLevelCompletePanel(3);
    EXPECT_FALSE(Shown(ui->playUi));
    EXPECT_TRUE(Shown(ui->levelCompletePanel));
    EXPECT_EQ(ui->levelCollectedMoneyText.Get()->Text(), "15");
    EXPECT_EQ(ledger->shown, 1);
    // The continue button is held back for about a second: it is hidden at 0.9 s and visible at
    // 1.1 s.
    StepSeconds(0.9f);
    EXPECT_FALSE(Shown(ui->cntIncButton));
    StepSeconds(0.2f);
    EXPECT_TRUE(Shown(ui->cntIncButton));

    ui->ShowReward();
    EXPECT_FALSE(Shown(ui->cntIncButton));
    EXPECT_TRUE(Shown(ui->reward));
    // EarnMoney applies the multiplier, so the amount paid is the amount the panel showed.
    EXPECT_FLOAT_EQ(ledger->earned, 15);
    StepSeconds(1.1f);
    EXPECT_TRUE(Shown(ui->nextLevelButton));
}

TEST_F(ShellTest, TheProgressBarShowsTheShareOfTheTrack)
{
    ui->UpdateProgressBar(5, 10);
    EXPECT_FLOAT_EQ(ui->progressionSlider.Get()->Value(), 0.5f);
}

TEST_F(ShellTest, KeyboardControlsReloadReplayAndErase)
{
    struct Case
    {
        const char* why;
        std::vector<Key> held;
        Key pressed;
        int loaded;
        bool erased;
    };
    const Case cases[] = {
        {"right arrow reloads the level", {}, Key::Right, 1, false},
        {"left arrow reloads the level", {}, Key::Left, 1, false},
        {"R replays from the boot scene", {}, Key::R, 0, false},
        {"Left Shift + R erases all progress and replays", {Key::LShift}, Key::R, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.LoadSceneNow(1);
        world.StepFrames(1);
        // Something must be in the store, or an erase could not be told from a store that was
        // empty anyway.
        Store().SetFloat(game::keys::Currency, 42);
        std::vector<InputEvent> script;
        // The script runs on real time and lies 0.05 s ahead of the current frame. The six frames
        // below take 0.1 s at 60 frames a second, which covers the key press and the load it asks
        // for.
        const double t = world.Clock().realtime + 0.05;
        for (Key k : c.held)
        {
            // Held keys come first in the script with the same time, so Shift is already down when
            // R arrives.
            script.push_back({t, InputEvent::Kind::KeyDown, {}, k});
        }
        script.push_back({t, InputEvent::Kind::Key, {}, c.pressed});
        world.GetInput().SetScript(script);
        world.StepFrames(6);
        EXPECT_EQ(world.ActiveSceneIndex(), c.loaded);
        EXPECT_EQ(Store().All().empty(), c.erased);
    }
}

TEST_F(ShellTest, EraseDropsPendingCreditsBeforeTheStoreIsErased)
{
    // The store needs an entry, because the spy reports whether it was still filled when the
    // credits were dropped.
    Store().SetFloat(game::keys::Dna, 3);
    cheats->ResetGame();
    EXPECT_EQ(ledger->dropped, 1);
    EXPECT_FALSE(ledger->storeEmptyWhenDropped);
    EXPECT_TRUE(Store().All().empty());
    // The erase is complete as soon as ResetGame returns, but the return to the boot scene needs
    // frames to take place.
    world.StepFrames(2);
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
}

TEST(StageRowTest, IndicatorsSitThirtyApartCentredAndMarkTheStages)
{
    flowtest::FlowWorld f;
    World& w = f.world;
    GameObject& tpl = w.CreateObject("Indicator");
    // A template that is not at zero shows that the indicators are placed relative to it: 10, 40
    // and 70.
    tpl.AddComponent<UiRect>().SetAnchoredX(10);
    tpl.AddComponent<Image>();
    w.CreateObject("Number", &tpl).AddComponent<Label>();
    tpl.SetActive(false);
    // The row takes its length from the game manager, so the manager and its stageCount must be
    // there before StartStageUIManager is called.
    w.CreateObject("Managers").AddComponent<game::EX_GameManager>().stageCount = 3;
    GameObject& rowObject = w.CreateObject("Row");
    UiRect& rowRect = rowObject.AddComponent<UiRect>();
    auto& row = rowObject.AddComponent<game::StageUIManager>();
    row.stageIndicatorTemplate = tpl.Ref();
    w.StepFrames(1);

    row.StartStageUIManager();
    ASSERT_EQ(row.Indicators().size(), 3u);
    auto at = [&](size_t i) { return row.Indicators()[i].Get(); };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(at(i)->GetComponent<UiRect>()->AnchoredPosition().x, 10.0f + 30.0f * static_cast<float>(i));
        EXPECT_EQ(at(i)->Children().front()->GetComponent<Label>()->Text(), std::to_string(i + 1));
    }
    // Three indicators 30 apart span 60, so the row moves left by half of that, 30, to keep them
    // centred.
    EXPECT_FLOAT_EQ(rowRect.AnchoredPosition().x, -30);
    // Reads the image afresh at each call, because NextStage and Finish change the sprites between
    // the checks.
    auto sprite = [&](size_t i) { return at(i)->GetComponent<Image>()->sprite; };
    EXPECT_EQ(sprite(0), row.currentSprite);

    row.NextStage();
    EXPECT_EQ(sprite(0), row.completedSprite);
    EXPECT_EQ(sprite(1), row.currentSprite);
    row.NextStage();
    row.NextStage(); // past the end of the row: the missing indicator is skipped
    row.Finish();
    EXPECT_EQ(sprite(2), row.completedSprite);
    EXPECT_EQ(row.StageNumber(), 3);
}

TEST_F(ShellTest, TheTapCodeIsComparedWithTheWholeRecordOfTheLastSixTaps)
{
    struct Case
    {
        const char* why;
        std::string code;
        std::string taps;
        bool opens;
    };
    // The record keeps the last six taps and is compared as a whole. After RRRLLRRLR it holds
    // LLRRLR and matches. With the code LRLR, the taps RLRLR leave records of R, RL, RLR, RLRL and
    // RLRLR, none of which equals the code, although the last four taps do.
    const Case cases[] = {
        {"six right taps after wrong ones open it", "LLRRLR", "RRRLLRRLR", true},
        {"a wrong last tap keeps it shut", "LLRRLR", "LLRRLL", false},
        {"a four-tap code opens as the first four taps", "LRLR", "LRLR", true},
        {"a four-tap code after a stray tap never matches", "LRLR", "RLRLR", false},
        {"a code longer than six can never match", "LLLLLLL", "LLLLLLL", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        panelCode = c.code;
        // An open panel is remembered in the store and comes back open after a load, so without
        // this a case that opened it would make the next one start with the panel showing.
        Store().DeleteAll();
        world.LoadSceneNow(1);
        world.StepFrames(1);
        CheatManager* cm = world.FindObjectOfType<CheatManager>();
        bool opened = false;
        for (char tap : c.taps)
        {
            tap == 'L' ? cm->AddLeft() : cm->AddRight();
            // Remembers an opening at whichever tap it came, and not just the state after the last
            // one.
            opened = opened || Shown(cm->CheatPanel);
        }
        EXPECT_EQ(opened, c.opens);
        EXPECT_LE(cm->CurrentCheatText.size(), CheatManager::kMaxTaps);
    }
}

TEST_F(ShellTest, AnOpenPanelStopsTimeAndComesBackOpenAfterARestart)
{
    cheats->OpenCheatPanel();
    EXPECT_EQ(world.Clock().timeScale, 0.0f);
    // Time is set running by hand, so that the zero checked after the load must come from the
    // panel being opened again.
    world.Clock().timeScale = 1;
    world.LoadSceneNow(1);
    world.StepFrames(1);
    CheatManager* again = world.FindObjectOfType<CheatManager>();
    EXPECT_TRUE(Shown(again->CheatPanel));
    EXPECT_EQ(world.Clock().timeScale, 0.0f);
    again->CloseCheatPanel();
    EXPECT_EQ(world.Clock().timeScale, 1.0f);
    // Closing has to be stored too, or the panel would come back at the next load.
    EXPECT_EQ(Store().GetInt(game::keys::CheatPanelOn, -1), 0);
}

TEST_F(ShellTest, CheatButtonsAddMoneyToggleTheSpeedButtonAndTheAdsFlag)
{
    cheats->AddMoney();
    // 10000 at the default income multiplier of 3.
    EXPECT_FLOAT_EQ(ledger->earned, 30000);

    cheats->ShowSpeedButton();
    EXPECT_EQ(Store().GetInt(game::keys::CheatSpeedBtn, -1), 1);
    // The flag flips at each press: a missing key counts as off, so the first press stores 1 and
    // the second 0.
    cheats->ShowSpeedButton();
    EXPECT_EQ(Store().GetInt(game::keys::CheatSpeedBtn, -1), 0);

    cheats->ShowAds();
    // Here a missing key counts as on, so the first press on a fresh store writes 0.
    EXPECT_EQ(Store().GetInt(game::keys::ShowAds, -1), 0);
    world.StepFrames(2);
    // The toggle always restarts from the boot scene.
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
}

TEST_F(ShellTest, TheCKeyOpensOnlyAPanelTheSceneHolds)
{
    // This takes away the manager alone. The panel object stays under the canvas, and the key
    // press must leave both time and the stored flag as they were.
    world.Destroy(cheats->Object());
    world.StepFrames(1);
    world.GetInput().SetScript({{world.Clock().realtime + 0.02, InputEvent::Kind::Key, {}, Key::C}});
    world.StepFrames(4);
    EXPECT_EQ(world.Clock().timeScale, 1.0f);
    EXPECT_EQ(Store().GetInt(game::keys::CheatPanelOn, 0), 0);
}

} // namespace
