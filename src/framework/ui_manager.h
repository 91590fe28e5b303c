#pragma once

#include "framework/flow_seams.h"
#include "framework/singleton.h"
#include "platform/core/handle.h"
#include "platform/core/input.h"

#include <vector>

namespace platform
{
class Image;
class Label;
class Slider;
} // namespace platform

namespace game
{

/// The scene references of the UI shell (set in the scene; any may be missing, and a missing one is skipped).
struct UiShellFields
{
    platform::ObjectRef revivePanel;
    /// The revive countdown bar, filled from 0 to 1 over the countdown.
    platform::Handle<platform::Image> fillbar;
    platform::ObjectRef gameOverPanel;
    platform::ObjectRef levelCompletePanel;
    /// The money won in the level.
    platform::Handle<platform::Label> levelCollectedMoneyText;
    platform::ObjectRef playButton;
    platform::ObjectRef confetti;
    platform::Handle<platform::Slider> progressionSlider;
    /// The panel of upgrade buttons, slid in on the level-complete step and out on the reward step.
    platform::ObjectRef Incrementals;
    platform::ObjectRef nextLevelButton;
    /// The continue button of the level-complete panel.
    platform::ObjectRef cntIncButton;
    platform::ObjectRef reward;
    /// The in-play HUD, hidden by the end panels.
    platform::ObjectRef playUi;
    /// Entry 1 is the look of the setting on, entry 0 of it off.
    std::vector<platform::ObjectRef> HapticButtonUIs;
    std::vector<platform::ObjectRef> SoundButtonUIs;
};

/// The steps of the UI shell, shared by every UIManager<T>; `self` is the shell component.
namespace shell
{
inline constexpr int kReviveTweenId = 1;
inline constexpr float kReviveSeconds = 3;

void ApplySettings(platform::Component& self, UiShellFields& f);
void OpenCheatPanel(platform::Component& self);
void EraseAll(platform::Component& self);
void ShowLevelCompletePanel(platform::Component& self, UiShellFields& f);
void ShowReward(platform::Component& self, UiShellFields& f);
void ShowRevivePanel(platform::Component& self, UiShellFields& f);
void HideRevivePanel(UiShellFields& f);
void KillRevive(platform::Component& self);
void ShowGameOverPanel(UiShellFields& f);
void LoadBoot(platform::Component& self);
void ReloadActiveScene(platform::Component& self);
void PlayButton(platform::Component& self, UiShellFields& f);
void HapticButton(platform::Component& self, UiShellFields& f);
void SoundButton(platform::Component& self, UiShellFields& f);
void ConfettiEnable(UiShellFields& f);
void UpdateProgressBar(UiShellFields& f, float player, float finish);
} // namespace shell

/// The generic UI shell: the end-of-level panels, the revive countdown, the settings toggles, confetti, the progress
/// bar and the keyboard test controls. T is the concrete shell (see Singleton). Panels are shown and hidden by
/// activating their objects; the stored "HapticOn" and "SoundOn" are applied when the shell is first enabled.
template <class T> class UIManager : public Singleton<T>, public IGameUi, public UiShellFields
{
public:
    /// Applies the stored haptic and sound settings, the first time only.
    void OnEnabled() override
    {
        if (!_applied)
        {
            _applied = true;
            shell::ApplySettings(*this, *this);
        }
    }
    /// The keyboard test controls, tested in this order: the arrows reload, C opens the cheat panel, R replays,
    /// Left Shift held with R erases all progress and replays.
    void OnFrame() override
    {
        const platform::Input& input = this->GetWorld().GetInput();
        if (input.KeyPressed(platform::Key::Right))
        {
            NextLevelButtonForLevelDesign();
        }
        else if (input.KeyPressed(platform::Key::Left))
        {
            PreviousLevelButtonForLevelDesign();
        }
        if (input.KeyPressed(platform::Key::C))
        {
            shell::OpenCheatPanel(*this);
        }
        if (input.KeyPressed(platform::Key::R))
        {
            ReplayButton();
        }
        if (input.KeyHeld(platform::Key::LShift) && input.KeyPressed(platform::Key::R))
        {
            shell::EraseAll(*this);
            ReplayButton();
        }
    }

    /// Reloads the active scene (there is no level counter to move).
    virtual void NextLevelButton() { shell::ReloadActiveScene(*this); }
    /// Stops the countdown and closes the revive panel; the button's other bindings do the reviving.
    virtual void ReviveButton()
    {
        shell::KillRevive(*this);
        shell::HideRevivePanel(*this);
    }
    /// Loads the boot scene.
    virtual void ReplayButton() { shell::LoadBoot(*this); }
    /// Time scale 1 and the play button hidden.
    virtual void PlayButton() { shell::PlayButton(*this, *this); }

    /// Hides the HUD, shows the level money and the panel, slides the upgrades in; continue shows after 1 s.
    void ShowLevelCompletePanel(int /*value*/) override { shell::ShowLevelCompletePanel(*this, *this); }
    /// Slides the upgrades out, pays the level money, shows the reward; next level shows after 1 s.
    void ShowReward() { shell::ShowReward(*this, *this); }
    /// Shows the panel and fills its bar over 3 s; a full bar closes it and shows the game-over panel.
    void ShowRevivePanel() { shell::ShowRevivePanel(*this, *this); }
    void HideRevivePanel() { shell::HideRevivePanel(*this); }
    /// Stops the countdown, closes the revive panel and shows the game-over panel.
    void SkipButton()
    {
        shell::KillRevive(*this);
        shell::HideRevivePanel(*this);
        shell::ShowGameOverPanel(*this);
    }
    /// Hides the HUD and shows the game-over panel.
    void ShowGameOverPanel() override { shell::ShowGameOverPanel(*this); }
    /// Loads the boot scene.
    void HomeButton() { shell::LoadBoot(*this); }
    /// Both reload the active scene, as the next-level button does.
    void NextLevelButtonForLevelDesign() { shell::ReloadActiveScene(*this); }
    void PreviousLevelButtonForLevelDesign() { shell::ReloadActiveScene(*this); }
    /// Toggles and stores "HapticOn", with a short buzz when it turns on.
    void HapticButton() { shell::HapticButton(*this, *this); }
    /// Toggles and stores "SoundOn" (the listener volume), with the same buzz when it turns on.
    void SoundButton() { shell::SoundButton(*this, *this); }
    /// Shows the confetti.
    void ConfettiEnable() override { shell::ConfettiEnable(*this); }
    /// The progress bar's value = player / finish.
    void UpdateProgressBar(float player, float finish) { shell::UpdateProgressBar(*this, player, finish); }
    /// Does nothing: levels have no number to show.
    void SetLevelNumber() {}

private:
    bool _applied = false;
};

} // namespace game
