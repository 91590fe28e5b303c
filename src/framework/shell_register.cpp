/*
 * Gives the UI shell, stage row, cheat panel, app-events and level analytics classes their names
 * in the component registry. One call walks through them in turn and holds no state of its own.
 * Field entries expose data members and Op entries expose methods, so a member left out of these
 * chains is not known to the registry by name.
 */
#include "framework/shell_register.h"

#include "framework/app_events_manager.h"
#include "framework/cheat_manager.h"
#include "framework/ex_ui_manager.h"
#include "framework/stage_ui_manager.h"
#include "platform/core/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace game
{

void RegisterShellComponents()
{
    // A pointer to an inherited member has the base class's type, so &U::revivePanel is not a
    // pointer to a member of U and would not match by deduction. Naming the value type, as in
    // Field<ObjectRef>, lets the base pointer convert to one of U. A new field added to the shared
    // base needs the same form. Some names differ only in the case of their first letter, such as
    // playButton the field and PlayButton the op, so the case must be kept.
    platform::Registry& r = platform::Registry::Instance();
    using platform::ObjectRef;
    using Refs = std::vector<ObjectRef>;
    using U = EX_UIManager;

    // The shell's fields live in its shared base, so each names its type for the member pointer to convert.
    r.Register<U>("EX_UIManager")
        .Field<ObjectRef>("revivePanel", &U::revivePanel)
        .Field<platform::Handle<platform::Image>>("fillbar", &U::fillbar)
        .Field<ObjectRef>("gameOverPanel", &U::gameOverPanel)
        .Field<ObjectRef>("levelCompletePanel", &U::levelCompletePanel)
        .Field<platform::Handle<platform::Label>>("levelCollectedMoneyText", &U::levelCollectedMoneyText)
        .Field<ObjectRef>("playButton", &U::playButton)
        .Field<ObjectRef>("confetti", &U::confetti)
        .Field<platform::Handle<platform::Slider>>("progressionSlider", &U::progressionSlider)
        .Field<ObjectRef>("Incrementals", &U::Incrementals)
        .Field<ObjectRef>("nextLevelButton", &U::nextLevelButton)
        .Field<ObjectRef>("cntIncButton", &U::cntIncButton)
        .Field<ObjectRef>("reward", &U::reward)
        .Field<ObjectRef>("playUi", &U::playUi)
        .Field<Refs>("HapticButtonUIs", &U::HapticButtonUIs)
        .Field<Refs>("SoundButtonUIs", &U::SoundButtonUIs)
        .Op("NextLevelButton", &U::NextLevelButton)
        .Op("ReviveButton", &U::ReviveButton)
        .Op("ReplayButton", &U::ReplayButton)
        .Op("PlayButton", &U::PlayButton)
        .Op("ShowLevelCompletePanel", &U::ShowLevelCompletePanel)
        .Op("ShowReward", &U::ShowReward)
        .Op("ShowRevivePanel", &U::ShowRevivePanel)
        .Op("HideRevivePanel", &U::HideRevivePanel)
        .Op("SkipButton", &U::SkipButton)
        .Op("ShowGameOverPanel", &U::ShowGameOverPanel)
        .Op("HomeButton", &U::HomeButton)
        .Op("NextLevelButtonForLevelDesign", &U::NextLevelButtonForLevelDesign)
        .Op("PreviousLevelButtonForLevelDesign", &U::PreviousLevelButtonForLevelDesign)
        .Op("HapticButton", &U::HapticButton)
        .Op("SoundButton", &U::SoundButton)
        .Op("ConfettiEnable", &U::ConfettiEnable)
        .Op("SetLevelNumber", &U::SetLevelNumber);

    // These members are declared in StageUIManager itself, so their types are deduced. The stage
    // count, current stage and indicator list stay out because they are filled while the game
    // runs. NextStage and Finish are also reachable from code through IStageUi.
    r.Register<StageUIManager>("StageUIManager")
        .Field("stageIndicatorTemplate", &StageUIManager::stageIndicatorTemplate)
        .Field("completedSprite", &StageUIManager::completedSprite)
        .Field("currentSprite", &StageUIManager::currentSprite)
        .Op("StartStageUIManager", &StageUIManager::StartStageUIManager)
        .Op("NextStage", &StageUIManager::NextStage)
        .Op("Finish", &StageUIManager::Finish);

    // OpenCheatPanel has two ways in: the op named here, and the shell's function of the same
    // name, which calls it on a CheatManager already in the world and makes none. The op name
    // "ShowAds" is separate from the saved key with the same text.
    r.Register<CheatManager>("CheatManager")
        .Field("CurrentCheatText", &CheatManager::CurrentCheatText)
        .Field("PanelCode", &CheatManager::PanelCode)
        .Field("CheatPanel", &CheatManager::CheatPanel)
        .Field("Buttons", &CheatManager::Buttons)
        .Field("SpeedONOFFButton", &CheatManager::SpeedONOFFButton)
        .Field("AdsONOFFButton", &CheatManager::AdsONOFFButton)
        .Field("SpeedButton", &CheatManager::SpeedButton)
        .Field("speedMode", &CheatManager::speedMode)
        .Op("AddLeft", &CheatManager::AddLeft)
        .Op("AddRight", &CheatManager::AddRight)
        .Op("OpenCheatPanel", &CheatManager::OpenCheatPanel)
        .Op("CloseCheatPanel", &CheatManager::CloseCheatPanel)
        .Op("CloseCheatButtons", &CheatManager::CloseCheatButtons)
        .Op("AddMoney", &CheatManager::AddMoney)
        .Op("NextLevel", &CheatManager::NextLevel)
        .Op("PrevLevel", &CheatManager::PrevLevel)
        .Op("ShowSpeedButton", &CheatManager::ShowSpeedButton)
        .Op("SetSpeedMode", &CheatManager::SetSpeedMode)
        .Op("ShowAds", &CheatManager::ShowAds)
        .Op("ResetGame", &CheatManager::ResetGame);

    r.Register<AppEventsManager>("AppEventsManager");
    // Unlike the type before it, this one exposes fields and ops, so its level name and type can
    // be set by name.
    r.Register<LevelAnalytics>("LevelAnalytics")
        .Field("levelName", &LevelAnalytics::levelName)
        .Field("levelType", &LevelAnalytics::levelType)
        .Op("LogLevelAchieved", &LevelAnalytics::LogLevelAchieved)
        .Op("LogLevelEnd", &LevelAnalytics::LogLevelEnd)
        .Op("LogLevelGameOver", &LevelAnalytics::LogLevelGameOver);
}

} // namespace game
