/*
 * Keeps one queue of idle copies per template. OnCreated fills the queues, Take removes a copy
 * from the front or makes a new one when none is left, and GiveBack resets a copy and appends it.
 * Taking looks templates up by reference, while giving back knows only the copy and goes by its
 * name, so a copy must keep its name while in use. Copies in use are not tracked.
 */
#include "framework/object_pool.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

#include <algorithm>

namespace game
{

using platform::GameObject;
using platform::ObjectRef;

void ObjectPool::IdleList::Push(ObjectRef r)
{
    // With 10 slots full and 4 already taken, the erase leaves 6 entries and the push makes 7,
    // within the same capacity. With `head` at 0 there is nothing to reclaim, and the vector
    // grows.
    if (head > 0 && items.size() == items.capacity())
    {
        // Reuse the taken slots at the front instead of growing: cycling copies never allocates.
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    items.push_back(r);
}

GameObject* ObjectPool::IdleList::PopLive()
{
    while (head < items.size())
    {
        // The head moves on before the checks, so a dead entry is dropped for good and not met
        // again.
        GameObject* o = items[head++].Get();
        if (head == items.size())
        {
            // Clearing keeps the capacity for later pushes; `o` has already been read from its
            // slot.
            items.clear();
            head = 0;
        }
        // A copy destroyed by someone else (its scene ending, a stray Destroy) is skipped, not handed out.
        if (o && !o->IsDestroying())
        {
            return o;
        }
    }
    return nullptr;
}

bool ObjectPool::IdleList::Contains(ObjectRef r) const
{
    // Slots before `head` still hold references to copies handed out. Searching them too would
    // take a copy in use for an idle one, and it would never be queued again.
    return std::find(items.begin() + static_cast<std::ptrdiff_t>(head), items.end(), r) != items.end();
}

void ObjectPool::OnCreated()
{
    _pooledObjects.clear();
    platform::World& world = GetWorld();
    GameObject& parent = world.CreateObject("Object Pool");
    _poolParent = parent.Ref();
    for (const PooledObject& entry : objectsToPool)
    {
        const GameObject* tpl = entry.templateObject.Get();
        if (!tpl)
        {
            continue;
        }
        IdleList list;
        list.tpl = entry.templateObject;
        // A negative size would turn into a huge size_t without the max; it reserves nothing and
        // makes no copies.
        list.items.reserve(static_cast<size_t>(std::max(0, entry.poolSize)));
        for (int i = 0; i < entry.poolSize; ++i)
        {
            GameObject& copy = world.Instantiate(*tpl, &parent);
            // GiveBack finds the template by this name.
            copy.SetName(tpl->Name());
            copy.SetActive(false);
            list.items.push_back(copy.Ref());
        }
        // A template listed twice keeps only its last list; the earlier copies stay idle under the pool forever.
        if (IdleList* existing = ListOf(tpl))
        {
            *existing = std::move(list);
        }
        else
        {
            _pooledObjects.push_back(std::move(list));
        }
    }
}

ObjectPool::IdleList* ObjectPool::ListOf(const GameObject* tpl)
{
    for (IdleList& l : _pooledObjects)
    {
        if (l.tpl.Get() == tpl)
        {
            return &l;
        }
    }
    return nullptr;
}

const PooledObject* ObjectPool::EntryFor(const GameObject* tpl) const
{
    for (const PooledObject& e : objectsToPool)
    {
        if (e.templateObject.Get() == tpl)
        {
            return &e;
        }
    }
    return nullptr;
}

std::span<const ObjectRef> ObjectPool::IdleCopies(const GameObject* tpl) const
{
    for (const IdleList& l : _pooledObjects)
    {
        // Without the null test, a null `tpl` would match a list whose template is gone. The span
        // looks into the list's own storage, so use it before the pool next changes; it can still
        // hold references to destroyed copies.
        if (tpl && l.tpl.Get() == tpl)
        {
            return l.View();
        }
    }
    return {};
}

GameObject* ObjectPool::Take(const GameObject* tpl)
{
    if (!tpl)
    {
        return nullptr;
    }
    IdleList* list = ListOf(tpl);
    if (list)
    {
        if (GameObject* idle = list->PopLive())
        {
            return idle;
        }
    }
    // Only a template still listed in objectsToPool may grow.
    if (!EntryFor(tpl))
    {
        return nullptr;
    }
    // The pool grows by one: every copy is in use. It joins the idle list only when it is given back.
    GameObject& copy = GetWorld().Instantiate(*tpl);
    copy.SetActive(false);
    copy.SetName(tpl->Name());
    // An entry added after OnCreated, for example, has no list yet. It starts empty because the
    // new copy is in use.
    if (!list)
    {
        IdleList empty;
        empty.tpl = tpl->Ref();
        _pooledObjects.push_back(std::move(empty));
    }
    copy.SetActive(true);
    return &copy;
}

GameObject* ObjectPool::GetPooledObject(const GameObject* tpl, GameObject* parent)
{
    GameObject* o = Take(tpl);
    if (!o)
    {
        return nullptr;
    }
    o->SetParent(parent, true);
    // Set after parenting, so that zero is measured from the new parent.
    o->Xform().SetLocalPosition(platform::Vec3(0));
    return o;
}

GameObject* ObjectPool::GetPooledObject(const GameObject* tpl, const platform::Vec3& position,
                                        const platform::Quat& rotation, GameObject* parent,
                                        const platform::Vec3& forward)
{
    GameObject* o = Take(tpl);
    if (!o)
    {
        return nullptr;
    }
    o->SetParent(parent, true);
    o->Xform().SetPositionAndRotation(position, rotation);
    // A zero vector has no direction, so `rotation` then stands; otherwise the facing is applied
    // over it.
    if (forward != platform::Vec3(0))
    {
        o->Xform().SetForward(forward);
    }
    // A re-used copy becomes active only here, once it is in place.
    o->SetActive(true);
    return o;
}

void ObjectPool::ReturnToPool(GameObject* object, float delay)
{
    if (!object)
    {
        return;
    }
    if (delay > 0)
    {
        // Handles instead of pointers: the pool or the copy may be destroyed during the wait, and
        // then nothing is given back.
        const platform::Handle<ObjectPool> self = Self<ObjectPool>();
        const ObjectRef ref = object->Ref();
        StartWait(delay,
                  [self, ref]
                  {
                      ObjectPool* pool = self.Get();
                      GameObject* o = ref.Get();
                      if (pool && o)
                      {
                          pool->GiveBack(*o);
                      }
                  });
        return;
    }
    GiveBack(*object);
}

void ObjectPool::GiveBack(GameObject& object)
{
    if (object.IsDestroying())
    {
        return;
    }
    const PooledObject* entry = nullptr;
    for (const PooledObject& e : objectsToPool)
    {
        const GameObject* tpl = e.templateObject.Get();
        // The first listed template with the same name takes the copy, so templates need distinct
        // names to get their own copies back.
        if (tpl && tpl->Name() == object.Name())
        {
            entry = &e;
            break;
        }
    }
    if (!entry)
    {
        // Nothing could ever take it out again; leaving it in the scene would leak it.
        GetWorld().Destroy(object);
        return;
    }
    const GameObject* tpl = entry->templateObject.Get();
    IdleList* list = ListOf(tpl);
    if (!list)
    {
        IdleList empty;
        empty.tpl = entry->templateObject;
        _pooledObjects.push_back(std::move(empty));
        // Taken after the push, which may move the lists in memory.
        list = &_pooledObjects.back();
    }
    // A second give-back of a copy still idle would let two callers take the same object later.
    if (!list->Contains(object.Ref()))
    {
        list->Push(object.Ref());
    }
    object.SetParent(_poolParent.Get(), true);
    object.Xform().SetPosition(platform::Vec3(0));
    object.Xform().SetRotation(platform::Quat(1, 0, 0, 0));
    object.SetActive(false);
}

} // namespace game
