// The control's text, positions, search, update lock, undo and the keys the
// report editor relies on.
#include "RichTextProbe.h"

#include "print/richtext/Richeditqorv.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Loads the text and drops the undo history, so that a test which looks at undo sees its own edits
// and not this preparation.
void setText(TCustomRichEditQorv& edit, const QString& text) {
    edit.SetWideText(text);
    edit.document()->clearUndoRedoStacks();
}

} // namespace

TEST(RichEditControl, TextIsUtf16AndTheNarrowTextGoesThroughTheCodePage) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    EXPECT_EQ(edit.CodePage(), 1250);
    // Mixes letters and a euro sign that code page 1250 holds with a Cyrillic letter and an emoji
    // that it does not. The \r ends a paragraph, while \v is a line break inside one, which is why
    // two lines are counted below and not three.
    const QString text = QString::fromUtf8("zażółć €\rЖ\v\U0001F600");
    setText(edit, text);
    EXPECT_EQ(edit.WideText(), text);
    EXPECT_EQ(edit.Text(), QString::fromUtf8("zażółć €\r?\v?"));
    EXPECT_EQ(edit.TextLength(), text.size()); // the emoji counts two, a paragraph mark one
    EXPECT_EQ(edit.Lines().Count(), 2);
    EXPECT_EQ(edit.Lines()[1], QString::fromUtf8("?\v?"));
    EXPECT_EQ(edit.WideLines()[1], QString::fromUtf8("Ж\v\U0001F600"));
}

TEST(RichEditControl, FindTextWithinItsRange) {
    TRichEditQorv edit;
    // The word stands at 0, 4, 9 (inside "xabc") and 13, and the text is 16 long. The match at 9
    // is the exact-case one that a whole-word search must skip, and the one at 13 differs in case,
    // so the two options together find nothing from 5 on.
    setText(edit, QStringLiteral("Abc abc xabc ABC"));
    struct Case {
        int start;
        int length;
        TSearchTypesQorv options;
        int expected;
    };
    const Case cases[] = {
        {0, 0, {}, 0}, // length 0: to the end
        {1, 0, {}, 4},
        {1, 0, {stMatchCase}, 4},
        {5, 0, {stMatchCase}, 9},
        {5, 0, {stWholeWord}, 13},
        {5, 0, {stWholeWord, stMatchCase}, -1},
        {1, 5, {}, -1}, // "abc" at 4 ends at 7, past 6
        {1, 6, {}, 4},
        {12, 5, {stBackward}, 9},  // back from 12 down to 7
        {12, 2, {stBackward}, -1}, // down to 10 only: "abc" starts at 9
        {11, 0, {stBackward}, 4},  // "abc" at 9 ends past 11
        {16, 0, {stBackward}, 13},
        {16, 0, {stBackward, stMatchCase}, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit.FindText(QStringLiteral("abc"), c.start, c.length, c.options), c.expected)
            << c.start << '/' << c.length << '/' << c.options.Bits();
    // An empty search text counts as not found, rather than as a match at the start position.
    EXPECT_EQ(edit.FindWideText(QString(), 0, 0, {}), -1);
}

TEST(RichEditControl, UpdateLockRestoresSelectionAndScroll) {
    TRichEditQorv edit;
    edit.resize(300, 120);
    edit.show();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    setText(edit, lines.join('\r'));
    edit.SetCaret(120, 0);
    edit.ensureCursorVisible();
    edit.Select(edit.LineIndex(100), 3);
    const int first = edit.GetFirstVisibleLine();
    // Guards the test itself: with the view still near the top, scrolling to 0 below would change
    // little and the restored position would prove nothing.
    ASSERT_GT(first, 50);

    edit.BeginUpdate();
    edit.BeginUpdate();
    EXPECT_FALSE(edit.viewport()->updatesEnabled());
    // Both the selection and the scroll bar are moved inside the lock, so the outer EndUpdate has
    // something to put back.
    edit.Select(0, 0);
    edit.verticalScrollBar()->setValue(0);
    edit.EndUpdate();
    EXPECT_EQ(edit.UpdateCount(), 1);
    EXPECT_EQ(edit.SelStart(), 0); // still inside the outer update
    edit.EndUpdate();
    EXPECT_EQ(edit.UpdateCount(), 0);
    EXPECT_TRUE(edit.viewport()->updatesEnabled());
    EXPECT_EQ(edit.SelStart(), edit.LineIndex(100));
    EXPECT_EQ(edit.SelLength(), 3);
    EXPECT_EQ(edit.GetFirstVisibleLine(), first);

    // Without a BeginUpdate the counter stays at 0 and the last saved
    // selection comes back.
    edit.Select(5, 0);
    edit.EndUpdate();
    EXPECT_EQ(edit.UpdateCount(), 0);
    EXPECT_EQ(edit.SelStart(), edit.LineIndex(100));
}

TEST(RichEditControl, InsertKeyTogglesOverwriteAndReachesTheEditorFirst) {
    TRichEditQorv edit;
    edit.show();
    setText(edit, QStringLiteral("abcd"));
    edit.SetSelStart(1);
    int keys = 0;
    QObject::connect(&edit, &TCustomRichEditQorv::KeyDown, [&](QKeyEvent* e) {
        if (e->key() == Qt::Key_Insert)
            ++keys;
    });
    QTest::keyClick(&edit, Qt::Key_Insert);
    EXPECT_TRUE(edit.overwriteMode());
    EXPECT_EQ(keys, 1);
    QTest::keyClicks(&edit, "XY");
    // Overwriting starts at position 1, so X and Y replace b and c. That leaves the caret at 3,
    // where the Z typed later in insert mode goes in front of d.
    EXPECT_EQ(edit.WideText(), QStringLiteral("aXYd"));
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier); // not the bare key
    EXPECT_TRUE(edit.overwriteMode());
    QTest::keyClick(&edit, Qt::Key_Insert);
    EXPECT_FALSE(edit.overwriteMode());
    QTest::keyClicks(&edit, "Z");
    EXPECT_EQ(edit.WideText(), QStringLiteral("aXYZd"));
}

TEST(RichEditControl, UndoNamesAndTypingGroups) {
    TRichEditQorv edit;
    edit.show();
    EXPECT_FALSE(edit.CanUndo());
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.UndoName(), unTyping);
    // Deleting is a step of its own after the typing, so one Undo brings back "ab" and leaves the
    // typing as the next step to undo.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.UndoName(), unDelete);
    edit.Undo();
    EXPECT_EQ(edit.WideText(), QStringLiteral("ab"));
    EXPECT_EQ(edit.RedoName(), unDelete);
    EXPECT_EQ(edit.UndoName(), unTyping);
    edit.Redo();
    EXPECT_EQ(edit.WideText(), QStringLiteral("a"));

    // Typing goes into one step unless the grouping is stopped.
    TRichEditQorv grouped;
    grouped.show();
    QTest::keyClicks(&grouped, "ab");
    // Closes the current typing step. Without it "abcd" would be a single step and the Undo below
    // would remove the whole of it instead of "cd".
    grouped.StopGroupTyping();
    QTest::keyClicks(&grouped, "cd");
    grouped.Undo();
    EXPECT_EQ(grouped.WideText(), QStringLiteral("ab"));

    grouped.selectAll();
    grouped.CutToClipboard();
    EXPECT_EQ(grouped.UndoName(), unCut);
    grouped.PasteFromClipboard();
    EXPECT_EQ(grouped.UndoName(), unPaste);
    EXPECT_EQ(grouped.WideText(), QStringLiteral("ab"));
}

TEST(RichEditControl, PositionsLinesAndWords) {
    TRichEditQorv edit;
    setText(edit, QStringLiteral("first line\rsecond one\rthird"));
    edit.SetCaret(1, 7);
    EXPECT_EQ(edit.Line(), 1);
    EXPECT_EQ(edit.Column(), 7);
    EXPECT_EQ(edit.SelStart(), 18);
    edit.SetLine(2);
    EXPECT_EQ(edit.SelStart(), edit.LineIndex(2) + 5); // clamped to the text
    EXPECT_EQ(edit.LineIndex(3), -1);
    int start = 0;
    int length = 0;
    // Position 14 is inside "second", which covers 11 to 16; start and length describe the whole
    // word and not the part after the position.
    EXPECT_EQ(edit.GetWordAtPos(14, start, length), QStringLiteral("second"));
    EXPECT_EQ(start, 11);
    EXPECT_EQ(length, 6);
    edit.Select(0, 5);
    EXPECT_TRUE(edit.GetSelType().Contains(stText));
    EXPECT_TRUE(edit.GetSelType().Contains(stMultiChar));
    EXPECT_FALSE(edit.GetSelType().Contains(stObject));
    edit.Select(0, 0);
    EXPECT_TRUE(edit.GetSelType().Empty());
}

TEST(RichEditControl, SelectionAndChangeEventsAsTheEditorSeesThem) {
    TRichEditQorv edit;
    edit.show();
    QSignalSpy selection(&edit, &TCustomRichEditQorv::SelectionChange);
    QSignalSpy change(&edit, &TCustomRichEditQorv::Change);
    QTest::keyClicks(&edit, "ab");
    // Each typed letter raises one change and one selection event, since typing moves the caret
    // too. The counts that follow build on these totals.
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(selection.count(), 2);
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(selection.count(), 3); // a caret move is a selection change
    EXPECT_EQ(change.count(), 2);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selection.count(), 4);

    // Lines set line by line raise no change for each line.
    change.clear();
    // Clearing the spy first makes the count below belong to this call alone: three lines set, one
    // change raised.
    edit.Lines().SetTextStr(QStringLiteral("x\r\ny\r\nz"));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(edit.Lines().Count(), 3);
}

TEST(RichEditControl, MaxLengthStopsTyping) {
    TRichEditQorv edit;
    edit.show();
    edit.SetMaxLength(3);
    QTest::keyClicks(&edit, "abcdef");
    EXPECT_EQ(edit.WideText(), QStringLiteral("abc"));
}
