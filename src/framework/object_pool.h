#pragma once

#include "framework/singleton.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <span>
#include <string_view>
#include <vector>

namespace game
{

/// One pooled template and how many copies the pool makes of it up front.
struct PooledObject
{
    using SceneStruct = void;

    /// The object to copy; named "template" in scene files (a C++ keyword cannot name the member).
    platform::ObjectRef templateObject;
    int poolSize = 10;
};

/// Ready-made copies of the templates the game spawns at a high rate (bullets, hit and muzzle effects), re-used
/// instead of created and destroyed during play. Idle copies are inactive children of the "Object Pool" object
/// at the world origin; copies are taken from the front of a template's idle list and given back to its end, so
/// they are re-used in the order they came back. Every copy carries its template's name: giving back finds the
/// template by it. Main thread only.
class ObjectPool : public Singleton<ObjectPool>
{
public:
    static constexpr std::string_view kTypeName = "ObjectPool";

    /// The pooled templates, in the order look-ups search them.
    std::vector<PooledObject> objectsToPool;

    ObjectPool() = default;
    /// Copies the designer data only; the copy builds its own pool when it is created.
    ObjectPool(const ObjectPool& other) : Singleton<ObjectPool>(other), objectsToPool(other.objectsToPool) {}

    /// A copy of `tpl` parented to `parent` (null: the scene root) at local position zero. A re-used copy comes
    /// back inactive and a newly made one active: the caller activates it. Null when `tpl` is not pooled.
    platform::GameObject* GetPooledObject(const platform::GameObject* tpl, platform::GameObject* parent);
    /// The same, for a template reference.
    platform::GameObject* GetPooledObject(platform::ObjectRef tpl, platform::GameObject* parent)
    {
        return GetPooledObject(tpl.Get(), parent);
    }
    /// A copy of `tpl` under `parent` (null: the scene root) at world `position` and `rotation`, turned to face
    /// along `forward` unless it is the zero vector, and active. Null when `tpl` is not pooled.
    platform::GameObject* GetPooledObject(const platform::GameObject* tpl, const platform::Vec3& position,
                                          const platform::Quat& rotation, platform::GameObject* parent,
                                          const platform::Vec3& forward);
    /// The same, for a template reference.
    platform::GameObject* GetPooledObject(platform::ObjectRef tpl, const platform::Vec3& position,
                                          const platform::Quat& rotation, platform::GameObject* parent,
                                          const platform::Vec3& forward)
    {
        return GetPooledObject(tpl.Get(), position, rotation, parent, forward);
    }
    /// Gives `object` back after `delay` seconds of game time (at once when `delay` is 0 or less). The wait is a
    /// routine of the pool: it ends with the pool's object. Hand each copy back once.
    void ReturnToPool(platform::GameObject* object, float delay);

    /// The idle copies of `tpl`, oldest first; empty when it has none.
    std::span<const platform::ObjectRef> IdleCopies(const platform::GameObject* tpl) const;
    /// The "Object Pool" object, parent of every idle copy; null before creation or once its scene ends.
    platform::GameObject* PoolParent() const { return _poolParent.Get(); }

    /// Makes the "Object Pool" object and `poolSize` idle copies of every listed template.
    void OnCreated() override;

private:
    /// A queue over a vector: taking moves the head, giving back appends, and the storage is only compacted,
    /// never reallocated, once it has held the pool's largest count.
    struct IdleList
    {
        platform::ObjectRef tpl;
        std::vector<platform::ObjectRef> items;
        size_t head = 0;

        void Push(platform::ObjectRef r);
        platform::GameObject* PopLive();
        bool Contains(platform::ObjectRef r) const;
        std::span<const platform::ObjectRef> View() const { return {items.data() + head, items.size() - head}; }
    };

    platform::GameObject* Take(const platform::GameObject* tpl);
    void GiveBack(platform::GameObject& object);
    IdleList* ListOf(const platform::GameObject* tpl);
    const PooledObject* EntryFor(const platform::GameObject* tpl) const;

    std::vector<IdleList> _pooledObjects;
    platform::ObjectRef _poolParent;
};

} // namespace game
