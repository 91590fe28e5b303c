#pragma once

// The recording backends' bounded note history, shared by the audio system and haptics.

#include <cstddef>
#include <vector>

namespace platform
{

/// Makes room for one more note in a history kept to `limit` notes: when it is full, the older half goes. The
/// vector keeps its capacity, so a full history takes notes without allocating.
template <class T> void KeepRoom(std::vector<T>& history, size_t limit)
{
    if (history.size() >= limit)
    {
        history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(limit / 2));
    }
}

} // namespace platform
