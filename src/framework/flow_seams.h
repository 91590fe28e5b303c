#pragma once

#include "platform/core/world.h"

#include <string>

namespace game
{

// What the game flow asks of components built later (the UI shell, the stage row, the cheat panel, the upgrade
// and currency managers). Each of those components implements its interface; the game manager finds it on an
// active object of the current world when it needs it, and does nothing when there is none.

/// The UI shell's end-of-level screens (EX_UIManager).
class IGameUi
{
public:
    virtual ~IGameUi() = default;
    /// Shows the confetti of a won level.
    virtual void ConfettiEnable() = 0;
    /// The level-complete step; `value` is the reward tier (the game manager passes 3).
    virtual void ShowLevelCompletePanel(int value) = 0;
    /// Hides the play HUD and shows the game-over panel.
    virtual void ShowGameOverPanel() = 0;
};

/// The row of stage indicators (StageUIManager).
class IStageUi
{
public:
    virtual ~IStageUi() = default;
    /// Marks the current stage passed and the next one current.
    virtual void NextStage() = 0;
    /// Marks the last stage passed.
    virtual void Finish() = 0;
};

/// The cheat panel's tap zones (CheatManager).
class ICheatButtons
{
public:
    virtual ~ICheatButtons() = default;
    /// Hides the tap zones once play begins.
    virtual void CloseCheatButtons() = 0;
};

/// The upgrade buttons (EX_IncrementalManager).
class IIncrementalButtons
{
public:
    virtual ~IIncrementalButtons() = default;
    /// Slides the upgrade panel away when play starts.
    virtual void CloseIncrementalButtons() = 0;
    /// Refreshes every upgrade button (prices, affordability).
    virtual void SetIncrementalButtons() = 0;
};

/// The currency counters (EX_CurrencyManager).
class ICurrencyPanel
{
public:
    virtual ~ICurrencyPanel() = default;
    /// Slides the counters away when play starts.
    virtual void CloseCurrency() = 0;
};

/// The currency ledger as the end screens and the cheat panel use it (EX_CurrencyManager).
class ILedger
{
public:
    virtual ~ILedger() = default;
    /// Money collected during the current runner level; never stored.
    virtual float LevelMoney() const = 0;
    /// The factor every money earn is scaled by.
    virtual float IncomeMultiplier() const = 0;
    /// The short money text of `value`, as the counters show money.
    virtual std::string FormatMoney(float value) const = 0;
    /// Money += IncomeMultiplier × value × finMultiplier, at once.
    virtual void EarnMoney(float value, float finMultiplier) = 0;
    /// Slides the counters in.
    virtual void ShowCurrency() = 0;
    /// Forgets the credits still waiting to be written: the progress they belong to is being erased.
    virtual void DropPendingCredits() = 0;
};

/// The designer's adverts default (DPManager).
class IAdsSetting
{
public:
    virtual ~IAdsSetting() = default;
    /// The stored "ShowAds", else the designer's default.
    virtual int ShowAdsValue() const = 0;
};

/// The first component implementing I on an active object of the current world, or null (also when no world).
template <class I> I* FindInWorld()
{
    platform::World* w = platform::World::CurrentOrNull();
    return w ? w->FindObjectOfType<I>() : nullptr;
}

} // namespace game
