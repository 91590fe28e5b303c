#pragma once

#include "framework/world_session.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace game
{

/// Logs the warning of a look-up made while the application shuts down.
void LogSingletonDestroyed(std::string_view typeName);

/// Base of the single-instance scene managers. T is the concrete manager; it names itself with
/// `static constexpr std::string_view kTypeName = "EX_GameManager";` (the name its created object carries).
template <class T> class Singleton : public platform::Component
{
public:
    /// The one T: the cached one while it lives, else the first T on an active object of the loaded scenes, else a
    /// new object "<T> (Singleton)" holding a T, marked to survive scene loads. One found in a scene is not made
    /// persistent, so it is looked up again after a load. Null, with a warning in the log, once the application
    /// is quitting. Main thread only; null when no world exists.
    static T* Instance();

    /// The application is quitting: every later look-up of T returns null.
    void OnAppQuit() override
    {
        SyncWorld();
        m_ShuttingDown = true;
    }

private:
    // Static state outlives a world; a new world starts it afresh (tests make many worlds in one process).
    static void SyncWorld()
    {
        const uint64_t serial = WorldSession::CurrentSerial();
        if (serial != m_World)
        {
            m_World = serial;
            m_Instance = {};
            m_ShuttingDown = false;
        }
    }

    static inline platform::Handle<T> m_Instance;
    static inline bool m_ShuttingDown = false;
    static inline uint64_t m_World = 0;
};

template <class T> T* Singleton<T>::Instance()
{
    platform::World* world = platform::World::CurrentOrNull();
    if (!world)
    {
        return nullptr;
    }
    SyncWorld();
    // A world being torn down is quitting too: a look-up from a disable hook must not build a new manager.
    if (m_ShuttingDown || world->Quitting())
    {
        LogSingletonDestroyed(T::kTypeName);
        return nullptr;
    }
    T* instance = m_Instance.Get();
    if (!instance)
    {
        instance = world->FindObjectOfType<T>();
        m_Instance = instance ? instance->template Self<T>() : platform::Handle<T>{};
    }
    if (!instance)
    {
        platform::GameObject& object = world->CreateObject(std::string(T::kTypeName) + " (Singleton)");
        instance = &object.AddComponent<T>();
        m_Instance = instance->template Self<T>();
        world->MarkPersistent(object);
    }
    return instance;
}

} // namespace game
