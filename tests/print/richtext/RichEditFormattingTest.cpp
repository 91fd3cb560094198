// The control's character and paragraph formatting, driven as the report
// editor drives it: text typed into the real widget, selected with the
// keyboard, formatted, and read back as RTF.
#include "RichTextProbe.h"

#include "print/richtext/Richeditqorv.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Types the text into the widget key by key, letters outside ASCII too.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The character travels in the event's text, so an unknown key code is enough and letters
        // such as ż need no key of their own. The text is sent one UTF-16 unit at a time, so a
        // character outside the basic plane would arrive as two separate halves.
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
        // Tests count positions on this text: "alpha" is 0 to 4, the space 5, "beta" 6 to 9, the
        // first paragraph's mark 10, and "gamma" starts at 11.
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
    // Selects the last word backwards from the caret; the assert below stops the test if word
    // movement picked up anything else, since the bold would then land on the wrong text.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(edit.WideSelText(), QString::fromUtf8("jaźń"));
    edit.SelAttributes().SetStyle(edit.SelAttributes().Style() + TFontStyles{fsBold});

    const QByteArray rtf = probe::save(edit);
    // Both endings are accepted: bold may be switched off before the paragraph mark, or still be
    // on when \par is written. The letters must come out as code page 1250 escapes, for example ż
    // as bf and ź as 9f.
    EXPECT_TRUE(rtf.contains("Za\\'bf\\'f3\\'b3\\'e6 \\b ja\\'9f\\'f1\\b0") ||
                rtf.contains("Za\\'bf\\'f3\\'b3\\'e6 \\b ja\\'9f\\'f1\\par"))
        << rtf.toStdString();
    TRichEditQorv back;
    back.SetLanguage(1045);
    probe::load(back, rtf);
    EXPECT_EQ(back.WideText(), QString::fromUtf8("Zażółć jaźń"));
    EXPECT_FALSE(richtext::isBold(probe::charFormatAt(*back.document(), 0)));
    // "Zażółć" and the space fill 0 to 6, so position 8 is the second letter of the bold word.
    EXPECT_TRUE(richtext::isBold(probe::charFormatAt(*back.document(), 8)));
}

TEST(RichEditFormatting, AStyleChangesOnlyItsOwnAttributeOverAMixedSelection) {
    Fixture f;
    // "alpha" italic, "beta" not; then bold over both words.
    f.edit.Select(0, 5);
    f.edit.SelAttributes().SetItalic(true);
    f.edit.Select(0, 10);
    ASSERT_TRUE(f.edit.SelAttributes().Style().Contains(fsItalic)); // the first character's
    // The set handed over holds italic as well, because the style is read from the first
    // character. The checks below expect just the difference from that reading, bold, to be
    // written, so that "beta" stays upright.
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
    // "alpha" is bold and italic by now, so a set without those two styles has to take them away
    // as well as add the underline.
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
    // The size changes above have marked the text as modified; resetting the flag here makes the
    // check after the loop speak for the caret moves and reads alone.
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
    // RTF gives sizes in half points, so 9.5 points is written as 19, with no rounding to a whole
    // point.
    EXPECT_TRUE(rtf.contains("\\fs19 alpha")) << rtf.toStdString();
    // Out of range is refused, as the control refuses a format it cannot take.
    f.edit.Select(0, 5);
    // Neither value may be clamped to a limit: the word must still have its 9.5 points after both
    // calls.
    f.edit.SelAttributes().SetSize(0);
    f.edit.SelAttributes().SetSize(2000);
    EXPECT_DOUBLE_EQ(f.edit.SelAttributes().Size(), 9.5);
}

TEST(RichEditFormatting, ACollapsedSelectionFormatsTheWordOrOnlyTheCaret) {
    Fixture f;
    // With word formatting on, a caret inside a word stands for the whole word: 0 and 4 turn bold,
    // while 6, in the next word, does not.
    f.edit.SetSelStart(2); // inside "alpha"
    f.edit.SelAttributes().SetBold(true);
    EXPECT_TRUE(f.boldAt(0));
    EXPECT_TRUE(f.boldAt(4));
    EXPECT_FALSE(f.boldAt(6));

    Fixture g;
    g.edit.SetWordFormatting(false);
    g.edit.SetSelStart(2);
    g.edit.SelAttributes().SetBold(true);
    // Without word formatting the existing text stays as it is, and the bold waits at the caret.
    // The X typed at 2 takes it, and the letter pushed on to position 3 remains plain.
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
    // An attribute is in the set when the whole selection agrees on it. Five bold and five plain
    // characters disagree on bold and on weight alike, while face, size and italic are still
    // uniform.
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
    // The indents are chosen so that they are not whole points: 717 twips is 35.85 points at 20
    // twips to the point. Rounding to points anywhere on the way would therefore show up as a
    // different number.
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
        // The first round saves the formatted control and the later ones save what was just
        // loaded, so an error that grows with each save and load is caught too. The RTF is
        // complete before the load starts, which lets back be its own source.
        probe::load(back, probe::save(round == 0 ? f.edit : back));
        const QTextBlockFormat bf = back.document()->begin().blockFormat();
        const richtext::Indents in = richtext::indents(bf);
        EXPECT_EQ(in.start, 717);
        EXPECT_EQ(in.offset, -361);
        EXPECT_EQ(in.right, 1433);
        EXPECT_EQ(richtext::alignment(bf), taCenter);
        ASSERT_EQ(richtext::tabStops(bf).size(), 1);
        // The tab was set at 36 points, and 36 times 20 gives 720 twips.
        EXPECT_EQ(richtext::tabStops(bf)[0].position, 720);
    }
    // The second paragraph was not touched.
    EXPECT_EQ(richtext::indents(back.document()->findBlockByNumber(1).blockFormat()),
              richtext::Indents());
}

TEST(RichEditFormatting, BulletsOnAndOffAndThroughRtf) {
    Fixture f;
    // Twelve positions take in the first paragraph, its mark at 10 and the first letter of
    // "gamma", which is enough for both paragraphs to get bullets.
    f.edit.Select(0, 12); // into the second paragraph
    f.edit.Paragraph().SetNumbering(nsBullet);
    EXPECT_EQ(f.edit.Paragraph().Numbering(), nsBullet);
    const QTextBlock first = f.edit.document()->begin();
    ASSERT_TRUE(first.textList());
    // Both paragraphs must belong to one list object; two lists of one item each would look alike
    // but fail here.
    EXPECT_EQ(first.textList(), first.next().textList());
    const QByteArray rtf = probe::save(f.edit);
    EXPECT_TRUE(rtf.contains("\\pnlvlblt")) << rtf.toStdString();
    TRichEditQorv back;
    probe::load(back, rtf);
    EXPECT_EQ(probe::paraValue(back.document()->begin(), "numbering"), "bullet");
    EXPECT_EQ(probe::paraValue(back.document()->begin().next(), "numbering"), "bullet");

    // The caret alone picks the first paragraph. Taking the numbering away must also remove the
    // list's indent, or the text would stay pushed to the right.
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
    // Checks both directions: a font set on the widget is read through the default attributes, and
    // a size written through them reaches the document's default font.
    edit.setFont(font);
    EXPECT_EQ(edit.DefAttributes().Name(), QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(edit.DefAttributes().Size(), 13);
    edit.DefAttributes().SetSize(11.5);
    EXPECT_DOUBLE_EQ(edit.document()->defaultFont().pointSizeF(), 11.5);
}

namespace {

// What every character of the text and every paragraph's own mark holds.
struct Formats {
    std::map<int, QTextCharFormat> characters; // by position
    std::vector<QTextCharFormat> marks;        // by paragraph
};

// Stores the format under each character's position instead of run by run, so two documents
// compare equal even when the same formatting is split into different fragments. An empty
// paragraph adds a mark but no characters, which keeps marks in step with paragraph numbers.
Formats formatsOf(const QTextDocument& doc) {
    Formats out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out.marks.push_back(b.charFormat());
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            for (int p = f.position(); p < f.position() + f.length(); ++p)
                out.characters[p] = f.charFormat();
        }
    }
    return out;
}

// A file that cannot be opened gives an empty array; the caller asserts that the text is not
// empty, so a missing file fails the test instead of passing on an empty document.
QByteArray fixtureFile(const char* name) {
    QFile file(QStringLiteral(ZQD_TEST_DATA_DIR "/rtf/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A character attribute written over a selection changes that attribute of
// each character in it, whatever else each one holds, and of the marks of
// the paragraphs that end in it, and nothing else; one undo takes it back.
// Run over texts with and without a table, over selections that start and
// end inside paragraphs or on a mark, for attributes that are set and one
// that is taken away.
TEST(RichEditFormatting, AnAttributeWrittenChangesOnlyItselfCharacterByCharacter) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // Neighbouring runs differ in slant, colour, weight, underline, face and size, so an attribute
    // spread from one character to the next is noticed whichever attribute is being written.
    const QByteArray mixed =
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl "
        ";\\red255\\green0\\blue0;}\\f0\\fs20 Pierwszy {\\i kursywa} {\\cf1 czerwony} "
        "koniec\\par {\\b gruby} drugi {\\cf1\\ul akapit}\\par\\pard{\\pntext\\'b7\\tab}{\\*\\pn"
        "\\pnlvlblt{\\pntxtb\\'b7}} punkt {\\f1\\fs28 sta\\'b3y}\\par\\pard trzeci\\par ostatni}";
    struct Text {
        const char* name;
        QByteArray rtf;
    };
    const Text texts[] = {{"runs, a list and a picture", mixed},
                          {"a table", fixtureFile("ours-table.rtf")}};
    struct Change {
        const char* name;
        std::function<void(TTextAttributesQorv&)> write;
        // The same change applied directly to a format object, without the control. Comparing the
        // two is the core of the test, so each pair must describe one and the same change.
        std::function<void(QTextCharFormat&)> expected;
    };
    const Change changes[] = {
        {"bold", [](TTextAttributesQorv& a) { a.SetBold(true); },
         [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }},
        {"size", [](TTextAttributesQorv& a) { a.SetSize(14); },
         [](QTextCharFormat& f) { f.setFontPointSize(14); }},
        {"face", [](TTextAttributesQorv& a) { a.SetName(QStringLiteral("Courier New")); },
         [](QTextCharFormat& f) { richtext::setFontName(f, QStringLiteral("Courier New")); }},
        {"automatic colour", [](TTextAttributesQorv& a) { a.SetColor(QColor()); },
         [](QTextCharFormat& f) { richtext::setTextColor(f, QColor()); }},
    };
    for (const Text& text : texts) {
        ASSERT_FALSE(text.rtf.isEmpty()) << text.name;
        for (const Change& change : changes) {
            TRichEditQorv edit;
            edit.SetLanguage(1045);
            probe::load(edit, text.rtf);
            // The picture is put in front of the plain third paragraph of the mixed text, so that
            // a selection over the whole text also crosses a character that is not a letter.
            if (text.rtf == mixed) {
                edit.SetSelStart(probe::find(*edit.document(), QStringLiteral("trzeci")));
                edit.InsertPicture(picture);
            }
            // Removes the picture's insertion from the history, so that CanUndo below can tell
            // whether the attribute change was a single step.
            edit.document()->clearUndoRedoStacks();
            const int end = edit.TextLength();
            // A block's length counts its mark and the first block starts at 0, so length minus
            // one is the position of the first mark.
            const int mark = edit.document()->begin().length() - 1;
            // In order: from inside the first paragraph to near the end, starting on a mark, a few
            // characters within the second paragraph, the whole text, and a single character.
            const std::pair<int, int> ranges[] = {
                {3, end - 3}, {mark, end / 2}, {mark + 2, mark + 5}, {0, end}, {5, 6}};
            for (const auto& [start, stop] : ranges) {
                SCOPED_TRACE(std::string(text.name) + ", " + change.name + ", " +
                             std::to_string(start) + ".." + std::to_string(stop));
                // Taken anew for each range, because the control is reused and the undo at the end
                // of a pass may leave the first mark changed.
                const Formats before = formatsOf(*edit.document());
                // A selection into a table ends where the cursor lets it.
                edit.Select(start, stop - start);
                const int from = edit.SelStart();
                const int to = from + edit.SelLength();
                change.write(edit.SelAttributes());

                Formats expected = before;
                for (auto& [position, format] : expected.characters) {
                    if (position >= from && position < to)
                        change.expected(format);
                }
                int paragraph = 0;
                for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
                    // Position of this paragraph's mark. The mark changes when it lies inside the
                    // selection; the last paragraph's mark sits at the end of the text, so even
                    // selecting the whole text does not include it.
                    const int ends = b.position() + b.length() - 1;
                    if (ends >= from && ends < to)
                        change.expected(expected.marks[static_cast<std::size_t>(paragraph)]);
                    ++paragraph;
                }
                const Formats after = formatsOf(*edit.document());
                EXPECT_TRUE(after.characters == expected.characters);
                EXPECT_TRUE(after.marks == expected.marks);

                edit.Undo();
                Formats undone = formatsOf(*edit.document());
                EXPECT_TRUE(undone.characters == before.characters);
                // The document's first mark is the one Qt keeps outside its
                // undo steps.
                undone.marks.front() = before.marks.front();
                EXPECT_TRUE(undone.marks == before.marks);
                // With an empty history before the change, one Undo must use it up; a step left
                // over would mean the change had been recorded in pieces.
                EXPECT_FALSE(edit.CanUndo());
            }
        }
    }
}

// Bold over the whole of a long text: what is shown is laid out at once,
// the rest later, and in the end the text is laid out exactly as the same
// text loaded anew, on a page of the same width.
TEST(RichEditFormatting, AChangeOverALongTextEndsLaidOutAsTheTextLoaded) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < 600; ++i)
        rtf += "Akapit " + QByteArray::number(i) +
               " pomiaru, kt\\'f3ry zawija si\\'ea w wi\\'eacej ni\\'bf jednym wierszu "
               "tekstu raportu z badania.\\tab 91,5\\par ";
    rtf += "}";
    // Gives both controls the same size and lets pending events run before text is loaded, so that
    // their pages get the same width and their layouts can be compared.
    const auto shown = [](TRichEditQorv& edit) {
        edit.resize(500, 300);
        edit.show();
        QCoreApplication::processEvents();
    };
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    shown(edit);
    probe::load(edit, rtf);
    QTextDocument& doc = *edit.document();
    // Makes sure the text is above the length from which layout is put off; a shorter text would
    // pass without exercising that.
    ASSERT_GT(edit.TextLength(), richtext::kLazyRelayoutCharacters);
    // Asking for the last block's rectangle brings the layout to the end of the text, so the page
    // size is read in its settled state and not while the text is still growing.
    doc.documentLayout()->blockBoundingRect(doc.lastBlock());
    const QSizeF page = doc.pageSize();
    // The width a character of the first line takes.
    const auto perCharacter = [](const QTextDocument& d) {
        const QTextLine line = d.begin().layout()->lineAt(0);
        return line.naturalTextWidth() / line.textLength();
    };
    const qreal plain = perCharacter(doc);

    edit.selectAll();
    edit.SelAttributes().SetBold(true);
    // Paints at once instead of through the event loop, so the visible part is drawn while the
    // rest may still wait for its layout.
    edit.viewport()->repaint();
    EXPECT_EQ(doc.pageSize(), page);

    TRichEditQorv loaded;
    loaded.SetLanguage(1045);
    shown(loaded);
    probe::load(loaded, probe::save(edit));
    // Different page widths would wrap the lines differently, and the comparisons below would then
    // fail for a reason that has nothing to do with the late layout.
    ASSERT_EQ(loaded.document()->pageSize(), page);
    QTextDocument& fresh = *loaded.document();
    EXPECT_EQ(doc.documentLayout()->documentSize(), fresh.documentLayout()->documentSize());
    EXPECT_GT(perCharacter(doc), plain) << "bold is wider";
    // The first two paragraphs, one from the middle and the last: the visible part and the parts
    // far below it must both match. A wrong height early in the text would also move the later
    // rectangles.
    for (const int n : {0, 1, 299, 599}) {
        EXPECT_EQ(doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(n)),
                  fresh.documentLayout()->blockBoundingRect(fresh.findBlockByNumber(n)))
            << n;
        EXPECT_EQ(doc.findBlockByNumber(n).layout()->lineCount(),
                  fresh.findBlockByNumber(n).layout()->lineCount())
            << n;
    }
}
