#pragma once

#include "platform/core/math.h"

#include <vector>

namespace platform
{
class World;
}

namespace game
{

class GateBehaviour;
class PlayerController;

/// What a player who lets the game play itself would do on the runner track: steer into the best gate of each row
/// ahead and hold the finger still otherwise. An autoplayer (or a test) asks it each frame where to go and feeds the
/// drag it returns as a finger move, so that the runner is steered through the same controls a player uses.
class RunnerAutoplay
{
public:
    /// The x to steer to: the best gate of the nearest row ahead of `runner` that is still standing, else the
    /// runner's own x. A gate is worth its number once open (a locked one is worth nothing, as running through it
    /// gives nothing); ties go to the gate nearest the runner.
    float SteerTarget(platform::World& world, const platform::Vec3& runner);
    /// The gate SteerTarget chose last (null when there was none).
    const GateBehaviour* Chosen() const { return _chosen; }

    /// The finger's movement this frame, in pixels along x, that brings the runner's sideways speed towards
    /// closing the gap to `targetX` (at most `maxSpeed` units a second) through the controller's sensitivity.
    static float DragPixels(const PlayerController& controller, float x, float targetX, float maxSpeed = 12);

    /// A gate's worth to a runner going through it now.
    static float Worth(const GateBehaviour& gate);

private:
    std::vector<GateBehaviour*> _gates;
    const GateBehaviour* _chosen = nullptr;
};

} // namespace game
