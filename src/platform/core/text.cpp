#include "platform/core/text.h"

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

} // namespace platform
