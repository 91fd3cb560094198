// The report editor's rules without its window: the size edit, what the
// tool bar shows for the caret, indents between paragraph and ruler, the
// pages printed, and the hex text a report is kept in.
#include "print/ReportEditorRules.h"
#include "print/ReportBridge.h"

#include <gtest/gtest.h>

using namespace report;

TEST(ReportFontSize, TypedTextIsAppliedWithinItsBoundsAndSetsTheSpinButtons) {
    using M = FontSizeInput::Message;
    // The field apply tells whether the size goes to the text, and rewrite whether the edit's own
    // text is replaced. The last two are the states of the spin buttons.
    struct Case {
        const char* text;
        bool apply;
        int size;
        M message;
        bool rewrite;
        bool down;
        bool up;
    };
    // Text that gives no int, such as "abc", nothing or 99999999999, falls back to 8 without a
    // message. A number out of range is clamped with one: 1639 becomes 1638, and -5 becomes 1. "0"
    // is neither applied nor rewritten. "012" is a valid 12 but is still rewritten. At 1 the down
    // button is off, at 1638 the up button.
    const Case cases[] = {
        {"0", false, 0, M::None, false, false, true},
        {"abc", true, 8, M::None, true, true, true},
        {"", true, 8, M::None, true, true, true},
        {"1639", true, 1638, M::Maximum, true, true, false},
        {"99999999999", true, 8, M::None, true, true, true},
        {"-5", true, 1, M::Minimum, true, false, true},
        {"1", true, 1, M::None, false, false, true},
        {"2", true, 2, M::None, false, true, true},
        {"1637", true, 1637, M::None, false, true, true},
        {"1638", true, 1638, M::None, false, true, false},
        {"012", true, 12, M::None, true, true, true},
    };
    for (const Case& c : cases) {
        const FontSizeInput input = FontSizeTyped(QString::fromLatin1(c.text));
        EXPECT_EQ(input.apply, c.apply) << c.text;
        EXPECT_EQ(input.size, c.size) << c.text;
        EXPECT_EQ(input.message, c.message) << c.text;
        EXPECT_EQ(input.rewrite, c.rewrite) << c.text;
        EXPECT_EQ(input.downEnabled, c.down) << c.text;
        EXPECT_EQ(input.upEnabled, c.up) << c.text;
    }
}

TEST(ReportFontSize, SpinButtonsStepWithinTheBoundsAndASumOfZeroChangesNothing) {
    struct Case {
        const char* text;
        int step;
        const char* result; // "" keeps the edit's text
    };
    // "1" stepped down and "-1" stepped up both come to zero and keep the text. "abc" counts as 8,
    // so a step down gives 7. A step up from 1638 changes nothing, while 2000 is brought back to
    // 1638 and -7 to 1.
    const Case cases[] = {
        {"1", -1, ""},   {"0", 1, "1"},       {"12", 1, "13"},  {"12", -1, "11"},
        {"1638", 1, ""}, {"1637", 1, "1638"}, {"abc", -1, "7"}, {"2000", 1, "1638"},
        {"-7", -1, "1"}, {"-1", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontSizeSpun(QString::fromLatin1(c.text), c.step), QString::fromLatin1(c.result))
            << c.text << " " << c.step;
    // Sizes are shown as whole numbers, rounded to the nearest with a half going up: 10.5 gives 11
    // and 9.25 gives 9.
    EXPECT_EQ(FontSizeShown(10), "10");
    EXPECT_EQ(FontSizeShown(10.5), "11");
    EXPECT_EQ(FontSizeShown(9.25), "9");
}

TEST(ReportToolBar, TheCaretsFormatIsShownAndASelectionChangesNothing) {
    // These values differ from the caret's, so one carried over by mistake would show up in the
    // checks.
    ToolState before;
    before.bold = true;
    before.alignment = taCenter;
    before.bullets = true;
    before.startIndent = 5;
    before.fontSize = "20";
    before.fontName = "Old";

    SelectionFormat caret;
    caret.style = {fsItalic, fsUnderline};
    caret.alignment = taRight;
    caret.startIndentTwips = 567;
    caret.offsetTwips = -283;
    caret.rightIndentTwips = 1440;
    caret.size = 10.5;
    caret.fontName = "Liberation Sans";
    const ToolState shown = ToolStateAfter(caret, before, false);
    EXPECT_FALSE(shown.bold);
    EXPECT_TRUE(shown.italic);
    EXPECT_TRUE(shown.underline);
    EXPECT_EQ(shown.alignment, taRight);
    EXPECT_FALSE(shown.bullets);
    // There are 1440 twips to an inch and 2.54 cm to an inch, so 567 twips come to about 1.0001
    // cm. The right indent of 1440 twips is 2.54 in centimetres and 1.0 in inches.
    EXPECT_DOUBLE_EQ(shown.startIndent, 567 / 1440.0 * 2.54);
    EXPECT_DOUBLE_EQ(shown.offset, -283 / 1440.0 * 2.54);
    EXPECT_DOUBLE_EQ(shown.rightIndent, 2.54);
    EXPECT_EQ(shown.fontSize, "11");
    EXPECT_EQ(shown.fontName, "Liberation Sans");
    EXPECT_DOUBLE_EQ(ToolStateAfter(caret, before, true).rightIndent, 1.0) << "inches";

    SelectionFormat justified = caret;
    // Justified text does not change the alignment shown: the earlier taCenter stays, though the
    // caret's other values would still apply.
    justified.alignment = taJustify;
    EXPECT_EQ(ToolStateAfter(justified, before, false).alignment, taCenter);

    SelectionFormat selected = caret;
    // With a selection the earlier state comes back whole, compared here as one value, although
    // the format passed in differs from it.
    selected.hasSelection = true;
    EXPECT_EQ(ToolStateAfter(selected, before, false), before);
}

TEST(ReportIndents, TwipsGoToTheRulerAndBackWithoutDrift) {
    // Odd values such as 7 and 283 do not come out even in centimetres, and -283 covers a negative
    // indent. If converting back cut off the fraction instead of rounding, a twip could be lost on
    // each pass, and ten passes would make that plain.
    const int twips[] = {0, 1, 7, 15, 283, 284, 567, 720, 1134, 1276, 1440, 5669, 31680, -283};
    for (const bool inches : {false, true}) {
        for (const int t : twips) {
            double units = TwipsToUnits(t, inches);
            int back = t;
            // Round and round again: shown on the ruler, written back, read.
            for (int i = 0; i < 10; ++i) {
                back = UnitsToTwips(units, inches);
                units = TwipsToUnits(back, inches);
            }
            EXPECT_EQ(back, t) << t << (inches ? " in" : " cm");
        }
    }
    EXPECT_EQ(UnitsToTwips(2.54, false), 1440);
    EXPECT_EQ(UnitsToTwips(1, true), 1440);
    // At 96 pixels to the inch, pixel 85 lies at 85 / 96 * 1440 = 1275 twips. The expression
    // passes through centimetres, so its result may miss 1275 by a hair and has to be rounded.
    EXPECT_EQ(UnitsToTwips(85 * 2.54 / 96, false), 1275) << "a marker at pixel 85";
}

TEST(ReportPrinting, TheChosenPagesOfThePagesCountedAfterTheDialog) {
    using R = PrintRangeChoice::Range;
    struct Case {
        R range;
        int from;
        int to;
        int pages;
        PagesToPrint printed;
    };
    // The expected pair is the first page and the number of pages. Of 5 pages, 4 to 9 is cut at
    // the end and gives 5 - 4 + 1 = 2 pages, and 6 to 7 gives none. A reversed range, 3 to 1,
    // prints page 3 alone. Selection prints all the pages, and a report of no pages gives a count
    // of 0.
    const Case cases[] = {
        {R::AllPages, 0, 0, 5, {1, 5}},  {R::PageRange, 2, 3, 5, {2, 2}},
        {R::PageRange, 5, 5, 5, {5, 1}}, {R::PageRange, 4, 9, 5, {4, 2}},
        {R::PageRange, 6, 7, 5, {6, 0}}, {R::PageRange, 3, 1, 5, {3, 1}},
        {R::Selection, 0, 0, 3, {1, 3}}, {R::AllPages, 0, 0, 0, {1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagesFor(PrintRangeChoice{c.range, c.from, c.to}, c.pages), c.printed)
            << c.from << ".." << c.to << " of " << c.pages;
}

TEST(ReportHex, StoredHexIsReadUpToItsEndAndWrittenUpperCase) {
    struct Case {
        const char* hex;
        QByteArray rtf;
    };
    // Reading goes pair by pair and ends at a 00 or FF byte, at a lone last digit, or at a pair
    // that is not hex. In "7B5C7G" the pairs 7B and 5C are kept and 7G ends the report.
    const Case cases[] = {
        {"7B5C727466317D", "{\\rtf1}"},
        {"7b5c727466317d", "{\\rtf1}"},
        {"7B5C727466317D0", "{\\rtf1}"},        // a last lone digit
        {"7B5C727466317D00414243", "{\\rtf1}"}, // padding after the report
        {"7B5C727466317DFF41", "{\\rtf1}"},
        {"7B5C7G", "{\\"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfOfHex(QString::fromLatin1(c.hex)), c.rtf) << c.hex;
    // An escape is stored as the characters it is written with: \'b3 becomes 5C 27 62 33, not the
    // single byte B3. The line end is kept as 0D 0A.
    EXPECT_EQ(HexOfRtf("{\\'b3}\r\n"), "7B5C2762337D0D0A");
}

TEST(ReportHex, AnEditIsStoredOnlyWhenItChangedTheBytes) {
    const QString stored = QStringLiteral("7B5C727466317D");
    // Unless the editor was modified, the bytes are not even a reason to store: these differ from
    // the stored ones, and still nothing is returned.
    EXPECT_FALSE(EditedReportHex(stored, false, "{\\rtf1 x}"));
    EXPECT_FALSE(EditedReportHex(stored, true, "{\\rtf1}")) << "modified, saved alike";
    EXPECT_EQ(EditedReportHex(stored, true, "{\\rtf1 x}"), QStringLiteral("7B5C7274663120787D"));
    // A document with no stored report has nothing to match, so even an empty RTF group counts as
    // a change.
    EXPECT_EQ(EditedReportHex(QString(), true, "{}"), QStringLiteral("7B7D"));
}
