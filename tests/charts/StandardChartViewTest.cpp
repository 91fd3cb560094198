/*
 * Checks the layout arithmetic of the time and value axes, the search over samples and the
 * painting of the plot. Times are counted in tenths of a second, and a ChartTimeView at level L
 * gives L tenths to a column. SetData has to come before ApplyZoom, which turns the plot width
 * into the limits that scrolling and centring then keep. The value tests drive a TWykres through
 * free functions that change its shown range, and the painting tests read back recorded texts or
 * single pixels.
 */
#include "charts/StandardChartView.h"
#include "charts/Twykres.h"
#include "support/TextRecorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Zoom = ChartTimeView::Zoom;

// Cut at the strip's edge, the label of 100 s would read "10" or "00".
TEST(StandardTimeAxis, EveryLabelIsWholeInsideTheStrip) {
    for (const auto& [start, end] : {std::pair{0.0, 1000.0}, std::pair{500.0, 1500.0}}) {
        TextRecorder strip(QSize(500, 40));
        {
            QPainter painter(&strip);
            PaintTimeAxis(painter, QRect(0, 0, 500, 40), start, end, 2000, QStringLiteral("t"));
        }
        std::vector<QString> labels;
        for (const TextRecorder::Text& t : strip.texts) {
            // The axis caption passed in above is recorded too; it is no tick label and would
            // upset the checks on the first and last entry.
            if (t.text == QLatin1String("t"))
                continue;
            labels.push_back(t.text);
            EXPECT_GE(t.rect.left(), 0) << t.text.toStdString();
            EXPECT_LE(t.rect.right(), 500.5) << t.text.toStdString();
        }
        ASSERT_FALSE(labels.empty());
        if (start == 0) {
            // Ticks on both edges: their labels are there, whole.
            EXPECT_EQ(labels.front(), "0");
            EXPECT_EQ(labels.back(), "100");
        }
    }
}

// A view of the samples first..last at the finest zoom. The data goes in before the zoom, because
// the zoom limit depends on its span. The track bar is 142 wide, and the last argument is the bar
// position that Zoom::Track reads.
ChartTimeView viewOf(int first, int last, int width) {
    ChartTimeView view;
    view.SetData(first, last);
    view.ApplyZoom(Zoom::Keep, width, 142, 1);
    return view;
}

TEST(ChartTimeView, AHundredSecondsInFiveHundredColumns) {
    ChartTimeView view = viewOf(0, 1000, 500);
    EXPECT_EQ(view.Total(), 1001);
    // The coarsest level is the smallest L whose last column still reaches the last sample: 499 *
    // 2 = 998 falls short of 1000, 499 * 3 = 1497 does not.
    EXPECT_EQ(view.MaxLevel(), 3);
    EXPECT_EQ(view.Level(), 1);
    EXPECT_DOUBLE_EQ(view.EndTenths() - view.StartTenths(), 500) << "a 50 s window";
    EXPECT_TRUE(view.ScrollEnabled());
    EXPECT_EQ(view.PageStep(), 500);
    EXPECT_EQ(view.LastStart(), 501) << "where 100 s stands in the last column";
    EXPECT_EQ(view.SingleStep(), 1);
    // A tenth of the distance the start can move: (501 - 0) / 10, cut to 50.
    EXPECT_EQ(view.LargeStep(), 50);
    EXPECT_TRUE(view.ZoomOutEnabled());
    EXPECT_FALSE(view.ZoomInEnabled());
    EXPECT_TRUE(view.TrackBarVisible());
    EXPECT_EQ(view.TrackBarMax(), 3);
    // Positions run against the levels: position = MaxLevel + 1 - level, so level 1 is at 3 and
    // level 3 at 1.
    EXPECT_EQ(view.TrackBarPosition(), 3) << "the right end is the finest zoom";

    view.ApplyZoom(Zoom::Whole, 500, 142, 0);
    EXPECT_EQ(view.Level(), 3);
    EXPECT_FALSE(view.ScrollEnabled());
    EXPECT_FALSE(view.ZoomOutEnabled());
    EXPECT_TRUE(view.ZoomInEnabled());
    EXPECT_EQ(view.TrackBarPosition(), 1);
    EXPECT_DOUBLE_EQ(view.EndTenths(), 1500);
    EXPECT_EQ(view.ColumnOf(1000), 333) << "the last sample is in the plot";

    view.ApplyZoom(Zoom::In, 500, 142, 0);
    EXPECT_EQ(view.Level(), 2);
    view.ApplyZoom(Zoom::Details, 500, 142, 0);
    EXPECT_EQ(view.Level(), 1);
    view.ApplyZoom(Zoom::In, 500, 142, 0);
    EXPECT_EQ(view.Level(), 1) << "held at the finest zoom";
    view.ApplyZoom(Zoom::Track, 500, 142, 1);
    EXPECT_EQ(view.Level(), 3) << "the track bar's left end";
    view.ApplyZoom(Zoom::Out, 500, 142, 0);
    EXPECT_EQ(view.Level(), 3) << "held at the whole run";
    view.ApplyZoom(Zoom::Track, 500, 142, 3);
    EXPECT_EQ(view.Level(), 1);
}

TEST(ChartTimeView, EitherEndOfTheDataCanBeScrolledIntoTheFirstOrLastColumn) {
    const struct {
        int first, last, width;
    } cases[] = {{0, 65535, 1920}, {6, 1004, 500}, {65000, 65535, 100}, {3, 65532, 777}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        ChartTimeView view = viewOf(c.first, c.last, c.width);
        ASSERT_EQ(view.Level(), 1);
        EXPECT_EQ(view.ScrollTo(-100), c.first);
        EXPECT_EQ(view.ColumnOf(c.first), 0);
        EXPECT_DOUBLE_EQ(view.ColumnTenths(0), c.first) << "the cursor reaches the first sample";
        const int end = view.ScrollTo(1 << 30);
        // For 6..1004 in 500 columns this is 1004 - 499 = 505, which puts 1004 in column 499.
        EXPECT_EQ(end, c.last - (c.width - 1));
        EXPECT_EQ(view.ColumnOf(c.last), c.width - 1);
        EXPECT_DOUBLE_EQ(view.ColumnTenths(c.width - 1), c.last);
        EXPECT_TRUE(view.ShowsTenth(c.last));
        EXPECT_FALSE(view.ShowsTenth(c.last - c.width));
    }
    // The whole of the longest run in a full-width plot.
    ChartTimeView longest = viewOf(0, 65535, 1920);
    EXPECT_EQ(longest.MaxLevel(), 35);
    EXPECT_TRUE(longest.TrackBarVisible());
    EXPECT_FALSE(viewOf(0, 65535, 500).TrackBarVisible()) << "132 steps do not fit a bar 142 wide";
    longest.ApplyZoom(Zoom::Whole, 1920, 142, 0);
    EXPECT_LE(longest.ColumnOf(65535), 1919);
    EXPECT_FALSE(longest.ScrollEnabled());
}

TEST(ChartTimeView, ShortRunsFitAtOnce) {
    const struct {
        int first, last;
    } cases[] = {{0, 0}, {100, 100}, {0, 1}, {65535, 65535}, {0, 499}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const ChartTimeView view = viewOf(c.first, c.last, 500);
        EXPECT_EQ(view.MaxLevel(), 1);
        EXPECT_FALSE(view.ScrollEnabled());
        EXPECT_FALSE(view.ZoomInEnabled());
        EXPECT_FALSE(view.ZoomOutEnabled());
        EXPECT_EQ(view.Start(), c.first);
        EXPECT_EQ(view.ColumnOf(c.last), c.last - c.first);
    }
    // One column more than the plot: L = 2.
    EXPECT_EQ(viewOf(0, 500, 500).MaxLevel(), 2);
    // A plot of no width lays nothing out; one column shows a tenth.
    ChartTimeView none = viewOf(0, 1000, 0);
    EXPECT_EQ(none.PlotWidth(), 0);
    EXPECT_FALSE(none.ScrollEnabled());
    // With one column there are no steps between columns to divide by, and the limit is the whole
    // distance of 1000.
    EXPECT_EQ(viewOf(0, 1000, 1).MaxLevel(), 1000);
}

TEST(ChartTimeView, ZoomKeepsTheStartWhileTheWindowStaysInTheData) {
    ChartTimeView view = viewOf(0, 10000, 500);
    EXPECT_EQ(view.MaxLevel(), 21);
    EXPECT_TRUE(view.TrackBarVisible());
    view.ScrollTo(3000);
    view.ApplyZoom(Zoom::Out, 500, 142, 0);
    EXPECT_EQ(view.Level(), 2);
    EXPECT_EQ(view.Start(), 3000);
    EXPECT_EQ(view.LargeStep(), (10000 - 998 - 0) / 10);
    EXPECT_EQ(view.SingleStep(), 2);

    // Level 2 can start as late as 9002, but level 3 no later than 8503, so zooming out from the
    // end has to pull the start back.
    view.ScrollTo(1 << 30);
    view.ApplyZoom(Zoom::Out, 500, 142, 0);
    EXPECT_EQ(view.Start(), 10000 - 499 * 3) << "the last sample stays in the last column";
    view.ApplyZoom(Zoom::Whole, 500, 142, 0);
    EXPECT_EQ(view.Start(), 0) << "the whole run shows from its start";

    // A narrower plot keeps L within its new limit.
    view.ApplyZoom(Zoom::Keep, 100, 142, 0);
    // 99 * 101 = 9999 misses 10000 by one, so a plot of 100 columns needs 102; the level 21 in use
    // is below that and is kept.
    EXPECT_EQ(view.MaxLevel(), 102);
    EXPECT_EQ(view.Level(), 21);
    view.ApplyZoom(Zoom::Keep, 1000, 142, 0);
    EXPECT_EQ(view.Level(), 11);
}

TEST(ChartTimeView, ASearchHitIsBroughtIntoTheMiddleAsFarAsTheDataAllows) {
    ChartTimeView view = viewOf(0, 1000, 500);
    // The window shows 0..499. The middle would put the start at 800 - 250 = 550, past the last
    // start of 501, and 800 - 501 gives column 299.
    EXPECT_TRUE(view.CentreOn(800));
    EXPECT_EQ(view.Start(), 501) << "held at the end of the data";
    EXPECT_EQ(view.ColumnOf(800), 299);
    EXPECT_FALSE(view.CentreOn(900)) << "already shown";
    EXPECT_TRUE(view.CentreOn(10));
    EXPECT_EQ(view.Start(), 0) << "held at the start of the data";
    EXPECT_TRUE(view.CentreOn(600));
    EXPECT_EQ(view.Start(), 350);
    EXPECT_EQ(view.ColumnOf(600), 250);

    ChartTimeView late = viewOf(300, 5000, 500);
    EXPECT_TRUE(late.CentreOn(1000));
    EXPECT_EQ(late.Start(), 750);
    EXPECT_TRUE(late.CentreOn(310));
    EXPECT_EQ(late.Start(), 300) << "not before the first sample";
}

// A series whose data range is 0 .. 102 once widened.
void dataOf0To102(TWykres& series) {
    series.AddSample(0, 1);
    series.AddSample(1, 101);
    // AutoRange comes first because it works out Min and Max: the values 1 and 101 become 0 and
    // 102, and SetRange then shows just that range.
    series.AutoRange();
    series.SetRange(series.Min(), series.Max());
}

TEST(ValueZoom, HalvesAndDoublesRoundTheMiddleWithinItsLimits) {
    TWykres series(true);
    dataOf0To102(series);
    ASSERT_DOUBLE_EQ(series.Min(), 0);
    ASSERT_DOUBLE_EQ(series.Max(), 102);
    ValueZoomButtons buttons{true, true, true};
    // Each Plus halves the span of 102. The fourth halving would give 6.375, below the limit of
    // 102 / 10, so the span stops at 10.2 and a fifth press leaves it there.
    for (double span : {51.0, 25.5, 12.75, 10.2, 10.2}) {
        ApplyValueZoom(series, ValueZoom::Plus, buttons);
        EXPECT_DOUBLE_EQ(series.High() - series.Low(), span);
        EXPECT_DOUBLE_EQ((series.High() + series.Low()) / 2, 51);
        EXPECT_TRUE(buttons.minus);
        EXPECT_EQ(buttons.plus, span > 10.2);
    }
    EXPECT_FALSE(buttons.plus) << "held at a tenth of the data";

    EXPECT_TRUE(ApplyValueZoom(series, ValueZoom::Default, buttons));
    EXPECT_EQ(series.Low(), 0);
    EXPECT_EQ(series.High(), 102);
    EXPECT_TRUE(buttons.plus);
    EXPECT_TRUE(buttons.minus);
    EXPECT_FALSE(ApplyValueZoom(series, ValueZoom::Default, buttons)) << "shown already";

    // The fifth doubling would give 3264; the limit is 20 times the data span, 20 * 102 = 2040.
    for (double span : {204.0, 408.0, 816.0, 1632.0, 2040.0}) {
        ApplyValueZoom(series, ValueZoom::Minus, buttons);
        EXPECT_DOUBLE_EQ(series.High() - series.Low(), span);
        EXPECT_EQ(buttons.minus, span < 2040.0);
        EXPECT_TRUE(buttons.plus);
    }
}

TEST(ValueScroll, OneStepAPixelOverDataAndRangeShownTogether) {
    TWykres series(true);
    dataOf0To102(series);
    EXPECT_FALSE(LayoutValueScroll(series, 400).enabled) << "the data is shown whole";

    series.SetRange(25.5, 76.5);
    // Data and shown range together span 0..102 over 400 pixels. The shown 51 take 51 / 102 * 400
    // = 200 for the page, which leaves 200 to scroll, and the gap of 25.5 above High makes the
    // position 100.
    const ValueScroll scroll = LayoutValueScroll(series, 400);
    EXPECT_TRUE(scroll.enabled);
    EXPECT_EQ(scroll.page, 200);
    EXPECT_EQ(scroll.maximum, 200);
    EXPECT_EQ(scroll.position, 100);
    ScrollValueAxis(series, scroll, 0);
    EXPECT_DOUBLE_EQ(series.High(), 102);
    EXPECT_DOUBLE_EQ(series.Low(), 51);
    ScrollValueAxis(series, scroll, 200);
    EXPECT_NEAR(series.High(), 51, 1e-9);
    EXPECT_NEAR(series.Low(), 0, 1e-9);
    ScrollValueAxis(series, scroll, 5000);
    EXPECT_NEAR(series.Low(), 0, 1e-9) << "held at the last position";

    // A range shown beside the data scrolls over both.
    series.SetRange(102, 153);
    // The two ranges together are now 0..153: the page is 51 / 153 * 400 = 133, and the position
    // is 0 because High is the top of both.
    const ValueScroll above = LayoutValueScroll(series, 400);
    EXPECT_EQ(above.position, 0);
    EXPECT_EQ(above.page, 133);
    const ValueScroll flat = LayoutValueScroll(series, 0);
    EXPECT_TRUE(flat.enabled) << "an axis of no height still scrolls, by one step";
    EXPECT_GE(flat.maximum, 0);
}

TEST(ChartSearch, AHitIsWhereTheNextSearchOfThatSeriesStarts) {
    TWykres left(true);
    TWykres right(false);
    for (double v : {1.0, 7.0, 3.0, 9.0})
        left.AddSample(left.Count() * 10, v);
    for (double v : {8.0, 0.0})
        right.AddSample(right.Count() * 10, v);
    ChartSearch search;
    int tenths = -1;
    search.Start(0, 5, false, false);
    EXPECT_EQ(search.Next(left, tenths), 1);
    EXPECT_EQ(tenths, 10);
    EXPECT_EQ(search.Next(left, tenths), 3);
    // Past the last sample the search wraps to the first: after index 3 it finds index 1 again.
    EXPECT_EQ(search.Next(left, tenths), 1);
    search.Start(0, 5, false, false);
    EXPECT_EQ(search.Next(left, tenths), 3) << "a new search of the same series goes on";

    // The right series has two samples: its search starts at its own first.
    search.Start(1, 5, false, false);
    // Changing the series resets the index to before the first sample; index 3 left over from the
    // first series would lie outside this one of two samples.
    EXPECT_EQ(search.index, -1);
    EXPECT_EQ(search.Next(right, tenths), 0);
    EXPECT_EQ(tenths, 0);
    search.Start(0, 0.5, true, false);
    EXPECT_EQ(search.Next(left, tenths), -1) << "nothing below the smallest value";
}

TEST(StandardPlot, GridSeriesAndCursorLineGoWhereTheFrameSays) {
    TWykres left(true);
    TWykres right(false);
    left.SetColor(QColor(255, 0, 0));
    right.SetColor(QColor(0, 255, 0));
    for (int t = 0; t <= 200; t += 10) {
        // Constant values draw level lines: in a range of 0..1 on 100 rows, 0.5 lies in row 50 and
        // 0.25 in row 75, clear of the grid lines at multiples of 48.
        left.AddSample(t, 0.5);
        right.AddSample(t, 0.25);
    }
    for (TWykres* s : {&left, &right}) {
        s->AutoRange();
        s->SetRange(0, 1);
    }
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    PlotFrame frame;
    frame.startTenths = 0;
    frame.endTenths = 200;
    frame.cursorColumn = 120;
    frame.gridStep = 48;
    {
        QPainter painter(&image);
        PaintStandardPlot(painter, image.rect(), frame, left, right);
    }
    EXPECT_EQ(QColor(image.pixel(48, 6)), ChartGridColor());
    EXPECT_EQ(QColor(image.pixel(6, 48)), ChartGridColor());
    EXPECT_EQ(QColor(image.pixel(10, 50)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(10, 75)), QColor(0, 255, 0));
    // The cursor line's triangles at both ends.
    for (const QPoint p : {QPoint(120, 0), QPoint(118, 0), QPoint(122, 0), QPoint(120, 2),
                           QPoint(120, 99), QPoint(120, 97)})
        EXPECT_EQ(QColor(image.pixel(p)), ChartCursorColor()) << p.x() << "," << p.y();

    // The cursor column stays at 120 in the frame, so a cursor drawn without data would show up in
    // the comparison.
    frame.grid = false;
    QImage bare(200, 100, QImage::Format_RGB32);
    bare.fill(Qt::black);
    TWykres none(true);
    TWykres none2(false);
    {
        QPainter painter(&bare);
        PaintStandardPlot(painter, bare.rect(), frame, none, none2);
    }
    QImage black(200, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(bare, black) << "no grid and no data: nothing, not even the cursor";
}

} // namespace
