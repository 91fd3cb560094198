// Paints a recorded run as a line, broken where samples lie too far apart.
#include "charts/RunLinePainter.h"

#include "charts/ChartMath.h"

#include <QLine>
#include <QPainter>
#include <QPoint>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Cuts a line to a box (Liang-Barsky); false when nothing of it is inside.
bool clipToBox(double& x0, double& y0, double& x1, double& y1, double left, double top,
               double right, double bottom) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx;
    y0 = y0 + t0 * dy;
    return true;
}

// Collects what a walk draws, in the rectangle's coordinates, and hands it
// to the painter at once. Points far outside the rectangle (a sample long
// after the window, a value far beyond the range shown) are cut to a box
// just round it, so that the painter never gets coordinates it cannot take.
class LineSink {
public:
    explicit LineSink(const QRect& rect) : m_rect(rect) {
        m_lines.reserve(2 * static_cast<std::size_t>(std::max(rect.width(), 0)) + 16);
        m_left = rect.left() - 2.0;
        m_top = rect.top() - 2.0;
        m_right = rect.left() + rect.width() + 2.0;
        m_bottom = rect.top() + rect.height() + 2.0;
    }

    // The pen goes to p without drawing.
    void moveTo(QPoint p) {
        flush();
        m_open = true;
        m_inked = false;
        m_current = p;
        m_low = m_high = p.y();
    }
    // A line starts at p with p's pixel.
    void dot(QPoint p) {
        moveTo(p);
        m_inked = true;
    }
    void lineTo(QPoint p) {
        const long long a = m_current.y();
        const long long b = p.y();
        if (p.x() == m_current.x()) {
            m_low = std::min(m_low, b);
            m_high = std::max(m_high, b);
        } else if (p.x() - static_cast<long long>(m_current.x()) == 1 ||
                   m_current.x() - static_cast<long long>(p.x()) == 1) {
            // A line into the next column steps down (or up) half its rows
            // in each: the columns' spans take a half each, and no line of
            // its own is needed.
            long long low = b;
            long long high = b;
            if (a < b) {
                const long long middle = a + (b - a) / 2;
                m_high = std::max(m_high, middle);
                low = middle + 1;
            } else if (a > b) {
                const long long middle = b + (a - b + 1) / 2;
                m_low = std::min(m_low, middle);
                high = middle - 1;
            }
            m_inked = true;
            flush();
            m_low = low;
            m_high = high;
        } else {
            m_inked = true;
            flush();
            addLine(m_current, p);
            m_low = m_high = b;
        }
        m_inked = true;
        m_current = p;
    }
    bool open() const { return m_open; }
    QPoint current() const { return m_current; }

    void paint(QPainter& painter) {
        flush();
        m_open = false;
        if (!m_lines.empty())
            painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        if (!m_points.empty())
            painter.drawPoints(m_points.data(), static_cast<int>(m_points.size()));
    }

private:
    // The column the pen stands in covers every row between the lowest and
    // the highest point drawn into it.
    void flush() {
        if (!m_open || !m_inked)
            return;
        const int x = m_current.x();
        if (m_high > m_low)
            addLine(x, m_low, x, m_high);
        else
            addPoint(QPoint(x, static_cast<int>(m_low)));
    }
    void addPoint(QPoint p) {
        const double x = double(p.x()) + m_rect.left();
        const double y = double(p.y()) + m_rect.top();
        if (x >= m_left && x <= m_right && y >= m_top && y <= m_bottom)
            m_points.emplace_back(int(x), int(y));
    }
    void addLine(QPoint a, QPoint b) { addLine(a.x(), a.y(), b.x(), b.y()); }
    void addLine(double ax, double ay, double bx, double by) {
        double x0 = ax + m_rect.left();
        double y0 = ay + m_rect.top();
        double x1 = bx + m_rect.left();
        double y1 = by + m_rect.top();
        if (!clipToBox(x0, y0, x1, y1, m_left, m_top, m_right, m_bottom))
            return;
        m_lines.emplace_back(RoundToInt(x0), RoundToInt(y0), RoundToInt(x1), RoundToInt(y1));
    }

    QRect m_rect;
    double m_left, m_top, m_right, m_bottom;
    std::vector<QLine> m_lines;
    std::vector<QPoint> m_points;
    bool m_open = false;
    // Whether anything is drawn into the pen's column: a pen that was only
    // moved there leaves it empty.
    bool m_inked = false;
    QPoint m_current;
    long long m_low = 0;
    long long m_high = 0;
};

} // namespace

int RunLineColumn(const RunLineView& view, double tenths) {
    const double span = view.endTenths - view.startTenths;
    if (!(span > 0))
        return 0;
    return RoundToInt((tenths - view.startTenths) * view.rect.width() / span);
}

int RunLineRow(const RunLineView& view, double value) {
    const int h = view.rect.height();
    const double range = view.high - view.low;
    const double perUnit = range > 0 ? h / range : 0;
    if (h == 0)
        return RoundToInt((value - view.low) * perUnit);
    return RoundToInt(h - (value - view.low) * perUnit);
}

int RunLineFirstIndex(const RunLineSamples& samples, int from, double startTenths) {
    const int n = samples.count();
    if (n == 0)
        return 0;
    int i = std::clamp(from, 0, n - 1);
    if (startTenths > samples.tenths[i]) {
        while (i + 1 < n && samples.tenths[i + 1] < startTenths)
            ++i;
    } else {
        while (i > 0 && samples.tenths[i] >= startTenths)
            --i;
    }
    return i;
}

int PaintRunLine(QPainter& painter, const RunLineSamples& samples, const RunLineView& view,
                 int& firstIndex) {
    const int n = samples.count();
    if (n == 0 || !(view.endTenths > view.startTenths))
        return -1;
    // The scales of RunLineColumn and RunLineRow, worked out once.
    const double width = view.rect.width();
    const double span = view.endTenths - view.startTenths;
    const int h = view.rect.height();
    const double range = view.high - view.low;
    const double perUnit = range > 0 ? h / range : 0;
    // A column holds the times whose (t - start) x width lies from
    // (x - 0.5) x span up to (x + 0.5) x span. Samples come in time order,
    // so the column of the last one is kept and a division is needed only
    // when a sample leaves it: a run many times wider than the plot costs
    // about one division a column.
    double columnLow = 1;
    double columnHigh = 0;
    int column = 0;
    const auto columnOf = [&](double scaled) {
        if (scaled >= columnLow && scaled < columnHigh)
            return column;
        int x = RoundToInt(scaled / span);
        if (x > INT_MIN && scaled < (x - 0.5) * span)
            --x;
        else if (x < INT_MAX && scaled >= (x + 0.5) * span)
            ++x;
        column = x;
        columnLow = (x - 0.5) * span;
        columnHigh = (x + 0.5) * span;
        return x;
    };
    const auto point = [&](int i) {
        const double v = samples.values[i] - view.low;
        const double scaled = (samples.tenths[i] - view.startTenths) * width;
        return QPoint(scaled >= 0 ? columnOf(scaled) : RoundToInt(scaled / span),
                      RoundToInt(h == 0 ? v * perUnit : h - v * perUnit));
    };
    const bool joinAll = view.breakSeconds == 0;
    const double gap = GapTenths(view.breakSeconds);
    const auto joined = [&](int i) {
        return joinAll || double(samples.tenths[i]) - samples.tenths[i - 1] < gap;
    };

    LineSink sink(view.rect);
    int nearest = -1;
    double best = 2 * (view.endTenths - view.startTenths);
    bool previousBefore = false;
    firstIndex = RunLineFirstIndex(samples, firstIndex, view.startTenths);
    for (int i = firstIndex; i < n; ++i) {
        const double t = samples.tenths[i];
        if (t > view.endTenths) {
            // The line leaves the window towards the first sample after it;
            // it also crosses a window that holds no sample of its own.
            if (i > 0 && joined(i)) {
                if (sink.open()) {
                    sink.lineTo(point(i));
                } else if (previousBefore) {
                    sink.moveTo(point(i - 1));
                    sink.lineTo(point(i));
                }
            }
            break;
        }
        if (t < view.startTenths) {
            previousBefore = true;
            continue;
        }
        if (std::fabs(view.cursorTenths - t) < best) {
            best = std::fabs(view.cursorTenths - t);
            nearest = i;
        }
        const QPoint p = point(i);
        if (!sink.open()) {
            if (i > 0 && previousBefore && joined(i)) {
                sink.moveTo(point(i - 1));
                sink.lineTo(p);
            }
            sink.dot(p);
        } else if (joined(i)) {
            if (p != sink.current())
                sink.lineTo(p);
        } else {
            sink.dot(p);
        }
        previousBefore = false;
    }
    sink.paint(painter);

    if (nearest < 0 || !(joinAll || best < gap))
        return -1;
    const QPoint p = point(nearest) + view.rect.topLeft();
    if (view.rect.adjusted(-3, -3, 3, 3).contains(p)) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(p.x() - 2, p.y() - 2, 4, 4);
        painter.restore();
    }
    return nearest;
}
