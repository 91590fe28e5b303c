#include "platform/core/handle.h"

namespace platform
{

uint32_t HandleTable::Alloc(void* ptr, uint32_t& generation)
{
    uint32_t index = _freeHead;
    if (index != 0)
    {
        _freeHead = _slots[index].nextFree;
    }
    else
    {
        index = static_cast<uint32_t>(_slots.size());
        _slots.push_back(Slot{nullptr, 1, 0});
    }
    _slots[index].ptr = ptr;
    generation = _slots[index].generation;
    return index;
}

void HandleTable::Free(uint32_t index)
{
    Slot& s = _slots[index];
    s.ptr = nullptr;
    // Zero is the null generation; skip it on wrap so a reused slot never matches a null handle.
    if (++s.generation == 0)
    {
        s.generation = 1;
    }
    s.nextFree = _freeHead;
    _freeHead = index;
}

} // namespace platform
