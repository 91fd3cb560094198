#pragma once

#include <QRect>

#include <algorithm>
#include <span>

class QPainter;

// Paints a recorded run as a line, the way every chart of the program does.
//
// The samples are walked in their stored order. Two successive samples are
// joined when they lie closer than the break time (or always when it is 0);
// a sample that opens a line is set as a pixel. A sample before the window
// only leads into it; the first one after the window ends the walk, the line
// to it drawn when joined. Samples that fall into one pixel column are
// reduced to the column's vertical span, which covers the same pixels as
// the line through each of them, so that a long run costs about a line per
// column.
//
// While walking, the sample inside the window nearest to the cursor time is
// found; when it lies closer to the cursor than the break time (or the break
// time is 0) a 5 x 5 square is drawn round it and it is the result.

struct RunLineView {
    QRect rect;              // where the window is drawn
    double startTenths = 0;  // the time at the rectangle's left edge
    double endTenths = 0;    // the time at its right edge
    double low = -1;         // the value at its bottom edge
    double high = 1;         // the value at its top edge
    double cursorTenths = 0; // the time of the cursor line
    float breakSeconds = 0;  // 0 joins every sample
};

struct RunLineSamples {
    std::span<const int> tenths;
    std::span<const double> values;
    int count() const { return static_cast<int>(std::min(tenths.size(), values.size())); }
};

// The column of a time and the row of a value inside the view's rectangle,
// counted from its top left corner.
int RunLineColumn(const RunLineView& view, double tenths);
int RunLineRow(const RunLineView& view, double value);

// The index of the last sample before `startTenths`, looked for from `from`
// (forward when the window starts beyond that sample, else backward); 0 when
// no sample lies before it.
int RunLineFirstIndex(const RunLineSamples& samples, int from, double startTenths);

// Paints the line with the painter's pen and returns the marked sample, -1
// for none. `firstIndex` is where the walk looks for its start, and takes
// the start found, so that the next painting of a nearby window begins
// there.
int PaintRunLine(QPainter& painter, const RunLineSamples& samples, const RunLineView& view,
                 int& firstIndex);
