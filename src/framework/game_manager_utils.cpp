#include "framework/game_manager_utils.h"

#include "framework/number_format.h"
#include "platform/core/input.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace game::utils
{

platform::Vec2 MousePosition(const platform::Input& input)
{
    const platform::Vec2 screen = input.ScreenSize();
    if (screen.x <= 0 || screen.y <= 0)
    {
        return platform::Vec2(0);
    }
    return input.PointerPosition() / screen;
}

float ConvertAngle(float angle) { return angle > 180 ? angle - 360 : angle; }

namespace
{

float Reduce(float x) { return std::clamp(x - std::floor(x / 360) * 360, 0.0f, 360.0f); }

bool High(float x) { return x > 180; }

float Fold(float x) { return High(x) ? x - 180 : x; }

} // namespace

float ClampAngle(float angle, float min, float max)
{
    float a = Reduce(angle);
    const float lo = Reduce(min);
    const float hi = Reduce(max);
    // Each bound is compared on its own half-turn: two angles on the same side of 180 compare directly, across it
    // the test flips.
    const bool aboveLo = High(a) == High(lo) ? Fold(a) > Fold(lo) : Fold(a) < Fold(lo);
    if (!aboveLo)
    {
        a = lo;
    }
    const bool belowHi = High(a) == High(hi) ? Fold(a) < Fold(hi) : Fold(a) > Fold(hi);
    if (!belowHi)
    {
        a = hi;
    }
    return a;
}

std::string ReturnMoneyText(float money, std::string_view format)
{
    if (!std::isfinite(money))
    {
        return "$0";
    }
    struct Step
    {
        float above;
        float divisor;
        const char* suffix;
    };
    static constexpr Step kSteps[] = {
        {1e12f, 1e12f, "T"},
        {1e9f, 1e9f, "B"},
        {999999.0f, 1e6f, "M"},
        {999.0f, 1000.0f, "K"},
    };
    for (const Step& s : kSteps)
    {
        if (money > s.above)
        {
            const float scaled = money / s.divisor;
            return "$" + FormatNumber(scaled, format) + s.suffix;
        }
    }
    // Truncated in floating point, so that amounts beyond the int range stay whole and exact.
    return fmt::format("${:.0f}", std::trunc(static_cast<double>(money)) + 0.0);
}

} // namespace game::utils
