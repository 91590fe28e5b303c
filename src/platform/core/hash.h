#pragma once

#include <cstdint>
#include <string_view>

namespace platform
{

/// A 64-bit FNV-1a hash of `text`: the same in every run and build, so names can be compared by it (tween ids,
/// delayed calls by name). Two texts may share a hash in principle; among a game's few hundred names it is
/// vanishingly unlikely.
constexpr uint64_t HashText(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;
    for (char ch : text)
    {
        h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    }
    return h;
}

} // namespace platform
