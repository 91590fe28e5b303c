#include "platform/core/assert.h"
#include "platform/core/input.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

#include <algorithm>

// The lifecycle: bringing components to the state their flags ask for, the hook lists that state decides, hook
// batches, and the frame loop that walks the lists.

namespace platform
{

void Component::SetEnabled(bool enabled)
{
    if (_enabledSelf == enabled)
    {
        return;
    }
    _enabledSelf = enabled;
    _object->GetWorld().Reconcile(*this);
}

void World::Reconcile(GameObject& object)
{
    if (_hookBatch > 0)
    {
        _batchObjects.push_back(object.Ref());
        return;
    }
    VisitSubtree(object,
                 [this](GameObject& o)
                 {
                     for (size_t i = 0; i < o._components.size(); ++i)
                     {
                         Reconcile(*o._components[i]);
                     }
                 });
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
            Join(_frameList, c);
        }
        if (c._hooks & kHookPhysicsStep)
        {
            Join(_physicsList, c);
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
    Leave(_frameList, c);
    Leave(_physicsList, c);
    c.OnDisabled();
}

void World::EndHookBatch()
{
    PLATFORM_ASSERT(_hookBatch > 0, "hook batch closed that was never opened");
    if (_hookBatch == 0)
    {
        return;
    }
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

// Hook lists

void World::Join(HookList& list, Component& c)
{
    c.*list.slot = static_cast<int32_t>(list.components.size());
    list.components.push_back(&c);
}

void World::Leave(HookList& list, Component& c)
{
    int32_t& slot = c.*list.slot;
    if (slot >= 0)
    {
        // Never erase here: the list may be mid-walk. Compact() closes the holes in order.
        list.components[static_cast<size_t>(slot)] = nullptr;
        slot = -1;
        list.dirty = true;
    }
}

void World::Compact(HookList& list)
{
    if (!list.dirty)
    {
        return;
    }
    size_t out = 0;
    for (Component* c : list.components)
    {
        if (c)
        {
            c->*list.slot = static_cast<int32_t>(out);
            list.components[out++] = c;
        }
    }
    list.components.resize(out);
    list.dirty = false;
}

template <class Hook> void World::Walk(HookList& list, Hook hook)
{
    Compact(list);
    // Components that go live during the walk join past `n`: they run from the next walk.
    const size_t n = list.components.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (Component* c = list.components[i])
        {
            hook(*c);
        }
    }
    Compact(list);
}

// Frame loop

void World::Step(float realDelta)
{
    PLATFORM_ASSERT(_hookBatch == 0, "frame stepped inside a hook batch: its hooks would be held back for ever");
    const float unscaled = std::clamp(realDelta, 0.0f, _clock.maxDeltaTime);
    _clock.unscaledDeltaTime = unscaled;
    _clock.deltaTime = unscaled * _clock.timeScale;
    _clock.time += _clock.deltaTime;
    _clock.realtime += unscaled;
    // Every hook from here on runs at the frame's new time: a tween one of them makes must not also be handed the
    // frame it was made in, or it ends a frame early. (Delayed calls and waits are due at a clock time instead.)
    _tweens->OpenFrame();

    // Scripted input runs on unscaled time, so a script can still press the buttons of a frozen game.
    _input->BeginFrame(_clock.realtime);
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

    Walk(_frameList, [](Component& c) { c.OnFrame(); });
    _tweens->Advance(_clock.deltaTime, unscaled);
    AdvancePending();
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
                Join(_frameList, *c);
            }
            if ((c->_hooks & kHookPhysicsStep) && c->_physicsSlot < 0)
            {
                Join(_physicsList, *c);
            }
        }
    }
    _startWork.clear();
}

void World::RunPhysicsStep()
{
    Walk(_physicsList, [](Component& c) { c.OnPhysicsStep(); });
    for (size_t i = 0; i < _serviceOrder.size(); ++i)
    {
        _serviceOrder[i]->OnPhysicsStep(_clock.fixedDeltaTime);
    }
}

} // namespace platform
