#pragma once

#include "framework/singleton.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <string_view>

namespace game
{

/// The short particle effects of the game, played through the object pool: each copy is taken at its place,
/// played, and given back after its time. Every template must be registered in the scene's ObjectPool; one that
/// is not plays nothing.
class ParticleManager : public Singleton<ParticleManager>
{
public:
    static constexpr std::string_view kTypeName = "ParticleManager";
    /// How long every effect of the game stays out before it goes back to the pool, seconds.
    static constexpr float kEffectTime = 2.0f;

    platform::ObjectRef ObstacleHitParticle;
    platform::ObjectRef BulletHitParticle;
    platform::ObjectRef FinMoneyCollectParticle;
    platform::ObjectRef BulletMuzzleParticle;
    platform::ObjectRef EnemyHitParticle;
    platform::ObjectRef smokeExplosionParticle;
    platform::ObjectRef fireExplosionParticle;
    platform::ObjectRef playerHitParticle;
    platform::ObjectRef DnaAddParticle;

    /// Plays a copy of `particle` at world `pos` with no rotation and gives it back after `destroyTime` seconds
    /// of game time. Returns the copy, or null when the template is not pooled (or no pool exists).
    platform::GameObject* InsParticle(const platform::GameObject* particle, const platform::Vec3& pos,
                                      float destroyTime);
    /// The same, for a template reference.
    platform::GameObject* InsParticle(platform::ObjectRef particle, const platform::Vec3& pos, float destroyTime)
    {
        return InsParticle(particle.Get(), pos, destroyTime);
    }
    /// The same at world rotation `rotation`.
    platform::GameObject* InsParticle(const platform::GameObject* particle, const platform::Vec3& pos,
                                      const platform::Quat& rotation, float destroyTime);
    /// The same, for a template reference.
    platform::GameObject* InsParticle(platform::ObjectRef particle, const platform::Vec3& pos,
                                      const platform::Quat& rotation, float destroyTime)
    {
        return InsParticle(particle.Get(), pos, rotation, destroyTime);
    }
    /// Plays a copy of `particle` as a child of `parent` at its origin with no local rotation (it moves with the
    /// parent), and gives it back after `destroyTime` seconds.
    platform::GameObject* InsParticleParent(const platform::GameObject* particle, platform::GameObject* parent,
                                            float destroyTime);
    /// The same, for a template reference.
    platform::GameObject* InsParticleParent(platform::ObjectRef particle, platform::GameObject* parent,
                                            float destroyTime)
    {
        return InsParticleParent(particle.Get(), parent, destroyTime);
    }
};

/// The game's own particle manager slot: it carries no data and does nothing.
class EX_ParticleManager : public platform::Component
{
};

} // namespace game
