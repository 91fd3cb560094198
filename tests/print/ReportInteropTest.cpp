// Reports that other word processors wrote, in the report editor: shown on
// screen, in the preview and on paper as they were written, and saved
// without losing what the editor cannot show.
#include "ReportTestSupport.h"

#include "platform/FileDialogs.h"
#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "print/richtext/Richeditqorv.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QSet>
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

// A report's fonts as word processors on Windows name them: charset aliases
// with the family, pitch, panose and alternative name Windows gave them,
// and a font this system knows nothing of in the Western character set.
const QByteArray kFonts =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl"
    "{\\f0\\fswiss\\fcharset238\\fprq2{\\*\\panose 020b0604020202020204}{\\*\\fname Arial;}"
    "Arial CE;}"
    "{\\f1\\froman\\fcharset238\\fprq2 Times New Roman CE;}"
    "{\\f2\\fmodern\\fcharset238\\fprq1 Courier New CE;}"
    "{\\f3\\fswiss\\fcharset0\\fprq2 Zqd Nieznana;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 Sonda lambda\\par\r\n"
    "\\f1 Katalizator \\'b3adny\\par\r\n"
    "\\f2 Kod P0420\\par\r\n"
    "\\f3 Caf\\'e9 Inny\\par\r\n}";

// What the editor cannot show, before the text and inside it.
const QByteArray kKept =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\r\n"
    "{\\stylesheet{\\f0\\fs20 Normal;}}{\\info{\\title Raport}{\\author Diagnosta}}\r\n"
    "\\sectd{\\header\\pard\\plain\\f0 Stacja kontroli\\par}"
    "{\\footer\\pard\\plain\\f0 Strona {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\r\n"
    "\\pard\\plain\\f0\\fs20 Wynik badania{\\footnote\\pard\\plain\\f0 {\\super\\chftn} "
    "przypis\\par} pozytywny.\\par\r\n"
    "Uwagi: brak{\\*\\bkmkstart _GoBack}{\\*\\bkmkend _GoBack}.\\par\r\n}";

class ReportInterop : public ::testing::Test {
protected:
    void SetUp() override { testenv::setPrintDevice(&printer); }
    void TearDown() override {
        editor.reset();
        testenv::setPrintDevice(nullptr);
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

    // The report saved by the Save button, as the file holds it.
    QByteArray saved() {
        const QString path = dir.filePath(QStringLiteral("zapisany.rtf"));
        testenv::setFileDialogHandler([path](const filedialog::Request&) {
            return filedialog::Result{true, path, 1};
        });
        editor->ToolButtonSave->click();
        testenv::setFileDialogHandler({});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // The first page of the report printed for real, into a PDF, as text.
    QString printedText(const QByteArray& rtf, QString* fonts = nullptr) {
        const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
        PrinterService service;
        service.usePdfFile(pdf, 300);
        testenv::setPrintDevice(&service);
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
        testenv::setPrintDevice(&printer);
        if (fonts) {
            QProcess list;
            list.start(QStringLiteral("pdffonts"), {pdf});
            EXPECT_TRUE(list.waitForFinished(30000));
            *fonts = QString::fromUtf8(list.readAllStandardOutput());
        }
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

TEST_F(ReportInterop, FontsAreShownInTheFamiliesWordProcessorsChooseAndTheirTableIsWrittenBack) {
    open(kFonts);
    struct Shown {
        const char* text;
        const char* family;
    };
    // The charset alias and its alternative name lead to the metric twins.
    const Shown shown[] = {{"Sonda lambda", "Liberation Sans"},
                           {"Katalizator", "Liberation Serif"},
                           {"Kod P0420", "Liberation Mono"}};
    const QList<DrawnText> screen = TextsDrawn(*edit().viewport());
    const QList<DrawnText> preview = previewed();
    for (const Shown& s : shown) {
        for (const QList<DrawnText>* texts : {&screen, &preview}) {
            const DrawnText* t = FindDrawn(*texts, QString::fromLatin1(s.text));
            ASSERT_NE(t, nullptr) << s.text;
            EXPECT_EQ(t->family, s.family)
                << s.text << (texts == &screen ? " on screen" : " previewed");
        }
    }
    QString fonts;
    printedText(kFonts, &fonts);
    for (const char* face : {"LiberationSans ", "LiberationSerif ", "LiberationMono "})
        EXPECT_TRUE(fonts.contains(QLatin1String(face))) << face << " not in\n"
                                                         << fonts.toStdString();

    // The font list names each family once, without its makers' tags.
    QStringList listed;
    for (int i = 0; i < editor->ComboBoxFontName->count(); ++i)
        listed << editor->ComboBoxFontName->itemText(i);
    EXPECT_TRUE(listed.contains("Liberation Serif"));
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
    const QStringList tagged = listed.filter(QStringLiteral("["));
    EXPECT_TRUE(tagged.isEmpty()) << tagged.join(", ").toStdString();

    // A font chosen here joins the table after the report's own, which is
    // written back as it came; each text keeps its font and the character
    // set of its font.
    edit().SetSelStart(ShownText(edit()).indexOf("Inny"));
    edit().SetSelLength(4);
    const int chosen = editor->ComboBoxFontName->findText("Liberation Serif");
    ASSERT_GE(chosen, 0);
    editor->ComboBoxFontName->setCurrentIndex(chosen);
    emit editor->ComboBoxFontName->activated(chosen);
    const QByteArray bytes = saved();
    EXPECT_TRUE(bytes.contains(
        "{\\fonttbl{\\f0\\fswiss\\fcharset238\\fprq2{\\*\\panose 020b0604020202020204}"
        "{\\*\\fname Arial;}Arial CE;}{\\f1\\froman\\fcharset238\\fprq2 Times New Roman CE;}"
        "{\\f2\\fmodern\\fcharset238\\fprq1 Courier New CE;}{\\f3\\fswiss\\fcharset0\\fprq2 Zqd "
        "Nieznana;}{\\f4\\fnil\\fcharset238 Liberation Serif;}}"))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("Sans Serif"));
    EXPECT_TRUE(bytes.contains("{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue128;}"));
    EXPECT_TRUE(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0"));
    for (const char* written : {"\\pard\\fs20 Sonda lambda", "\\f1 Katalizator \\'b3adny",
                                "\\f2 Kod P0420", "\\f3 Caf\\'e9 ", "\\f4 Inny"})
        EXPECT_TRUE(bytes.contains(written)) << written << " not in\n" << bytes.toStdString();
}

TEST_F(ReportInterop, WhatTheEditorCannotShowIsKeptWhereItStood) {
    open(kKept);
    const QString text = edit().document()->toPlainText();
    for (const char* hidden : {"Stacja", "przypis", "Strona", "Raport", "_GoBack"})
        EXPECT_FALSE(text.contains(QLatin1String(hidden))) << hidden;

    // The user corrects the remark and saves.
    edit().SetSelStart(ShownText(edit()).indexOf("brak"));
    edit().SetSelLength(4);
    QTest::keyClicks(&edit(), QStringLiteral("bez usterek"));
    const QByteArray bytes = saved();
    const QByteArray header =
        "{\\stylesheet{\\f0\\fs20 Normal;}}{\\info{\\title Raport}{\\author Diagnosta}}"
        "{\\header\\pard\\plain\\f0 Stacja kontroli\\par}"
        "{\\footer\\pard\\plain\\f0 Strona {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}";
    EXPECT_TRUE(bytes.contains(header)) << bytes.toStdString();
    EXPECT_LT(bytes.indexOf(header), bytes.indexOf("Wynik")) << "before the text, as it came";
    EXPECT_TRUE(bytes.contains("Wynik badania{\\footnote\\pard\\plain\\f0 {\\super\\chftn} "
                               "przypis\\par} pozytywny."))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("bez usterek{\\*\\bkmkstart _GoBack}{\\*\\bkmkend _GoBack}."))
        << bytes.toStdString();

    // Read again, it shows and keeps the same.
    open(bytes);
    EXPECT_EQ(edit().document()->toPlainText(), QString(text).replace("brak", "bez usterek"));
    EXPECT_EQ(saved(), bytes);
}

TEST_F(ReportInterop, ATableInATablesCellStaysATableThroughASave) {
    QFile fixture(QStringLiteral(ZQD_TEST_DATA_DIR "/rtf/wordprocessor-nested-table.rtf"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    open(fixture.readAll());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as read" : "as saved and read again");
        // The nested cells stand side by side in the outer cell, its rows
        // one under the other: a table, not text.
        const QList<DrawnText> texts = TextsDrawn(*edit().viewport());
        const DrawnText* measure = FindDrawn(texts, QStringLiteral("Pomiar"));
        const DrawnText* co = FindDrawn(texts, QStringLiteral("CO"));
        const DrawnText* value = FindDrawn(texts, QStringLiteral("0,2%"));
        const DrawnText* hc = FindDrawn(texts, QStringLiteral("HC"));
        const DrawnText* verdict = FindDrawn(texts, QStringLiteral("Wynik w normie"));
        ASSERT_TRUE(measure && co && value && hc && verdict);
        EXPECT_GT(co->left, measure->left + 150) << "in the second column";
        EXPECT_EQ(value->baseline, co->baseline);
        EXPECT_NEAR(value->left - co->left, 100, 2) << "1500 - 0 twips, one nested column";
        EXPECT_GT(hc->baseline, co->baseline);
        EXPECT_EQ(hc->left, co->left);
        EXPECT_GT(verdict->baseline, hc->baseline);
        EXPECT_FALSE(edit().document()->toPlainText().contains(QLatin1Char('\t')));
        open(saved());
    }
}
