// What an extended chart shows and how its controls move it, without a window.
#include "charts/ExtendedChartView.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Turns time spans, zoom keys and scroll positions into the ranges of time and value a chart
// shows, and keeps the samples drawn in them. The time window takes its span first and then a
// layout; a new span or zoom leaves the window's start as it was until Layout runs again. New data
// bounds likewise reach the value range only at the next Zoom. The series store widens its overall
// bounds with each sample added, and works out tenths from the stamps on demand.
quint32 DateTimeToTenths(qint64 spanMs) {
    if (spanMs <= 0)
        return 0;
    const qint64 tenths = spanMs / 100 + (spanMs % 100 != 0 ? 1 : 0);
    return static_cast<quint32>(std::min<qint64>(tenths, UINT_MAX));
}

qint64 TenthsToDateTime(qint64 origin, qint64 tenths) {
    return origin + tenths * 100;
}

// The division drops its remainder: a span of 1000 over 300 columns gives 1000, 500, then 250, so
// zoom 4, while 601 already fits at zoom 2 because 601 / 2 is 300.
quint32 MaxZoomX(quint32 spanTenths, int minPlotSize) {
    // At least one column, since a negative size would turn into a huge unsigned number and end
    // the loop at zoom 1.
    const quint64 fits = static_cast<quint64>(std::max(minPlotSize, 1));
    quint64 zoom = 1;
    while (spanTenths / zoom > fits)
        zoom *= 2;
    return static_cast<quint32>(zoom);
}

// --- time ---------------------------------------------------------------------------

void ExtendedTimeView::SetSpan(quint32 spanTenths, int minPlotSize) {
    m_span = spanTenths;
    m_maxZoom = MaxZoomX(spanTenths, minPlotSize);
    // A window that leaves a wide group keeps its zoom only as far as its
    // own span has a use for it.
    m_zoom = std::min(m_zoom, m_maxZoom);
}

bool ExtendedTimeView::ZoomIn() {
    if (m_zoom <= 1)
        return false;
    m_zoom /= 2;
    return true;
}

// Both zooms are powers of two, so a doubling from below the largest zoom cannot pass it.
bool ExtendedTimeView::ZoomOut() {
    if (m_zoom >= std::max<quint32>(m_maxZoom, 1))
        return false;
    m_zoom *= 2;
    return true;
}

int ExtendedTimeView::LastStart() const {
    // Width - 1, because the last column stands that many steps after the first: span 1000, 300
    // columns and zoom 2 give 1000 - 598 = 402, and column 299 then shows 402 + 598 = 1000. The
    // product is taken in 64 bits, as width times zoom can pass 32.
    const qint64 last = static_cast<qint64>(m_span) - static_cast<qint64>(m_width - 1) * m_zoom;
    return static_cast<int>(std::clamp<qint64>(last, 0, INT_MAX));
}

int ExtendedTimeView::PageStep() const {
    return static_cast<int>(std::clamp<qint64>(Length(), 1, INT_MAX));
}

void ExtendedTimeView::Layout(int plotWidth, Place place, bool running, qint64 groupPosition) {
    m_width = std::max(plotWidth, 1);
    const int last = LastStart();
    if (last <= 0) {
        // Everything fits.
        m_start = 0;
        m_scrollEnabled = false;
        return;
    }
    if (running) {
        m_start = last;
        m_scrollEnabled = false;
        return;
    }
    qint64 position = 0;
    switch (place) {
    case Place::Group:
        position = groupPosition;
        break;
    case Place::End:
        position = last;
        break;
    case Place::Keep:
        // Still the flag of the previous layout. After one that fitted or was running, m_start is
        // no position the user chose, so the window begins at 0.
        position = m_scrollEnabled ? m_start : 0;
        break;
    }
    m_start = std::clamp<qint64>(position, 0, last);
    m_scrollEnabled = true;
}

bool ExtendedTimeView::ScrollTo(int position) {
    if (!m_scrollEnabled)
        return false;
    const qint64 start = std::clamp(position, 0, LastStart());
    if (start == m_start)
        return false;
    m_start = start;
    return true;
}

// --- values -------------------------------------------------------------------------

void ExtendedValueView::SetNominal(double minimum, double maximum) {
    // Bounds of 0 and 100 give d = 3 and a range from -3 to 103.
    const double d = (maximum - minimum) * 3.0 * 0.01;
    m_nominalLow = minimum - d;
    m_nominalHigh = maximum + d;
    m_low = m_nominalLow;
    m_high = m_nominalHigh;
}

void ExtendedValueView::SetData(double dataMin, double dataMax) {
    m_dataMin = dataMin;
    m_dataMax = dataMax;
}

bool ExtendedValueView::Zoom(Key key, bool running) {
    const int level = key == Key::In ? m_level + 1 : (key == Key::Out ? m_level - 1 : 0);
    double low = m_low;
    double high = m_high;
    // With a single value, level 0 would give a range of no height. The level is left as it
    // stands.
    if (m_dataMin == m_dataMax) {
        low = m_nominalLow;
        high = m_nominalHigh;
        m_inEnabled = false;
        m_outEnabled = false;
    } else {
        if (key != Key::None && level == m_level)
            return false;
        m_level = level;
        const double data = m_dataMax - m_dataMin;
        const double nominal = m_nominalHigh - m_nominalLow;
        if (level != 0) {
            double span = data;
            if (level > 0) {
                // Data from 0 to 80 at level 2 gives a span of 20, shown from 30 to 50. With a
                // nominal span of 106, level 3 would give 10 and is held at 10.6.
                span = std::ldexp(data, -std::min(level, 1000));
                if (span < 0.1 * nominal) {
                    span = 0.1 * nominal;
                    m_inEnabled = false;
                }
                m_outEnabled = true;
            } else {
                span = std::ldexp(data, std::min(-level, 1000));
                if (span > 20 * nominal) {
                    span = 20 * nominal;
                    m_outEnabled = false;
                }
                m_inEnabled = true;
            }
            const double mid = m_dataMin + data * 0.5;
            low = mid - span * 0.5;
            // A running chart takes this path too; `running` matters only at level 0.
            high = mid + span * 0.5;
        } else if (!running) {
            const double m = 0.05 * data;
            low = m_dataMin - m;
            high = m_dataMax + m;
            m_inEnabled = m_outEnabled = true;
        } else {
            low = m_nominalLow;
            high = m_nominalHigh;
            m_inEnabled = m_outEnabled = false;
        }
    }
    // False speaks of the range alone: the level and the enabled flags may have changed.
    if (low == m_low && high == m_high)
        return false;
    m_low = low;
    m_high = high;
    return true;
}

void ExtendedValueView::ScrollTo(double high) {
    // Taken before m_high is overwritten. The new position is not held within any bounds here.
    const double span = m_high - m_low;
    m_high = high;
    m_low = high - span;
}

// --- mouse --------------------------------------------------------------------------

ChartItem ChartItemAt(ChartItem marked, int x, int y, int cursorColumn, int axisColumn,
                      int axisRow) {
    // Widened before subtracting, so that coordinates far apart cannot overflow an int.
    const auto near = [](int a, int b) { return std::abs(static_cast<long long>(a) - b) <= 1; };
    const auto over = [&](ChartItem item) {
        switch (item) {
        case ChartItem::Cursor:
            return near(x, cursorColumn);
        case ChartItem::ValueAxis:
            return near(x, axisColumn);
        case ChartItem::TimeAxis:
            return near(y, axisRow);
        case ChartItem::None:
            break;
        }
        return false;
    };
    // Once the pointer leaves the marked item the answer is None, even over another item; that one
    // is found by a later call with nothing marked.
    if (marked != ChartItem::None)
        return over(marked) ? marked : ChartItem::None;
    for (ChartItem item : {ChartItem::Cursor, ChartItem::ValueAxis, ChartItem::TimeAxis}) {
        if (over(item))
            return item;
    }
    return ChartItem::None;
}

// --- series -------------------------------------------------------------------------

QString SeriesKey(int id) {
    return QString::number(static_cast<quint32>(id), 16)
        .toUpper()
        .rightJustified(2, QLatin1Char('0'));
}

RunLineSamples WykresSeriesStore::Series::samplesFrom(qint64 from) {
    // Tenths count from one origin, so another origin voids them all, and the walk's start with
    // them. With the same origin only samples added since the last call are converted, which
    // relies on times growing at its end alone.
    if (from != origin) {
        tenths.clear();
        origin = from;
        firstIndex = 0;
    }
    tenths.reserve(times.size());
    for (std::size_t i = tenths.size(); i < times.size(); ++i) {
        const quint32 t = DateTimeToTenths(times[i] - origin);
        tenths.push_back(static_cast<int>(std::min<quint32>(t, INT_MAX)));
    }
    return RunLineSamples{tenths, values};
}

int WykresSeriesStore::Find(const QString& key) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_series[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool WykresSeriesStore::Add(int id, bool flag, qint64 time, double value) {
    // A value that is no number cannot be drawn, nor bound a range.
    if (!std::isfinite(value))
        return false;
    const QString key = SeriesKey(id);
    // Read before the insertion below, after which the store is no longer empty.
    const bool first = m_series.empty();
    int index = Find(key);
    const bool made = index < 0;
    if (made) {
        // Keys sort as text, not as numbers: id 256, "100", comes before id 32, "20". A new series
        // moves those after it up by one, so an index or reference obtained earlier may no longer
        // fit.
        const auto at = std::lower_bound(m_series.begin(), m_series.end(), key,
                                         [](const Series& s, const QString& k) {
                                             return s.key.compare(k, Qt::CaseInsensitive) < 0;
                                         });
        // Worked out before the insertion, which can invalidate the iterator.
        index = static_cast<int>(at - m_series.begin());
        Series series;
        series.key = key;
        m_series.insert(at, std::move(series));
    }
    Series& series = m_series[index];
    series.times.push_back(time);
    series.values.push_back(value);
    series.flags.push_back(flag);
    if (first) {
        // The first sample sets the bounds outright; compared with their initial 0, they would
        // take in a zero no sample holds.
        m_firstTime = m_lastTime = time;
        m_dataMin = m_dataMax = value;
    } else {
        // Samples may arrive out of time order, hence the comparison at both ends.
        m_firstTime = std::min(m_firstTime, time);
        m_lastTime = std::max(m_lastTime, time);
        m_dataMin = std::min(m_dataMin, value);
        m_dataMax = std::max(m_dataMax, value);
    }
    return made;
}
