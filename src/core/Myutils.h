#pragma once

#include <QLocale>
#include <QString>

// Number texts for display and for the scanner's hex data.
//
// Numbers are shown with the decimal separator of the user's regional
// settings (QLocale::system()). Nothing here changes those settings; tests
// put another locale in their place with OverrideRegionalSettings.
namespace Myutils {

// The locale whose separators numbers and dates are shown with.
QLocale RegionalSettings();
// Uses `locale` in place of the system's until ResetRegionalSettings().
void OverrideRegionalSettings(const QLocale& locale);
void ResetRegionalSettings();
QString DecimalSeparator();

// Option of FormatValue: drop trailing zeros of the decimals, and the
// separator itself when no decimal is left.
constexpr int kRemoveTrailingZeros = 2;

// `value` with at most `decimals` decimals (0 to kMaxDecimals), rounded half
// away from zero, trailing zeros removed: 3 decimals show 1.5 as "1,5" with a
// comma separator, 2.0 as "2". A value that rounds to zero shows as "0",
// never "-0". Non-finite values and decimals out of range give "".
constexpr int kMaxDecimals = 100;
QString FormatFloatDecimals(int decimals, double value);

// The formatting step of FormatFloatDecimals: `pattern` is "0" or "0." with
// one "0" per decimal; fixed notation, no thousands separators, the regional
// decimal separator. Any other pattern, or a non-finite value, gives "".
QString FormatValue(const QString& pattern, int options, double value);

// A number text written with either "." or "," as its separator, reformatted
// by FormatFloatDecimals; a text that is no number comes back unchanged.
// A number is: blanks, an optional sign, digits with at most one separator
// (a lone separator reads as 0), an optional exponent, blanks. A magnitude
// beyond the range of a double is no number; one too small for it reads as 0.
QString NormalizeFloatString(const QString& text, int decimals);

// 8 hex digits of an IEEE single, most significant byte first. A missing or
// malformed pair of digits counts as a zero byte; NaNs and infinities come
// back as they are.
float HexToFloat(const QString& hex);

} // namespace Myutils
