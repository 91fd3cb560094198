#pragma once

#include <QString>

#include <climits>
#include <cmath>

// The arithmetic every chart shares: rounding to pixels, the choice of ticks
// and labels on an axis, the number texts of labels and read-outs, and when
// two samples of a run are joined by a line.
//
// Times are counted in tenths of a second, the unit the scanner records
// them in: a sample's place on a time axis is then computed from whole
// numbers, and no rounding of seconds can move it by a tenth.

// Halves away from zero: 2.5 gives 3, -2.5 gives -3. A value beyond the
// int range is held at its end and NaN gives 0, so that no data can make a
// pixel computation undefined. Inline: every sample drawn takes two.
inline int RoundToInt(double x) {
    if (x > -2147483648.0 && x < 2147483647.0) {
        // The part after the point is exact; comparing it needs no floor.
        int i = static_cast<int>(x);
        const double rest = x - i;
        if (rest >= 0.5)
            ++i;
        else if (rest <= -0.5)
            --i;
        return i;
    }
    if (std::isnan(x))
        return 0;
    return x > 0 ? INT_MAX : INT_MIN;
}

// The ticks of an axis: a major tick every `step` from `first` to `last`
// (both may lie outside the range shown), nine minor ticks after each, the
// labels written with `picture` ("0", "0.0", "0.00", ...).
struct AxisTicks {
    double step = 0;
    double first = 0;
    double last = 0;
    QString picture;

    // The number of major ticks from first to last; 0 when there are none.
    // Held to a few thousand, so that a range at the end of the floats'
    // precision cannot make an axis draw for ever.
    int majorCount() const;
    // The value of minor tick j (0 to 9, 0 is the major) after major k.
    double tick(int k, int j) const { return first + step * (10 * k + j) * 0.1; }
};

// The step for a range shown with about `count` ticks: 1, 2 or 5 times a
// decade, or a half or a fifth of it for ranges that hold few steps.
double TickStep(double range, int count);
// "0" for steps of 1 and more; else "0." with a zero per decade of the step
// and one more (0.5 gives "0.0", 0.2 and 0.1 give "0.00").
QString TickPicture(double step);
// A value axis from `low` to `high` with about `count` ticks: the majors
// enclose the range. Empty (no majors) for a range that is not positive.
AxisTicks ValueAxisTicks(double low, double high, int count);
// A time axis: as a value axis, but it never starts below 0.
AxisTicks TimeAxisTicks(double start, double end, int count);
// A time axis whose step is chosen already (from what a stretch of screen
// shows rather than from the range).
AxisTicks TimeAxisTicksOfStep(double start, double end, double step);

// A number as a label shows it: rounded to the picture's decimals, with the
// regional decimal separator.
QString FormatChartNumber(const QString& picture, double value);

// Where a time label centred on its tick at x starts, moved inside a strip
// of the given width: cut at the strip's edge, "100" would read "10". Below
// 0 when the tick itself lies outside the strip (its label is not drawn).
int TimeLabelLeft(int x, int labelWidth, int stripWidth);
// A number as a read-out shows it: as a label, then trailing zeros of the
// decimals dropped, and the separator when no decimal is left (12.500
// gives 12.5, 3.000 gives 3).
QString FormatSampleValue(const QString& picture, double value);
// The picture of a sample value's read-out: three decimals, and one more for
// every decade below a hundredth (0.00004 is read out with five).
QString SampleValuePicture(double value);

// The gap time in tenths of a second. It is set in seconds as a float, of
// which 0.1 s is no exact tenth: it is rounded to a thousandth of a tenth,
// so that a gap time of 0.1 s breaks a line between samples a tenth apart.
double GapTenths(float gapSeconds);
// Two samples `step` tenths apart are joined when the step is below the gap
// time, or always when the gap time is 0.
bool SamplesJoined(double stepTenths, float gapSeconds);
