// The control's character and paragraph formatting, driven as the report
// editor drives it: text typed into the real widget, selected with the
// keyboard, formatted, and read back as RTF.
#include "RichTextProbe.h"

#include "print/richtext/Richeditqorv.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

// Types the text into the widget key by key, letters outside ASCII too.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A control with two paragraphs, "alpha beta" and "gamma", in Arial 10.
struct Fixture {
    TRichEditQorv edit;
    Fixture() {
        edit.SetLanguage(1045);
        probe::load(edit, "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 alpha "
                          "beta\\par gamma\\par}");
        edit.show();
    }
    bool boldAt(int position) {
        return richtext::isBold(probe::charFormatAt(*edit.document(), position));
    }
    bool italicAt(int position) {
        return probe::charFormatAt(*edit.document(), position).fontItalic();
    }
};

} // namespace

TEST(RichEditFormatting, TypeSelectBoldAndReadBackTheRtf) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    edit.show();
    edit.setFocus();
    typeText(&edit, QString::fromUtf8("Zażółć jaźń"));
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(edit.WideSelText(), QString::fromUtf8("jaźń"));
    edit.SelAttributes().SetStyle(edit.SelAttributes().Style() + TFontStyles{fsBold});

    const QByteArray rtf = probe::save(edit);
    EXPECT_TRUE(rtf.contains("Za\\'bf\\'f3\\'b3\\'e6 \\b ja\\'9f\\'f1\\b0") ||
                rtf.contains("Za\\'bf\\'f3\\'b3\\'e6 \\b ja\\'9f\\'f1\\par"))
        << rtf.toStdString();
    TRichEditQorv back;
    back.SetLanguage(1045);
    probe::load(back, rtf);
    EXPECT_EQ(back.WideText(), QString::fromUtf8("Zażółć jaźń"));
    EXPECT_FALSE(richtext::isBold(probe::charFormatAt(*back.document(), 0)));
    EXPECT_TRUE(richtext::isBold(probe::charFormatAt(*back.document(), 8)));
}

TEST(RichEditFormatting, AStyleChangesOnlyItsOwnAttributeOverAMixedSelection) {
    Fixture f;
    // "alpha" italic, "beta" not; then bold over both words.
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetItalic(true);
    f.edit.Select(0, 10);
    ASSERT_TRUE(f.edit.SelAttributes().Style().Contains(fsItalic)); // the first character's
    f.edit.SelAttributes().SetStyle(f.edit.SelAttributes().Style() + TFontStyles{fsBold});
    EXPECT_TRUE(f.boldAt(0));
    EXPECT_TRUE(f.boldAt(8));
    EXPECT_TRUE(f.italicAt(0));
    EXPECT_FALSE(f.italicAt(8)); // not spread from "alpha"

    // One attribute written on its own over a mixed selection takes all of it.
    f.edit.Select(3, 4);
    f.edit.SelAttributes().SetItalic(true);
    EXPECT_TRUE(f.italicAt(6));
    EXPECT_FALSE(f.italicAt(8));

    // Underline alone on a uniform selection clears the other styles.
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetStyle(TFontStyles{fsUnderline});
    const QTextCharFormat cf = probe::charFormatAt(*f.edit.document(), 2);
    EXPECT_EQ(richtext::underlineType(cf), ultSingle);
    EXPECT_FALSE(richtext::isBold(cf));
    EXPECT_FALSE(cf.fontItalic());
}

TEST(RichEditFormatting, SizesAreRealPointsAndReadingChangesNothing) {
    Fixture f;
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetSize(9.5);
    EXPECT_DOUBLE_EQ(f.edit.SelAttributes().Size(), 9.5);
    f.edit.Select(6, 4);
    f.edit.SelAttributes().SetSize(10);
    f.edit.SetModified(false);
    // Moving the caret through both sizes and reading them rewrites nothing.
    for (int p = 0; p < 11; ++p) {
        f.edit.SetSelStart(p);
        (void)f.edit.SelAttributes().Size();
        (void)f.edit.SelAttributes().Style();
    }
    EXPECT_FALSE(f.edit.Modified());
    EXPECT_DOUBLE_EQ(richtext::pointSize(probe::charFormatAt(*f.edit.document(), 1)), 9.5);
    const QByteArray rtf = probe::save(f.edit);
    EXPECT_TRUE(rtf.contains("\\fs19 alpha")) << rtf.toStdString();
    // Out of range is refused, as the control refuses a format it cannot take.
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetSize(0);
    f.edit.SelAttributes().SetSize(2000);
    EXPECT_DOUBLE_EQ(f.edit.SelAttributes().Size(), 9.5);
}

TEST(RichEditFormatting, ACollapsedSelectionFormatsTheWordOrOnlyTheCaret) {
    Fixture f;
    f.edit.SetSelStart(2); // inside "alpha"
    f.edit.SelAttributes().SetBold(true);
    EXPECT_TRUE(f.boldAt(0));
    EXPECT_TRUE(f.boldAt(4));
    EXPECT_FALSE(f.boldAt(6));

    Fixture g;
    g.edit.SetWordFormatting(false);
    g.edit.SetSelStart(2);
    g.edit.SelAttributes().SetBold(true);
    EXPECT_FALSE(g.boldAt(0));
    EXPECT_TRUE(g.edit.SelAttributes().Bold()); // what will be typed
    QTest::keyClicks(&g.edit, "X");
    EXPECT_TRUE(g.boldAt(2));
    EXPECT_FALSE(g.boldAt(3));
}

TEST(RichEditFormatting, ColoursAndTheirPalette) {
    Fixture f;
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetColor(QColor(Qt::red));
    EXPECT_EQ(f.edit.SelAttributes().Color(), QColor(Qt::red));
    f.edit.SelAttributes().SetColor(QColor()); // the automatic text colour
    EXPECT_FALSE(f.edit.SelAttributes().Color().isValid());

    struct Case {
        QColor color;
        int index;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), 5}, {QColor(127, 127, 127), 14}, {QColor(255, 255, 255), 7},
        {QColor(0, 0, 0), 0},   {QColor(0, 0, 200), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(richtext::ColorToIndex(c.color), c.index) << c.color.name().toStdString();
}

TEST(RichEditFormatting, ConsistentAttributesOfAPartlyBoldSelection) {
    Fixture f;
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetBold(true);
    f.edit.Select(0, 10);
    const TConsistentAttributesQorv consistent = f.edit.SelAttributes().ConsistentAttributes();
    EXPECT_FALSE(consistent.Contains(caBold));
    EXPECT_FALSE(consistent.Contains(caWeight));
    EXPECT_TRUE(consistent.Contains(caFace));
    EXPECT_TRUE(consistent.Contains(caSize));
    EXPECT_TRUE(consistent.Contains(caItalic));
    EXPECT_TRUE(f.edit.DefAttributes().ConsistentAttributes().Empty());
}

TEST(RichEditFormatting, IndentsStayExactInTwipsThroughRtf) {
    Fixture f;
    f.edit.SetSelStart(1);
    f.edit.Paragraph().SetStartIndentTwips(717);
    f.edit.Paragraph().SetOffsetTwips(-361);
    f.edit.Paragraph().SetRightIndentTwips(1433);
    f.edit.Paragraph().SetAlignment(taCenter);
    EXPECT_EQ(f.edit.Paragraph().StartIndentTwips(), 717);
    EXPECT_DOUBLE_EQ(f.edit.Paragraph().FirstIndent(), 717 / 20.0);
    f.edit.Paragraph().SetTab(0, 36, tbaLeft, tblNone);
    EXPECT_EQ(f.edit.Paragraph().TabCount(), 1);
    EXPECT_DOUBLE_EQ(f.edit.Paragraph().Tab(0), 36);

    TRichEditQorv back;
    back.SetLanguage(1045);
    for (int round = 0; round < 3; ++round) {
        probe::load(back, probe::save(round == 0 ? f.edit : back));
        const QTextBlockFormat bf = back.document()->begin().blockFormat();
        const richtext::Indents in = richtext::indents(bf);
        EXPECT_EQ(in.start, 717);
        EXPECT_EQ(in.offset, -361);
        EXPECT_EQ(in.right, 1433);
        EXPECT_EQ(richtext::alignment(bf), taCenter);
        ASSERT_EQ(richtext::tabStops(bf).size(), 1);
        EXPECT_EQ(richtext::tabStops(bf)[0].position, 720);
    }
    // The second paragraph was not touched.
    EXPECT_EQ(richtext::indents(back.document()->findBlockByNumber(1).blockFormat()),
              richtext::Indents());
}

TEST(RichEditFormatting, BulletsOnAndOffAndThroughRtf) {
    Fixture f;
    f.edit.Select(0, 12); // into the second paragraph
    f.edit.Paragraph().SetNumbering(nsBullet);
    EXPECT_EQ(f.edit.Paragraph().Numbering(), nsBullet);
    const QTextBlock first = f.edit.document()->begin();
    ASSERT_TRUE(first.textList());
    EXPECT_EQ(first.textList(), first.next().textList());
    const QByteArray rtf = probe::save(f.edit);
    EXPECT_TRUE(rtf.contains("\\pnlvlblt")) << rtf.toStdString();
    TRichEditQorv back;
    probe::load(back, rtf);
    EXPECT_EQ(probe::paraValue(back.document()->begin(), "numbering"), "bullet");
    EXPECT_EQ(probe::paraValue(back.document()->begin().next(), "numbering"), "bullet");

    f.edit.SetSelStart(0);
    f.edit.Paragraph().SetNumbering(nsNone);
    EXPECT_EQ(f.edit.Paragraph().Numbering(), nsNone);
    EXPECT_EQ(f.edit.document()->begin().blockFormat().indent(), 0);
    f.edit.Paragraph().SetNumbering(nsUpperRoman);
    EXPECT_EQ(f.edit.Paragraph().Numbering(), nsUpperRoman);
}

TEST(RichEditFormatting, DefaultAttributesFollowTheControlsFont) {
    TRichEditQorv edit;
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(13);
    edit.setFont(font);
    EXPECT_EQ(edit.DefAttributes().Name(), QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(edit.DefAttributes().Size(), 13);
    edit.DefAttributes().SetSize(11.5);
    EXPECT_DOUBLE_EQ(edit.document()->defaultFont().pointSizeF(), 11.5);
}
