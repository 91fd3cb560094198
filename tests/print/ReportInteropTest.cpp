// Reports that other word processors wrote, in the report editor: shown on
// screen, in the preview and on paper as they were written, and saved
// without losing what the editor cannot show.
#include "ReportTestSupport.h"

#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "print/richtext/Richeditqorv.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Bullets and numbers as the classic rich edit writes them (\pn, a bullet
// hanging by half an inch, numbers by a quarter), and a list of a list
// table (\ls) whose marker stands at three quarters of an inch.
const QByteArray kLists =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fswiss\\fcharset238 "
    "Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
    "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid7}}\r\n"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 Wyniki:\\par\r\n"
    "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
    "\\fi-720\\li720 Sonda lambda\\par\r\n"
    "{\\pntext\\f1\\'b7\\tab}Katalizator\\par\r\n"
    "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec"
    "{\\pntxta.}}\\fi-360\\li360 Pierwszy\\par\r\n"
    "{\\pntext\\f0 2.\\tab}Drugi\\par\r\n"
    "{\\listtext\\f0 1.\\tab}\\pard\\fi-360\\li1440\\ls1 Lista\\par\r\n"
    "\\pard Koniec\\par\r\n}";

class ReportInterop : public ::testing::Test {
protected:
    void SetUp() override { SetProgramPrintDevice(&printer); }
    void TearDown() override {
        editor.reset();
        SetProgramPrintDevice(nullptr);
        testenv::setDialogHandler({});
    }
    void open(const QByteArray& rtf) {
        editor = std::make_unique<TFormRaport>(nullptr, dir.path());
        QByteArray bytes = rtf;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        edit().WideLines().LoadFromStream(in);
        edit().SetModified(false);
        editor->RichEditQorvChange();
        editor->resize(900, 600);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    TRichEditQorv& edit() const { return *editor->RichEditQorv; }
    // The texts of the preview's first page, as the preview window shows it.
    QList<DrawnText> previewed() {
        QList<DrawnText> texts;
        testenv::setDialogHandler([&](QDialog& d) {
            auto* preview = dynamic_cast<TFormPreview*>(&d);
            if (!preview) {
                ADD_FAILURE() << "not the preview";
                return int(QDialog::Rejected);
            }
            preview->show();
            texts = TextsDrawn(*editor->PrintEngine->PageMetafile);
            return int(QDialog::Rejected);
        });
        editor->MenuItemPreview->trigger();
        return texts;
    }

    // The first page of the report printed for real, into a PDF, as text.
    QString printedText(const QByteArray& rtf) {
        const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
        PrinterService service;
        service.usePdfFile(pdf, 300);
        SetProgramPrintDevice(&service);
        {
            TFormRaport printing(nullptr, dir.path());
            QByteArray bytes = rtf;
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            printing.RichEditQorv->WideLines().LoadFromStream(in);
            testenv::setDialogHandler([](QDialog& d) {
                d.show();
                d.accept();
                return d.result();
            });
            printing.MenuItemPrint->trigger();
        }
        SetProgramPrintDevice(&printer);
        return PdfPageText(pdf, 1);
    }

    QTemporaryDir dir;
    ReportPrinter printer;
    std::unique_ptr<TFormRaport> editor;
};

// Where each marker and each text stands, in document pixels (96 per inch)
// from the left edge of the text: scale is the drawing's pixels per
// document pixel.
void expectListLayout(const QList<DrawnText>& texts, double scale, const char* where) {
    SCOPED_TRACE(where);
    const DrawnText* margin = FindDrawn(texts, QStringLiteral("Wyniki:"));
    ASSERT_NE(margin, nullptr);
    const auto at = [&](const QString& text, int nth = 0) -> double {
        int seen = 0;
        for (const DrawnText& t : texts) {
            if (t.text.startsWith(text) && seen++ == nth)
                return (t.left - margin->left) / scale;
        }
        ADD_FAILURE() << "not drawn: " << text.toStdString() << " #" << nth;
        return -1000;
    };
    const QString bullet(QChar(0x2022));
    struct Expected {
        QString text;
        int nth;
        double x;
    };
    // Markers at the first-line indent, text at the left indent: twips / 15.
    const Expected expected[] = {
        {bullet, 0, 0},   {QStringLiteral("Sonda lambda"), 0, 48},
        {bullet, 1, 0},   {QStringLiteral("Katalizator"), 0, 48},
        {"1.", 0, 0},     {QStringLiteral("Pierwszy"), 0, 24},
        {"2.", 0, 0},     {QStringLiteral("Drugi"), 0, 24},
        {"1.", 1, 72},    {QStringLiteral("Lista"), 0, 96},
        {"Koniec", 0, 0},
    };
    for (const Expected& e : expected)
        EXPECT_NEAR(at(e.text, e.nth), e.x, 1.0) << e.text.toStdString() << " #" << e.nth;
}

} // namespace

TEST_F(ReportInterop, ListsAreDrawnWithTheirMarkersAtTheirHangingIndents) {
    open(kLists);
    edit().SetSelStart(ShownText(edit()).indexOf("Katalizator"));
    EXPECT_TRUE(editor->ToolButtonBullets->isChecked());

    expectListLayout(TextsDrawn(*edit().viewport()), 1.0, "on screen");

    const double printerPixels = printer.sheet.pixelsPerInchX / 96.0;
    expectListLayout(previewed(), printerPixels, "in the preview");

    const QString printed = printedText(kLists);
    EXPECT_TRUE(InOrder(printed, {QString(QChar(0x2022)), "Sonda lambda", QString(QChar(0x2022)),
                                  "Katalizator", "1.", "Pierwszy", "2.", "Drugi", "1.", "Lista"}));
}

TEST_F(ReportInterop, ABulletMadeHereIsDrawnAndEndsWithTheKeysThatEndAList) {
    open(kLists);
    edit().SetSelStart(ShownText(edit()).indexOf("Koniec"));
    editor->ToolButtonBullets->click();
    const QString bullet(QChar(0x2022));
    const QList<DrawnText> texts = TextsDrawn(*edit().viewport());
    const DrawnText* margin = FindDrawn(texts, QStringLiteral("Wyniki:"));
    const DrawnText* text = FindDrawn(texts, QStringLiteral("Koniec"));
    ASSERT_TRUE(margin && text);
    // A bullet at the margin, the text at the first default tab stop.
    EXPECT_NEAR(text->left - margin->left, 48, 1);
    int bullets = 0;
    for (const DrawnText& t : texts)
        bullets += t.text == bullet && std::abs(t.left - margin->left) < 1 ? 1 : 0;
    EXPECT_EQ(bullets, 3);

    // Enter in an empty item and Backspace at an item's start end the list
    // and put the text back at the margin.
    QTest::keyClick(&edit(), Qt::Key_End);
    QTest::keyClick(&edit(), Qt::Key_Return);
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_FALSE(editor->ToolButtonBullets->isChecked());
    QTest::keyClicks(&edit(), QStringLiteral("Podpis"));
    edit().SetSelStart(ShownText(edit()).indexOf("Koniec"));
    QTest::keyClick(&edit(), Qt::Key_Backspace);
    EXPECT_FALSE(editor->ToolButtonBullets->isChecked());
    const QList<DrawnText> after = TextsDrawn(*edit().viewport());
    for (const char* plain : {"Koniec", "Podpis"}) {
        const DrawnText* t = FindDrawn(after, QString::fromLatin1(plain));
        ASSERT_NE(t, nullptr) << plain;
        EXPECT_NEAR(t->left, FindDrawn(after, QStringLiteral("Wyniki:"))->left, 1) << plain;
    }
}
