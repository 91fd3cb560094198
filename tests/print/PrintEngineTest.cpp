#include "PrintTestSupport.h"

#include "platform/ModalDialogs.h"
#include "print/MarginsDialog.h"
#include "print/Tprintpreview.h"
#include "support/TestEnvironment.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr double kInchPerCm = 1 / 2.54;

// An owner of the page loop whose blocks have given heights, and which
// writes down every call. It places a block only when it fits (nothing more
// clever), and marks each drawn page with a dot at x = 5 x page, y = 0.
struct ScriptedOwner {
    int headerHeight = 0;
    int footerHeight = 0;
    std::vector<int> heights;
    QStringList calls;
    // The blocks placed, as "page:block", while drawing.
    QStringList placed;
    int page = 0;

    void attach(TPrintPreview& engine) {
        engine.OnPrintHeader = [this](PrintCanvas&, WinRect& rect, bool draw) {
            calls << QStringLiteral("H %1").arg(draw);
            rect.top += headerHeight;
        };
        engine.OnPrintFooter = [this](PrintCanvas& canvas, WinRect& rect, bool draw, int p,
                                      int count) {
            calls << QStringLiteral("F %1 %2/%3").arg(draw).arg(p).arg(count);
            page = p;
            if (draw)
                canvas.line(5 * p, 0, 5 * p + 1, 0);
            rect.bottom -= footerHeight;
        };
        engine.OnPrintBlock = [this](PrintCanvas&, WinRect& rect, bool draw, int& block) {
            if (block > static_cast<int>(heights.size())) {
                calls << QStringLiteral("B %1 end").arg(block);
                block = 0;
                return false;
            }
            const int h = heights[block - 1];
            const bool fits = h <= rect.bottom - rect.top;
            calls << QStringLiteral("B %1 %2").arg(block).arg(fits ? "placed" : "next page");
            if (!fits)
                return false;
            rect.top += h;
            if (draw)
                placed << QStringLiteral("%1:%2").arg(page).arg(block);
            return true;
        };
    }
};

// A sheet of 1 x 2 inches at 100 dpi without margins: the round trip through
// centimetres leaves a free area of 99 x 199.
struct LoopFixture : ::testing::Test {
    FakePageDevice device;
    TPrintPreview engine{device, nullptr, false};
    ScriptedOwner owner;
    void SetUp() override {
        device.setSheet(1.0, 2.0, 100, 100);
        for (int side = 1; side <= 4; ++side)
            engine.SetMargin(side, 0);
        ASSERT_EQ(engine.PageRect(), (WinRect{0, 0, 99, 199}));
        owner.attach(engine);
    }
};

// The dots the footer drew on a page, printed or kept for the preview: the
// numbers of the pages it shows.
template <typename Draw> QList<int> dotsDrawn(Draw&& draw) {
    QImage image(100, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p);
    p.end();
    QList<int> pages;
    for (int x = 0; x < 100; ++x)
        if (image.pixelColor(x, 0) != Qt::white)
            pages << x / 5;
    return pages;
}

QList<int> pageDots(const QPicture& sheet) {
    return dotsDrawn([&sheet](QPainter& p) { p.drawPicture(0, 0, sheet); });
}

QList<int> pageDots(const PagePicture& page) {
    return dotsDrawn([&page](QPainter& p) { page.play(p); });
}

} // namespace

TEST(PrintEngineUnits, ConvertAndClampAsTheSheetAndItsResolutionsSay) {
    struct Case {
        const char* name;
        bool us;
        int dpiX, dpiY;
        double edgeLeft, edgeTop, edgeRight, edgeBottom; // cm
        int oneUnitX, oneUnitY;                          // pixels of 1 cm or 1 inch, truncated
    };
    const Case cases[] = {
        {"600 dpi, no edges, cm", false, 600, 600, 0, 0, 0, 0, 236, 236},
        {"600 x 300 dpi, edges, cm", false, 600, 300, 0.4, 0.5, 0.3, 0.6, 236, 118},
        {"600 x 300 dpi, edges, inches", true, 600, 300, 0.4, 0.5, 0.3, 0.6, 600, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePageDevice device;
        const auto px = [](double cm, int dpi) { return static_cast<int>(cm * kInchPerCm * dpi); };
        device.setSheet(8.27, 11.69, c.dpiX, c.dpiY, px(c.edgeLeft, c.dpiX), px(c.edgeTop, c.dpiY),
                        px(c.edgeRight, c.dpiX), px(c.edgeBottom, c.dpiY));
        TPrintPreview engine(device, nullptr, c.us);
        const double unit = c.us ? 1.0 : 2.54; // units per inch

        // The constructor's margins are not clamped.
        EXPECT_EQ(engine.MarginLeft, c.us ? 1.0 : 2.5);
        EXPECT_EQ(engine.MarginBottom, c.us ? 1.0 : 2.5);

        EXPECT_DOUBLE_EQ(engine.PxToUnitsX(c.dpiX), unit);
        EXPECT_DOUBLE_EQ(engine.PxToUnitsY(c.dpiY), unit);
        EXPECT_EQ(engine.UnitsToPxX(1.0), c.oneUnitX);
        EXPECT_EQ(engine.UnitsToPxY(1.0), c.oneUnitY);
        EXPECT_EQ(engine.UnitsToPxX(-1.0), -c.oneUnitX) << "truncated toward zero";
        if (!c.us) {
            EXPECT_EQ(engine.UnitsToPxX(2.54), c.dpiX - 1) << "an inch in cm loses a pixel";
        }

        // A margin of 0 becomes the unprintable edge of its side.
        for (int side = 1; side <= 4; ++side)
            engine.SetMargin(side, 0);
        EXPECT_DOUBLE_EQ(engine.MarginLeft, engine.PhysicalOffsetXUnits());
        EXPECT_DOUBLE_EQ(engine.MarginTop, engine.PhysicalOffsetYUnits());
        EXPECT_DOUBLE_EQ(engine.MarginRight, engine.UnprintableRightUnits());
        EXPECT_DOUBLE_EQ(engine.MarginBottom, engine.UnprintableBottomUnits());
        EXPECT_EQ(engine.LeftMarginPx(), 0);
        EXPECT_EQ(engine.TopMarginPx(), 0);

        // Too large a margin stops at the far edge's unprintable part.
        engine.SetMargin(1, 1000);
        EXPECT_DOUBLE_EQ(engine.MarginLeft,
                         engine.PhysicalWidthUnits() - engine.UnprintableRightUnits());
        engine.SetMargin(2, 1000);
        EXPECT_DOUBLE_EQ(engine.MarginTop,
                         engine.PhysicalHeightUnits() - engine.UnprintableBottomUnits());

        // Vertical margins follow the vertical resolution.
        engine.SetMargin(2, engine.PhysicalOffsetYUnits() + 1.0);
        EXPECT_EQ(engine.TopMarginPx(), c.oneUnitY);
        engine.SetMargin(1, engine.PhysicalOffsetXUnits() + 1.0);
        EXPECT_EQ(engine.LeftMarginPx(), c.oneUnitX);
    }
}

TEST(PrintEngineUnits, TheA4SheetAt600DpiAndTheDefaultSheetWithoutAPrinter) {
    FakePageDevice device;
    device.sheet = {4961, 7016, 600, 600, 0, 0, 4961, 7016};
    TPrintPreview engine(device, nullptr, false);
    // The round trip through centimetres loses the last pixel row.
    EXPECT_EQ(engine.UnitsToPxY(engine.PxToUnitsY(7016)), 7015);
    EXPECT_EQ(engine.PageRect(), (WinRect{590, 590, 4371, 6425}));

    device.printers = 0;
    device.screenDpi = 96;
    EXPECT_EQ(engine.PhysicalWidthPx(), 793);
    EXPECT_EQ(engine.PhysicalHeightPx(), 1122);
    EXPECT_EQ(engine.PixelsPerInchY(), 96);
    EXPECT_EQ(engine.PageRect(), (WinRect{94, 94, 699, 1028}));

    TPrintPreview us(device, nullptr, true);
    EXPECT_EQ(us.PhysicalWidthPx(), 816);
    EXPECT_EQ(us.PhysicalHeightPx(), 1056);
    EXPECT_EQ(us.PageRect(), (WinRect{96, 96, 720, 960}));
}

TEST(PrintEngineUnits, MarginsAreNotChangedWhilePrinting) {
    FakePageDevice device;
    TPrintPreview engine(device, nullptr, false);
    ASSERT_TRUE(engine.BeginDoc());
    engine.SetMargin(1, 0);
    EXPECT_EQ(engine.MarginLeft, 2.5);
    engine.EndDoc();
    engine.SetMargin(1, 0);
    EXPECT_EQ(engine.MarginLeft, 0);
}

TEST_F(LoopFixture, CountsWithoutDrawingAndPlacesEveryBlockOnTheFirstPageItFits) {
    owner.headerHeight = 20;
    owner.footerHeight = 30;
    owner.heights = {60, 60, 60, 80, 140, 9};
    // Free height 149 a page: 1, 2 | 3, 4 | 5, 6 (as high as the rest).
    EXPECT_EQ(engine.CountPages(), 3);
    EXPECT_EQ(engine.KeptPageCount, 3);
    for (const QString& call : owner.calls) {
        if (call.startsWith('F'))
            EXPECT_TRUE(call.startsWith("F 0 ") && call.endsWith("/0")) << call.toStdString();
        else
            EXPECT_FALSE(call.startsWith("H 1")) << call.toStdString();
    }
    EXPECT_TRUE(owner.placed.isEmpty());

    // A block that did not fit opens the next page; numbers run on.
    owner.calls.clear();
    engine.Print(false, 1, 3);
    EXPECT_EQ(owner.placed, QStringList({"1:1", "1:2", "2:3", "2:4", "3:5", "3:6"}));
    EXPECT_TRUE(owner.calls.contains("B 3 next page"));
    EXPECT_EQ(owner.calls.indexOf("F 1 2/3") + 1, owner.calls.indexOf("B 3 placed"));
    EXPECT_TRUE(owner.calls.contains("F 1 3/3"));
    EXPECT_TRUE(owner.calls.endsWith("B 7 end"));
    EXPECT_EQ(device.begins, 1);
    EXPECT_EQ(device.ends, 1);
    EXPECT_EQ(device.newPages, 2);
    EXPECT_EQ(device.pages.size(), 3u);
}

// Off the printer only the page asked for is painted into the picture; the
// pages before it are drawn all the same for a display list. A page asked
// for past the end leaves the last page in the picture.
TEST_F(LoopFixture, OffThePrinterThePictureHoldsThePageAskedForOrTheLast) {
    owner.heights = {150, 150, 150, 150};
    ASSERT_EQ(engine.CountPages(), 4);
    DisplayList list;
    engine.setDisplayList(&list);
    EXPECT_EQ(engine.Print(true, 3, 1), 3);
    EXPECT_EQ(pageDots(*engine.PageMetafile), QList<int>{3});
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(list.page(page).filter(QRegularExpression("^R ")).size(), 2) << page;

    list.clear();
    EXPECT_EQ(engine.PrintPages(true, 6, 1, 4), 4);
    EXPECT_EQ(pageDots(*engine.PageMetafile), QList<int>{4});
    EXPECT_EQ(list.lines().filter(QRegularExpression("^page ")),
              QStringList({"page 1", "page 2", "page 3", "page 4"}));
    engine.setDisplayList(nullptr);
}

// Counting draws nothing, and leaves no page of a run before it shown.
TEST_F(LoopFixture, CountingLeavesNoPageShown) {
    owner.heights = {150, 150, 150, 150};
    ASSERT_EQ(engine.CountPages(), 4);
    EXPECT_TRUE(pageDots(*engine.PageMetafile).isEmpty());
    engine.Print(true, 3, 1);
    ASSERT_EQ(pageDots(*engine.PageMetafile), QList<int>{3});
    ASSERT_EQ(engine.CountPages(), 4);
    EXPECT_TRUE(pageDots(*engine.PageMetafile).isEmpty());
    EXPECT_EQ(engine.PrintPages(true, 0, 0, 0), 4);
    EXPECT_TRUE(pageDots(*engine.PageMetafile).isEmpty());
}

TEST_F(LoopFixture, APreviewOfPage3LaysOutPages1To3AndKeepsPage3) {
    owner.heights = {150, 150, 150, 150};
    ASSERT_EQ(engine.CountPages(), 4);
    owner.calls.clear();
    engine.Print(true, 3, 1);
    EXPECT_EQ(owner.calls.filter(QRegularExpression("^F")),
              QStringList({"F 1 1/4", "F 1 2/4", "F 1 3/4"}));
    EXPECT_EQ(pageDots(*engine.PageMetafile), QList<int>{3});
    EXPECT_EQ(device.begins, 0) << "a preview never starts a print job";

    // Printing page 3 alone gives one sheet with page 3 on it.
    engine.Print(false, 3, 1);
    ASSERT_EQ(device.pages.size(), 1u);
    EXPECT_EQ(pageDots(*device.pages[0]), QList<int>{3});
    EXPECT_EQ(device.newPages, 0);
    EXPECT_EQ(device.begins, 1);
    EXPECT_EQ(device.ends, 1);
}

// Printing pages further on starts them where the pages laid out last on
// this sheet began them; without such a start (the page loop itself, or
// another sheet), the pages before them are laid out from page 1 without
// being drawn, measured as a count measures, with the page numbers they
// print with. Either way the same pages come out.
TEST_F(LoopFixture, PrintingARangeNeitherDrawsNorLaysOutAgainThePagesBeforeIt) {
    owner.heights = {150, 150, 100, 40, 150, 150};
    ASSERT_EQ(engine.CountPages(), 5);
    const auto printed = [this] {
        EXPECT_EQ(owner.placed, QStringList({"3:3", "3:4", "4:5"}));
        ASSERT_EQ(device.pages.size(), 2u);
        EXPECT_EQ(pageDots(*device.pages[0]), QList<int>{3});
        EXPECT_EQ(pageDots(*device.pages[1]), QList<int>{4});
        EXPECT_EQ(device.newPages, 1);
    };
    const auto frames = [this] { return owner.calls.filter(QRegularExpression("^[HF]")); };

    owner.calls.clear();
    EXPECT_EQ(engine.Print(false, 3, 2), 4);
    EXPECT_EQ(frames(), QStringList({"H 1", "F 1 3/5", "H 1", "F 1 4/5"}));
    printed();

    const auto again = [&] {
        owner.calls.clear();
        owner.placed.clear();
        device.pages.clear();
        device.newPages = 0;
    };
    again();
    EXPECT_EQ(engine.PrintPages(false, 3, 2, 5), 4);
    const QStringList fromPage1{"H 0", "F 0 1/5", "H 0", "F 0 2/5",
                                "H 1", "F 1 3/5", "H 1", "F 1 4/5"};
    EXPECT_EQ(frames(), fromPage1);
    printed();

    // Another font is another sheet: where its pages begin is not known.
    engine.setFontFamilies({QStringLiteral("Tahoma")});
    again();
    EXPECT_EQ(engine.Print(false, 3, 2), 4);
    EXPECT_EQ(frames(), fromPage1);
    printed();
}

TEST_F(LoopFixture, RunsEndWhateverTheOwnerDoes) {
    // A block taller than any page: the owner cannot place it anywhere, and
    // a page on which nothing was placed ends the run.
    owner.heights = {50, 500, 50};
    EXPECT_EQ(engine.CountPages(), 2);

    // Even the first block on the first page: the run ends, it does not loop.
    owner.heights = {500};
    EXPECT_EQ(engine.CountPages(), 1);

    // No block callback: one page, header and footer only.
    engine.OnPrintBlock = nullptr;
    EXPECT_EQ(engine.CountPages(), 1);

    // Pages are capped.
    owner.attach(engine);
    owner.heights.assign(3000, 150);
    EXPECT_EQ(engine.CountPages(), TPrintPreview::kMaxPages);
}

TEST_F(LoopFixture, AFailedJobIsReportedAndEndsNothingItDidNotStart) {
    owner.heights = {10};
    engine.CountPages();
    device.failBegin = true;
    EXPECT_EQ(engine.Print(false, 1, 1), 0);
    EXPECT_TRUE(engine.LastPrintFailed());
    EXPECT_EQ(device.ends, 0);

    device.failBegin = false;
    device.failEnd = true;
    engine.Print(false, 1, 1);
    EXPECT_TRUE(engine.LastPrintFailed());

    device.failEnd = false;
    engine.Print(false, 1, 1);
    EXPECT_FALSE(engine.LastPrintFailed());
}

TEST(PrintEnginePreview, ThePageImageIsTheWhiteSheetWithThePrintableAreaWhereItLies) {
    FakePageDevice device;
    // 600 dpi, unprintable edges of 60 px left and 120 px top.
    device.setSheet(8.0, 10.0, 600, 600, 60, 120, 30, 30);
    TPrintPreview engine(device, nullptr, false);
    // The page's top-left pixel of the printable area, in black.
    engine.PageMetafile = std::make_unique<PagePicture>(600, 600, 4770, 5850);
    {
        QPainter p(&engine.PageMetafile->picture());
        p.fillRect(0, 0, 60, 60, Qt::black);
    }
    struct Case {
        int zoom, width, height, left, top;
    };
    // Sheet 4800 x 6000 px at 600 dpi shown at 96 dpi.
    for (const Case& c :
         {Case{25, 192, 240, 2, 4}, Case{100, 768, 960, 9, 19}, Case{200, 1536, 1920, 19, 38}}) {
        QPixmap pixmap;
        engine.DrawPageImage(pixmap, c.zoom);
        EXPECT_EQ(pixmap.size(), QSize(c.width, c.height)) << c.zoom;
        const QImage image = pixmap.toImage();
        EXPECT_EQ(image.pixelColor(0, 0), Qt::white) << c.zoom;
        // The black square starts where the printable area does.
        EXPECT_EQ(qGray(image.pixel(c.left + 1, c.top + 1)), 0) << c.zoom;
        EXPECT_NE(qGray(image.pixel(c.left - 1, c.top - 1)), 0) << c.zoom;
    }

    // Without a printer: the default sheet at the screen's resolution.
    device.printers = 0;
    QPixmap pixmap;
    engine.DrawPageImage(pixmap, 100);
    EXPECT_EQ(pixmap.size(), QSize(793, 1122));
    engine.DrawPageImage(pixmap, 50);
    EXPECT_EQ(pixmap.size(), QSize(396, 561));
}

TEST(PrintEngineRichText, PaginatesAndRendersAPlainTextDocument) {
    FakePageDevice device;
    device.setSheet(4.0, 3.0, 300, 300);
    QTextDocument empty;
    TPrintPreview engine(device, &empty, false);
    for (int side = 1; side <= 4; ++side)
        engine.SetMargin(side, 0.5);
    EXPECT_EQ(engine.Paginate(), 1);
    EXPECT_EQ(engine.PageStarts, QStringList{"0"});

    QTextDocument text;
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Wiersz %1 z łąki").arg(i);
    text.setPlainText(lines.join('\n'));
    TPrintPreview rich(device, &text, false);
    const int pages = rich.Paginate();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(rich.PageStarts.size(), pages);
    for (int i = 1; i < pages; ++i)
        EXPECT_GT(rich.PageStarts[i].toInt(), rich.PageStarts[i - 1].toInt());

    // Pages outside the text leave the page picture empty.
    rich.RenderRichEditPages(true, 0, 1);
    EXPECT_TRUE(rich.PageMetafile->isEmpty());
    rich.RenderRichEditPages(true, pages + 1, 1);
    EXPECT_TRUE(rich.PageMetafile->isEmpty());
    rich.RenderRichEditPages(true, 2, 1);
    EXPECT_FALSE(rich.PageMetafile->isEmpty());

    // A range goes to the printer as that many sheets.
    rich.RenderRichEditPages(false, 2, 2);
    EXPECT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(device.newPages, 1);

    // Margins wider than the sheet: one page, not an endless count.
    rich.SetMargin(1, 100);
    rich.SetMargin(3, 100);
    EXPECT_EQ(rich.Paginate(), 1);
}

// A text is drawn as its last pagination laid it out, each page beginning
// at the position kept for it, until it is paginated again; a page of
// another size, or another text in the engine's hands, is laid out anew.
TEST(PrintEngineRichText, PagesAreDrawnFromTheTextAsLastPaginated) {
    FakePageDevice device;
    device.setSheet(8.27, 11.69, 150, 150);
    QTextDocument text;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Wiersz %1 z łąki, gdzie rośnie żółta koniczyna").arg(i);
    text.setPlainText(lines.join('\n'));
    TPrintPreview engine(device, &text, false);
    const auto firstLine = [&engine](int page) {
        engine.RenderRichEditPages(true, page, 1);
        const QList<DrawnText> drawn = TextsDrawn(*engine.PageMetafile);
        return drawn.isEmpty() ? QString() : drawn.first().text;
    };
    const int pages = engine.Paginate();
    ASSERT_GE(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        const QString first = firstLine(p);
        EXPECT_FALSE(first.isEmpty()) << "page " << p;
        EXPECT_TRUE(text.toPlainText().mid(engine.PageStarts[p - 1].toInt()).startsWith(first))
            << "page " << p << ": " << first.toStdString();
    }

    text.setPlainText(QStringLiteral("Zmieniony raport"));
    engine.Paginate();
    EXPECT_EQ(firstLine(1), "Zmieniony raport");

    text.setPlainText(lines.mid(0, 20).join(' '));
    engine.Paginate();
    const QString wide = firstLine(1);
    engine.SetMargin(3, 15.0);
    const QString narrow = firstLine(1);
    EXPECT_TRUE(wide.startsWith(narrow));
    EXPECT_LT(narrow.size(), wide.size()) << "broken anew on the narrower page";

    QTextDocument selected;
    selected.setPlainText(QStringLiteral("Zaznaczony fragment"));
    engine.RichEditHandle = &selected;
    EXPECT_EQ(firstLine(1), "Zaznaczony fragment");
}

TEST(PrintEngineRichText, BreaksATextIntoTheSamePagesAtEveryResolution) {
    QTextDocument text;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Wiersz %1 z łąki, gdzie rośnie żółta koniczyna").arg(i);
    text.setPlainText(lines.join('\n'));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.5);
    text.setDefaultFont(font);

    // An A4 sheet: without a printer (the screen's sheet), and on printers
    // and files of several resolutions, one with unprintable edges.
    struct Sheet {
        int printers;
        int dpiX;
        int dpiY;
        int edge;
    };
    QStringList first;
    for (const Sheet& sheet : {Sheet{0, 96, 96, 0}, Sheet{1, 150, 150, 0}, Sheet{1, 300, 300, 50},
                               Sheet{1, 600, 300, 0}, Sheet{1, 1200, 1200, 0}}) {
        SCOPED_TRACE(sheet.dpiX);
        FakePageDevice device;
        device.printers = sheet.printers;
        device.setSheet(210 / 25.4, 297 / 25.4, sheet.dpiX, sheet.dpiY, sheet.edge, sheet.edge,
                        sheet.edge, sheet.edge);
        TPrintPreview engine(device, &text, false);
        ASSERT_GE(engine.Paginate(), 3);
        if (first.isEmpty())
            first = engine.PageStarts;
        EXPECT_EQ(engine.PageStarts, first);
    }
}

TEST(MarginsDialog, ConvertsLengthsToItsUnitsRoundingHalvesUp) {
    EXPECT_EQ(ToDialogUnits(2.5), 2500);
    EXPECT_EQ(ToDialogUnits(1.0625), 1063);
    EXPECT_EQ(ToDialogUnits(1.0), 1000);
    EXPECT_EQ(ToDialogUnits(0), 0);
}

TEST(MarginsDialog, SetsTheMarginsAndRefusesAPageAreaUnder1Cm) {
    FakePageDevice device;
    device.setSheet(8.27, 11.69, 600, 600);
    TPrintPreview engine(device, nullptr, false);
    QWidget owner;

    // Without an owner: nothing shown, nothing changed.
    EXPECT_TRUE(PageSetupDialog(engine, nullptr));

    bool okEnabledWhenTooWide = true;
    bool acceptedWhenTooWide = true;
    testenv::setDialogHandler([&](QDialog& d) {
        auto& dialog = dynamic_cast<MarginsDialog&>(d);
        EXPECT_EQ(dialog.SpinLeft->value(), 25.0) << "2.5 cm shown in millimetres";
        QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
        // 210 mm less 100 + 101 mm leaves 9 mm: refused.
        dialog.SpinLeft->setValue(100);
        dialog.SpinRight->setValue(101);
        okEnabledWhenTooWide = ok->isEnabled();
        dialog.Buttons->accepted();
        acceptedWhenTooWide = dialog.result() == QDialog::Accepted;
        // 1 cm exactly is enough.
        dialog.SpinRight->setValue(100.04);
        dialog.SpinTop->setValue(12.5);
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
        return dialog.result();
    });
    EXPECT_TRUE(PageSetupDialog(engine, &owner));
    EXPECT_FALSE(okEnabledWhenTooWide);
    EXPECT_FALSE(acceptedWhenTooWide);
    EXPECT_DOUBLE_EQ(engine.MarginLeft, 10.0);
    EXPECT_DOUBLE_EQ(engine.MarginRight, 10.004);
    EXPECT_DOUBLE_EQ(engine.MarginTop, 1.25);
    EXPECT_DOUBLE_EQ(engine.MarginBottom, 2.5);

    testenv::setDialogHandler([](QDialog& d) {
        dynamic_cast<MarginsDialog&>(d).SpinLeft->setValue(5);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(PageSetupDialog(engine, &owner));
    EXPECT_DOUBLE_EQ(engine.MarginLeft, 10.0);

    // In inches, and never below the unprintable edges.
    device.setSheet(8.5, 11.0, 600, 600, 150, 0, 0, 0);
    TPrintPreview us(device, nullptr, true);
    testenv::setDialogHandler([](QDialog& d) {
        auto& dialog = dynamic_cast<MarginsDialog&>(d);
        EXPECT_TRUE(dialog.SpinLeft->suffix().contains("in"));
        EXPECT_DOUBLE_EQ(dialog.SpinLeft->minimum(), 0.25);
        dialog.SpinLeft->setValue(0.1);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(PageSetupDialog(us, &owner));
    EXPECT_DOUBLE_EQ(us.MarginLeft, 0.25);
}
