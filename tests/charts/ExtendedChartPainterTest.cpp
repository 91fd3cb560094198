#include "charts/ExtendedChartPainter.h"
#include "core/Myutils.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kBackground(0, 0, 0);
const QColor kAxis(255, 255, 0);
const QColor kCursor(0, 255, 255);
const QColor kRed(255, 0, 0);

class ExtendedPainting : public ::testing::Test {
protected:
    void SetUp() override { Myutils::OverrideRegionalSettings(QLocale(QLocale::English)); }
    void TearDown() override { Myutils::ResetRegionalSettings(); }

    ExtendedChartFrame frameOf(int width, int height) {
        ExtendedChartFrame frame;
        frame.size = QSize(width, height);
        frame.startTenths = 0;
        frame.endTenths = width;
        frame.low = -1;
        frame.high = 11;
        frame.background = kBackground;
        frame.axis = kAxis;
        frame.addLine = kCursor;
        frame.breakSeconds = 3.0;
        frame.valueFormat = "0.000";
        // Axes and cursor out of the way, at the edges.
        frame.axisColumn = 0;
        frame.axisRow = height - 1;
        frame.cursorColumn = width - 1;
        return frame;
    }

    std::vector<ChartReadout> paint(const ExtendedChartFrame& frame) {
        image = QImage(frame.size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        return PaintExtendedChart(painter, frame, store);
    }
    // The runs alone, without axes and cursor.
    std::vector<ChartReadout> paintData(const ExtendedChartFrame& frame) {
        image = QImage(frame.size, QImage::Format_RGB32);
        image.fill(kBackground);
        QPainter painter(&image);
        return PaintExtendedData(painter, frame, store);
    }

    bool redIn(int x) const {
        for (int y = 0; y < image.height(); ++y) {
            if (QColor(image.pixel(x, y)) == kRed)
                return true;
        }
        return false;
    }
    // The topmost red row of a column; -1 for none.
    int topRed(int x) const {
        for (int y = 0; y < image.height(); ++y) {
            if (QColor(image.pixel(x, y)) == kRed)
                return y;
        }
        return -1;
    }
    int count(const QRect& area, const QColor& color) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += QColor(image.pixel(x, y)) == color ? 1 : 0;
        return n;
    }

    WykresSeriesStore store;
    QImage image;
};

// A run at 0 with one spike of 5: the spike's column is its tenth, counted
// from the time origin, at a tenth a column.
TEST_F(ExtendedPainting, ASampleAtTenthNStandsInColumnN) {
    const qint64 created = 1717171717123;
    const int spikes[] = {3, 100, 257, 398};
    for (int spike : spikes) {
        SCOPED_TRACE(spike);
        store = WykresSeriesStore();
        for (int t = 0; t < 400; ++t)
            store.Add(0x10, false, created + t * 100, t == spike ? 5 : 0);
        ExtendedChartFrame frame = frameOf(400, 120);
        frame.origin = created;
        paintData(frame);
        EXPECT_EQ(topRed(spike), 60) << "the spike reaches 5";
        EXPECT_EQ(topRed(spike - 2), 110) << "two columns before it the line is at 0";
        if (spike + 2 < 400) {
            EXPECT_EQ(topRed(spike + 2), 110);
        }

        // Locked to a group whose first sample came 25 tenths earlier.
        frame.origin = created - 2500;
        paintData(frame);
        if (spike + 25 < 400) {
            EXPECT_EQ(topRed(spike + 25), 60);
        }
        EXPECT_FALSE(redIn(20)) << "nothing before the run's first sample";
    }
}

TEST_F(ExtendedPainting, TheReadOutShowsTheNearestSampleWithinTheBreakTime) {
    // Samples 1 s apart, of the values 0 to 9, from 2 s on.
    for (int i = 0; i < 10; ++i)
        store.Add(1, false, 20 * 100 + i * 1000, i);
    const struct {
        int cursorColumn;
        double breakSeconds;
        const char* readout;
    } cases[] = {
        {20, 3.0, "0.000 "}, {34, 3.0, "1.000 "},  {36, 3.0, "2.000 "}, {0, 3.0, "0.000 "},
        {0, 1.0, ""},        {0, 0.0, "0.000 "},   {60, 0.1, "4.000 "}, {61, 0.1, ""},
        {300, 3.0, ""},      {300, 0.0, "9.000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursorColumn << " / " << c.breakSeconds);
        ExtendedChartFrame frame = frameOf(200, 100);
        frame.origin = 0;
        frame.cursorColumn = c.cursorColumn;
        frame.breakSeconds = c.breakSeconds;
        const std::vector<ChartReadout> readout = paintData(frame);
        if (*c.readout == 0) {
            EXPECT_TRUE(readout.empty());
            continue;
        }
        ASSERT_EQ(readout.size(), 1u);
        EXPECT_EQ(readout[0].text, c.readout);
        EXPECT_EQ(readout[0].index, 0);
        EXPECT_EQ(readout[0].color, kRed) << "series 0 of 1 at full brightness";
    }
}

TEST_F(ExtendedPainting, AGapLongerThanTheBreakTimeIsNotJoined) {
    store.Add(1, false, 0, 5);
    store.Add(1, false, 1000, 5); // 1 s later: joined
    store.Add(1, false, 6000, 5); // 5 s later: broken at 3 s
    store.Add(1, false, 6500, 5);
    ExtendedChartFrame frame = frameOf(100, 60);
    frame.cursorColumn = 0;
    paintData(frame);
    EXPECT_TRUE(redIn(5));
    EXPECT_FALSE(redIn(30)) << "between 1 s and 6 s";
    EXPECT_TRUE(redIn(62));

    frame.breakSeconds = 0;
    paintData(frame);
    EXPECT_TRUE(redIn(30)) << "a break time of 0 joins every sample";
}

TEST_F(ExtendedPainting, ValueLabelsGoLeftOfAnAxisTooNearTheRightEdge) {
    EXPECT_FALSE(ValueLabelsLeft(100, 40, 200));
    EXPECT_FALSE(ValueLabelsLeft(160, 40, 200));
    EXPECT_TRUE(ValueLabelsLeft(161, 40, 200));

    ExtendedChartFrame frame = frameOf(200, 150);
    frame.axisRow = 0;
    frame.cursorColumn = 0;
    frame.axisColumn = 40;
    paint(frame);
    EXPECT_EQ(count(QRect(40, 0, 1, 150), kAxis), 150) << "the axis line";
    const int rightTicks = count(QRect(41, 0, 7, 150), kAxis);
    EXPECT_GT(rightTicks, 20);
    EXPECT_LT(count(QRect(33, 20, 7, 130), kAxis), rightTicks / 4)
        << "ticks and labels right of the axis";

    frame.axisColumn = 195;
    paint(frame);
    EXPECT_GT(count(QRect(188, 0, 7, 150), kAxis), 20) << "the ticks turn left";
    EXPECT_EQ(count(QRect(196, 20, 4, 130), kAxis), 0);
}

TEST_F(ExtendedPainting, TheTimeAxisLabelsGoAboveAnAxisNearTheBottom) {
    ExtendedChartFrame frame = frameOf(300, 150);
    frame.cursorColumn = 299;
    frame.axisColumn = 299;
    frame.axisRow = 10;
    frame.axisNameX = "czas [s]";
    paint(frame);
    EXPECT_EQ(count(QRect(0, 10, 299, 1), kAxis), 299);
    EXPECT_GT(count(QRect(0, 11, 250, 20), kAxis), 30) << "ticks and labels below";
    EXPECT_EQ(count(QRect(0, 0, 250, 10), kAxis), 0) << "nothing above";

    frame.axisRow = 149;
    paint(frame);
    EXPECT_GT(count(QRect(0, 120, 250, 29), kAxis), 30) << "ticks and labels above";
    EXPECT_EQ(count(QRect(0, 0, 250, 100), kAxis), 0) << "nothing far above";
}

TEST_F(ExtendedPainting, TheCursorIsDottedWithATriangleAtEitherEnd) {
    ExtendedChartFrame frame = frameOf(100, 80);
    frame.axisRow = 0;
    frame.axisColumn = 99;
    frame.cursorColumn = 500; // beyond the plot after a resize: cut back into it
    paint(frame);
    EXPECT_EQ(count(QRect(99, 0, 1, 80), kCursor) + count(QRect(99, 0, 1, 80), kAxis), 80);
    frame.cursorColumn = 50;
    paint(frame);
    const int dots = count(QRect(50, 5, 1, 70), kCursor);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 70) << "dotted: the plot shows through";
    EXPECT_EQ(count(QRect(48, 0, 5, 1), kCursor), 5) << "the top triangle";
    EXPECT_GE(count(QRect(48, 76, 5, 4), kCursor), 8) << "the bottom triangle";
}

} // namespace
