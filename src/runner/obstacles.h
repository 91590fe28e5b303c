#pragma once

#include "platform/core/component.h"
#include "runner/interactable.h"

namespace game
{

/// An obstacle's reaction to the runner running into it: a hit effect at the runner and a buzz; with DestroyOnHit
/// it counts the touches and sinks into the floor at the last one.
class Obstacles : public platform::Component, public IInteractable
{
public:
    /// Depth the obstacle sinks to at its last touch, and how long it takes.
    static constexpr float kSunkHeight = -5;
    static constexpr float kSinkTime = 0.2f;
    /// Seconds the collider stays off after a touch, so that a runner standing in it counts one touch.
    static constexpr float kRearm = 0.1f;

    // Designer fields.
    bool DestroyOnHit = true;
    /// Touches until it sinks.
    int ObstacleHealth = 3;

    /// The effect, the buzz, then the touch count (see the class).
    void Interact() override;

    /// Touches so far.
    int HitCounter() const { return hitCounter; }

private:
    int hitCounter = 0;
};

} // namespace game
