#include "framework/event_manager.h"

#include "framework/world_session.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <algorithm>

namespace game
{

namespace
{
// Plain-callback owners count down from the top so they never meet a component handle's key.
uint64_t g_nextTicket = ~uint64_t{0};
} // namespace

void BusEvent::Add(uint64_t owner, const MethodBytes& method, platform::Callback fn)
{
    // Make sure the bus is emptied when this world ends, even if nothing else of the framework was touched.
    if (platform::World* w = platform::World::CurrentOrNull())
    {
        WorldSession::Of(*w);
    }
    Entry e;
    e.owner = owner;
    e.method = method;
    e.fn = std::move(fn);
    _entries.push_back(std::move(e));
    ++_count;
}

void BusEvent::Remove(uint64_t owner, const MethodBytes& method)
{
    for (size_t i = _entries.size(); i-- > 0;)
    {
        Entry& e = _entries[i];
        if (!e.removed && e.owner == owner && e.method == method)
        {
            e.removed = true;
            --_count;
            if (_raising > 0)
            {
                // The raise is walking this list: leave a hole and close it when the outermost raise ends.
                // The raise copied the callback before calling it, so dropping it here is safe.
                e.fn.Reset();
                _dirty = true;
            }
            else
            {
                _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }
}

ListenerTicket BusEvent::Subscribe(platform::Callback fn)
{
    const ListenerTicket ticket{g_nextTicket--};
    Add(ticket.value, MethodBytes{}, std::move(fn));
    return ticket;
}

void BusEvent::Unsubscribe(ListenerTicket ticket)
{
    if (ticket.value != 0)
    {
        Remove(ticket.value, MethodBytes{});
    }
}

void BusEvent::Raise()
{
    if (platform::World* w = platform::World::CurrentOrNull())
    {
        w->GetTrace().Event(_name);
    }
    ++_raising;
    // Callbacks added during the raise land past `n` and wait for the next one.
    const size_t n = _entries.size();
    for (size_t i = 0; i < n && i < _entries.size(); ++i)
    {
        if (_entries[i].removed)
        {
            continue;
        }
        // Copy before calling: a callback may subscribe, which can move the entries.
        const platform::Callback fn = _entries[i].fn;
        fn();
    }
    if (--_raising == 0 && _dirty)
    {
        Compact();
    }
}

void BusEvent::Compact()
{
    std::erase_if(_entries, [](const Entry& e) { return e.removed; });
    _dirty = false;
}

void BusEvent::Clear()
{
    if (_raising > 0)
    {
        for (Entry& e : _entries)
        {
            e.removed = true;
            e.fn.Reset();
        }
        _dirty = true;
    }
    else
    {
        _entries.clear();
    }
    _count = 0;
}

void EventManager::ClearAll()
{
    for (BusEvent* e :
         {&OnOxygenEmpty, &OnPlayerStartMove, &OnOreDepositDepleted, &OnEnemyDead, &OnPlayerStopMove, &OnJetpackActive,
          &OnLaserActive, &OnCaveDiscovered, &OnRoverFuelFound, &OnPlayerEnterBossArea, &OnBossDead, &OnPlayerDead,
          &OnPlayerEnterDome, &OnLastDomeShow, &OnFirstDnaSell, &OnFirstUpgradeBuy})
    {
        e->Clear();
    }
}

} // namespace game
