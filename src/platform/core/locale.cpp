#include "platform/core/locale.h"

#include <algorithm>
#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fmt/format.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>

namespace platform
{

namespace
{

struct LocaleFormat
{
    std::string_view name;
    char decimal;
    std::string_view group;
};

// Used when the locale a device names is not installed here (a test machine carries only "C"), with the C
// library's own locale data as the reference. First the regions that write numbers unlike the rest of their
// language, looked up by language and region:
constexpr std::array kRegionFormats{
    LocaleFormat{"de_CH", '.', "\u2019"}, LocaleFormat{"de_LI", '.', "\u2019"}, LocaleFormat{"fr_CH", '.', "\u2019"},
    LocaleFormat{"it_CH", '.', "\u2019"}, LocaleFormat{"es_MX", '.', ","},      LocaleFormat{"es_US", '.', ","},
    LocaleFormat{"es_DO", '.', ","},      LocaleFormat{"es_GT", '.', ","},      LocaleFormat{"es_HN", '.', ","},
    LocaleFormat{"es_NI", '.', ","},      LocaleFormat{"es_PA", '.', ","},      LocaleFormat{"es_PR", '.', ","},
    LocaleFormat{"es_SV", '.', ","},      LocaleFormat{"en_DK", ',', "."},
};
// Then the common languages whose decimal mark is a comma. Every other language writes '.' and ','.
constexpr std::array kCommaLanguages{
    LocaleFormat{"de", ',', "."}, LocaleFormat{"nl", ',', "."}, LocaleFormat{"it", ',', "."},
    LocaleFormat{"es", ',', "."}, LocaleFormat{"pt", ',', "."}, LocaleFormat{"tr", ',', "."},
    LocaleFormat{"id", ',', "."}, LocaleFormat{"da", ',', "."}, LocaleFormat{"el", ',', "."},
    LocaleFormat{"ro", ',', "."}, LocaleFormat{"hr", ',', "."}, LocaleFormat{"sl", ',', "."},
    LocaleFormat{"sr", ',', "."}, LocaleFormat{"vi", ',', "."}, LocaleFormat{"ca", ',', "."},
    LocaleFormat{"eu", ',', "."}, LocaleFormat{"gl", ',', "."}, LocaleFormat{"is", ',', "."},
    LocaleFormat{"fr", ',', " "}, LocaleFormat{"ru", ',', " "}, LocaleFormat{"uk", ',', " "},
    LocaleFormat{"pl", ',', " "}, LocaleFormat{"cs", ',', " "}, LocaleFormat{"sk", ',', " "},
    LocaleFormat{"hu", ',', " "}, LocaleFormat{"sv", ',', " "}, LocaleFormat{"fi", ',', " "},
    LocaleFormat{"nb", ',', " "}, LocaleFormat{"nn", ',', " "}, LocaleFormat{"no", ',', " "},
    LocaleFormat{"bg", ',', " "}, LocaleFormat{"lt", ',', " "}, LocaleFormat{"lv", ',', " "},
    LocaleFormat{"et", ',', " "},
};

template <size_t N>
std::optional<NumberSeparators> Lookup(const std::array<LocaleFormat, N>& table, std::string_view name)
{
    for (const LocaleFormat& f : table)
    {
        if (f.name == name)
        {
            return NumberSeparators{f.decimal, std::string(f.group)};
        }
    }
    return std::nullopt;
}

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

constexpr int kMaxDecimals = 20;
// Room for the widest finite double written out exactly: 309 integer digits, the point and 1074 decimals.
constexpr size_t kFixedBuffer = 1500;

/// How many decimals the exact value of a finite, non-negative double has: m × 2^-k with m odd has exactly k.
int ExactFractionDigits(double magnitude)
{
    if (magnitude == 0)
    {
        return 0;
    }
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int e = exponent - 53 + std::countr_zero(mantissa);
    return e < 0 ? -e : 0;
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
    // "de_CH.UTF-8", "de_CH@euro" and "de-CH" all name the language and region "de_CH".
    std::string region(name.substr(0, name.find_first_of(".@")));
    std::replace(region.begin(), region.end(), '-', '_');
    if (auto s = Lookup(kRegionFormats, region))
    {
        return *s;
    }
    return Lookup(kCommaLanguages, name.substr(0, name.find_first_of("_-.@"))).value_or(NumberSeparators{});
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
    return FormatFixed(value, decimals, DeviceNumberSeparators().decimal);
}

std::string FormatFixed(double value, int decimals, char decimalMark)
{
    if (!std::isfinite(value))
    {
        return NonFinite(value);
    }
    const int places = std::clamp(decimals, 0, kMaxDecimals);
    // Every digit of the exact binary value, and one more than we keep: printing that many decimals involves no
    // rounding at all, so the tie test below sees the true value. (A printf-style "{:.2f}" would round binary ties
    // to even: 1.125 would show 1.12.)
    const double magnitude = std::fabs(value);
    const int digits = std::max(places + 1, ExactFractionDigits(magnitude));
    std::array<char, kFixedBuffer> buf{};
    const auto written = fmt::format_to_n(buf.data(), buf.size(), "{:.{}f}", magnitude, digits);
    const size_t length = std::min(static_cast<size_t>(written.size), buf.size());
    const size_t dot = std::string_view(buf.data(), length).find('.');
    // Keep the integer part and `places` decimals; the next digit decides, half away from zero.
    size_t keep = dot + 1 + static_cast<size_t>(places);
    const bool roundUp = buf[keep] >= '5';
    bool carry = roundUp;
    for (size_t i = keep; carry && i-- > 0;)
    {
        if (buf[i] == '.')
        {
            continue;
        }
        if (buf[i] == '9')
        {
            buf[i] = '0';
            continue;
        }
        ++buf[i];
        carry = false;
    }
    if (places == 0)
    {
        keep = dot;
    }
    std::string out;
    out.reserve(keep + 2);
    if (std::signbit(value))
    {
        out += '-';
    }
    if (carry)
    {
        out += '1';
    }
    out.append(buf.data(), keep);
    if (places > 0)
    {
        out[out.size() - static_cast<size_t>(places) - 1] = decimalMark;
    }
    return out;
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
