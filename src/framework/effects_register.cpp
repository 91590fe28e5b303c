/*
 * Describes the pool, audio and particle components to the registry under text names, with the
 * fields that can be set and the operations that can be called by name. The engine's audio and
 * particle components are registered first, then the game's own types that build on them.
 */
#include "framework/effects_register.h"

#include "framework/audio_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/core/registry.h"
#include "platform/render/particles.h"

namespace game
{

void RegisterPoolAndEffectComponents()
{
    platform::RegisterAudioComponents();
    platform::RegisterParticleComponents();
    platform::Registry& r = platform::Registry::Instance();

    // The text name need not match the member: "template" is a C++ keyword, so the member behind
    // it is templateObject.
    platform::RegisterStruct<PooledObject>()
        .Field("template", &PooledObject::templateObject)
        .Field("poolSize", &PooledObject::poolSize);
    r.Register<ObjectPool>("ObjectPool").Field("objectsToPool", &ObjectPool::objectsToPool);

    // Sound::source is left out on purpose, since AudioManager::OnCreated fills it at run time.
    platform::RegisterStruct<Sound>()
        .Field("name", &Sound::name)
        .Field("clip", &Sound::clip)
        .Field("volume", &Sound::volume)
        .Field("pitch", &Sound::pitch)
        .Field("loop", &Sound::loop);
    r.Register<AudioManager>("AudioManager")
        .Field("sounds", &AudioManager::sounds)
        .Op("Play", &AudioManager::Play)
        .Op("Stop", &AudioManager::Stop);

    // These strings mix upper and lower case first letters; each has to stay exactly as the data
    // spells it, even if the member is renamed.
    r.Register<ParticleManager>("ParticleManager")
        .Field("ObstacleHitParticle", &ParticleManager::ObstacleHitParticle)
        .Field("BulletHitParticle", &ParticleManager::BulletHitParticle)
        .Field("FinMoneyCollectParticle", &ParticleManager::FinMoneyCollectParticle)
        .Field("BulletMuzzleParticle", &ParticleManager::BulletMuzzleParticle)
        .Field("EnemyHitParticle", &ParticleManager::EnemyHitParticle)
        .Field("smokeExplosionParticle", &ParticleManager::smokeExplosionParticle)
        .Field("fireExplosionParticle", &ParticleManager::fireExplosionParticle)
        .Field("playerHitParticle", &ParticleManager::playerHitParticle)
        .Field("DnaAddParticle", &ParticleManager::DnaAddParticle);
    r.Register<EX_ParticleManager>("EX_ParticleManager");
}

} // namespace game
