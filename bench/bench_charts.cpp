// Repainting the standard chart's plot: two runs of 65,536 samples each (the
// most the tenth-second time field addresses at a sample a tenth) into a
// 1920 x 1080 image, at full zoom-out and at the deepest zoom, and a cursor
// move. The reference is a bare loop that reduces the same samples to one
// min/max pair per pixel column, alone and with the columns drawn.
// Goals: a repaint within 16 ms, and within twice the reference.
//
// The extended chart window repaints its plot (the run, both axes, the
// cursor and the read-out) within the same budget: one window of each run at
// full zoom-out, at the deepest zoom, with a cursor move, and both windows of
// a lock group repainted after a scroll.

#include "charts/ExtendedChartPainter.h"
#include "charts/StandardChartView.h"
#include "charts/Twykres.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 65536;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Two noisy runs: what keeps many rows of a column busy is the worst case.
struct Runs {
    TWykres left{true};
    TWykres right{false};
    Runs() {
        std::uint32_t seed = 12345;
        const auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / double(1u << 24) - 0.5;
        };
        double walk = 30000;
        for (int t = 0; t < kSamples; ++t) {
            left.AddSample(t, 50 + 40 * std::sin(t / 300.0) + 8 * noise());
            walk = std::clamp(walk + 400 * noise(), 0.0, 65535.0);
            right.AddSample(t, std::round(walk));
        }
        for (TWykres* s : {&left, &right}) {
            s->SetColor(s->IsLeft() ? QColor(255, 0, 0) : QColor(0, 255, 0));
            s->AutoRange();
            s->SetRange(s->Min(), s->Max());
        }
    }
};

// Painting needs an application object; no window is shown.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench_charts";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

Runs& runs() {
    application();
    static Runs r;
    return r;
}

QImage& image() {
    static QImage i(kWidth, kHeight, QImage::Format_RGB32);
    return i;
}

PlotFrame frameAt(ChartTimeView::Zoom zoom, int start) {
    ChartTimeView view;
    view.SetData(0, kSamples - 1);
    view.ApplyZoom(zoom, kWidth, 142, 0);
    view.ScrollTo(start);
    PlotFrame frame;
    frame.startTenths = view.StartTenths();
    frame.endTenths = view.EndTenths();
    frame.cursorColumn = kWidth / 2;
    frame.gridStep = 48;
    return frame;
}

void paint(const PlotFrame& frame) {
    QImage& target = image();
    target.fill(Qt::black);
    QPainter painter(&target);
    PaintStandardPlot(painter, target.rect(), frame, runs().left, runs().right);
}

void BM_RepaintWholeRun(benchmark::State& state) {
    const PlotFrame frame = frameAt(ChartTimeView::Zoom::Whole, 0);
    for (auto _ : state)
        paint(frame);
}
BENCHMARK(BM_RepaintWholeRun)->Unit(benchmark::kMillisecond);

void BM_RepaintDeepestZoom(benchmark::State& state) {
    const PlotFrame frame = frameAt(ChartTimeView::Zoom::Details, kSamples / 2);
    for (auto _ : state)
        paint(frame);
}
BENCHMARK(BM_RepaintDeepestZoom)->Unit(benchmark::kMillisecond);

// A cursor move repaints the plot with the line in another column.
void BM_CursorMoveWholeRun(benchmark::State& state) {
    PlotFrame frame = frameAt(ChartTimeView::Zoom::Whole, 0);
    int column = 0;
    for (auto _ : state) {
        frame.cursorColumn = column;
        column = (column + 37) % kWidth;
        paint(frame);
    }
}
BENCHMARK(BM_CursorMoveWholeRun)->Unit(benchmark::kMillisecond);

// The reference: each run's samples to one min/max pair per column.
struct Columns {
    std::vector<int> low = std::vector<int>(kWidth);
    std::vector<int> high = std::vector<int>(kWidth);
};

void reduce(const TWykres& series, double start, double end, Columns& columns) {
    std::fill(columns.low.begin(), columns.low.end(), kHeight);
    std::fill(columns.high.begin(), columns.high.end(), -1);
    const double perTenth = kWidth / (end - start);
    const double perUnit = kHeight / (series.High() - series.Low());
    for (int i = 0; i < series.Count(); ++i) {
        const int x = static_cast<int>((series.TenthAt(i) - start) * perTenth);
        if (x < 0 || x >= kWidth)
            continue;
        const int y = static_cast<int>(kHeight - (series.ValueAt(i) - series.Low()) * perUnit);
        columns.low[x] = std::min(columns.low[x], y);
        columns.high[x] = std::max(columns.high[x], y);
    }
}

void BM_ReferenceMinMaxPerColumn(benchmark::State& state) {
    const PlotFrame frame = frameAt(ChartTimeView::Zoom::Whole, 0);
    Columns left;
    Columns right;
    for (auto _ : state) {
        reduce(runs().left, frame.startTenths, frame.endTenths, left);
        reduce(runs().right, frame.startTenths, frame.endTenths, right);
        benchmark::DoNotOptimize(left.low.data());
        benchmark::DoNotOptimize(right.low.data());
    }
}
BENCHMARK(BM_ReferenceMinMaxPerColumn)->Unit(benchmark::kMillisecond);

void BM_ReferenceMinMaxPerColumnDrawn(benchmark::State& state) {
    const PlotFrame frame = frameAt(ChartTimeView::Zoom::Whole, 0);
    Columns columns;
    std::vector<QLine> lines;
    for (auto _ : state) {
        QImage& target = image();
        target.fill(Qt::black);
        QPainter painter(&target);
        for (const TWykres* series : {&runs().left, &runs().right}) {
            reduce(*series, frame.startTenths, frame.endTenths, columns);
            lines.clear();
            for (int x = 0; x < kWidth; ++x) {
                if (columns.high[x] >= 0)
                    lines.emplace_back(x, columns.low[x], x, columns.high[x]);
            }
            painter.setPen(series->Color());
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
}
BENCHMARK(BM_ReferenceMinMaxPerColumnDrawn)->Unit(benchmark::kMillisecond);

// --- the extended chart --------------------------------------------------------------

// The same two runs as extended windows hold them: time stamps a tenth apart.
struct ExtendedRuns {
    static constexpr qint64 kCreated = 1717171717123;
    WykresSeriesStore left;
    WykresSeriesStore right;
    ExtendedRuns() {
        for (int t = 0; t < kSamples; ++t) {
            left.Add(0x10, false, kCreated + qint64(t) * 100, runs().left.ValueAt(t));
            right.Add(0x11, false, kCreated + qint64(t) * 100, runs().right.ValueAt(t));
        }
    }
};

ExtendedRuns& extendedRuns() {
    static ExtendedRuns r;
    return r;
}

// A window's plot over the whole screen, as the window lays it out.
ExtendedChartFrame extendedFrame(const WykresSeriesStore& series, bool whole, int start) {
    ExtendedTimeView time;
    time.SetSpan(DateTimeToTenths(series.LastTime() - series.FirstTime()), 102);
    while (whole && time.ZoomOut()) {
    }
    time.Layout(kWidth, ExtendedTimeView::Place::Group, false, start);
    ExtendedValueView values;
    values.SetNominal(series.DataMin(), series.DataMax());
    values.SetData(series.DataMin(), series.DataMax());
    values.Zoom(ExtendedValueView::Key::None, false);
    ExtendedChartFrame frame;
    frame.size = QSize(kWidth, kHeight);
    frame.origin = series.FirstTime();
    frame.startTenths = time.StartTenths();
    frame.endTenths = time.EndTenths();
    frame.zoom = static_cast<int>(time.Zoom());
    frame.low = values.Low();
    frame.high = values.High();
    frame.cursorColumn = kWidth / 2;
    frame.axisRow = kHeight - 1;
    frame.breakSeconds = 3.0;
    frame.background = Qt::black;
    frame.axis = Qt::yellow;
    frame.addLine = Qt::cyan;
    frame.axisNameX = QStringLiteral("czas [s]");
    frame.axisTitleY = QStringLiteral("RPM [1/min]");
    frame.valueFormat = QStringLiteral("0.000");
    return frame;
}

void paintExtended(const ExtendedChartFrame& frame, WykresSeriesStore& series) {
    QImage& target = image();
    QPainter painter(&target);
    benchmark::DoNotOptimize(PaintExtendedChart(painter, frame, series));
}

void BM_ExtendedRepaintWholeRun(benchmark::State& state) {
    WykresSeriesStore& series = extendedRuns().left;
    const ExtendedChartFrame frame = extendedFrame(series, true, 0);
    for (auto _ : state)
        paintExtended(frame, series);
}
BENCHMARK(BM_ExtendedRepaintWholeRun)->Unit(benchmark::kMillisecond);

void BM_ExtendedRepaintDeepestZoom(benchmark::State& state) {
    WykresSeriesStore& series = extendedRuns().right;
    const ExtendedChartFrame frame = extendedFrame(series, false, kSamples / 2);
    for (auto _ : state)
        paintExtended(frame, series);
}
BENCHMARK(BM_ExtendedRepaintDeepestZoom)->Unit(benchmark::kMillisecond);

void BM_ExtendedCursorMoveWholeRun(benchmark::State& state) {
    WykresSeriesStore& series = extendedRuns().right;
    ExtendedChartFrame frame = extendedFrame(series, true, 0);
    int column = 0;
    for (auto _ : state) {
        frame.cursorColumn = column;
        column = (column + 37) % kWidth;
        paintExtended(frame, series);
    }
}
BENCHMARK(BM_ExtendedCursorMoveWholeRun)->Unit(benchmark::kMillisecond);

// A scroll of a lock group of the two runs: both windows repaint, each
// with its own zoom.
void BM_ExtendedLockGroupScroll(benchmark::State& state) {
    WykresSeriesStore& left = extendedRuns().left;
    WykresSeriesStore& right = extendedRuns().right;
    int start = 0;
    for (auto _ : state) {
        const ExtendedChartFrame a = extendedFrame(left, false, start);
        ExtendedChartFrame b = extendedFrame(right, false, start);
        paintExtended(a, left);
        paintExtended(b, right);
        start = (start + 997) % (kSamples - kWidth);
    }
}
BENCHMARK(BM_ExtendedLockGroupScroll)->Unit(benchmark::kMillisecond);

} // namespace
