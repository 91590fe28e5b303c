/*
 * Checks which decimal and group marks go with a locale name, and how numbers are written with
 * them. Looking up a name depends on that name alone, while formatting without an explicit mark
 * uses separators shared by the whole process, taken from the environment or set directly. Tests
 * that change the shared ones use the fixture, which puts them back afterwards.
 */
#include "platform/core/locale.h"
#include "support/alloc_counter.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace
{

struct DeviceFormat : ::testing::Test
{
    void TearDown() override
    {
        // The variable goes before the reset, so that marks worked out afterwards no longer follow
        // it.
        unsetenv("GAME_LOCALE");
        ResetDeviceNumberSeparators();
    }
};

TEST(Locale, SeparatorsFollowTheLanguageEvenWhenTheLocaleIsNotInstalled)
{
    EXPECT_EQ(SeparatorsOfLocale("de_DE.UTF-8").decimal, ',');
    EXPECT_EQ(SeparatorsOfLocale("de_DE").group, ".");
    EXPECT_EQ(SeparatorsOfLocale("fr").decimal, ',');
    EXPECT_EQ(SeparatorsOfLocale("pt_BR.UTF-8").decimal, ',');
    // The default separators are the fallback: English, the C locale, an empty name and an unknown
    // language give the same.
    EXPECT_EQ(SeparatorsOfLocale("en_US.UTF-8"), NumberSeparators{});
    EXPECT_EQ(SeparatorsOfLocale("C.UTF-8"), NumberSeparators{});
    EXPECT_EQ(SeparatorsOfLocale(""), NumberSeparators{});
    EXPECT_EQ(SeparatorsOfLocale("xx_YY"), NumberSeparators{});
}

TEST(Locale, ARegionThatWritesNumbersUnlikeItsLanguageIsLookedUpFirst)
{
    struct Case
    {
        const char* name;
        char decimal;
        const char* why;
    };
    const Case cases[] = {
        {"de_CH", '.', "Swiss German writes a point, unlike German"},
        {"de_CH.UTF-8", '.', "the encoding does not hide the region"},
        {"de-CH", '.', "nor does a hyphen"},
        {"it_CH@euro", '.', "nor a modifier"},
        {"es_MX", '.', "Mexican Spanish writes a point"},
        {"es_ES", ',', "Spain's Spanish a comma"},
        {"es_AR", ',', "a region not listed takes its language's mark"},
        {"ca_ES", ',', "Catalan writes a comma"},
        {"en_DK", ',', "English in Denmark writes a comma"},
        {"de_AT", ',', "Austrian German writes a comma, as German does"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SeparatorsOfLocale(c.name).decimal, c.decimal);
    }
    // A region's entry replaces the group mark along with the decimal mark.
    EXPECT_EQ(SeparatorsOfLocale("es_MX").group, ",");
    EXPECT_EQ(SeparatorsOfLocale("ca_ES").group, ".");
}

TEST_F(DeviceFormat, GameLocaleOverridesTheUsersLocale)
{
    setenv("GAME_LOCALE", "de_DE", 1);
    // Makes the marks be worked out again, as ones found earlier could still be in force after the
    // variable changes.
    ResetDeviceNumberSeparators();
    EXPECT_EQ(DeviceNumberSeparators().decimal, ',');
    EXPECT_EQ(FormatFixed(1.5, 2), "1,50");
    // The fraction is rounded away before the digits are grouped.
    EXPECT_EQ(FormatGrouped(1234567.4), "1.234.567");

    // The variable still says de_DE at this point, so the point in the result can only come from
    // this call.
    SetDeviceNumberSeparators({'.', ","});
    EXPECT_EQ(FormatFixed(1.5, 2), "1.50") << "a setting wins over the environment";
}

TEST_F(DeviceFormat, FormatsMatchTheGamesNumberFormats)
{
    SetDeviceNumberSeparators({'.', ","});
    // The double nearest 2.05 lies just below it, so this is no tie and goes down.
    EXPECT_EQ(FormatFixed(2.05, 1), "2.0");
    EXPECT_EQ(FormatFixed(4.6f, 1), "4.6");
    EXPECT_EQ(FormatGeneral(14.0f + 2.0f), "16");
    // The float is really about 4.5999999, and the general format must still write the short
    // figure.
    EXPECT_EQ(FormatGeneral(4.6f), "4.6");
    EXPECT_EQ(FormatGeneral(0), "0");
    // Halves go away from zero here too: rounding to even would give 12, and -1,234 for the next
    // one.
    EXPECT_EQ(FormatGrouped(12.5), "13");
    EXPECT_EQ(FormatGrouped(-1234.5), "-1,235");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");

    SetDeviceNumberSeparators({',', " "});
    EXPECT_EQ(FormatFixed(13.45f, 1), "13,4") << "the float 13.45 lies below the tie";
    EXPECT_EQ(FormatGeneral(4.6f), "4,6");
    EXPECT_EQ(FormatGrouped(1000000), "1 000 000");
}

TEST(Locale, FixedRoundsHalfAwayFromZeroOnTheExactValue)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {1.125, 2, "1.13", "an exact binary tie rounds up, not to the even neighbour"},
        {2.625, 2, "2.63", "the same with an even digit below"},
        {-1.125, 2, "-1.13", "away from zero on the negative side"},
        {0.5, 0, "1", "no decimals: a half becomes one"},
        {2.5, 0, "3", "and two and a half three"},
        {2.675, 2, "2.67", "2.675 is held as 2.67499…: below the tie"},
        {1.0000000000000002, 2, "1.00", "the last bit of a double does not round up"},
        {9.995, 2, "9.99", "held below the tie"},
        {9.5, 0, "10", "a carry adds a digit"},
        {99.96, 1, "100.0", "a carry through the point"},
        {0.0, 2, "0.00", "zero"},
        {-0.0, 1, "-0.0", "negative zero keeps its sign, as the C format does"},
        {1e20, 0, "100000000000000000000", "large whole numbers are written out"},
        {5e-324, 2, "0.00", "the smallest double"},
        {0.125, 25, "0.12500000000000000000", "at most 20 decimals"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Scaling before rounding would break the 2.675 case: 2.675 * 100 comes out as exactly
        // 267.5 in doubles and would round up to 2.68.
        EXPECT_EQ(FormatFixed(c.value, c.decimals, '.'), c.text);
    }
    EXPECT_EQ(FormatFixed(1.125, 2, ','), "1,13");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2, '.'), "-Infinity");
}

TEST_F(DeviceFormat, AFigureRedrawnEveryFrameTouchesNoHeap)
{
    // The oxygen figure is formatted every frame.
    SetDeviceNumberSeparators({',', "."});
    float oxygen = 14;
    // Opened after the separators are set, so that only the formatting is counted.
    alloc_counter::Scope scope;
    size_t length = 0;
    for (int frame = 0; frame < 300; ++frame)
    {
        // Over 300 frames the figure falls from 14 to about 9, so both two-digit and one-digit
        // whole parts are written.
        oxygen -= 1.0f / 60.0f;
        // The lengths are summed and checked below so that the formatting has a result that is
        // used.
        length += FormatFixed(static_cast<double>(oxygen), 1).size();
    }
    EXPECT_EQ(scope.Count(), 0);
    EXPECT_GT(length, 0u);
}

} // namespace
