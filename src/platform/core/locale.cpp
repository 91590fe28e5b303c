#include "platform/core/locale.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>

namespace platform
{

namespace
{

struct LanguageFormat
{
    std::string_view language;
    char decimal;
    std::string_view group;
};

// Used when the locale a device names is not installed here (a test machine carries only "C"): the common
// languages whose decimal mark is a comma. Every other language writes '.' and ','.
constexpr std::array kCommaLanguages{
    LanguageFormat{"de", ',', "."}, LanguageFormat{"nl", ',', "."}, LanguageFormat{"it", ',', "."},
    LanguageFormat{"es", ',', "."}, LanguageFormat{"pt", ',', "."}, LanguageFormat{"tr", ',', "."},
    LanguageFormat{"id", ',', "."}, LanguageFormat{"da", ',', "."}, LanguageFormat{"el", ',', "."},
    LanguageFormat{"ro", ',', "."}, LanguageFormat{"hr", ',', "."}, LanguageFormat{"sl", ',', "."},
    LanguageFormat{"sr", ',', "."}, LanguageFormat{"vi", ',', "."}, LanguageFormat{"fr", ',', " "},
    LanguageFormat{"ru", ',', " "}, LanguageFormat{"uk", ',', " "}, LanguageFormat{"pl", ',', " "},
    LanguageFormat{"cs", ',', " "}, LanguageFormat{"sk", ',', " "}, LanguageFormat{"hu", ',', " "},
    LanguageFormat{"sv", ',', " "}, LanguageFormat{"fi", ',', " "}, LanguageFormat{"nb", ',', " "},
    LanguageFormat{"nn", ',', " "}, LanguageFormat{"no", ',', " "}, LanguageFormat{"bg", ',', " "},
    LanguageFormat{"lt", ',', " "}, LanguageFormat{"lv", ',', " "}, LanguageFormat{"et", ',', " "},
};

std::optional<NumberSeparators> FromCLibrary(const std::string& name)
{
    locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
    {
        return std::nullopt;
    }
    NumberSeparators s;
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    const char* group = nl_langinfo_l(THOUSEP, loc);
    // A multi-byte decimal mark cannot be one char; such locales are rare and keep '.'.
    if (radix && radix[0] && !radix[1])
    {
        s.decimal = radix[0];
    }
    if (group && group[0])
    {
        s.group = group;
    }
    freelocale(loc);
    return s;
}

std::optional<NumberSeparators> g_override;
std::optional<NumberSeparators> g_device;

std::string NonFinite(double value)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

std::string WithDecimal(std::string text)
{
    const char mark = DeviceNumberSeparators().decimal;
    if (mark != '.')
    {
        for (char& c : text)
        {
            if (c == '.')
            {
                c = mark;
            }
        }
    }
    return text;
}

} // namespace

NumberSeparators SeparatorsOfLocale(std::string_view name)
{
    const std::string full(name);
    if (full.empty() || full == "C" || full == "POSIX" || full.starts_with("C."))
    {
        return {};
    }
    if (auto s = FromCLibrary(full))
    {
        return *s;
    }
    const std::string_view language = name.substr(0, name.find_first_of("_-.@"));
    for (const LanguageFormat& f : kCommaLanguages)
    {
        if (f.language == language)
        {
            return {f.decimal, std::string(f.group)};
        }
    }
    return {};
}

const NumberSeparators& DeviceNumberSeparators()
{
    if (g_override)
    {
        return *g_override;
    }
    if (!g_device)
    {
        std::string name;
        for (const char* var : {"GAME_LOCALE", "LC_ALL", "LC_NUMERIC", "LANG"})
        {
            const char* v = std::getenv(var);
            if (v && *v)
            {
                name = v;
                break;
            }
        }
        g_device = SeparatorsOfLocale(name);
    }
    return *g_device;
}

void SetDeviceNumberSeparators(NumberSeparators separators) { g_override = std::move(separators); }

void ResetDeviceNumberSeparators()
{
    g_override.reset();
    g_device.reset();
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
    {
        return NonFinite(value);
    }
    return WithDecimal(fmt::format("{:.{}f}", value, decimals < 0 ? 0 : decimals));
}

std::string FormatGeneral(double value)
{
    if (!std::isfinite(value))
    {
        return NonFinite(value);
    }
    std::string text = fmt::format("{:.7G}", value);
    return WithDecimal(std::move(text));
}

std::string FormatGrouped(double value)
{
    if (!std::isfinite(value))
    {
        return NonFinite(value);
    }
    const double whole = std::round(value);
    std::string digits = fmt::format("{:.0f}", std::fabs(whole));
    const std::string& group = DeviceNumberSeparators().group;
    std::string out = whole < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0)
        {
            out += group;
        }
        out += digits[i];
    }
    return out;
}

} // namespace platform
