// How numbers are read from and written into document values.
#include "documents/DocumentValues.h"

#include "core/Myutils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

int ReadInteger(QStringView text, int defaultValue) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == QLatin1Char(' '))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    if (at == text.size())
        return defaultValue;
    long long value = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return defaultValue;
        value = value * 10 + (c.unicode() - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return defaultValue;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

namespace {

constexpr int kSignificantDigits = 15;

// The first decimals + 1 significant digits of a positive value, correctly
// rounded, and the decimal exponent of the first.
std::string significantDigits(double value, int decimals, int& exponent) {
    char buffer[832];
    std::snprintf(buffer, sizeof buffer, "%.*e", decimals, value);
    const std::string text(buffer);
    const auto e = text.find('e');
    exponent = std::atoi(text.c_str() + e + 1);
    // "d.ddd…e+XX", whatever separator the C locale writes.
    return text.substr(0, 1) + text.substr(2, e - 2);
}

} // namespace

QString FormatGeneralNumber(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded half away from zero. The C library
    // rounds a tie to even, so the rounding is done here, from three digits
    // more; where those read as a tie, from every digit of the exact value
    // (a double has at most 767).
    int exponent = 0;
    std::string exact = significantDigits(std::fabs(value), kSignificantDigits + 2, exponent);
    if (exact.compare(kSignificantDigits, 3, "500") == 0)
        exact = significantDigits(std::fabs(value), 800, exponent);
    std::string digits = exact.substr(0, kSignificantDigits);
    if (exact[kSignificantDigits] >= '5') {
        int i = kSignificantDigits - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString separator = Myutils::DecimalSeparator();
    QString out = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -5) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += separator + QString::fromLatin1(digits.substr(1));
        out += QLatin1Char('E');
        if (exponent < 0)
            out += QLatin1Char('-');
        out += QString::number(std::abs(exponent));
    } else if (exponent >= 0) {
        const auto integral = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integral) {
            out +=
                QString::fromLatin1(digits) + QString(integral - digits.size(), QLatin1Char('0'));
        } else {
            out += QString::fromLatin1(digits.substr(0, integral)) + separator +
                   QString::fromLatin1(digits.substr(integral));
        }
    } else {
        out += QLatin1Char('0') + separator + QString(-exponent - 1, QLatin1Char('0')) +
               QString::fromLatin1(digits);
    }
    return out;
}
