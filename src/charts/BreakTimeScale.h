#pragma once

#include <QString>

// The scale on which a chart's break time (the gap above which a run's line
// is broken) is chosen: 32 positions, a leading digit 1 to 9 times a decade,
// from 0.1 s at position 1 to 500 s at position 32.
namespace BreakTimeScale {

constexpr int kFirst = 1;
constexpr int kLast = 32;
// The position of the default break time of 1 s.
constexpr int kOneSecond = 10;

// The seconds a position stands for; positions outside the scale are held
// at its ends.
double Seconds(int position);
// The position of a time: its leading digit, rounded up from the first
// decimal, in its decade. Anything below 0.1 s is position 1, anything from
// 500 s on position 32.
int Position(double seconds);
// The text shown for a time: no decimals from 1 s on, one below.
QString Text(double seconds);

} // namespace BreakTimeScale
