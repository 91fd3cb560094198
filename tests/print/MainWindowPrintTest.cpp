/*
 * Drives the main window's print and preview commands against a fake page device, so that no real
 * printer or dialog is needed. A test sets up the device, builds the window on it, opens a
 * document and then clicks the real buttons or triggers the real actions. What happened is read
 * from three places: the device's counters and pages, the message boxes that were scripted, and a
 * display list attached to the print preview. Dialogs are answered by a handler that runs inside
 * the click, so the checks on an open preview sit in that handler and flags set there prove that
 * it ran. The last tests leave the main window out and check page and zoom limits and the preview
 * window alone.
 */
#include "PrintTestSupport.h"

#include "app/Tformzqd640.h"
#include "documents/TreeNode.h"
#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/Tformpreview.h"
#include "print/Tprintpreview.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test calls makeWindow() itself, after it has set up its device, because the device must be
// in place before the window is built.
class MainWindowPrintCommands : public ::testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override {
        // The window is destroyed before the device is set back to null, and the null keeps the
        // next test from inheriting a pointer to this test's device.
        window.reset();
        testenv::setPrintDevice(nullptr);
    }
    // The main window printing on the device (null: the program's printer).
    void makeWindow(PageDevice* device = nullptr) {
        // This has to come before the window is constructed, so that the window starts out with
        // the test's device.
        testenv::setPrintDevice(device);
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    }
    // Opens the document as if read from a file; it becomes the shown one.
    TreeNode* open(const MeasurementDocument& doc) {
        // The document is copied because the window takes ownership of what it is given, while
        // callers pass temporaries or keep their own.
        return itemOf(*window,
                      window->documentCommands().AddDocumentNode(
                          QStringLiteral("/nowhere/protokol.zqd"), QStringLiteral("protokol.zqd"),
                          std::make_unique<MeasurementDocument>(doc)));
    }

    std::unique_ptr<TFormZQD640> window;
};

// A sheet at 150 dpi: quick to lay out.
struct SmallPrinter : FakePageDevice {
    // The sheet is given in inches: 8.27 by 11.69 at 150 dpi is about 1240 by 1753 dots.
    SmallPrinter() { setSheet(8.27, 11.69, 150, 150); }
};

const QString kNoPrinters =
    QStringLiteral("Brak zainstalowanych drukarek w systemie.\r\nDrukowanie jest niemożliwe.");

} // namespace

// Two kinds of "nothing to print" are told apart: no node shown is silent, while a node that holds
// no document brings up one information box. Neither gets as far as the print dialog.
TEST_F(MainWindowPrintCommands, NothingShownDoesNothingAndANodeWithoutADocumentSaysSo) {
    SmallPrinter device;
    makeWindow(&device);
    window->TreeViewDataChange(nullptr);
    window->printCommands().MenuItemPrintClick(false);
    window->printCommands().MenuItemPrintClick(true);
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);

    // The node is made without a document on purpose; its kind alone says Document.
    TreeNode* bare = addItem(*window, nullptr, makeNode(SessionNode::Kind::Document, "bez danych"));
    window->TreeViewDataChange(sessionNodeOf(bare));
    window->printCommands().MenuItemPrintClick(false);
    // This is an ASSERT because last() below needs a box to exist.
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Informacja");
    EXPECT_EQ(ScriptedBoxes::instance().last().text, "Brak danych do wydrukowania.");
    EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Information);
    EXPECT_EQ(device.dialogs, 0);
}

// Printing needs either a printer or the ability to print to a file; with both taken away it is
// refused before any dialog opens. The preview needs neither, but its own print button is
// disabled.
TEST_F(MainWindowPrintCommands, WithoutPrinterAndFilePrintingIsRefusedWhileThePreviewWorks) {
    SmallPrinter device;
    device.printers = 0;
    device.toFile = false;
    makeWindow(&device);
    for (const char* type : {"TYPE=8", "TYPE=9"}) {
        open(DocumentOfLines({"[DATA]", QString::fromLatin1(type)}));
        // Boxes are counted from zero for each type, so one box in the second round cannot be
        // mistaken for the one of the first.
        ScriptedBoxes::instance().reset();
        real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
        ASSERT_EQ(ScriptedBoxes::instance().count(), 1) << type;
        EXPECT_EQ(ScriptedBoxes::instance().last().text, kNoPrinters);
        EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Informacja");
    }
    EXPECT_EQ(device.dialogs, 0);

    open(LoadFixture("vehicle.zqd"));
    bool shown = false;
    testenv::setDialogHandler([&](QDialog& d) {
        auto& preview = dynamic_cast<TFormPreview&>(d);
        // A widget counts as visible only when its window is shown too, so the handler shows the
        // preview before it looks at the image.
        preview.show();
        shown = preview.Image->isVisible();
        EXPECT_FALSE(preview.ToolButtonPrintPage->isEnabled()) << "nothing to print on";
        return int(QDialog::Rejected);
    });
    real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
    EXPECT_TRUE(shown);
}

// The preview button shows the protocol's first page drawn: its frames and
// texts in ink on the white sheet.
TEST_F(MainWindowPrintCommands, ThePreviewButtonShowsTheProtocolPageDrawn) {
    SmallPrinter device;
    makeWindow(&device);
    open(LoadFixture("long-stamp.zqd"));
    // The -1 stays if the handler never runs, which then fails the last check just as a blank page
    // does.
    int inked = -1;
    testenv::setDialogHandler([&](QDialog& d) {
        auto& preview = dynamic_cast<TFormPreview&>(d);
        preview.show();
        const QImage page = preview.Image->pixmap().toImage();
        inked = 0;
        // Counts dark pixels, those with a gray value below 128. A white sheet gives 0; the limit
        // of 500 asks for clearly more than a few stray dots.
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x)
                inked += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
        return int(QDialog::Rejected);
    });
    real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
    EXPECT_GT(inked, 500);
}

// A TYPE=9 document takes another path than the protocol. One print job reaches the device, yet
// the protocol's preview keeps 0 pages and its display list stays empty, which shows that the
// protocol layout was never run for it.
TEST_F(MainWindowPrintCommands, ARecordedReportIsNotLaidOutAsAProtocol) {
    SmallPrinter device;
    makeWindow(&device);
    DisplayList list;
    window->printCommands().printPreview()->setDisplayList(&list);
    open(DocumentOfLines({"[DATA]", "TYPE=9", "RTF_USER=7B5C7274667D"}));
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
    EXPECT_EQ(device.dialogs, 1) << "the report editor's print dialog";
    EXPECT_EQ(device.begins, 1) << "printed by the report editor's own engine";
    EXPECT_EQ(window->printCommands().printPreview()->KeptPageCount, 0);
    EXPECT_TRUE(list.lines().isEmpty());
}

// The dialog gets the range 1 to 3, so the pages are counted before the user is asked. Returning
// false stands for cancelling, and the device must then see no job begin.
TEST_F(MainWindowPrintCommands, CancellingThePrintDialogPrintsNothing) {
    SmallPrinter device;
    device.dialog = [](QWidget* owner, int from, int to) {
        EXPECT_NE(owner, nullptr);
        EXPECT_EQ(from, 1);
        EXPECT_EQ(to, 3);
        return false;
    };
    makeWindow(&device);
    open(LoadFixture("long-stamp.zqd"));
    real::part<QAction>(*window, "MenuItemDrukuj")->trigger();
    EXPECT_EQ(device.dialogs, 1);
    EXPECT_EQ(device.begins, 0);
}

// Without a printer the dialog offers a PDF file named after the job: the
// job must carry this document's name by then, not the one printed before.
TEST_F(MainWindowPrintCommands, TheJobIsNamedBeforeThePrintDialogEvenWithoutAPrinter) {
    SmallPrinter device;
    device.printers = 0;
    device.toFile = true;
    QString titleInDialog;
    device.dialog = [&device, &titleInDialog](QWidget*, int, int) {
        titleInDialog = device.title;
        return false;
    };
    makeWindow(&device);
    open(LoadFixture("long-stamp.zqd"));
    // A stale title is planted after the document is opened, so only the print command itself can
    // have replaced it by the time the dialog reads it.
    device.title = QStringLiteral("inny pojazd.zqd");
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    EXPECT_EQ(device.dialogs, 1);
    EXPECT_EQ(titleInDialog, window->windowTitle());
    EXPECT_EQ(device.begins, 0) << "cancelled in the dialog";
}

// The page count given to the dialog can be out of date once the dialog closes. The protocol must
// be laid out again on the new sheet, and the total in each page's footer has to match the new
// count.
TEST_F(MainWindowPrintCommands, ThePagesAreCountedAgainWhenThePrintDialogChangesThePaper) {
    SmallPrinter device;
    // The user picks a paper half as high: the protocol needs more sheets.
    device.dialog = [&device](QWidget*, int, int to) {
        // Three pages are counted on the full sheet; the height then drops from 11.69 to 5.85
        // inches and the dialog is accepted.
        EXPECT_EQ(to, 3);
        device.setSheet(8.27, 5.85, 150, 150);
        return true;
    };
    makeWindow(&device);
    DisplayList list;
    window->printCommands().printPreview()->setDisplayList(&list);
    open(LoadFixture("long-stamp.zqd"));
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();

    const int pages = window->printCommands().printPreview()->KeptPageCount;
    ASSERT_GT(pages, 3);
    EXPECT_EQ(static_cast<int>(device.pages.size()), pages) << "no trailing page lost";
    EXPECT_EQ(device.title, window->windowTitle()) << "the job is named after the window";
    // The pattern is anchored at the line's end, so the closing words must stand on the last page
    // and nowhere else. With 7 pages, page 1 needs a line ending in "strona 1/7" and page 7 one
    // ending in "strona 7/7 koniec wydruku".
    for (int p = 1; p <= pages; ++p) {
        const QString number = QStringLiteral("strona %1/%2").arg(p).arg(pages) +
                               (p == pages ? QStringLiteral(" koniec wydruku") : QString());
        EXPECT_EQ(list.page(p).filter(QRegularExpression(" " + number + "$")).size(), 1)
            << number.toStdString();
    }
    EXPECT_EQ(device.finishedJobs, 1);
}

TEST_F(MainWindowPrintCommands, AFailedPrintSaysSoAndTakesTheWaitCursorDown) {
    SmallPrinter device;
    bool waitCursorWhilePrinting = false;
    // The cursor is sampled when the job begins, since it is gone again once click() returns.
    // overrideCursor() is null when none is set, hence the test before its shape is read.
    device.onBegin = [&] {
        waitCursorWhilePrinting = QGuiApplication::overrideCursor() &&
                                  QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    device.failBegin = true;
    makeWindow(&device);
    open(LoadFixture("vehicle.zqd"));
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    EXPECT_TRUE(waitCursorWhilePrinting);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Błąd");
    EXPECT_EQ(ScriptedBoxes::instance().last().text, "Drukowanie jest niemożliwe.");
    EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Error);
}

TEST_F(MainWindowPrintCommands, ThePreviewToolButtonOpensThePreviewWhosePageAndZoomButtonsWork) {
    SmallPrinter device;
    makeWindow(&device);
    open(LoadFixture("long-stamp.zqd"));
    DisplayList list;
    // The list records what the preview lays out, which lets the test tell which page was drawn as
    // well as how the window looks.
    window->printCommands().printPreview()->setDisplayList(&list);

    bool ran = false;
    testenv::setDialogHandler([&](QDialog& d) {
        ran = true;
        auto& w = dynamic_cast<TFormPreview&>(d);
        // The global points at the preview while it is open; the end of the test checks that it is
        // null again.
        EXPECT_EQ(FormPreview, &w);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.windowTitle(), "Podgląd wydruku");
        EXPECT_EQ(w.PageCount, 3);
        EXPECT_EQ(w.CurrentPage, 1);
        EXPECT_EQ(w.Zoom, 25);
        EXPECT_TRUE(w.Image->isVisible());
        // A quarter of 793 by 1121 pixels is 198.25 by 280.25, and the fractions are dropped.
        const QSize quarter = w.Image->pixmap().size();
        // The A4 sheet at a quarter of 96 dpi.
        EXPECT_EQ(quarter, QSize(198, 280));
        // Packs seven button states into one string in the order first, previous, next, last, zoom
        // in, zoom out, print. "0011101" is the first page at the smallest zoom: no way back, no
        // zooming out, the rest enabled.
        const auto enabled = [&w] {
            QString s;
            for (QToolButton* b :
                 {w.ToolButtonFirst, w.ToolButtonPrevious, w.ToolButtonNext, w.ToolButtonLast,
                  w.ToolButtonZoomIn, w.ToolButtonZoomOut, w.ToolButtonPrintPage})
                s += b->isEnabled() ? '1' : '0';
            return s;
        };
        EXPECT_EQ(enabled(), "0011101");

        // Kept as an image so that page 2 can be shown to differ from it and the return to page 1
        // to match it pixel for pixel.
        const QImage page1 = w.Image->pixmap().toImage();
        w.ToolButtonNext->click();
        EXPECT_EQ(w.CurrentPage, 2);
        EXPECT_EQ(enabled(), "1111101");
        EXPECT_NE(w.Image->pixmap().toImage(), page1);
        w.ToolButtonLast->click();
        EXPECT_EQ(w.CurrentPage, 3);
        EXPECT_EQ(enabled(), "1100101");
        // What the window shows is the page laid out last.
        EXPECT_EQ(list.lines().filter("page ").last(), "page 3");
        w.ToolButtonFirst->click();
        EXPECT_EQ(w.CurrentPage, 1);
        EXPECT_EQ(w.Image->pixmap().toImage(), page1);

        // Seven steps of 25 lead from 25 to 200, the upper limit, where zooming in is disabled.
        for (int i = 0; i < 7; ++i)
            w.ToolButtonZoomIn->click();
        EXPECT_EQ(w.Zoom, 200);
        EXPECT_EQ(enabled(), "0011011");
        // Twice 793 by 1121, the same full-size page that gave the quarter view above.
        EXPECT_EQ(w.Image->pixmap().size(), QSize(1586, 2242));
        // Lets the scroll area take in the bigger picture before the scroll bar is examined.
        QCoreApplication::processEvents();

        // Scrolling: arrow keys by an inch, the wheel by a quarter inch, and
        // only over the page.
        QScrollBar* bar = w.ScrollBox->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->value(), 0);
        w.FormKeyUp(Qt::Key_Down);
        EXPECT_EQ(bar->value(), w.logicalDpiY());
        w.FormKeyUp(Qt::Key_Up);
        // The second step up starts at 0 and must stay there rather than go negative.
        w.FormKeyUp(Qt::Key_Up);
        EXPECT_EQ(bar->value(), 0);
        QWidget* viewport = w.ScrollBox->viewport();
        const QPointF inside(viewport->width() / 2, viewport->height() / 2);
        // An angle of -120 is one notch of the wheel towards the user, which scrolls down.
        QWheelEvent down(inside, viewport->mapToGlobal(inside), {}, QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &down);
        EXPECT_EQ(bar->value(), w.logicalDpiY() / 4);
        const QPointF onBar(5, 5);
        QWheelEvent overToolBar(onBar, w.ToolBar->mapToGlobal(onBar), {}, QPoint(0, -120),
                                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The same notch sent to the tool bar must leave the position where the first one put it.
        QCoreApplication::sendEvent(w.ToolBar, &overToolBar);
        EXPECT_EQ(bar->value(), w.logicalDpiY() / 4);

        w.ToolButtonZoomOut->click();
        EXPECT_EQ(w.Zoom, 175);
        EXPECT_EQ(bar->value(), 0) << "zooming goes back to the top-left corner";

        // Printing the page shown: one sheet, that page, and no other page
        // drawn for it.
        w.ToolButtonLast->click();
        // Clears the pages drawn for viewing, so any "page" line found afterwards comes from
        // printing.
        list.clear();
        w.ToolButtonPrintPage->click();
        EXPECT_EQ(device.begins, 1);
        EXPECT_EQ(device.pages.size(), 1u);
        EXPECT_EQ(list.lines().filter("page "), QStringList{"page 3"});

        w.ToolButtonExit->click();
        EXPECT_FALSE(w.isVisible());
        return int(QDialog::Rejected);
    });
    real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
    // Without this check a preview that never opened would pass, since every other check is inside
    // the handler.
    EXPECT_TRUE(ran);
    EXPECT_EQ(FormPreview, nullptr);
}

// Walks a long document to its end. The lamp test result may appear on the last page only, and
// each page's texts must end with its own number out of the total.
TEST_F(MainWindowPrintCommands, ThePreviewOfFourHundredStoredCodesGoesThroughEveryPage) {
    SmallPrinter device;
    makeWindow(&device);
    open(LoadFixture("codes400.zqd"));
    DisplayList list;
    window->printCommands().printPreview()->setDisplayList(&list);
    int pages = 0;
    QStringList shown;
    testenv::setDialogHandler([&](QDialog& d) {
        auto& w = dynamic_cast<TFormPreview&>(d);
        w.show();
        pages = w.PageCount;
        // Page by page with "Next", as the user reads the protocol.
        for (int p = 1; p <= pages; ++p) {
            EXPECT_EQ(w.CurrentPage, p);
            const QStringList texts = list.page(p).filter(QRegularExpression("^T "));
            shown << texts.filter(QRegularExpression(" strona \\d+/\\d+")).join("|");
            if (p == pages)
                EXPECT_EQ(texts.filter(" Wynik testu lampki MIL").size(), 1);
            else
                EXPECT_EQ(texts.filter(" Wynik testu lampki MIL").size(), 0);
            EXPECT_EQ(w.ToolButtonNext->isEnabled(), p < pages);
            // On the last page the button is disabled and click() does nothing, so the loop needs
            // no special case.
            w.ToolButtonNext->click();
        }
        w.ToolButtonExit->click();
        return int(QDialog::Rejected);
    });
    real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
    // Both ASSERTs guard the loop below, which indexes one entry of shown for each page.
    ASSERT_GT(pages, 5);
    ASSERT_EQ(shown.size(), pages);
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(shown[p - 1].endsWith(QStringLiteral(" strona %1/%2%3")
                                              .arg(p)
                                              .arg(pages)
                                              .arg(p == pages ? " koniec wydruku" : "")))
            << shown[p - 1].toStdString();
}

TEST_F(MainWindowPrintCommands, CtrlVPreviewsAndCtrlPPrints) {
    SmallPrinter device;
    device.dialog = [](QWidget*, int, int) { return false; };
    makeWindow(&device);
    open(LoadFixture("date-only.zqd"));
    window->show();
    QApplication::setActiveWindow(window.get());
    // Key shortcuts reach only an active window, so the test waits for that before it sends any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    int previews = 0;
    testenv::setDialogHandler([&](QDialog& d) {
        // Counts previews only; a different dialog would add 0. After each key both counters are
        // checked, so one shortcut cannot set off the other command.
        previews += dynamic_cast<TFormPreview*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(window->treeView(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(device.dialogs, 0);
    QTest::keyClick(window->treeView(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(device.dialogs, 1);
    EXPECT_EQ(previews, 1);
}

TEST(PreviewPosition, PagesAndZoomStayInTheirRanges) {
    struct Case {
        int count, page;
        PreviewPosition::Move move;
        int expected;
        bool back, forward;
    };
    using M = PreviewPosition::Move;
    // With no pages the position stays at 1 and both directions are closed. Moves past an end stay
    // put: from page 3 of 3, Next gives 3 again.
    const Case cases[] = {
        {0, 1, M::Next, 1, false, false},     {0, 1, M::Last, 1, false, false},
        {1, 1, M::Previous, 1, false, false}, {3, 1, M::Previous, 1, false, true},
        {3, 1, M::Next, 2, true, true},       {3, 2, M::Last, 3, true, false},
        {3, 3, M::Next, 3, true, false},      {3, 3, M::First, 1, false, true},
    };
    for (const Case& c : cases) {
        PreviewPosition p{c.count, c.page, 25};
        p.move(c.move);
        EXPECT_EQ(p.currentPage, c.expected) << c.count << "/" << c.page;
        EXPECT_EQ(p.canGoBack(), c.back) << c.count << "/" << c.page;
        EXPECT_EQ(p.canGoForward(), c.forward) << c.count << "/" << c.page;
    }
    PreviewPosition p;
    p.zoomBy(-25);
    EXPECT_EQ(p.zoom, 25);
    EXPECT_FALSE(p.canZoomOut());
    // Ten steps of 25 would pass the upper limit from any start in the range, so the result shows
    // that the zoom is held at 200.
    for (int i = 0; i < 10; ++i)
        p.zoomBy(25);
    EXPECT_EQ(p.zoom, 200);
    EXPECT_FALSE(p.canZoomIn());
}

// A null picture hides the image, and a later page with content must bring it back. The window has
// two pages, so Next is enabled and repaints through the handler that has replaced the first. At
// zoom 25 that one draws 2 × 25 by 3 × 25, which is 50 by 75.
TEST(PreviewWindow, AnEmptyPageHidesTheImage) {
    TFormPreview w(nullptr, 2, 1);
    w.OnPaintPage = [](QPixmap& picture, int) { picture = QPixmap(); };
    w.show();
    EXPECT_FALSE(w.Image->isVisible());
    w.OnPaintPage = [](QPixmap& picture, int zoom) {
        picture = QPixmap(2 * zoom, 3 * zoom);
        picture.fill(Qt::white);
    };
    w.ToolButtonNext->click();
    EXPECT_TRUE(w.Image->isVisible());
    EXPECT_EQ(w.Image->pixmap().size(), QSize(50, 75));
}
