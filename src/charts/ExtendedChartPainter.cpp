// Paints an extended chart's plot, axes, read-out and cursor without a window.
#include "charts/ExtendedChartPainter.h"

#include "charts/ChartLabels.h"
#include "charts/ChartMath.h"
#include "charts/SeriesColor.h"
#include "charts/StandardChartView.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

// Holds a row or column inside the plot. With a size of 0 the upper limit is still 0, since
// std::clamp needs its limits in order.
int cut(int value, int size) {
    return std::clamp(value, 0, std::max(size - 1, 0));
}

// The cursor time of the curves and the cursor line both start from this column, so the marked
// samples belong to the line drawn.
int cursorColumnOf(const ExtendedChartFrame& frame) {
    return cut(frame.cursorColumn, frame.size.width());
}

void drawText(QPainter& painter, const QFontMetrics& metrics, const ChartText& text) {
    // A text's rectangle starts at its top, but drawText at a point expects the baseline, hence
    // the ascent.
    if (!text.text.isEmpty())
        painter.drawText(QPoint(text.rect.left(), text.rect.top() + metrics.ascent()), text.text);
}

int tickLength(int minor) {
    return minor == 0 ? 8 : (minor == 5 ? 5 : 3);
}

// The function keeps a reference, so the metrics must outlive it.
ChartTextWidth widthIn(const QFontMetrics& metrics) {
    return [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
}

ChartText textAt(const QFontMetrics& metrics, const QString& text, int left, int top) {
    return {text, QRect(left, top, metrics.horizontalAdvance(text), metrics.height())};
}

// The sample of a series nearest the cursor.
struct Marked {
    int index = 0; // the series' place in the store
    double value = 0;
    QColor color;
};

// The time axis: where its line, labels and name go and its ticks.
struct TimeAxis {
    int row = 0;
    bool above = false;
    int labelRow = 0;
    // The name's row as it is chosen for the labels' side, and the other.
    int nameRows[2] = {0, 0};
    // In seconds, though the frame counts in tenths; xScale is in pixels per second.
    double start = 0;
    double xScale = 0;
    AxisTicks ticks;

    int column(double t) const { return RoundToInt((t - start) * xScale); }
};

std::optional<TimeAxis> timeAxisOf(const ExtendedChartFrame& frame, const QFontMetrics& metrics) {
    const int W = frame.size.width();
    const int H = frame.size.height();
    const double start = frame.startTenths * 0.1;
    const double end = frame.endTenths * 0.1;
    if (W <= 0 || H <= 0 || !(end > start))
        return std::nullopt;
    TimeAxis axis;
    axis.row = cut(frame.axisRow, H);
    axis.start = start;
    axis.xScale = W / (end - start);
    // The step: about a label in the width of the longest one, over the
    // time that two inches of the screen show.
    const int p = std::max(frame.pixelsPerInch, 1);
    // One column stands for `zoom` tenths, so two inches at 96 pixels each and zoom 1 show 192 *
    // 0.1 = 19.2 s. With a longest label 30 pixels wide that makes 192 / 30 = 6 labels, and
    // TickStep gives a step of 5 s, or 50 pixels.
    const double twoInches = 2.0 * p * 0.1 * std::max(frame.zoom, 1);
    const QString endLabel = FormatChartNumber(QStringLiteral("0.0"), end);
    const int count = std::max(2, (2 * p) / std::max(1, metrics.horizontalAdvance(endLabel)));
    axis.ticks = TimeAxisTicksOfStep(start, end, TickStep(twoInches, count));

    const int th = metrics.height();
    const int row = axis.row;
    // The labels need 8 pixels for the tick and their own height. With a plot 200 high and text 15
    // high they go above once the axis is below row 177.
    axis.above = H - 8 - th < row;
    const int below = row + 8;
    const int over = row - th - 8;
    // The name's first row is on the side of the line without labels; where that side has no room
    // it lies beyond the labels. The second row is what the first would be with the labels on the
    // other side.
    if (axis.above) {
        axis.labelRow = over;
        axis.nameRows[0] = H >= row + th ? row : over - th;
        axis.nameRows[1] = row - th >= 0 ? row - th : row + 8 + th;
    } else {
        axis.labelRow = below;
        axis.nameRows[0] = row - th >= 0 ? row - th : row + 8 + th;
        axis.nameRows[1] = H >= row + th ? row : over - th;
    }
    // In a plot too low for either side the labels stay inside and may cover the axis line.
    axis.labelRow = std::clamp(axis.labelRow, 0, std::max(H - th, 0));
    return axis;
}

// The value axis: its column, its ticks, and its labels with their side.
struct ValueAxis {
    int col = 0;
    bool left = false;
    // The label space: the wider label and the tick.
    int space = 0;
    double low = 0;
    double yScale = 0;
    int height = 0;
    AxisTicks ticks;
    // The major ticks inside the plot: their values, rows and labels.
    struct Major {
        double value;
        int row;
        QString label;
    };
    std::vector<Major> majors;

    // Rows count downwards: `high` falls on row 0 and `low` on row `height`, one past the last, so
    // a tick exactly at `low` is not drawn.
    int rowOf(double v) const { return RoundToInt(height - (v - low) * yScale); }
};

std::optional<ValueAxis> valueAxisOf(const ExtendedChartFrame& frame, const QFontMetrics& metrics) {
    const int W = frame.size.width();
    const int H = frame.size.height();
    if (W <= 0 || H <= 0 || !(frame.high > frame.low))
        return std::nullopt;
    ValueAxis axis;
    axis.col = cut(frame.axisColumn, W);
    axis.low = frame.low;
    axis.height = H;
    axis.yScale = H / (frame.high - frame.low);
    const int th = metrics.height();
    // About one major per three text heights, at least 2: a plot 300 high with text 15 high asks
    // for 300 / 45 = 6.
    axis.ticks = ValueAxisTicks(frame.low, frame.high, std::max(2, H / std::max(1, 3 * th)));
    const AxisTicks& ticks = axis.ticks;
    const auto width = widthIn(metrics);
    axis.space = std::max(width(FormatChartNumber(ticks.picture, ticks.first)),
                          width(FormatChartNumber(ticks.picture, ticks.last))) +
                 8;
    axis.left = ValueLabelsLeft(axis.col, axis.space, W);

    int widest = 0;
    for (int k = 0; k < ticks.majorCount(); ++k) {
        const double v = ticks.tick(k, 0);
        const int y = axis.rowOf(v);
        if (y < 0 || y >= H)
            continue;
        axis.majors.push_back({v, y, FormatChartNumber(ticks.picture, v)});
        widest = std::max(widest, width(axis.majors.back().label));
    }
    // Labels too wide for their side go to the roomier one, written shorter
    // where they do not fit there either.
    int room = axis.left ? axis.col - 8 : W - axis.col - 8;
    // In a plot 100 wide with the axis at 40 the right side has 52 pixels and the left 32: a label
    // of 60 goes to the right and is written in 52. On a tie the right side is taken.
    if (widest > room) {
        const int leftRoom = axis.col - 8;
        const int rightRoom = W - axis.col - 8;
        axis.left = leftRoom > rightRoom;
        room = std::max(leftRoom, rightRoom);
        int fitted = 0;
        for (ValueAxis::Major& major : axis.majors) {
            major.label =
                FitChartNumber(major.value, PictureDecimals(ticks.picture), false, room, width);
            fitted = std::max(fitted, width(major.label));
        }
        // The title is placed by this space, so it must follow the labels as they are now written.
        axis.space = fitted + 8;
    }
    return axis;
}

// Where every text of the plot goes.
struct PlotTexts {
    QRect readoutBox;
    // One line for each marked series, in the same order; paintReadout pairs them by position.
    std::vector<ChartText> readout;
    std::vector<ChartText> valueLabels;
    ChartText valueTitle;
    std::vector<ChartText> timeLabels;
    ChartText timeName;
};

// Without a format the value's size sets the decimals and trailing zeros go; with one, only its
// number of decimals is used and the zeros stay.
QString readoutText(const QString& format, double value, int room, const QFontMetrics& metrics) {
    if (format.isEmpty())
        return FitSampleValue(value, room, widthIn(metrics));
    return FitChartNumber(value, PictureDecimals(format), false, room, widthIn(metrics));
}

// The read-out: each line right-aligned at its series' row at the top right.
void placeReadout(ChartTextPlacer& placer, const ExtendedChartFrame& frame,
                  const QFontMetrics& metrics, const std::vector<Marked>& marked,
                  PlotTexts& texts) {
    if (marked.empty())
        return;
    const int W = frame.size.width();
    const int th = metrics.height();
    const QString blank = QStringLiteral(" ");
    // The blank after the number keeps it off the right edge, so its width is taken from the room
    // first.
    const int room = W - metrics.horizontalAdvance(blank);
    int widest = 0;
    int rows = 0;
    for (const Marked& line : marked) {
        const QString text = readoutText(frame.valueFormat, line.value, room, metrics) + blank;
        const int width = metrics.horizontalAdvance(text);
        // The row is the series' place in the store and not the line's number, so a series without
        // a marked sample leaves its row empty: series 0 and 2 make a box three rows high.
        texts.readout.push_back(textAt(metrics, text, W - width, line.index * th));
        widest = std::max(widest, width);
        rows = std::max(rows, line.index + 1);
    }
    texts.readoutBox = QRect(W - widest, 0, widest, rows * th);
    // The box is taken as a whole, empty rows and short lines included. This must come before the
    // other texts are placed, or they could be written across the numbers.
    placer.Take(texts.readoutBox);
}

void placeValueLabels(ChartTextPlacer& placer, const ExtendedChartFrame& frame,
                      const QFontMetrics& metrics, const ValueAxis& axis, PlotTexts& texts) {
    const int H = frame.size.height();
    const int th = metrics.height();
    for (const ValueAxis::Major& major : axis.majors) {
        const int width = metrics.horizontalAdvance(major.label);
        const int x = axis.left ? axis.col - 8 - width : axis.col + 8;
        // Centred on its tick, but inside the plot: the top and the bottom
        // label are not cut at its edge.
        const int top = std::clamp(major.row - th / 2, 0, std::max(H - th, 0));
        const ChartText label = textAt(metrics, major.label, x, top);
        // A label whose place is taken is dropped, not moved, since elsewhere it would no longer
        // stand at its tick; the tick is still drawn.
        if (placer.Free(label.rect)) {
            placer.Take(label.rect);
            texts.valueLabels.push_back(label);
        }
    }
}

// Beside the axis, away from its labels; a row lower while the row is taken
// (by the read-out).
void placeValueTitle(ChartTextPlacer& placer, const ExtendedChartFrame& frame,
                     const QFontMetrics& metrics, const ValueAxis& axis, PlotTexts& texts) {
    if (frame.axisTitleY.isEmpty())
        return;
    const int W = frame.size.width();
    const int H = frame.size.height();
    const int th = metrics.height();
    const int width = metrics.horizontalAdvance(frame.axisTitleY);
    const int col = axis.col;
    // The first column is on the side away from the labels, the second beyond the labels. A title
    // too wide for the space between the axis and the edge swaps them.
    std::vector<int> columns;
    if (!axis.left) {
        columns = {col - width - 1, col + axis.space + 8};
        if (width >= col)
            std::swap(columns[0], columns[1]);
    } else {
        columns = {col, col - width - axis.space - 9};
        if (col + width > W)
            std::swap(columns[0], columns[1]);
    }
    std::vector<QRect> candidates;
    for (int y = 0; y + th <= H; y += th) {
        for (const int x : columns)
            candidates.push_back(placer.Inside(QRect(x, y, width, th)));
    }
    const int chosen = placer.TakeFirstFree(candidates);
    // Used when no candidate is free, or when the plot is lower than a line of text and there are
    // none. It is taken all the same, so that the labels placed later keep clear of it.
    QRect rect = placer.Inside(QRect(columns[0], 0, width, th));
    if (chosen >= 0)
        rect = candidates[chosen];
    else
        placer.Take(rect);
    texts.valueTitle = {frame.axisTitleY, rect};
}

void placeTimeLabels(ChartTextPlacer& placer, const ExtendedChartFrame& frame,
                     const QFontMetrics& metrics, const TimeAxis& axis, PlotTexts& texts) {
    const int W = frame.size.width();
    const int majors = axis.ticks.majorCount();
    // Labels are placed from left to right, and one that clashes is dropped, so the earlier one
    // stays.
    for (int k = 0; k < majors; ++k) {
        const double t = axis.ticks.tick(k, 0);
        const QString label = FormatChartNumber(axis.ticks.picture, t);
        const int left = TimeLabelLeft(axis.column(t), metrics.horizontalAdvance(label), W);
        if (left < 0)
            continue;
        const ChartText text = textAt(metrics, label, left, axis.labelRow);
        if (placer.Free(text.rect)) {
            placer.Take(text.rect);
            texts.timeLabels.push_back(text);
        }
    }
}

// At the right end, on its row beside the labels, else on the other side of
// the axis, else on the first free row.
void placeTimeName(ChartTextPlacer& placer, const ExtendedChartFrame& frame,
                   const QFontMetrics& metrics, const TimeAxis& axis, PlotTexts& texts) {
    if (frame.axisNameX.isEmpty())
        return;
    const int W = frame.size.width();
    const int H = frame.size.height();
    const int th = metrics.height();
    const int width = metrics.horizontalAdvance(frame.axisNameX);
    const int x = W - 3 - width;
    std::vector<QRect> candidates;
    for (const int y : axis.nameRows)
        candidates.push_back(placer.Inside(QRect(x, y, width, th)));
    for (int y = 0; y + th <= H; y += th)
        candidates.push_back(placer.Inside(QRect(x, y, width, th)));
    const int chosen = placer.TakeFirstFree(candidates);
    // The list holds the two name rows at least, so front() exists even in a plot lower than a
    // line of text. The name goes there although the place is not free, and later labels give way.
    if (chosen < 0)
        placer.Take(candidates.front());
    texts.timeName = {frame.axisNameX, candidates[std::max(chosen, 0)]};
}

// A gap of a blank beside every text, so that two on a row never read as
// one number.
ChartTextPlacer placerOf(const ExtendedChartFrame& frame, const QFontMetrics& metrics) {
    return ChartTextPlacer(QRect(QPoint(0, 0), frame.size),
                           std::max(2, metrics.horizontalAdvance(QLatin1Char(' '))));
}

// The lines of the series; the samples nearest the cursor.
std::vector<Marked> paintLines(QPainter& painter, const ExtendedChartFrame& frame,
                               WykresSeriesStore& series) {
    std::vector<Marked> marked;
    int drawn = 0;
    // SeriesColor takes the number of series drawn, so they are counted before the first is
    // painted; a single sample makes no line and does not count.
    for (int i = 0; i < series.Count(); ++i)
        drawn += series.At(i).count() > 1 ? 1 : 0;
    if (drawn == 0 || frame.size.isEmpty())
        return marked;

    RunLineView view;
    view.rect = QRect(QPoint(0, 0), frame.size);
    view.startTenths = static_cast<double>(frame.startTenths);
    view.endTenths = static_cast<double>(frame.endTenths);
    view.low = frame.low;
    view.high = frame.high;
    // Columns become tenths through the zoom: column 50 at zoom 2 in a plot starting at tenth 100
    // is tenth 200.
    view.cursorTenths = double(cursorColumnOf(frame)) * std::max(frame.zoom, 1) + view.startTenths;
    view.breakSeconds = static_cast<float>(frame.breakSeconds);

    painter.save();
    painter.setBrush(Qt::NoBrush);
    int j = 0;
    for (int i = 0; i < series.Count(); ++i) {
        WykresSeriesStore::Series& s = series.At(i);
        if (s.count() < 2)
            continue;
        // j counts only the drawn series, so skipped ones use up no colour.
        const QColor color = ColorOfTColor(SeriesColor(j++, drawn, frame.brightness));
        painter.setPen(QPen(color, 0, Qt::SolidLine));
        const RunLineSamples samples = s.samplesFrom(frame.origin);
        const int index = PaintRunLine(painter, samples, view, s.firstIndex);
        // With a negative index the series gets no read-out line. The store index i is kept, since
        // `marked` may be shorter than the store.
        if (index >= 0)
            marked.push_back({i, s.values[index], color});
    }
    painter.restore();
    return marked;
}

std::vector<ChartReadout> paintReadout(QPainter& painter, const ExtendedChartFrame& frame,
                                       const std::vector<Marked>& marked, const PlotTexts& texts) {
    std::vector<ChartReadout> readout;
    if (marked.empty())
        return readout;
    const QFontMetrics metrics = painter.fontMetrics();
    painter.save();
    // Pen and brush both take the background colour, so the box hides the curves behind the
    // numbers and shows no frame.
    painter.setPen(QPen(frame.background, 0));
    painter.setBrush(frame.background);
    const QRect& box = texts.readoutBox;
    // An outlined rectangle covers one pixel more than its width and height, hence the - 1.
    painter.drawRect(box.left(), box.top(), box.width() - 1, box.height() - 1);
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        painter.setPen(marked[i].color);
        drawText(painter, metrics, texts.readout[i]);
        readout.push_back({marked[i].index, texts.readout[i].text, marked[i].color});
    }
    painter.restore();
    return readout;
}

void paintTimeAxis(QPainter& painter, const ExtendedChartFrame& frame, const TimeAxis& axis,
                   const PlotTexts& texts) {
    const int W = frame.size.width();
    painter.save();
    painter.setPen(QPen(frame.axis, 0));
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawLine(0, axis.row, W, axis.row);
    drawText(painter, metrics, texts.timeName);
    const int majors = axis.ticks.majorCount();
    for (int k = 0; k < majors; ++k) {
        for (int i = 0; i < 10; ++i) {
            const int x = axis.column(axis.ticks.tick(k, i));
            if (x < 0 || x >= W)
                continue;
            const int length = tickLength(i);
            // A line includes both its ends, so a tick of length 8 reaches 7 rows from the axis;
            // its tip points to the labels' side.
            const int tip = axis.above ? axis.row - length + 1 : axis.row + length - 1;
            painter.drawLine(x, axis.row, x, tip);
        }
    }
    for (const ChartText& label : texts.timeLabels)
        drawText(painter, metrics, label);
    painter.restore();
}

void paintValueAxis(QPainter& painter, const ExtendedChartFrame& frame, const ValueAxis& axis,
                    const PlotTexts& texts) {
    const int H = frame.size.height();
    painter.save();
    painter.setPen(QPen(frame.axis, 0));
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = painter.fontMetrics();
    const int col = axis.col;
    painter.drawLine(col, 0, col, H);
    const int majors = axis.ticks.majorCount();
    for (int k = 0; k < majors; ++k) {
        for (int i = 0; i < 10; ++i) {
            const int y = axis.rowOf(axis.ticks.tick(k, i));
            if (y < 0 || y >= H)
                continue;
            const int length = tickLength(i);
            painter.drawLine(col, y, axis.left ? col - length + 1 : col + length - 1, y);
        }
    }
    for (const ChartText& label : texts.valueLabels)
        drawText(painter, metrics, label);
    drawText(painter, metrics, texts.valueTitle);
    painter.restore();
}

} // namespace

std::vector<ChartReadout> PaintExtendedChart(QPainter& painter, const ExtendedChartFrame& frame,
                                             WykresSeriesStore& series) {
    // The order of painting is the stacking: background, curves, the read-out's box over the
    // curves, then the axes with their texts, and the cursor line on top.
    painter.fillRect(QRect(QPoint(0, 0), frame.size), frame.background);
    const std::vector<Marked> marked = paintLines(painter, frame, series);

    // Texts are measured in the painter's own font, the one that writes them, so the font must
    // stay the same until the last text is painted.
    const QFontMetrics metrics = painter.fontMetrics();
    const std::optional<TimeAxis> time = timeAxisOf(frame, metrics);
    const std::optional<ValueAxis> value = valueAxisOf(frame, metrics);
    ChartTextPlacer placer = placerOf(frame, metrics);
    PlotTexts texts;
    // The titles before the labels: in a small plot a label gives way to a
    // title, not a title to labels.
    placeReadout(placer, frame, metrics, marked, texts);
    if (value)
        placeValueTitle(placer, frame, metrics, *value, texts);
    if (time)
        placeTimeName(placer, frame, metrics, *time, texts);
    if (value)
        placeValueLabels(placer, frame, metrics, *value, texts);
    if (time)
        placeTimeLabels(placer, frame, metrics, *time, texts);

    std::vector<ChartReadout> readout = paintReadout(painter, frame, marked, texts);
    if (time)
        paintTimeAxis(painter, frame, *time, texts);
    if (value)
        paintValueAxis(painter, frame, *value, texts);
    PaintCursorLine(painter, QRect(QPoint(0, 0), frame.size), cursorColumnOf(frame), frame.addLine);
    return readout;
}

// Paints only the curves and the read-out, without background, axes or cursor line. The read-out
// lands where PaintExtendedChart puts it, since there too it is placed first and no other text can
// shift it.
std::vector<ChartReadout> PaintExtendedData(QPainter& painter, const ExtendedChartFrame& frame,
                                            WykresSeriesStore& series) {
    const std::vector<Marked> marked = paintLines(painter, frame, series);
    const QFontMetrics metrics = painter.fontMetrics();
    ChartTextPlacer placer = placerOf(frame, metrics);
    PlotTexts texts;
    placeReadout(placer, frame, metrics, marked, texts);
    return paintReadout(painter, frame, marked, texts);
}

// The right side is the rule, the left the exception: in a plot 200 wide with a label space of 40,
// an axis at column 160 still has its labels on the right, at 161 they go left.
bool ValueLabelsLeft(int axisColumn, int labelSpace, int plotWidth) {
    return axisColumn + labelSpace > plotWidth;
}
