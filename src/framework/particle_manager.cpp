/*
 * Spawns effects from the object pool: each entry point gets a placed, active copy, and a shared
 * helper traces it, plays it and schedules its return. Without a pool, or for a template that is
 * not pooled, the result is null and nothing plays.
 */
#include "framework/particle_manager.h"

#include "framework/object_pool.h"
#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/particles.h"

namespace game
{

namespace
{
// Plays the copy's effect (its children's too), notes it in the trace and books its return to the pool.
platform::GameObject* PlayAndGiveBack(ObjectPool& pool, platform::GameObject* copy, float destroyTime)
{
    if (!copy)
    {
        return nullptr;
    }
    // Read before ReturnToPool, which with a `destroyTime` of 0 or less moves the copy to the
    // origin at once.
    const platform::Vec3 at = copy->Xform().Position();
    pool.GetWorld().GetTrace().Effect(copy->Name(), at.x, at.y, at.z);
    if (auto* ps = copy->GetComponent<platform::ParticleSystem>())
    {
        ps->Play();
    }
    pool.ReturnToPool(copy, destroyTime);
    // The caller may use the copy only until `destroyTime` has passed; after that the pool can
    // hand it to someone else.
    return copy;
}
} // namespace

platform::GameObject* ParticleManager::InsParticle(const platform::GameObject* particle, const platform::Vec3& pos,
                                                   float destroyTime)
{
    return InsParticle(particle, pos, platform::Quat(1, 0, 0, 0), destroyTime);
}

platform::GameObject* ParticleManager::InsParticle(const platform::GameObject* particle, const platform::Vec3& pos,
                                                   const platform::Quat& rotation, float destroyTime)
{
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool)
    {
        return nullptr;
    }
    // The zero forward vector leaves `rotation` in force.
    return PlayAndGiveBack(*pool, pool->GetPooledObject(particle, pos, rotation, nullptr, platform::Vec3(0)),
                           destroyTime);
}

platform::GameObject* ParticleManager::InsParticleParent(const platform::GameObject* particle,
                                                         platform::GameObject* parent, float destroyTime)
{
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool)
    {
        return nullptr;
    }
    platform::GameObject* copy = pool->GetPooledObject(particle, parent);
    if (copy)
    {
        // This overload of GetPooledObject sets only the local position and returns a re-used copy
        // inactive, so its old rotation is reset and it is activated before playing.
        copy->Xform().SetLocalRotation(platform::Quat(1, 0, 0, 0));
        copy->SetActive(true);
    }
    return PlayAndGiveBack(*pool, copy, destroyTime);
}

} // namespace game
