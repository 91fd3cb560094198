#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// The labels and read-outs of the charts, put where they are read whole: a
// number that would not fit its room is written shorter rather than cut,
// and a text goes only where it stays inside the chart, clear of the texts
// put before it.

// The width of a text in pixels.
using ChartTextWidth = std::function<int(const QString&)>;

// The decimals a label picture writes ("0.00" has 2, "0" none).
int PictureDecimals(const QString& picture);

// A number in at most `room` pixels: with `decimals` decimals (trailing
// zeros dropped when `trim`); else with fewer decimals, as long as only
// zeros go or three significant digits stay; else in powers of ten
// ("1.5E+38") with as many decimals as fit. When nothing fits, the shortest
// of the powers of ten.
QString FitChartNumber(double value, int decimals, bool trim, int room,
                       const ChartTextWidth& widthOf);

// A sample's value as a read-out shows it (three decimals and more for small
// values, trailing zeros dropped), in at most `room` pixels.
QString FitSampleValue(double value, int room, const ChartTextWidth& widthOf);

// A text of a chart and the rectangle it is written in.
struct ChartText {
    QString text;
    QRect rect;
};

// Hands out the places of a chart's texts one after another. A place is
// free while it lies inside the chart and keeps `gap` pixels beside every
// place taken, so that two texts on a row never read as one.
class ChartTextPlacer {
public:
    ChartTextPlacer(const QRect& bounds, int gap);

    bool Free(const QRect& rect) const;
    // Takes a place, free or not.
    void Take(const QRect& rect);
    // Takes the first free place of the candidates; its index, -1 when none
    // is free.
    int TakeFirstFree(const std::vector<QRect>& candidates);
    // The place, moved into the chart as far as it fits.
    QRect Inside(const QRect& rect) const;

private:
    QRect m_bounds;
    int m_gap;
    std::vector<QRect> m_taken;
};
