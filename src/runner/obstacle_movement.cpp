/*
 * Moves an object in physics steps by two motions: an idle swing between its start and
 * startTarget, and a push that begins with a hit and can also swing sideways. OnEnabled fixes the
 * end points both rely on, Hit only raises a flag, and OnPhysicsStep does the moving.
 */
#include "runner/obstacle_movement.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

#include <cmath>

namespace game
{

// Rises from 0 to 1 over one leg and falls back over the next: with legTime 2, t = 1 gives 0.5, 2
// gives 1, 3 gives 0.5 and 4 gives 0.
float ObstacleMovement::SwingFraction(float t, float legTime)
{
    if (!(legTime > 0))
    {
        return 0;
    }
    const float period = 2 * legTime;
    float r = std::fmod(t, period);
    if (r < 0)
    {
        r += period;
    }
    return (legTime - std::fabs(r - legTime)) / legTime;
}

void ObstacleMovement::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    startPosition = Xform().Position();
    startTarget = startPosition + target;
    hitTarget = startPosition + movementDir;
}

void ObstacleMovement::Hit()
{
    if (!isHit)
    {
        isHit = true;
    }
}

void ObstacleMovement::OnPhysicsStep()
{
    if (isTaked)
    {
        return;
    }
    platform::World& world = GetWorld();
    platform::Transform& t = Xform();
    if (target != platform::Vec3(0) && targetTime > 0 && hasIdleMovement)
    {
        if (isDistanceComplete && stopAllMovementOnDistanceComplete)
        {
            return;
        }
        // On the game's own clock, so that every obstacle with the same leg time swings in step.
        const float f = SwingFraction(static_cast<float>(world.Clock().time), targetTime);
        const platform::Vec3 p = t.Position();
        const float x = startPosition.x + (startTarget.x - startPosition.x) * f;
        // After a hit the push owns z, so the idle swing keeps only x. Height is left as found, so
        // a sinking gate is not pulled back up.
        const float z = isHit ? p.z : startPosition.z + (startTarget.z - startPosition.z) * f;
        t.SetPosition(platform::Vec3(x, p.y, z));
    }
    if (!(isHit && hasHitMovement))
    {
        return;
    }
    const float d = movementDir.z;
    const float z = t.Position().z;
    if ((d > 0 && z > startPosition.z + d) || (d < 0 && z < startPosition.z + d))
    {
        isDistanceComplete = true;
        return;
    }
    const float dt = world.Clock().fixedDeltaTime;
    if (d != 0)
    {
        t.SetPosition(t.Position() + t.Forward() * (dt * movementSpeedZ * (d > 0 ? 1.0f : -1.0f)));
    }
    if (movementDir.x != 0)
    {
        timer += dt;
        const float g = SwingFraction(timer, movementTimeX);
        const platform::Vec3 p = t.Position();
        t.SetPosition(platform::Vec3(startPosition.x + (hitTarget.x - startPosition.x) * g, p.y, p.z));
    }
}

} // namespace game
