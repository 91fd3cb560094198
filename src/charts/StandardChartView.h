#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRect;
class TWykres;

// What the standard chart shows and how its controls move it, without a
// window: the time window with its zoom, track bar and scroll bar, the zoom
// and scroll of a value axis, the search, and the painting of the plot and
// of the time axis.

// The time window of the plot. Times are tenths of a second; the zoom L is
// the tenths a plot column stands for, so column c shows the time
// start + c x L and the window is W x L tenths long. The scroll bar's
// positions are the window's start: from the first sample to the start at
// which the last sample stands in the last column, so that either end of a
// run can be brought into the plot and under the cursor.
class ChartTimeView {
public:
    enum class Zoom {
        Keep,    // the plot changed its width: keep L within its new limit
        Details, // L = 1
        In,      // L - 1
        Out,     // L + 1
        Whole,   // the largest L
        Track,   // L from the track bar's position
    };

    // The data from the first to the last sample; the window starts at the
    // first. Without data both are 0.
    void SetData(int firstTenth, int lastTenth);
    int FirstTenth() const { return m_first; }
    int LastTenth() const { return m_last; }
    // The tenths the data spans, both ends counted.
    int Total() const { return m_last - m_first + 1; }

    // Runs a zoom request for a plot `plotWidth` columns wide, whose track
    // bar is `trackBarWidth` pixels wide and stands at `trackPosition`.
    // The window keeps its start unless that would leave the data's range.
    void ApplyZoom(Zoom request, int plotWidth, int trackBarWidth = 0, int trackPosition = 0);
    int PlotWidth() const { return m_width; }
    int Level() const { return m_level; }
    int MaxLevel() const { return m_maxLevel; }
    bool ZoomInEnabled() const { return m_level > 1; }
    bool ZoomOutEnabled() const { return m_level < m_maxLevel; }
    // The track bar runs from 1 to the largest L, its right end the finest
    // zoom; it is shown only while each of its steps has two pixels.
    bool TrackBarVisible() const { return m_trackVisible; }
    int TrackBarMax() const { return m_maxLevel; }
    int TrackBarPosition() const { return m_maxLevel - m_level + 1; }

    // The scroll bar: positions from the first sample's tenth to
    // LastStart(), a page of the window's length.
    bool ScrollEnabled() const { return LastStart() > m_first; }
    int LastStart() const;
    int PageStep() const { return m_width * m_level; }
    int SingleStep() const;
    int LargeStep() const;
    // Moves the window to start at `position`, held within the scroll
    // range; returns the position taken.
    int ScrollTo(int position);

    // The window: its start, and its end (the right edge of the plot).
    int Start() const { return m_start; }
    double StartTenths() const { return m_start; }
    double EndTenths() const { return double(m_start) + double(m_width) * m_level; }
    // The time of a plot column, and the column of a time.
    double ColumnTenths(int column) const { return double(m_start) + double(column) * m_level; }
    int ColumnOf(double tenths) const;
    // Whether a time is in one of the plot's columns.
    bool ShowsTenth(int tenths) const;
    // Brings a time into the middle of the window, as far as the scroll
    // range allows; false when it is shown already and nothing moved.
    bool CentreOn(int tenths);

private:
    void clampStart();

    int m_first = 0;
    int m_last = 0;
    int m_start = 0;
    int m_width = 0;
    int m_level = 1;
    int m_maxLevel = 1;
    bool m_trackVisible = false;
};

// The zoom of one value axis: "+" halves the range shown, "-" doubles it,
// both round the middle of the data and held within a tenth of and twenty
// times the data's range; "domyślnie" shows the data's range.
enum class ValueZoom { Plus, Minus, Default };
struct ValueZoomButtons {
    bool plus = false;
    bool minus = false;
    bool standard = false;
};
// Applies a zoom to the series and sets the buttons it affects; false when
// nothing changed (the default range asked for while it is shown).
bool ApplyValueZoom(TWykres& series, ValueZoom zoom, ValueZoomButtons& buttons);

// The scroll bar of a value axis, over the range of the data and the range
// shown together, one step a pixel of the axis: position 0 shows the top.
struct ValueScroll {
    bool enabled = false;
    int maximum = 0; // the last position
    int page = 0;
    int position = 0;
    double step = 0; // value per position, negative
    double top = 0;  // the top of the range shown at position 0
};
ValueScroll LayoutValueScroll(const TWykres& series, int axisHeight);
// The same for any axis: the range shown from low to high over data from
// dataMin to dataMax. Disabled while the range shown covers the data.
ValueScroll LayoutValueScroll(double low, double high, double dataMin, double dataMax,
                              int axisHeight);
// Shows the range that the scroll bar's position stands for.
void ScrollValueAxis(TWykres& series, const ValueScroll& scroll, int position);
// The top of the range shown at a position of the scroll bar.
double ValueScrollTop(const ValueScroll& scroll, int position);

// The value search of the chart. A hit is where the next search starts;
// a search of another series starts afresh.
struct ChartSearch {
    int index = -1;
    bool active = false;
    double threshold = 0;
    bool below = false;
    bool backward = false;
    int series = 0; // 0 left, 1 right, -1 none

    void Start(int searchedSeries, double value, bool searchBelow, bool searchBackward);
    // The next hit in the series: its index, and its time in `tenths`.
    int Next(const TWykres& searched, int& tenths);
};

// The plot: a dotted grid every `gridStep` pixels when asked for, both
// series' lines, and the cursor line with a triangle at either end.
struct PlotFrame {
    double startTenths = 0;
    double endTenths = 0;
    int cursorColumn = 0;
    bool grid = true;
    int gridStep = 48;
};
const QColor& ChartCursorColor();
const QColor& ChartGridColor();
// The cursor line in column `column` of the rectangle: dotted, so that the
// plot shows through, with a small solid triangle at either end.
void PaintCursorLine(QPainter& painter, const QRect& rect, int column, const QColor& color);
void PaintPlotGrid(QPainter& painter, const QRect& rect, int gridStep);
void PaintStandardPlot(QPainter& painter, const QRect& rect, const PlotFrame& frame, TWykres& left,
                       TWykres& right);

// The time axis in seconds: ticks downwards from the top edge with their
// labels under them, and the title at the bottom right. `lastTenth` is the
// end of the data, whose label is the widest.
void PaintTimeAxis(QPainter& painter, const QRect& rect, double startTenths, double endTenths,
                   int lastTenth, const QString& title);
