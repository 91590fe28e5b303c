#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform
{

/// The longest start of `text` no longer than `maxBytes` that does not end inside a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

/// `text` for a message: whole when it has at most `maxBytes` bytes, else its start (cut where a character ends)
/// and "...", `maxBytes` bytes in all.
std::string Shortened(std::string_view text, size_t maxBytes = 60);

} // namespace platform
