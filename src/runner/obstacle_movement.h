#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game
{

/// Swings an obstacle (or a gate) to and fro while idle and, once hit, drives it along the track and sideways
/// until it has covered its distance. Runs on its own from the moment it exists; it does not read the game state.
class ObstacleMovement : public platform::Component
{
public:
    // Designer fields.
    /// The hit movement has started.
    bool isHit = false;
    /// The object swings while idle.
    bool hasIdleMovement = false;
    /// Idle swing end, as an offset from the start position.
    platform::Vec3 target{0};
    /// Seconds for one idle leg (start to end).
    float targetTime = 1;
    /// A hit starts the hit movement.
    bool hasHitMovement = false;
    /// Seconds for one sideways leg of the hit movement.
    float movementTimeX = 1;
    /// Forward or backward speed of the hit movement, units per second.
    float movementSpeedZ = 1;
    /// Hit movement: x = sideways offset of the swing end, z = signed distance to travel along the track.
    platform::Vec3 movementDir{0};
    /// Once the distance is travelled, the idle swing stops too.
    bool stopAllMovementOnDistanceComplete = false;
    /// Freezes all movement; nothing in the game sets it.
    bool isTaked = false;

    /// The first time: remembers the start and works out the two swing ends.
    void OnEnabled() override;
    /// The idle swing, then the hit movement (see the class).
    void OnPhysicsStep() override;

    /// Starts the hit movement if it has not started yet.
    void Hit();

    /// The fraction of a swing of leg time `legTime` at time `t`: rises from 0 to 1 over one leg and falls back
    /// over the next. 0 for a leg time that is not positive.
    static float SwingFraction(float t, float legTime);

    bool IsDistanceComplete() const { return isDistanceComplete; }
    platform::Vec3 StartPosition() const { return startPosition; }

private:
    platform::Vec3 startTarget{0};
    bool isDistanceComplete = false;
    platform::Vec3 startPosition{0};
    float timer = 0;
    platform::Vec3 hitTarget{0};
    bool _firstEnableDone = false;
};

} // namespace game
