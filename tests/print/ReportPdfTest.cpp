// A report of several pages printed for real: through the print dialog
// into a PDF that other tools read back.
#include "ReportTestSupport.h"

#include "core/Errorfromsystem.h"
#include "core/MessageTable.h"
#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/TextBandDevice.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "print/richtext/Richeditqorv.h"
#include "support/ScriptedBoxes.h"
#include "support/TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// The words of the numbered paragraphs, in the order they were printed.
QStringList wordsOf(const QString& text) {
    QStringList words;
    // Only the numbered headings and words are picked out, so the line breaks and spacing of the
    // text read back from the PDF do not matter. Text such as "Akapit 3: a3-1" gives two entries,
    // "Akapit 3:" and "a3-1". The pattern is static, so it is compiled once.
    static const QRegularExpression word(QStringLiteral("Akapit \\d+:|a\\d+-\\d+"));
    for (const QRegularExpressionMatch& m : word.globalMatch(text))
        words << m.captured();
    return words;
}

// Confirms the print dialog with pages from..to chosen in it (0: all).
void choosePages(int from, int to) {
    // The handler runs after this function has returned, when the print action opens its dialog,
    // so both numbers are captured by value. It stays installed until another handler replaces it.
    testenv::setDialogHandler([from, to](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        if (!dialog) {
            ADD_FAILURE() << "not the print dialog";
            return int(QDialog::Rejected);
        }
        dialog->show();
        if (from > 0) {
            // The controls are found by the object names inside Qt's own dialog. If one of them is
            // not there, the dialog is rejected, so nothing is printed with a range the test did
            // not choose.
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* first = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* last = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            if (!range || !first || !last) {
                ADD_FAILURE() << "the dialog offers no page range";
                return int(QDialog::Rejected);
            }
            range->click();
            first->setValue(from);
            last->setValue(to);
        }
        dialog->accept();
        // The dialog's own result is handed back instead of a fixed Accepted, so a dialog that
        // does not accept the chosen range counts as not accepted.
        return dialog->result();
    });
}

} // namespace

// The report is printed twice from the same editor, first pages 2 to 3 and then everything, into
// two files. The short file shows that the range picks the right pages, and the full one that no
// words are lost or repeated where a paragraph runs over a page break.
TEST(ReportPdf, ARangeOfPagesPrintsThosePagesAndAllPagesHoldEveryLineOnce) {
    QTemporaryDir dir;
    PrinterService service;
    service.usePdfFile(dir.filePath("zakres.pdf"), 300);
    testenv::setPrintDevice(&service);
    TFormRaport editor(nullptr, QString());

    // A report of five pages whose paragraphs run over page breaks.
    QStringList paragraphs;
    // How many paragraphs fill five pages depends on the fonts and the sheet, so the count grows
    // by two, from 30 up to 198, until the pagination gives five. The list that fitted stays in
    // paragraphs and is the expected text later. If no count fits, the assertion after the loop
    // stops the test.
    for (int count = 30; count < 200; count += 2) {
        paragraphs = NumberedParagraphs(count, 45);
        QByteArray rtf = ScannerReport(paragraphs);
        QBuffer in(&rtf);
        in.open(QIODevice::ReadOnly);
        editor.RichEditQorv->WideLines().LoadFromStream(in);
        if (editor.PrintEngine->Paginate() == 5)
            break;
    }
    ASSERT_EQ(editor.PrintEngine->Paginate(), 5);

    choosePages(2, 3);
    editor.MenuItemPrint->trigger();
    EXPECT_EQ(PdfPageCount(dir.filePath("zakres.pdf")), 2);
    // The range file starts with the report's page 2, so its page 1 is what page 2 of the full
    // print has to match.
    const QStringList second = wordsOf(PdfPageText(dir.filePath("zakres.pdf"), 1));
    ASSERT_FALSE(second.isEmpty());

    // A second file name keeps the two prints apart, while the service and the loaded report stay
    // the same.
    service.usePdfFile(dir.filePath("calosc.pdf"), 300);
    choosePages(0, 0);
    editor.MenuItemPrint->trigger();
    const QString all = dir.filePath("calosc.pdf");
    ASSERT_EQ(PdfPageCount(all), 5);
    QStringList printed;
    for (int page = 1; page <= 5; ++page) {
        const QStringList words = wordsOf(PdfPageText(all, page));
        EXPECT_FALSE(words.isEmpty()) << "page " << page;
        printed << words;
        if (page == 2) {
            EXPECT_EQ(words, second) << "the range printed the second page";
        }
    }
    // The pages' words, joined in page order, must equal the source list entry by entry. A
    // paragraph split between pages 2 and 3 gives its first words to one and the rest to the
    // other, so a word dropped, doubled or moved at the break makes the lists differ.
    EXPECT_EQ(printed, wordsOf(paragraphs.join(' ')));
    // The device is a local object, so the test environment has to let go of it before it is
    // destroyed.
    testenv::setPrintDevice(nullptr);
}

TEST(ReportPdf, AFileWhoseFolderWentSinceTheDialogIsToldWithTheReason) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("pendrive");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + "/raport.pdf";
    PrinterService service;
    service.usePdfFile(pdf, 300);
    testenv::setPrintDevice(&service);
    TFormRaport editor(nullptr, QString());
    QByteArray rtf = ScannerReport(NumberedParagraphs(20));
    QBuffer in(&rtf);
    in.open(QIODevice::ReadOnly);
    editor.RichEditQorv->WideLines().LoadFromStream(in);

    // Boxes counted by earlier tests are cleared, so the count below covers this print alone.
    ScriptedBoxes::instance().reset();
    // The order matters: the dialog is accepted while the folder still exists, and only then is
    // the folder deleted. The failure therefore comes when the file is written, after the user's
    // choice has been taken.
    testenv::setDialogHandler([&folder](QDialog& d) {
        d.show();
        d.accept();
        QDir(folder).removeRecursively();
        return d.result();
    });
    editor.MenuItemPrint->trigger();
    testenv::setDialogHandler({});
    // Exactly one box is expected: none would leave the user believing the report was saved, and
    // two would tell the same failure twice.
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Błąd");
    // The message has three lines: what failed, the full path and the system's reason. ENOENT is
    // the error for a path whose folder does not exist, and its wording is taken from the message
    // table instead of being spelled out here.
    EXPECT_EQ(
        ScriptedBoxes::instance().last().text,
        QStringLiteral("Nie można zapisać pliku\r\n") + pdf + QStringLiteral("\r\n") +
            SystemErrorReason(ENOENT, [](const QString& key) { return DefaultMessageText(key); }));
    // The print must not bring the deleted folder back in order to write its file.
    EXPECT_FALSE(QFileInfo::exists(folder));
    testenv::setPrintDevice(nullptr);
}

TEST(ReportPdf, ThePrintDialogOffersEveryPageForTheUserToNarrow) {
    ProgramPrinterService().useSystemPrinters();
    testenv::setPrintDevice(nullptr);
    TFormRaport editor(nullptr, QString());
    QByteArray rtf = ScannerReport(NumberedParagraphs(40));
    QBuffer in(&rtf);
    in.open(QIODevice::ReadOnly);
    editor.RichEditQorv->WideLines().LoadFromStream(in);
    // The page count is taken before the dialog opens and is the upper end its range must offer.
    // At least two pages are needed, or a range from 1 to 1 would pass without showing that the
    // count reached the dialog.
    const int pages = editor.PrintEngine->Paginate();
    ASSERT_GE(pages, 2);

    // The expectations sit inside the handler and would be skipped without a sound if no dialog
    // opened, so this flag proves that the print dialog really came.
    bool shown = false;
    testenv::setDialogHandler([&](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        shown = dialog != nullptr;
        if (!dialog)
            return int(QDialog::Rejected);
        // The range from the first page to the last, all pages chosen; the
        // page list that only a print server reads is not offered.
        EXPECT_EQ(OfferedPageChoices(*dialog), QStringList{"printRange"});
        EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("printAll"))->isChecked());
        EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("from"))->value(), 1);
        EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("to"))->value(), pages);
        EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("pagesRadioButton"))->isVisible());
        // Rejecting the dialog ends the test without printing anything.
        return int(QDialog::Rejected);
    });
    editor.MenuItemPrint->trigger();
    testenv::setDialogHandler({});
    EXPECT_TRUE(shown);
}

// Printing a page draws the whole layout: what the page shows must be the
// same whether the lines of the neighbouring pages are sent along (and
// clipped away) or left out.
TEST(ReportPdf, APageDrawnWithoutItsNeighboursLinesLooksTheSame) {
    // The text mixes wrapped paragraphs, bold and underlined words, bullets and a bordered table,
    // so each of these kinds of drawing is compared both ways.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= 6; ++i)
        rtf += "\\pard Wiersz " + QByteArray::number(i) +
               " {\\b pogrubiony} {\\ul podkreslony} i dalszy ciag tekstu, ktory zawija sie w "
               "kilka linii na stronie\\par\r\n";
    // The left indent is 720 twips and the first line goes back by 360, so the bullet stands at
    // 360 twips and its text at 720, or 24 and 48 pixels at 96 per inch.
    rtf += "\\pard\\li720\\fi-360{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Punkt "
           "pierwszy\\par\r\n{\\pntext\\'b7\\tab}Punkt drugi\\par\r\n";
    // The cell edges are at 2000 and 5000 twips. The second cell names no left border, as the
    // first cell's right border already stands there.
    rtf += "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 "
           "\\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 \\cellx2000\\clbrdrt\\brdrs"
           "\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 \\cellx5000\r\n"
           "\\pard\\intbl Parametr\\cell Wynik\\cell\\row\r\n";
    for (int i = 7; i <= 12; ++i)
        rtf += "\\pard Wiersz " + QByteArray::number(i) +
               " i dalszy ciag tekstu, ktory zawija sie w kilka linii na stronie\\par\r\n";
    rtf += "}";
    TRichEditQorv edit;
    QBuffer in(&rtf);
    in.open(QIODevice::ReadOnly);
    edit.WideLines().LoadFromStream(in);
    // The layout is changed below, so it is done on a copy and the editor's document keeps its own
    // page size and margin. The clone has no parent, hence the owning pointer.
    const std::unique_ptr<QTextDocument> layout(edit.document()->clone());
    ASSERT_FALSE(layout->rootFrame()->childFrames().isEmpty()) << "the table";

    // The page is 300 by 160 pixels inside a larger picture of 360 by 220. The strip left around
    // it is compared too, so a line that strays over the page's edge shows up as a difference.
    const WinRect page{30, 20, 330, 180};
    QImage reference(360, 220, QImage::Format_RGB32);
    // The text is measured for an image of the same kind as those it is drawn on, so line widths
    // and breaks suit the drawing. With the document margin at zero, the text fills the whole page
    // rectangle.
    layout->documentLayout()->setPaintDevice(&reference);
    layout->setDocumentMargin(0);
    layout->setPageSize(QSizeF(page.width(), page.height()));
    const auto drawn = [&](int number, bool band, int* dropped) {
        QImage image(reference.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter target(&image);
        if (band) {
            // The band device stands between the painter and the picture and is told the page's
            // upper and lower edges, 20 and 180. It counts the texts it leaves out.
            TextBandDevice device(target, page.top, page.bottom);
            QPainter painter(&device);
            TPrintPreview::DrawRichTextPage(painter, *layout, QPointF(page.left, page.top), 1, 1,
                                            number);
            // Painting on the device is finished before its count is read. The count is written
            // only on this path, which is why the direct drawing may pass a null pointer.
            painter.end();
            *dropped = device.droppedTexts();
        } else {
            TPrintPreview::DrawRichTextPage(target, *layout, QPointF(page.left, page.top), 1, 1,
                                            number);
        }
        return image;
    };
    // With four pages or more, at least two have neighbours on both sides, so lines can be left
    // out above as well as below.
    ASSERT_GE(layout->pageCount(), 4);
    int droppedTotal = 0;
    for (int number = 1; number <= layout->pageCount(); ++number) {
        int dropped = 0;
        const QImage direct = drawn(number, false, nullptr);
        const QImage banded = drawn(number, true, &dropped);
        EXPECT_TRUE(direct == banded) << "page " << number;
        droppedTotal += dropped;
    }
    // If nothing had been left out, both pictures would be equal without proving anything.
    EXPECT_GT(droppedTotal, 0) << "lines of neighbouring pages were sent and left out";
}

// Without a printer the preview shows the default sheet at the screen's
// resolution, while the pages are printed into a PDF at the file's own:
// what the preview shows on each page is what that page prints.
TEST(ReportPdf, ThePreviewShowsEachPageWithTheLinesItPrints) {
    ProgramPrinterService().useSystemPrinters();
    testenv::setPrintDevice(nullptr);
    // With a printer installed, the preview could take that printer's sheet and resolution, and
    // this test would no longer compare two different resolutions.
    ASSERT_EQ(ProgramPrinterService().printerCount(), 0) << "the tests see no printer";
    static const QRegularExpression numbered(QStringLiteral("Linia \\d+"));
    const auto linesOf = [](const QString& text) {
        QStringList lines;
        for (const QRegularExpressionMatch& m : numbered.globalMatch(text))
            lines << m.captured();
        return lines;
    };
    QStringList report;
    for (int i = 1; i <= 70; ++i)
        report << QStringLiteral("Linia %1").arg(i);

    // Sizes whose lines the screen's and the file's resolutions break
    // apart when each lays the text out for itself.
    for (const QByteArray& size : {QByteArray("\\fs20"), QByteArray("\\fs24")}) {
        SCOPED_TRACE(size.toStdString());
        QTemporaryDir dir;
        TFormRaport editor(nullptr, QString());
        QByteArray rtf = ScannerReport(report);
        // The report is built once in its usual size and the size is then exchanged everywhere, so
        // the first round leaves the text as it was.
        rtf.replace("\\fs20", size);
        QBuffer in(&rtf);
        in.open(QIODevice::ReadOnly);
        editor.RichEditQorv->WideLines().LoadFromStream(in);

        QList<QStringList> shown;
        // Cut lines are collected while the preview is open and reported together afterwards, each
        // with its position and the page's edges.
        QStringList cut;
        testenv::setDialogHandler([&](QDialog& d) {
            auto* preview = dynamic_cast<TFormPreview*>(&d);
            if (!preview) {
                ADD_FAILURE() << "not the preview";
                return int(QDialog::Rejected);
            }
            preview->show();
            const WinRect page = editor.PrintEngine->PageRect();
            for (int p = 1; p <= preview->PageCount; ++p) {
                // The preview opens on page 1, so Next is pressed only from the second page on.
                // The metafile is read after the click, when it holds the page now shown.
                if (p > 1)
                    preview->ToolButtonNext->click();
                EXPECT_EQ(preview->CurrentPage, p);
                // Text beyond the page's edges is hidden by them; a line
                // across an edge shows cut in half. Two pixels either way
                // are rounding, not a cut.
                QStringList lines;
                for (const DrawnText& t : TextsDrawn(*editor.PrintEngine->PageMetafile)) {
                    // With the upper edge at 100, a text ending at 102 belongs to the page before
                    // and is passed over, one from 97 to 110 counts as cut, and one starting at 98
                    // counts as whole. The lower edge works the same way.
                    if (t.bottom <= page.top + 2 || t.top >= page.bottom - 2)
                        continue;
                    if (t.top < page.top - 2 || t.bottom > page.bottom + 2)
                        cut << QStringLiteral("%1 [%2, %3] on %4 [%5, %6]")
                                   .arg(t.text)
                                   .arg(t.top)
                                   .arg(t.bottom)
                                   .arg(p)
                                   .arg(page.top)
                                   .arg(page.bottom);
                    // A cut line is still listed for its page, so the comparison with the print
                    // does not depend on the check for cuts.
                    lines << linesOf(t.text);
                }
                shown << lines;
            }
            return int(QDialog::Rejected);
        });
        editor.MenuItemPreview->trigger();

        const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
        // The preview's handler fails on any other dialog, so the answer to the print dialog is
        // set up only once the preview has closed.
        PrintIntoFileWhenAsked(pdf);
        editor.MenuItemPrint->trigger();
        testenv::setDialogHandler({});

        EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
        ASSERT_GE(shown.size(), 2) << "the report runs over two pages";
        // Equal page counts are required before the loop, since entry p - 1 of the shown pages is
        // paired with page p of the file.
        ASSERT_EQ(PdfPageCount(pdf), shown.size());
        QStringList printedAll;
        for (int p = 1; p <= shown.size(); ++p) {
            const QStringList printed = linesOf(PdfPageText(pdf, p));
            EXPECT_EQ(shown[p - 1], printed) << "page " << p;
            printedAll << printed;
        }
        // The page comparison alone would pass if preview and print both lost the same line, so
        // all printed lines are also held against the source, from 1 to 70 in order.
        EXPECT_EQ(printedAll, report);
    }
}
