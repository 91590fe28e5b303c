#pragma once

#include <string>
#include <string_view>

namespace platform
{

/// The separators of a number format: the decimal mark and the mark between groups of thousands.
struct NumberSeparators
{
    char decimal = '.';
    std::string group = ",";
    friend bool operator==(const NumberSeparators&, const NumberSeparators&) = default;
};

/// The separators of a locale name ("de_DE.UTF-8", "fr", "en_US"): the C library's when that locale is installed,
/// else those of its language and region ("de_CH" writes '.' unlike "de"), else of its language alone; "C",
/// "POSIX", an empty or unknown name give '.' and ','.
NumberSeparators SeparatorsOfLocale(std::string_view name);

/// The device's number format: the environment variable GAME_LOCALE when set (how testers pick a device), else
/// the user's locale (LC_ALL, then LC_NUMERIC, then LANG). Read once, on first use; main thread only.
const NumberSeparators& DeviceNumberSeparators();
/// Replaces the device's separators until the next call or ResetDeviceNumberSeparators (a setting, tests).
void SetDeviceNumberSeparators(NumberSeparators separators);
/// Drops any replacement; the environment is read again at the next use.
void ResetDeviceNumberSeparators();

/// `value` fixed-point with `decimals` (0 to 20) digits after the device's decimal mark (formats "F2", "f1"),
/// rounded half away from zero on the exact value (1.125 gives "1.13", 2.05, held as 2.0499…, gives "2.0").
/// Non-finite values give "NaN", "Infinity" or "-Infinity".
std::string FormatFixed(double value, int decimals);
/// FormatFixed with the given decimal mark instead of the device's.
std::string FormatFixed(double value, int decimals, char decimalMark);
/// `value` in the general format with up to 7 significant digits ("14", "4.6", "1E+07"), device decimal mark.
std::string FormatGeneral(double value);
/// `value` rounded half away from zero to a whole number with the device's group mark ("N0": 12345.6 gives
/// "12,346").
std::string FormatGrouped(double value);

} // namespace platform
