#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"

#include <vector>

namespace game
{

/// The finish road at the end of a runner track: built when the level end is first enabled, one section per row
/// of the stored wall-health list (walls made stronger by every finished level, some armoured by chance), an end
/// piece after the last, and the high-score flag where the runner stopped last time.
class LevelEnd : public platform::Component
{
public:
    /// The first section (no walls) is this long; the walled ones are the stored distance long.
    static constexpr float kFirstSectionLength = 10;
    static constexpr float kFirstSectionZ = 5;
    static constexpr float kRoadWidth = 9;
    /// An armoured wall's health over a plain one's.
    static constexpr float kArmorFactor = 1.5f;
    /// Where the flag is raised from and to (world), and how long it takes.
    static constexpr float kFlagX = -4.75f;
    static constexpr float kFlagFollowX = -4.7f;
    static constexpr float kFlagLowY = -10;
    static constexpr float kFlagY = -3.5f;
    static constexpr float kFlagRiseTime = 0.35f;
    /// The id of the flag's rise: the flag follows the runner only once it is up.
    static inline const platform::TweenId kFlagUpId{"HSFlagUp"};

    // Designer fields.
    /// Walls may be armoured.
    bool WallArmor = true;
    /// One road section: child 0 is the road surface (its renderer's material is tiled), child 1 holds the walls.
    platform::ObjectRef FinRoadTemplate;
    /// The piece placed after the last section; it carries the trigger tagged "End".
    platform::ObjectRef EndTemplate;
    /// Local z at which the next section goes (a working value).
    float RoadSpawnZ = 0;
    platform::ObjectRef HighScoreFlag;

    /// The first time: registers with the game manager and builds the road.
    void OnEnabled() override;
    /// While the flag is up, it travels with a runner who has passed it.
    void OnFrame() override;

    /// Raises the flag after `time` seconds.
    void ShowHighScore(float time);

    /// The road sections built, in order (the first has no walls).
    const std::vector<platform::ObjectRef>& Sections() const { return _sections; }
    /// The end piece, or null.
    platform::GameObject* EndPiece() const { return _end.Get(); }

private:
    void BuildRoad();
    void RaiseFlag();

    std::vector<platform::ObjectRef> _sections;
    platform::ObjectRef _end;
    bool _firstEnableDone = false;
};

} // namespace game
