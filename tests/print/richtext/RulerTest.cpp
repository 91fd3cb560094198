// The ruler: its scale, its setters and units, and its markers dragged with
// the mouse.
#include "print/richtext/Rulerqorv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ruler::Mark;

// Keeps the order in which the marks were made, so the comparisons below check that order as well
// as the places.
std::vector<int> placesOf(const std::vector<Mark>& marks, Mark::Kind kind) {
    std::vector<int> places;
    for (const Mark& m : marks)
        if (m.kind == kind)
            places.push_back(m.x);
    return places;
}

// A ruler at 96 pixels per inch over an A4 page printed at 600 dpi (a
// printable width of 4760 printer pixels, 20.15 cm).
struct Ruler96 : ::testing::Test {
    Ruler96() {
        // Wide enough for the whole page: 4760 / 600 * 96 is 761.6, so 762 pixels.
        ruler.resize(900, 25);
        ruler.show();
        ruler.SetScreenPixelsPerInch(96);
        ruler.SetPageSource([] { return TRulerPrinterPage{true, 600, 4760}; });
        // Each report is kept in order of arrival, so a test can check which lengths were
        // reported, how often and in what sequence.
        ruler.OnSliderMoved = [this](TRulerQorv* sender, QChar name, double value) {
            EXPECT_EQ(sender, &ruler);
            reports.push_back({name, value});
        };
    }
    // The marker pressed, moved until the mouse is at x in the ruler and
    // let go, as the mouse does it.
    void drag(TSliderQorv* slider, int x) {
        const QPoint start(4, 4);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
        // Mouse events carry coordinates of the widget they go to, so the target is converted
        // while the marker still stands where it was pressed.
        const QPoint to(x - slider->x(), 4);
        // A move changes no button, hence NoButton, but the left one must be given as held for
        // this to be a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    }

    struct Report {
        QChar name;
        double value;
    };
    TRulerQorv ruler;
    std::vector<Report> reports;
};

} // namespace

TEST(RulerScale, CentimetresAndInchesAt96PixelsPerInch) {
    // A fixed label width keeps the expected places independent of the fonts installed.
    const auto width = [](int) { return 8; };
    const std::vector<Mark> cm = ruler::ScaleMarks(rauCentimeters, 96, 120, 18, 15, width);
    // A centimetre is 96 / 2.54 = 37.8 pixels. Each place is rounded from the start of the strip,
    // not added up from rounded steps: the third number is at 113.4, so 113, where three steps of
    // 38 would give 114.
    EXPECT_EQ(placesOf(cm, Mark::Label), (std::vector<int>{38, 76, 113}));
    EXPECT_EQ(placesOf(cm, Mark::HalfTick), (std::vector<int>{19, 57, 94}));
    EXPECT_EQ(placesOf(cm, Mark::QuarterTick), (std::vector<int>{9, 28, 47, 66, 85, 104}));
    // A number, its half tick and a quarter tick, each centred in the strip.
    EXPECT_EQ(cm[0].y, 2);
    EXPECT_EQ(cm[0].length, 1);
    // Both ticks are centred on row 9: five rows from 7 to 11 here, three rows from 8 to 10 for
    // the quarter tick.
    EXPECT_EQ(cm[1].y, 7);
    EXPECT_EQ(cm[1].length, 5);
    EXPECT_EQ(cm[2].y, 8);
    EXPECT_EQ(cm[2].length, 3);

    const std::vector<Mark> in = ruler::ScaleMarks(rauInches, 96, 200, 18, 15, width);
    EXPECT_EQ(placesOf(in, Mark::Label), (std::vector<int>{96, 192}));
    EXPECT_EQ(placesOf(in, Mark::HalfTick), (std::vector<int>{48, 144}));
    // Inches are divided into eighths, 12 pixels apart. The ticks come in pairs going outward from
    // the half tick: 48 less and plus 12, then 24, then 36.
    EXPECT_EQ(placesOf(in, Mark::QuarterTick),
              (std::vector<int>{36, 60, 24, 72, 12, 84, 132, 156, 120, 168, 108, 180}));

    // No number starts beyond the strip; an empty strip has no scale.
    EXPECT_EQ(placesOf(ruler::ScaleMarks(rauCentimeters, 96, 109, 18, 15, width), Mark::Label),
              (std::vector<int>{38, 76, 113}));
    // The number at 113 is 8 pixels wide and centred, so it starts at 109: a strip of 109 still
    // shows it, one of 108 does not.
    EXPECT_EQ(placesOf(ruler::ScaleMarks(rauCentimeters, 96, 108, 18, 15, width), Mark::Label),
              (std::vector<int>{38, 76}));
    EXPECT_TRUE(ruler::ScaleMarks(rauCentimeters, 96, 0, 18, 15, width).empty());
}

TEST(RulerScale, MarkersSnapTowardZeroOntoQuarterCentimetresAndEighthInches) {
    struct Case {
        double value;
        TRulerQorvUnits units;
        double snapped;
    };
    const Case cases[] = {
        {2.37, rauCentimeters, 2.25}, {2.49, rauCentimeters, 2.25},  {2.2, rauCentimeters, 2.0},
        {0.1, rauCentimeters, 0.0},   {-0.3, rauCentimeters, -0.25}, {-0.1, rauCentimeters, 0.0},
        {1.3, rauInches, 1.25},       {1.12, rauInches, 1.0},        {-1.3, rauInches, -1.25},
    };
    // The step is 0.25 cm or 0.125 inch, and the fraction of a step is cut off: 2.37 / 0.25 is
    // 9.48, so 9 steps or 2.25, and -0.3 is -1.2 steps, so -0.25. Rounding to the nearest step
    // would turn 2.49 into 2.5.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ruler::Snap(c.value, c.units), c.snapped) << c.value;
    EXPECT_EQ(ruler::UnitsToPixels(2.25, rauCentimeters, 96), 85);
    EXPECT_EQ(ruler::UnitsToPixels(1.5, rauInches, 96), 144);
}

TEST(RulerScale, WithoutAPrinterThePageIsEightAndAHalfInchesAt300Dpi) {
    TRulerQorv ruler;
    ruler.SetScreenPixelsPerInch(96);
    // 8.5 inches at 300 dpi are 2550 printer pixels, and at 96 pixels per inch the 816 screen
    // pixels checked below. A margin of one inch then takes 96 off.
    EXPECT_EQ(ruler.PrinterPageWidth(), 2550);
    EXPECT_EQ(ruler.PrinterPixelsPerInch(), 300);
    EXPECT_DOUBLE_EQ(ruler.PageWidth(), 8.5 * 2.54);
    ruler.resize(2000, 25);
    EXPECT_EQ(ruler.StripWidth(), 816);
    ruler.SetLeftMargin(2.54);
    EXPECT_EQ(ruler.StripWidth(), 720);
    EXPECT_DOUBLE_EQ(ruler.TextWidth(), 8.5 * 2.54 - 2.54);
}

TEST_F(Ruler96, SettersIgnoreWhatDoesNotFitTheText) {
    ruler.SetLeftMargin(2.5);
    ruler.SetRightMargin(2.5);
    // The page's 20.15 cm less both margins, about 15.15 cm. Every limit below is measured against
    // this width.
    const double text = 4760.0 / 600 * 2.54 - 5;
    ASSERT_DOUBLE_EQ(ruler.TextWidth(), text);

    ruler.SetStartIndent(-1);
    EXPECT_EQ(ruler.StartIndent(), 0);
    ruler.SetStartIndent(text);
    EXPECT_EQ(ruler.StartIndent(), 0) << "at the text's width";
    ruler.SetStartIndent(3);
    EXPECT_EQ(ruler.StartIndent(), 3);
    // The offset counts from the first line, so with a first line at 3 cm, -3.5 would put the
    // other lines half a centimetre into the margin, while -3 puts them exactly on it.
    ruler.SetOffset(-3.5);
    EXPECT_EQ(ruler.Offset(), 0) << "left of the margin";
    ruler.SetOffset(-3);
    EXPECT_EQ(ruler.Offset(), -3);
    // First line and offset together would equal the text's width, which is refused just like a
    // start indent of that width.
    ruler.SetOffset(text - 3);
    EXPECT_EQ(ruler.Offset(), -3);
    ruler.SetRightIndent(text - 3 + 3);
    EXPECT_EQ(ruler.RightIndent(), 0) << "beyond the width less offset and first line";
    ruler.SetRightIndent(2);
    EXPECT_EQ(ruler.RightIndent(), 2);
    // The right indent of 2 cm counts here too: this first line would meet it and leave no room
    // between them.
    ruler.SetStartIndent(text - 2);
    EXPECT_EQ(ruler.StartIndent(), 3);
    // Together with the right margin of 2.5 cm this would use up the whole page, so the old margin
    // stays.
    ruler.SetLeftMargin(ruler.PageWidth() - 2.5);
    EXPECT_EQ(ruler.LeftMargin(), 2.5);

    // The markers stand where the lengths say, from the left margin.
    EXPECT_EQ(ruler.FirstLineSlider()->Position(), 113);
    // The left and block markers stand at first line plus offset, 3 - 3 = 0, and not at the offset
    // itself.
    EXPECT_EQ(ruler.LeftSlider()->Position(), 0);
    EXPECT_EQ(ruler.BlockSlider()->Position(), 0);
    EXPECT_EQ(ruler.RightSlider()->Position(), qRound((text - 2) / 2.54 * 96));
    EXPECT_EQ(ruler.FirstLineSlider()->y(), 0);
    EXPECT_EQ(ruler.LeftSlider()->y(), 12);
    EXPECT_EQ(ruler.BlockSlider()->y(), 19);
}

TEST_F(Ruler96, SwitchingUnitsConvertsEveryLength) {
    // All lengths are simple fractions or multiples of 2.54, so the results in inches are easy to
    // read: 5.08 becomes 2 and 0.635 becomes 0.25.
    ruler.SetLeftMargin(2.54);
    ruler.SetRightMargin(5.08);
    ruler.SetStartIndent(1.27);
    ruler.SetOffset(2.54);
    ruler.SetRightIndent(0.635);
    const double page = ruler.PageWidth();
    ruler.SetUnits(rauInches);
    EXPECT_DOUBLE_EQ(ruler.LeftMargin(), 1);
    EXPECT_DOUBLE_EQ(ruler.RightMargin(), 2);
    EXPECT_DOUBLE_EQ(ruler.StartIndent(), 0.5);
    EXPECT_DOUBLE_EQ(ruler.Offset(), 1);
    EXPECT_DOUBLE_EQ(ruler.RightIndent(), 0.25);
    EXPECT_DOUBLE_EQ(ruler.PageWidth(), page / 2.54);
    EXPECT_NEAR(ruler.TextWidth(), page / 2.54 - 3, 1e-12);
    // The timer's next look at the printer agrees.
    ruler.TimerPass();
    EXPECT_DOUBLE_EQ(ruler.PageWidth(), 4760.0 / 600);
    ruler.SetUnits(rauCentimeters);
    EXPECT_DOUBLE_EQ(ruler.LeftMargin(), 2.54);
    EXPECT_DOUBLE_EQ(ruler.StartIndent(), 1.27);
}

TEST_F(Ruler96, TheFirstLineMarkerSnapsAndReportsItsIndentThenTheOffset) {
    ruler.SetStartIndent(0);
    ruler.SetOffset(1.0);
    const double left = ruler.StartIndent() + ruler.Offset();
    // 2.37 cm along the strip.
    drag(ruler.FirstLineSlider(), 90);
    // The marker snaps to 2.25 cm, which is 85.04 pixels and so 85. The reported value is worked
    // out from that whole pixel, giving about 2.249 and not 2.25.
    EXPECT_EQ(ruler.FirstLineSlider()->Position(), 85);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].name, 'S');
    EXPECT_DOUBLE_EQ(reports[0].value, 85 * 2.54 / 96);
    // As the offset counts from the first line, it has to shrink by what the indent grew, from 1
    // to about -1.249, or the other lines would move along.
    EXPECT_EQ(reports[1].name, 'O');
    // The other lines stay exactly where they were.
    EXPECT_DOUBLE_EQ(reports[0].value + reports[1].value, left);
    EXPECT_DOUBLE_EQ(ruler.StartIndent() + ruler.Offset(), left);
    EXPECT_FALSE(ruler.Dragging());
}

TEST_F(Ruler96, TheBlockKeepsTheDistanceAndReportsOnlyTheFirstLine) {
    ruler.SetStartIndent(1.0);
    ruler.SetOffset(-0.5);
    const int distance = ruler.FirstLineSlider()->Position() - ruler.LeftSlider()->Position();
    // The first line is at 1 cm, pixel 38, and the other lines at 0.5 cm, pixel 19.
    ASSERT_EQ(distance, 19);
    drag(ruler.BlockSlider(), 120);
    EXPECT_EQ(ruler.FirstLineSlider()->Position() - ruler.LeftSlider()->Position(), distance);
    EXPECT_EQ(ruler.BlockSlider()->Position(), ruler.LeftSlider()->Position());
    // Both markers move by the same amount, so the offset between them is unchanged and no 'O' is
    // sent.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, 'S');
    EXPECT_DOUBLE_EQ(reports[0].value, ruler.FirstLineSlider()->Position() * 2.54 / 96);
    EXPECT_DOUBLE_EQ(ruler.Offset(), -0.5);

    // The left marker alone moves the block with it and reports the offset.
    reports.clear();
    drag(ruler.LeftSlider(), 200);
    EXPECT_EQ(ruler.BlockSlider()->Position(), ruler.LeftSlider()->Position());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, 'O');
    // The offset is the left marker's place less the start indent, so adding the indent gives the
    // place back.
    EXPECT_DOUBLE_EQ(ruler.StartIndent() + reports[0].value,
                     ruler.LeftSlider()->Position() * 2.54 / 96);
}

TEST_F(Ruler96, TheRightMarkerReportsTheIndentFromTheRightAndStaysRightOfTheOthers) {
    ruler.SetStartIndent(2.0);
    drag(ruler.RightSlider(), 400);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, 'R');
    const int p = ruler.RightSlider()->Position();
    // The marker's place is measured from the left, the indent from the right end of the text,
    // hence the subtraction.
    EXPECT_DOUBLE_EQ(reports[0].value, ruler.TextWidth() - p * 2.54 / 96);

    // Dragged far to the left it stops a pixel right of the first line.
    reports.clear();
    drag(ruler.RightSlider(), 10);
    // The start indent of 2 cm is at pixel 76, so the marker stops at 77.
    EXPECT_EQ(ruler.RightSlider()->Position(), ruler.FirstLineSlider()->Position() + 1);
    // And it never leaves the page.
    drag(ruler.RightSlider(), 5000);
    EXPECT_EQ(ruler.RightSlider()->Position(), qRound(4760.0 / 600 * 96));
}

TEST_F(Ruler96, AMarkerPressedAndLetGoInPlaceChangesNothing) {
    // This is 1.000125 cm, just off a quarter-centimetre step and off a whole pixel. Snapping it,
    // or reading it back from pixel 38, would change the value, which the exact comparison at the
    // end would show.
    ruler.SetStartIndent(567 / 1440.0 * 2.54);
    const double start = ruler.StartIndent();
    const int place = ruler.FirstLineSlider()->Position();
    // The marker is grabbed 4 pixels in, so this target is the very point where it was pressed.
    drag(ruler.FirstLineSlider(), ruler.FirstLineSlider()->x() + 4);
    EXPECT_EQ(ruler.FirstLineSlider()->Position(), place);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ruler.StartIndent(), start);
}

TEST_F(Ruler96, TheStripCoversThePrintedWidthLessTheMargins) {
    ruler.SetLeftMargin(2.54);
    ruler.SetRightMargin(2.54);
    ruler.SetColor(Qt::gray);
    ruler.SetRulerColor(Qt::white);
    // 762 pixels of page less one inch, 96 pixels, for each margin leaves 570.
    const int strip = qRound(4760.0 / 600 * 96) - 2 * 96;
    ASSERT_EQ(ruler.StripWidth(), strip);
    const QImage image = ruler.grab().toImage();
    // The outline 4 pixels in, from row 2 to the row above the markers'
    // base (the markers lie over it at its ends); the ruler's own colour
    // around it.
    EXPECT_EQ(image.pixelColor(20, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 17), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(4, 10), QColor(Qt::black));
    // The outline belongs to the strip's width: its last column is 573, and column 574 already
    // shows the ruler's colour.
    EXPECT_EQ(image.pixelColor(4 + strip - 1, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(4 + strip, 5), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(3, 10), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(20, 18), QColor(Qt::gray));
    // Inside, the strip's colour, and a tick at the first quarter.
    EXPECT_EQ(image.pixelColor(20, 4), QColor(Qt::white));
    bool tick = false;
    // The first quarter tick is 9 pixels into the strip, which itself starts at 4. The rows
    // between the outline's two lines are searched, so the test does not depend on the tick's
    // exact height.
    for (int y = 3; y < 17; ++y)
        tick = tick || image.pixelColor(4 + 9, y) != QColor(Qt::white);
    EXPECT_TRUE(tick);
}
