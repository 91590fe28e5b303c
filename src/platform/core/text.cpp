#include "platform/core/text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace platform
{

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
    {
        return text;
    }
    size_t cut = maxBytes;
    // Continuation bytes are 10xxxxxx; a character is at most four bytes, so three steps back find its start.
    for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step)
    {
        --cut;
    }
    return text.substr(0, cut);
}

std::string Shortened(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
    {
        return std::string(text);
    }
    return std::string(Utf8Prefix(text, maxBytes > 3 ? maxBytes - 3 : 0)) + "...";
}

bool ParseDecimal(std::string_view text, double& out)
{
    size_t i = 0;
    const auto digits = [&]
    {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        ++i;
    }
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
    {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        {
            ++i;
        }
        if (digits() == 0)
        {
            return false;
        }
    }
    if (i != text.size())
    {
        return false;
    }
    // The shape is checked above, so strtod reads exactly this text. It follows LC_NUMERIC, which the game never
    // changes from "C"; floating-point from_chars is missing from the browser build's library.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(value))
    {
        return false;
    }
    out = value;
    return true;
}

} // namespace platform
