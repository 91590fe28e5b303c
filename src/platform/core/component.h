#pragma once

#include "platform/core/function.h"
#include "platform/core/handle.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

namespace platform
{

class Collider;
class GameObject;
class Transform;
class World;
struct ComponentType;

/// Which per-frame lists a component type joins; computed from the hooks the type overrides.
enum HookBits : uint32_t
{
    kHookFirstFrame = 1u << 0,
    kHookFrame = 1u << 1,
    kHookPhysicsStep = 1u << 2,
};

/// Base of every component. Lifecycle hooks run in this order: OnCreated (once, when the object is made or loaded
/// while active, else when first activated), OnEnabled (each time it becomes enabled on an active object),
/// OnFirstFrame (once, at the start of the frame after it was enabled, before its first OnFrame), OnPhysicsStep
/// (each fixed step), OnFrame (each frame), OnDisabled, OnDestroyed, and the trigger hooks. The order across
/// components and objects (parents, children, siblings) is World's. The hooks are public only so that the engine can
/// tell which ones a type overrides; nothing but the engine calls them.
class Component
{
public:
    Component() = default;
    /// Copies keep designer data and the enabled flag, never the engine's bookkeeping.
    Component(const Component& other) : _enabledSelf(other._enabledSelf) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnTriggerEntered(Collider& /*other*/) {}
    virtual void OnTriggerStayed(Collider& /*other*/) {}
    virtual void OnTriggerLeft(Collider& /*other*/) {}
    /// Called once when the application is about to quit, on every live component (IsActiveAndEnabled).
    virtual void OnAppQuit() {}

    /// The object this component is attached to; valid for the component's whole life.
    GameObject& Object() const { return *_object; }
    /// The transform of Object().
    Transform& Xform() const;
    /// The world the object lives in.
    World& GetWorld() const;

    /// The component's own enabled flag.
    bool Enabled() const { return _enabledSelf; }
    /// Enables or disables; the enable/disable hooks run at once when the object is active.
    void SetEnabled(bool enabled);
    /// Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return _live; }

    /// A handle to this component that resolves to null once it is freed.
    template <class T = Component> Handle<T> Self() const { return Handle<T>(_handleIndex, _handleGeneration); }

    /// Starts a call by name after `delay` seconds of game time. It keeps running while the component is
    /// disabled and ends with the object. Starting a name again adds a second pending call.
    void Invoke(std::string_view name, float delay, Callback fn);
    /// Cancels every pending call of that name on this component.
    void CancelInvoke(std::string_view name);
    /// True while a call of that name is pending on this component.
    bool IsInvoking(std::string_view name) const;

    /// A waiting routine: runs `fn` after `seconds` of game time, unless the object is deactivated or destroyed first.
    void StartWait(float seconds, Callback fn);
    /// Ends every waiting routine of this component.
    void StopAllRoutines();

    /// The registered type record, or null for types that were never registered (test spies).
    const ComponentType* Type() const { return _type; }
    /// True once the engine has freed the component or marked it for destruction.
    bool IsDestroying() const { return _destroyPending; }

private:
    friend class GameObject;
    friend class World;

    GameObject* _object = nullptr;
    const ComponentType* _type = nullptr;
    std::unique_ptr<Component> (*_cloner)(const Component&) = nullptr;
    uint32_t _handleIndex = 0;
    uint32_t _handleGeneration = 0;
    uint32_t _hooks = 0;
    int32_t _frameSlot = -1;
    int32_t _physicsSlot = -1;
    bool _enabledSelf = true;
    bool _live = false;
    bool _created = false;
    bool _started = false;
    bool _startPending = false;
    bool _destroyPending = false;
    // Bumped when the object leaves the active hierarchy, ending the waiting routines started before.
    uint32_t _routineEpoch = 0;
};

/// Copies a component of dynamic type T (designer data only); null for types that cannot be copied.
template <class T> std::unique_ptr<Component> CloneComponentOf(const Component& c)
{
    if constexpr (std::is_copy_constructible_v<T>)
    {
        return std::make_unique<T>(static_cast<const T&>(c));
    }
    else
    {
        return nullptr;
    }
}

/// The hook lists a component type T joins, found at compile time by comparing T's overrides with the base's.
template <class T> constexpr uint32_t HookMaskOf()
{
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>)
    {
        mask |= kHookFirstFrame;
    }
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>)
    {
        mask |= kHookFrame;
    }
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
    {
        mask |= kHookPhysicsStep;
    }
    return mask;
}

} // namespace platform
