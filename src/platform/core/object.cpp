/*
 * Keeps a tree of scene objects consistent as they move, switch on or off and change parents.
 * World poses are pulled: setters only mark the subtree dirty, and LocalToWorld rebuilds matrices
 * on the next read. Active state is pushed: the cached flag is rewritten down the subtree first,
 * and the world's Reconcile is called after that if the flag changed. Objects take a handle on
 * construction and components when they are added, and their destructors give it back.
 */
#include "platform/core/object.h"

#include "platform/core/world.h"

#include <algorithm>

namespace platform
{

Component::~Component()
{
    if (_handleIndex != 0)
    {
        HandleTable::Free(_handleIndex);
    }
}

World& Component::GetWorld() const { return _object->GetWorld(); }

Transform* Transform::Parent() const { return _owner->_parent ? &_owner->_parent->_transform : nullptr; }

void Transform::MarkDirty()
{
    // Children cache their world pose from ours, so a move invalidates the whole subtree; the version tells
    // colliders and renderers below that their pose changed.
    _dirty = true;
    ++_version;
    for (GameObject* child : _owner->_children)
    {
        child->_transform.MarkDirty();
    }
}

void Transform::SetLocalPosition(const Vec3& p)
{
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q)
{
    _localRotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s)
{
    _localScale = s;
    MarkDirty();
}

const Mat4& Transform::LocalToWorld() const
{
    if (_dirty)
    {
        Mat4 local = glm::mat4_cast(_localRotation);
        // Scaling the rotation's columns makes a point scale first, then rotate, then move: with
        // scale 2, no rotation and position (5,0,0), local (1,0,0) lands on (7,0,0).
        local[0] *= _localScale.x;
        local[1] *= _localScale.y;
        local[2] *= _localScale.z;
        local[3] = Vec4(_localPosition, 1);
        const Transform* parent = Parent();
        // The recursion refreshes stale ancestors before their matrices are used.
        _world = parent ? parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _world;
}

Quat Transform::Rotation() const
{
    Quat q = _localRotation;
    for (const Transform* p = Parent(); p; p = p->Parent())
    {
        q = p->_localRotation * q;
    }
    return q;
}

Vec3 Transform::LossyScale() const
{
    Vec3 s = _localScale;
    for (const Transform* p = Parent(); p; p = p->Parent())
    {
        s *= p->_localScale;
    }
    return s;
}

void Transform::SetPosition(const Vec3& world)
{
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quat& world)
{
    const Transform* parent = Parent();
    // Solves parent * local = world for the local rotation.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q)
{
    SetPosition(p);
    SetRotation(q);
}

int Transform::ChildCount() const { return static_cast<int>(_owner->_children.size()); }

// Throws std::out_of_range for a bad index; a negative one becomes a huge size_t and fails the
// same check.
Transform& Transform::Child(int index) const { return _owner->_children.at(static_cast<size_t>(index))->_transform; }

GameObject::GameObject(World& world, std::string name) : _world(&world), _name(std::move(name))
{
    _handleIndex = HandleTable::Alloc(this, _handleGeneration);
}

GameObject::~GameObject() { HandleTable::Free(_handleIndex); }

void GameObject::SetLayer(int layer)
{
    if (layer == _layer)
    {
        return;
    }
    _layer = layer;
    // Queries filter on a copy of the layer kept beside the broadphase entry; this keeps that copy exact.
    for (size_t i = 0; i < _world->_serviceOrder.size(); ++i)
    {
        _world->_serviceOrder[i]->OnLayerChanged(*this);
    }
}

void GameObject::UpdateActiveInHierarchy(bool parentActive)
{
    const bool now = parentActive && _activeSelf;
    // Descendants depend on this object only through this flag, so if it stays the same the
    // subtree needs no visit.
    if (now == _activeInHierarchy)
    {
        return;
    }
    _activeInHierarchy = now;
    if (!now)
    {
        for (auto& c : _components)
        {
            ++c->_routineEpoch;
        }
    }
    for (GameObject* child : _children)
    {
        child->UpdateActiveInHierarchy(now);
    }
}

void GameObject::SetActive(bool active)
{
    if (active == _activeSelf)
    {
        return;
    }
    _activeSelf = active;
    // A root counts as having an active parent unless it is an asset, which therefore stays
    // inactive in the hierarchy whatever its own flag says.
    const bool parentActive = _parent ? _parent->_activeInHierarchy : !_isAsset;
    const bool before = _activeInHierarchy;
    UpdateActiveInHierarchy(parentActive);
    if (before != _activeInHierarchy)
    {
        _world->Reconcile(*this);
    }
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPose)
{
    if (parent == _parent)
    {
        return;
    }
    for (GameObject* p = parent; p; p = p->_parent)
    {
        // Parenting under one's own descendant would make a cycle.
        if (p == this)
        {
            return;
        }
    }
    // The world pose must be read before the links change, because all three calls walk the
    // current parent chain.
    const Vec3 worldPos = _transform.Position();
    const Quat worldRot = _transform.Rotation();
    const Vec3 worldScale = _transform.LossyScale();

    auto& roots = _world->_roots;
    if (_parent)
    {
        auto& siblings = _parent->_children;
        // Relies on a parented object being listed among its parent's children; a root may be
        // absent from the root list, hence the check in the other branch.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    else
    {
        auto it = std::find(roots.begin(), roots.end(), this);
        if (it != roots.end())
        {
            roots.erase(it);
        }
    }
    _parent = parent;
    if (parent)
    {
        parent->_children.push_back(this);
        _persistent = false;
    }
    else
    {
        roots.push_back(this);
    }
    _transform.MarkDirty();
    if (keepWorldPose)
    {
        _transform.SetPosition(worldPos);
        _transform.SetRotation(worldRot);
        const Vec3 parentScale = parent ? parent->_transform.LossyScale() : Vec3(1);
        // Divides by the parent's size per axis and restores its sign: world scale 6 under parent
        // scale -2 gives 6 / 2 * -1 = -3. A zero parent axis gives 0 instead of a division by
        // zero.
        _transform.SetLocalScale(worldScale / glm::max(glm::abs(parentScale), Vec3(1e-9f)) * glm::sign(parentScale));
    }

    const bool before = _activeInHierarchy;
    UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : !_isAsset);
    if (before != _activeInHierarchy)
    {
        _world->Reconcile(*this);
    }
}

std::string GameObject::Path() const
{
    std::string path = _parent ? _parent->Path() : std::string();
    path += '/';
    path += _name;
    return path;
}

GameObject* GameObject::FindChild(std::string_view relativePath) const
{
    const GameObject* at = this;
    // Each pass consumes one name: "A/B" looks for "A", then "B". Only the first matching child is
    // followed, with no backtracking to a later sibling of the same name. An empty path returns
    // this object.
    while (!relativePath.empty() && at)
    {
        const size_t slash = relativePath.find('/');
        const std::string_view part = relativePath.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* child : at->_children)
        {
            if (child->_name == part && !child->_destroyPending)
            {
                next = child;
                break;
            }
        }
        at = next;
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, uint32_t hooks, const ComponentType* type,
                                    std::unique_ptr<Component> (*cloner)(const Component&))
{
    // The reference outlives the move below, since the vector takes over the pointer and the
    // component itself stays put.
    Component& c = *component;
    c._object = this;
    c._hooks = hooks;
    c._type = type;
    c._cloner = cloner;
    c._handleIndex = HandleTable::Alloc(&c, c._handleGeneration);
    _components.push_back(std::move(component));
    // Comes last so that the component already has its owner, hooks and handle and is in the list.
    _world->Reconcile(c);
    return c;
}

} // namespace platform
