#pragma once

#include "charts/RunLinePainter.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// What an extended chart window shows and how its controls move it, without
// a window: the time base, the time window with its power-of-two zoom and
// scroll bar, the value zoom levels, the item under the mouse, and the store
// of its series.
//
// Samples carry absolute time stamps in milliseconds. A window measures time
// from its first sample (or, while locked, from the earliest first sample of
// its group) in whole tenths of a second, the unit the scanner records in:
// a stamp built from tenth n comes back as tenth n, whatever the origin.

// A span of time in tenths: a part of a tenth counts as a whole one. A
// negative span is 0; one beyond the range is held at its end.
quint32 DateTimeToTenths(qint64 spanMs);
// The time stamp `tenths` after `origin`.
qint64 TenthsToDateTime(qint64 origin, qint64 tenths);
// The largest useful time zoom: the smallest power of two z at which the
// span, z tenths a column, fits into the smallest plot.
quint32 MaxZoomX(quint32 spanTenths, int minPlotSize);

// The time window. Column c of the plot shows the time start + c x zoom
// tenths; the window is plotWidth x zoom tenths long. The scroll bar's
// positions are the window's start, from 0 to where the span's end stands in
// the last column, so that the last sample can be brought under the cursor.
class ExtendedTimeView {
public:
    enum class Place {
        Keep,  // the present position of the scroll bar, if it is in use
        End,   // the end of the span
        Group, // the position given (a lock group's)
    };

    // A new span; the zoom is held within the new largest zoom.
    void SetSpan(quint32 spanTenths, int minPlotSize);
    quint32 SpanTenths() const { return m_span; }
    quint32 Zoom() const { return m_zoom; }
    quint32 MaxZoom() const { return m_maxZoom; }
    // "+" halves the zoom down to 1, "-" doubles it up to the largest;
    // false when it could not.
    bool ZoomIn();
    bool ZoomOut();
    bool ZoomInEnabled() const { return m_zoom > 1; }
    bool ZoomOutEnabled() const { return m_zoom < m_maxZoom; }

    // Lays the window out over a plot `plotWidth` columns wide. A running
    // chart shows the newest data at the right and does not scroll.
    void Layout(int plotWidth, Place place, bool running, qint64 groupPosition = 0);
    // Moves the window to start at `position`, held within the scroll range;
    // false when the window did not move.
    bool ScrollTo(int position);

    int PlotWidth() const { return m_width; }
    bool ScrollEnabled() const { return m_scrollEnabled; }
    int ScrollMaximum() const { return m_scrollEnabled ? LastStart() : 0; }
    int PageStep() const;
    // The scroll bar's position: the window's start while it scrolls, 0
    // otherwise.
    int Position() const { return m_scrollEnabled ? static_cast<int>(m_start) : 0; }
    // The start at which the span's end stands in the last column.
    int LastStart() const;
    // The window's length in tenths.
    qint64 Length() const { return static_cast<qint64>(m_width) * m_zoom; }
    qint64 StartTenths() const { return m_start; }
    qint64 EndTenths() const { return m_start + Length(); }
    // The time of a column.
    double ColumnTenths(int column) const { return double(m_start) + double(column) * m_zoom; }

private:
    quint32 m_span = 0;
    quint32 m_zoom = 1;
    quint32 m_maxZoom = 0;
    int m_width = 0;
    qint64 m_start = 0;
    bool m_scrollEnabled = false;
};

// The value zoom: level 0 shows the data with a twentieth to spare at either
// end; each level up halves the span round the data's middle, each level
// down doubles it, held within a tenth of and twenty times the nominal span
// (the run's stored range). A run of one value shows the nominal range and
// cannot be zoomed.
class ExtendedValueView {
public:
    enum class Key { None, In, Out };

    // The nominal range: the bounds given widened by 3 % of their span at
    // either end. The view starts there.
    void SetNominal(double minimum, double maximum);
    void SetData(double dataMin, double dataMax);
    // Runs a zoom key; with no key, level 0. False when the range shown did
    // not change.
    bool Zoom(Key key, bool running);

    int Level() const { return m_level; }
    double Low() const { return m_low; }
    double High() const { return m_high; }
    double NominalLow() const { return m_nominalLow; }
    double NominalHigh() const { return m_nominalHigh; }
    double DataMin() const { return m_dataMin; }
    double DataMax() const { return m_dataMax; }
    bool ZoomInEnabled() const { return m_inEnabled; }
    bool ZoomOutEnabled() const { return m_outEnabled; }
    // The value scroll bar moved: the range shown keeps its span.
    void ScrollTo(double high);

private:
    int m_level = 0;
    double m_nominalLow = 0;
    double m_nominalHigh = 0;
    double m_dataMin = 0;
    double m_dataMax = 0;
    double m_low = 0;
    double m_high = 0;
    bool m_inEnabled = false;
    bool m_outEnabled = false;
};

// The items of the plot the mouse can drag.
enum class ChartItem { None = 0, Cursor = 1, ValueAxis = 2, TimeAxis = 3 };
// The item within a pixel of the pointer: a marked item is kept while the
// pointer stays within a pixel of it; with none marked, the cursor line goes
// before the value axis and that before the time axis.
ChartItem ChartItemAt(ChartItem marked, int x, int y, int cursorColumn, int axisColumn,
                      int axisRow);

// A series' key: its id in upper-case hex, at least two digits (8 is "08",
// -1 "FFFFFFFF").
QString SeriesKey(int id);

// The series of an extended chart in the order of their keys, each with its
// samples in the order added, and the bounds of all samples.
class WykresSeriesStore {
public:
    struct Series {
        QString key;
        std::vector<qint64> times;
        std::vector<double> values;
        std::vector<bool> flags; // kept as handed in; nothing reads them
        // The times in tenths from `origin`, worked out when first painted.
        std::vector<int> tenths;
        qint64 origin = 0;
        // Where the last painting's walk began.
        int firstIndex = 0;

        int count() const { return static_cast<int>(times.size()); }
        // The samples as tenths from `origin`.
        RunLineSamples samplesFrom(qint64 origin);
    };

    // Appends a sample to the series of the id, making the series when it is
    // new; true when it did.
    bool Add(int id, bool flag, qint64 time, double value);
    bool Empty() const { return m_series.empty(); }
    int Count() const { return static_cast<int>(m_series.size()); }
    Series& At(int index) { return m_series[index]; }
    const Series& At(int index) const { return m_series[index]; }
    // The index of a key; -1 when there is no such series.
    int Find(const QString& key) const;

    qint64 FirstTime() const { return m_firstTime; }
    qint64 LastTime() const { return m_lastTime; }
    double DataMin() const { return m_dataMin; }
    double DataMax() const { return m_dataMax; }

private:
    std::vector<Series> m_series;
    qint64 m_firstTime = 0;
    qint64 m_lastTime = 0;
    double m_dataMin = 0;
    double m_dataMax = 0;
};
