#include "platform/core/numbers.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace platform;

namespace
{

struct Accepted
{
    const char* text;
    double value;
    const char* why;
};

TEST(ParseNumber, ReadsPlainDecimalsAndTheNamedValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Accepted cases[] = {
        {"1.5", 1.5, "the common case"},
        {"-2", -2, "a leading minus"},
        {"3.", 3, "a point with no decimals after it"},
        {".25", 0.25, "decimals with no integer part"},
        {"1e3", 1000, "an exponent"},
        {"2.5E-1", 0.25, "a signed exponent, either case"},
        {"0.1", 0.1, "rounds as the compiler reads the literal"},
        {"inf", inf, "infinity by name"},
        {"-Infinity", -inf, "its long name in any case, negated"},
        {"1e-400", 0, "below the smallest value: the nearest there is"},
    };
    for (const Accepted& c : cases)
    {
        SCOPED_TRACE(c.why);
        double out = 42;
        ASSERT_TRUE(ParseNumber(c.text, out)) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    double out = 0;
    ASSERT_TRUE(ParseNumber("NaN", out));
    EXPECT_TRUE(std::isnan(out));
}

TEST(ParseNumber, RefusesAnythingButTheWholeTextAsANumber)
{
    const char* const cases[] = {
        "",      // nothing
        "-",     // a sign alone
        ".",     // a point alone
        "+1",    // a plus sign is not part of the grammar
        " 1",    // nor are spaces before
        "1 ",    // or after
        "1e",    // an exponent with no digits
        "1e+",   // still none
        "0x10",  // hex
        "1.5x",  // trailing text
        "1,5",   // a comma decimal
        "1e999", // beyond the largest double
        "infin", // a name cut short
    };
    for (const char* text : cases)
    {
        double out = 42;
        EXPECT_FALSE(ParseNumber(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, 42) << "a refused text leaves the value alone: \"" << text << '"';
    }
}

TEST(ParseNumber, FloatsRoundOnceFromTheText)
{
    // Just above the midpoint of 1 and the next float, but its nearest double is the midpoint itself: reading a
    // double first and then rounding it to a float would land on 1.
    float out = 0;
    ASSERT_TRUE(ParseNumber("1.0000000596046447753906250000000001", out));
    EXPECT_EQ(out, std::nextafter(1.0f, 2.0f));
    EXPECT_TRUE(ParseNumber("3.4028235e38", out));
    EXPECT_FALSE(ParseNumber("1e39", out)) << "fits a double, not a float";
}

TEST(ParseNumber, IgnoresTheLocalesDecimalComma)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
    {
        GTEST_SKIP() << "no German locale installed";
    }
    double out = 0;
    const bool ok = ParseNumber("1.5", out);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, 1.5);
}

} // namespace
