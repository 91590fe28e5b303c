#include "runner/runner_autoplay.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "runner/gate_behaviour.h"
#include "runner/player_controller.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

// A gate this close behind the runner's centre is being run through: the next row is the one that counts.
constexpr float kPassed = 0.5f;

} // namespace

float RunnerAutoplay::Worth(const GateBehaviour& gate)
{
    return gate.IsLocked() ? 0.0f : std::max(gate.GateValue(), 0.0f);
}

float RunnerAutoplay::SteerTarget(platform::World& world, const platform::Vec3& runner)
{
    _chosen = nullptr;
    _gates.clear();
    world.FindObjectsOfType(_gates);
    const GateBehaviour* nearest = nullptr;
    float nearestZ = 0;
    for (const GateBehaviour* g : _gates)
    {
        const float z = g->Xform().Position().z;
        if (!g->IsClosed() && z > runner.z + kPassed && (!nearest || z < nearestZ))
        {
            nearest = g;
            nearestZ = z;
        }
    }
    if (!nearest)
    {
        return runner.x;
    }
    const GateBehaviour* best = nearest;
    auto better = [&runner](const GateBehaviour& a, const GateBehaviour& b)
    {
        const float wa = Worth(a);
        const float wb = Worth(b);
        if (wa != wb)
        {
            return wa > wb;
        }
        return std::fabs(a.Xform().Position().x - runner.x) < std::fabs(b.Xform().Position().x - runner.x);
    };
    for (const platform::Handle<GateBehaviour>& h : nearest->NeighbourGates)
    {
        const GateBehaviour* g = h.Get();
        if (g && !g->IsClosed() && better(*g, *best))
        {
            best = g;
        }
    }
    _chosen = best;
    return best->Xform().Position().x;
}

float RunnerAutoplay::DragPixels(const PlayerController& controller, float x, float targetX, float maxSpeed)
{
    const float s = controller.currentSpeedSideways;
    if (!(std::fabs(s) > 1e-4f))
    {
        return 0;
    }
    // Closing the gap in about a quarter of a second, no faster than maxSpeed; the controller takes the drag
    // times its sensitivity twice.
    const float speed = std::clamp((targetX - x) * 4.0f, -maxSpeed, maxSpeed);
    return speed / (s * s);
}

} // namespace game
