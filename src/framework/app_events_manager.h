#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <string>

namespace game
{

/// The game's wrapper of the app-events service: started once per run by the first manager (which survives
/// scene loads; later copies destroy themselves), it sends the level and game-over events scene bindings ask for.
class AppEventsManager : public platform::Component
{
public:
    /// The manager in charge, or null before the first one is created.
    static AppEventsManager* Instance() { return _instance.Get(); }

    /// Becomes Instance and starts the service (or reports the app activated when it already runs); a second
    /// manager destroys its own object.
    void OnCreated() override;
    /// Once the manager in charge is gone, Instance reads null.
    void OnDestroyed() override;

    /// "fb_mobile_level_achieved" with "fb_level", "fb_content_type" and "virtual_currency".
    void LogAchievedLevelEvent(const std::string& Level_Name, const std::string& Level_Type, int Currency);
    /// "Level_End" with "fb_level", "fb_content_type" and "obstacle"; the currency, score and time are not sent.
    void LogRevivePanel(const std::string& Level_Name, const std::string& Level_Type, int Currency, int Score,
                        int Time_Spent, const std::string& Obstacle);
    /// "Game_Over" with "fb_level", "fb_content_type", "virtual_currency", "score", "time_spent" and "obstacle".
    void LogGameOver(const std::string& Level_Name, const std::string& Level_Type, int Currency, int Score,
                     int Time_Spent, const std::string& Obstacle);

private:
    static inline platform::Handle<AppEventsManager> _instance;
};

/// What one scene reports of itself through the app-events manager: its buttons bind to these operations. Each
/// sends the level name and type set here, the stored money as the currency, a score of 0, the whole seconds of
/// game time played in this run, and no obstacle. Nothing is sent without a manager (none in the boot scene).
class LevelAnalytics : public platform::Component
{
public:
    std::string levelName;
    std::string levelType;

    /// LogAchievedLevelEvent.
    void LogLevelAchieved();
    /// LogRevivePanel ("Level_End").
    void LogLevelEnd();
    /// LogGameOver.
    void LogLevelGameOver();

private:
    int StoredMoney() const;
    int SecondsPlayed() const;
};

} // namespace game
