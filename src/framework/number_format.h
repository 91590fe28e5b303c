#pragma once

#include <string>
#include <string_view>

namespace game
{

/// Formats `value` with a standard numeric format: "F<n>" fixed-point with n decimals, "N<n>" the same with ','
/// between groups of thousands ('.' is the decimal separator; n defaults to 2, at most 20). Rounds half away from
/// zero on the exact value (1.25 with "F1" gives "1.3"). NaN gives "NaN", infinities "Infinity"/"-Infinity". An
/// unknown format falls back to "F2".
std::string FormatNumber(double value, std::string_view format);

} // namespace game
