// A document's recorded report edited, printed, previewed and saved from
// the main window, through its menus and tool buttons.
#include "ReportTestSupport.h"

#include "app/Tformzqd640.h"
#include "documents/TreeNode.h"
#include "platform/FileDialogs.h"
#include "platform/ModalDialogs.h"
#include "print/PrinterService.h"
#include "print/ReportBridge.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/richtext/Richeditqorv.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// The Polish letters, such as ł and ż, lie outside seven bits, so they show whether text survives
// the trip through stored RTF. Tests compare only the first two shown lines with this list,
// leaving out whatever the editor shows after them.
const QStringList kReport = {QString::fromUtf8("Raport z badania pojazdu GD 4521K"),
                             QString::fromUtf8("Sonda lambda: sygnał poprawny, żółta lampka MIL")};

class ReportBridge : public ::testing::Test {
protected:
    // The printer double goes in before the window is built, so nothing the window does at
    // start-up can reach a real device.
    void SetUp() override {
        testenv::setPrintDevice(&printer);
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    }
    // Runs in the reverse order of SetUp: the window goes while the print device is still
    // installed, and the pointer is cleared before the fixture's printer is destroyed.
    void TearDown() override {
        window.reset();
        testenv::setPrintDevice(nullptr);
        testenv::setFileDialogHandler({});
    }
    // A recorded report opened from a file (saved: image 3), or just read
    // from the scanner (image 4).
    TreeNode* open(const QString& hex, bool saved = true) {
        // An empty path is what makes the document count as unsaved. Both report keys start with
        // the same hex, so a test can tell afterwards which of the two an edit has written.
        return itemOf(*window, window->documentCommands().AddDocumentNode(
                                   saved ? QStringLiteral("/nowhere/raport.zqd") : QString(),
                                   QStringLiteral("raport.zqd"),
                                   std::make_unique<MeasurementDocument>(DocumentOfLines(
                                       {"[PROPERTIES]", "P_NAME=RAPORT01", "[DATA]", "TYPE=9",
                                        "RTF_ORYGINAL=" + hex, "RTF_USER=" + hex}))));
    }
    // The editor as the bridge shows it, worked by the test, then closed by
    // its Exit button.
    void whenEditorShown(const std::function<void(TFormRaport&)>& work) {
        // The handler runs later, when a command opens a dialog, so it keeps its own copy of the
        // work rather than a reference to the caller's argument. It stays installed after the
        // first dialog, and a second editor is worked in the same way.
        testenv::setDialogHandler([this, work](QDialog& d) {
            auto* editor = dynamic_cast<TFormRaport*>(&d);
            // Any other dialog fails the test and is rejected, so the command that opened it can
            // still return.
            if (!editor) {
                ADD_FAILURE() << "not the report editor: " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            ++editorsShown;
            editor->show();
            editor->activateWindow();
            // Focus and key events need an active window, so the work must not start before this
            // wait is over.
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
            work(*editor);
            editor->ToolButtonExit->click();
            // The click alone has to close the editor. The result returned below is then the one
            // that its own Exit button left.
            EXPECT_FALSE(editor->isVisible());
            return editor->result();
        });
    }
    // Reads the user's copy of the report, the key that edits go to. RTF_ORYGINAL has to be read
    // on its own.
    static QString stored(const TreeNode* node) {
        return node->document()->value(QStringLiteral("RTF_USER"));
    }

    ReportPrinter printer;
    std::unique_ptr<TFormZQD640> window;
    // Goes up for report editors only; previews and other dialogs are not counted.
    int editorsShown = 0;
};

} // namespace

TEST_F(ReportBridge, AnEditIsStoredAsUpperCaseHexOfSevenBitRtfAndMarksTheDocument) {
    const QString hex = ScannerReportHex(kReport);
    TreeNode* node = open(hex);
    // The starting state is pinned down first: image 3 and a disabled save command. Otherwise the
    // image 4 and enabled command found at the end would not prove that the edit caused them.
    ASSERT_EQ(node->imageIndex(), 3);
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItemRaport")->isEnabled());
    ASSERT_FALSE(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled());

    whenEditorShown([](TFormRaport& editor) {
        // The report's own file commands are not offered here.
        EXPECT_FALSE(editor.ToolButtonOpen->isVisible());
        EXPECT_FALSE(editor.ToolButtonOpen->isEnabled());
        EXPECT_FALSE(editor.ToolButtonSave->isVisible());
        EXPECT_FALSE(editor.ToolButtonSave->isEnabled());
        EXPECT_EQ(editor.parentWidget(), FormZQD640);
        TRichEditQorv& edit = *editor.RichEditQorv;
        EXPECT_EQ(ShownText(edit).split('\n').mid(0, 2), kReport);
        // Loading the report must not count as an edit, or closing the editor untouched could
        // write the report back.
        EXPECT_FALSE(edit.Modified());
        EXPECT_EQ(editor.StatusPanel1->text(), "");

        edit.setFocus();
        // Ctrl+End and Return start a new line after the report, so the typed text becomes the
        // third line that is read back below.
        QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, QString::fromUtf8("Dopisek: wynik pozytywny"));
        // The caret stands at the end of the typed text, and "pozytywny" has nine letters, so nine
        // steps to the left select just that word.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(edit.WideSelText(), "pozytywny");
        editor.ToolButtonBold->click();
        EXPECT_EQ(editor.StatusPanel1->text(), "Modified");
    });
    real::part<QAction>(*window, "MenuItemRaport")->trigger();
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(FormRaport, nullptr) << "the editor lives for the command only";

    // Read only after the command has returned, because the report is written back when the editor
    // closes.
    const QString now = stored(node);
    ASSERT_NE(now, hex);
    EXPECT_EQ(now, now.toUpper());
    EXPECT_EQ(now.size() % 2, 0);
    EXPECT_EQ(node->document()->value("RTF_ORYGINAL"), hex) << "the imported report stays";
    const QByteArray rtf = report::RtfOfHex(now);
    // RtfOfHex stops at a 00 or FF byte. Getting the same digits back after reading and writing
    // them again therefore proves that the stored text holds neither and was not cut short.
    EXPECT_EQ(QString::fromLatin1(rtf.toHex().toUpper()), now) << "read whole, no 00 or FF";
    // With no byte above 7F, letters such as ł must have been written as RTF escapes.
    for (const char c : rtf) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x01 && byte <= 0x7F) << "byte " << int(byte);
    }

    // The stored RTF reads back to the text with its bold word.
    TRichEditQorv back;
    back.SetLanguage(1045);
    // QBuffer works on the array it is pointed at and needs one it may change, hence this copy of
    // the const bytes. It must outlive the buffer.
    QByteArray bytes = rtf;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    back.WideLines().LoadFromStream(in);
    const QStringList lines = ShownText(back).split('\n');
    EXPECT_EQ(lines.mid(0, 3),
              kReport + QStringList{QString::fromUtf8("Dopisek: wynik pozytywny")});
    QTextCursor c(back.document());
    // A QTextCursor reports the format of the character before it, so one position past the start
    // of the word gives the format of its first letter.
    c.setPosition(ShownText(back).indexOf("pozytywny") + 1);
    EXPECT_GT(c.charFormat().fontWeight(), QFont::Normal);
    // The word just before the bold one must have stayed normal, which shows that the bold took in
    // the selection and not the whole line.
    c.setPosition(ShownText(back).indexOf("wynik") + 1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Normal);

    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled());
    EXPECT_EQ(itemOf(*window, window->shownNode()), node)
        << "the data view shows the document again";
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}

// Opened with Ctrl+R the editor takes the keys into the report at once:
// not into the size box, where "7" made a size of 147 and Ctrl+U cleared
// the box instead of opening the page set-up.
TEST_F(ReportBridge, TheEditorOpensWithTheKeyboardInTheReport) {
    TreeNode* node = open(ScannerReportHex(kReport));
    window->show();
    // The shortcut is sent to the tree below, and shortcuts work only in an active window.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QString sizeShown;
    QString sizeAfterTyping;
    QString textAfterTyping;
    bool pageSetUpOpened = false;
    real::ModalSteps steps;
    // The steps are queued before Ctrl+R is pressed, since they have to run while the editor is
    // open.
    steps.then(
        [&](QWidget* shown) {
            auto* editor = static_cast<TFormRaport*>(shown);
            ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
            sizeShown = editor->EditFontSize->text();
            // The keys go to whatever holds the focus, not straight to the report. Sent to
            // RichEditQorv by name, they would arrive there even with the focus in the size box,
            // and the test would prove nothing.
            QWidget* keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr);
            QTest::keyClicks(keys, QStringLiteral("7x "));
            sizeAfterTyping = editor->EditFontSize->text();
            textAfterTyping = ShownText(*editor->RichEditQorv);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
            real::click(editor->ToolButtonExit);
        },
        "TFormRaport");
    // Serves the page set-up that Ctrl+U opens from within the step above. Rejecting it closes the
    // dialog so that the first step can go on to the Exit button.
    steps.then(
        [&](QWidget* margins) {
            pageSetUpOpened = true;
            static_cast<QDialog*>(margins)->reject();
        },
        "MarginsDialog");
    QTest::keyClick(window->treeView(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(steps.finish());

    // Without this check, two empty strings would pass the comparison on the next line.
    EXPECT_FALSE(sizeShown.isEmpty());
    EXPECT_EQ(sizeAfterTyping, sizeShown) << "the size box took no key";
    // The typed text stands before the first line, so the caret was at the start of the report
    // when the editor opened.
    EXPECT_EQ(textAfterTyping.split('\n').first(), "7x " + kReport.first());
    EXPECT_TRUE(pageSetUpOpened) << "Ctrl+U is the page set-up";
    // Typed into, the report is written back.
    EXPECT_TRUE(TextOfRtf(report::RtfOfHex(stored(node))).startsWith("7x " + kReport.first()));
}

TEST_F(ReportBridge, OpenedAndClosedUnchangedNothingIsWrittenBack) {
    // Lower-case digits and a tail of 00FFFF are forms this program does not write itself. Any
    // write-back, even of the same report, would change the string and be noticed.
    const QString hex = ScannerReportHex(kReport).toLower() + "00FFFF";
    TreeNode* node = open(hex);
    whenEditorShown([this](TFormRaport& editor) {
        EXPECT_EQ(ShownText(*editor.RichEditQorv).split('\n').mid(0, 2), kReport);
        // Its file errors speak the program's language.
        ASSERT_TRUE(editor.SystemReason);
        EXPECT_EQ(editor.SystemReason(ENOENT), window->messages().SystemReason(ENOENT));
        // Moving about and selecting formats nothing.
        QTest::keyClick(editor.RichEditQorv, Qt::Key_Down);
        // A selection is made because selecting updates the tool bar, and that must not be taken
        // for formatting by the user.
        QTest::keyClick(editor.RichEditQorv, Qt::Key_End, Qt::ShiftModifier);
    });
    // The popup's item edits as the menu's does.
    real::part<QAction>(*window, "MenuItemPopupRaport")->trigger();
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(stored(node), hex);
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled());
    // Called directly, the command opens the editor once more through the handler still installed,
    // and its false result means that nothing was changed.
    EXPECT_FALSE(window->printCommands().EditReport(ReportUse::Edit, *node->document()));
}

TEST_F(ReportBridge, AChangeThatSavesToTheSameBytesIsNotAChange) {
    TreeNode* node = open(ScannerReportHex(kReport));
    // Edited once: from now on the report is as this program writes it.
    whenEditorShown([](TFormRaport& editor) { QTest::keyClicks(editor.RichEditQorv, "x"); });
    real::part<QAction>(*window, "MenuItemRaport")->trigger();
    // Takes out the "x" typed before. The text is again that of the imported report, but the bytes
    // are now those of this program's own writer.
    whenEditorShown([](TFormRaport& editor) {
        QTest::keyClick(editor.RichEditQorv, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(editor.RichEditQorv, Qt::Key_Delete);
    });
    real::part<QAction>(*window, "MenuItemRaport")->trigger();
    const QString ours = stored(node);
    // The two edits have marked the document as modified. The mark is cleared so that a new one
    // would show.
    node->sessionNode().setSaved(true);

    // Typing "y" and deleting it leaves the Modified flag set but the text as it was. The answer
    // must therefore come from comparing the bytes, not from the flag.
    whenEditorShown([](TFormRaport& editor) {
        QTest::keyClicks(editor.RichEditQorv, "y");
        QTest::keyClick(editor.RichEditQorv, Qt::Key_Backspace);
        EXPECT_TRUE(editor.RichEditQorv->Modified());
    });
    EXPECT_FALSE(window->printCommands().EditReport(ReportUse::Edit, *node->document()));
    EXPECT_EQ(stored(node), ours);
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
}

TEST_F(ReportBridge, ADocumentAlreadyModifiedOnlyHasItsViewBuiltAgain) {
    TreeNode* node = open(ScannerReportHex(kReport), false);
    ASSERT_EQ(node->imageIndex(), 4);
    // A row of the view's own that a rebuilt view no longer holds.
    window->treeViewData()->addTopLevelItem(new QTreeWidgetItem(QStringList{"znacznik"}));
    whenEditorShown([](TFormRaport& editor) { QTest::keyClicks(editor.RichEditQorv, "nowe "); });
    real::part<QAction>(*window, "MenuItemRaport")->trigger();
    EXPECT_TRUE(TextOfRtf(report::RtfOfHex(stored(node))).startsWith("nowe "));
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
    EXPECT_EQ(itemOf(*window, window->shownNode()), node);
    EXPECT_TRUE(window->treeViewData()->findItems("znacznik", Qt::MatchExactly).isEmpty());
}

TEST_F(ReportBridge, PrintAndPreviewNeverShowTheEditor) {
    // Sixty paragraphs give more than one page, which the page count in the preview and the range
    // of pages 2 to 3 below both rely on.
    TreeNode* node = open(ScannerReportHex(NumberedParagraphs(60)));
    const QString hex = stored(node);
    QStringList shown;
    QWidget* previewOwner = nullptr;
    // Records the name of each dialog that opens, so an editor shown by mistake would turn up in
    // the list compared below.
    testenv::setDialogHandler([&](QDialog& d) {
        shown << d.objectName();
        if (auto* preview = dynamic_cast<TFormPreview*>(&d)) {
            previewOwner = preview->parentWidget();
            EXPECT_GT(preview->PageCount, 1);
            // The editor does exist during the preview, as the hidden holder of the report.
            EXPECT_NE(FormRaport, nullptr);
            EXPECT_FALSE(FormRaport->isVisible());
        }
        return int(QDialog::Rejected);
    });
    real::part<QToolButton>(*window, "ToolButtonPodglad")->click();
    EXPECT_EQ(shown, QStringList{"FormPreview"});
    EXPECT_EQ(previewOwner, window.get());

    // Cancelled: nothing printed.
    printer.rangeDialog = [](QWidget* owner, int, int, bool, PrintRangeChoice&) {
        EXPECT_EQ(owner, FormZQD640) << "an unseen editor's dialog belongs to the main window";
        EXPECT_FALSE(FormRaport->isVisible());
        return false;
    };
    real::part<QToolButton>(*window, "ToolButtonDrukuj")->click();
    EXPECT_EQ(printer.rangeDialogs, 1);
    EXPECT_EQ(printer.begins, 0);

    // Pages 2 to 3.
    printer.rangeDialog = [](QWidget*, int, int, bool, PrintRangeChoice& choice) {
        choice = PrintRangeChoice{PrintRangeChoice::Range::PageRange, 2, 3};
        return true;
    };
    real::part<QAction>(*window, "MenuItemDrukuj")->trigger();
    EXPECT_EQ(printer.begins, 1);
    // Pages 2 and 3 make two pages, and the single begin counted above belongs to this command
    // alone, as the cancelled one added none.
    EXPECT_EQ(printer.pages.size(), 2u);
    EXPECT_EQ(printer.title, "Raport BezNazwy");
    EXPECT_EQ(shown, QStringList{"FormPreview"}) << "no editor shown";
    EXPECT_EQ(stored(node), hex);
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    // The printers were asked once for each command, not by any timer.
    EXPECT_EQ(printer.refreshes, 3);
}

TEST_F(ReportBridge, TheReportSavedAsRtfReadsAsTheReport) {
    open(ScannerReportHex(kReport));
    QTemporaryDir dir;
    const QString path = dir.filePath("raport.rtf");
    // Answers the save dialog at once with a path in the temporary folder. The folder is deleted
    // along with dir, so the file has to be read before the test ends.
    testenv::setFileDialogHandler([&](const filedialog::Request&) {
        return filedialog::Result{true, path, 1};
    });
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItemRaportZapisz")->isEnabled());
    real::part<QAction>(*window, "MenuItemRaportZapisz")->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(TextOfRtf(file.readAll()).split('\n').mid(0, 2), kReport);
}

TEST_F(ReportBridge, AReportWithoutStoredTextIsWrittenFromScratch) {
    // Built by hand rather than with open(), which would add both report keys. Here the editor
    // must start empty and the write-back must create RTF_USER.
    TreeNode* node = itemOf(
        *window, window->documentCommands().AddDocumentNode(
                     QStringLiteral("/nowhere/pusty.zqd"), QStringLiteral("pusty.zqd"),
                     std::make_unique<MeasurementDocument>(DocumentOfLines({"[DATA]", "TYPE=9"}))));
    whenEditorShown([](TFormRaport& editor) {
        EXPECT_EQ(editor.RichEditQorv->TextLength(), 0);
        QTest::keyClicks(editor.RichEditQorv, "Nowy raport: ");
        // These capitals are sent as events that carry the letter as text with no key code, so
        // they do not depend on a mapping from letters to keys.
        for (const QChar c : QString::fromUtf8("ŁĄKA"))
            QTest::sendKeyEvent(QTest::Click, editor.RichEditQorv, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    });
    real::part<QAction>(*window, "MenuItemRaport")->trigger();
    ASSERT_TRUE(node->document()->hasKey("RTF_USER"));
    EXPECT_EQ(TextOfRtf(report::RtfOfHex(stored(node))).split('\n').first(),
              QString::fromUtf8("Nowy raport: ŁĄKA"));
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
}
