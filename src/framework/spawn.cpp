#include "framework/spawn.h"

#include "framework/object_pool.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game
{

platform::GameObject* Spawn(const platform::GameObject* tpl, const platform::Vec3& position,
                            const platform::Quat& rotation, platform::GameObject* parent)
{
    if (!tpl)
    {
        return nullptr;
    }
    if (ObjectPool* pool = ObjectPool::Instance())
    {
        if (platform::GameObject* copy = pool->GetPooledObject(tpl, position, rotation, parent, platform::Vec3(0)))
        {
            return copy;
        }
    }
    platform::World& world = tpl->GetWorld();
    // The copy's hooks wait for the batch to close, so they see it where it belongs rather than where the
    // template stands.
    world.BeginHookBatch();
    platform::GameObject& copy = world.Instantiate(*tpl, parent);
    copy.Xform().SetPositionAndRotation(position, rotation);
    world.EndHookBatch();
    return &copy;
}

platform::GameObject* SpawnLocal(const platform::GameObject* tpl, platform::GameObject& parent,
                                 const platform::Vec3& localPosition)
{
    const platform::Transform& p = parent.Xform();
    if (!tpl)
    {
        return nullptr;
    }
    return Spawn(tpl, p.TransformPoint(localPosition), p.Rotation() * tpl->Xform().LocalRotation(), &parent);
}

void Despawn(platform::GameObject& copy)
{
    if (copy.IsDestroying())
    {
        return;
    }
    if (ObjectPool* pool = ObjectPool::Instance())
    {
        // The pool destroys what it does not list.
        pool->ReturnToPool(&copy, 0);
        return;
    }
    copy.GetWorld().Destroy(copy);
}

} // namespace game
