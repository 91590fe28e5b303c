#include "platform/core/hash.h"
#include "platform/core/world.h"

#include <algorithm>

// Delayed calls by name and waiting routines: each is due at a game-clock time, so it lasts its full time whichever
// hook (or none) started it. Tweens keep their own clock (tween.cpp).

namespace platform
{

void Component::Invoke(std::string_view name, float delay, Callback fn)
{
    World::Pending p;
    p.name = HashText(name);
    p.due = GetWorld().Clock().time + static_cast<double>(delay);
    p.fn = std::move(fn);
    GetWorld().Schedule(*this, std::move(p));
}

void Component::CancelInvoke(std::string_view name)
{
    const uint64_t h = HashText(name);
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
    const uint64_t h = HashText(name);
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
    World::Pending p;
    p.due = GetWorld().Clock().time + static_cast<double>(seconds);
    p.fn = std::move(fn);
    p.routine = true;
    p.epoch = _routineEpoch;
    GetWorld().Schedule(*this, std::move(p));
}

void Component::StopAllRoutines() { ++_routineEpoch; }

void World::Schedule(Component& c, Pending p)
{
    p.index = c._handleIndex;
    p.generation = c._handleGeneration;
    // Started from a callback of the walk below: it joins the list once the walk is done.
    (_walkingPending ? _pendingAdded : _pending).push_back(std::move(p));
}

void World::AdvancePending()
{
    const double now = _clock.time;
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
        if (p.due - now <= kTimeSlack)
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

} // namespace platform
