#include "platform/core/internal/json_text.h"

#include <fmt/format.h>

namespace platform
{

namespace
{

using json = nlohmann::json;

// Sees only the first syntax error: where it is and the library's words for it.
class ErrorFinder final : public nlohmann::json_sax<json>
{
public:
    size_t position = 0;
    std::string token;
    std::string message;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string& lastRead, const nlohmann::detail::exception& e) override
    {
        position = at;
        token = lastRead;
        message = e.what();
        return false;
    }
};

// The library's message without its prefix and without the text it last read: that is the file's own bytes, of
// any length and not always UTF-8, and the line and column already point at it. The words around it are the
// library's own.
std::string Reason(const std::string& message, const std::string& token)
{
    const size_t dash = message.find(" - ");
    if (dash == std::string::npos)
    {
        return "syntax error";
    }
    const size_t colon = message.rfind(": ", dash);
    const size_t start = colon == std::string::npos ? 0 : colon + 2;
    const std::string lastRead = "; last read: '" + token + "'";
    const size_t at = message.find(lastRead, dash);
    if (at == std::string::npos)
    {
        return message.substr(start);
    }
    return message.substr(start, at - start) + message.substr(at + lastRead.size());
}

} // namespace

json ParseJson(std::string_view text, std::string& error)
{
    json j = json::parse(text, nullptr, false);
    if (!j.is_discarded())
    {
        return j;
    }
    ErrorFinder finder;
    json::sax_parse(text, &finder);
    // The position counts the bytes read, the offending one included.
    const size_t at = std::min(finder.position > 0 ? finder.position - 1 : 0, text.size());
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < at; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
        else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
        {
            ++column;
        }
    }
    error = fmt::format("at line {}, column {}: {}", line, column, Reason(finder.message, finder.token));
    return j;
}

std::string QuoteJson(std::string_view text)
{
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace platform
