#pragma once

#include "charts/ExtendedChartView.h"

#include <QColor>
#include <QSize>
#include <QString>

class QPainter;

// Paints an extended chart's plot without a window: the series' lines with
// the read-out of the samples nearest the cursor, the time axis and the value
// axis drawn across the plot where the user dragged them, and the cursor.
struct ExtendedChartFrame {
    QSize size;              // the plot: W x H pixels
    qint64 origin = 0;       // the time stamp of tenth 0
    qint64 startTenths = 0;  // the time window
    qint64 endTenths = 0;    //
    int zoom = 1;            // tenths a column
    double low = -1;         // the range of values shown
    double high = 1;         //
    int cursorColumn = 0;    // cut into the plot when painted
    int axisColumn = 0;      // the value axis' column
    int axisRow = 0;         // the time axis' row
    double breakSeconds = 0; // 0 joins every sample
    double brightness = 1.0; // of the series' colours
    QColor background;       //
    QColor axis;             // axes, ticks, labels
    QColor addLine;          // the cursor line
    int pixelsPerInch = 96;  //
    QString axisNameX;       // under or over the time axis' labels
    QString axisTitleY;      // beside the value axis
    QString valueFormat;     // of the read-out; "" writes the value plainly
};

// One line of the read-out: the series' index in the store, the value's
// text and the series' colour.
struct ChartReadout {
    int index = 0;
    QString text;
    QColor color;
};

// Paints the whole plot over the background and returns the read-out shown.
// Every text is whole inside the plot and clear of the others: the read-out
// first, at the top right; the value axis' labels, held inside the plot, a
// label that would run into another left out; the value axis' title, moved
// down where the read-out stands; the time axis' labels; and its name, moved
// to another row where its own is taken. A number wider than its room is
// written shorter.
std::vector<ChartReadout> PaintExtendedChart(QPainter& painter, const ExtendedChartFrame& frame,
                                             WykresSeriesStore& series);

// The series' lines and the read-out alone.
std::vector<ChartReadout> PaintExtendedData(QPainter& painter, const ExtendedChartFrame& frame,
                                            WykresSeriesStore& series);

// Where the value axis' labels go: right of the axis unless they would pass
// the plot's right edge. `labelSpace` is the wider label plus 8.
bool ValueLabelsLeft(int axisColumn, int labelSpace, int plotWidth);
