/*
 * Objects live in one owning array; parents, children and the root list point into it, and refs
 * and handles resolve to null once their target is gone. Creation lists an object there and links
 * it into the hierarchy, with hooks left to the lifecycle's Reconcile. Removal normally takes two
 * steps: Destroy only sets flags and queues, and the frame's flush later runs the hooks and frees
 * the memory. Unloading a scene skips the queue and frees each non-persistent root at once.
 * Services sit in slots indexed by type id, with a second list that keeps the order they were
 * added.
 */
#include "platform/core/world.h"

#include "platform/core/assert.h"
#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/tween.h"

#include <algorithm>
#include <fmt/format.h>

// Objects, services and scenes: what the world holds and how things enter and leave it. The lifecycle and the frame
// loop are in world_lifecycle.cpp, delayed calls and waits in world_schedule.cpp.

namespace platform
{

World::World()
{
    // Worlds form a chain: the one current until now is remembered, and the destructor makes it
    // current again.
    _previous = _current;
    _current = this;
    _tweens = std::make_unique<TweenEngine>(_random);
    _input = std::make_unique<Input>();
    _trace = std::make_unique<Trace>(_clock);
    _store = std::make_unique<MemoryStore>();
    _store->SetTrace(_trace.get());

    _assetRoot = &Register(std::make_unique<GameObject>(*this, "Assets"));
    _assetRoot->_isAsset = true;
    _assetRoot->_activeSelf = false;
    // UnloadScene passes over persistent roots, so templates outlast scene changes.
    _assetRoot->_persistent = true;
    _roots.push_back(_assetRoot);
}

World::~World()
{
    // Free every object with its hooks, as a final unload would, so components can let go of services.
    _quitting = true;
    for (auto& root : _roots)
    {
        // UnloadScene spares persistent roots, so the flag is cleared on every root, the asset
        // root included, for one pass to free them all.
        root->_persistent = false;
    }
    _assetRoot = nullptr;
    UnloadScene();
    // Services go after the objects: UnloadScene calls into them first, and component hooks may
    // still look them up while the objects are being freed.
    _services.clear();
    _tweens.reset();
    if (_current == this)
    {
        _current = _previous;
    }
}

// Objects

GameObject& World::Register(std::unique_ptr<GameObject> object)
{
    // The slot is the object's index in _objects; FreeObject relies on it to remove an object
    // without searching.
    object->_worldSlot = static_cast<int32_t>(_objects.size());
    _objects.push_back(std::move(object));
    // No frame can destroy, or hold at the root, more objects than exist: room for them all is made here, when
    // objects are made, so that a frame that destroys or un-parents many at once allocates nothing.
    if (_destroyQueue.capacity() < _objects.capacity())
    {
        _destroyQueue.reserve(_objects.capacity());
        _roots.reserve(_objects.capacity());
    }
    return *_objects.back();
}

GameObject& World::CreateObject(std::string name, GameObject* parent)
{
    GameObject& o = Register(std::make_unique<GameObject>(*this, std::move(name)));
    if (parent)
    {
        o._parent = parent;
        parent->_children.push_back(&o);
    }
    else
    {
        _roots.push_back(&o);
    }
    // Must follow the linking above. A root counts as having an active parent, so its own flag
    // alone decides.
    o.UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
    return o;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent)
{
    RefRemap remap;
    std::vector<Component*> copies;
    // Holds back the hooks of the copies. Otherwise a copied component could run OnCreated before
    // its children exist and while its references still point into the original.
    BeginHookBatch();
    struct Copier
    {
        static GameObject& Run(World& w, const GameObject& src, GameObject* parent, RefRemap& remap,
                               std::vector<Component*>& copies)
        {
            GameObject& dst = w.CreateObject(src._name, parent);
            dst._tag = src._tag;
            dst._layer = src._layer;
            dst._transform._localPosition = src._transform._localPosition;
            dst._transform._localRotation = src._transform._localRotation;
            dst._transform._localScale = src._transform._localScale;
            dst._transform.MarkDirty();
            dst._activeSelf = src._activeSelf;
            // CreateObject worked this out for a new, active object; now that the original's own
            // flag is copied it has to be worked out again.
            dst.UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
            remap.objects.emplace_back(src.Ref().Key(), dst.Ref());
            for (const auto& c : src._components)
            {
                // A component with no cloner, or one already marked for destruction, is left out
                // of the copy; so is one whose cloner returns null.
                if (!c->_cloner || c->_destroyPending)
                {
                    continue;
                }
                std::unique_ptr<Component> copy = c->_cloner(*c);
                if (!copy)
                {
                    continue;
                }
                Component& added = dst.AddComponent(std::move(copy), c->_hooks, c->_type, c->_cloner);
                remap.components.emplace_back(c->Self().Key(), added.Self());
                copies.push_back(&added);
            }
            for (const GameObject* child : src._children)
            {
                if (!child->_destroyPending)
                {
                    Run(w, *child, &dst, remap, copies);
                }
            }
            return dst;
        }
    };
    GameObject& root = Copier::Run(*this, original, parent, remap, copies);
    // Only once the whole subtree exists can references inside it be pointed at the copies.
    for (Component* copy : copies)
    {
        if (copy->_type)
        {
            copy->_type->RemapRefs(*copy, remap);
        }
    }
    // Hooks of the copies run here, unless the caller has a batch of its own open: then they wait
    // until that outermost one closes.
    EndHookBatch();
    return root;
}

// Only sets flags and queues; hooks and freeing wait for FlushDestroyed. Just the top object is
// queued, because FreeObject takes the subtree with it. A second call on the object, or on a
// descendant marked here, does nothing.
void World::Destroy(GameObject& object)
{
    if (object._destroyPending || object._isAsset)
    {
        return;
    }
    VisitSubtree(object,
                 [](GameObject& o)
                 {
                     o._destroyPending = true;
                     for (auto& c : o._components)
                     {
                         c->_destroyPending = true;
                     }
                 });
    _destroyQueue.push_back(object.Ref());
}

void World::Destroy(Component& component)
{
    if (component._destroyPending)
    {
        return;
    }
    component._destroyPending = true;
    _componentDestroyQueue.push_back(component.Self());
}

void World::MarkPersistent(GameObject& object)
{
    GameObject* root = &object;
    while (root->_parent)
    {
        root = root->_parent;
    }
    root->_persistent = true;
}

void World::FlushDestroyed()
{
    // Work from a copy: destruction hooks may destroy more, which waits for the next frame's flush.
    std::vector<Handle<Component>>& components = _componentDestroyWork;
    std::vector<ObjectRef>& objects = _destroyWork;
    components.swap(_componentDestroyQueue);
    objects.swap(_destroyQueue);
    for (const auto& h : components)
    {
        // Null when the component is already gone, for instance because a scene load freed its
        // object after Destroy was called.
        Component* c = h.Get();
        if (!c)
        {
            continue;
        }
        GameObject& owner = *c->_object;
        for (size_t i = 0; i < owner._components.size(); ++i)
        {
            if (owner._components[i].get() == c)
            {
                FreeComponentNow(owner, i);
                break;
            }
        }
    }
    for (const auto& r : objects)
    {
        if (GameObject* o = r.Get())
        {
            FreeObject(*o);
        }
    }
    components.clear();
    objects.clear();
}

void World::FreeComponentNow(GameObject& owner, size_t index)
{
    Component& c = *owner._components[index];
    c._destroyPending = true;
    // With the pending flag set, Reconcile takes a live component out of the hook lists and runs
    // OnDisabled, so that comes before OnDestroyed.
    Reconcile(c);
    // OnDestroyed pairs with OnCreated: a component whose object was never active got neither.
    if (c._created)
    {
        c.OnDestroyed();
    }
    // The hooks may have added components before this one; find it again.
    auto it = std::find_if(owner._components.begin(), owner._components.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    owner._components.erase(it);
}

void World::FreeObject(GameObject& object)
{
    // Every OnDisabled of the subtree before the first OnDestroyed: a destroyed hook may still look at its
    // neighbours, which must already be out of the hook lists.
    VisitSubtree(object,
                 [this](GameObject& o)
                 {
                     // Set again here because UnloadScene arrives without going through Destroy,
                     // and because children or components may have been added since Destroy ran.
                     // Without the flag, Reconcile would leave a live component in the hook lists.
                     o._destroyPending = true;
                     for (size_t i = 0; i < o._components.size(); ++i)
                     {
                         o._components[i]->_destroyPending = true;
                         Reconcile(*o._components[i]);
                     }
                 });
    VisitSubtree(object,
                 [](GameObject& o)
                 {
                     for (size_t i = 0; i < o._components.size(); ++i)
                     {
                         if (o._components[i]->_created)
                         {
                             o._components[i]->OnDestroyed();
                         }
                     }
                 });
    if (object._parent)
    {
        auto& siblings = object._parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
        object._parent = nullptr;
    }
    else
    {
        auto it = std::find(_roots.begin(), _roots.end(), &object);
        if (it != _roots.end())
        {
            _roots.erase(it);
        }
    }
    struct Delete
    {
        static void Run(World& w, GameObject& o)
        {
            for (GameObject* child : o._children)
            {
                child->_parent = nullptr;
                Run(w, *child);
            }
            o._children.clear();
            // Read only after the children are gone: each removal below may move this object to
            // another slot, so an index taken before the loop could be stale.
            const auto slot = static_cast<size_t>(o._worldSlot);
            // Swap-remove keeps freeing O(1); the moved object learns its new slot.
            std::swap(w._objects[slot], w._objects.back());
            w._objects[slot]->_worldSlot = static_cast<int32_t>(slot);
            w._objects.pop_back();
        }
    };
    Delete::Run(*this, object);
}

GameObject* World::Find(std::string_view pathOrName) const
{
    if (!pathOrName.empty() && pathOrName.front() == '/')
    {
        std::string_view rest = pathOrName.substr(1);
        const size_t slash = rest.find('/');
        // For "/Root/Child/Leaf" this is "Root", and FindChild gets "Child/Leaf". With no second
        // slash it is the whole rest and the root itself is the answer.
        const std::string_view first = rest.substr(0, slash);
        for (GameObject* root : _roots)
        {
            if (root->_name == first && !root->_destroyPending && !root->_isAsset)
            {
                GameObject* found = slash == std::string_view::npos ? root : root->FindChild(rest.substr(slash + 1));
                // A miss here doesn't end the search: another root of the same name may still hold
                // an active match.
                if (found && found->_activeInHierarchy)
                {
                    return found;
                }
            }
        }
        return nullptr;
    }
    // "First" means array order, which freeing changes: after A, B, C, D lose A, the order is D,
    // B, C. Don't rely on which of several namesakes is returned.
    for (const auto& o : _objects)
    {
        if (o->_activeInHierarchy && !o->_destroyPending && o->_name == pathOrName)
        {
            return o.get();
        }
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const
{
    for (const auto& o : _objects)
    {
        if (o->_activeInHierarchy && !o->_destroyPending && o->_tag == tag)
        {
            return o.get();
        }
    }
    return nullptr;
}

// Services

void World::SetStore(std::unique_ptr<KeyValueStore> store)
{
    // The old store is destroyed here, so references taken from Store() earlier no longer hold.
    // The new one must not be null, as it is used on the next line.
    _store = std::move(store);
    _store->SetTrace(_trace.get());
}

size_t World::ServiceTypeId()
{
    // The counter is shared by all worlds. ServiceId asks once per type, on first use, and a
    // GetService lookup counts as a use.
    static size_t next = 0;
    return next++;
}

Service& World::AddServiceOfType(size_t typeId, std::unique_ptr<Service> service)
{
    if (_services.size() <= typeId)
    {
        // Ids may have gaps in a given world: if the first service added has id 3, the array grows
        // to four and slots 0 to 2 stay null, which GetService returns as "none".
        _services.resize(typeId + 1);
    }
    std::unique_ptr<Service>& slot = _services[typeId];
    PLATFORM_ASSERT(!slot, "one service per type: one of this type is already present");
    if (slot)
    {
        // Components may already hold the one present, so the newcomer is the one that goes.
        return *slot;
    }
    slot = std::move(service);
    // The frame loop steps services from this list, since slot order follows type ids and not the
    // order of adding.
    _serviceOrder.push_back(slot.get());
    return *slot;
}

void World::Quit()
{
    if (_quitting)
    {
        return;
    }
    // Set before the hooks run, so an OnAppQuit that calls Quit again returns at once and sees
    // Quitting() as true.
    _quitting = true;
    // By index: a hook may make objects, and the asset root's templates are never live.
    for (size_t r = 0; r < _roots.size(); ++r)
    {
        VisitSubtree(*_roots[r],
                     [](GameObject& o)
                     {
                         for (size_t i = 0; i < o._components.size(); ++i)
                         {
                             // Checked just before each call, so a component disabled by an
                             // earlier hook is skipped.
                             if (o._components[i]->_live)
                             {
                                 o._components[i]->OnAppQuit();
                             }
                         }
                     });
    }
}

// Scenes

void World::LoadScene(int buildIndex) { _requestedScene = buildIndex; }

void World::ProcessSceneLoad()
{
    if (_requestedScene < 0)
    {
        return;
    }
    const int index = _requestedScene;
    // Cleared before loading, so a LoadScene call made by a hook during the load survives as the
    // request for the next frame.
    _requestedScene = -1;
    LoadSceneNow(index);
}

void World::UnloadScene()
{
    for (size_t i = 0; i < _serviceOrder.size(); ++i)
    {
        _serviceOrder[i]->OnSceneUnloading();
    }
    // Collected first because FreeObject erases from _roots, which would upset a walk over it.
    std::vector<GameObject*> doomed;
    for (GameObject* root : _roots)
    {
        if (!root->_persistent)
        {
            doomed.push_back(root);
        }
    }
    for (GameObject* root : doomed)
    {
        FreeObject(*root);
    }
}

bool World::LoadSceneNow(int buildIndex)
{
    // A bad index is turned away before anything is unloaded, so the present scene stays.
    if (!_sceneSource || buildIndex < 0 || buildIndex >= _sceneSource->Count())
    {
        _trace->Log(fmt::format("Scene build index {} is not in the build list.", buildIndex));
        return false;
    }
    // Has to come before the batch opens: inside one, Reconcile only queues, and objects would be
    // freed without OnDisabled and while still in the hook lists.
    UnloadScene();
    BeginHookBatch();
    const bool ok = _sceneSource->Build(*this, buildIndex);
    // Set before the batch closes, so the hooks of the new scene's objects already see its index
    // from ActiveSceneIndex.
    _activeScene = buildIndex;
    _loadHistory.push_back(buildIndex);
    _trace->Load(buildIndex);
    EndHookBatch();
    return ok;
}

} // namespace platform
