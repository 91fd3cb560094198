#include "charts/ChartMath.h"
#include "charts/BreakTimeScale.h"
#include "charts/ChartLabels.h"
#include "core/Myutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(ChartMath, ATimeLabelIsMovedWholeIntoItsStrip) {
    // A label is centred on x and then pushed inside: x 250 with width 20 starts at 240, x 5 would
    // start at -5 and gets 0, x 500 would start at 490 and gets 480. An x outside 0 to strip gives
    // -1, while a label wider than the strip starts at 0.
    const struct {
        int x, width, strip, left;
    } cases[] = {{250, 20, 500, 240}, {0, 20, 500, 0},   {5, 20, 500, 0},    {500, 20, 500, 480},
                 {495, 20, 500, 480}, {-1, 20, 500, -1}, {501, 20, 500, -1}, {10, 600, 500, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeLabelLeft(c.x, c.width, c.strip), c.left) << c.x << " " << c.width;
}

// A number too wide for its room: fewer decimals while three significant
// digits stay (or only zeros go), then powers of ten; never a cut text.
TEST(ChartMath, ANumberTooWideForItsRoomIsWrittenShorter) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::English));
    // Six pixels a character.
    const ChartTextWidth width = [](const QString& text) { return int(text.size()) * 6; };
    // 12345.678 has seven characters as "12345.7", and with room for five it drops to "12346".
    // 0.00012 needs seven at full length, so with room for six it becomes "1E-04". The last row
    // has room for two characters only: the shortest form, "3E+38", is returned although it does
    // not fit.
    const struct {
        double value;
        int decimals;
        bool trim;
        int characters;
        const char* text;
    } cases[] = {
        {12.5, 3, false, 20, "12.500"},
        {12.5, 3, true, 20, "12.5"},
        {12345.678, 3, false, 7, "12345.7"},
        {12345.678, 3, false, 5, "12346"},
        {0.5, 3, false, 3, "0.5"},
        {-2500, 0, false, 5, "-2500"},
        {1e38, 3, true, 10, "1E+38"},
        {1.5e38, 0, false, 8, "1.5E+38"},
        {-1.234567e38, 0, false, 9, "-1.23E+38"},
        {1.2345e-5, 9, true, 8, "1.23E-05"},
        {0.00012, 5, false, 6, "1E-04"},
        {3e38, 0, false, 2, "3E+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitChartNumber(c.value, c.decimals, c.trim, c.characters * 6, width), c.text)
            << c.value << " in " << c.characters;
    }
    EXPECT_EQ(FitSampleValue(0.00004, 60, width), "0.00004") << "its decimals as read out";
    EXPECT_EQ(FitSampleValue(2.5e38, 60, width), "2.5E+38");
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish));
    EXPECT_EQ(FitChartNumber(1.5e38, 0, false, 60, width), "1,5E+38") << "the regional separator";
    // This test has no fixture to reset the settings for it, so it does so itself.
    Myutils::ResetRegionalSettings();
}

TEST(ChartMath, RoundToIntTakesHalvesAwayFromZero) {
    // Values beyond the range of int are held at INT_MAX or INT_MIN and NaN gives 0, since
    // converting such doubles to int directly is undefined in C++.
    const struct {
        double x;
        int rounded;
    } cases[] = {{0.5, 1},
                 {-0.5, -1},
                 {1.49, 1},
                 {2.5, 3},
                 {-2.5, -3},
                 {-0.4, 0},
                 {0.0, 0},
                 {-1.5, -2},
                 {1e12, INT_MAX},
                 {-1e12, INT_MIN},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;
}

TEST(ChartMath, TheTickRuleChoosesStepEndsAndPicture) {
    // An axis 400 pixels high with text 13 pixels high asks for 10 ticks.
    const struct {
        // The range asked for, then the step, the first and last major tick around it, and the
        // number picture. A negative low end gets a major below it even when it lies on one: -1 at
        // step 1 starts at -2, whereas the high end 1 stays the last.
        double low, high;
        double step, first, last;
        const char* picture;
    } cases[] = {
        {0, 100, 20, 0, 100, "0"},
        {0, 1, 0.2, 0, 1, "0.00"},
        {-0.7, 0.8, 0.5, -1.0, 1.0, "0.0"},
        {-1.3, 1.3, 1, -2, 2, "0"},
        {0, 8000, 2000, 0, 8000, "0"},
        // An all-negative range closes it with the major above its top.
        {-20.1, -9.9, 5, -25, -5, "0"},
        {9.9, 20.1, 5, 5, 25, "0"},
        {0.001, 0.002, 0.0002, 0.001, 0.002, "0.00000"},
        {-1, 1, 1, -2, 1, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        // One tick for every three text heights: 400 / 39 in whole numbers is 10.
        const AxisTicks ticks = ValueAxisTicks(c.low, c.high, 400 / (3 * 13));
        EXPECT_DOUBLE_EQ(ticks.step, c.step);
        // Multiples of steps such as 0.2 or 0.0002 are not exact in binary, hence the small
        // tolerance.
        EXPECT_NEAR(ticks.first, c.first, 1e-12);
        EXPECT_NEAR(ticks.last, c.last, 1e-12);
        EXPECT_EQ(ticks.picture, c.picture);
        // Both ends count: 0 to 100 by 20 is five steps and six majors.
        EXPECT_EQ(ticks.majorCount(), RoundToInt((c.last - c.first) / c.step) + 1);
    }
    EXPECT_EQ(TickPicture(0.02), "0.000");
    EXPECT_EQ(TickPicture(0.1), "0.00");
    EXPECT_EQ(TickPicture(5), "0");

    // Nothing to divide: no ticks, and never an endless axis.
    EXPECT_EQ(ValueAxisTicks(1, 1, 10).majorCount(), 0);
    EXPECT_EQ(ValueAxisTicks(2, 1, 10).majorCount(), 0);
    EXPECT_EQ(ValueAxisTicks(0, std::numeric_limits<double>::infinity(), 10).majorCount(), 0);
    // The full range of a single, about 6.8e38 wide, must still end in a handful of ticks.
    EXPECT_LE(ValueAxisTicks(-3.4e38, 3.4e38, 10).majorCount(), 20);
}

TEST(ChartMath, TheTimeAxisStartsAtZeroOrTheStepBelowItsStart) {
    const AxisTicks whole = TimeAxisTicks(0, 100, 10);
    EXPECT_DOUBLE_EQ(whole.step, 20);
    EXPECT_DOUBLE_EQ(whole.first, 0);
    EXPECT_DOUBLE_EQ(whole.last, 100);
    // 13.7 lies between 0 and 20, so the axis starts at 0, and 63.7 is closed by 80. Below, 6500
    // is itself a multiple of 20 and stays the start.
    const AxisTicks later = TimeAxisTicks(13.7, 63.7, 10);
    EXPECT_DOUBLE_EQ(later.step, 20);
    EXPECT_DOUBLE_EQ(later.first, 0);
    EXPECT_DOUBLE_EQ(later.last, 80);
    const AxisTicks end = TimeAxisTicks(6500, 6553.5, 10);
    EXPECT_DOUBLE_EQ(end.step, 20);
    EXPECT_DOUBLE_EQ(end.first, 6500);
    EXPECT_DOUBLE_EQ(end.last, 6560);
    EXPECT_EQ(TimeAxisTicks(0, 0.5, 10).picture, "0.00");
}

class ChartNumbers : public ::testing::Test {
protected:
    void TearDown() override { Myutils::ResetRegionalSettings(); }
};

TEST_F(ChartNumbers, ReadOutsDropTrailingZerosAndGrowDecimalsForSmallValues) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::English));
    // The last row rounds to zero at three decimals and must then lose its minus sign as well.
    const struct {
        const char* picture;
        double value;
        const char* text;
    } cases[] = {{"0.000", 12.5, "12.5"}, {"0.000", 3, "3"},         {"0.000", 0, "0"},
                 {"0.0", 100, "100"},     {"0.000", -0.25, "-0.25"}, {"0.0", 6553.5, "6553.5"},
                 {"0.000", -0.0001, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatSampleValue(c.picture, c.value), c.text) << c.value;

    // Three decimals are the least. 0.001 gets four and 0.00004 gets five; the sign plays no part,
    // and zero does not ask for more.
    EXPECT_EQ(SampleValuePicture(12.5), "0.000");
    EXPECT_EQ(SampleValuePicture(0.01), "0.000");
    EXPECT_EQ(SampleValuePicture(0.001), "0.0000");
    EXPECT_EQ(SampleValuePicture(0.00004), "0.00000");
    EXPECT_EQ(SampleValuePicture(-0.00004), "0.00000");
    EXPECT_EQ(SampleValuePicture(0), "0.000");
    // 0.00004f is not exactly 0.00004, but rounding to the five decimals of its picture hides the
    // difference.
    EXPECT_EQ(FormatSampleValue(SampleValuePicture(0.00004f), 0.00004f), "0.00004");
    // The smallest single still gets a picture a label can be written with.
    EXPECT_FALSE(FormatSampleValue(SampleValuePicture(1.4e-45), 1.4e-45).isEmpty());

    EXPECT_EQ(BreakTimeScale::Text(0.1), "0.1");
    EXPECT_EQ(BreakTimeScale::Text(0.9), "0.9");
    EXPECT_EQ(BreakTimeScale::Text(500), "500");
    EXPECT_EQ(BreakTimeScale::Text(1), "1");

    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish));
    EXPECT_EQ(FormatSampleValue("0.0", 2.5), "2,5");
    EXPECT_EQ(FormatChartNumber("0.00", 0.2), "0,20");
}

TEST(ChartMath, SamplesAreJoinedBelowTheGapTime) {
    // The step is in tenths of a second, the gap time in seconds. With a gap of 1 s, 9 tenths are
    // joined and 10 are not, so the limit itself already breaks the line. A gap of 0 joins
    // everything, and a step backwards in time is joined too.
    const struct {
        double step;
        float gap;
        bool joined;
    } cases[] = {{1, 0.0f, true},  {60000, 0.0f, true}, {1, 0.1f, false},     {1, 0.2f, true},
                 {9, 1.0f, true},  {10, 1.0f, false},   {4999, 500.0f, true}, {5000, 500.0f, false},
                 {1, 0.15f, true}, {2, 0.15f, false},   {-3, 1.0f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(SamplesJoined(c.step, c.gap), c.joined) << c.step << " " << c.gap;
}

TEST(BreakTimeScale, EveryPositionStandsForADigitOfADecade) {
    const double seconds[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1,  2,
                              3,   4,   5,   6,   7,   8,   9,   10,  20,  30, 40,
                              50,  60,  70,  80,  90,  100, 200, 300, 400, 500};
    // Nine positions make a decade: 1 to 9 are tenths, 10 to 18 seconds, 19 to 27 tens, and 28 to
    // 32 the hundreds up to 500.
    for (int p = BreakTimeScale::kFirst; p <= BreakTimeScale::kLast; ++p) {
        SCOPED_TRACE(p);
        const double value = BreakTimeScale::Seconds(p);
        EXPECT_NEAR(value, seconds[p - 1], 1e-9);
        EXPECT_EQ(BreakTimeScale::Position(value), p);
        // 0.1 as a single is slightly more than 0.1 as a double. As times are rounded up, that
        // excess must not push it on to position 2.
        EXPECT_EQ(BreakTimeScale::Position(static_cast<float>(value)), p) << "as a single";
    }
    // Positions outside the scale are held at its ends.
    EXPECT_EQ(BreakTimeScale::Seconds(0), 0.1);
    EXPECT_EQ(BreakTimeScale::Seconds(40), 500);
}

TEST(BreakTimeScale, TimesFindTheirPositionRoundedUpWithinTheirDecade) {
    // 2.5 goes up to 3 s at position 12 and 0.15 to 0.2 s at position 2. But 0.95 stays at 9,
    // which is 0.9 s, because rounding up does not cross into the next decade. Times outside the
    // scale go to its ends, and NaN goes to the first position.
    const struct {
        double seconds;
        int position;
    } cases[] = {{10, 19},
                 {30, 21},
                 {60, 24},
                 {100, 28},
                 {3, 12},
                 {1, 10},
                 {500, 32},
                 {1000, 32},
                 {0, 1},
                 {0.05, 1},
                 {0.15, 2},
                 {0.95, 9},
                 {2.5, 12},
                 {-1, 1},
                 {1e300, 32},
                 {std::numeric_limits<double>::infinity(), 32},
                 {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(BreakTimeScale::Position(c.seconds), c.position) << c.seconds;
}

} // namespace
