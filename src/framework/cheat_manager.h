#pragma once

#include "framework/flow_seams.h"
#include "framework/singleton.h"
#include "platform/core/handle.h"

#include <string>
#include <string_view>
#include <vector>

namespace game
{

/// The hidden test panel: opened by a tap code on two invisible zones (or the C key), it adds money, reloads the
/// level, toggles the runner's double speed and the adverts flag, and erases all progress. Time stands still while
/// it is open, and an open panel is stored, so it comes back open (and frozen) after a restart.
class CheatManager : public Singleton<CheatManager>, public ICheatButtons
{
public:
    static constexpr std::string_view kTypeName = "CheatManager";
    /// Taps remembered; the record is compared whole with PanelCode.
    static constexpr size_t kMaxTaps = 6;
    /// What AddMoney earns, before the income multiplier.
    static constexpr float kAddedMoney = 10000;

    // Designer fields.
    /// The last taps, "L" or "R", oldest first.
    std::vector<std::string> CurrentCheatText;
    /// The opening sequence as a text of the letters L and R.
    std::string PanelCode;
    platform::ObjectRef CheatPanel;
    /// Holder of the invisible tap zones.
    platform::ObjectRef Buttons;
    /// Panel buttons whose first child label reads "Speed: ON"/"Speed: OFF" and "ADS: ON"/"ADS: OFF".
    platform::ObjectRef SpeedONOFFButton;
    platform::ObjectRef AdsONOFFButton;
    /// The in-game button that toggles the speed mode; shown only when enabled from the panel.
    platform::ObjectRef SpeedButton;
    /// The runner runs at double forward speed; never stored.
    bool speedMode = false;

    /// Reopens a stored open panel, hides the speed button's look and the tap zones, labels the toggles.
    void OnEnabled() override;
    /// The Z key toggles the speed mode.
    void OnFrame() override;

    /// Record a tap of the left or right zone, then open the panel when the record equals PanelCode.
    void AddLeft() { AddTap("L"); }
    void AddRight() { AddTap("R"); }
    /// Shows the panel, stores "CheatPanelOn" = 1 and stops time.
    void OpenCheatPanel();
    /// Hides the panel, stores "CheatPanelOn" = 0 and restarts time.
    void CloseCheatPanel();
    /// Hides the tap zones and the speed button's look; called when play starts.
    void CloseCheatButtons() override;
    /// Earns 10000 money (times the income multiplier).
    void AddMoney();
    /// Both reload the active scene through the UI shell.
    void NextLevel();
    void PrevLevel();
    /// Toggles the in-game speed button (stored "CheatSpeedBtn").
    void ShowSpeedButton();
    /// Toggles the speed mode.
    void SetSpeedMode() { speedMode = !speedMode; }
    /// Toggles the stored adverts flag "ShowAds", then restarts from the boot scene.
    void ShowAds();
    /// Erases all progress, then restarts from the boot scene.
    void ResetGame();

private:
    void AddTap(std::string_view letter);
    void SetLabel(const platform::ObjectRef& button, std::string_view text);

    bool _firstEnableDone = false;
};

} // namespace game
