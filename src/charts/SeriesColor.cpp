// Colours as the chart settings keep them.
#include "charts/SeriesColor.h"

#include <algorithm>
#include <cmath>

// Converts between QColor and the packed colour number, and spreads series hues over the six
// sectors of the colour circle.
QColor ColorOfTColor(TColor color) {
    const auto c = static_cast<std::uint32_t>(color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor TColorOfColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return rgb.red() + 256 * rgb.green() + 65536 * rgb.blue();
}

TColor SeriesColor(int i, int n, double brightness) {
    if (n < 1)
        n = 1;
    // A channel holds 0 to 255: a brightness out of 0 .. 1 (or none at all)
    // would wrap into another colour.
    const double v = std::isnan(brightness) ? 0.0 : std::clamp(brightness, 0.0, 1.0);
    // Series 1 of 4 gives h = 1.5: sector 1, f = 0.5, so q is half of v.
    const double h = 6.0 * i / n;
    const double k = std::floor(h);
    double f = h - k;
    // In even sectors q rises from 0 to v, in odd ones it falls back, so the hue does not jump
    // between sectors.
    if (std::fmod(k, 2.0) == 0)
        f = 1 - f;
    const int sector = k < 0 || k >= 6 ? 0 : static_cast<int>(k);
    const double m = 0;
    const double q = v * (1 - f);
    double r = v;
    double g = q;
    double b = m;
    switch (sector) {
    case 1:
        r = q, g = v, b = m;
        break;
    case 2:
        r = m, g = v, b = q;
        break;
    case 3:
        r = m, g = q, b = v;
        break;
    case 4:
        r = q, g = m, b = v;
        break;
    case 5:
        r = v, g = m, b = q;
        break;
    default:
        break;
    }
    // The fraction is cut off, not rounded: 0.5 gives 127.
    const auto channel = [](double x) { return static_cast<TColor>(x * 255); };
    return channel(r) + 256 * channel(g) + 65536 * channel(b);
}
