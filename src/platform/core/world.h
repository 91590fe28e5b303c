#pragma once

#include "platform/core/clock.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class Input;
class KeyValueStore;
class TweenEngine;
class Trace;

/// An engine service the world steps at fixed points of the frame. Physics, audio and rendering are services;
/// the world knows them only through this interface.
class Service
{
public:
    virtual ~Service() = default;
    /// After every component's physics-step hook, once per fixed step.
    virtual void OnPhysicsStep(float /*dt*/) {}
    /// After the per-frame hooks, tweens and waits, before deferred destruction.
    virtual void OnLateFrame(float /*dt*/) {}
    /// Before the objects of the outgoing scene are freed by a scene load.
    virtual void OnSceneUnloading() {}
    /// Right after an object's layer changed (GameObject::SetLayer).
    virtual void OnLayerChanged(GameObject& /*object*/) {}
};

/// Opens scenes by build index; the scene-file module implements it, tests may fake it.
class SceneSource
{
public:
    virtual ~SceneSource() = default;
    /// Builds scene `buildIndex` into the world (objects made inactive-safe, hooks run by the world). False, with
    /// the error already logged, when the index or the file is bad.
    virtual bool Build(World& world, int buildIndex) = 0;
    /// Number of scenes in the build list.
    virtual int Count() const = 0;
};

/// The scene runtime: owns every object, runs the lifecycle and the frame loop, and holds the engine services.
/// One world is current at a time (the one most recently made that still exists).
///
/// Hook order across objects (per component, see Component):
/// - On one object, components run in the order they were added.
/// - Over a subtree (an object made, activated, deactivated or destroyed, and Quit over the whole scene) an object's
///   components run before its children's, children in their order, each child's subtree before the next sibling.
///   Objects leaving the scene run every OnDisabled of the subtree before its first OnDestroyed.
/// - A hook batch (a scene load, Instantiate) runs its objects in the order they were first touched (a component
///   added, an object activated): Instantiate copies a parent before its children, while a scene file builds an
///   object's children before its own components, so there each child's hooks run before its parent's. Siblings
///   keep their order either way.
/// - OnFirstFrame, OnPhysicsStep and OnFrame run in the order components went live (their OnEnabled); one
///   disabled and enabled again moves to the back.
class World
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world. Only valid while one exists.
    static World& Current() { return *_current; }
    static World* CurrentOrNull() { return _current; }

    // Objects

    /// Makes an active, empty object under `parent` (null: the scene root).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Deep-copies `original` and its subtree (components cloned, references inside the subtree re-pointed at the
    /// copies) under `parent`. The copy is active if the original is active-self; its hooks run before returning.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Marks an object and its subtree for destruction at the end of the frame.
    void Destroy(GameObject& object);
    /// Marks a component for destruction at the end of the frame.
    void Destroy(Component& component);
    /// Makes a root object (and so its subtree) survive scene loads. On a child it acts on its root.
    void MarkPersistent(GameObject& object);

    /// The root objects of the loaded scenes, persistent ones included, in creation order.
    const std::vector<GameObject*>& Roots() const { return _roots; }
    /// An object by path ("/Root/Child") or, without a leading slash, the first active object of that name.
    GameObject* Find(std::string_view pathOrName) const;
    /// The first active object with the tag.
    GameObject* FindWithTag(std::string_view tag) const;
    /// The first component of type T on an active object of the loaded scenes (the live search singletons use).
    template <class T> T* FindObjectOfType() const;
    template <class T> void FindObjectsOfType(std::vector<T*>& out) const;

    /// Asset objects (templates loaded from files) live under this inactive, persistent root.
    GameObject& AssetRoot() { return *_assetRoot; }

    // Frame loop

    /// Runs one frame of `realDelta` seconds: input, pending scene load, first-frame hooks, physics steps,
    /// frame hooks, tweens and waits, services, deferred destruction. Rendering is the caller's. A tween, delayed
    /// call or wait lasts its full game time from the moment it was made, whichever hook made it. Never inside a
    /// hook batch.
    void Step(float realDelta);
    /// Runs `n` frames at the target frame rate.
    void StepFrames(int n);
    GameClock& Clock() { return _clock; }
    const GameClock& Clock() const { return _clock; }

    // Scenes

    void SetSceneSource(SceneSource* source) { _sceneSource = source; }
    SceneSource* GetSceneSource() const { return _sceneSource; }
    /// Requests scene `buildIndex`; it opens at the start of the next frame. The last request in a frame wins.
    void LoadScene(int buildIndex);
    /// Build index of the scene loaded last (-1 before any).
    int ActiveSceneIndex() const { return _activeScene; }
    /// Every build index loaded so far, in order.
    const std::vector<int>& LoadHistory() const { return _loadHistory; }
    /// Opens scene `buildIndex` right now, outside the frame loop (start-up and tests).
    bool LoadSceneNow(int buildIndex);
    /// Replaces the loaded scene with objects built by `build` (the --scene-file path and tests); returns its result.
    template <class F> bool ReplaceScene(F&& build);

    // Services

    TweenEngine& Tweens() { return *_tweens; }
    Input& GetInput() { return *_input; }
    KeyValueStore& Store() { return *_store; }
    /// Replaces the store (the app opens the file one; tests keep the in-memory default).
    void SetStore(std::unique_ptr<KeyValueStore> store);
    Trace& GetTrace() { return *_trace; }
    /// The one random source of the game: every chance draw of this world comes from it, so its seed fixes them.
    Random& GetRandom() { return _random; }

    /// Adds a service stepped by the world, after those added before; the world owns it. One per type: adding a
    /// second of a type already present breaks the contract (stopped in the sanitizer build); elsewhere the second
    /// is dropped and the one present returned.
    template <class S> S& AddService(std::unique_ptr<S> service);
    /// The service of type S, or null.
    template <class S> S* GetService() const;

    /// Calls OnAppQuit once on every live component (enabled on an active object; templates are never live), in
    /// hierarchy order, and sets Quitting(). The game ends when the caller stops stepping.
    void Quit();
    bool Quitting() const { return _quitting; }

    /// While a batch is open, lifecycle hooks of objects made or activated are held back; closing the outermost
    /// batch runs them in the order the objects were touched. Scene loads and Instantiate use it so that every
    /// object of the batch exists before the first OnCreated runs. Batches nest; each is closed before the next
    /// Step.
    void BeginHookBatch() { ++_hookBatch; }
    /// Closes the batch opened last; closing one that was never opened breaks the contract.
    void EndHookBatch();

private:
    friend class GameObject;
    friend class Component;

    /// A delayed call or waiting routine of a component, due when the game clock reaches `due`.
    struct Pending
    {
        uint32_t index = 0;
        uint32_t generation = 0;
        uint64_t name = 0;
        double due = 0;
        Callback fn;
        uint32_t epoch = 0;
        bool routine = false;
    };

    /// The components that run one per-frame hook, in the order they joined. Removal leaves a hole (the list may be
    /// mid-walk); holes are closed around each walk.
    struct HookList
    {
        std::vector<Component*> components;
        // The component's index in this list, -1 when not in it.
        int32_t Component::*slot;
        bool dirty = false;
    };

    /// Takes ownership of a new object and lists it among the world's objects.
    GameObject& Register(std::unique_ptr<GameObject> object);
    Service& AddServiceOfType(size_t typeId, std::unique_ptr<Service> service);
    /// Brings every component of `object` to the state its flags ask for, running hooks (or queues it in a batch).
    void Reconcile(GameObject& object);
    void Reconcile(Component& c);
    void GoLive(Component& c);
    void GoDead(Component& c);
    static void Join(HookList& list, Component& c);
    static void Leave(HookList& list, Component& c);
    static void Compact(HookList& list);
    /// Calls `hook` on every component of the list, in order; those that join during the walk wait for the next.
    template <class Hook> static void Walk(HookList& list, Hook hook);
    /// Calls `fn` on `object`, then on each child's subtree in order. By index, re-reading sizes: hooks run from
    /// `fn` may add components or children.
    template <class F> static void VisitSubtree(GameObject& object, F&& fn);
    void RunFirstFrameHooks();
    void RunPhysicsStep();
    void Schedule(Component& c, Pending p);
    void AdvancePending();
    void FlushDestroyed();
    void FreeObject(GameObject& object);
    void FreeComponentNow(GameObject& owner, size_t index);
    void UnloadScene();
    void ProcessSceneLoad();
    void EndRoutinesOf(const GameObject& object);
    static size_t ServiceTypeId();
    template <class S> static size_t ServiceId()
    {
        static const size_t id = ServiceTypeId();
        return id;
    }

    static inline World* _current = nullptr;
    World* _previous = nullptr;

    GameClock _clock;
    Random _random;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    GameObject* _assetRoot = nullptr;

    HookList _frameList{{}, &Component::_frameSlot};
    HookList _physicsList{{}, &Component::_physicsSlot};
    std::vector<Handle<Component>> _startList;
    std::vector<Handle<Component>> _startWork;
    int _hookBatch = 0;
    std::vector<ObjectRef> _batchObjects;

    std::vector<Pending> _pending;
    std::vector<Pending> _pendingAdded;
    bool _walkingPending = false;

    std::vector<ObjectRef> _destroyQueue;
    std::vector<Handle<Component>> _componentDestroyQueue;
    std::vector<ObjectRef> _destroyWork;
    std::vector<Handle<Component>> _componentDestroyWork;

    SceneSource* _sceneSource = nullptr;
    int _requestedScene = -1;
    int _activeScene = -1;
    std::vector<int> _loadHistory;

    std::unique_ptr<TweenEngine> _tweens;
    std::unique_ptr<Input> _input;
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<Trace> _trace;
    std::vector<std::unique_ptr<Service>> _services;
    std::vector<Service*> _serviceOrder;
    bool _quitting = false;
};

template <class F> void World::VisitSubtree(GameObject& object, F&& fn)
{
    fn(object);
    for (size_t i = 0; i < object._children.size(); ++i)
    {
        VisitSubtree(*object._children[i], fn);
    }
}

template <class T> T* World::FindObjectOfType() const
{
    for (const auto& o : _objects)
    {
        if (o->_activeInHierarchy && !o->_destroyPending)
        {
            if (T* t = o->GetComponent<T>())
            {
                return t;
            }
        }
    }
    return nullptr;
}

template <class T> void World::FindObjectsOfType(std::vector<T*>& out) const
{
    for (const auto& o : _objects)
    {
        if (o->_activeInHierarchy && !o->_destroyPending)
        {
            for (const auto& c : o->Components())
            {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
                {
                    out.push_back(t);
                }
            }
        }
    }
}

template <class S> S& World::AddService(std::unique_ptr<S> service)
{
    return static_cast<S&>(AddServiceOfType(ServiceId<S>(), std::move(service)));
}

template <class S> S* World::GetService() const
{
    const size_t id = ServiceId<S>();
    return id < _services.size() ? static_cast<S*>(_services[id].get()) : nullptr;
}

template <class F> bool World::ReplaceScene(F&& build)
{
    UnloadScene();
    BeginHookBatch();
    const bool ok = build(*this);
    EndHookBatch();
    return ok;
}

} // namespace platform
