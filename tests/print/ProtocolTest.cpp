#include "PrintTestSupport.h"

#include "core/MessageTable.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tprintpreview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The protocol on one device: counted, then every page drawn into a display
// list (a preview of the last page lays out all of them).
struct ProtocolRun {
    PageDevice& device;
    TPrintPreview engine;
    ProtocolPrinter printer;
    DisplayList list;
    int pages = 0;

    ProtocolRun(PageDevice& d, const TStringList& messages = DefaultMessages())
        : device(d), engine(d, nullptr, false), printer(messages) {
        engine.setFontFamilies({QStringLiteral("Liberation Sans")});
        printer.attachTo(engine);
    }
    void run(const MeasurementDocument& doc) {
        printer.setDocument(&doc);
        list.clear();
        pages = engine.CountPages();
        engine.setDisplayList(&list);
        engine.Print(true, pages, 1);
        engine.setDisplayList(nullptr);
    }
    QList<TextOp> texts(int page) const { return textsOf(list.page(page)); }
};

// The default no-printer sheet at 96 dpi.
struct ScreenSheet : FakePageDevice {
    ScreenSheet() { printers = 0; }
};

} // namespace

TEST(ProtocolFrame, TheHeaderIsCentredAndAsHighAsGapLargeLineGap) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    WinRect rect{590, 590, 4371, 6425};
    const int g = c.canvas.textHeight() / 8;
    c.canvas.setFontSize(9);
    c.canvas.setBold(true);
    const int h = c.canvas.textHeight();
    const int w = c.canvas.textWidth("PROTOKÓŁ BADANIA KONTROLNEGO");
    c.canvas.setFontSize(8);
    c.canvas.setBold(false);

    WinRect measured = rect;
    printer.PrintPageHeader(c.canvas, measured, false);
    EXPECT_TRUE(c.list.lines().isEmpty());
    printer.PrintPageHeader(c.canvas, rect, true);
    EXPECT_EQ(rect, measured);
    EXPECT_EQ(rect.top, 590 + g + h + g);
    EXPECT_EQ(c.list.lines().first(), QStringLiteral("T %1 %2 75 b PROTOKÓŁ BADANIA KONTROLNEGO")
                                          .arg(590 + (4371 - 590 - w) / 2)
                                          .arg(590 + g));
    // Left, right and top sides; open at the bottom.
    EXPECT_TRUE(c.list.lines().contains(QStringLiteral("R 590 590 3782 1")));
    EXPECT_TRUE(c.list.lines().contains(QStringLiteral("R 4371 590 1 %1").arg(g + h + g)));
    EXPECT_EQ(c.canvas.fontSize(), 8);
    EXPECT_FALSE(c.canvas.font().bold);
}

TEST(ProtocolFrame, TheFooterReservesTheSameHeightDrawnOrNotWithTheLegendOnPage1Only) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    const WinRect page{590, 590, 4371, 6425};
    const int lh = c.canvas.textHeight() + 1;
    const int g = lh / 8;
    c.canvas.setFontSize(6);
    const int legend = ProtocolPrinter::DrawTextBox(c.canvas, printer.Text("STOPKA3"), page, false);
    c.canvas.setFontSize(8);
    ASSERT_GT(legend, 2 * c.canvas.textHeight()) << "the legend wraps at this width";

    struct Case {
        int page, count, reserve;
        QString number;
    };
    for (const Case& k : {Case{1, 0, legend + lh + 2 * g, ""}, Case{2, 3, lh + 2 * g, "strona 2/3"},
                          Case{3, 3, lh + 2 * g, "strona 3/3 koniec wydruku"},
                          Case{1, 1, legend + lh + 2 * g, "strona 1/1 koniec wydruku"}}) {
        c.list.clear();
        WinRect measured = page;
        printer.PrintPageFooter(c.canvas, measured, false, k.page, k.count);
        WinRect drawn = page;
        printer.PrintPageFooter(c.canvas, drawn, k.count != 0, k.page, k.count);
        EXPECT_EQ(measured, drawn);
        EXPECT_EQ(page.bottom - drawn.bottom, k.reserve) << k.page << "/" << k.count;
        const QList<TextOp> texts = textsOf(c.list.lines());
        if (k.count == 0) {
            EXPECT_TRUE(texts.isEmpty()) << "nothing drawn while counting";
            continue;
        }
        const TextOp* number = findText(texts, k.number);
        ASSERT_NE(number, nullptr) << k.number.toStdString();
        // Right-aligned on the bottom line of the free area.
        EXPECT_EQ(number->x + c.canvas.textWidth(k.number) + 1, page.right);
        const int bottom = k.page == 1 ? page.bottom - legend : page.bottom;
        EXPECT_EQ(number->y, bottom - lh);
        const TextOp* mark = findText(texts, "# - dane wprowadzone ręcznie");
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->px, 50);
        EXPECT_EQ(mark->x, page.left);
        EXPECT_EQ(texts.first().text.startsWith("Opis monitorów diagnostycznych:"), k.page == 1);
        // The line across the page above the footer's texts.
        EXPECT_TRUE(
            c.list.lines().contains(QStringLiteral("R 590 %1 3782 1").arg(bottom - lh - g)));
    }
}

TEST(ProtocolFrame, ATextBoxAddsItsGapAboveItsLinesAndBreaksAtEscapedLineBreaks) {
    Canvas600 c;
    const int h = c.canvas.textHeight();
    const WinRect r{100, 1000, 3000, 1001};
    EXPECT_EQ(ProtocolPrinter::DrawTextBox(c.canvas, "alfa\\nbeta", r, false), h / 8 + 2 * h);
    EXPECT_EQ(ProtocolPrinter::DrawTextBox(c.canvas, "alfa\\nbeta", r, true), h / 8 + 2 * h);
    const QList<TextOp> texts = textsOf(c.list.lines());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].y, 1000 + h / 8);
    EXPECT_EQ(texts[1].y, 1000 + h / 8 + h);
    EXPECT_EQ(ProtocolPrinter::BlankLine(c.canvas, r, false), h / 8 + h);
}

TEST(ProtocolFrame, EnumeratedValuesAndDottedFillers) {
    ProtocolPrinter printer(DefaultMessages());
    EXPECT_EQ(printer.EnumText("MILSTATUS", "1", {"0", "1", "2"}),
              MessageText(DefaultMessages(), "MILSTATUS1"));
    EXPECT_EQ(printer.EnumText("MILSTATUS", "7", {"0", "1", "2"}), "7");
    Canvas600 c;
    const int w = c.canvas.textWidth("............");
    EXPECT_EQ(ProtocolPrinter::DottedFiller(c.canvas, w), ".........");
    EXPECT_EQ(ProtocolPrinter::DottedFiller(c.canvas, w + 1), "............");
    EXPECT_EQ(ProtocolPrinter::DottedFiller(c.canvas, 0), "");
}

TEST(ProtocolBlocks, ABlockIsPlacedWhenItFitsExactlyAndMovedWhenOnePixelIsMissing) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    const MeasurementDocument doc = LoadFixture("vehicle.zqd");
    printer.setDocument(&doc);
    WinRect probe{590, 0, 4371, 6425};
    int block = 2;
    printer.PrintBlock(c.canvas, block, probe, false);
    const int height = probe.top;
    ASSERT_GT(height, 0);

    WinRect tight{590, 1000, 4371, 1000 + height - 1};
    c.canvas.flow().pageTop = 0; // the page holds something already
    const WinRect before = tight;
    EXPECT_FALSE(printer.PrintNextBlock(c.canvas, block, tight, true));
    EXPECT_EQ(tight, before);
    EXPECT_EQ(block, 2);
    EXPECT_TRUE(c.list.lines().isEmpty());

    WinRect exact{590, 1000, 4371, 1000 + height};
    EXPECT_TRUE(printer.PrintNextBlock(c.canvas, block, exact, true));
    EXPECT_EQ(exact.top, 1000 + height);
    EXPECT_FALSE(c.list.lines().isEmpty());
}

TEST(ProtocolBlocks, TheDispatcherKnowsTenBlocksEachMeasuredAsItIsDrawn) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    const MeasurementDocument vehicle = LoadFixture("vehicle.zqd");
    printer.setDocument(&vehicle);
    for (int n : {0, 11, -1}) {
        int block = n;
        WinRect r{590, 590, 4371, 6425};
        printer.PrintBlock(c.canvas, block, r, true);
        EXPECT_EQ(block, 0) << n;
        EXPECT_EQ(r.top, 590);
    }
    // Without test results the OBD test (4) and the lamp check (7) have
    // nothing to print; every other block always has.
    for (int n = 1; n <= 10; ++n) {
        int block = n;
        WinRect r{590, 590, 4371, 6425};
        EXPECT_TRUE(printer.PrintNextBlock(c.canvas, block, r, false)) << n;
        EXPECT_EQ(block, n);
        EXPECT_EQ(r.top > 590, n != 4 && n != 7) << n;
    }
    // With every key, every block; measured and drawn alike, the font as
    // it was when each one returns.
    const MeasurementDocument pass = LoadFixture("pass.zqd");
    printer.setDocument(&pass);
    for (int n = 1; n <= 10; ++n) {
        WinRect measured{590, 0, 4371, 6425};
        int block = n;
        printer.PrintBlock(c.canvas, block, measured, false);
        c.list.clear();
        WinRect drawn{590, 590, 4371, 6425};
        printer.PrintBlock(c.canvas, block, drawn, true);
        EXPECT_GT(measured.top, 0) << n;
        EXPECT_EQ(drawn.top - 590, measured.top) << n;
        EXPECT_FALSE(c.list.lines().isEmpty()) << n;
        const CanvasFont& f = c.canvas.font();
        EXPECT_TRUE(f.size == 8 && !f.bold && !f.italic && !f.underline && !f.strikeOut) << n;
    }
}

TEST(ProtocolBlocks, Block1ShowsDateTimeAndStampOrNothing) {
    ScreenSheet device;
    ProtocolRun run(device);
    const int ppi = 96;
    const WinRect page = run.engine.PageRect();
    ReferencePicture reference(96, 96, 793, 1122);
    PrintCanvas canvas(nullptr, &reference, 96, QStringLiteral("Arial"));

    // The texts of the page's blocks in the order they were drawn (the
    // footer comes before them, in its small size or as the page number).
    const auto body = [&run](int page) {
        QList<TextOp> out;
        for (const TextOp& t : run.texts(page))
            if (t.px != 8 && !t.text.startsWith("strona "))
                out << t;
        return out;
    };

    // Nothing to show (blanks only): block 2 follows the header at once.
    run.run(DocumentOfLines(
        {"[PROPERTIES]", "P_DATE=  ", "P_TIME=", "[OWNER]", "O_SEAL=\\n ", "[DATA]", "TYPE=8"}));
    QList<TextOp> texts = body(1);
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0].text, "PROTOKÓŁ BADANIA KONTROLNEGO");
    EXPECT_EQ(texts[1].text, "DANE IDENTYFIKACYJNE POJAZDU:");

    // The date alone (trimmed): one line ending at the right inset, then block 2.
    run.run(LoadFixture("date-only.zqd"));
    texts = body(1);
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[1].text, "Data: 2024-03-15");
    EXPECT_EQ(texts[1].style, "-");
    EXPECT_EQ(texts[1].x + canvas.textWidth(texts[1].text), page.right - ppi / 3);
    EXPECT_EQ(texts[2].text, "DANE IDENTYFIKACYJNE POJAZDU:");

    // A two-line stamp: two bold lines at the left inset, the date and time
    // at the right.
    run.run(LoadFixture("vehicle.zqd"));
    texts = run.texts(1);
    const TextOp* first = findText(texts, "Stacja Kontroli Pojazdów ŻÓŁW");
    const TextOp* second = findText(texts, "ul. Łąkowa 5, 80-001 Gdańsk");
    const TextOp* time = findText(texts, "Godzina: 10:42:07");
    const TextOp* date = findText(texts, "Data: 2024-03-15");
    ASSERT_TRUE(first && second && time && date);
    EXPECT_EQ(first->style, "b");
    EXPECT_EQ(first->x, page.left + ppi / 3);
    EXPECT_EQ(second->x, first->x);
    EXPECT_EQ(date->x, time->x) << "date and time start at one edge";
    EXPECT_EQ(time->x + canvas.textWidth(time->text), page.right - ppi / 3)
        << "the longer of the two ends at the inset";
    // Each text box its own gap above it.
    const int h = canvas.textHeight();
    EXPECT_EQ(time->y, date->y + h + h / 8);
    canvas.setBold(true);
    EXPECT_EQ(first->y - date->y, canvas.textHeight() / 8 - h / 8);
    EXPECT_EQ(second->y, first->y + canvas.textHeight()) << "one text box, two lines";
}

TEST(ProtocolBlocks, Block1StampAloneRunsBetweenTheInsetsOverTheWholeWidth) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    const int inset = 600 / 3;
    const WinRect page{590, 590, 4371, 6425};
    // A stamp one word wider than the inset width wraps there and not before.
    QString words;
    c.canvas.setBold(true);
    while (c.canvas.textWidth(words + " słowo") <= page.width() - 2 * inset)
        words += " słowo";
    words = words.trimmed();
    const MeasurementDocument doc =
        DocumentOfLines({"[OWNER]", "O_SEAL=" + words + " koniec", "[DATA]", "TYPE=8"});
    c.canvas.setBold(false);
    printer.setDocument(&doc);
    WinRect r = page;
    printer.PrintSectionStamp(c.canvas, 1, r, true);
    const QList<TextOp> texts = textsOf(c.list.lines());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].text, words);
    EXPECT_EQ(texts[1].text, "koniec");
    EXPECT_EQ(texts[0].x, page.left + inset);
    // Two lines and their gap, then the gap of "H".
    const int h = c.canvas.textHeight();
    EXPECT_EQ(r.top, page.top + h / 8 + 2 * h + h / 8);
}

TEST(ProtocolBlocks, Block2MarksEveryLabelAndTheVinOnlyWhenEnteredByHand) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    const WinRect page{590, 590, 4371, 6425};
    struct Case {
        QString vinhash;
        int marks;
    };
    for (const Case& k : {Case{"1", 6}, Case{"0", 5}, Case{"x", 5}, Case{"", 5}, Case{"-3", 6}}) {
        c.list.clear();
        // All values empty: title, blank line and the six labels all the same.
        const MeasurementDocument doc = DocumentOfLines({"[PROPERTIES]", "P_VINHASH=" + k.vinhash});
        printer.setDocument(&doc);
        WinRect r = page;
        printer.PrintSectionVehicle(c.canvas, 2, r, true);
        const QList<TextOp> texts = textsOf(c.list.lines());
        int marks = 0;
        for (const TextOp& t : texts)
            marks += t.text == "#";
        EXPECT_EQ(marks, k.marks) << k.vinhash.toStdString();
        QStringList labels;
        for (const TextOp& t : texts)
            if (t.text.endsWith(':'))
                labels << t.text;
        EXPECT_EQ(labels, QStringList({"DANE IDENTYFIKACYJNE POJAZDU:", "Nr rejestracyjny pojazdu:",
                                       "Przebieg:", "Nazwa producenta pojazdu:",
                                       "Typ i model pojazdu:", "Nr silnika:", "Nr nadwozia VIN:"}));
        // Each "#" follows its label's colon, in the small size, its cell a
        // small gap below the row's top.
        const int baseGap = c.canvas.textHeight() / 8;
        c.canvas.setFontSize(6);
        const int smallGap = c.canvas.textHeight() / 8;
        c.canvas.setFontSize(8);
        for (const TextOp& t : texts) {
            if (t.text != "#")
                continue;
            EXPECT_EQ(t.px, 50);
            bool follows = false;
            for (const TextOp& label : texts)
                follows |= label.text.endsWith(':') &&
                           t.x == label.x + c.canvas.textWidth(label.text) &&
                           t.y == label.y - baseGap + smallGap;
            EXPECT_TRUE(follows) << t.x << "," << t.y;
        }
        const TextOp* vin = findText(texts, "Nr nadwozia VIN:");
        bool vinMarked = false;
        for (const TextOp& t : texts)
            vinMarked |= t.text == "#" && t.x == vin->x + c.canvas.textWidth(vin->text);
        EXPECT_EQ(vinMarked, k.marks == 6);
    }
}

TEST(ProtocolBlocks, Block2WrapsALongModelInItsColumnAndEndsBelowTheTallerColumn) {
    Canvas600 c;
    ProtocolPrinter printer(DefaultMessages());
    const WinRect page{590, 590, 4371, 6425};
    const MeasurementDocument doc = LoadFixture("long-model.zqd");
    printer.setDocument(&doc);
    WinRect r = page;
    printer.PrintSectionVehicle(c.canvas, 2, r, true);
    const QList<TextOp> texts = textsOf(c.list.lines());
    const int half = page.width() / 2;
    const TextOp* model = findText(texts, "Typ i model pojazdu:");
    const TextOp* engine = findText(texts, "Nr silnika:");
    const TextOp* mileage = findText(texts, "Przebieg:");
    const TextOp* registration = findText(texts, "Nr rejestracyjny pojazdu:");
    ASSERT_TRUE(model && engine && mileage && registration);
    EXPECT_EQ(model->x, page.left + half + c.canvas.textHeight() / 8);
    // The value's lines, all bold, all starting at one edge inside the column.
    QList<TextOp> valueLines;
    for (const TextOp& t : texts)
        if (t.style == "b" && t.x > model->x && t.y >= model->y && t.y < engine->y)
            valueLines << t;
    ASSERT_GE(valueLines.size(), 2);
    for (const TextOp& t : valueLines) {
        EXPECT_EQ(t.x, valueLines.first().x);
        c.canvas.setBold(true);
        EXPECT_LE(t.x + c.canvas.textWidth(t.text), page.right);
        c.canvas.setBold(false);
    }
    // The left column is not pushed down by the right one.
    EXPECT_EQ(mileage->y - registration->y, c.canvas.textHeight() + c.canvas.textHeight() / 8);
    const int h = c.canvas.textHeight();
    EXPECT_EQ(r.top, valueLines.last().y + h + 2 * (h + h / 8));
}

TEST(ProtocolBlocks, Block3IsAsHighAsGapAndTwoLinesWhateverItsText) {
    Canvas600 c;
    TStringList messages = DefaultMessages();
    ProtocolPrinter printer(messages);
    c.canvas.setBold(true);
    const int h = c.canvas.textHeight();
    c.canvas.setBold(false);
    const WinRect page{590, 590, 4371, 6425};
    for (const QString& text : {QStringLiteral("BADANIE FUNKCJONALNE OBD:"),
                                QStringLiteral("BARDZO DŁUGI NAGŁÓWEK ").repeated(20)}) {
        messages.setValue(QStringLiteral("SEKCJA3"), text);
        c.list.clear();
        WinRect r = page;
        printer.PrintSectionObdHeading(c.canvas, 3, r, true);
        EXPECT_EQ(r.top, page.top + h / 8 + 2 * h);
        const QList<TextOp> texts = textsOf(c.list.lines());
        ASSERT_EQ(texts.size(), 1) << "never wrapped";
        EXPECT_EQ(texts[0].x, page.left + h / 8);
        EXPECT_EQ(texts[0].style, "b");
    }
}

// The preview lays out the page it shows alone, starting it where the whole
// run started it; the page comes out as the whole run lays it out, also for
// a block that runs over several pages, on the screen's sheet and on a
// printer's. On another sheet the pages break anew, and so does the page
// shown.
TEST(ProtocolPreview, APageLaidOutAloneIsThePageTheWholeRunLaysOut) {
    ScreenSheet screen;
    FakePageDevice printer;
    printer.setSheet(8.27, 11.69, 600, 600);
    struct Page {
        QStringList lines;
        QByteArray picture;
        int pagesDrawn = 0;
    };
    const auto laidOut = [](ProtocolRun& r, int page, bool alone) {
        r.list.clear();
        r.engine.setDisplayList(&r.list);
        if (alone)
            r.engine.PreviewPage(page);
        else
            r.engine.Print(true, page, 1);
        r.engine.setDisplayList(nullptr);
        return Page{r.list.page(page), PictureBytes(*r.engine.PageMetafile),
                    static_cast<int>(r.list.lines().filter(QRegularExpression("^page ")).size())};
    };
    for (PageDevice* device :
         {static_cast<PageDevice*>(&screen), static_cast<PageDevice*>(&printer)}) {
        for (const char* fixture : {"long-stamp.zqd", "codes60.zqd", "pass.zqd"}) {
            SCOPED_TRACE(fixture);
            const MeasurementDocument doc = LoadFixture(fixture);
            ProtocolRun r(*device);
            r.printer.setDocument(&doc);
            const int pages = r.engine.CountPages();
            ASSERT_GE(pages, 1);
            QList<Page> whole;
            for (int p = 1; p <= pages; ++p) {
                whole << laidOut(r, p, false);
                EXPECT_EQ(whole.last().pagesDrawn, p);
            }
            // Back and forth between the ends, as the user pages; only
            // counted in between.
            r.engine.CountPages();
            for (int i = 0; i < pages; ++i) {
                const int p = i % 2 == 0 ? 1 + i / 2 : pages - i / 2;
                const Page alone = laidOut(r, p, true);
                EXPECT_EQ(alone.pagesDrawn, 1) << "page " << p << " alone";
                EXPECT_FALSE(alone.lines.isEmpty());
                EXPECT_EQ(alone.lines, whole[p - 1].lines) << "page " << p;
                EXPECT_EQ(alone.picture, whole[p - 1].picture) << "page " << p;
            }
        }
    }

    // Narrower margins: the stamp's lines fall on other pages than those
    // counted before.
    const MeasurementDocument doc = LoadFixture("long-stamp.zqd");
    ProtocolRun r(screen);
    r.printer.setDocument(&doc);
    ASSERT_GE(r.engine.CountPages(), 3);
    r.engine.SetMargin(2, 6.0);
    const Page alone = laidOut(r, 2, true);
    const Page whole = laidOut(r, 2, false);
    EXPECT_EQ(alone.lines, whole.lines);
    EXPECT_EQ(alone.picture, whole.picture);
}

// The blocks are laid out once from the count on and drawn again from what
// they drew; a document changed and counted again is laid out anew.
TEST(ProtocolPreview, ADocumentChangedAndCountedAgainIsShownAsChanged) {
    ScreenSheet screen;
    MeasurementDocument doc = LoadFixture("pass.zqd");
    ProtocolRun r(screen);
    r.run(doc);
    ASSERT_TRUE(r.list.page(1).join('\n').contains("EL 52"));

    doc.setValue("P_REGISTRATION", "WX 90210");
    doc.setValue("P_CAR", "Syrena 105");
    r.run(doc);
    ProtocolRun fresh(screen);
    fresh.run(doc);
    const QString shown = r.list.page(1).join('\n');
    EXPECT_TRUE(shown.contains("WX 90210"));
    EXPECT_FALSE(shown.contains("EL 52"));
    EXPECT_EQ(r.list.lines(), fresh.list.lines());

    r.list.clear();
    r.engine.setDisplayList(&r.list);
    r.engine.PreviewPage(1);
    EXPECT_EQ(r.list.page(1), fresh.list.page(1)) << "a page of the preview";
}

// What the blocks drew may be let go once the pages are shown (it holds
// copies of the document's texts): a page previewed after that lays its
// blocks out again and is the page it was, in its lines and its picture.
TEST(ProtocolPreview, APageShownAfterTheBlockDrawingsWereLetGoIsTheSamePage) {
    ScreenSheet screen;
    for (const char* fixture : {"long-stamp.zqd", "codes60.zqd"}) {
        SCOPED_TRACE(fixture);
        const MeasurementDocument doc = LoadFixture(fixture);
        ProtocolRun r(screen);
        r.printer.setDocument(&doc);
        const int pages = r.engine.CountPages();
        ASSERT_GE(pages, 2);
        QList<QStringList> lines;
        QList<QByteArray> pictures;
        for (int p = 1; p <= pages; ++p) {
            r.list.clear();
            r.engine.setDisplayList(&r.list);
            EXPECT_EQ(r.engine.PreviewPage(p), p);
            lines << r.list.page(p);
            pictures << PictureBytes(*r.engine.PageMetafile);
        }
        for (int p = pages; p >= 1; --p) {
            r.engine.ReleaseBlockDrawings();
            r.list.clear();
            r.engine.setDisplayList(&r.list);
            EXPECT_EQ(r.engine.PreviewPage(p), p);
            EXPECT_FALSE(r.list.page(p).isEmpty()) << "page " << p;
            EXPECT_EQ(r.list.page(p), lines[p - 1]) << "page " << p;
            EXPECT_EQ(PictureBytes(*r.engine.PageMetafile), pictures[p - 1]) << "page " << p;
        }
        r.engine.setDisplayList(nullptr);
    }
}

// The preview shows each page as the printer gets it: the same texts in
// the same font at the same places, and the same frames.
TEST(ProtocolPreview, EachPageShownIsThePagePrinted) {
    FakePageDevice printer;
    printer.setSheet(8.27, 11.69, 300, 300);
    const MeasurementDocument doc = LoadFixture("codes60.zqd");
    ProtocolRun r(printer);
    r.printer.setDocument(&doc);
    const int pages = r.engine.CountPages();
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(r.engine.PreviewPage(page), page);
        printer.pages.clear();
        ASSERT_EQ(r.engine.Print(false, page, 1), page);
        ASSERT_EQ(printer.pages.size(), 1u);
        const QList<DrawnText> shown = TextsDrawn(*r.engine.PageMetafile);
        const QList<DrawnText> printed = TextsDrawn(*printer.pages[0]);
        ASSERT_GT(shown.size(), 10);
        ASSERT_EQ(shown.size(), printed.size());
        // The sheet is recorded by Qt, which places a text played back by
        // its cell's top, measured again: under a pixel from the baseline.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(shown[i].text.toStdString());
            EXPECT_EQ(shown[i].text, printed[i].text);
            EXPECT_EQ(shown[i].family, printed[i].family);
            EXPECT_EQ(shown[i].left, printed[i].left);
            EXPECT_NEAR(shown[i].baseline, printed[i].baseline, 0.5);
        }
        const QList<QLineF> lines = LinesDrawn(*r.engine.PageMetafile);
        EXPECT_GT(lines.size(), 10);
        EXPECT_EQ(lines, LinesDrawn(*printer.pages[0]));
    }
}

// What a run measures on is kept from run to run: a printer of another
// resolution chosen in between has the protocol laid out for its own, as an
// engine made for it lays it out.
TEST(ProtocolPreview, AnotherResolutionChosenBetweenRunsLaysThePagesOutForIt) {
    const MeasurementDocument doc = LoadFixture("codes60.zqd");
    FakePageDevice device;
    device.setSheet(8.27, 11.69, 150, 150);
    ProtocolRun r(device);
    r.run(doc);
    const QStringList at150 = r.list.lines();
    for (const auto& [dpiX, dpiY] :
         {std::pair{600, 600}, std::pair{300, 600}, std::pair{150, 150}}) {
        SCOPED_TRACE(dpiY);
        device.setSheet(8.27, 11.69, dpiX, dpiY);
        r.run(doc);
        ProtocolRun fresh(device);
        fresh.run(doc);
        EXPECT_EQ(r.pages, fresh.pages);
        EXPECT_EQ(r.list.lines(), fresh.list.lines());
        EXPECT_EQ(PictureBytes(*r.engine.PageMetafile), PictureBytes(*fresh.engine.PageMetafile));
        if (dpiY != 150) {
            EXPECT_NE(r.list.lines(), at150);
        }
    }
}

// Printing a page or a range of a long protocol, as the preview's print
// button and the print dialog do: only the pages printed are drawn (the
// range starts where the count began it, or the pages before are laid out
// for where it begins), and each comes out on paper pixel for pixel, and
// operation for operation, as printing the whole protocol puts it there.
TEST(ProtocolPrinting, APageOrARangeIsDrawnAloneAndAsTheWholeProtocolPrintsIt) {
    FakePageDevice device;
    device.setSheet(8.27, 11.69, 150, 150);
    const MeasurementDocument doc = LoadFixture("codes400.zqd");
    ProtocolRun r(device);
    r.printer.setDocument(&doc);
    const int pages = r.engine.CountPages();
    ASSERT_GE(pages, 6);

    // Each sheet of the job played at the printer's resolution.
    const auto sheetImage = [&device](const QPicture& picture) {
        QImage image(device.sheet.printableWidth, device.sheet.printableHeight,
                     QImage::Format_RGB32);
        const int dotsPerMeter = qRound(150 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
        painter.end();
        return image;
    };
    struct Printed {
        int drawn = 0; // pages that reached the display list
        QList<QStringList> lines;
        QList<QImage> sheets;
    };
    // fromPage1: the page loop itself, which lays out every page before
    // the range; else as the program prints, from where the range began
    // when the pages were counted.
    const auto print = [&](int first, int count, bool fromPage1 = false) {
        device.pages.clear();
        r.list.clear();
        r.engine.setDisplayList(&r.list);
        EXPECT_EQ(fromPage1 ? r.engine.PrintPages(false, first, count, pages)
                            : r.engine.Print(false, first, count),
                  first + count - 1);
        r.engine.setDisplayList(nullptr);
        EXPECT_FALSE(r.engine.LastPrintFailed());
        Printed out;
        out.drawn = static_cast<int>(r.list.lines().filter(QRegularExpression("^page ")).size());
        for (int p = first; p < first + count; ++p)
            out.lines << r.list.page(p);
        for (const auto& sheet : device.pages)
            out.sheets << sheetImage(*sheet);
        return out;
    };

    const Printed whole = print(1, pages);
    ASSERT_EQ(whole.drawn, pages);
    ASSERT_EQ(whole.sheets.size(), pages);
    const QImage blank = sheetImage(QPicture());
    struct Range {
        int first;
        int count;
    };
    for (const Range range :
         {Range{pages / 2 - 1, 3}, Range{pages, 1}, Range{pages - 1, 2}, Range{1, 1}}) {
        SCOPED_TRACE(QStringLiteral("pages %1 to %2")
                         .arg(range.first)
                         .arg(range.first + range.count - 1)
                         .toStdString());
        for (const bool fromPage1 : {false, true}) {
            SCOPED_TRACE(fromPage1 ? "from page 1" : "from where the range began");
            const Printed part = print(range.first, range.count, fromPage1);
            EXPECT_EQ(part.drawn, range.count) << "only the pages printed are drawn";
            ASSERT_EQ(part.sheets.size(), range.count);
            for (int i = 0; i < range.count; ++i) {
                const int p = range.first + i;
                EXPECT_FALSE(part.lines[i].isEmpty()) << "page " << p;
                EXPECT_EQ(part.lines[i], whole.lines[p - 1]) << "page " << p;
                EXPECT_NE(part.sheets[i], blank) << "page " << p;
                EXPECT_TRUE(part.sheets[i] == whole.sheets[p - 1]) << "page " << p;
            }
        }
    }
}
