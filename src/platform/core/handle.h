#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform
{

class Component;
class GameObject;

/// Process-wide table of generation-checked slots behind every Handle. Objects and components take a slot when
/// they are made and free it when they are freed; a freed slot's generation moves on, so old handles resolve to null.
class HandleTable
{
public:
    /// Takes a slot for `ptr`; returns its index (never 0). Main thread only.
    static uint32_t Alloc(void* ptr, uint32_t& generation);
    /// Frees a slot; every handle to it resolves to null from now on.
    static void Free(uint32_t index);
    /// The pointer behind (index, generation), or null when the slot was freed or reused.
    static void* Resolve(uint32_t index, uint32_t generation)
    {
        if (index == 0 || index >= _slots.size())
        {
            return nullptr;
        }
        const Slot& s = _slots[index];
        return s.generation == generation ? s.ptr : nullptr;
    }

private:
    struct Slot
    {
        void* ptr;
        uint32_t generation;
        uint32_t nextFree;
    };
    // Slot 0 stays unused so that the all-zero handle is null.
    static inline std::vector<Slot> _slots{Slot{nullptr, 1, 0}};
    static inline uint32_t _freeHead = 0;
};

/// A reference that can outlive what it names. All-zero is null; resolving a stale handle yields null.
/// T is GameObject or a Component type.
template <class T> class Handle
{
public:
    Handle() = default;
    Handle(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}

    /// The live object, or null when it is gone (or the handle is null).
    T* Get() const
    {
        void* p = HandleTable::Resolve(_index, _generation);
        if constexpr (std::is_same_v<T, GameObject>)
        {
            return static_cast<GameObject*>(p);
        }
        else
        {
            return static_cast<T*>(static_cast<Component*>(p));
        }
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return _index == 0; }
    uint32_t Index() const { return _index; }
    uint32_t Generation() const { return _generation; }
    /// A 64-bit key identifying what the handle names; stable for the lifetime of the target.
    uint64_t Key() const { return (uint64_t(_generation) << 32) | _index; }

    /// Re-types a component handle; the caller knows the dynamic type (checked by whoever made it).
    template <class U> Handle<U> As() const { return Handle<U>(_index, _generation); }

    friend bool operator==(const Handle& a, const Handle& b) = default;

private:
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

using ObjectRef = Handle<GameObject>;

} // namespace platform
