#include "platform/core/world.h"

#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/tween.h"

#include <algorithm>
#include <cassert>
#include <fmt/format.h>

namespace platform
{

namespace
{
uint64_t HashName(std::string_view s)
{
    uint64_t h = 1469598103934665603ull;
    for (char ch : s)
    {
        h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    }
    return h;
}
} // namespace

Component::~Component()
{
    if (_handleIndex != 0)
    {
        HandleTable::Free(_handleIndex);
    }
}

World& Component::GetWorld() const { return _object->GetWorld(); }

void Component::SetEnabled(bool enabled)
{
    if (_enabledSelf == enabled)
    {
        return;
    }
    _enabledSelf = enabled;
    _object->GetWorld().Reconcile(*this);
}

void Component::Invoke(std::string_view name, float delay, Callback fn)
{
    World& w = GetWorld();
    World::Pending p;
    p.index = _handleIndex;
    p.generation = _handleGeneration;
    p.name = HashName(name);
    p.remaining = delay;
    p.fn = std::move(fn);
    (w._walkingPending ? w._pendingAdded : w._pending).push_back(std::move(p));
}

void Component::CancelInvoke(std::string_view name)
{
    const uint64_t h = HashName(name);
    World& w = GetWorld();
    for (auto* list : {&w._pending, &w._pendingAdded})
    {
        for (auto& p : *list)
        {
            if (!p.routine && p.index == _handleIndex && p.generation == _handleGeneration && p.name == h)
            {
                p.index = 0;
            }
        }
    }
}

bool Component::IsInvoking(std::string_view name) const
{
    const uint64_t h = HashName(name);
    const World& w = GetWorld();
    for (const auto* list : {&w._pending, &w._pendingAdded})
    {
        for (const auto& p : *list)
        {
            if (!p.routine && p.index == _handleIndex && p.generation == _handleGeneration && p.name == h)
            {
                return true;
            }
        }
    }
    return false;
}

void Component::StartWait(float seconds, Callback fn)
{
    // A routine cannot start on an inactive object: it would end at once anyway.
    if (!_object->ActiveInHierarchy())
    {
        return;
    }
    World& w = GetWorld();
    World::Pending p;
    p.index = _handleIndex;
    p.generation = _handleGeneration;
    p.remaining = seconds;
    p.fn = std::move(fn);
    p.routine = true;
    p.epoch = _routineEpoch;
    (w._walkingPending ? w._pendingAdded : w._pending).push_back(std::move(p));
}

void Component::StopAllRoutines() { ++_routineEpoch; }

World::World()
{
    _previous = _current;
    _current = this;
    _tweens = std::make_unique<TweenEngine>();
    _input = std::make_unique<Input>();
    _trace = std::make_unique<Trace>(_clock);
    _store = std::make_unique<MemoryStore>();
    _store->SetTrace(_trace.get());

    auto asset = std::make_unique<GameObject>(*this, "Assets");
    _assetRoot = asset.get();
    _assetRoot->_isAsset = true;
    _assetRoot->_activeSelf = false;
    _assetRoot->_persistent = true;
    Register(*asset.release());
    _roots.push_back(_assetRoot);
}

World::~World()
{
    // Free every object with its hooks, as a final unload would, so components can let go of services.
    _quitting = true;
    for (auto& root : _roots)
    {
        root->_persistent = false;
    }
    _assetRoot = nullptr;
    UnloadScene();
    _services.clear();
    _tweens.reset();
    if (_current == this)
    {
        _current = _previous;
    }
}

void World::Register(GameObject& object)
{
    object._worldSlot = static_cast<int32_t>(_objects.size());
    _objects.emplace_back(&object);
}

GameObject& World::CreateObject(std::string name, GameObject* parent)
{
    auto* o = new GameObject(*this, std::move(name));
    Register(*o);
    if (parent)
    {
        o->_parent = parent;
        parent->_children.push_back(o);
    }
    else
    {
        _roots.push_back(o);
    }
    o->UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
    return *o;
}

void World::SetStore(std::unique_ptr<KeyValueStore> store)
{
    _store = std::move(store);
    _store->SetTrace(_trace.get());
}

size_t World::ServiceTypeId()
{
    static size_t next = 0;
    return next++;
}

// Lifecycle

void World::Reconcile(GameObject& object)
{
    if (_hookBatch > 0)
    {
        _batchObjects.push_back(object.Ref());
        return;
    }
    // Hooks may add components or children: walk by index and re-read sizes.
    for (size_t i = 0; i < object._components.size(); ++i)
    {
        Reconcile(*object._components[i]);
    }
    for (size_t i = 0; i < object._children.size(); ++i)
    {
        Reconcile(*object._children[i]);
    }
}

void World::Reconcile(Component& c)
{
    GameObject& o = *c._object;
    if (_hookBatch > 0)
    {
        _batchObjects.push_back(o.Ref());
        return;
    }
    if (o._activeInHierarchy && !c._created && !c._destroyPending)
    {
        c._created = true;
        c.OnCreated();
    }
    const bool want = o._activeInHierarchy && c._enabledSelf && c._created && !c._destroyPending;
    if (want && !c._live)
    {
        GoLive(c);
    }
    else if (!want && c._live)
    {
        GoDead(c);
    }
}

void World::GoLive(Component& c)
{
    c._live = true;
    if (c._started)
    {
        if (c._hooks & kHookFrame)
        {
            AddToList(_frameList, c._frameSlot, &c);
        }
        if (c._hooks & kHookPhysicsStep)
        {
            AddToList(_physicsList, c._physicsSlot, &c);
        }
    }
    else if (!c._startPending)
    {
        c._startPending = true;
        _startList.push_back(c.Self());
    }
    c.OnEnabled();
}

void World::GoDead(Component& c)
{
    c._live = false;
    c._startPending = false;
    RemoveFromList(_frameList, c._frameSlot, _frameDirty);
    RemoveFromList(_physicsList, c._physicsSlot, _physicsDirty);
    c.OnDisabled();
}

void World::AddToList(std::vector<Component*>& list, int32_t& slot, Component* c)
{
    slot = static_cast<int32_t>(list.size());
    list.push_back(c);
}

void World::RemoveFromList(std::vector<Component*>& list, int32_t& slot, bool& dirty)
{
    if (slot >= 0)
    {
        // Never erase here: the list may be mid-walk. Compact() closes the holes in order.
        list[static_cast<size_t>(slot)] = nullptr;
        slot = -1;
        dirty = true;
    }
}

void World::Compact(std::vector<Component*>& list, bool& dirty, bool physics)
{
    if (!dirty)
    {
        return;
    }
    size_t out = 0;
    for (Component* c : list)
    {
        if (c)
        {
            (physics ? c->_physicsSlot : c->_frameSlot) = static_cast<int32_t>(out);
            list[out++] = c;
        }
    }
    list.resize(out);
    dirty = false;
}

void World::EndHookBatch()
{
    assert(_hookBatch > 0);
    if (--_hookBatch > 0)
    {
        return;
    }
    // Objects touched inside a reconcile are appended to the list we're walking; keep walking until it's empty.
    for (size_t i = 0; i < _batchObjects.size(); ++i)
    {
        if (GameObject* o = _batchObjects[i].Get())
        {
            Reconcile(*o);
        }
    }
    _batchObjects.clear();
}

// Frame loop

void World::Step(float realDelta)
{
    const float unscaled = std::clamp(realDelta, 0.0f, _clock.maxDeltaTime);
    _clock.unscaledDeltaTime = unscaled;
    _clock.deltaTime = unscaled * _clock.timeScale;
    _clock.time += _clock.deltaTime;
    _clock.realtime += unscaled;

    _input->BeginFrame(_clock.time);
    ProcessSceneLoad();
    RunFirstFrameHooks();

    _clock.physicsAccumulator += _clock.deltaTime;
    // A hair of slack so that steps of exactly the fixed length are not lost to rounding.
    while (_clock.fixedDeltaTime > 0 && _clock.physicsAccumulator >= _clock.fixedDeltaTime - 1e-6f)
    {
        _clock.physicsAccumulator -= _clock.fixedDeltaTime;
        RunPhysicsStep();
    }
    if (_clock.physicsAccumulator < 0)
    {
        _clock.physicsAccumulator = 0;
    }

    RunFrameHooks();
    _tweens->Advance(_clock.deltaTime, unscaled);
    AdvancePending(_clock.deltaTime);
    for (size_t i = 0; i < _serviceOrder.size(); ++i)
    {
        _serviceOrder[i]->OnLateFrame(_clock.deltaTime);
    }
    FlushDestroyed();
    ++_clock.frameCount;
}

void World::StepFrames(int n)
{
    const float dt = 1.0f / static_cast<float>(std::max(1, _clock.targetFrameRate));
    for (int i = 0; i < n; ++i)
    {
        Step(dt);
    }
}

void World::RunFirstFrameHooks()
{
    _startWork.swap(_startList);
    for (const Handle<Component>& h : _startWork)
    {
        Component* c = h.Get();
        if (!c || !c->_startPending)
        {
            continue;
        }
        c->_startPending = false;
        if (c->_started)
        {
            continue;
        }
        c->_started = true;
        if (c->_hooks & kHookFirstFrame)
        {
            c->OnFirstFrame();
        }
        if (c->_live)
        {
            if ((c->_hooks & kHookFrame) && c->_frameSlot < 0)
            {
                AddToList(_frameList, c->_frameSlot, c);
            }
            if ((c->_hooks & kHookPhysicsStep) && c->_physicsSlot < 0)
            {
                AddToList(_physicsList, c->_physicsSlot, c);
            }
        }
    }
    _startWork.clear();
}

void World::RunPhysicsStep()
{
    Compact(_physicsList, _physicsDirty, true);
    _walkingPhysics = true;
    const size_t n = _physicsList.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (Component* c = _physicsList[i])
        {
            c->OnPhysicsStep();
        }
    }
    _walkingPhysics = false;
    Compact(_physicsList, _physicsDirty, true);
    for (size_t i = 0; i < _serviceOrder.size(); ++i)
    {
        _serviceOrder[i]->OnPhysicsStep(_clock.fixedDeltaTime);
    }
}

void World::RunFrameHooks()
{
    Compact(_frameList, _frameDirty, false);
    _walkingFrame = true;
    // Components enabled during the walk were appended past `n`; they start next frame.
    const size_t n = _frameList.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (Component* c = _frameList[i])
        {
            c->OnFrame();
        }
    }
    _walkingFrame = false;
    Compact(_frameList, _frameDirty, false);
}

void World::AdvancePending(float dt)
{
    _walkingPending = true;
    bool removed = false;
    for (size_t i = 0; i < _pending.size(); ++i)
    {
        Pending& p = _pending[i];
        if (p.index == 0)
        {
            removed = true;
            continue;
        }
        auto* c = static_cast<Component*>(HandleTable::Resolve(p.index, p.generation));
        if (!c || (p.routine && p.epoch != c->_routineEpoch))
        {
            p.index = 0;
            removed = true;
            continue;
        }
        p.remaining -= dt;
        if (p.remaining <= 0)
        {
            // Move the callback out first: it may start or cancel calls, which touches this list.
            Callback fn = std::move(p.fn);
            p.index = 0;
            removed = true;
            fn();
        }
    }
    _walkingPending = false;
    if (removed)
    {
        std::erase_if(_pending, [](const Pending& p) { return p.index == 0; });
    }
    for (auto& p : _pendingAdded)
    {
        _pending.push_back(std::move(p));
    }
    _pendingAdded.clear();
}

// Destruction

void World::Destroy(GameObject& object)
{
    if (object._destroyPending || object._isAsset)
    {
        return;
    }
    struct Mark
    {
        static void Run(GameObject& o)
        {
            o._destroyPending = true;
            for (auto& c : o._components)
            {
                c->_destroyPending = true;
            }
            for (GameObject* child : o._children)
            {
                Run(*child);
            }
        }
    };
    Mark::Run(object);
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
    Reconcile(c);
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
    struct Walk
    {
        static void Disable(World& w, GameObject& o)
        {
            o._destroyPending = true;
            for (size_t i = 0; i < o._components.size(); ++i)
            {
                o._components[i]->_destroyPending = true;
                w.Reconcile(*o._components[i]);
            }
            for (size_t i = 0; i < o._children.size(); ++i)
            {
                Disable(w, *o._children[i]);
            }
        }
        static void Destroyed(GameObject& o)
        {
            for (size_t i = 0; i < o._components.size(); ++i)
            {
                if (o._components[i]->_created)
                {
                    o._components[i]->OnDestroyed();
                }
            }
            for (size_t i = 0; i < o._children.size(); ++i)
            {
                Destroyed(*o._children[i]);
            }
        }
        static void Delete(World& w, GameObject* o)
        {
            for (GameObject* child : o->_children)
            {
                child->_parent = nullptr;
                Delete(w, child);
            }
            o->_children.clear();
            const auto slot = static_cast<size_t>(o->_worldSlot);
            // Swap-remove keeps freeing O(1); the moved object learns its new slot.
            std::swap(w._objects[slot], w._objects.back());
            w._objects[slot]->_worldSlot = static_cast<int32_t>(slot);
            w._objects.pop_back();
        }
    };
    Walk::Disable(*this, object);
    Walk::Destroyed(object);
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
    Walk::Delete(*this, &object);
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
    _requestedScene = -1;
    LoadSceneNow(index);
}

void World::UnloadScene()
{
    for (size_t i = 0; i < _serviceOrder.size(); ++i)
    {
        _serviceOrder[i]->OnSceneUnloading();
    }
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
    if (!_sceneSource || buildIndex < 0 || buildIndex >= _sceneSource->Count())
    {
        _trace->Log(fmt::format("Scene build index {} is not in the build list.", buildIndex));
        return false;
    }
    UnloadScene();
    BeginHookBatch();
    const bool ok = _sceneSource->Build(*this, buildIndex);
    _activeScene = buildIndex;
    _loadHistory.push_back(buildIndex);
    _trace->Load(buildIndex);
    EndHookBatch();
    return ok;
}

// Copies

GameObject& World::Instantiate(const GameObject& original, GameObject* parent)
{
    RefRemap remap;
    std::vector<std::pair<Component*, const Component*>> copies;
    BeginHookBatch();
    struct Copier
    {
        static GameObject& Run(World& w, const GameObject& src, GameObject* parent, RefRemap& remap,
                               std::vector<std::pair<Component*, const Component*>>& copies)
        {
            GameObject& dst = w.CreateObject(src._name, parent);
            dst._tag = src._tag;
            dst._layer = src._layer;
            dst._transform._localPosition = src._transform._localPosition;
            dst._transform._localRotation = src._transform._localRotation;
            dst._transform._localScale = src._transform._localScale;
            dst._transform.MarkDirty();
            dst._activeSelf = src._activeSelf;
            dst.UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
            remap.objects.emplace_back(src.Ref().Key(), dst.Ref());
            for (const auto& c : src._components)
            {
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
                copies.emplace_back(&added, c.get());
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
    for (auto& [copy, src] : copies)
    {
        if (copy->_type)
        {
            copy->_type->RemapRefs(*copy, remap);
        }
    }
    EndHookBatch();
    return root;
}

GameObject* World::Find(std::string_view pathOrName) const
{
    if (!pathOrName.empty() && pathOrName.front() == '/')
    {
        std::string_view rest = pathOrName.substr(1);
        const size_t slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        for (GameObject* root : _roots)
        {
            if (root->_name == first && !root->_destroyPending && !root->_isAsset)
            {
                GameObject* found = slash == std::string_view::npos ? root : root->FindChild(rest.substr(slash + 1));
                if (found && found->_activeInHierarchy)
                {
                    return found;
                }
            }
        }
        return nullptr;
    }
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

void World::Quit()
{
    if (_quitting)
    {
        return;
    }
    _quitting = true;
    for (size_t i = 0; i < _objects.size(); ++i)
    {
        GameObject& o = *_objects[i];
        for (size_t j = 0; j < o._components.size(); ++j)
        {
            o._components[j]->OnAppQuit();
        }
    }
}

} // namespace platform
