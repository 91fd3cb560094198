#include "charts/ExtendedChartView.h"
#include "charts/RunModel.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ExtendedTimeBase, SpansInMillisecondsToWholeTenths) {
    const struct {
        qint64 ms;
        quint32 tenths;
    } cases[] = {{0, 0},
                 {100, 1},
                 {200, 2},
                 {150, 2},
                 {101, 2},
                 {1, 1},
                 {99, 1},
                 {-100, 0},
                 {6553500, 65535},
                 {86400000, 864000},
                 {LLONG_MAX, UINT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeToTenths(c.ms), c.tenths) << c.ms;
    EXPECT_EQ(TenthsToDateTime(1000, 0), 1000);
    EXPECT_EQ(TenthsToDateTime(1000, 25), 3500);
}

// The run list stamps a sample at tenth n as its creation time plus n
// tenths; measured from any earlier sample's stamp it is n tenths later,
// for every time a sample line can hold.
TEST(ExtendedTimeBase, ASampleAtTenthNIsAtTenthNForEveryTenth) {
    const qint64 created = 1717171717123; // a time with odd milliseconds
    int wrong = 0;
    for (int n = 0; n <= 65535; ++n) {
        const QString line = QString::number(n, 16).rightJustified(4, QLatin1Char('0')) + "00";
        const RunSample sample = DecodeSampleLine(line, 4);
        const qint64 stamp = created + qint64(sample.tenths) * 100;
        if (DateTimeToTenths(stamp - created) != quint32(n) ||
            DateTimeToTenths(stamp - (created + 700)) != quint32(std::max(n - 7, 0)) ||
            TenthsToDateTime(created, n) != stamp)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ExtendedTimeBase, TheLargestZoomFitsTheSpanIntoTheSmallestPlot) {
    const struct {
        quint32 span;
        int minPlot;
        quint32 zoom;
    } cases[] = {{10000, 150, 128},      {150, 150, 1}, {0, 150, 1},
                 {151, 150, 2},          {302, 150, 4}, {65535, 102, 1024},
                 {UINT_MAX, 1, 1u << 31}};
    for (const auto& c : cases)
        EXPECT_EQ(MaxZoomX(c.span, c.minPlot), c.zoom) << c.span << " in " << c.minPlot;
}

using Place = ExtendedTimeView::Place;

TEST(ExtendedTimeView, AWindowThatHoldsTheSpanDoesNotScroll) {
    ExtendedTimeView view;
    view.SetSpan(2, 150);
    view.Layout(400, Place::Keep, false);
    EXPECT_FALSE(view.ScrollEnabled());
    EXPECT_EQ(view.StartTenths(), 0);
    EXPECT_EQ(view.EndTenths(), 400) << "[0, plot width x zoom] tenths";
    EXPECT_EQ(view.MaxZoom(), 1u);
    EXPECT_FALSE(view.ZoomInEnabled());
    EXPECT_FALSE(view.ZoomOutEnabled());
    EXPECT_FALSE(view.ZoomOut());

    // The span's end in the last column still fits.
    view.SetSpan(399, 150);
    view.Layout(400, Place::End, false);
    EXPECT_FALSE(view.ScrollEnabled());
    view.SetSpan(400, 150);
    view.Layout(400, Place::End, false);
    EXPECT_TRUE(view.ScrollEnabled());
    EXPECT_EQ(view.StartTenths(), 1);
}

TEST(ExtendedTimeView, TheScrollBarRunsUntilTheLastSampleStandsInTheLastColumn) {
    ExtendedTimeView view;
    view.SetSpan(10000, 150);
    EXPECT_EQ(view.MaxZoom(), 128u);
    const struct {
        const char* what;
        quint32 zoom;
        Place place;
        qint64 group;
        int start;
    } cases[] = {
        {"kept from nothing", 1, Place::Keep, 0, 0},
        {"to the end", 1, Place::End, 0, 10000 - 499},
        {"a group's position", 1, Place::Group, 3000, 3000},
        {"a group's position past the end", 1, Place::Group, 9900, 10000 - 499},
        {"the end at 8 tenths a column", 8, Place::End, 0, 10000 - 499 * 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtendedTimeView v;
        v.SetSpan(10000, 150);
        while (v.Zoom() < c.zoom)
            ASSERT_TRUE(v.ZoomOut());
        v.Layout(500, c.place, false, c.group);
        EXPECT_TRUE(v.ScrollEnabled());
        EXPECT_EQ(v.StartTenths(), c.start);
        EXPECT_EQ(v.Position(), c.start);
        EXPECT_EQ(v.ScrollMaximum(), 10000 - 499 * int(c.zoom));
        EXPECT_EQ(v.PageStep(), 500 * int(c.zoom));
        EXPECT_EQ(v.EndTenths() - v.StartTenths(), 500 * int(c.zoom));
        // The span's end is in the last column at the scroll bar's end.
        v.ScrollTo(INT_MAX);
        EXPECT_DOUBLE_EQ(v.ColumnTenths(499), 10000);
    }

    view.Layout(500, Place::Keep, false);
    EXPECT_TRUE(view.ScrollTo(700));
    EXPECT_FALSE(view.ScrollTo(700)) << "nothing moved";
    view.Layout(400, Place::Keep, false);
    EXPECT_EQ(view.StartTenths(), 700) << "a narrower plot keeps the position";
    EXPECT_TRUE(view.ScrollTo(-5));
    EXPECT_EQ(view.StartTenths(), 0);

    // Running: the newest data at the right, no scrolling.
    view.Layout(500, Place::Keep, true);
    EXPECT_FALSE(view.ScrollEnabled());
    EXPECT_EQ(view.StartTenths(), 10000 - 499);
    EXPECT_EQ(view.Position(), 0);
}

TEST(ExtendedTimeView, TheZoomGoesByPowersOfTwoWithinItsLimits) {
    ExtendedTimeView view;
    view.SetSpan(10000, 150);
    std::vector<quint32> zooms{view.Zoom()};
    while (view.ZoomOut())
        zooms.push_back(view.Zoom());
    EXPECT_EQ(zooms, (std::vector<quint32>{1, 2, 4, 8, 16, 32, 64, 128}));
    EXPECT_FALSE(view.ZoomOutEnabled());
    EXPECT_TRUE(view.ZoomInEnabled());
    view.Layout(500, Place::Keep, false);
    EXPECT_FALSE(view.ScrollEnabled()) << "the whole span at the largest zoom";
    EXPECT_TRUE(view.ZoomIn());
    EXPECT_EQ(view.Zoom(), 64u);

    // A window that left a wide group: its zoom is held to its own span.
    view.SetSpan(300, 150);
    EXPECT_EQ(view.Zoom(), 2u);
    EXPECT_FALSE(view.ZoomOutEnabled());
}

ExtendedValueView valuesOf(double dataMin, double dataMax, double nominalMin, double nominalMax) {
    ExtendedValueView view;
    view.SetNominal(nominalMin, nominalMax);
    view.SetData(dataMin, dataMax);
    return view;
}

using Key = ExtendedValueView::Key;

TEST(ExtendedValueView, LevelZeroShowsTheDataWithATwentiethToSpare) {
    ExtendedValueView view = valuesOf(0, 100, 0, 100);
    EXPECT_DOUBLE_EQ(view.Low(), -3) << "the nominal range at first";
    EXPECT_DOUBLE_EQ(view.High(), 103);
    EXPECT_FALSE(view.ZoomInEnabled());
    EXPECT_TRUE(view.Zoom(Key::None, false));
    EXPECT_DOUBLE_EQ(view.Low(), -5);
    EXPECT_DOUBLE_EQ(view.High(), 105);
    EXPECT_TRUE(view.ZoomInEnabled());
    EXPECT_TRUE(view.ZoomOutEnabled());
    EXPECT_FALSE(view.Zoom(Key::None, false)) << "shown already";

    EXPECT_TRUE(view.Zoom(Key::None, true));
    EXPECT_DOUBLE_EQ(view.Low(), -3) << "a running chart shows the nominal range";
    EXPECT_FALSE(view.ZoomInEnabled());
    EXPECT_FALSE(view.ZoomOutEnabled());
}

TEST(ExtendedValueView, EachLevelHalvesOrDoublesTheSpanWithinItsLimits) {
    // Data 0 .. 100, nominal span 106: the floor is 10.6, the ceiling 2120.
    const struct {
        Key key;
        int level;
        double span;
        bool in;
        bool out;
    } steps[] = {
        {Key::In, 1, 50, true, true},      {Key::In, 2, 25, true, true},
        {Key::In, 3, 12.5, true, true},    {Key::In, 4, 10.6, false, true},
        {Key::Out, 3, 12.5, false, true},  {Key::Out, 2, 25, false, true},
        {Key::Out, 1, 50, false, true},    {Key::Out, 0, 110, true, true},
        {Key::Out, -1, 200, true, true},   {Key::Out, -2, 400, true, true},
        {Key::Out, -3, 800, true, true},   {Key::Out, -4, 1600, true, true},
        {Key::Out, -5, 2120, true, false}, {Key::In, -4, 1600, true, false},
        {Key::In, -3, 800, true, false},   {Key::In, -2, 400, true, false},
        {Key::In, -1, 200, true, false},   {Key::In, 0, 110, true, true},
    };
    ExtendedValueView view = valuesOf(0, 100, 0, 100);
    view.Zoom(Key::None, false);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        view.Zoom(s.key, false);
        EXPECT_EQ(view.Level(), s.level);
        EXPECT_NEAR(view.High() - view.Low(), s.span, 1e-9);
        EXPECT_NEAR((view.High() + view.Low()) / 2, 50, 1e-9) << "round the data's middle";
        EXPECT_EQ(view.ZoomInEnabled(), s.in);
        EXPECT_EQ(view.ZoomOutEnabled(), s.out);
    }
}

TEST(ExtendedValueView, AFlatRunShowsItsNominalRangeAndCannotBeZoomed) {
    ExtendedValueView view = valuesOf(50, 50, 45, 55);
    EXPECT_FALSE(view.Zoom(Key::None, false)) << "the nominal range is shown already";
    EXPECT_DOUBLE_EQ(view.Low(), 44.7);
    EXPECT_DOUBLE_EQ(view.High(), 55.3);
    EXPECT_FALSE(view.ZoomInEnabled());
    EXPECT_FALSE(view.ZoomOutEnabled());
    EXPECT_EQ(view.Level(), 0);

    view.ScrollTo(60);
    EXPECT_DOUBLE_EQ(view.High(), 60);
    EXPECT_DOUBLE_EQ(view.Low(), 60 - 10.6);
}

TEST(ExtendedChartItems, TheItemWithinAPixelOfThePointer) {
    using I = ChartItem;
    // Cursor in column 100, value axis in column 102, time axis in row 50.
    const struct {
        I marked;
        int x, y;
        I item;
    } cases[] = {
        {I::None, 100, 10, I::Cursor},       {I::None, 101, 10, I::Cursor},
        {I::None, 102, 10, I::ValueAxis},    {I::None, 103, 10, I::ValueAxis},
        {I::None, 300, 49, I::TimeAxis},     {I::None, 300, 52, I::None},
        {I::None, 101, 50, I::Cursor},       {I::ValueAxis, 101, 50, I::ValueAxis},
        {I::TimeAxis, 101, 51, I::TimeAxis}, {I::TimeAxis, 101, 53, I::None},
        {I::Cursor, 104, 10, I::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.marked) << " at " << c.x << "," << c.y);
        EXPECT_EQ(ChartItemAt(c.marked, c.x, c.y, 100, 102, 50), c.item);
    }
}

TEST(ExtendedSeriesStore, KeysInHexAndTheSeriesInTheirOrder) {
    const struct {
        int id;
        const char* key;
    } keys[] = {{8, "08"}, {16, "10"}, {-1, "FFFFFFFF"}, {0x7E8, "7E8"}, {0, "00"}};
    for (const auto& k : keys)
        EXPECT_EQ(SeriesKey(k.id), k.key) << k.id;

    WykresSeriesStore store;
    EXPECT_TRUE(store.Add(0x10, false, 5000, 3));
    EXPECT_FALSE(store.Add(0x10, false, 5100, 7));
    EXPECT_TRUE(store.Add(-1, true, 4000, -2));
    EXPECT_TRUE(store.Add(8, false, 6000, 1));
    EXPECT_FALSE(store.Add(8, false, 6100, std::nan("")));
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.At(0).key, "08");
    EXPECT_EQ(store.At(1).key, "10");
    EXPECT_EQ(store.At(2).key, "FFFFFFFF");
    EXPECT_EQ(store.At(1).count(), 2);
    EXPECT_EQ(store.At(0).count(), 1) << "no number, no sample";
    EXPECT_EQ(store.Find("ffffffff"), 2);
    EXPECT_EQ(store.Find("11"), -1);
    EXPECT_EQ(store.FirstTime(), 4000);
    EXPECT_EQ(store.LastTime(), 6000);
    EXPECT_EQ(store.DataMin(), -2);
    EXPECT_EQ(store.DataMax(), 7);

    // Tenths from an origin, again from another.
    const RunLineSamples from4000 = store.At(1).samplesFrom(4000);
    EXPECT_EQ(std::vector<int>(from4000.tenths.begin(), from4000.tenths.end()),
              (std::vector<int>{10, 11}));
    const RunLineSamples from5000 = store.At(1).samplesFrom(5000);
    EXPECT_EQ(std::vector<int>(from5000.tenths.begin(), from5000.tenths.end()),
              (std::vector<int>{0, 1}));
}

} // namespace
