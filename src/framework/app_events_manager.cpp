/*
 * Sends level events to the platform's app-events service. LevelAnalytics gathers a scene's level
 * name and type, the stored money and the time played, and passes them to the manager in charge,
 * which packs them into named parameters for LogEvent. `_instance` decides which manager that is:
 * the first one created takes it and is marked persistent, and its destruction clears it for a
 * successor.
 */
#include "framework/app_events_manager.h"

#include "framework/save_keys.h"
#include "platform/core/app_events.h"
#include "platform/core/object.h"
#include "platform/core/store.h"

#include <array>
#include <limits>

namespace game
{

using platform::AppEventParam;

void AppEventsManager::OnCreated()
{
    // A handle to a destroyed manager reads null, so a new manager can take over. The early return
    // leaves `_instance` with the manager that already holds it.
    if (_instance.Get() && _instance.Get() != this)
    {
        GetWorld().Destroy(Object());
        return;
    }
    _instance = Self<AppEventsManager>();
    GetWorld().MarkPersistent(Object());
    platform::AppEvents& events = platform::AppEvents::Of(GetWorld());
    if (events.IsInitialized())
    {
        events.ActivateApp();
        return;
    }
    // Activation waits for the service to report that it is ready. The manager may be gone by
    // then, so the callback keeps a handle and checks it.
    const platform::Handle<AppEventsManager> self = _instance;
    events.Initialize(
        [self]
        {
            if (AppEventsManager* m = self.Get())
            {
                platform::AppEvents::Of(m->GetWorld()).ActivateApp();
            }
        });
}

void AppEventsManager::OnDestroyed()
{
    // A duplicate that destroys itself comes through here too; without this test it would clear
    // the handle of the manager in charge.
    if (_instance.Get() == this)
    {
        _instance = {};
    }
}

void AppEventsManager::LogAchievedLevelEvent(const std::string& Level_Name, const std::string& Level_Type, int Currency)
{
    const std::array params{AppEventParam::Text("fb_level", Level_Name),
                            AppEventParam::Text("fb_content_type", Level_Type),
                            AppEventParam::Int("virtual_currency", Currency)};
    platform::AppEvents::Of(GetWorld()).LogEvent("fb_mobile_level_achieved", params);
}

void AppEventsManager::LogRevivePanel(const std::string& Level_Name, const std::string& Level_Type, int /*Currency*/,
                                      int /*Score*/, int /*Time_Spent*/, const std::string& Obstacle)
{
    const std::array params{AppEventParam::Text("fb_level", Level_Name),
                            AppEventParam::Text("fb_content_type", Level_Type),
                            AppEventParam::Text("obstacle", Obstacle)};
    platform::AppEvents::Of(GetWorld()).LogEvent("Level_End", params);
}

void AppEventsManager::LogGameOver(const std::string& Level_Name, const std::string& Level_Type, int Currency,
                                   int Score, int Time_Spent, const std::string& Obstacle)
{
    const std::array params{
        AppEventParam::Text("fb_level", Level_Name),      AppEventParam::Text("fb_content_type", Level_Type),
        AppEventParam::Int("virtual_currency", Currency), AppEventParam::Int("score", Score),
        AppEventParam::Int("time_spent", Time_Spent),     AppEventParam::Text("obstacle", Obstacle)};
    platform::AppEvents::Of(GetWorld()).LogEvent("Game_Over", params);
}

void LevelAnalytics::LogLevelAchieved()
{
    if (AppEventsManager* m = AppEventsManager::Instance())
    {
        m->LogAchievedLevelEvent(levelName, levelType, StoredMoney());
    }
}

void LevelAnalytics::LogLevelEnd()
{
    if (AppEventsManager* m = AppEventsManager::Instance())
    {
        m->LogRevivePanel(levelName, levelType, StoredMoney(), 0, SecondsPlayed(), "");
    }
}

void LevelAnalytics::LogLevelGameOver()
{
    if (AppEventsManager* m = AppEventsManager::Instance())
    {
        m->LogGameOver(levelName, levelType, StoredMoney(), 0, SecondsPlayed(), "");
    }
}

int LevelAnalytics::StoredMoney() const
{
    // A hostile stored balance (NaN, infinite, beyond an int) reports as the nearest whole amount an int holds.
    const double money = GetWorld().Store().GetFloat(keys::Currency, 0);
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up as 0, like an empty or negative balance.
    if (!(money > 0))
    {
        return 0;
    }
    // The limit is tested before the cast because converting a double beyond the range of int is
    // undefined behaviour. 12.9 reports as 12, and 3e9 as 2147483647.
    return money >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(money);
}

// The cast drops the fraction: 59.9 seconds count as 59.
int LevelAnalytics::SecondsPlayed() const { return static_cast<int>(GetWorld().Clock().time); }

} // namespace game
