#include "framework/ui_manager.h"

#include "framework/cheat_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/progress_reset.h"
#include "framework/save_keys.h"
#include "platform/audio/audio.h"
#include "platform/audio/haptics.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/tweens.h"

namespace game::shell
{

namespace
{

constexpr float kIncrementalsIn = 0.45f;
constexpr float kIncrementalsOut = 0.2f;
constexpr float kButtonDelay = 1;
// The buzz that confirms a setting turned on.
constexpr float kFeedbackAmplitude = 0.25f;
constexpr float kFeedbackFrequency = 0.22f;
constexpr float kFeedbackSeconds = 0.2f;

void SetActive(const platform::ObjectRef& ref, bool active)
{
    if (platform::GameObject* o = ref.Get())
    {
        o->SetActive(active);
    }
}

// Shows `ref` after a timed wait; the handle keeps a panel destroyed meanwhile from being touched.
void ShowLater(const platform::ObjectRef& ref)
{
    TimedWait(kButtonDelay, [ref] { SetActive(ref, true); });
}

// The width of the screen in the units the upgrade panel moves in: its canvas's, or pixels without one.
float ScreenWidthFor(platform::Component& self, const platform::GameObject& panel)
{
    const platform::Vec2 screen = self.GetWorld().GetInput().ScreenSize();
    if (const platform::Canvas* canvas = panel.GetComponentInParent<platform::Canvas>())
    {
        const platform::UiBox box = canvas->RootBoxFor(screen);
        return box.max.x - box.min.x;
    }
    return screen.x;
}

void ShowLook(const std::vector<platform::ObjectRef>& looks, bool on)
{
    if (looks.size() < 2)
    {
        return;
    }
    SetActive(looks[on ? 1 : 0], true);
    SetActive(looks[on ? 0 : 1], false);
}

// Steps 1 and 2 of both toggles: flip the stored setting, stop what buzzes, confirm a turn-on with a buzz. The buzz
// goes through the haptics switch as it stands, so turning haptics themselves on is not felt until the next one.
void Toggle(platform::Component& self, std::string_view key)
{
    platform::World& world = self.GetWorld();
    platform::KeyValueStore& store = world.Store();
    platform::Haptics& haptics = platform::Haptics::Of(world);
    if (store.GetInt(key, 1) == 1)
    {
        haptics.Stop();
        store.SetInt(key, 0);
        return;
    }
    store.SetInt(key, 1);
    haptics.Stop();
    haptics.PlayConstant(kFeedbackAmplitude, kFeedbackFrequency, kFeedbackSeconds);
}

void ApplyHaptic(platform::Component& self, UiShellFields& f)
{
    const bool on = self.GetWorld().Store().GetInt(keys::HapticOn, 1) == 1;
    ShowLook(f.HapticButtonUIs, on);
    platform::Haptics::Of(self.GetWorld()).SetEnabled(on);
}

void ApplySound(platform::Component& self, UiShellFields& f)
{
    const bool on = self.GetWorld().Store().GetInt(keys::SoundOn, 1) == 1;
    ShowLook(f.SoundButtonUIs, on);
    platform::AudioSystem::Of(self.GetWorld()).SetListenerVolume(on ? 1.0f : 0.0f);
}

} // namespace

void ApplySettings(platform::Component& self, UiShellFields& f)
{
    ApplyHaptic(self, f);
    ApplySound(self, f);
}

void OpenCheatPanel(platform::Component& self)
{
    // Only a panel the scene holds: one made from nothing would freeze the game with no panel to close.
    if (CheatManager* cheats = self.GetWorld().FindObjectOfType<CheatManager>())
    {
        cheats->OpenCheatPanel();
    }
}

void EraseAll(platform::Component& self) { EraseAllProgress(self.GetWorld()); }

void ShowLevelCompletePanel(platform::Component& self, UiShellFields& f)
{
    SetActive(f.playUi, false);
    ILedger* ledger = FindInWorld<ILedger>();
    if (platform::Label* text = f.levelCollectedMoneyText.Get(); text && ledger)
    {
        text->SetText(ledger->FormatMoney(ledger->LevelMoney() * ledger->IncomeMultiplier()));
    }
    SetActive(f.levelCompletePanel, true);
    if (ledger)
    {
        ledger->ShowCurrency();
    }
    if (platform::GameObject* panel = f.Incrementals.Get())
    {
        self.GetWorld().Tweens().LocalMoveX(panel->Xform(), 0, kIncrementalsIn).SetEase(platform::Ease::OutBack);
    }
    ShowLater(f.cntIncButton);
}

void ShowReward(platform::Component& self, UiShellFields& f)
{
    SetActive(f.cntIncButton, false);
    if (platform::GameObject* panel = f.Incrementals.Get())
    {
        self.GetWorld()
            .Tweens()
            .LocalMoveX(panel->Xform(), 1.5f * ScreenWidthFor(self, *panel), kIncrementalsOut)
            .SetEase(platform::Ease::InBack);
    }
    if (ILedger* ledger = FindInWorld<ILedger>())
    {
        ledger->EarnMoney(ledger->LevelMoney(), 1);
    }
    SetActive(f.reward, true);
    ShowLater(f.nextLevelButton);
}

void ShowRevivePanel(platform::Component& self, UiShellFields& f)
{
    platform::Image* bar = f.fillbar.Get();
    if (bar)
    {
        bar->fillAmount = 0;
    }
    SetActive(f.revivePanel, true);
    const platform::Handle<platform::Component> shellRef = self.Self<platform::Component>();
    auto timeUp = [shellRef, &f]
    {
        // The fields live in the shell: only touch them while it does.
        if (shellRef.Get())
        {
            HideRevivePanel(f);
            ShowGameOverPanel(f);
        }
    };
    if (bar)
    {
        platform::FillAmount(*bar, 1, kReviveSeconds).SetId(kReviveTweenId).OnComplete(timeUp);
    }
    else
    {
        self.GetWorld().Tweens().Delay(kReviveSeconds).SetId(kReviveTweenId).OnComplete(timeUp);
    }
}

void HideRevivePanel(UiShellFields& f) { SetActive(f.revivePanel, false); }

void KillRevive(platform::Component& self) { self.GetWorld().Tweens().Kill(kReviveTweenId); }

void ShowGameOverPanel(UiShellFields& f)
{
    SetActive(f.playUi, false);
    SetActive(f.gameOverPanel, true);
}

void LoadBoot(platform::Component& self) { self.GetWorld().LoadScene(0); }

void ReloadActiveScene(platform::Component& self)
{
    platform::World& world = self.GetWorld();
    const int active = world.ActiveSceneIndex();
    if (active < 0)
    {
        // A scene opened from a file has no build index to load it by again.
        world.GetTrace().Log("UI: this scene is not in the build list; there is nothing to reload.");
        return;
    }
    world.LoadScene(active);
}

void PlayButton(platform::Component& self, UiShellFields& f)
{
    self.GetWorld().Clock().timeScale = 1;
    SetActive(f.playButton, false);
}

void HapticButton(platform::Component& self, UiShellFields& f)
{
    Toggle(self, keys::HapticOn);
    ApplyHaptic(self, f);
}

void SoundButton(platform::Component& self, UiShellFields& f)
{
    Toggle(self, keys::SoundOn);
    ApplySound(self, f);
}

void ConfettiEnable(UiShellFields& f) { SetActive(f.confetti, true); }

void UpdateProgressBar(UiShellFields& f, float player, float finish)
{
    if (platform::Slider* slider = f.progressionSlider.Get())
    {
        slider->SetValue(player / finish);
    }
}

} // namespace game::shell
