#pragma once

#include "platform/core/component.h"
#include "platform/core/function.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace game
{

/// Names one subscription made with a plain callback; the zero ticket names none.
struct ListenerTicket
{
    uint64_t value = 0;
};

/// A parameterless multicast event. Callbacks run synchronously inside Raise, in the order they were added.
/// A callback removed during a raise is not called by it if it had not run yet; one added during a raise first
/// runs at the next raise. Raising allocates nothing. Main thread only.
class BusEvent
{
public:
    /// `name` is what the trace calls the event; it must outlive the event (the sixteen pass literals).
    explicit BusEvent(std::string_view name) : _name(name) {}
    BusEvent(const BusEvent&) = delete;
    BusEvent& operator=(const BusEvent&) = delete;

    /// Adds `listener`'s `method`. Call from OnEnabled and pair with Unsubscribe(listener, method) in OnDisabled.
    /// The listener is held by handle: one freed without unsubscribing is skipped, never called.
    /// `method` may be a base class's.
    template <class T, class C> void Subscribe(T* listener, void (C::*method)());
    /// Removes the most recent subscription of that listener and method; nothing when there is none.
    template <class T, class C> void Unsubscribe(T* listener, void (C::*method)());
    /// Adds a plain callback; keep the ticket to remove it.
    ListenerTicket Subscribe(platform::Callback fn);
    /// Removes the plain callback of `ticket`; nothing for the zero ticket or one already removed.
    void Unsubscribe(ListenerTicket ticket);

    /// Calls every callback (traced as an event of this name). A raise that nobody hears does nothing else.
    void Raise();
    /// Drops every subscription (the world ended).
    void Clear();
    /// Subscriptions that are still in place.
    int ListenerCount() const { return _count; }
    /// The name given at construction.
    std::string_view Name() const { return _name; }

private:
    using MethodBytes = std::array<unsigned char, 16>;
    struct Entry
    {
        uint64_t owner = 0;
        MethodBytes method{};
        platform::Callback fn;
        bool removed = false;
    };

    void Add(uint64_t owner, const MethodBytes& method, platform::Callback fn);
    void Remove(uint64_t owner, const MethodBytes& method);
    void Compact();

    template <class C> static MethodBytes BytesOf(void (C::*method)())
    {
        static_assert(sizeof(method) <= sizeof(MethodBytes));
        MethodBytes bytes{};
        std::memcpy(bytes.data(), &method, sizeof(method));
        return bytes;
    }

    std::string_view _name;
    std::vector<Entry> _entries;
    int _count = 0;
    int _raising = 0;
    bool _dirty = false;
};

template <class T, class C> void BusEvent::Subscribe(T* listener, void (C::*method)())
{
    static_assert(std::is_base_of_v<platform::Component, T>, "bus listeners are components");
    static_assert(std::is_base_of_v<C, T>, "the method must be the listener's");
    if (!listener)
    {
        return;
    }
    const platform::Handle<T> self = listener->template Self<T>();
    Add(self.Key(), BytesOf(method),
        [self, method]
        {
            if (T* t = self.Get())
            {
                (t->*method)();
            }
        });
}

template <class T, class C> void BusEvent::Unsubscribe(T* listener, void (C::*method)())
{
    if (listener)
    {
        Remove(listener->template Self<T>().Key(), BytesOf(method));
    }
}

/// The sixteen events through which the subsystems signal each other. Each is empty until listeners subscribe;
/// all are emptied when the world ends.
class EventManager
{
public:
    static inline BusEvent OnOxygenEmpty{"OnOxygenEmpty"};
    static inline BusEvent OnPlayerStartMove{"OnPlayerStartMove"};
    static inline BusEvent OnOreDepositDepleted{"OnOreDepositDepleted"};
    static inline BusEvent OnEnemyDead{"OnEnemyDead"};
    static inline BusEvent OnPlayerStopMove{"OnPlayerStopMove"};
    static inline BusEvent OnJetpackActive{"OnJetpackActive"};
    static inline BusEvent OnLaserActive{"OnLaserActive"};
    static inline BusEvent OnCaveDiscovered{"OnCaveDiscovered"};
    static inline BusEvent OnRoverFuelFound{"OnRoverFuelFound"};
    static inline BusEvent OnPlayerEnterBossArea{"OnPlayerEnterBossArea"};
    static inline BusEvent OnBossDead{"OnBossDead"};
    static inline BusEvent OnPlayerDead{"OnPlayerDead"};
    static inline BusEvent OnPlayerEnterDome{"OnPlayerEnterDome"};
    static inline BusEvent OnLastDomeShow{"OnLastDomeShow"};
    static inline BusEvent OnFirstDnaSell{"OnFirstDnaSell"};
    static inline BusEvent OnFirstUpgradeBuy{"OnFirstUpgradeBuy"};

    /// Empties every event. Called when a world ends.
    static void ClearAll();
};

} // namespace game
