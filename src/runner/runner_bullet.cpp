/*
 * Moves a pooled bullet one step a frame and tests the stretch it covers for a hit. OnCreated
 * turns layer names into a mask, OnEnabled resets the flight for each use, and OnFrame ends it
 * through GiveBack on a hit or at full range.
 */
#include "runner/runner_bullet.h"

#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"
#include "runner/fin_wall.h"
#include "runner/gate_behaviour.h"
#include "runner/obstacle_movement.h"
#include "runner/runner_stats.h"

#include <algorithm>

namespace game
{

void RunnerBullet::OnCreated()
{
    _mask = 0;
    for (const std::string& name : hitLayers)
    {
        const int layer = platform::Layers::Index(name);
        // An unknown name has a negative index, and shifting by that would be undefined. Layer 3
        // sets bit value 8.
        if (layer >= 0)
        {
            _mask |= 1u << static_cast<unsigned>(layer);
        }
    }
}

void RunnerBullet::OnEnabled()
{
    _travelled = 0;
    // Read once per use, so a range upgrade does not affect bullets already flying.
    _range = runner_stats::BulletRange();
}

void RunnerBullet::GiveBack()
{
    if (ObjectPool* pool = ObjectPool::Instance())
    {
        pool->ReturnToPool(&Object(), 0);
    }
    else
    {
        Object().SetActive(false);
    }
}

void RunnerBullet::OnFrame()
{
    const float dt = GetWorld().Clock().deltaTime;
    if (dt <= 0)
    {
        return;
    }
    // At speed 30 and dt 0.02 the step is 0.6; with range 10 and 9.8 flown it is cut to 0.2.
    const float step = std::min(speed * dt, std::max(_range - _travelled, 0.0f));
    platform::Transform& t = Xform();
    const platform::Vec3 from = t.Position();
    const platform::Vec3 to = from + platform::kForward * step;
    platform::RaycastHit hit;
    if (step > 0 &&
        platform::CollisionWorld::Of(GetWorld()).Linecast(from, to, _mask, hit, platform::QueryTriggers::Collide))
    {
        platform::GameObject& target = hit.collider->Object();
        if (GateBehaviour* gate = target.GetComponentInParent<GateBehaviour>())
        {
            gate->Hit();
        }
        else if (FinWall* wall = target.GetComponentInParent<FinWall>())
        {
            wall->Hit();
        }
        else if (ObstacleMovement* mover = target.GetComponentInParent<ObstacleMovement>())
        {
            mover->Hit();
        }
        if (ParticleManager* particles = ParticleManager::Instance())
        {
            particles->InsParticle(particles->BulletHitParticle, hit.point, ParticleManager::kEffectTime);
        }
        GiveBack();
        // Leaving here keeps a spent bullet from being moved or given back twice.
        return;
    }
    t.SetPosition(to);
    _travelled += step;
    // With a range of 0 the step is 0, no line is cast, and the bullet goes back on its first
    // running frame.
    if (_travelled >= _range)
    {
        GiveBack();
    }
}

} // namespace game
