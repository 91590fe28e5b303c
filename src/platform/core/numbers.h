#pragma once

#include <string_view>

namespace platform
{

/// Reads all of `text` as a decimal number: an optional '-', digits with an optional '.' and exponent, or inf,
/// infinity or nan in any case; no sign '+', spaces or hex. False, leaving `out` alone, when anything else is
/// there or the value is beyond the type's range. Rounds as the compiler reads literals, in any locale.
bool ParseNumber(std::string_view text, double& out);
bool ParseNumber(std::string_view text, float& out);

} // namespace platform
