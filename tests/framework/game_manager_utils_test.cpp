/*
 * Pins down the money, number, angle and pointer helpers by comparing them with exact results. The
 * table tests loop over their rows and set a SCOPED_TRACE before the check, so a failure names the
 * row that broke. Many rows sit on or right beside a limit where the result changes, so a shifted
 * threshold or rounding rule shows up here. The tests share no state and can run in any order.
 */
#include "framework/game_manager_utils.h"
#include "framework/number_format.h"
#include "platform/core/input.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

TEST(MoneyText, ShortFormWithSuffixes)
{
    struct Case
    {
        float money;
        const char* expected;
        const char* why;
    };
    // The scaled value has to be rounded as a float: 1050 / 1000 is about 1.04999995 there and
    // shows 1.0, while the same division in double lands just above the tie and would show 1.1.
    // 1250 / 1000 is exactly 1.25 in both, a true tie.
    const Case cases[] = {
        {999, "$999", "999 is not above 999: no suffix"},
        {1000, "$1.0K", "the first K"},
        {999999, "$1000.0K", "999999 is not above 999999, and 999.999 rounds up"},
        {1000000, "$1.0M", "the first M"},
        {1e9f, "$1000.0M", "1e9 is not above 1e9"},
        {1.5e9f, "$1.5B", "B"},
        {1e12f, "$1000.0B", "1e12 as a float is the T threshold itself"},
        {2.5e12f, "$2.5T", "T"},
        {12.7f, "$12", "whole amounts truncate"},
        {-5.7f, "$-5", "negatives truncate toward zero"},
        {-0.5f, "$0", "a small negative is zero, without a sign"},
        {-3e9f, "$-3000000000", "a large negative stays whole, past the int range"},
        {1250, "$1.3K", "a tie rounds away from zero"},
        {1050, "$1.0K", "1.05 as a float lies below the tie"},
        {std::numeric_limits<float>::quiet_NaN(), "$0", "garbage shows as nothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(game::utils::ReturnMoneyText(c.money), c.expected);
    }
}

TEST(MoneyText, FormatChangesTheDecimals)
{
    EXPECT_EQ(game::utils::ReturnMoneyText(1500, "F2"), "$1.50K");
    EXPECT_EQ(game::utils::ReturnMoneyText(2500, "F0"), "$3K");
    EXPECT_EQ(game::utils::ReturnMoneyText(1234567, "N3"), "$1.235M");
    // Amounts that get no suffix ignore the format, so F2 adds no decimals here.
    EXPECT_EQ(game::utils::ReturnMoneyText(999, "F2"), "$999");
}

TEST(NumberFormat, FixedAndGrouped)
{
    struct Case
    {
        double value;
        const char* format;
        const char* expected;
    };
    // Grouping follows rounding: 999.5 first becomes 1000 and only then gets its comma. An unknown
    // format gives two decimals, like a bare F. 1e20 does not fit a 64-bit integer, so the digits
    // cannot pass through one.
    const Case cases[] = {
        {0.125, "F2", "0.13"},
        {9.96, "F1", "10.0"},
        {-1.25, "F1", "-1.3"},
        {1234567.5, "N0", "1,234,568"},
        {999.5, "N0", "1,000"},
        {3.14159, "F", "3.14"},
        {2.0, "bogus", "2.00"},
        {1e20, "F0", "100000000000000000000"},
        {-1234567.5, "N0", "-1,234,568"},
        {-123.4, "N1", "-123.4"},
        {1234.5, "N2", "1,234.50"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(game::FormatNumber(c.value, c.format), c.expected);
    }
}

TEST(Angles, ClampKeepsAnglesBetweenBoundsOnTheCircle)
{
    struct Case
    {
        float angle, min, max, expected;
        const char* why;
    };
    // Outside the bounds the result is not simply the nearer one: 170 is 140 degrees from 30 and
    // 160 from 330, yet it goes to 330, because the switch lies at 150, opposite the lower bound
    // of -30.
    const Case cases[] = {
        {40, -30, 30, 30, "above the upper bound"},
        {-10, -30, 30, 350, "inside, written as its positive turn"},
        {-60, -30, 30, 330, "below the lower bound"},
        {170, -30, 30, 330, "from 150 on the lower bound wins"},
        {100, -30, 30, 30, "below 150 the upper bound wins"},
        {150, -30, 30, 330, "150 belongs to the lower bound"},
        {20, -30, 30, 20, "inside"},
        {390, -30, 30, 30, "a full turn more is the same angle"},
        {-370, -30, 30, 350, "a full turn less too"},
        {45, 10, 80, 45, "bounds on one side of 180"},
        {5, 10, 80, 10, "below them"},
        {200, 10, 80, 10, "past 180 the lower bound takes it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_FLOAT_EQ(game::utils::ClampAngle(c.angle, c.min, c.max), c.expected);
    }
}

TEST(Angles, ConvertAngleToSignedDegrees)
{
    EXPECT_FLOAT_EQ(game::utils::ConvertAngle(270), -90);
    // 180 itself stays, while 180.5 loses a full turn and becomes -179.5.
    EXPECT_FLOAT_EQ(game::utils::ConvertAngle(180), 180);
    EXPECT_FLOAT_EQ(game::utils::ConvertAngle(180.5f), -179.5f);
    EXPECT_FLOAT_EQ(game::utils::ConvertAngle(-30), -30);
}

TEST(Pointer, MousePositionIsAFractionOfTheScreen)
{
    platform::Input input;
    input.SetScreenSize({540, 960});
    input.FeedPointerDown({135, 720});
    input.BeginFrame(0);
    const platform::Vec2 p = game::utils::MousePosition(input);
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.75f);
    // With a screen of zero size 135 / 0 would be infinite, so the helper has to answer (0, 0)
    // instead.
    input.SetScreenSize({0, 0});
    EXPECT_EQ(game::utils::MousePosition(input), platform::Vec2(0));
}

} // namespace
