#include "platform/core/object.h"
#include "platform/physics/collision_world.h"
#include "platform/physics/internal/collision_grid.h"

#include <algorithm>

namespace platform
{

void CollisionWorld::OnPhysicsStep(float dt)
{
    MoveBodies(dt);
    SyncTransforms();
    FindContacts();
    Dispatch();
}

void CollisionWorld::MoveBodies(float dt)
{
    for (RigidBody* b : _bodies)
    {
        if (!b->isKinematic && b->velocity != Vec3(0))
        {
            Transform& t = b->Xform();
            t.SetPosition(t.Position() + b->velocity * dt);
        }
    }
}

bool CollisionWorld::PairAllowed(uint32_t a, uint32_t b) const
{
    const Cold& ca = _cold[a];
    const Cold& cb = _cold[b];
    if (ca.object == cb.object || (ca.body && ca.body == cb.body))
    {
        return false;
    }
    return LayersCollide(ca.layer, cb.layer);
}

void CollisionWorld::FindContacts()
{
    _newContacts.clear();
    for (uint32_t id = 0; id < _hot.size(); ++id)
    {
        const Hot& self = _hot[id];
        if (self.serial == 0 || (self.flags & kDynamic) == 0 || _cold[id].collider->IsDestroying())
        {
            continue;
        }
        const Aabb region = self.bounds;
        const bool selfTrigger = (self.flags & kTrigger) != 0;
        _grid->Visit(region,
                     [&](const CollisionGrid::Entry& e)
                     {
                         const uint32_t other = e.id;
                         const Hot& o = _hot[other];
                         // Two movers meet once, from the lower slot; a pair of solids is a collision, not a contact.
                         if (other == id || ((o.flags & kDynamic) && other < id) ||
                             (!selfTrigger && !(o.flags & kTrigger)))
                         {
                             return;
                         }
                         if (!PairAllowed(id, other) || _cold[other].collider->IsDestroying() ||
                             !ShapesOverlap(_shapes[id], _shapes[other]))
                         {
                             return;
                         }
                         const uint32_t lo = std::min(id, other);
                         const uint32_t hi = std::max(id, other);
                         _newContacts.push_back({(uint64_t(lo) << 32) | hi, _hot[lo].serial, _hot[hi].serial});
                     });
    }
    std::sort(_newContacts.begin(), _newContacts.end(),
              [](const Contact& x, const Contact& y) { return x.key < y.key; });

    // Merge the sorted lists of the last step and this one into events, in pair order.
    _events.clear();
    size_t i = 0;
    size_t j = 0;
    auto split = [](uint64_t key, uint32_t& a, uint32_t& b)
    {
        a = static_cast<uint32_t>(key >> 32);
        b = static_cast<uint32_t>(key & 0xFFFFFFFFu);
    };
    auto stillThere = [&](const Contact& c)
    {
        uint32_t a = 0;
        uint32_t b = 0;
        split(c.key, a, b);
        return Alive(a, c.serialA) && Alive(b, c.serialB) && !_cold[a].collider->IsDestroying() &&
               !_cold[b].collider->IsDestroying();
    };
    auto emit = [&](EventKind kind, const Contact& c)
    {
        uint32_t a = 0;
        uint32_t b = 0;
        split(c.key, a, b);
        _events.push_back({kind, a, c.serialA, b, c.serialB});
    };
    while (i < _contacts.size() || j < _newContacts.size())
    {
        if (j == _newContacts.size() || (i < _contacts.size() && _contacts[i].key < _newContacts[j].key))
        {
            // Gone this step. Only a pair whose both colliders are still the ones that met reports leaving: one
            // that was disabled, re-enabled or destroyed in between ends without a word.
            if (stillThere(_contacts[i]))
            {
                emit(EventKind::Left, _contacts[i]);
            }
            ++i;
        }
        else if (i == _contacts.size() || _newContacts[j].key < _contacts[i].key)
        {
            emit(EventKind::Entered, _newContacts[j]);
            ++j;
        }
        else
        {
            const bool same =
                _contacts[i].serialA == _newContacts[j].serialA && _contacts[i].serialB == _newContacts[j].serialB;
            emit(same ? EventKind::Stayed : EventKind::Entered, _newContacts[j]);
            ++i;
            ++j;
        }
    }
    _contacts.swap(_newContacts);
}

void CollisionWorld::Dispatch()
{
    // Callbacks may disable, enable, add or move colliders and bodies, or destroy objects. None of that touches
    // this list or the contact list: removal only frees a slot, and the serial check below skips any event whose
    // collider left (or came back as a new registration) after the event was made.
    _dispatching = true;
    for (size_t e = 0; e < _events.size(); ++e)
    {
        const Event ev = _events[e];
        if (!Alive(ev.a, ev.serialA) || !Alive(ev.b, ev.serialB))
        {
            continue;
        }
        Deliver(ev.kind, ev.a, ev.serialA, ev.b, ev.serialB);
        Deliver(ev.kind, ev.b, ev.serialB, ev.a, ev.serialA);
    }
    _dispatching = false;
    _events.clear();
}

void CollisionWorld::Deliver(EventKind kind, uint32_t self, uint32_t selfSerial, uint32_t other, uint32_t otherSerial)
{
    if (!Alive(self, selfSerial) || !Alive(other, otherSerial))
    {
        return;
    }
    const ObjectRef owner = _cold[self].object->Ref();
    // Walk by index and re-check everything before each call: a hook may add components, disable either
    // collider or unload the scene under us.
    for (size_t i = 0;; ++i)
    {
        GameObject* o = owner.Get();
        if (!o || i >= o->Components().size() || !Alive(self, selfSerial) || !Alive(other, otherSerial))
        {
            return;
        }
        Component* c = o->Components()[i].get();
        if (!c->IsActiveAndEnabled())
        {
            continue;
        }
        Collider& with = *_cold[other].collider;
        switch (kind)
        {
        case EventKind::Entered:
            c->OnTriggerEntered(with);
            break;
        case EventKind::Stayed:
            c->OnTriggerStayed(with);
            break;
        case EventKind::Left:
            c->OnTriggerLeft(with);
            break;
        }
    }
}

} // namespace platform
