/*
 * Parses a short format string into decimals and grouping, has the platform print the fixed-point
 * text, then inserts the commas into that text.
 */
#include "framework/number_format.h"

#include "platform/core/locale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game
{

namespace
{

struct FormatPattern
{
    int decimals = 2;
    bool groups = false;
};

FormatPattern ParseFormat(std::string_view format)
{
    FormatPattern pattern;
    if (format.empty() || (format[0] != 'F' && format[0] != 'f' && format[0] != 'N' && format[0] != 'n'))
    {
        return pattern;
    }
    pattern.groups = format[0] == 'N' || format[0] == 'n';
    std::string_view digits = format.substr(1);
    if (digits.empty())
    {
        return pattern;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Trailing characters or a count outside 0..20 discard the grouping too: "N21" is treated as
    // "F2".
    if (ec != std::errc{} || end != digits.data() + digits.size() || n < 0 || n > 20)
    {
        return FormatPattern{};
    }
    pattern.decimals = n;
    return pattern;
}

} // namespace

std::string FormatNumber(double value, std::string_view format)
{
    const FormatPattern pattern = ParseFormat(format);
    std::string text = platform::FormatFixed(value, pattern.decimals, '.');
    if (pattern.groups && std::isfinite(value))
    {
        const size_t first = text.front() == '-' ? 1 : 0;
        // Works leftwards from the decimal point, or from the end when there is none: "1234567.89"
        // becomes "1234,567.89", then "1,234,567.89". Counting from `first` keeps "-123" from
        // becoming "-,123".
        for (size_t pos = std::min(text.find('.'), text.size()); pos > first + 3;)
        {
            pos -= 3;
            text.insert(pos, 1, ',');
        }
    }
    return text;
}

} // namespace game
