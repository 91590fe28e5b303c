/*
 * Answers a touch with a particle and a buzz, then, for destructible obstacles, counts it. Between
 * counted touches the collider is switched off and a timed wait switches it on again. The touch
 * that reaches ObstacleHealth starts the sinking tween instead, and the collider stays off.
 */
#include "runner/obstacles.h"

#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/particle_manager.h"
#include "platform/audio/haptics.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"

namespace game
{

void Obstacles::Interact()
{
    platform::World& world = GetWorld();
    const EX_GameManager* manager = EX_GameManager::Instance();
    const platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    if (ParticleManager* particles = ParticleManager::Instance(); particles && player)
    {
        const platform::Vec3 p = player->Xform().Position();
        // Halfway between runner and obstacle along the track: z 10 and 12 give 11.
        const float z = (p.z + Xform().Position().z) * 0.5f;
        particles->InsParticle(particles->ObstacleHitParticle, platform::Vec3(p.x, 1, z), ParticleManager::kEffectTime);
    }
    platform::Haptics::Of(world).PlayConstant(0.5f, 0.1f, 0.2f);
    if (!DestroyOnHit)
    {
        return;
    }
    platform::Collider* collider = Object().GetComponent<platform::Collider>();
    if (collider)
    {
        collider->SetEnabled(false);
    }
    ++hitCounter;
    // With a health of 3, touches 1 and 2 go on to the re-arm below and touch 3 sinks it.
    if (hitCounter == ObstacleHealth)
    {
        world.Tweens().MoveY(Xform(), kSunkHeight, kSinkTime);
        return;
    }
    if (collider)
    {
        // The wait holds a handle, not a pointer, because the collider may be gone when it ends.
        const platform::Handle<platform::Collider> rearm = collider->Self<platform::Collider>();
        TimedWait(kRearm,
                  [rearm]
                  {
                      if (platform::Collider* c = rearm.Get())
                      {
                          c->SetEnabled(true);
                      }
                  });
    }
}

} // namespace game
