// Number texts for display in the user's regional format and for the scanner's hex data.
#include "core/Myutils.h"

#include "platform/HexDigits.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Turns texts into doubles and doubles into texts, and hex digits into a float.
// NormalizeFloatString parses with parseNumber and hands the value to FormatFloatDecimals, which
// builds a zero pattern for FormatValue. All of that works with a point inside and swaps in the
// regional separator as the last step. The override of the locale is the state shared here; this
// mutex guards it, and it is not recursive, so RegionalSettings must not be called while it is
// held.
QMutex regionalMutex;
std::optional<QLocale> regionalOverride;

// ASCII digits only, unlike QChar::isDigit, so that the casts to char in takeDigits lose nothing.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal digits in a row from `at`, appended to `out` when given.
qsizetype takeDigits(QStringView text, qsizetype& at, std::string* out) {
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at])) {
        if (out)
            out->push_back(static_cast<char>(text[at].unicode()));
        ++at;
    }
    return at - start;
}

// Rebuilds the text as plain ASCII with a point, which std::from_chars reads whatever the locale:
// "1,5" with separator "," becomes "1.5". Any character left over makes the whole text no number,
// so "1,5" with separator "." is refused at the comma.
std::optional<double> parseNumber(QStringView text, QStringView separator) {
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && text[at] == QLatin1Char(' '))
            ++at;
    };

    skipBlanks();
    std::string number;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        number.push_back(static_cast<char>(text[at].unicode()));
        ++at;
    }

    std::string integral;
    std::string fraction;
    bool hasSeparator = false;
    takeDigits(text, at, &integral);
    if (!separator.isEmpty() && text.sliced(at).startsWith(separator)) {
        hasSeparator = true;
        at += separator.size();
        takeDigits(text, at, &fraction);
    }
    // Refuses an empty text, a lone sign and a bare exponent such as "e5", while a lone separator
    // passes and is filled up to "0.0" below.
    if (integral.empty() && fraction.empty() && !hasSeparator)
        return std::nullopt;

    // Decimal exponent of the leading non-zero digit, saturated; it tells
    // an overflow from an underflow when the value leaves a double's range.
    long long magnitude = 0;
    // "123" gives 3, and "0,001" gives -2 for the two zeros after the separator. A value of zeros
    // alone stays at 0.
    if (const auto nz = integral.find_first_not_of('0'); nz != std::string::npos)
        magnitude = static_cast<long long>(integral.size() - nz);
    else if (const auto fz = fraction.find_first_not_of('0'); fz != std::string::npos)
        magnitude = -static_cast<long long>(fz);

    number += integral.empty() ? std::string("0") : integral;
    number += '.';
    number += fraction.empty() ? std::string("0") : fraction;

    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        ++at;
        std::string exponent;
        if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
            exponent.push_back(static_cast<char>(text[at].unicode()));
            ++at;
        }
        std::string digits;
        if (takeDigits(text, at, &digits) == 0)
            return std::nullopt;
        long long e = 0;
        // The cap keeps a long row of exponent digits from overflowing e; only the sign of the sum
        // matters later.
        for (char d : digits)
            e = std::min(e * 10 + (d - '0'), 1'000'000'000LL);
        magnitude += exponent == "-" ? -e : e;
        number += 'e';
        number += exponent;
        number += digits;
    }

    skipBlanks();
    if (at != text.size())
        return std::nullopt;

    double value = 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    if (*first == '+')
        ++first; // from_chars takes no plus sign
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last)
        return std::nullopt;
    // from_chars reports both ends of the range with the same error. "1e999" has magnitude 1 + 999
    // = 1000 and is refused; "1e-999" has 1 - 999 = -998 and reads as 0.
    if (error == std::errc::result_out_of_range) {
        if (magnitude > 0)
            return std::nullopt;
        return 0.0;
    }
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

namespace Myutils {

// Returns a copy made under the lock, so a later override does not touch a locale already handed
// out.
QLocale RegionalSettings() {
    QMutexLocker lock(&regionalMutex);
    return regionalOverride ? *regionalOverride : QLocale::system();
}

void OverrideRegionalSettings(const QLocale& locale) {
    QMutexLocker lock(&regionalMutex);
    regionalOverride = locale;
}

void ResetRegionalSettings() {
    QMutexLocker lock(&regionalMutex);
    regionalOverride.reset();
}

QString DecimalSeparator() {
    return RegionalSettings().decimalPoint();
}

QString FormatValue(const QString& pattern, int options, double value) {
    if (!pattern.startsWith(QLatin1Char('0')) || !std::isfinite(value))
        return {};
    qsizetype decimals = 0;
    if (pattern.size() > 1) {
        // The shortest pattern with decimals is "0.0"; "0." is refused.
        if (pattern.size() < 3 || pattern[1] != QLatin1Char('.') ||
            pattern.size() - 2 > kMaxDecimals)
            return {};
        for (qsizetype i = 2; i < pattern.size(); ++i) {
            if (pattern[i] != QLatin1Char('0'))
                return {};
        }
        decimals = pattern.size() - 2;
    }

    // Qt rounds the exact binary value, ties away from zero, and writes
    // a point whatever the locale.
    QString text = QString::number(value, 'f', static_cast<int>(decimals));

    // A negative value too small to show is zero, not "-0".
    if (text.startsWith(QLatin1Char('-'))) {
        // With three decimals -0.0004 is written "-0.000", which holds nothing but zeros and the
        // point, so the sign goes.
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text[i] == QLatin1Char('0') || text[i] == QLatin1Char('.');
        if (allZero)
            text.remove(0, 1);
    }

    if (options & kRemoveTrailingZeros) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            qsizetype end = text.size();
            // "1.500" is cut to "1.5". For "2.000" the loop stops right behind the point, and the
            // point is then dropped too, giving "2".
            while (end > point + 1 && text[end - 1] == QLatin1Char('0'))
                --end;
            if (end == point + 1)
                end = point;
            text.truncate(end);
        }
    }

    // Searched again because the point may have just been cut off. The separator goes in last,
    // since the steps above look for a point.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, DecimalSeparator());
    return text;
}

QString FormatFloatDecimals(int decimals, double value) {
    if (decimals < 0 || decimals > kMaxDecimals)
        return {};
    QString pattern = QStringLiteral("0");
    // Two decimals make the pattern "0.00".
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return FormatValue(pattern, kRemoveTrailingZeros, value);
}

QString NormalizeFloatString(const QString& text, int decimals) {
    const QString own = DecimalSeparator();
    // The user's own separator is tried first. With a comma system "1.5" fails here, is read with
    // the point below and comes back as "1,5".
    std::optional<double> value = parseNumber(text, own);
    // A point system reads points only; any other tries both spellings.
    if (!value && own != QLatin1String(".")) {
        value = parseNumber(text, u".");
        if (!value && own != QLatin1String(","))
            value = parseNumber(text, u",");
    }
    return value ? FormatFloatDecimals(decimals, *value) : text;
}

// The shift also runs for missing pairs, so the bytes present keep their places: "3F80" becomes
// 0x3F800000, which is 1.0.
float HexToFloat(const QString& hex) {
    std::uint32_t bits = 0;
    for (qsizetype i = 0; i < 8; i += 2) {
        const QStringView pair = i < hex.size() ? QStringView(hex).mid(i, 2) : QStringView();
        bits = bits << 8 | HexDigitsValue<std::uint32_t>(pair);
    }
    return std::bit_cast<float>(bits);
}

} // namespace Myutils
