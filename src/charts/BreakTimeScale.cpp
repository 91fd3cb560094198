// The scale of break times (0.1 s to 500 s) that a chart's line may be broken at.
#include "charts/BreakTimeScale.h"

#include "charts/ChartMath.h"

#include <algorithm>
#include <cmath>

namespace BreakTimeScale {

double Seconds(int position) {
    const int p = std::clamp(position, kFirst, kLast) - 1;
    return (p % 9 + 1) * 0.1 * std::pow(10.0, p / 9);
}

int Position(double seconds) {
    if (std::isnan(seconds))
        return kFirst;
    if (std::isinf(seconds))
        return seconds > 0 ? kLast : kFirst;
    double m = seconds;
    int e = 0;
    if (m < 1.0) {
        m *= 10;
        e = -1;
    } else {
        while (m >= 10) {
            m *= 0.1;
            ++e;
        }
    }
    // The mantissa as its one-decimal text reads back: 2.9999999 is 3.
    m = QString::number(m, 'f', 1).toDouble();
    int digit = 1;
    for (int d = 9; d >= 2; --d) {
        if (m > d - 1) {
            digit = d;
            break;
        }
    }
    return std::min(digit + 9 * (e + 1), kLast);
}

QString Text(double seconds) {
    return FormatChartNumber(seconds < 1.0 ? QStringLiteral("0.0") : QStringLiteral("0"), seconds);
}

} // namespace BreakTimeScale
