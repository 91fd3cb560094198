/*
 * Checks a chart series from the samples put into it to the pixels and texts it gives out. The
 * drawing tests load samples with fill, paint a window of time onto a small black image and look
 * for red pixels at places worked out by hand. Sample times, window ends and the cursor are in
 * tenths of a second, while gap times are in seconds. A series draws nothing until AutoRange has
 * run, which is why fill calls it after adding the samples.
 */
#include "charts/RunLinePainter.h"
#include "charts/Twykres.h"
#include "core/Myutils.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Two plain colours that the image format stores exactly. lit() wants an exact match, so a blended
// pixel would count as dark.
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

struct Sample {
    int tenths;
    double value;
};

// A series over the given samples, its range fixed and shown.
void fill(TWykres& series, std::initializer_list<Sample> samples, double low, double high) {
    series.ResetView();
    series.Clear();
    for (const Sample& s : samples)
        series.AddSample(s.tenths, s.value);
    // AutoRange ends the waiting state that ResetView brought back. SetRange follows it, so the
    // range the test asks for is the one left in force.
    series.AutoRange();
    series.SetRange(low, high);
    series.SetColor(kRed);
}

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBlack);
    return image;
}

bool lit(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && QColor(image.pixel(x, y)) == kRed;
}

int litInColumn(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += lit(image, x, y);
    return count;
}

class Series : public ::testing::Test {
protected:
    // The read-out texts are compared letter by letter, so the decimal sign must not depend on the
    // machine. TearDown gives the setting back for later tests.
    void SetUp() override { Myutils::OverrideRegionalSettings(QLocale(QLocale::English)); }
    void TearDown() override { Myutils::ResetRegionalSettings(); }

    // Draws the series over the whole image; the texts it reports land in
    // time and value.
    int draw(QImage& image, double start, double end, double cursor) {
        series.SetOnCursor([this](TWykres* sender, const QString& t, const QString& v) {
            EXPECT_EQ(sender, &series);
            time = t;
            value = v;
            ++reports;
        });
        // The painter ends when this function returns, so callers read the pixels after painting
        // is over. The result is the index of the marked sample, or -1.
        QPainter painter(&image);
        return series.Draw(painter, image.rect(), start, end, cursor);
    }

    TWykres series{true};
    // A text no report would give, so a missing report can be told from one that clears the texts.
    QString time = QStringLiteral("unset");
    QString value = QStringLiteral("unset");
    int reports = 0;
};

TEST_F(Series, StartsEmptyGreenAndJoiningEverything) {
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(series.Color(), QColor(0, 255, 0));
    EXPECT_EQ(series.CzasPrzerwy(), 0.0f);
    EXPECT_EQ(series.FirstTime(), 0.0f);
    EXPECT_EQ(series.LastTime(), 0.0f);
    EXPECT_EQ(series.Low(), -1);
    EXPECT_EQ(series.High(), 1);
    series.SetCzasPrzerwy(2.0f);
    series.SetCzasPrzerwy(-1.0f);
    EXPECT_EQ(series.CzasPrzerwy(), 2.0f) << "a negative gap time is ignored";
}

// The margin is a hundredth of the span: -7 to -5 spans 2 and grows by 0.02 to -7.02 and -4.98.
// Without a span, or without samples, it is 1 on both sides.
TEST_F(Series, AutoRangeWidensTheDataByAHundredthOrByOne) {
    const struct {
        std::vector<double> values;
        double min, max;
    } cases[] = {
        {{0, 100}, -1, 101},       {{3.5}, 2.5, 4.5},
        {{0, 0, 0}, -1, 1},        {{}, -1, 1},
        {{10, 20, 15}, 9.9, 20.1}, {{-5, -7}, -7.02, -4.98},
        {{255}, 254, 256},         {{-32768, 32767}, -33423.35, 33422.35},
    };
    for (const auto& c : cases) {
        TWykres s(true);
        for (double v : c.values)
            s.AddSample(0, v);
        s.AutoRange();
        EXPECT_NEAR(s.Min(), c.min, 1e-9);
        EXPECT_NEAR(s.Max(), c.max, 1e-9);
        EXPECT_NEAR(s.Mid(), (c.min + c.max) / 2, 1e-9);
        EXPECT_FALSE(s.RangePending());
    }
    // A single's extremes keep a range with a height.
    for (double v : {3.4028234663852886e38, -3.4028234663852886e38}) {
        // At this size adding 1 to a double changes nothing, so the margin for equal values would
        // vanish and leave a range of no height to divide by.
        TWykres s(true);
        s.AddSample(0, v);
        s.AddSample(1, v);
        s.AutoRange();
        EXPECT_LT(s.Min(), s.Max()) << v;
        EXPECT_TRUE(std::isfinite(s.Min()) && std::isfinite(s.Max()));
    }
}

// Comparisons with NaN are false, so a check that merely refuses high <= low would let the NaN
// through.
TEST_F(Series, OnlyARangeFromLowToAHigherHighIsTaken) {
    series.SetRange(5, 6);
    series.SetRange(5, 5);
    series.SetRange(6, 5);
    series.SetRange(std::numeric_limits<double>::quiet_NaN(), 7);
    EXPECT_EQ(series.Low(), 5);
    EXPECT_EQ(series.High(), 6);
}

// A refused value takes no index: after two refusals -2 becomes sample 1. Min and Max hold the
// bare data here, as AutoRange has not widened them.
TEST_F(Series, ValuesThatAreNoNumbersAreNotTaken) {
    EXPECT_EQ(series.AddSample(0, 1.5), 0);
    EXPECT_EQ(series.AddSample(1, std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(series.AddSample(2, std::numeric_limits<double>::infinity()), -1);
    EXPECT_EQ(series.AddSample(3, -2), 1);
    EXPECT_EQ(series.Count(), 2);
    EXPECT_EQ(series.Min(), -2);
    EXPECT_EQ(series.Max(), 1.5);
    EXPECT_EQ(series.LastTenth(), 3);
    EXPECT_FLOAT_EQ(series.LastTime(), 0.3f);
}

// The search begins after the start, or before it when going backward, and comes to the start
// itself last: from 0, below 2 finds 0 again. A start that is no index of this series acts like
// -1, so forward begins at the first sample and backward at the last.
TEST_F(Series, FindSampleStepsFromHitToHitAndWrapsRound) {
    fill(series, {{0, 1}, {1, 5}, {2, 2}, {3, 7}}, 0, 8);
    const struct {
        int start;
        bool below;
        double threshold;
        bool backward;
        int found;
    } cases[] = {
        {-1, false, 4, false, 1},
        {1, false, 4, false, 3},
        {3, false, 4, false, 1},
        {-1, false, 4, true, 3},
        {3, false, 4, true, 1},
        {1, false, 4, true, 3},
        {-1, true, 0, false, -1},
        {-1, true, 2, false, 0},
        {0, true, 2, false, 0},
        // A start from another, longer series is no sample of this one.
        {9, false, 4, false, 1},
        {9, false, 4, true, 3},
        {-7, false, 6, true, 3},
        // The threshold itself is no match.
        {-1, false, 7, false, -1},
    };
    for (const auto& c : cases) {
        int tenths = -1;
        EXPECT_EQ(series.FindSample(c.start, c.below, c.threshold, c.backward, tenths), c.found)
            << c.start << (c.below ? " below " : " above ") << c.threshold
            << (c.backward ? " backward" : " forward");
        if (c.found >= 0) {
            EXPECT_EQ(tenths, c.found);
        }
    }
    TWykres empty(false);
    int tenths = 0;
    EXPECT_EQ(empty.FindSample(-1, false, 0, false, tenths), -1);
}

TEST_F(Series, SamplesLandOnTheirPixelsAndGapsAreNotJoined) {
    // 0, 1, 2, 10, 11, 12 s over 100 columns: a column is 1.2 tenths.
    const auto load = [this](float gap) {
        fill(series, {{0, 0.25}, {10, 0.75}, {20, 0.25}, {100, 0.75}, {110, 0.25}, {120, 0.75}}, 0,
             1);
        series.SetCzasPrzerwy(gap);
    };
    load(5.0f);
    QImage image = blank(100, 50);
    // The cursor at 0 marks the first sample, and its square stays in the first columns, clear of
    // the gap checked below.
    draw(image, 0, 120, 0);
    // Row of 0.25 in 50 rows: 37.5 rounds to 38; of 0.75: 13.
    const struct {
        int x, y;
    } landed[] = {{0, 38}, {8, 13}, {17, 38}, {83, 13}, {92, 38}, {100, 13}};
    // Columns are tenths divided by 1.2: 10 gives 8.3, so 8, and 20 gives 16.7, so 17. The sample
    // at 120 falls on column 100, just past the image, and is skipped.
    for (const auto& p : landed) {
        if (p.x < 100) {
            EXPECT_TRUE(lit(image, p.x, p.y)) << p.x << "," << p.y;
        }
    }
    for (int x = 18; x < 83; ++x)
        EXPECT_EQ(litInColumn(image, x), 0) << "the 8 s gap is not joined, column " << x;
    EXPECT_GT(litInColumn(image, 4), 0) << "0 to 1 s is joined";
    EXPECT_GT(litInColumn(image, 99), 0) << "the line runs to the last sample";

    load(0.0f);
    QImage joined = blank(100, 50);
    draw(joined, 0, 120, 0);
    for (int x = 0; x < 100; ++x)
        EXPECT_GT(litInColumn(joined, x), 0) << "a gap time of 0 joins all, column " << x;
}

TEST_F(Series, TheSampleNearestTheCursorIsMarkedAndReadOut) {
    fill(series, {{0, 0.25}, {10, 0.75}, {20, 0.25}, {100, 0.75}, {110, 0.25}, {120, 0.75}}, 0, 1);
    series.SetCzasPrzerwy(2.0f);
    // 115 lies 5 tenths from both 110 and 120, and the earlier one, index 4, is expected.
    QImage image = blank(100, 50);
    // The cursor 0.5 s after 11 s: 11 s is nearest, within the gap time.
    EXPECT_EQ(draw(image, 0, 120, 115), 4);
    EXPECT_EQ(time, "11");
    EXPECT_EQ(value, "0.25");
    // A 5 x 5 square round (92, 38).
    for (const auto& corner : {QPoint(90, 36), QPoint(94, 36), QPoint(90, 40), QPoint(94, 40)})
        EXPECT_TRUE(lit(image, corner.x(), corner.y())) << corner.x() << "," << corner.y();
    EXPECT_FALSE(lit(image, 95, 41));

    // 3 s from the nearest sample with a gap time of 2 s: nothing marked.
    QImage far = blank(100, 50);
    EXPECT_EQ(draw(far, 0, 120, 50), -1);
    EXPECT_EQ(time, "");
    EXPECT_EQ(value, "");
    // The sample at 2 s sits at (17, 38), so a square round it would have its top left corner
    // here.
    EXPECT_FALSE(lit(far, 15, 36)) << "no square round 2 s";
    // With a gap time of 0 the nearest visible sample is always marked.
    series.SetCzasPrzerwy(0.0f);
    EXPECT_EQ(draw(far, 0, 120, 50), 2);
    EXPECT_EQ(time, "2");
    // Only samples inside the window are read out.
    EXPECT_EQ(draw(far, 30, 120, 30), 3);
    // The sample at 2 s is closer to the cursor but lies before the window, so the one at 10 s is
    // read out.
    EXPECT_EQ(time, "10");
}

TEST_F(Series, NothingIsDrawnBeforeAutoRangeOrOutsideTheData) {
    QImage image = blank(100, 50);
    EXPECT_EQ(draw(image, 0, 100, 0), -1);
    EXPECT_EQ(reports, 0) << "an empty series draws nothing and reports nothing";

    fill(series, {{200, 0.5}, {210, 0.5}}, 0, 1);
    EXPECT_EQ(draw(image, 0, 100, 50), -1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(time, "");
    EXPECT_EQ(value, "");
    EXPECT_EQ(image, blank(100, 50)) << "samples after the window draw nothing";

    // The samples at 200 and 210 lie inside the next window, so it is the missing range alone that
    // keeps the image black.
    series.ResetView();
    EXPECT_EQ(draw(image, 150, 250, 50), -1);
    EXPECT_EQ(image, blank(100, 50)) << "a view waiting for its range draws nothing";
}

// Both samples lie outside the window from 40 to 60, so the drawing has to take in the neighbours
// on either side of it. The value 0.5 falls on row 25 of 50.
TEST_F(Series, AJoinedLineCrossesAWindowWithoutSamplesOfItsOwn) {
    fill(series, {{0, 0.5}, {100, 0.5}}, 0, 1);
    QImage image = blank(100, 50);
    draw(image, 40, 60, 50);
    for (int x = 0; x < 100; ++x)
        EXPECT_TRUE(lit(image, x, 25)) << x;
    series.SetCzasPrzerwy(1.0f);
    QImage broken = blank(100, 50);
    draw(broken, 40, 60, 50);
    EXPECT_EQ(broken, blank(100, 50)) << "10 s apart with a gap time of 1 s: no line";
}

// Such values map to rows far beyond what an int can hold, so they must be cut before the
// conversion. The line still has to reach rows 0 and 49.
TEST_F(Series, ValuesFarBeyondTheRangeShownAreCutAtTheEdge) {
    fill(series, {{0, 0.5}, {10, 3.4e38}, {20, 0.5}, {30, -3.4e38}, {40, 0.5}}, 0, 1);
    QImage image = blank(40, 50);
    draw(image, 0, 40, 0);
    bool top = false;
    bool bottom = false;
    for (int x = 0; x < 40; ++x) {
        top = top || lit(image, x, 0);
        bottom = bottom || lit(image, x, 49);
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(lit(image, 0, 25));
}

TEST_F(Series, ALongRunReachesEveryColumnAndItsLastSampleTheLastColumn) {
    TWykres run(true);
    run.SetColor(kRed);
    for (int t = 0; t <= 65535; ++t)
        run.AddSample(t, std::sin(t * 0.01));
    run.AutoRange();
    run.SetRange(run.Min(), run.Max());
    ASSERT_EQ(run.Count(), 65536);
    EXPECT_FLOAT_EQ(run.LastTime(), 6553.5f);

    QImage whole = blank(1920, 100);
    {
        QPainter painter(&whole);
        // The whole run at 35 tenths a column.
        run.Draw(painter, whole.rect(), 0, 1920.0 * 35, 0);
    }
    // 65535 / 35 is 1872, the column of the last sample. Column 1900 stands for 66500 tenths, past
    // the end.
    for (int x = 0; x <= 65535 / 35; ++x)
        ASSERT_GT(litInColumn(whole, x), 0) << x;
    EXPECT_EQ(litInColumn(whole, 1900), 0) << "after the last sample";

    // A tenth a column, the last sample in the last column.
    QImage end = blank(1920, 100);
    {
        QPainter painter(&end);
        // The window starts at 63616 and gives a column to each tenth, so 65535 lands in column
        // 1919. With one sample per tenth the index equals the time.
        const double start = 65535 - 1919;
        EXPECT_EQ(run.Draw(painter, end.rect(), start, start + 1920, 65535), 65535);
    }
    // The expected row comes from the painter's own RunLineRow, given the same rectangle and value
    // range, because the widened range makes it awkward to work out by hand.
    const int lastRow = RunLineRow(RunLineView{end.rect(), 0, 1, run.Low(), run.High(), 0, 0},
                                   std::sin(65535 * 0.01));
    EXPECT_TRUE(lit(end, 1919, lastRow));
}

// A unit is 4 rows counted up from 400, so 20 is on row 320, 10 on 360 and the minor tick for 2 on
// 392. The row of 0 would be 400, just below the image.
TEST_F(Series, TheValueAxisPutsItsTicksAtTheirValuesRows) {
    fill(series, {{0, 0}, {1, 100}}, 0, 100);
    QImage left = blank(96, 400);
    {
        QPainter painter(&left);
        painter.setPen(kRed);
        series.DrawAxis(painter, left.rect());
    }
    // Majors every 20 (8 pixels long), a middle tick at 10 (5 long).
    for (int row : {320, 240, 160, 80, 0}) {
        EXPECT_TRUE(lit(left, 95, row)) << row;
        EXPECT_TRUE(lit(left, 88, row)) << row;
    }
    EXPECT_TRUE(lit(left, 91, 360));
    EXPECT_FALSE(lit(left, 90, 360));
    EXPECT_TRUE(lit(left, 95, 392)) << "the minor ticks";

    // Built with false, the series has its ticks on the left edge of the axis area, columns 0 to
    // 7, instead of the right.
    TWykres right(false);
    fill(right, {{0, 0}, {1, 100}}, 0, 100);
    QImage image = blank(96, 400);
    {
        QPainter painter(&image);
        painter.setPen(kRed);
        right.DrawAxis(painter, image.rect());
    }
    EXPECT_TRUE(lit(image, 0, 320));
    EXPECT_TRUE(lit(image, 7, 320));
    EXPECT_FALSE(lit(image, 95, 320));
}

} // namespace
