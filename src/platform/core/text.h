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

/// Reads `text` whole as a decimal number ("12", "-0.5", "2.5e-3"); false for anything else (spaces, hex,
/// "inf", "nan") and for values beyond a double's range. Values too small for a double read as 0.
bool ParseDecimal(std::string_view text, double& out);

} // namespace platform
