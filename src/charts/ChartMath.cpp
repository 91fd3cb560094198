// The arithmetic every chart shares: pixels, ticks, labels and when samples are joined.
#include "charts/ChartMath.h"

#include "core/Myutils.h"

#include <algorithm>
#include <cmath>

int AxisTicks::majorCount() const {
    constexpr int kMostMajors = 4000;
    // Written as a negation so that a NaN step is turned away too.
    if (!(step > 0) || !std::isfinite(first) || !std::isfinite(last) || last < first)
        return 0;
    const double count = (last - first) / step;
    if (!std::isfinite(count) || count >= kMostMajors)
        return kMostMajors;
    // Both ends are multiples of the step, so the quotient is a whole number up to rounding error:
    // 0.3 / 0.1 comes out just below 3 and still counts 4 majors.
    return RoundToInt(count) + 1;
}

// The range must be positive, for its logarithm is taken. A range of 120 has the base 100 and
// gives 50, 60 gives 20; `count` matters only when the ticks asked for are wider apart than the
// base: 300 with 2 ticks gives 200.
double TickStep(double range, int count) {
    if (count < 1)
        count = 1;
    const double target = range / count;
    const double half = range / 2;
    const int e = RoundToInt(std::log10(range));
    const double base = std::pow(10.0, e);
    if (target > base)
        return target < 2 * base ? 2 * base : 5 * base;
    if (base > half)
        return 0.5 * base < half ? 0.5 * base : 0.2 * base;
    return base;
}

// The decade is rounded, so 0.05 gives "0.00" like 0.1, and 0.02 gives "0.000".
QString TickPicture(double step) {
    const double decade = std::log10(step);
    if (decade >= 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(1 - RoundToInt(decade), QLatin1Char('0'));
}

namespace {

// The difference is tested as well, since two finite ends can lie too far apart for a double.
bool usableRange(double low, double high) {
    return std::isfinite(low) && std::isfinite(high) && high > low && std::isfinite(high - low);
}

} // namespace

AxisTicks ValueAxisTicks(double low, double high, int count) {
    AxisTicks ticks;
    if (!usableRange(low, high))
        return ticks;
    ticks.step = TickStep(high - low, count);
    const double step = ticks.step;
    // With a step of 5, -7 gives -10 and -10 itself gives -15: a negative end that lies on a tick
    // moves out by one step more.
    ticks.first = low >= 0 ? std::floor(low / step) * step : -(std::floor(-low / step) + 1) * step;
    ticks.last = high >= 0 ? std::ceil(high / step) * step : -(std::ceil(-high / step) - 1) * step;
    ticks.picture = TickPicture(step);
    return ticks;
}

AxisTicks TimeAxisTicks(double start, double end, int count) {
    if (!usableRange(start, end))
        return AxisTicks();
    return TimeAxisTicksOfStep(start, end, TickStep(end - start, count));
}

AxisTicks TimeAxisTicksOfStep(double start, double end, double step) {
    AxisTicks ticks;
    if (!usableRange(start, end) || !(step > 0) || !std::isfinite(step))
        return ticks;
    ticks.step = step;
    ticks.first = start > 0 ? std::floor(start / ticks.step) * ticks.step : 0;
    ticks.last = std::ceil(end / ticks.step) * ticks.step;
    ticks.picture = TickPicture(ticks.step);
    return ticks;
}

QString FormatChartNumber(const QString& picture, double value) {
    return Myutils::FormatValue(picture, 0, value);
}

QString FormatSampleValue(const QString& picture, double value) {
    return Myutils::FormatValue(picture, Myutils::kRemoveTrailingZeros, value);
}

QString SampleValuePicture(double value) {
    QString picture = QStringLiteral("0.000");
    if (value != 0 && std::isfinite(value)) {
        // The decade is rounded: 0.004 still has -2 and keeps three decimals, 0.003 has -3 and
        // gets four.
        const int e = RoundToInt(std::log10(std::fabs(value)));
        if (e < -2)
            picture += QString(std::min(-2 - e, Myutils::kMaxDecimals - 3), QLatin1Char('0'));
    }
    return picture;
}

double GapTenths(float gapSeconds) {
    return std::round(static_cast<double>(gapSeconds) * 10.0 * 1000.0) / 1000.0;
}

bool SamplesJoined(double stepTenths, float gapSeconds) {
    return gapSeconds == 0 || stepTenths < GapTenths(gapSeconds);
}

int TimeLabelLeft(int x, int labelWidth, int stripWidth) {
    if (x < 0 || x > stripWidth)
        return -1;
    // In a strip of 100 a label 20 wide centred at 95 starts at 80 instead of 85; one wider than
    // the strip starts at 0.
    return std::max(0, std::min(x - labelWidth / 2, stripWidth - labelWidth));
}
