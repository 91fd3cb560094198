#include "charts/ExtendedChartPainter.h"

#include "charts/ChartMath.h"
#include "charts/SeriesColor.h"
#include "charts/StandardChartView.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

int cut(int value, int size) {
    return std::clamp(value, 0, std::max(size - 1, 0));
}

int cursorColumnOf(const ExtendedChartFrame& frame) {
    return cut(frame.cursorColumn, frame.size.width());
}

QString readoutText(const QString& format, double value) {
    if (format.isEmpty())
        return FormatSampleValue(SampleValuePicture(value), value);
    return FormatChartNumber(format, value);
}

void drawTextAt(QPainter& painter, const QFontMetrics& metrics, int x, int top,
                const QString& text) {
    painter.drawText(QPoint(x, top + metrics.ascent()), text);
}

int tickLength(int minor) {
    return minor == 0 ? 8 : (minor == 5 ? 5 : 3);
}

} // namespace

std::vector<ChartReadout> PaintExtendedChart(QPainter& painter, const ExtendedChartFrame& frame,
                                             WykresSeriesStore& series) {
    painter.fillRect(QRect(QPoint(0, 0), frame.size), frame.background);
    std::vector<ChartReadout> readout = PaintExtendedData(painter, frame, series);
    PaintExtendedTimeAxis(painter, frame);
    PaintExtendedValueAxis(painter, frame);
    PaintCursorLine(painter, QRect(QPoint(0, 0), frame.size), cursorColumnOf(frame), frame.addLine);
    return readout;
}

std::vector<ChartReadout> PaintExtendedData(QPainter& painter, const ExtendedChartFrame& frame,
                                            WykresSeriesStore& series) {
    std::vector<ChartReadout> readout;
    int drawn = 0;
    for (int i = 0; i < series.Count(); ++i)
        drawn += series.At(i).count() > 1 ? 1 : 0;
    if (drawn == 0 || frame.size.isEmpty())
        return readout;

    RunLineView view;
    view.rect = QRect(QPoint(0, 0), frame.size);
    view.startTenths = static_cast<double>(frame.startTenths);
    view.endTenths = static_cast<double>(frame.endTenths);
    view.low = frame.low;
    view.high = frame.high;
    view.cursorTenths = double(cursorColumnOf(frame)) * std::max(frame.zoom, 1) + view.startTenths;
    view.breakSeconds = static_cast<float>(frame.breakSeconds);

    painter.save();
    painter.setBrush(Qt::NoBrush);
    int j = 0;
    for (int i = 0; i < series.Count(); ++i) {
        WykresSeriesStore::Series& s = series.At(i);
        if (s.count() < 2)
            continue;
        const QColor color = ColorOfTColor(SeriesColor(j++, drawn, frame.brightness));
        QPen pen(color, 0, Qt::SolidLine);
        painter.setPen(pen);
        const RunLineSamples samples = s.samplesFrom(frame.origin);
        const int marked = PaintRunLine(painter, samples, view, s.firstIndex);
        if (marked >= 0)
            readout.push_back({i, readoutText(frame.valueFormat, s.values[marked]), color});
    }

    if (!readout.empty()) {
        const QFontMetrics metrics = painter.fontMetrics();
        const int th = metrics.height();
        const int W = frame.size.width();
        int widest = 0;
        int rows = 0;
        for (ChartReadout& line : readout) {
            line.text += QLatin1Char(' ');
            widest = std::max(widest, metrics.horizontalAdvance(line.text));
            rows = std::max(rows, line.index + 1);
        }
        painter.setPen(QPen(frame.background, 0));
        painter.setBrush(frame.background);
        painter.drawRect(W - widest, 0, widest - 1, rows * th - 1);
        painter.setBrush(Qt::NoBrush);
        for (const ChartReadout& line : readout) {
            painter.setPen(line.color);
            drawTextAt(painter, metrics, W - metrics.horizontalAdvance(line.text), line.index * th,
                       line.text);
        }
    }
    painter.restore();
    return readout;
}

void PaintExtendedTimeAxis(QPainter& painter, const ExtendedChartFrame& frame) {
    const int W = frame.size.width();
    const int H = frame.size.height();
    const double start = frame.startTenths * 0.1;
    const double end = frame.endTenths * 0.1;
    if (W <= 0 || H <= 0 || !(end > start))
        return;
    painter.save();
    painter.setPen(QPen(frame.axis, 0));
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = painter.fontMetrics();
    const int row = cut(frame.axisRow, H);
    painter.drawLine(0, row, W, row);

    // The step: about a label in the width of the longest one, over the
    // time that two inches of the screen show.
    const int p = std::max(frame.pixelsPerInch, 1);
    const double twoInches = 2.0 * p * 0.1 * std::max(frame.zoom, 1);
    const QString endLabel = FormatChartNumber(QStringLiteral("0.0"), end);
    const int count = std::max(2, (2 * p) / std::max(1, metrics.horizontalAdvance(endLabel)));
    const AxisTicks ticks = TimeAxisTicksOfStep(start, end, TickStep(twoInches, count));

    const int th = metrics.height();
    const bool above = H - 8 - th < row;
    int labelRow = 0;
    int nameRow = 0;
    if (above) {
        labelRow = row - th - 8;
        nameRow = H >= row + th ? row : labelRow - th;
    } else {
        labelRow = row + 8;
        nameRow = row - th >= 0 ? row - th : row + 8 + th;
    }
    drawTextAt(painter, metrics, W - 3 - metrics.horizontalAdvance(frame.axisNameX), nameRow,
               frame.axisNameX);

    const double xScale = W / (end - start);
    const int majors = ticks.majorCount();
    for (int k = 0; k < majors; ++k) {
        for (int i = 0; i < 10; ++i) {
            const double t = ticks.tick(k, i);
            const int x = RoundToInt((t - start) * xScale);
            const int length = tickLength(i);
            if (x >= 0 && x < W) {
                const int tip = above ? row - length + 1 : row + length - 1;
                painter.drawLine(x, row, x, tip);
            }
            if (i != 0)
                continue;
            const QString label = FormatChartNumber(ticks.picture, t);
            const int left = TimeLabelLeft(x, metrics.horizontalAdvance(label), W);
            if (left >= 0)
                drawTextAt(painter, metrics, left, labelRow, label);
        }
    }
    painter.restore();
}

bool ValueLabelsLeft(int axisColumn, int labelSpace, int plotWidth) {
    return axisColumn + labelSpace > plotWidth;
}

void PaintExtendedValueAxis(QPainter& painter, const ExtendedChartFrame& frame) {
    const int W = frame.size.width();
    const int H = frame.size.height();
    if (W <= 0 || H <= 0 || !(frame.high > frame.low))
        return;
    painter.save();
    painter.setPen(QPen(frame.axis, 0));
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = painter.fontMetrics();
    const int col = cut(frame.axisColumn, W);
    painter.drawLine(col, 0, col, H);

    const int th = metrics.height();
    const int count = std::max(2, H / std::max(1, 3 * th));
    const AxisTicks ticks = ValueAxisTicks(frame.low, frame.high, count);
    const int majors = ticks.majorCount();
    const int space =
        std::max(metrics.horizontalAdvance(FormatChartNumber(ticks.picture, ticks.first)),
                 metrics.horizontalAdvance(FormatChartNumber(ticks.picture, ticks.last))) +
        8;
    const bool left = ValueLabelsLeft(col, space, W);

    const double yScale = H / (frame.high - frame.low);
    for (int k = 0; k < majors; ++k) {
        for (int i = 0; i < 10; ++i) {
            const double v = ticks.tick(k, i);
            const int y = RoundToInt(H - (v - frame.low) * yScale);
            if (y < 0 || y >= H)
                continue;
            const int length = tickLength(i);
            painter.drawLine(col, y, left ? col - length + 1 : col + length - 1, y);
            if (i != 0)
                continue;
            const QString label = FormatChartNumber(ticks.picture, v);
            const int x = left ? col - 8 - metrics.horizontalAdvance(label) : col + 8;
            drawTextAt(painter, metrics, x, y - th / 2, label);
        }
    }

    if (!frame.axisTitleY.isEmpty()) {
        const int titleWidth = metrics.horizontalAdvance(frame.axisTitleY);
        int x = 0;
        if (!left)
            x = titleWidth < col ? col - titleWidth - 1 : col + space + 8;
        else
            x = col + titleWidth <= W ? col : col - titleWidth - space - 9;
        drawTextAt(painter, metrics, x, 0, frame.axisTitleY);
    }
    painter.restore();
}
