/*
 * Prints protocols, recorded reports and rich text through the program's real print path and reads
 * the resulting PDF files back with outside tools. Most tests click the main window's buttons
 * while a dialog handler plays the user: it picks a file or a queue in the system's print dialog,
 * accepts it, and returns the dialog's result. The text, page count and order of the PDF are then
 * compared with the document and with the page count the program kept. The program's printer is
 * shared by the whole process, so the fixture puts it back to the system's printers around each
 * test. Failures to write, file naming, a private print server and documents imported from a
 * simulated scanner are covered too.
 */
#include "PrintTestSupport.h"
#include "PrivateCups.h"
#include "ReportTestSupport.h"

#include "app/Tformzqd640.h"
#include "core/Errorfromsystem.h"
#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"
#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "support/EventWait.h"
#include "support/FileSizeLimit.h"
#include "support/RealWidgets.h"
#include "support/ScannerConnection.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/Simulator.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>

// Printing for real: through the program's own print path, the system's
// print dialog and a PDF that other tools read back.

namespace {

// Holds one main window per test. Tests that need another setup destroy it first and build a new
// one, as two must not exist at once.
class RealPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's printer as it starts: the system's printers (the
        // tests' own server's, or none).
        ProgramPrinterService().useSystemPrinters();
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    }
    // The window goes before the printer is put back, so a file or queue chosen in one test is not
    // carried over into the next.
    void TearDown() override {
        window.reset();
        ProgramPrinterService().useSystemPrinters();
    }
    void open(const QString& fixture) {
        // The path is invented and only gives the document a name; its content comes from the
        // fixture file.
        window->documentCommands().AddDocumentNode(
            QStringLiteral("/nowhere/") + fixture, fixture,
            std::make_unique<MeasurementDocument>(LoadFixture(fixture)));
    }
    // The page texts of a PDF, each page's lines joined.
    static QStringList pageTexts(const QString& pdf, int pages) {
        // Runs of white space, line ends included, become single spaces, so a phrase can be found
        // even where the page breaks it over two lines.
        QStringList texts;
        for (int p = 1; p <= pages; ++p)
            texts << PdfPageText(pdf, p).simplified();
        return texts;
    }

    std::unique_ptr<TFormZQD640> window;
};

} // namespace

TEST_F(RealPrinting, TheProtocolPrintsToAPdfFileChosenInThePrintDialog) {
    // The file route is taken because there is no printer, so a printer on the machine would make
    // the test check something else.
    ASSERT_EQ(ProgramPrinterService().printerCount(), 0)
        << "the tests see no printer before they start one";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("protokół.pdf");
    open("vehicle.zqd");

    bool offered = false;
    testenv::setDialogHandler([&](QDialog& d) {
        // Any dialog other than the print dialog gives null here and is rejected, which leaves
        // offered false and stops the test at its ASSERT.
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        offered = dialog && chooseFile(*dialog, pdf);
        if (!offered)
            return int(QDialog::Rejected);
        // accept() runs the dialog's own checks of the file, and result() reports whether they let
        // it close.
        dialog->accept();
        return dialog->result();
    });
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    ASSERT_TRUE(offered) << "the print dialog offers a PDF file in a printer's place";
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The count the program kept is compared with the pages really in the file, so a lost or
    // additional page shows.
    const int pages = window->printCommands().printPreview()->KeptPageCount;
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(PdfPageCount(pdf), pages);
    // Row by row as the page shows them, every Polish letter intact.
    EXPECT_TRUE(
        InOrder(PdfPageText(pdf, 1), {"PROTOKÓŁ BADANIA KONTROLNEGO",
                                      "Stacja Kontroli Pojazdów ŻÓŁW",
                                      "Data: 2024-03-15",
                                      "ul. Łąkowa 5, 80-001 Gdańsk",
                                      "Godzina: 10:42:07",
                                      "DANE IDENTYFIKACYJNE POJAZDU:",
                                      "Nr rejestracyjny pojazdu:#",
                                      "GD 4521K",
                                      "Typ i model pojazdu:#",
                                      "Żuraw 1.4 16V",
                                      "Przebieg:#",
                                      "154321",
                                      "Nr silnika:#",
                                      "BXW 123456",
                                      "Nazwa producenta pojazdu:#",
                                      "Źrebięta Łódź",
                                      "Nr nadwozia VIN:#",
                                      "KWZZZ5JZ8B1234567",
                                      "BADANIE FUNKCJONALNE OBD:",
                                      "# - dane wprowadzone ręcznie",
                                      "strona 1/1 koniec wydruku",
                                      "Opis monitorów diagnostycznych: MIS - wypadania zapłonów"}));

    // The font the page was printed in: Arial's metric twin.
    QProcess fonts;
    // pdffonts is a separate program that has to be installed; if it cannot be run, the wait fails
    // and the test stops here.
    fonts.start("pdffonts", {pdf});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QString used = QString::fromUtf8(fonts.readAllStandardOutput());
    // The space after each name matters: "LiberationSans " does not match inside
    // "LiberationSans-Bold ", so each face must be listed for itself.
    for (const char* face : {"LiberationSans ", "LiberationSans-Bold ", "LiberationSans-Italic ",
                             "LiberationSans-BoldItalic "})
        EXPECT_TRUE(used.contains(face)) << face << "\n" << used.toStdString();
    // The tool prints two heading lines and then one line for each font, so 2 + 4 gives 6.
    EXPECT_EQ(used.count('\n'), 6) << "four faces: regular, bold, italic, bold italic";

    // The file served that job: the program has no printer again.
    EXPECT_EQ(ProgramPrinterService().printerCount(), 0);
}

// A PDF file that cannot be written whole: the user is told, and a file of
// that name from before is kept as it was rather than left cut or empty.
TEST_F(RealPrinting, APdfFileThatCannotBeWrittenIsToldAndTheOldFileKept) {
    // The document is opened once and printed in both cases and again at the end, which also shows
    // that a failed job does not spoil the next one.
    open("vehicle.zqd");
    const QByteArray old("the protocol printed yesterday");
    // The two cases fail at different moments: one while data is being written, the other because
    // the folder is no longer there. Only the second has a reason that the message can name.
    const struct {
        const char* what;
        // The disk's room for a file (0: as much as it has).
        rlim_t room;
        // The folder goes once the dialog has checked the file.
        bool folderGoes;
        QString reason; // "": no file's reason, printing failed
    } cases[] = {
        // Full well before the file's end, so that the printer meets the
        // failure as it writes, not only as it closes the file.
        {"a full disk", 4096, false, QString()},
        {"the folder gone", 0, true,
         SystemErrorReason(ENOENT, [](const QString& key) { return DefaultMessageText(key); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoxes::instance().reset();
        QTemporaryDir dir;
        const QString folder = dir.filePath("pendrive");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString pdf = folder + "/protokół.pdf";
        bool offered = false;
        // The handler captures this round's variables by reference, so it is taken away below
        // before they go out of scope.
        testenv::setDialogHandler([&](QDialog& d) {
            auto* dialog = dynamic_cast<QPrintDialog*>(&d);
            offered = dialog && chooseFile(*dialog, pdf);
            if (!offered)
                return int(QDialog::Rejected);
            dialog->accept();
            // This happens after accept(), so the dialog saw a usable folder and no file of that
            // name, and the trouble is met by the print itself.
            if (c.folderGoes) {
                QDir(folder).removeRecursively();
            } else {
                QFile file(pdf);
                // The old text is 30 bytes long, so it fits within the 4096 byte limit that is
                // already in force at this point.
                EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            }
            return dialog->result();
        });
        {
            // The limit is held in a block of its own so that it covers the print alone and not
            // the reading and checking that follow.
            std::optional<FileSizeLimit> limit;
            if (c.room > 0) {
                limit.emplace(c.room);
                ASSERT_TRUE(limit->set());
            }
            real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
        }
        testenv::setDialogHandler({});
        ASSERT_TRUE(offered);
        ASSERT_EQ(ScriptedBoxes::instance().count(), 1) << "the failure is told";
        EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Błąd");
        EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Error);
        // Without a reason the general message is expected. With one, the message has three lines:
        // that the file could not be saved, its full path, and the system's reason.
        EXPECT_EQ(ScriptedBoxes::instance().last().text,
                  c.reason.isEmpty() ? QStringLiteral("Drukowanie jest niemożliwe.")
                                     : QStringLiteral("Nie można zapisać pliku\r\n") + pdf +
                                           QStringLiteral("\r\n") + c.reason);
        if (c.folderGoes) {
            EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing made in the folder's place";
        } else {
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old);
            // The folder must hold just that one file, so a partly written or temporary file left
            // beside it fails the test.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"protokół.pdf"});
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(ProgramPrinterService().printerCount(), 0) << "the file served that job";
    }

    // With room again the same file prints whole.
    QTemporaryDir dir;
    // A new folder is used and no limit is set, so the print has nothing in its way this time.
    const QString pdf = dir.filePath("protokół.pdf");
    ScriptedBoxes::instance().reset();
    PrintIntoFileWhenAsked(pdf);
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    testenv::setDialogHandler({});
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(RealPrinting, TheProtocolsPrintDialogOffersNoChoiceOfPages) {
    // The whole protocol is printed: a page chosen would not be honoured.
    open("long-stamp.zqd");
    bool shown = false;
    QStringList offered;
    testenv::setDialogHandler([&](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        shown = dialog != nullptr;
        // An empty list alone would prove little, as it is also empty when no print dialog
        // appeared; shown is therefore asserted first.
        if (dialog)
            offered = OfferedPageChoices(*dialog);
        return int(QDialog::Rejected);
    });
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    ASSERT_TRUE(shown);
    // With three pages there would have been a choice to offer.
    EXPECT_EQ(window->printCommands().printPreview()->KeptPageCount, 3);
    EXPECT_TRUE(offered.isEmpty()) << offered.join(", ").toStdString();
}

// Without a printer the preview's "Drukuj" offers a PDF file in the print
// dialog, as the print command does, and prints the page shown into it, the
// page as the print command prints it there: for the protocol and for a
// recorded report. The preview then goes on with its own pages.
TEST_F(RealPrinting, ThePreviewPrintsThePageShownIntoAPdfFileWithoutAPrinter) {
    ASSERT_EQ(ProgramPrinterService().printerCount(), 0) << "the tests see no printer";
    // Each case brings its own pattern, because the two kinds of document mark their content
    // differently: numbered stamp lines and page numbers in one, paragraph labels in the other.
    const struct {
        const char* what;
        MeasurementDocument document;
        // The words that tell a page's content apart.
        QRegularExpression words;
    } cases[] = {
        {"protocol", LoadFixture("long-stamp.zqd"),
         QRegularExpression(QStringLiteral("Wiersz pieczęci nr \\d+|strona \\d+/\\d+"))},
        {"report",
         DocumentOfLines(
             {"[DATA]", "TYPE=9", "RTF_USER=" + ScannerReportHex(NumberedParagraphs(60))}),
         QRegularExpression(QStringLiteral("a\\d+-\\d+"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("strona.pdf");
        window->documentCommands().AddDocumentNode(
            QStringLiteral("/nowhere/dokument.zqd"), QStringLiteral("dokument.zqd"),
            std::make_unique<MeasurementDocument>(c.document));
        // Reduces a page to its telling words in reading order, so two pages can be compared
        // without regard to spacing or layout.
        const auto wordsOf = [&c](const QString& text) {
            QStringList found;
            for (const QRegularExpressionMatch& m : c.words.globalMatch(text))
                found << m.captured();
            return found;
        };
        bool printEnabled = false;
        bool fileOffered = false;
        int pagesAfter = 0;
        int countedAfter = 0;
        // One handler serves both windows. Clicking print in the preview opens the print dialog
        // while the preview's handler is still running, so the handler is entered a second time
        // for it.
        testenv::setDialogHandler([&](QDialog& d) {
            if (auto* dialog = dynamic_cast<QPrintDialog*>(&d)) {
                fileOffered = chooseFile(*dialog, pdf);
                if (!fileOffered)
                    return int(QDialog::Rejected);
                dialog->accept();
                return dialog->result();
            }
            auto& preview = dynamic_cast<TFormPreview&>(d);
            preview.show();
            printEnabled = preview.ToolButtonPrintPage->isEnabled();
            // Moves to page 2 before printing, so a print that always took the first page would be
            // caught.
            preview.ToolButtonNext->click();
            real::click(preview.ToolButtonPrintPage);
            // Another move after the print shows that the preview still works, now on page 3.
            preview.ToolButtonNext->click();
            pagesAfter = preview.PageCount;
            // The page count is kept in different places: a report's in the engine of the report
            // window, a protocol's in the main window's preview. FormRaport is set only while a
            // report is being handled.
            countedAfter = FormRaport ? static_cast<int>(FormRaport->PrintEngine->PageStarts.size())
                                      : window->printCommands().printPreview()->KeptPageCount;
            return int(QDialog::Rejected);
        });
        real::part<QToolButton>(*window, "ToolButtonPodglad")->click();

        EXPECT_TRUE(printEnabled) << "a file takes the printer's place";
        ASSERT_TRUE(fileOffered) << "the print dialog offers a PDF file";
        // Printing lays the pages out for the file; this checks that the preview's own count has
        // been restored afterwards.
        EXPECT_EQ(countedAfter, pagesAfter) << "the preview's own pages again";
        EXPECT_EQ(ProgramPrinterService().printerCount(), 0) << "the file served that page";
        EXPECT_EQ(ScriptedBoxes::instance().count(), 0);

        // The whole document is printed by the normal command as a reference, and its page 2 must
        // hold the same words as the single page printed before.
        const QString all = dir.filePath("wszystkie.pdf");
        PrintIntoFileWhenAsked(all);
        real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
        testenv::setDialogHandler({});
        ASSERT_EQ(PdfPageCount(pdf), 1);
        ASSERT_GE(PdfPageCount(all), 3);
        const QStringList printed = wordsOf(PdfPageText(pdf, 1));
        // Needs at least two words, as two empty lists would also be equal.
        EXPECT_GT(printed.size(), 1);
        EXPECT_EQ(printed, wordsOf(PdfPageText(all, 2)));
    }
}

// The preview's own print of the page shown: a file whose folder went
// after the dialog is told with its reason, for the protocol and for a
// recorded report alike.
TEST_F(RealPrinting, ThePreviewTellsAPageFileThatCouldNotBeWritten) {
    const struct {
        const char* what;
        MeasurementDocument document;
    } cases[] = {
        {"protocol", LoadFixture("vehicle.zqd")},
        {"report", DocumentOfLines({"[DATA]", "TYPE=9",
                                    "RTF_USER=" + ScannerReportHex(NumberedParagraphs(5))})},
    };
    // The expected reason is built from ENOENT, the error for a missing path, and the program's
    // default message texts, so it is not spelled out here.
    const QString reason =
        SystemErrorReason(ENOENT, [](const QString& key) { return DefaultMessageText(key); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoxes::instance().reset();
        QTemporaryDir dir;
        const QString folder = dir.filePath("pendrive");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString pdf = folder + "/strona.pdf";
        window->documentCommands().AddDocumentNode(
            QStringLiteral("/nowhere/dokument.zqd"), QStringLiteral("dokument.zqd"),
            std::make_unique<MeasurementDocument>(c.document));
        bool offered = false;
        int boxesInPreview = -1;
        testenv::setDialogHandler([&](QDialog& d) {
            if (auto* dialog = dynamic_cast<QPrintDialog*>(&d)) {
                offered = chooseFile(*dialog, pdf);
                if (!offered)
                    return int(QDialog::Rejected);
                dialog->accept();
                // Removed after accept(), which would otherwise have to judge a file in a missing
                // folder.
                QDir(folder).removeRecursively();
                return dialog->result();
            }
            auto& preview = dynamic_cast<TFormPreview&>(d);
            preview.show();
            real::click(preview.ToolButtonPrintPage);
            // Counted right after the click, before the preview closes. The starting value -1
            // shows if this line was never reached.
            boxesInPreview = ScriptedBoxes::instance().count();
            return int(QDialog::Rejected);
        });
        real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
        testenv::setDialogHandler({});
        ASSERT_TRUE(offered);
        EXPECT_EQ(boxesInPreview, 1) << "told while the preview is open";
        ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
        EXPECT_EQ(ScriptedBoxes::instance().last().text,
                  QStringLiteral("Nie można zapisać pliku\r\n") + pdf + QStringLiteral("\r\n") +
                      reason);
        // The failed print must not create the folder again.
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

// Turns a document's name into the base of a file name. The rules concern characters and names
// that some file systems refuse, so a file can be moved to one of those as well.
TEST(PrintFileName, IsTheDocumentsNameWithoutWhatFileSystemsRefuse) {
    struct Case {
        const char* document;
        const char* file;
    };
    // The extension goes whatever its case, but "1.4 16V" keeps its dot. Each forbidden character
    // becomes one underscore, and outer spaces and dots are cut. Reserved device names get an
    // underscore at the end: "COM1" becomes "COM1_", while "COM10" is not reserved and stays. A
    // name that is only an extension gives an empty result.
    for (const Case& c :
         {Case{"rep_pl.zqd", "rep_pl"}, Case{"GD 4521K.ZQD", "GD 4521K"},
          Case{"Żuraw 1.4 16V", "Żuraw 1.4 16V"},
          Case{"WA 12345: przegląd?.zqd", "WA 12345_ przegląd_"},
          Case{"a/b\\c*d\"e<f>g|h", "a_b_c_d_e_f_g_h"}, Case{"ZQD 640 *", "ZQD 640 _"},
          Case{"  wydruk. . ", "wydruk"}, Case{"nul.zqd", "nul_"}, Case{"COM1", "COM1_"},
          Case{"COM10", "COM10"}, Case{".zqd", ""}, Case{"", ""}}) {
        EXPECT_EQ(PrintFileBaseName(QString::fromUtf8(c.document)), QString::fromUtf8(c.file))
            << c.document;
    }
    // Control characters such as tab and line feed are replaced in the same way.
    EXPECT_EQ(PrintFileBaseName(QStringLiteral("a\tb\nc")), QStringLiteral("a_b_c"));
}

TEST_F(RealPrinting, APdfFileIsOfferedUnderTheNameOfTheDocumentPrinted) {
    // Read from the scanner and not saved: the window's caption, the job's
    // title, names no vehicle and ends in '*'.
    TreeNode* protocol =
        itemOf(*window, window->documentCommands().AddDocumentNode(
                            QString(), QStringLiteral("WA 12345: Żuraw.zqd"),
                            std::make_unique<MeasurementDocument>(LoadFixture("vehicle.zqd"))));
    // Confirms the starting point: the document counts as unsaved, so the caption could not serve
    // as a file name.
    ASSERT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
    // A recorded report opened from its file.
    TreeNode* report = itemOf(
        *window,
        window->documentCommands().AddDocumentNode(
            QStringLiteral("/nowhere/rep_pl.zqd"), QStringLiteral("rep_pl.zqd"),
            std::make_unique<MeasurementDocument>(DocumentOfLines(
                {"[DATA]", "TYPE=9", "RTF_USER=" + ScannerReportHex(NumberedParagraphs(3))}))));
    ASSERT_TRUE(protocol && report);

    QString offered;
    QString title;
    // Reads the suggested file and the job title and then rejects, so nothing is printed. The
    // variables keep their last values, which is why each print is checked before the next one is
    // started.
    testenv::setDialogHandler([&](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        // The field is found by its object name inside Qt's own print dialog, so this depends on
        // how that dialog is built.
        offered = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
        title = dialog->printer()->docName();
        return int(QDialog::Rejected);
    });
    // Both documents are open, and the item made current decides which one is printed.
    window->treeView()->setCurrentItem(protocol);
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    // The colon has become an underscore and ".zqd" has given way to ".pdf"; the letter Ż is kept.
    EXPECT_EQ(QFileInfo(offered).fileName(), QString::fromUtf8("WA 12345_ Żuraw.pdf"));
    EXPECT_TRUE(QFileInfo(offered).isAbsolute()) << offered.toStdString();
    EXPECT_EQ(title, window->windowTitle()) << "the job keeps its title";

    window->treeView()->setCurrentItem(report);
    // The second print checks that the offered name follows the document and is not left over from
    // the first.
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    EXPECT_EQ(QFileInfo(offered).fileName(), "rep_pl.pdf");
    EXPECT_EQ(title, "Raport BezNazwy");
    testenv::setDialogHandler({});
}

TEST_F(RealPrinting, APaperChosenInThePrintDialogBreaksThePagesAnewAndEveryOneIsPrinted) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("a5.pdf");
    open("long-stamp.zqd");
    int countedBefore = 0;
    testenv::setDialogHandler([&](QDialog& d) {
        // Taken while the dialog is open, so this is the count on the original paper.
        countedBefore = window->printCommands().printPreview()->KeptPageCount;
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        if (!chooseFile(dialog, pdf))
            return int(QDialog::Rejected);
        // The paper is changed only after accept(), so that the dialog cannot write its own page
        // size over it.
        dialog.accept();
        // The user's paper (as the dialog's page set-up would set it).
        dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
        return dialog.result();
    });
    real::part<QAction>(*window, "MenuItemDrukuj")->trigger();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const int pages = window->printCommands().printPreview()->KeptPageCount;
    EXPECT_EQ(countedBefore, 3);
    // Smaller sheets must give more pages than before; otherwise the change of paper had no effect
    // and the checks below would mean little.
    ASSERT_GT(pages, countedBefore);
    ASSERT_EQ(PdfPageCount(pdf), pages);
    const QStringList texts = pageTexts(pdf, pages);
    for (int p = 1; p <= pages; ++p) {
        // Every page must show the new total, and the closing words are expected on the last one.
        // With 6 pages, that is "strona 1/6" on the first and "strona 6/6 koniec wydruku" on the
        // last.
        EXPECT_TRUE(texts[p - 1].contains(
            QStringLiteral("strona %1/%2%3")
                .arg(p)
                .arg(pages)
                .arg(p == pages ? QStringLiteral(" koniec wydruku") : QString())))
            << texts[p - 1].toStdString();
        EXPECT_TRUE(texts[p - 1].startsWith("PROTOKÓŁ BADANIA KONTROLNEGO"));
    }
    // The stamp's 150 lines, each once and in order, over the pages.
    QStringList lines;
    // Comparing the joined pages with the full list in order finds a line that was lost or moved
    // at a page break.
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Wiersz pieczęci nr %1 – Żółta ćma łąkowa").arg(i);
    EXPECT_TRUE(InOrder(texts.join(' '), lines));
    EXPECT_EQ(texts.join(' ').count("Wiersz pieczęci nr 1 "), 1);
    // The part that follows the stamp must still be there, so nothing was cut off at the end.
    EXPECT_TRUE(texts.last().contains("DANE IDENTYFIKACYJNE POJAZDU:"));
}

// Uses a printer service and a print engine of its own, without the main window's commands, and
// prints a plain numbered text.
TEST_F(RealPrinting, ARichTextPrintsItsPagesWithoutLosingOrRepeatingALine) {
    QTemporaryDir dir;
    PrinterService service;
    service.usePdfFile(dir.filePath("rich.pdf"), 600, QPageSize::A5);
    QTextDocument text;
    QStringList lines;
    for (int i = 1; i <= 140; ++i)
        lines << QStringLiteral("Linia %1: zażółć gęślą jaźń").arg(i);
    text.setPlainText(lines.join('\n'));
    TPrintPreview engine(service, &text, false);
    // The pages have to be worked out first, since their number is the end of the range printed
    // next.
    const int pages = engine.Paginate();
    ASSERT_GE(pages, 3);
    engine.RenderRichEditPages(false, 1, pages);
    ASSERT_EQ(PdfPageCount(dir.filePath("rich.pdf")), pages);
    const QString all = pageTexts(dir.filePath("rich.pdf"), pages).join(' ');
    EXPECT_TRUE(InOrder(all, lines));
    // A line is counted together with the space that follows it in the joined text. The last line
    // has nothing after it and so gives 0; that it is present at all is shown by the ordered check
    // above.
    for (const QString& l : {lines.first(), lines[70], lines.last()})
        EXPECT_EQ(all.count(l + " "), l == lines.last() ? 0 : 1) << l.toStdString();

    // A range: exactly its pages.
    service.usePdfFile(dir.filePath("range.pdf"), 600, QPageSize::A5);
    engine.RenderRichEditPages(false, 2, 2);
    ASSERT_EQ(PdfPageCount(dir.filePath("range.pdf")), 2);
    EXPECT_FALSE(PdfPageText(dir.filePath("range.pdf"), 1).contains(lines.first()));
}

// Prints over a real print server that the test starts for itself, and waits for the file its
// queue produces. The printers are looked up again once the server runs, and the window is built
// after that.
TEST_F(RealPrinting, TheProtocolPrintsOnTheQueuesOfTheTestsOwnPrintServer) {
    PrivateCups cups;
    QString why;
    ASSERT_TRUE(cups.start(&why)) << "the tests' own print server did not start: "
                                  << why.toStdString();
    // The program finds the queue as a user's program finds an installed
    // printer, and prints on it through its own print path and dialog.
    // (One main window at a time: the program has one.)
    window.reset();
    ProgramPrinterService().useSystemPrinters();
    ASSERT_GE(ProgramPrinterService().printerCount(), 1);
    EXPECT_EQ(ProgramPrinterService().printer().printerName(), PrivateCups::kQueue);
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    open("long-stamp.zqd");

    QString offered;
    // The handler reads this by reference, so assigning another queue later reuses the same
    // handler for the second print.
    QString wanted = PrivateCups::kQueue;
    QStringList pageChoices;
    testenv::setDialogHandler([&](QDialog& d) {
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        if (!printers)
            return int(QDialog::Rejected);
        offered = printers->currentText();
        // A print server's queue would take a choice of pages itself; the
        // protocol is printed whole all the same.
        pageChoices << OfferedPageChoices(dialog);
        // The page choices are collected both before and after this selection, because picking a
        // printer can change what the dialog offers.
        printers->setCurrentIndex(printers->findText(wanted));
        pageChoices << OfferedPageChoices(dialog);
        dialog.accept();
        return dialog.result();
    });
    // Taken before the click and given to waitForOutput(), so a file from an earlier job is not
    // taken for this one.
    QDateTime started = QDateTime::currentDateTime();
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    EXPECT_EQ(offered, PrivateCups::kQueue) << "the print dialog offers the queue, chosen";
    EXPECT_TRUE(pageChoices.isEmpty()) << pageChoices.join(", ").toStdString();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);

    // A queue does its work after the print command has returned, so the result has to be waited
    // for; an empty path means that none came.
    QString pdf = cups.waitForOutput(PrivateCups::kQueue, started, &why);
    ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
    const int pages = window->printCommands().printPreview()->KeptPageCount;
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(PdfPageCount(pdf), pages);
    const QStringList texts = pageTexts(pdf, pages);
    // Guards the three indexed pages below.
    ASSERT_EQ(texts.size(), pages);
    EXPECT_TRUE(InOrder(texts[0],
                        {"PROTOKÓŁ BADANIA KONTROLNEGO", "Wiersz pieczęci nr 1 – Żółta ćma łąkowa",
                         "Data: 2024-03-16", "strona 1/3"}));
    EXPECT_TRUE(InOrder(texts[1],
                        {"PROTOKÓŁ BADANIA KONTROLNEGO", "Wiersz pieczęci nr 100 ", "strona 2/3"}));
    EXPECT_TRUE(InOrder(texts[2],
                        {"PROTOKÓŁ BADANIA KONTROLNEGO", "Wiersz pieczęci nr 150 ",
                         "DANE IDENTYFIKACYJNE POJAZDU:", "KR 7777", "strona 3/3 koniec wydruku"}));

    // This part depends on the machine: without that queue it is skipped and the test can still
    // pass.
    if (cups.hasCupsPdfQueue()) {
        // The PDF printer of cups-pdf, chosen in the dialog: as many sheets.
        wanted = PrivateCups::kCupsPdfQueue;
        // The time is taken anew, so that only output of the second job counts.
        started = QDateTime::currentDateTime();
        real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
        pdf = cups.waitForOutput(PrivateCups::kCupsPdfQueue, started, &why);
        ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
        EXPECT_EQ(PdfPageCount(pdf), window->printCommands().printPreview()->KeptPageCount);
        cups.removeOutput(pdf);
        EXPECT_EQ(ProgramPrinterService().printer().printerName(), PrivateCups::kCupsPdfQueue)
            << "the printer chosen stays chosen";
    }
    // The window is destroyed while the server is still running, and only then is the server
    // stopped.
    window.reset();
    cups.stop();
}

// Follows documents all the way from the scanner to paper: connect to a simulated device, import
// what it stores, disconnect, and print what was imported. The scanner is stopped before printing,
// so the protocols can rely only on the imported data.
TEST_F(RealPrinting, TheProtocolOfEveryDocumentImportedFromTheScannerPrints) {
    // The expected texts below use Polish number forms, such as "0,45" with a decimal comma, so
    // the result must not depend on the machine's own settings.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    sim::Simulator scanner;
    ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
    scanner.LoadDemoContent();
    window.reset();
    // The fixture's window has been destroyed just before, because this one needs the arguments
    // that lead it to the simulator.
    window = std::make_unique<TFormZQD640>(scannerArguments(scanner));
    const ScannerConnection connection(*window, scanner);
    // The reference belongs to this window, which must therefore stay the same until the last use
    // of quiet.
    const ScannerLink& link = window->link();
    // The link is at rest only when all three hold: no exchange is under way, none is waiting, and
    // the connecting window is gone. Checking one alone could catch a short pause between two
    // exchanges.
    const auto quiet = [&] {
        return !link.ExchangeRunning() && link.QueueEmpty() &&
               !window->scannerCommands().connectingWindow();
    };
    ASSERT_TRUE(settle(quiet)) << "the scanner's tree is read";

    // Every file of the scanner but the report, imported as the user does:
    // selected in the scanner's tree, "Importuj".
    QList<TreeNode*> entries;
    // Stored in a std::function because the lambda calls itself. TYPE 0 entries are searched for
    // their children, TYPE 9 is left out, and the others are collected in tree order.
    std::function<void(TreeNode*)> collect = [&](TreeNode* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            TreeNode* child = node->childNode(i);
            const QString type = child->document()->value("TYPE");
            if (type == "0")
                collect(child);
            else if (type != "9")
                entries << child;
        }
    };
    collect(window->deviceRoot());
    QStringList types;
    for (TreeNode* e : entries)
        types << e->document()->value("TYPE");
    // Fixes both the number and the order of the entries, which later steps rely on when they
    // treat the last one differently.
    ASSERT_EQ(types, QStringList({"8", "3", "6"}));
    QList<TreeNode*> imported;
    for (TreeNode* entry : entries) {
        // The number of top-level items before the import is also the index at which the new item
        // appears, since it is added at the end.
        const int before = window->treeView()->topLevelItemCount();
        window->treeView()->setCurrentItem(entry);
        real::part<QToolButton>(*window, "ToolButtonImportuj")->click();
        // Waits for both conditions, as the link could be quiet before the import has added its
        // item.
        ASSERT_TRUE(settle([&] {
            return quiet() && window->treeView()->topLevelItemCount() > before;
        })) << entry->text().toStdString();
        imported << asNode(window->treeView()->topLevelItem(before));
    }
    real::trigger(*window, "MenuItemPolacz");
    // The port must be closed before the simulator is stopped, so the program does not lose its
    // device in the middle of an exchange.
    ASSERT_TRUE(settle([&] { return !window->scannerCommands().portOpen(); }));
    scanner.Stop();

    // What the simulated scanner holds, as each protocol must show it.
    const QStringList head = {"PROTOKÓŁ BADANIA KONTROLNEGO",
                              "Data: 2024-03-05",
                              "Godzina: 12:34",
                              "Nr rejestracyjny pojazdu:# WA 12345",
                              "Typ i model pojazdu:# Octavia",
                              "Przebieg:# 123456",
                              "Nr silnika:# 1.9 TDI",
                              "Nazwa producenta pojazdu:# Skoda",
                              "Nr nadwozia VIN: TMBAB41U012345678",
                              "BADANIE FUNKCJONALNE OBD:"};
    // Both imported protocols must show these same rows, in this order, after the heading rows.
    const QStringList inspection = {
        "Standard komunikacji OBDII: EOBD", "Adres modułu sterownika: 10",
        "Status/norma OBDII: ISO 15765-4", "Ilość czujników tlenu: 1 Lokalizacja czujników: B1S1",
        "Monitory pokładowe: Wszystkie testy systemowe wykonane: TAK",
        "MIS FUEL CC CAT HCAT EVAP AIR AC O2S HO2S EGR",
        "Zakończone Tak Tak Tak Tak Tak Tak Tak Tak Tak Tak Tak",
        "Kontrola sygnału czujników tlenu: Wynik testu czujników tlenu POZYTYWNY",
        "Dane fabr.(nominalne) Parametry zmierzone Wynik testu",
        "Temperatura silnika [°C] min.: 80 90 wartość w przedziale",
        "Prędkość obrotowa [1/min] min.: 2400 max.: 2800 2600 wartość w przedziale",
        "Sygnał czujnika B1S1 [V] DS min.: 0,1 max.: - 0,45 wartość w przedziale",
        // The record's three other sensor slots, left empty.
        "Sygnał czujnika DS test nie wykonany Sygnał czujnika DS test nie wykonany Sygnał "
        "czujnika DS test nie wykonany",
        "Rodzaj czujnika: DS - dwustanowy (przełączany), SP - ciągły (szerokopasmowy)",
        "Pamięć usterek: Zarejestrowano kody usterek związane z emisją spalin: NIE",
        "Liczba usterek zarejestrowanych: 1",
        "10h P0420 Catalyst System Efficiency Below Threshold",
        "Wynik testu lampki MIL Wynik testu NIEZALICZONY",
        "Zachowanie kontrolki MIL podczas włączania zapłonu# PRAWIDŁOWE",
        "Rzeczywisty stan kontrolki MIL# WYŁĄCZONA", "Żądany stan kontrolki MIL WYŁĄCZONA",
        "Dodatkowe objaśnienia lub uwagi diagnosty:", "WYNIK KOŃCOWY BADANIA: POZYTYWNY",
        "Jan Kowalski D-001", "Przyrząd użyty do badania:",
        "TARNELL, ZQD640, Wersja urządzenia: 1.07 (Wersja oprogramowania: 3.9.20)",
        "Certyfikat zgodności ITS: ITS Warszawa", "strona 1/1 koniec wydruku"};
    // A recorded run is charted, not printed.
    window->treeView()->setCurrentItem(imported.takeLast());
    // takeLast() above has also removed this item from the list, so the print loop runs over the
    // two others only.
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonDrukuj")->isEnabled());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemDrukuj")->isEnabled());

    QTemporaryDir dir;
    for (int i = 0; i < imported.size(); ++i) {
        SCOPED_TRACE(imported[i]->text().toStdString());
        window->treeView()->setCurrentItem(imported[i]);
        // Makes sure that the selected item is really the one shown, since the print button acts
        // on that.
        ASSERT_EQ(itemOf(*window, window->shownNode()), imported[i]);
        const QString pdf = dir.filePath(QStringLiteral("import%1.pdf").arg(i));
        // The handler is set again in each round because each document goes to its own file.
        PrintIntoFileWhenAsked(pdf);
        real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
        ASSERT_EQ(PdfPageCount(pdf), 1);
        // Joins the page into one line with single spaces, the form in which the expected rows are
        // written.
        const QString text = PdfPageText(pdf, 1).simplified();
        EXPECT_TRUE(InOrder(text, head + inspection));
    }
    // One check for the whole run: neither connecting, importing nor printing may have raised a
    // message box.
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}
