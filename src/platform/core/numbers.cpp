#include "platform/core/numbers.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace platform
{

namespace
{

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameLetters(std::string_view a, std::string_view lower)
{
    if (a.size() != lower.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != lower[i])
        {
            return false;
        }
    }
    return true;
}

// The grammar is checked here, so that strtod, which would also take spaces, '+', hex and partial text, only ever
// sees a plain decimal: then its answer depends on nothing but the digits.
template <class T> bool Parse(std::string_view text, T& out)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view body = text.substr(negative ? 1 : 0);
    if (SameLetters(body, "inf") || SameLetters(body, "infinity"))
    {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    if (SameLetters(body, "nan"))
    {
        out = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    size_t i = 0, digits = 0;
    for (; i < body.size() && IsDigit(body[i]); ++i, ++digits)
    {
    }
    if (i < body.size() && body[i] == '.')
    {
        for (++i; i < body.size() && IsDigit(body[i]); ++i, ++digits)
        {
        }
    }
    if (digits == 0)
    {
        return false;
    }
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E'))
    {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
        {
            ++i;
        }
        size_t exponentDigits = 0;
        for (; i < body.size() && IsDigit(body[i]); ++i, ++exponentDigits)
        {
        }
        if (exponentDigits == 0)
        {
            return false;
        }
    }
    if (i != body.size())
    {
        return false;
    }
    std::string copy(text);
    // strtod reads the decimal point of the C library's current locale; the text always has '.'.
    if (const char point = *std::localeconv()->decimal_point; point != '.' && point != '\0')
    {
        std::replace(copy.begin(), copy.end(), '.', point);
    }
    errno = 0;
    T value;
    if constexpr (std::is_same_v<T, float>)
    {
        value = std::strtof(copy.c_str(), nullptr);
    }
    else
    {
        value = std::strtod(copy.c_str(), nullptr);
    }
    // Past the largest finite value strtod says ERANGE and gives infinity; below the smallest it gives a tiny or
    // zero value, which is the nearest there is.
    if (errno == ERANGE && std::isinf(value))
    {
        return false;
    }
    out = value;
    return true;
}

} // namespace

bool ParseNumber(std::string_view text, double& out) { return Parse(text, out); }

bool ParseNumber(std::string_view text, float& out) { return Parse(text, out); }

} // namespace platform
