// What the standard chart shows and how its controls move it, without a window.
#include "charts/StandardChartView.h"

#include "charts/ChartMath.h"
#include "charts/Twykres.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <vector>

// --- time window -------------------------------------------------------------

void ChartTimeView::SetData(int firstTenth, int lastTenth) {
    // The ends may come in either order; the clamps below need m_first <= m_last.
    m_first = std::min(firstTenth, lastTenth);
    m_last = std::max(firstTenth, lastTenth);
    m_start = m_first;
    // Without a width no level can be fitted yet; the first ApplyZoom with a real width does it.
    if (m_width > 0)
        ApplyZoom(Zoom::Keep, m_width, 0, 0);
}

void ChartTimeView::ApplyZoom(Zoom request, int plotWidth, int trackBarWidth, int trackPosition) {
    // m_level is the number of tenths one column stands for, from 1 (most detail) to m_maxLevel
    // (the whole recording). The limit has to be found before the request is applied, and the
    // start is clamped last, because LastStart depends on the new level.
    m_width = std::max(plotWidth, 0);
    if (m_width == 0)
        return;
    // The smallest L at which the last column reaches the last sample.
    const long long span = static_cast<long long>(m_last) - m_first;
    // A single column would make the divisor below 0. Otherwise the division rounds up: on 101
    // columns a span of 1000 tenths gives (1000 + 99) / 100 = 10, and a span of 1001 gives 11.
    if (m_width == 1)
        m_maxLevel = static_cast<int>(std::max<long long>(1, span));
    else
        m_maxLevel = static_cast<int>(std::max<long long>(1, (span + m_width - 2) / (m_width - 1)));
    // The track bar is shown only when it has at least two pixels for each level.
    m_trackVisible = trackBarWidth / 2 >= m_maxLevel;

    switch (request) {
    case Zoom::Keep:
        break;
    case Zoom::Details:
        m_level = 1;
        break;
    case Zoom::In:
        // This may step out of the range, as may Out; the clamp after the switch brings the level
        // back.
        --m_level;
        break;
    case Zoom::Out:
        ++m_level;
        break;
    case Zoom::Whole:
        m_level = m_maxLevel;
        break;
    case Zoom::Track:
        // The bar runs against the level: position 1 gives m_maxLevel, position m_maxLevel gives
        // 1.
        m_level = m_maxLevel - std::clamp(trackPosition, 1, m_maxLevel) + 1;
        break;
    }
    m_level = std::clamp(m_level, 1, m_maxLevel);
    clampStart();
}

int ChartTimeView::LastStart() const {
    if (m_width <= 0)
        return m_first;
    // The start at which the last column falls on the last sample: with m_last 1000, 101 columns
    // and level 5 it is 500. The product is taken in 64 bits as it can exceed an int, and a
    // recording shorter than the window gives m_first.
    const long long last =
        static_cast<long long>(m_last) - static_cast<long long>(m_width - 1) * m_level;
    return static_cast<int>(std::max<long long>(m_first, last));
}

int ChartTimeView::LargeStep() const {
    if (!ScrollEnabled())
        return 1;
    return std::max(1, (LastStart() - m_first) / 10);
}

int ChartTimeView::SingleStep() const {
    if (!ScrollEnabled())
        return 1;
    // One column's worth of time, but no more than a large step when little is left to scroll.
    return std::min(m_level, LargeStep());
}

int ChartTimeView::ScrollTo(int position) {
    m_start = std::clamp(position, m_first, LastStart());
    // The clamped start is returned, so that a caller can see where the window really went.
    return m_start;
}

void ChartTimeView::clampStart() {
    m_start = std::clamp(m_start, m_first, LastStart());
}

int ChartTimeView::ColumnOf(double tenths) const {
    return RoundToInt((tenths - m_start) / m_level);
}

bool ChartTimeView::ShowsTenth(int tenths) const {
    return tenths >= m_start &&
           static_cast<long long>(tenths) <=
               m_start + static_cast<long long>(std::max(m_width - 1, 0)) * m_level;
}

bool ChartTimeView::CentreOn(int tenths) {
    // A time already in view leaves the window where it is.
    if (ShowsTenth(tenths))
        return false;
    const int before = m_start;
    ScrollTo(RoundToInt(tenths - 0.5 * PageStep()));
    // Near either end the clamp in ScrollTo can hold the start in place; the result then is false
    // although the time was not in view.
    return m_start != before;
}

// --- value axes ------------------------------------------------------------------

bool ApplyValueZoom(TWykres& series, ValueZoom zoom, ValueZoomButtons& buttons) {
    const double data = series.Max() - series.Min();
    double span = series.High() - series.Low();
    switch (zoom) {
    case ValueZoom::Plus:
        span *= 0.5;
        // With a data span of 100, Plus goes from 100 through 50, 25 and 12.5 to 10, and there the
        // button is switched off; Minus stops in the same way at 2000.
        if (span < 0.1 * data) {
            span = 0.1 * data;
            buttons.plus = false;
        }
        buttons.minus = true;
        break;
    case ValueZoom::Minus:
        span *= 2;
        if (span >= 20 * data) {
            span = 20 * data;
            buttons.minus = false;
        }
        buttons.plus = true;
        break;
    case ValueZoom::Default:
        // Nothing changes in this case, the buttons included, and false tells the caller so.
        if (series.Low() == series.Min() && series.High() == series.Max())
            return false;
        series.SetRange(series.Min(), series.Max());
        buttons.plus = buttons.minus = true;
        return true;
    }
    // Both bounds are worked out before SetRange runs, so the middle of the axis stays in place.
    series.SetRange(series.Mid() - span * 0.5, series.Mid() + span * 0.5);
    return true;
}

ValueScroll LayoutValueScroll(const TWykres& series, int axisHeight) {
    return LayoutValueScroll(series.Low(), series.High(), series.Min(), series.Max(), axisHeight);
}

ValueScroll LayoutValueScroll(double low, double high, double dataMin, double dataMax,
                              int axisHeight) {
    ValueScroll scroll;
    // All data is in view, so the scroll stays disabled.
    if (low <= dataMin && high >= dataMax)
        return scroll;
    // The scroll covers the data and the shown range together, since a range zoomed out or moved
    // can reach beyond the data.
    const double lo = std::min(low, dataMin);
    const double hi = std::max(high, dataMax);
    const double total = hi - lo;
    const double unit = total / std::max(axisHeight, 1);
    // About one position per pixel of the axis. Showing 0 to 50 of data 0 to 100 on 200 pixels
    // gives unit 0.5, n 200, page 100, maximum 100 and position 100.
    const int n = std::max(1, RoundToInt(total / unit));
    scroll.enabled = true;
    // Negative because position 0 is the top: values fall as the position grows.
    scroll.step = -total / n;
    scroll.top = hi;
    scroll.page = std::clamp(RoundToInt((high - low) / unit), 0, n);
    scroll.maximum = n - scroll.page;
    scroll.position = std::clamp(RoundToInt((hi - high) / total * n), 0, scroll.maximum);
    return scroll;
}

double ValueScrollTop(const ValueScroll& scroll, int position) {
    return std::clamp(position, 0, scroll.maximum) * scroll.step + scroll.top;
}

void ScrollValueAxis(TWykres& series, const ValueScroll& scroll, int position) {
    if (!scroll.enabled)
        return;
    const double span = series.High() - series.Low();
    // The position sets only the upper bound; the lower one follows at the old span, so scrolling
    // never zooms.
    const double high = ValueScrollTop(scroll, position);
    series.SetRange(high - span, high);
}

// --- search ------------------------------------------------------------------------

void ChartSearch::Start(int searchedSeries, double value, bool searchBelow, bool searchBackward) {
    active = false;
    // A hit in one series is no place to go on from in another.
    if (searchedSeries != series)
        index = -1;
    series = searchedSeries;
    threshold = value;
    below = searchBelow;
    backward = searchBackward;
}

int ChartSearch::Next(const TWykres& searched, int& tenths) {
    // The result is kept as the place from which the next call goes on, which is why Start drops
    // it for another series.
    index = searched.FindSample(index, below, threshold, backward, tenths);
    return index;
}

// --- painting ----------------------------------------------------------------------

const QColor& ChartCursorColor() {
    static const QColor cyan(0, 255, 255);
    return cyan;
}

const QColor& ChartGridColor() {
    static const QColor silver(192, 192, 192);
    return silver;
}

void PaintPlotGrid(QPainter& painter, const QRect& rect, int gridStep) {
    if (gridStep <= 0)
        return;
    // Eight dots to a grid step, so a step of 40 sets one every 5 pixels; steps below 16 give
    // solid lines.
    const int dot = std::max(1, gridStep / 8);
    const int w = rect.width();
    const int h = rect.height();
    std::vector<QPoint> dots;
    for (int x = gridStep; x < w; x += gridStep) {
        for (int y = dot; y < h; y += dot)
            dots.emplace_back(rect.left() + x, rect.top() + y);
    }
    for (int y = gridStep; y < h; y += gridStep) {
        for (int x = dot; x < w; x += dot)
            dots.emplace_back(rect.left() + x, rect.top() + y);
    }
    if (dots.empty())
        return;
    painter.save();
    painter.setPen(QPen(ChartGridColor(), 0));
    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
    painter.restore();
}

void PaintStandardPlot(QPainter& painter, const QRect& rect, const PlotFrame& frame, TWykres& left,
                       TWykres& right) {
    if (frame.grid)
        PaintPlotGrid(painter, rect, frame.gridStep);
    if (left.Count() == 0 && right.Count() == 0)
        return;
    const int w = rect.width();
    const int x = std::clamp(frame.cursorColumn, 0, std::max(w - 1, 0));
    // Taken from the clamped column, so that the time handed to Draw belongs to the cursor line
    // painted below. A rectangle without width would divide by 0.
    const double cursor = w > 0 ? frame.startTenths + (frame.endTenths - frame.startTenths) * x / w
                                : frame.startTenths;
    for (TWykres* series : {&left, &right}) {
        if (series->Count() > 0)
            series->Draw(painter, rect, frame.startTenths, frame.endTenths, cursor);
    }

    // Comes last, so that the cursor lies over both series and the grid.
    PaintCursorLine(painter, rect, x, ChartCursorColor());
}

void PaintCursorLine(QPainter& painter, const QRect& rect, int column, const QColor& color) {
    painter.save();
    const int cx = rect.left() + column;
    const int h = rect.height();
    painter.setPen(QPen(color, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(cx, rect.top(), cx, rect.top() + h);
    // Back to a solid pen, or the outlines of the two end triangles would be dotted too.
    painter.setPen(QPen(color, 0));
    painter.setBrush(color);
    const int top = rect.top();
    const int bottom = rect.top() + h - 1;
    painter.drawPolygon(QPolygon({QPoint(cx - 2, top), QPoint(cx + 2, top), QPoint(cx, top + 3)}));
    painter.drawPolygon(
        QPolygon({QPoint(cx - 2, bottom), QPoint(cx + 2, bottom), QPoint(cx, bottom - 3)}));
    painter.restore();
}

void PaintTimeAxis(QPainter& painter, const QRect& rect, double startTenths, double endTenths,
                   int lastTenth, const QString& title) {
    const int w = rect.width();
    const int h = rect.height();
    const double span = endTenths - startTenths;
    if (w <= 0 || !(span > 0))
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    // Measured on the recording's last time, not the window's, so that the number of ticks asked
    // for does not change while scrolling.
    const int widest =
        metrics.horizontalAdvance(FormatChartNumber(QStringLiteral("0.0"), lastTenth * 0.1));
    const int count = std::max(2, w / std::max(1, widest));
    // The ticks are worked out in seconds; the factor 10 in the loop leads back to tenths.
    const AxisTicks ticks = TimeAxisTicks(startTenths / 10, endTenths / 10, count);

    painter.save();
    painter.translate(rect.topLeft());
    const int majors = ticks.majorCount();
    for (int k = 0; k < majors; ++k) {
        for (int j = 0; j < 10; ++j) {
            const double t = ticks.tick(k, j);
            const int x = RoundToInt((t * 10 - startTenths) * w / span);
            // Ticks up to one label's width outside are kept, as a label is wider than its tick;
            // TimeLabelLeft then decides, and a negative result means no label.
            if (x < -widest || x > w + widest)
                continue;
            const int length = j == 0 ? 8 : (j == 5 ? 5 : 3);
            painter.drawLine(x, 0, x, length - 1);
            if (j != 0)
                continue;
            const QString label = FormatChartNumber(ticks.picture, t);
            const int left = TimeLabelLeft(x, metrics.horizontalAdvance(label), w);
            // drawText takes the baseline, so the ascent puts the top of the label just under the
            // 8 pixel tick.
            if (left >= 0)
                painter.drawText(QPoint(left, 8 + metrics.ascent()), label);
        }
    }
    painter.drawText(QPoint(w - metrics.horizontalAdvance(title) - 3,
                            h - metrics.height() - 3 + metrics.ascent()),
                     title);
    painter.restore();
}
