/*
 * Stores a callable of a type known only at construction inside a fixed buffer. The constructor
 * builds it in the buffer and points `_ops` at a table of functions for that type; calling,
 * copying, moving and destroying then go through the table. A null `_ops` means empty, and it is
 * set only while the buffer holds a live object.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace platform
{

template <class Signature, std::size_t Capacity = 48> class InplaceFunction;

/// A callable stored inside the object, never on the heap: callbacks of tweens, waits and delayed calls are made
/// every frame, so they must not allocate. A callable larger than Capacity fails to compile.
template <class R, class... Args, std::size_t Capacity> class InplaceFunction<R(Args...), Capacity>
{
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    // The constraint keeps this template from taking a non-const InplaceFunction, which would wrap
    // it in itself where a copy is meant.
    template <class F, class D = std::decay_t<F>, class = std::enable_if_t<!std::is_same_v<D, InplaceFunction>>>
    InplaceFunction(F&& f)
    {
        static_assert(sizeof(D) <= Capacity, "callback captures too much for an in-place function");
        static_assert(alignof(D) <= alignof(std::max_align_t), "callback is over-aligned");
        ::new (static_cast<void*>(_storage)) D(std::forward<F>(f));
        _ops = &OpsFor<D>;
    }

    InplaceFunction(const InplaceFunction& other)
    {
        if (other._ops)
        {
            other._ops->copy(_storage, other._storage);
            _ops = other._ops;
        }
    }
    // Being noexcept, this ends the program if the stored callable's move throws.
    InplaceFunction(InplaceFunction&& other) noexcept
    {
        if (other._ops)
        {
            other._ops->move(_storage, other._storage);
            _ops = other._ops;
            // A moved-from callable is still an object to destroy; Reset does that and leaves the
            // source empty.
            other.Reset();
        }
    }
    InplaceFunction& operator=(const InplaceFunction& other)
    {
        // Without this test, self-assignment would destroy the callable before copying from it.
        if (this != &other)
        {
            Reset();
            if (other._ops)
            {
                other._ops->copy(_storage, other._storage);
                // Set after the copy, so if copying throws, this object is empty and its
                // destructor touches nothing.
                _ops = other._ops;
            }
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            if (other._ops)
            {
                other._ops->move(_storage, other._storage);
                _ops = other._ops;
                other.Reset();
            }
        }
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    void Reset()
    {
        if (_ops)
        {
            _ops->destroy(_storage);
            _ops = nullptr;
        }
    }
    explicit operator bool() const { return _ops != nullptr; }
    R operator()(Args... args) const
    {
        // Must not be called when empty, as `_ops` is null then. The cast lets a mutable callable
        // change its captures through a const wrapper.
        return _ops->call(const_cast<unsigned char*>(_storage), std::forward<Args>(args)...);
    }

private:
    struct Ops
    {
        R (*call)(void*, Args&&...);
        void (*copy)(void*, const void*);
        void (*move)(void*, void*);
        void (*destroy)(void*);
    };
    // One constant table per callable type, shared by every wrapper holding that type.
    template <class D>
    static constexpr Ops OpsFor{
        [](void* s, Args&&... a) -> R { return (*static_cast<D*>(s))(std::forward<Args>(a)...); },
        [](void* d, const void* s) { ::new (d) D(*static_cast<const D*>(s)); },
        [](void* d, void* s) { ::new (d) D(std::move(*static_cast<D*>(s))); },
        [](void* s) { static_cast<D*>(s)->~D(); },
    };

    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

/// The engine's parameterless callback.
using Callback = InplaceFunction<void()>;

} // namespace platform
