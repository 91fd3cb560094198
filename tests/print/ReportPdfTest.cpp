// A report of several pages printed for real: through the print dialog
// into a PDF that other tools read back.
#include "ReportTestSupport.h"

#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/TextBandDevice.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "print/richtext/Richeditqorv.h"
#include "support/TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The words of the numbered paragraphs, in the order they were printed.
QStringList wordsOf(const QString& text) {
    QStringList words;
    static const QRegularExpression word(QStringLiteral("Akapit \\d+:|a\\d+-\\d+"));
    for (const QRegularExpressionMatch& m : word.globalMatch(text))
        words << m.captured();
    return words;
}

// Confirms the print dialog with pages from..to chosen in it (0: all).
void choosePages(int from, int to) {
    testenv::setDialogHandler([from, to](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        if (!dialog) {
            ADD_FAILURE() << "not the print dialog";
            return int(QDialog::Rejected);
        }
        dialog->show();
        if (from > 0) {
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
        return dialog->result();
    });
}

} // namespace

TEST(ReportPdf, ARangeOfPagesPrintsThosePagesAndAllPagesHoldEveryLineOnce) {
    QTemporaryDir dir;
    PrinterService service;
    service.usePdfFile(dir.filePath("zakres.pdf"), 300);
    SetProgramPrintDevice(&service);
    TFormRaport editor(nullptr, QString());

    // A report of five pages whose paragraphs run over page breaks.
    QStringList paragraphs;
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
    const QStringList second = wordsOf(PdfPageText(dir.filePath("zakres.pdf"), 1));
    ASSERT_FALSE(second.isEmpty());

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
    EXPECT_EQ(printed, wordsOf(paragraphs.join(' ')));
    SetProgramPrintDevice(nullptr);
}

// Printing a page draws the whole layout: what the page shows must be the
// same whether the lines of the neighbouring pages are sent along (and
// clipped away) or left out.
TEST(ReportPdf, APageDrawnWithoutItsNeighboursLinesLooksTheSame) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= 6; ++i)
        rtf += "\\pard Wiersz " + QByteArray::number(i) +
               " {\\b pogrubiony} {\\ul podkreslony} i dalszy ciag tekstu, ktory zawija sie w "
               "kilka linii na stronie\\par\r\n";
    rtf += "\\pard\\li720\\fi-360{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Punkt "
           "pierwszy\\par\r\n{\\pntext\\'b7\\tab}Punkt drugi\\par\r\n";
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
    const std::unique_ptr<QTextDocument> layout(edit.document()->clone());
    ASSERT_FALSE(layout->rootFrame()->childFrames().isEmpty()) << "the table";

    const WinRect page{30, 20, 330, 180};
    QImage reference(360, 220, QImage::Format_RGB32);
    layout->documentLayout()->setPaintDevice(&reference);
    layout->setDocumentMargin(0);
    layout->setPageSize(QSizeF(page.width(), page.height()));
    const auto drawn = [&](int number, bool band, int* dropped) {
        QImage image(reference.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter target(&image);
        if (band) {
            TextBandDevice device(target, page.top, page.bottom);
            QPainter painter(&device);
            TPrintPreview::DrawRichTextPage(painter, *layout, page, number);
            painter.end();
            *dropped = device.droppedTexts();
        } else {
            TPrintPreview::DrawRichTextPage(target, *layout, page, number);
        }
        return image;
    };
    ASSERT_GE(layout->pageCount(), 4);
    int droppedTotal = 0;
    for (int number = 1; number <= layout->pageCount(); ++number) {
        int dropped = 0;
        const QImage direct = drawn(number, false, nullptr);
        const QImage banded = drawn(number, true, &dropped);
        EXPECT_TRUE(direct == banded) << "page " << number;
        droppedTotal += dropped;
    }
    EXPECT_GT(droppedTotal, 0) << "lines of neighbouring pages were sent and left out";
}
