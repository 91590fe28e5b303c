#include "framework/number_format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace game
{

namespace
{

struct Spec
{
    int decimals = 2;
    bool groups = false;
};

Spec ParseFormat(std::string_view format)
{
    Spec spec;
    if (format.empty() || (format[0] != 'F' && format[0] != 'f' && format[0] != 'N' && format[0] != 'n'))
    {
        return spec;
    }
    spec.groups = format[0] == 'N' || format[0] == 'n';
    std::string_view digits = format.substr(1);
    if (digits.empty())
    {
        return spec;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size() || n < 0 || n > 20)
    {
        return Spec{};
    }
    spec.decimals = n;
    return spec;
}

void GroupThousands(std::string& integer)
{
    for (size_t pos = integer.size(); pos > 3;)
    {
        pos -= 3;
        integer.insert(pos, 1, ',');
    }
}

} // namespace

std::string FormatNumber(double value, std::string_view format)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    if (std::isinf(value))
    {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    const Spec spec = ParseFormat(format);
    // Fixed notation with enough decimals is the exact binary value; we round it ourselves because the C library
    // rounds ties to even, and amounts on screen round ties away from zero.
    std::array<char, 1500> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, 1100);
    std::string text(buf.data(), res.ptr);
    const size_t dot = text.find('.');
    std::string integer = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    fraction.resize(static_cast<size_t>(spec.decimals) + 1, '0');
    const bool roundUp = fraction.back() >= '5';
    fraction.pop_back();
    if (roundUp)
    {
        std::string all = integer + fraction;
        size_t i = all.size();
        while (i > 0)
        {
            --i;
            if (all[i] == '9')
            {
                all[i] = '0';
                continue;
            }
            ++all[i];
            break;
        }
        if (i == 0 && all[0] == '0')
        {
            all.insert(all.begin(), '1');
        }
        integer = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(all.size() - fraction.size());
    }
    if (spec.groups)
    {
        GroupThousands(integer);
    }
    std::string out = std::signbit(value) ? "-" : "";
    out += integer;
    if (!fraction.empty())
    {
        out += '.';
        out += fraction;
    }
    return out;
}

} // namespace game
