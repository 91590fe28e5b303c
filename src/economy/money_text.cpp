#include "economy/currency_manager.h"
#include "platform/core/locale.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace game
{

namespace
{

constexpr std::array<std::string_view, 10> kSuffixes{"", "K", "M", "B", "T", "aa", "ab", "ac", "ad", "ae"};
constexpr int kLastExponent = 27;

} // namespace

std::string EX_CurrencyManager::MoneyToText(float value)
{
    if (!std::isfinite(value))
    {
        return platform::FormatFixed(static_cast<double>(value), 0);
    }
    // The scale is picked in float, as the amount is held: 10^15 as a float sits just under 10^15 as a double,
    // and must still read as 1aa.
    int p = 0;
    while (p < kLastExponent && value >= std::pow(10.0f, static_cast<float>(p + 3)))
    {
        p += 3;
    }
    if (p == 0 && !(value >= 1000))
    {
        // Whole numbers below 1000 round down, negatives away from zero (−5.5 shows −6); adding 0 turns a
        // negative zero into 0, which has no sign to show.
        return fmt::format("{:.0f}", std::floor(static_cast<double>(value)) + 0.0);
    }
    const float scaled = value / std::pow(10.0f, static_cast<float>(p));
    std::string text = platform::FormatFixed(static_cast<double>(scaled), 2);
    const size_t n = text.size();
    if (n >= 3 && text[n - 1] == '0' && text[n - 2] == '0' && (text[n - 3] == '.' || text[n - 3] == ','))
    {
        text.resize(n - 3);
    }
    text += kSuffixes[static_cast<size_t>(p / 3)];
    return text;
}

} // namespace game
