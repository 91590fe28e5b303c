#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{

/// Position, rotation and scale of an object relative to its parent, with the world pose derived on demand and
/// cached until the object or an ancestor moves.
class Transform
{
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}

    GameObject& Object() const { return *_owner; }
    /// The parent's transform, or null at the root.
    Transform* Parent() const;

    Vec3 LocalPosition() const { return _localPosition; }
    Quat LocalRotation() const { return _localRotation; }
    Vec3 LocalScale() const { return _localScale; }
    /// Local rotation as Euler degrees (see EulerDegrees).
    Vec3 LocalEulerAngles() const { return ToEulerDegrees(_localRotation); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    /// World position.
    Vec3 Position() const { return Vec3(LocalToWorld()[3]); }
    /// World rotation (the product of the rotations up the chain; scale is not folded in).
    Quat Rotation() const;
    Vec3 EulerAngles() const { return ToEulerDegrees(Rotation()); }
    /// Scale of the whole chain, per axis (exact without rotated non-uniform scale).
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }
    /// Turns the object so that its forward axis points along `forward`.
    void SetForward(const Vec3& forward) { SetRotation(LookRotation(forward)); }
    /// Turns the object to face a world point.
    void LookAt(const Vec3& worldPoint, const Vec3& up = kUp)
    {
        SetRotation(LookRotation(worldPoint - Position(), up));
    }

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(const Vec3& world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    int ChildCount() const;
    Transform& Child(int index) const;

    /// Bumped whenever the world pose may have changed; colliders and renderers compare it to skip work.
    uint32_t Version() const { return _version; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();

    GameObject* _owner;
    Vec3 _localPosition{0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1};
    mutable Mat4 _world{1};
    mutable bool _dirty = true;
    uint32_t _version = 1;
};

/// A scene object: name, tag, layer, active flag, a transform, a parent and children, and components.
/// The world owns objects; everyone else holds ObjectRef handles.
class GameObject
{
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& GetWorld() const { return *_world; }
    ObjectRef Ref() const { return ObjectRef(_handleIndex, _handleGeneration); }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    /// Physics layer, 0..31.
    int Layer() const { return _layer; }
    /// Moves the object to another layer; the world's services (the collision world) hear of it at once.
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    /// Active, and every ancestor active too.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Activates or deactivates; enable/disable hooks run at once over the subtree whose state changes.
    void SetActive(bool active);

    Transform& Xform() { return _transform; }
    const Transform& Xform() const { return _transform; }

    GameObject* Parent() const { return _parent; }
    const std::vector<GameObject*>& Children() const { return _children; }
    /// Re-parents (null: the scene root). With `keepWorldPose` the world pose is kept, else the local one.
    void SetParent(GameObject* parent, bool keepWorldPose = true);
    /// Path from the root, "/Root/Child/Grandchild".
    std::string Path() const;
    /// A descendant by relative path "Child/Grandchild", or null.
    GameObject* FindChild(std::string_view relativePath) const;

    /// Adds a component; on an active object its OnCreated and (if enabled) OnEnabled run before this returns.
    template <class T, class... Args> T& AddComponent(Args&&... args);
    /// Adds an already-built component (the scene loader's path). `type` may be null.
    Component& AddComponent(std::unique_ptr<Component> component, uint32_t hooks, const ComponentType* type,
                            std::unique_ptr<Component> (*cloner)(const Component&));

    /// The first component of type T on this object (disabled ones included), or null.
    template <class T> T* GetComponent() const;
    /// The first T on this object or a descendant, depth first; inactive descendants only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    /// The first T on this object or an ancestor.
    template <class T> T* GetComponentInParent() const;
    /// Every T on this object and its descendants, depth first, appended to `out`.
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// True once Destroy was called on it (it is freed at the end of the frame).
    bool IsDestroying() const { return _destroyPending; }
    /// Survives scene loads (only meaningful on a root object).
    bool Persistent() const { return _persistent; }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    void UpdateActiveInHierarchy(bool parentActive);

    World* _world;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _persistent = false;
    bool _destroyPending = false;
    bool _isAsset = false;
    Transform _transform{*this};
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    uint32_t _handleIndex = 0;
    uint32_t _handleGeneration = 0;
    int32_t _worldSlot = -1;
};

inline Transform& Component::Xform() const { return _object->Xform(); }

template <class T, class... Args> T& GameObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T&>(
        AddComponent(std::make_unique<T>(std::forward<Args>(args)...), HookMaskOf<T>(), nullptr, &CloneComponentOf<T>));
}

template <class T> T* GameObject::GetComponent() const
{
    for (const auto& c : _components)
    {
        if (auto* t = dynamic_cast<T*>(c.get()))
        {
            if (!c->IsDestroying())
            {
                return t;
            }
        }
    }
    return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !_activeInHierarchy)
    {
        return nullptr;
    }
    if (T* t = GetComponent<T>())
    {
        return t;
    }
    for (GameObject* child : _children)
    {
        if (T* t = child->GetComponentInChildren<T>(includeInactive))
        {
            return t;
        }
    }
    return nullptr;
}

template <class T> T* GameObject::GetComponentInParent() const
{
    for (const GameObject* o = this; o; o = o->_parent)
    {
        if (T* t = o->GetComponent<T>())
        {
            return t;
        }
    }
    return nullptr;
}

template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !_activeInHierarchy)
    {
        return;
    }
    for (const auto& c : _components)
    {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
        {
            out.push_back(t);
        }
    }
    for (GameObject* child : _children)
    {
        child->GetComponentsInChildren(out, includeInactive);
    }
}

} // namespace platform
