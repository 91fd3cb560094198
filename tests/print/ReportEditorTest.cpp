// The report editor through its own widgets: the size edit, the tool bar
// following the caret, the formatting buttons, the ruler, the status bar,
// files, printing and closing.
#include "ReportTestSupport.h"

#include "core/Tlanguage.h"
#include "platform/FileDialogs.h"
#include "platform/ModalDialogs.h"
#include "print/MarginsDialog.h"
#include "print/PrinterService.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "print/richtext/RichTextFormat.h"
#include "print/richtext/Richeditqorv.h"
#include "print/richtext/Rulerqorv.h"
#include "support/EventWait.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedBoxes.h"
#include "support/TestEnvironment.h"
#include "support/WaitingPipe.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <tuple>

namespace {

// Fixture for the tests below. A test calls open() first, because the editor does not exist before
// that, then drives the form through its own widgets and reads back the widgets, the document or
// the fake printer. Calling open() again replaces the editor, so references into the earlier form
// or its document must not be used afterwards.
class ReportEditor : public ::testing::Test {
protected:
    // The fake printer has to be in place before open() builds the form, since the form's menus,
    // ruler and print engine depend on the device from the start.
    void SetUp() override { testenv::setPrintDevice(&printer); }
    void TearDown() override {
        // The editor goes first, while the print device it was working with is still installed.
        // File dialog handlers capture locals of the test body by reference, and those are gone by
        // now, so that handler is emptied before the next test starts.
        editor.reset();
        testenv::setPrintDevice(nullptr);
        testenv::setFileDialogHandler({});
        testenv::setBoxHandler({});
        // A test may have taken the scripted boxes out to meet a real one, and a failed ASSERT can
        // leave it before they are put back. Installing them here means the next test does not
        // hang on a modal box.
        ScriptedBoxes::instance().install();
    }
    // The editor on the report, shown, the caret at the text's start.
    void open(const QByteArray& rtf, bool shown = true) {
        // Each call builds a new form. The assignment destroys the previous one only after the new
        // one has been constructed. The temporary folder is passed as the directory in which file
        // dialogs start.
        editor = std::make_unique<TFormRaport>(nullptr, dir.path());
        // QBuffer works on a QByteArray it can modify and does not own, so the constant argument
        // is copied into a local that outlives the buffer.
        QByteArray bytes = rtf;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        edit().WideLines().LoadFromStream(in);
        // Loading goes straight to the edit and not through the form's open command. The flag is
        // therefore cleared by hand, and the form's change handler runs after that, so that it
        // works from an unmodified text.
        edit().SetModified(false);
        editor->RichEditQorvChange();
        if (shown) {
            editor->show();
            editor->activateWindow();
            // Focus and shortcuts need an active window, so tests that type must open the form
            // shown. An ASSERT inside a helper leaves just the helper: the failure is recorded,
            // but the calling test runs on.
            ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        }
    }
    TRichEditQorv& edit() const { return *editor->RichEditQorv; }
    // Puts the caret at the first occurrence of the text, moved on by extra characters.
    // caretAt("wiersz", 2) lands between "wi" and "ersz", so the caret is inside the word and not
    // on its border, where two formats could meet.
    void caretAt(const QString& text, int extra = 0) {
        const int at = edit().document()->toPlainText().indexOf(text);
        ASSERT_GE(at, 0) << text.toStdString();
        edit().SetSelStart(at + extra);
    }
    // The size edit typed into as the user does: its text selected and
    // replaced key by key.
    void typeSize(const QString& text) {
        // A message box may have taken the activation, and a line edit in an inactive window does
        // not get hasFocus().
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        editor->EditFontSize->setFocus();
        // With everything selected the first key replaces the old text. The edit reacts to every
        // change of its text, so the values on the way are applied too: "1639" passes through 1,
        // 16 and 163 before it goes over the upper bound.
        editor->EditFontSize->selectAll();
        QTest::keyClicks(editor->EditFontSize, text);
    }
    // The format of the character at the given index. QTextCursor::charFormat() describes the
    // character before the cursor, hence the step of one: for index 0 the cursor stands at 1. The
    // index must name an existing character, or setPosition() is out of range.
    QTextCharFormat formatAt(int position) const {
        QTextCursor c(edit().document());
        c.setPosition(position + 1);
        return c.charFormat();
    }

    // Declared before the editor so that both the printer and the folder outlive it: members are
    // destroyed in reverse order.
    ReportPrinter printer;
    QTemporaryDir dir;
    std::unique_ptr<TFormRaport> editor;
};

// The tests look for words of these lines and count from them. "wiersz" starts at index 9 of the
// first line, and "Koniec" has six letters, so an offset of 6 is the end of the text. The middle
// line holds letters outside ASCII, so the text comparison also covers their encoding.
const QStringList kThreeLines = {QString::fromUtf8("Pierwszy wiersz raportu"),
                                 QString::fromUtf8("Żółta łąka"), QStringLiteral("Koniec")};

} // namespace

TEST_F(ReportEditor, StartsWithoutANameInInsertModeWithTheEnginesMarginsOnTheRuler) {
    open(ScannerReport(kThreeLines));
    EXPECT_EQ(editor->windowTitle(), "BezNazwy - Raport");
    EXPECT_EQ(editor->FileName, "BezNazwy");
    EXPECT_EQ(editor->StatusPanel0->text(), "INS");
    EXPECT_EQ(editor->StatusPanel1->text(), "");
    EXPECT_TRUE(editor->InsertMode);
    EXPECT_EQ(editor->RulerQorv->Units(), rauCentimeters);
    EXPECT_EQ(editor->RulerQorv->LeftMargin(), editor->PrintEngine->MarginLeft);
    EXPECT_EQ(editor->RulerQorv->RightMargin(), editor->PrintEngine->MarginRight);
    EXPECT_EQ(editor->RulerQorv->ScreenPixelsPerInch(), 96);
    // The ruler takes its page width from the print device, here the fake sheet, and not from the
    // screen.
    EXPECT_EQ(editor->RulerQorv->PrinterPageWidth(), printer.sheet.printableWidth);
    EXPECT_EQ(editor->PrintEngine->RichEditHandle, edit().document());
    EXPECT_EQ(edit().Language(), 1045);
    EXPECT_TRUE(editor->MenuItemPrint->isEnabled());
    EXPECT_EQ(editor->MenuItemPrint->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(editor->MenuItemPreview->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(editor->MenuItemPageSettings->shortcut(), QKeySequence("Ctrl+U"));
    EXPECT_FALSE(editor->ToolButtonBold->toolTip().isEmpty());
    ASSERT_GT(editor->ComboBoxFontName->count(), 0);
    EXPECT_GE(editor->ComboBoxFontName->findText("Liberation Sans"), 0);
    // The caret's format is shown from the start.
    EXPECT_EQ(editor->EditFontSize->text(), "10");
    // A face the system does not have is not in the list: none is chosen.
    EXPECT_EQ(edit().SelAttributes().Name(), "Arial");
    // Holds with and without Arial installed: findText() gives -1 for a missing face, and -1 is
    // also the index of a combo box in which nothing is chosen.
    EXPECT_EQ(editor->ComboBoxFontName->currentIndex(),
              editor->ComboBoxFontName->findText("Arial", Qt::MatchFixedString));
    // Just the first three lines are compared, so a trailing empty paragraph does not matter.
    EXPECT_EQ(ShownText(edit()).split('\n').mid(0, 3), kThreeLines);
}

TEST_F(ReportEditor, SpeaksTheShippedEnglish) {
    // The language is loaded before the form is built, because the captions are checked right
    // after construction. L is shared by the whole program, so Unload() at the end is needed to
    // give later tests the built-in texts back. The checks in between are EXPECT and not ASSERT:
    // an early return would skip it.
    L->LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    open(ScannerReport(kThreeLines), false);
    EXPECT_EQ(editor->BaseCaption, "Report");
    EXPECT_EQ(editor->windowTitle(), "Untitled - Report");
    EXPECT_EQ(editor->MenuItemPrint->text(), "&Print");
    EXPECT_EQ(editor->MenuItemPreview->text(), "Print pre&view");
    EXPECT_EQ(editor->MenuItemPageSettings->text(), "Page set&up");
    EXPECT_EQ(editor->ToolButtonBold->toolTip(), "Bold");
    EXPECT_EQ(editor->MaxFontText, "The largest font size is 1638");
    L->Unload();
}

TEST_F(ReportEditor, SpeaksTheShippedPolish) {
    L->LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/Polski/zqd640.lng"));
    open(ScannerReport(kThreeLines), false);
    EXPECT_EQ(editor->BaseCaption, "Raport");
    // Without a language file this text is the English "Modified", which the other tests expect in
    // the status bar, so the Polish word shows that the file was really read.
    EXPECT_EQ(editor->ModifiedText, "Zmodyfikowany");
    EXPECT_EQ(editor->MenuItemPrint->text(), "&Drukuj");
    L->Unload();
}

TEST_F(ReportEditor, TheSizeEditKeepsItsBoundsWithAMessageAndNeverComesBackIntoItself) {
    open(ScannerReport(kThreeLines));
    caretAt("wiersz", 2);
    // The caret stands in this word with nothing selected, and a size then goes to the whole word.
    // Its index is kept so the format can be read at its first letter after every step.
    const int word = ShownText(edit()).indexOf("wiersz");

    // A real box, answered when it shows; a handler that came back into
    // itself would show it again.
    testenv::setBoxHandler({});
    QStringList texts;
    QTimer answer;
    // The real box runs its own event loop inside the key click, so the test cannot go on to
    // answer it. The timer fires in that nested loop, notes the box and presses OK. Every box adds
    // an entry to the list, so a second one would show up in the comparison below.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(10);
    typeSize("1639");
    answer.stop();
    EXPECT_EQ(texts, QStringList{"Informacja: Maksymalna wielkość czcionki to 1638"});
    EXPECT_EQ(editor->EditFontSize->text(), "1638");
    EXPECT_EQ(formatAt(word).fontPointSize(), 1638) << "the word at the caret";
    EXPECT_TRUE(editor->SpeedButtonDown->isEnabled());
    EXPECT_FALSE(editor->SpeedButtonUp->isEnabled());
    testenv::setBoxHandler({});
    ScriptedBoxes::instance().install();

    ScriptedBoxes& boxes = ScriptedBoxes::instance();
    // setText() goes through the same handler as typing. A value below the range becomes the lower
    // bound, so -5 turns into 1 and not into 5, and one message is shown.
    editor->EditFontSize->setText("-5");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Minimalna wielkość czcionki to 1");
    EXPECT_EQ(editor->EditFontSize->text(), "1");
    EXPECT_EQ(formatAt(word).fontPointSize(), 1);
    EXPECT_FALSE(editor->SpeedButtonDown->isEnabled());

    // 0 is a state of its own: it may stand in the edit without a message and without touching the
    // text, so that typing can pass through it. The word keeps size 1, and the up button then goes
    // from 0 to 1 before it reaches 2.
    editor->EditFontSize->setText("0");
    EXPECT_EQ(formatAt(word).fontPointSize(), 1) << "0 applies nothing";
    EXPECT_FALSE(editor->SpeedButtonDown->isEnabled());
    EXPECT_TRUE(editor->SpeedButtonUp->isEnabled());
    editor->SpeedButtonUp->click();
    EXPECT_EQ(editor->EditFontSize->text(), "1");
    editor->SpeedButtonUp->click();
    EXPECT_EQ(editor->EditFontSize->text(), "2");
    EXPECT_EQ(formatAt(word).fontPointSize(), 2);
    editor->SpeedButtonDown->click();
    // The handler is called directly because the click before brought the size to 1, where the
    // down button is disabled, and click() on a disabled button does nothing.
    editor->SpeedButtonClick(editor->SpeedButtonDown);
    EXPECT_EQ(editor->EditFontSize->text(), "1") << "down from 1 gives 0, which changes nothing";

    // The corrected text written back applies the size once, not again:
    // as many steps to undo as one size given to the word.
    QTextDocument& document = *edit().document();
    int steps = document.availableUndoSteps();
    // Measures how many undo steps one size change costs, so the check below does not depend on
    // how the edit groups its changes. Size 9 differs from both the 1 before it and the 8 after
    // it, so both changes are real ones.
    edit().SelAttributes().SetSize(9);
    const int once = document.availableUndoSteps() - steps;
    ASSERT_GT(once, 0);
    steps = document.availableUndoSteps();
    // Text that is no number falls back to 8 silently: the box count stays at the 1 left by "-5".
    editor->EditFontSize->setText("abc");
    EXPECT_EQ(editor->EditFontSize->text(), "8");
    EXPECT_EQ(formatAt(word).fontPointSize(), 8);
    EXPECT_EQ(document.availableUndoSteps() - steps, once);
    EXPECT_EQ(boxes.count(), 1);

    // Enter goes back to the text.
    typeSize("12");
    ASSERT_TRUE(editor->EditFontSize->hasFocus());
    QTest::keyClick(editor->EditFontSize, Qt::Key_Return);
    EXPECT_TRUE(edit().hasFocus());
    EXPECT_EQ(formatAt(word).fontPointSize(), 12);
}

TEST_F(ReportEditor, TheToolBarFollowsTheCaretButNotASelection) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Liberation "
        "Serif;}}\r\n"
        "\\pard\\f0\\fs20 Zwykly {\\b gruby} {\\i\\ul pochyly}\\par\r\n"
        "\\pard\\qc\\f1\\fs21 Srodek pol punktu\\par\r\n"
        "\\pard\\qj Wyjustowany\\par\r\n"
        "\\pard\\li567\\fi-283\\ri1134{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}"
        "Punkt\\par\r\n"
        "\\pard Koniec\\par}";
    open(rtf);
    const auto at = [this](const QString& text) { caretAt(text, 2); };

    at("gruby");
    EXPECT_TRUE(editor->ToolButtonBold->isChecked());
    EXPECT_FALSE(editor->ToolButtonItalic->isChecked());
    EXPECT_TRUE(editor->ToolButtonLeftAlign->isChecked());
    at("pochyly");
    EXPECT_FALSE(editor->ToolButtonBold->isChecked());
    EXPECT_TRUE(editor->ToolButtonItalic->isChecked());
    EXPECT_TRUE(editor->ToolButtonUnderline->isChecked());

    at("Srodek");
    EXPECT_TRUE(editor->ToolButtonCenterAlign->isChecked());
    EXPECT_EQ(editor->ComboBoxFontName->currentText(), "Liberation Serif");
    EXPECT_EQ(editor->EditFontSize->text(), "11");
    // 10.5 is shown rounded as 11. Writing that into the edit sets off its change handler, which
    // must not apply 11 to the text, so the document stays unmodified and the true size can still
    // be read.
    EXPECT_FALSE(edit().Modified()) << "showing a half-point size formats nothing";
    EXPECT_DOUBLE_EQ(edit().SelAttributes().Size(), 10.5);

    at("Wyjustowany");
    // No button stands for justified text, so the one set by the centred paragraph visited just
    // before stays down. This check depends on that order of visits.
    EXPECT_TRUE(editor->ToolButtonCenterAlign->isChecked()) << "justified: the buttons stay";

    at("Punkt");
    EXPECT_TRUE(editor->ToolButtonBullets->isChecked());
    // The ruler works in centimetres and the paragraph in twips, 1440 to the inch: 284 twips are
    // about 0.5 cm, and the 1134 of the right indent are about 2 cm.
    EXPECT_DOUBLE_EQ(editor->RulerQorv->StartIndent(), 284 / 1440.0 * 2.54);
    EXPECT_DOUBLE_EQ(editor->RulerQorv->Offset(), 283 / 1440.0 * 2.54);
    EXPECT_DOUBLE_EQ(editor->RulerQorv->RightIndent(), 1134 / 1440.0 * 2.54);
    EXPECT_EQ(editor->EditFontSize->text(), "11");

    // Text selected from here on: the selection reaching other paragraphs
    // changes no button, no size and no indent.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&edit(), Qt::Key_Up, Qt::ShiftModifier);
    // Makes sure the selection really reaches back to the italic word in the first paragraph.
    // Without that, the unchanged buttons below would prove nothing.
    ASSERT_TRUE(edit().WideSelText().contains("pochyly"));
    EXPECT_FALSE(editor->ToolButtonItalic->isChecked());
    EXPECT_TRUE(editor->ToolButtonBullets->isChecked());
    EXPECT_TRUE(editor->ToolButtonLeftAlign->isChecked());
    EXPECT_EQ(editor->EditFontSize->text(), "11");
    EXPECT_DOUBLE_EQ(editor->RulerQorv->RightIndent(), 1134 / 1440.0 * 2.54);
    EXPECT_FALSE(edit().Modified());
}

TEST_F(ReportEditor, TheButtonsFormatTheSelectionOneAttributeAtATime) {
    open(ScannerReport(kThreeLines));
    edit().setFocus();
    QTest::keyClick(&edit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&edit(), "dopisek i reszta");
    EXPECT_EQ(editor->StatusPanel1->text(), "Modified");
    // Six steps for the six letters of "reszta". Selecting with the keyboard keeps the edit
    // focused and leaves the caret at the start of the word.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&edit(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(edit().WideSelText(), "reszta");
    const int reszta = ShownText(edit()).indexOf("reszta");

    editor->ToolButtonBold->click();
    editor->ToolButtonUnderline->click();
    EXPECT_TRUE(formatAt(reszta).fontWeight() > QFont::Normal);
    EXPECT_TRUE(formatAt(reszta + 5).fontUnderline());
    // Two characters before the word is the "i" of "dopisek i reszta", typed in the same run but
    // outside the selection.
    EXPECT_FALSE(formatAt(reszta - 2).fontWeight() > QFont::Normal) << "only the selection";
    // The second click takes bold off again. The underline must survive it, which shows that a
    // button changes its own attribute and does not write the whole format.
    editor->ToolButtonBold->click();
    EXPECT_FALSE(formatAt(reszta).fontWeight() > QFont::Normal);
    EXPECT_TRUE(formatAt(reszta).fontUnderline()) << "the other style kept";

    editor->ToolButtonRightAlign->click();
    EXPECT_EQ(edit().Paragraph().Alignment(), taRight);
    EXPECT_FALSE(editor->ToolButtonLeftAlign->isChecked());
    editor->ToolButtonCenterAlign->click();
    EXPECT_EQ(edit().Paragraph().Alignment(), taCenter);
    editor->ToolButtonBullets->click();
    EXPECT_EQ(edit().Paragraph().Numbering(), nsBullet);
    editor->ToolButtonBullets->click();
    EXPECT_EQ(edit().Paragraph().Numbering(), nsNone);

    const int liberation = editor->ComboBoxFontName->findText("Liberation Serif");
    ASSERT_GE(liberation, 0);
    editor->ComboBoxFontName->setCurrentIndex(liberation);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    emit editor->ComboBoxFontName->activated(liberation);
    EXPECT_EQ(edit().SelAttributes().Name(), "Liberation Serif");
    EXPECT_NE(edit().document()->findBlockByNumber(0).charFormat().fontFamilies(),
              QVariant(QStringList{"Liberation Serif"}));

    // Undo takes the last formatting back; the text stays typed.
    editor->ToolButtonUndo->click();
    EXPECT_NE(edit().SelAttributes().Name(), "Liberation Serif");
    EXPECT_TRUE(ShownText(edit()).contains("dopisek i reszta"));
}

TEST_F(ReportEditor, TheRulerSetsTheParagraphsIndentsInTwipsAndLeavesTheOthersAlone) {
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\li567\\fi-283"
                           "\\ri1134\\f0\\fs20 Akapit z wcieciami\\par\\pard Drugi\\par}";
    open(rtf);
    // Wide enough for the markers to be dragged to the pixel positions used below.
    editor->resize(900, 500);
    caretAt("Akapit", 1);
    // A reference and not a copy, so every read below gives the values the paragraph has after the
    // drag before it.
    TParaAttributesQorv& paragraph = edit().Paragraph();
    ASSERT_EQ(paragraph.StartIndentTwips(), 284);
    ASSERT_EQ(paragraph.OffsetTwips(), 283);
    TRulerQorv& ruler = *editor->RulerQorv;
    // Presses, moves and releases a marker. The target x is given in the coordinates of the
    // marker's parent and is turned into the marker's own by taking off its position. The move
    // event is built by hand so that it carries the left button as held down.
    const auto drag = [&ruler](TSliderQorv* slider, int x) {
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        const QPoint to(x - slider->x(), 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    };

    // The right marker to 10 cm from the left margin.
    drag(ruler.RightSlider(), 378);
    const int right = paragraph.RightIndentTwips();
    // 378 pixels at 96 to the inch are about 10 cm from the left margin. The right indent counts
    // from the other side, so it is the text width less that distance, turned into inches and then
    // into twips.
    EXPECT_EQ(right, qRound((ruler.TextWidth() - 378 * 2.54 / 96) / 2.54 * 1440));
    EXPECT_EQ(paragraph.StartIndentTwips(), 284);
    EXPECT_EQ(paragraph.OffsetTwips(), 283);

    // The first line to 2 cm: the other lines stay at 567 twips.
    drag(ruler.FirstLineSlider(), 76);
    // One pixel is 1440 / 96 = 15 twips, so 76 pixels make 1140. For the other lines to stay at
    // 567 the offset has to become 567 - 1140 = -573: moving the first line alone changes two
    // values of the paragraph.
    EXPECT_EQ(paragraph.StartIndentTwips(), qRound(76 * 2.54 / 96 / 2.54 * 1440));
    EXPECT_EQ(paragraph.StartIndentTwips() + paragraph.OffsetTwips(), 567);
    EXPECT_EQ(paragraph.RightIndentTwips(), right);
    EXPECT_TRUE(edit().Modified());
    EXPECT_TRUE(edit().hasFocus());

    // What the paragraph holds comes back to the ruler as it was reported.
    caretAt("Drugi");
    caretAt("Akapit", 1);
    EXPECT_EQ(report::UnitsToTwips(ruler.StartIndent(), false), paragraph.StartIndentTwips());
    EXPECT_EQ(report::UnitsToTwips(ruler.Offset(), false), paragraph.OffsetTwips());
    EXPECT_EQ(report::UnitsToTwips(ruler.RightIndent(), false), right);
    // The letters the ruler reports go where they name.
    editor->RulerQorvSliderMoved('O', 2.54);
    editor->RulerQorvSliderMoved('X', 1.27);
    EXPECT_EQ(paragraph.OffsetTwips(), 1440);
    EXPECT_EQ(paragraph.RightIndentTwips(), 720);
}

TEST_F(ReportEditor, InsertTogglesOverwriteAndSoDoesADoubleClickOnItsPanel) {
    open(ScannerReport(kThreeLines));
    edit().setFocus();
    QTest::keyClick(&edit(), Qt::Key_Insert);
    EXPECT_EQ(editor->StatusPanel0->text(), "OVR");
    EXPECT_FALSE(editor->InsertMode);
    EXPECT_TRUE(edit().overwriteMode());
    // With Shift the same key must leave the mode alone: the panel still says OVR and has not gone
    // back to INS.
    QTest::keyClick(&edit(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(editor->StatusPanel0->text(), "OVR") << "Shift+Insert pastes";
    QTest::mouseDClick(editor->StatusPanel0, Qt::LeftButton);
    EXPECT_EQ(editor->StatusPanel0->text(), "INS");
    EXPECT_FALSE(edit().overwriteMode());
    EXPECT_TRUE(edit().hasFocus());
}

TEST_F(ReportEditor, ClosingAlwaysEndsConfirmedAndNeverAsks) {
    open(ScannerReport(kThreeLines));
    // The text is modified now, so a question about saving would have its reason. The box count at
    // the end shows that none came.
    QTest::keyClicks(&edit(), "zmiana");
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible()) << "Escape keeps the text";
    editor->reject();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // The form survives being closed and is shown again for the next way out. The result is reset
    // to 0 first, otherwise the Accepted left from the previous closing would satisfy the check.
    editor->show();
    editor->setResult(0);
    editor->ToolButtonExit->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    editor->show();
    editor->setResult(0);
    editor->close();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}

TEST_F(ReportEditor, SavesAndOpensRtfFilesAndTellsWhatWentWrongWithTheFile) {
    open(ScannerReport(kThreeLines));
    QTest::keyClicks(&edit(), "Nowy ");
    filedialog::Request asked;
    QString answer = dir.filePath("raport.rtf");
    // The handler takes the answer by reference, so assigning a new path before a click is enough
    // to redirect the next dialog. The request is kept to check what the editor asked for.
    testenv::setFileDialogHandler([&](const filedialog::Request& r) {
        asked = r;
        return filedialog::Result{true, answer, 1};
    });
    editor->ToolButtonSave->click();
    EXPECT_EQ(asked.mode, filedialog::Mode::Save);
    EXPECT_EQ(asked.fileName, "BezNazwy");
    EXPECT_EQ(asked.initialDir, dir.path());
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_EQ(filedialog::qtFilters(asked.filter), QStringList{"Rich Text Files (*.rtf *.RTF)"});
    EXPECT_EQ(editor->windowTitle(), "raport.rtf - Raport");
    EXPECT_EQ(editor->FileName, answer);
    EXPECT_EQ(editor->StatusPanel1->text(), "");
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_EQ(TextOfRtf(bytes), ShownText(edit()));

    // Saving where no file can be: told with the name and the reason, and
    // nothing changes.
    QTest::keyClicks(&edit(), "x");
    // The folder "brak" does not exist, so the system reports ENOENT, the code the reason is made
    // from.
    answer = dir.filePath("brak/raport.rtf");
    editor->ToolButtonSave->click();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Błąd");
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              "Nie można zapisać pliku\r\n" + answer + "\r\nNie ma takiego pliku ani katalogu.");
    EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Error);
    EXPECT_EQ(editor->FileName, dir.filePath("raport.rtf"));
    EXPECT_EQ(editor->StatusPanel1->text(), "Modified");
    // Opened by the program, the reason is said in the program's language.
    editor->SystemReason = [](int code) { return "reason " + QString::number(code); };
    editor->ToolButtonSave->click();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 2);
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              "Nie można zapisać pliku\r\n" + answer + "\r\nreason " + QString::number(ENOENT));
    editor->SystemReason = {};

    // Opening a file that is not there: the same, and the text stays.
    const QString before = ShownText(edit());
    answer = dir.filePath("nie-ma.rtf");
    editor->ToolButtonOpen->click();
    EXPECT_EQ(asked.mode, filedialog::Mode::Open);
    ASSERT_EQ(ScriptedBoxes::instance().count(), 3);
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              "Nie można otworzyć pliku\r\n" + answer + "\r\nNie ma takiego pliku ani katalogu.");
    EXPECT_EQ(ShownText(edit()), before);
    EXPECT_EQ(editor->FileName, dir.filePath("raport.rtf"));

    // Opening the saved file.
    answer = dir.filePath("raport.rtf");
    editor->ToolButtonOpen->click();
    // The "x" typed after the save is gone: opening replaces a modified text without asking, and
    // the box count stays at 3.
    EXPECT_EQ(ShownText(edit()), TextOfRtf(bytes));
    EXPECT_FALSE(edit().Modified());
    EXPECT_FALSE(edit().isReadOnly());
    EXPECT_EQ(editor->StatusPanel1->text(), "");
    EXPECT_EQ(editor->windowTitle(), "raport.rtf - Raport");
    EXPECT_EQ(ScriptedBoxes::instance().count(), 3);
}

// Chosen in the open dialog, a pipe, a device or a folder is refused with
// the reason, at once: a pipe held the window until something wrote into
// it, a device's bytes never ended. The text shown stays.
TEST_F(ReportEditor, OpeningWhatIsNoFileSaysSoWithoutWaiting) {
    open(ScannerReport(kThreeLines));
    const QString before = ShownText(edit());
    const WaitingPipe pipe(dir.filePath("potok.rtf"));
    ASSERT_TRUE(pipe.made());
    const QString zero = dir.filePath("zera.rtf");
    // The device is reached through a link with an ordinary .rtf name, so neither the name nor the
    // link may decide: what counts is the target it leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const struct {
        QString path;
        QString reason;
    } refused[] = {
        {dir.filePath("potok.rtf"),
         QString::fromUtf8("To nie jest zwykły plik, lecz potok, gniazdo lub urządzenie.")},
        {zero, QString::fromUtf8("To nie jest zwykły plik, lecz potok, gniazdo lub urządzenie.")},
        {dir.path(), QStringLiteral("To jest katalog, a nie plik.")},
    };
    QString answer;
    testenv::setFileDialogHandler([&](const filedialog::Request&) {
        return filedialog::Result{true, answer, 1};
    });
    int boxes = 0;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        answer = c.path;
        editor->ToolButtonOpen->click();
        // The expected count goes up by one per path, so every refusal must show exactly one box.
        ASSERT_EQ(ScriptedBoxes::instance().count(), ++boxes);
        EXPECT_EQ(ScriptedBoxes::instance().last().text,
                  "Nie można otworzyć pliku\r\n" + c.path + "\r\n" + c.reason);
        EXPECT_EQ(ShownText(edit()), before);
        EXPECT_EQ(editor->FileName, "BezNazwy");
    }
    EXPECT_FALSE(pipe.rescued());
}

// A word processor's numbered list, pasted with the editor's own button
// into an empty paragraph and with Ctrl+V into the middle of one: shown as
// pasted, and so once saved and opened again.
TEST_F(ReportEditor, AWordProcessorsListPastedByButtonOrKeyStaysAsShownOnceSaved) {
    open(ScannerReport(kThreeLines));
    // The numbering is not in the paragraphs themselves: \ls1 leads through the override table to
    // list 20, whose level asks for lower-case roman numerals starting at 3. Both paragraphs refer
    // to the same list.
    const QByteArray list =
        "{\\rtf1{\\*\\listtable{\\list\\listid20{\\listlevel\\levelnfc2\\levelstartat3"
        "{\\leveltext\\'02\\'00.;}}}}{\\*\\listoverridetable{\\listoverride\\listid20\\ls1}}"
        "\\pard\\fi-360\\li720\\ls1 trzeci\\par\\pard\\fi-360\\li720\\ls1 czwarty\\par}";
    const auto putOnClipboard = [&] {
        // The clipboard takes ownership of the data object, so a new one is made for every paste.
        auto* mime = new QMimeData;
        mime->setData("text/rtf", list);
        QApplication::clipboard()->setMimeData(mime);
    };
    // Style and start number joined into one string, for example the value of nsLowerRoman
    // followed by "/3", so one comparison covers both. A paragraph without the start property
    // gives 0 there.
    const auto numbering = [](const QTextDocument& doc, const QString& text) {
        const QTextBlock block = doc.findBlock(doc.toPlainText().indexOf(text));
        return QString::number(richtext::numberingOf(block)) + "/" +
               QString::number(block.blockFormat().intProperty(richtext::NumberingStartProperty));
    };
    const QString romanFromThree = QString::number(nsLowerRoman) + "/" + QString::number(3);
    const QString none = QString::number(nsNone) + "/0";

    caretAt("Koniec", 6);
    // Makes the empty paragraph for the first paste. The second goes in after the eight letters of
    // "Pierwszy", in the middle of a paragraph.
    QTest::keyClick(&edit(), Qt::Key_Return);
    putOnClipboard();
    editor->ToolButtonPaste->click();
    ASSERT_EQ(numbering(*edit().document(), "trzeci"), romanFromThree);
    ASSERT_EQ(numbering(*edit().document(), "czwarty"), romanFromThree);

    caretAt("Pierwszy", 8);
    putOnClipboard();
    QTest::keyClick(&edit(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(edit().document()->toPlainText().startsWith("Pierwszytrzeci\nczwarty\n wiersz"));
    // The first pasted paragraph joins the text in front of the caret, and the receiving paragraph
    // keeps its own format: it does not become a list item.
    EXPECT_EQ(numbering(*edit().document(), "Pierwszytrzeci"), none);

    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    edit().WideLines().SaveToStream(out);
    const QString shown = ShownText(edit());
    const QStringList pasted = {"Pierwszytrzeci", "czwarty\n", "\ntrzeci", "\nczwarty\n"};
    QStringList before;
    for (const QString& text : pasted)
        before << numbering(*edit().document(), text);
    // A new form with a new document is built from the saved bytes. What has to be compared was
    // copied out of the old document before this line.
    open(saved);
    EXPECT_EQ(ShownText(edit()), shown);
    for (const QString& text : pasted)
        EXPECT_EQ(numbering(*edit().document(), text), before.takeFirst()) << text.toStdString();
}

// A report opened over another, the caret at the start of both: the tool
// bar shows the new text's format there, the text shows from its top, and
// nothing of it is modified or can be undone.
TEST_F(ReportEditor, AReportOpenedOverAnotherShowsItsOwnFormatAtTheCaret) {
    // Writes a report into the temporary folder and returns its full path. The file is closed when
    // the helper returns, before the editor opens it.
    const auto write = [this](const char* name, const QByteArray& rtf) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rtf);
        return file.fileName();
    };
    // 200 lines make the text taller than the window, so a scroll position of 0 means that it is
    // shown from its top and not just that there is nothing to scroll.
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "Wiersz " + QByteArray::number(i) + "\\par ";
    const QString bold =
        write("gruby.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28\\b Gruby\\par "
                           "\\b0\\fs20 " +
                               lines + "}");
    const QString plain = write(
        "zwykly.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Zwykly\\par " + lines + "}");
    open(ScannerReport(kThreeLines));
    QString chosen;
    testenv::setFileDialogHandler([&](const filedialog::Request&) {
        return filedialog::Result{true, chosen, 1};
    });
    // Bold goes first and plain second, so the second opening has to clear the button as well as
    // set it the first time. The sizes are half of \fs28 and \fs20. The caret is at 0 before and
    // after, so its position alone gives no sign that the format changed.
    for (const auto& [file, isBold, size] :
         {std::tuple{bold, true, "14"}, std::tuple{plain, false, "10"}}) {
        SCOPED_TRACE(file.toStdString());
        chosen = file;
        editor->ToolButtonOpen->click();
        EXPECT_EQ(editor->FileName, file);
        EXPECT_EQ(edit().SelStart(), 0);
        EXPECT_EQ(edit().SelLength(), 0);
        EXPECT_EQ(editor->ToolButtonBold->isChecked(), isBold);
        EXPECT_EQ(editor->EditFontSize->text(), size);
        EXPECT_EQ(edit().verticalScrollBar()->value(), 0);
        EXPECT_FALSE(edit().Modified());
        EXPECT_FALSE(edit().CanUndo());
        EXPECT_EQ(editor->StatusPanel1->text(), "");
    }
    // What is typed after the opening is undone back to the text as opened.
    const QString opened = ShownText(edit());
    EXPECT_TRUE(opened.startsWith("Zwykly\n"));
    QTest::keyClicks(&edit(), "xy");
    EXPECT_TRUE(edit().CanUndo());
    EXPECT_EQ(editor->StatusPanel1->text(), "Modified");
    // The two typed letters are one undo step, and taking it back also returns the document to its
    // unmodified state.
    edit().Undo();
    EXPECT_EQ(ShownText(edit()), opened);
    EXPECT_FALSE(edit().Modified());
}

// Saved over a report when the disk fills up half-way (here: the process
// may write no more than a few bytes): the old report stays whole, nothing
// is left beside it, and the user is told, the text still unsaved.
TEST_F(ReportEditor, ASaveThatBreaksOffKeepsTheOldFileAndSaysSo) {
    open(ScannerReport(kThreeLines));
    const QString path = dir.filePath("raport.rtf");
    testenv::setFileDialogHandler([&](const filedialog::Request&) {
        return filedialog::Result{true, path, 1};
    });
    // A complete save without any limit comes first. Its bytes are what must still be in the file
    // after the failure.
    editor->ToolButtonSave->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    ASSERT_TRUE(old.startsWith("{\\rtf1"));

    // 600 letters take the report over the 512 bytes allowed below, so the write is sure to break
    // off part of the way.
    QTest::keyClicks(&edit(), QString(600, u'x'));
    {
        // The limit holds for the whole process, so it lives in its own block and ends before the
        // test goes on.
        const FileSizeLimit limit(512);
        ASSERT_TRUE(limit.set());
        editor->ToolButtonSave->click();
    }
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_TRUE(
        ScriptedBoxes::instance().last().text.startsWith("Nie można zapisać pliku\r\n" + path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // Hidden files are listed too, so a temporary file left behind by the save would be found even
    // if its name began with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"raport.rtf"});
    EXPECT_EQ(editor->StatusPanel1->text(), "Modified");
    EXPECT_TRUE(edit().Modified());
}

TEST_F(ReportEditor, PrintsTheChosenPagesOfThePagesCountedAfterTheDialog) {
    open(ScannerReport(NumberedParagraphs(80)), false);
    const int pages = editor->PrintEngine->Paginate();
    // Four pages or more keep the range 2 to 3 inside the report, with pages left out on both
    // sides.
    ASSERT_GE(pages, 4);

    // Pages 2 and 3.
    printer.rangeDialog = [this](QWidget* owner, int, int, bool, PrintRangeChoice& choice) {
        EXPECT_NE(owner, nullptr);
        // The dialog names a PDF file after the job: named already.
        EXPECT_EQ(printer.title, "Raport BezNazwy");
        choice = PrintRangeChoice{PrintRangeChoice::Range::PageRange, 2, 3};
        return true;
    };
    editor->MenuItemPrint->trigger();
    EXPECT_EQ(printer.rangeDialogs, 1);
    EXPECT_EQ(printer.offeredFrom, 1);
    EXPECT_EQ(printer.offeredTo, pages);
    EXPECT_FALSE(printer.selectionOffered);
    EXPECT_EQ(printer.begins, 1);
    EXPECT_EQ(printer.pages.size(), 2u);
    EXPECT_EQ(printer.title, "Raport BezNazwy");
    EXPECT_EQ(printer.finishedJobs, 1);

    // Smaller paper chosen in the dialog: the text is broken anew, so the
    // last pages exist and are printed.
    printer.pages.clear();
    printer.rangeDialog = [this, pages](QWidget*, int, int, bool, PrintRangeChoice& choice) {
        printer.setSheet(5.83, 8.27, 150, 150);
        // These page numbers do not exist on the sheet the dialog was opened with. They print only
        // if the pages are counted again after the dialog has closed.
        choice = PrintRangeChoice{PrintRangeChoice::Range::PageRange, pages + 1, pages + 2};
        return true;
    };
    editor->MenuItemPrint->trigger();
    EXPECT_EQ(printer.pages.size(), 2u);
    EXPECT_GT(editor->PrintEngine->Paginate(), pages + 2);

    // Cancelled: nothing.
    printer.pages.clear();
    printer.rangeDialog = [](QWidget*, int, int, bool, PrintRangeChoice&) { return false; };
    editor->MenuItemPrint->trigger();
    EXPECT_TRUE(printer.pages.empty());
    EXPECT_EQ(printer.begins, 2);

    // The selected text alone, offered when there is one.
    printer.setSheet(8.27, 11.69, 150, 150);
    caretAt("Akapit 3:");
    edit().Select(edit().SelStart(), 30);
    printer.rangeDialog = [](QWidget*, int, int, bool selection, PrintRangeChoice& choice) {
        EXPECT_TRUE(selection);
        choice.range = PrintRangeChoice::Range::Selection;
        return true;
    };
    editor->MenuItemPrint->trigger();
    EXPECT_EQ(printer.pages.size(), 1u);
    // Printing a selection must leave the engine on the whole document: the handle points to the
    // edit's text and the count is the full one again.
    EXPECT_EQ(editor->PrintEngine->RichEditHandle, edit().document());
    EXPECT_EQ(editor->PrintEngine->Paginate(), pages);

    // A job that does not start is told.
    printer.rangeDialog = nullptr;
    printer.failBegin = true;
    editor->MenuItemPrint->trigger();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().text, "Drukowanie jest niemożliwe.");
    // A wait cursor put up for the job must also be taken down when the job fails to start.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ReportEditor, PrintersAreAskedForByTheCommandsAndNeverByATimer) {
    // Set before open(), so the form is built with no printer and no printing to a file. Printing
    // and page settings are then disabled, while the preview needs no printer.
    printer.printers = 0;
    printer.toFile = false;
    open(ScannerReport(kThreeLines));
    EXPECT_FALSE(editor->MenuItemPrint->isEnabled());
    EXPECT_FALSE(editor->MenuItemPageSettings->isEnabled());
    EXPECT_TRUE(editor->MenuItemPreview->isEnabled());
    // This button stays enabled because it opens the preview and does not print.
    EXPECT_TRUE(editor->ToolButtonPrint->isEnabled());

    printer.printers = 1;
    // The timers look at what the engine holds, as often as they like.
    for (int i = 0; i < 5; ++i) {
        // The timer handlers are called directly, so the test does not have to wait. They notice
        // the new printer and enable the menu items, but must not make the device search for
        // printers: the refresh count stays at 0.
        editor->TimerTimer();
        editor->RulerQorv->TimerPass();
    }
    EXPECT_TRUE(editor->MenuItemPrint->isEnabled());
    EXPECT_TRUE(editor->MenuItemPageSettings->isEnabled());
    EXPECT_EQ(printer.refreshes, 0);

    // A command asks once.
    printer.rangeDialog = [](QWidget*, int, int, bool, PrintRangeChoice&) { return false; };
    editor->MenuItemPrint->trigger();
    EXPECT_EQ(printer.refreshes, 1);
    // The shortcut takes the same way as the menu item: one more refresh and one more dialog.
    QTest::keyClick(editor.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(printer.refreshes, 2);
    EXPECT_EQ(printer.rangeDialogs, 2);
}

TEST_F(ReportEditor, PreviewsItsPagesAndSetsItsMarginsOnTheRuler) {
    open(ScannerReport(NumberedParagraphs(60)));
    const int pages = editor->PrintEngine->Paginate();
    QWidget* owner = nullptr;
    int shownPages = 0;
    // Takes the place of running the dialog, so the form has to be examined in here: the preview
    // exists just for the length of the call, and FormPreview is null again afterwards. The cast
    // to a reference throws if some other dialog arrives.
    testenv::setDialogHandler([&](QDialog& d) {
        auto& preview = dynamic_cast<TFormPreview&>(d);
        owner = preview.parentWidget();
        shownPages = preview.PageCount;
        EXPECT_EQ(FormPreview, &preview);
        // The handler shows the preview itself, as isVisible() is false for a widget whose window
        // is not shown.
        preview.show();
        EXPECT_TRUE(preview.Image->isVisible());
        preview.ToolButtonNext->click();
        EXPECT_EQ(preview.CurrentPage, 2);
        return int(QDialog::Rejected);
    });
    editor->ToolButtonPrint->click();
    EXPECT_EQ(owner, editor.get());
    EXPECT_EQ(shownPages, pages);
    EXPECT_EQ(FormPreview, nullptr);
    QWidget other;
    // The widget passed to the handler becomes the owner of the preview. From the form's own
    // button that was the editor.
    editor->MenuItemPreviewClick(&other);
    EXPECT_EQ(owner, &other);

    testenv::setDialogHandler([](QDialog& d) {
        auto& margins = dynamic_cast<MarginsDialog&>(d);
        // The dialog counts in millimetres and the engine in centimetres: 90 becomes 9.0 and 15
        // becomes 1.5. Accepting has to carry the values to both the engine and the ruler.
        margins.SpinLeft->setValue(90);
        margins.SpinRight->setValue(15);
        return int(QDialog::Accepted);
    });
    editor->MenuItemPageSettings->trigger();
    EXPECT_DOUBLE_EQ(editor->PrintEngine->MarginLeft, 9.0);
    EXPECT_DOUBLE_EQ(editor->RulerQorv->LeftMargin(), 9.0);
    EXPECT_DOUBLE_EQ(editor->RulerQorv->RightMargin(), 1.5);
    EXPECT_GT(editor->PrintEngine->Paginate(), pages) << "a narrower page holds less";
}
