/*
 * Replaces the global new and delete operators so that allocations can be counted. The new
 * operators go through the helpers below, which add to one process-wide counter, and the delete
 * operators hand the memory to free, which accepts blocks from both malloc and posix_memalign. The
 * counter only grows; callers compare two readings.
 */
#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The tests and benchmarks that prove a steady frame allocates nothing count through here. Relaxed counting is
// enough: audio and worker threads may allocate too, and only the game thread's totals are read.
namespace
{
// Constant-initialised, so it is ready for allocations made by other files' static constructors.
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size)
{
    // Counted before the attempt, so a failed allocation counts too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure; a zero size therefore asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    void* p = nullptr;
    // posix_memalign refuses alignments below a pointer's size, so 4 becomes 8 on a 64-bit host.
    if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) != 0)
    {
        throw std::bad_alloc();
    }
    return p;
}

// Nothrow callers expect null on failure, so the exception must end here.
void* AllocateNoThrow(std::size_t size) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

long alloc_counter::Count() { return g_allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
