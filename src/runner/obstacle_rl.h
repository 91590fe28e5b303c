#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game
{

/// A side obstacle (a wall, spike or saw) that slides from one side of the track to the other and back without
/// end, starting on a random side after a random short delay, so that two side obstacles rarely move in step.
class ObstacleRL : public platform::Component
{
public:
    /// Local x of the two ends of the slide.
    static constexpr float kSide = 3;
    /// Seconds of one crossing.
    static constexpr float kCrossTime = 4;
    static constexpr float kMinDelay = 0.2f;
    static constexpr float kMaxDelay = 1.0f;

    // Designer fields: which obstacle is used, and the three obstacle objects.
    bool Wall = true;
    bool Spike = false;
    bool Saw = false;
    platform::ObjectRef WallObs;
    platform::ObjectRef SpikeObs;
    platform::ObjectRef SawObs;

    /// The first time: shows the chosen obstacle and starts its slide.
    void OnEnabled() override;

    /// The one that moves (null before it was chosen or when its object is missing).
    platform::GameObject* SelectedObstacle() const { return _selectedObstacle.Get(); }

private:
    platform::ObjectRef _selectedObstacle;
    bool _firstEnableDone = false;
};

} // namespace game
