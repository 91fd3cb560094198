#pragma once

#include <QColor>

#include <cstdint>

// Colours as the chart settings keep them: 0x00BBGGRR, red in the low byte.
using TColor = std::int32_t;

QColor ColorOfTColor(TColor color);
TColor TColorOfColor(const QColor& color);

// The colour of series i (from 0) of n in the extended charts: n hues spread
// round the colour circle from pure red, at full saturation and at the
// brightness given (0.5 to 1.0 in the options). Series 0 of 1 at full
// brightness is 0x0000FF, series 1 of 2 0xFFFF00.
TColor SeriesColor(int i, int n, double brightness);
