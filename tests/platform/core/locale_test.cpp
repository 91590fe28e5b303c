#include "platform/core/locale.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct DeviceFormat : ::testing::Test
{
    void TearDown() override
    {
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
    EXPECT_EQ(SeparatorsOfLocale("en_US.UTF-8"), NumberSeparators{});
    EXPECT_EQ(SeparatorsOfLocale("C.UTF-8"), NumberSeparators{});
    EXPECT_EQ(SeparatorsOfLocale(""), NumberSeparators{});
    EXPECT_EQ(SeparatorsOfLocale("xx_YY"), NumberSeparators{});
}

TEST_F(DeviceFormat, GameLocaleOverridesTheUsersLocale)
{
    setenv("GAME_LOCALE", "de_DE", 1);
    ResetDeviceNumberSeparators();
    EXPECT_EQ(DeviceNumberSeparators().decimal, ',');
    EXPECT_EQ(FormatFixed(1.5, 2), "1,50");
    EXPECT_EQ(FormatGrouped(1234567.4), "1.234.567");

    SetDeviceNumberSeparators({'.', ","});
    EXPECT_EQ(FormatFixed(1.5, 2), "1.50") << "a setting wins over the environment";
}

TEST_F(DeviceFormat, FormatsMatchTheGamesNumberFormats)
{
    SetDeviceNumberSeparators({'.', ","});
    EXPECT_EQ(FormatFixed(2.05, 1), "2.0");
    EXPECT_EQ(FormatFixed(4.6f, 1), "4.6");
    EXPECT_EQ(FormatGeneral(14.0f + 2.0f), "16");
    EXPECT_EQ(FormatGeneral(4.6f), "4.6");
    EXPECT_EQ(FormatGeneral(0), "0");
    EXPECT_EQ(FormatGrouped(12.5), "13");
    EXPECT_EQ(FormatGrouped(-1234.5), "-1,235");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");

    SetDeviceNumberSeparators({',', " "});
    EXPECT_EQ(FormatGeneral(4.6f), "4,6");
    EXPECT_EQ(FormatGrouped(1000000), "1 000 000");
}

} // namespace
