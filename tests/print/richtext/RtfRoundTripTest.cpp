// Reports read, saved and read again: the second reading gives what the
// first gave, down to the formats of the paragraph marks, which no text
// shows and the corpus expectations do not look at.
#include "RichTextProbe.h"

#include "print/richtext/Richeditqorv.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The properties of a format that say what the text is, one line each:
// the name of a picture's resource and the number of a paragraph's list
// differ from document to document.
QStringList meaning(const QTextFormat& format) {
    QStringList lines;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() == QTextFormat::ImageName || it.key() == QTextFormat::ObjectIndex)
            continue;
        const QVariant& v = it.value();
        lines << QStringLiteral("%1: %2")
                     .arg(it.key(), 0, 16)
                     .arg(v.typeId() == QMetaType::QStringList ? v.toStringList().join(u'|')
                                                               : v.toString());
    }
    return lines;
}

// Text in no font of its own is in the family the document's default font
// is shown in; written, it is in that family by name.
QStringList meaning(QTextCharFormat format, const QTextDocument& doc) {
    if (!format.hasProperty(QTextFormat::FontFamilies))
        format.setFontFamilies(QStringList{QFontInfo(doc.defaultFont()).family()});
    return meaning(format);
}

// The runs of a paragraph, each its text and then its format.
QStringList runs(const QTextBlock& block, const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        out << it.fragment().text() << meaning(it.fragment().charFormat(), doc);
    return out;
}

// Paragraph by paragraph, the paragraph's format and its mark's.
void expectSameParagraphs(const QTextDocument& first, const QTextDocument& second,
                          const QByteArray& written) {
    QTextBlock a = first.begin();
    QTextBlock b = second.begin();
    for (; a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
        SCOPED_TRACE(a.text().toStdString());
        EXPECT_EQ(a.text(), b.text());
        EXPECT_EQ(meaning(a.blockFormat()), meaning(b.blockFormat())) << written.toStdString();
        EXPECT_EQ(meaning(a.charFormat(), first), meaning(b.charFormat(), second))
            << written.toStdString();
        EXPECT_EQ(richtext::markerText(a), richtext::markerText(b));
        EXPECT_EQ(runs(a, first), runs(b, second)) << written.toStdString();
    }
    EXPECT_EQ(a.isValid(), b.isValid()) << "paragraphs";
}

struct Case {
    const char* name;
    QByteArray rtf;
    // What the first reading must show besides.
    std::function<void(const QTextDocument&)> check;
};

// The first family of the font the text's second character is in.
QString familyOf(const QTextDocument& doc, const QString& text) {
    return probe::charFormatAt(doc, probe::find(doc, text) + 1)
        .fontFamilies()
        .toStringList()
        .value(0);
}

// The class name of the object just before the text.
QString classBefore(const QTextDocument& doc, const QString& text) {
    return probe::charFormatAt(doc, probe::find(doc, text) - 1)
        .stringProperty(richtext::ObjectClassProperty);
}

// The block of the paragraph the text is in.
QTextBlock blockOf(const QTextDocument& doc, const QString& text) {
    const int at = probe::find(doc, text);
    EXPECT_GE(at, 0) << text.toStdString();
    return doc.findBlock(std::max(at, 0));
}

const QString kLink = QStringLiteral("http://example.invalid/raport");

void linkEndsAtItsText(const QTextDocument& doc) {
    const QTextBlock block = blockOf(doc, QStringLiteral("wynik"));
    // The text of the field's result is the link; its paragraph's mark is not.
    EXPECT_EQ(probe::charFormatAt(doc, block.position() + 1).anchorHref(), kLink);
    EXPECT_FALSE(block.charFormat().isAnchor());
    EXPECT_FALSE(block.charFormat().hasProperty(richtext::FieldInstructionProperty));
}

// The right edges of the cells of the document's first table, or none.
std::function<void(const QTextDocument&)> rowEdgesAre(QList<int> edges) {
    return [edges](const QTextDocument& doc) {
        QList<int> read;
        for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
            if (qobject_cast<QTextTable*>(frame)) {
                read =
                    frame->frameFormat().property(richtext::CellEdgesProperty).value<QList<int>>();
                break;
            }
        }
        EXPECT_EQ(read, edges);
    };
}

// The families of the runs "szeryfowy" and "bezszeryfowy": the same name
// first, each shown in the family of its own kind.
void fontsOfOneNameShownApart(const QTextDocument& doc) {
    QList<QStringList> families;
    for (const char* text : {"szeryfowy", "bezszeryfowy"}) {
        const int at = probe::find(doc, QString::fromLatin1(text));
        families << probe::charFormatAt(doc, at + 1).fontFamilies().toStringList();
    }
    for (const QStringList& f : families) {
        ASSERT_EQ(f.size(), 2) << f.join(u'|').toStdString();
        EXPECT_EQ(f[0], QStringLiteral("Raport Krój"));
    }
    EXPECT_NE(families[0][1], families[1][1]);
}

// A table whose last fonts have the largest numbers there are, and text
// in a default font it does not name, bulleted: the writer adds two fonts.
const QByteArray kTableUpToTheLargestNumber =
    "{\\rtf1\\ansi\\deff7{\\fonttbl{\\f2147483646 Arial;}{\\f2147483647 Courier New;}}"
    "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}punkt\\par}";

const Case kCases[] = {
    // Only the field's own group says its instruction; the shape's picture
    // in its result goes back as it came, the word in it with it.
    {"an instruction said again in a shape's picture in a link's result",
     "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/raport\"}"
     "{\\fldrslt wynik{\\shppict{\\pict}\\fldinst H}}} dalej\\par}",
     [](const QTextDocument& doc) {
         const QTextBlock block = blockOf(doc, QStringLiteral("wynik"));
         EXPECT_EQ(probe::charFormatAt(doc, block.position() + 1).anchorHref(), kLink);
     }},
    {"a paragraph mark in a link's result",
     "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/raport\"}"
     "{\\fldrslt wynik\\par}} dalej\\par}",
     linkEndsAtItsText},
    {"a cell's mark in a link's result",
     "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000\\pard\\intbl "
     "{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/raport\"}{\\fldrslt wynik\\cell}}"
     "CO\\cell\\row\\pard po\\par}",
     [](const QTextDocument& doc) {
         linkEndsAtItsText(doc);
         EXPECT_EQ(probe::tableCount(doc), 1);
     }},
    {"a bullet whose numbering group names a start and a text after the number",
     "{\\rtf1\\ansi\\pard{\\*\\pn\\pnlvlblt\\pnstart3{\\pntxta)}}punkt\\par}",
     [](const QTextDocument& doc) {
         const QTextBlock block = blockOf(doc, QStringLiteral("punkt"));
         EXPECT_EQ(probe::paraValue(block, "numbering"), "bullet");
     }},
    {"a numbered paragraph's start and text after the number",
     "{\\rtf1\\ansi\\pard{\\*\\pn\\pnlvlbody\\pnstart3\\pnlcltr{\\pntxta)}}punkt\\par}",
     [](const QTextDocument& doc) {
         const QTextBlock block = blockOf(doc, QStringLiteral("punkt"));
         EXPECT_EQ(probe::paraValue(block, "start-number"), "3");
         EXPECT_EQ(richtext::markerText(block), QStringLiteral("c)"));
     }},
    {"a paragraph of a list the report's list table lacks, with a numbering group",
     "{\\rtf1\\ansi\\pard{\\*\\pn\\pnlvlbody\\pnstart1\\pnlcltr{\\pntxta)}}\\ls2 punkt\\par}",
     [](const QTextDocument& doc) {
         EXPECT_NE(probe::paraValue(blockOf(doc, QStringLiteral("punkt")), "numbering"), "none");
     }},
    {"a font shown in its alternative's family, from a table that is not kept",
     "{\\rtf1\\ansi{x\\fonttbl{\\f0\\fswiss{\\*\\fname Arial;}Raport Font CE;}}\\f0 tekst\\par}",
     [](const QTextDocument& doc) {
         const QStringList families =
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("tekst")) + 1)
                 .fontFamilies()
                 .toStringList();
         // The name first, then the family this system shows it in.
         ASSERT_EQ(families.size(), 2);
         EXPECT_EQ(families[0], QStringLiteral("Raport Font CE"));
     }},
    {"an object whose group said before its word that two characters are skipped after a "
     "Unicode one",
     "{\\rtf1\\ansi{\\uc2 Obiekt: \\object{\\*\\objclass P\\u261??b}} koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("P\u0105b"));
     }},
    {"an object in a shape's picture, read where two characters are skipped after a Unicode one",
     "{\\rtf1\\ansi\\uc2 Obiekt: {\\*\\shppict{\\object{\\*\\objclass P\\u261??b}}} koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("P\u0105b"));
     }},
    {"an object that names the document's code page after its class name",
     "{\\rtf1\\ansi{\\object{\\*\\objclass P\\'b9b}{\\result\\ansicpg1252 x}} koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("P\u0105b"));
     }},
    {"an object's class name longer than is kept, with binary data and an 8-bit letter in it",
     "{\\rtf1\\ansi Obiekt: {\\object\\objemb{\\*\\objclass " + QByteArray(100, 'a') +
         "\\bin3 xyz" + QByteArray(200, 'b') + "\xd3" + QByteArray(20, 'c') +
         "}{\\*\\objdata 0105}} koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")),
                   QString(100, u'a') + QString(156, u'b'));
     }},
    {"a control character inside a link's address",
     "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid\x0b/ra\tport\"}"
     "{\\fldrslt wynik}} dalej\\par}",
     [](const QTextDocument& doc) {
         const QTextCharFormat link =
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("wynik")) + 1);
         EXPECT_EQ(link.anchorHref(), QStringLiteral("http://example.invalid/ra\tport"));
     }},
    {"a link in a symbol font, the font table after it",
     "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/raport\"}"
     "{\\fldrslt wynik}}\\par{\\fonttbl{\\f0\\fcharset2 Symb;}}}",
     [](const QTextDocument& doc) {
         const QTextCharFormat link =
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("wynik")) + 1);
         EXPECT_EQ(link.anchorHref(), QStringLiteral("http://example.invalid/raport"));
     }},
    {"a table's paragraph without text or row, the whole report", "{\\rtf1\\ansi\\intbl\\qc }",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.blockCount(), 1);
         EXPECT_EQ(probe::tableCount(doc), 0);
         EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                   Qt::AlignHCenter);
     }},
    {"a list table after text in its group",
     "{\\rtf1\\ansi{x\\*\\listtable{\\list{\\listlevel\\levelnfc2}\\listid1}}"
     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 punkt\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(richtext::markerText(blockOf(doc, QStringLiteral("punkt"))),
                   QStringLiteral("i."));
     }},
    {"a list table in a shape's group that holds no picture",
     "{\\rtf1\\ansi{\\*\\shppict{\\*\\listtable{\\list{\\listlevel\\levelnfc2}\\listid1}}}"
     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 punkt\\par}",
     [](const QTextDocument& doc) {
         // The shape's group is not kept, and so neither is the list in it.
         EXPECT_EQ(probe::paraValue(blockOf(doc, QStringLiteral("punkt")), "numbering"), "bullet");
     }},
    // A list read in an object's result goes back with the object, and
    // only then: an object that never ends is not written back, nor its lists.
    {"a list table in the result of an object that goes back",
     "{\\rtf1\\ansi{\\object\\objemb{\\*\\objclass Obraz}{\\result"
     "{\\*\\listtable{\\list{\\listlevel\\levelnfc2}\\listid1}}"
     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}}}"
     "\\pard\\ls1 punkt\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral("punkt")), QStringLiteral("Obraz"));
         EXPECT_EQ(richtext::markerText(blockOf(doc, QStringLiteral("punkt"))),
                   QStringLiteral("i."));
     }},
    {"a list table in the result of an object in another's result",
     "{\\rtf1\\ansi{\\object{\\*\\objclass Zewn}{\\result{\\object{\\*\\objclass Wewn}"
     "{\\result{\\*\\listtable{\\list{\\listlevel\\levelnfc4}\\listid1}}"
     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}}}}}}"
     "\\pard\\ls1 punkt\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral("punkt")), QStringLiteral("Zewn"));
         EXPECT_EQ(richtext::markerText(blockOf(doc, QStringLiteral("punkt"))),
                   QStringLiteral("a."));
     }},
    {"a list table in the result of an object that never ends",
     "{\\rtf\\object\\result{\\listtable\\list{\\listlevel\\levelnfc2\\listid1}}"
     "{\\listoverridetable\\listoverride\\listid1\\ls1}\\ls1",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::paraValue(doc.lastBlock(), "numbering"), "bullet");
     }},
    // Past the deepest group read, a picture's word starts no picture; a
    // shape's picture deep in the report is written back less deep, and
    // what it holds past that depth must still start none.
    {"a picture's word past the deepest group, after \\* and a character",
     "{\\rtf1\\ansi a" + QByteArray(100, '{') + "{\\shppict{\\pict}" + QByteArray(200, '{') +
         "\\*x\\pict \\*\xe0\\pict \\*\\'e0\\pict \\*\\~\\pict b",
     [](const QTextDocument& doc) { EXPECT_EQ(doc.toPlainText().count(QChar(0xFFFC)), 1); }},
    // In a picture's group, an object's class word means nothing: binary
    // data after it is still the picture's.
    {"binary data after an object's class word in a picture",
     "{\\rtf1\\ansi przed{\\pict\\dibitmap\\objclass Plik\\bin40 " +
         QByteArray::fromHex("28000000030000000400000001001800000000003000000000000000"
                             "000000000000000000000000") +
         QByteArray(96, 'f') + "}\\par}",
     [](const QTextDocument& doc) {
         const QTextImageFormat picture =
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("przed")) + 5)
                 .toImageFormat();
         EXPECT_EQ(picture.width(), 3);
         EXPECT_EQ(picture.height(), 4);
     }},
    // A \* at a font table's end marks nothing: the writer's own words
    // written there after it must not make the table one to skip.
    {"a font table ending in \\*, the report cut off there",
     "{\\rtf1\\ansi\\uc2{\\fonttbl{\\f0\\fswiss Arial;}\\*",
     [](const QTextDocument& doc) { EXPECT_EQ(doc.toPlainText(), QString()); }},
    {"a font table ending in \\* and blanks",
     "{\\rtf1\\ansi\\uc2{\\fonttbl{\\f0\\fswiss Arial;}\\* \\*\r\n}\\f0 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(familyOf(doc, QStringLiteral("tekst")), QStringLiteral("Arial"));
     }},
    {"kept groups ending in \\* and a symbol or escape that stands for nothing",
     "{\\rtf1\\ansi{\\*\\nieznane\\*\\\xe0}{\\*\\inne x\\*\\'4}tekst\\par}",
     [](const QTextDocument& doc) { EXPECT_EQ(doc.toPlainText(), QStringLiteral("tekst")); }},
    {"a kept group ending in \\* and a backslash, the report cut off there",
     "{\\rtf1\\ansi tekst{\\*\\nieznane\\*\\",
     [](const QTextDocument& doc) { EXPECT_GE(probe::find(doc, QStringLiteral("tekst")), 0); }},
    {"a group kept after a row that ended without a cell",
     "{\\rtf1\\ansi\\trowd\\cellx2000\\row{\\*\\nieznane x}dalej\\par}",
     [](const QTextDocument& doc) {
         // Kept before the text, as the empty table is no text.
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("dalej"));
         EXPECT_EQ(probe::tableCount(doc), 0);
     }},
    {"a font table's name after an object's word and binary data",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\objdata\\bin2 xy Arial;}}\\f0 tekst\\par}",
     [](const QTextDocument& doc) {
         // The binary data is no part of the name.
         EXPECT_EQ(probe::charFormatAt(doc, 1).fontFamilies().toStringList().value(0),
                   QStringLiteral("Arial"));
     }},
    {"text and an object's class in a font the table does not name",
     "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f8 \\'e0 "
     "{\\object\\objemb{\\*\\objclass \\'e0}} koniec\\par}",
     [](const QTextDocument& doc) {
         // The text in the default font's code page, as it is shown and
         // written; the class name in the report's.
         EXPECT_EQ(doc.firstBlock().text().left(2), QStringLiteral("\u0430 "));
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("\u0155"));
     }},
    {"an object's class name before a font table that names a symbol font",
     "{\\rtf1\\ansi{\\object\\objemb{\\*\\objclass Paint}} koniec\\par"
     "{\\fonttbl{\\f0\\fcharset2 Symbol;}}}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("Paint"));
     }},
    {"a colour table before a font table whose default font is a symbol font",
     "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}"
     "{\\fonttbl{\\f0\\fcharset2 Symb;}{\\f1 Arial;}}\\f1\\cf1 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::charFormatAt(doc, 1).foreground().color(), QColor(200, 0, 0));
     }},
    {"a font table in groups, its own groups past the deepest read",
     "{\\rtf1\\ansi" + QByteArray(10, '{') + "{\\fonttbl" + QByteArray(250, '{') +
         "{\\f1 Bold}Arial;" + QByteArray(250, '}') + "}" + QByteArray(10, '}') +
         "\\f1 tekst\\par}",
     [](const QTextDocument& doc) {
         // Past the deepest group, braces are only counted: the name goes on.
         EXPECT_EQ(probe::charFormatAt(doc, 1).fontFamilies().toStringList().value(0),
                   QStringLiteral("BoldArial"));
     }},
    {"a picture in a shape's group whose property group is past the deepest read",
     "{\\rtf1\\ansi" + QByteArray(253, '{') +
         "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025}\\pngblip\\picw2\\pich2"
         "\\picwgoal600\\pichgoal600 89504e47}}{\\nonshppict{\\pict\\wmetafile8\\picw53\\pich53 "
         "0100}}" +
         QByteArray(253, '}') + "\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.firstBlock().text(), QString(QChar::ObjectReplacementCharacter));
     }},
    {"line spacings a little over a whole number of half lines",
     "{\\rtf1\\ansi\\pard\\sl361\\slmult1 jeden\\par\\pard\\sl245\\slmult1 dwa\\par"
     "\\pard\\sl491\\slmult1 trzy\\par\\pard\\sl300\\slmult1 cztery\\par}",
     [](const QTextDocument& doc) {
         const QTextBlockFormat a = blockOf(doc, QStringLiteral("jeden")).blockFormat();
         EXPECT_EQ(richtext::lineSpacingRule(a), lsr15);
         const QTextBlockFormat d = blockOf(doc, QStringLiteral("cztery")).blockFormat();
         EXPECT_EQ(richtext::lineSpacingRule(d), lsrMultiple);
     }},
    {"a picture's group with binary data in an object's class name",
     "{\\rtf1\\ansi Obiekt: {\\object\\objemb{\\*\\objclass Paint{\\pict\\bin3 xyz}.Picture}"
     "{\\*\\objdata 0105}} koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("Paint.Picture"));
     }},
    {"a font table that ends in a marked word it does not know",
     "{\\rtf1\\ansi{\\fonttbl\\*\\nieznane ukryte}tekst {\\fs30 dalej}\\par}",
     [](const QTextDocument& doc) {
         // The marked word's text is no font's name, nor text of the report.
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("tekst dalej"));
     }},
    {"a font's name after a semicolon in the same piece of 8-bit text",
     "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f1\\fcharset0 Jeden;\xff Dwa;}}\\f1 tekst\\par}",
     [](const QTextDocument& doc) {
         // The second font names no character set: its name is in the
         // report's code page, not in the first font's.
         EXPECT_EQ(probe::charFormatAt(doc, 1).fontFamilies().toStringList().value(0),
                   QStringLiteral("\u02d9 Dwa"));
     }},
    {"a picture in a shape's group whose words name a font of a table that is not kept",
     "{\\rtf1\\ansi{\\*\\shppict{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}}"
     "Obraz: {\\*\\shppict\\f1{\\pict\\pngblip\\picw2\\pich2 89504e47}} koniec\\par}",
     [](const QTextDocument& doc) {
         // The picture takes the format around its group, as it is written.
         const int at = probe::find(doc, QStringLiteral(" koniec")) - 1;
         EXPECT_EQ(probe::charFormatAt(doc, at + 1).fontFamilies(),
                   probe::charFormatAt(doc, at).fontFamilies());
     }},
    {"a default font the font table does not name, and a bullet",
     "{\\rtf1\\ansi\\deff2{\\fonttbl{\\f0\\fcharset238 Arial;}}"
     "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}punkt\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::paraValue(doc.firstBlock(), "numbering"), "bullet");
     }},
    {"a font the table numbers below zero, of the name the text's font takes",
     "{\\rtf{\\fonttbl{n\\f-2n",
     [](const QTextDocument& doc) {
         // The table is never closed: its font's words are in the text's
         // format too, and the text is in the font of that name.
         EXPECT_EQ(probe::charFormatAt(doc, 0).fontFamilies().toStringList().value(0),
                   QStringLiteral("n"));
     }},
    {"a font numbered with the largest number there is",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f2147483647 Courier New;}}"
     "\\f2147483647 tekst {\\f0 dalej}\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::charFormatAt(doc, 1).fontFamilies().toStringList().value(0),
                   QStringLiteral("Courier New"));
     }},
    {"fonts added to a table that numbers its fonts up to the largest number there is",
     kTableUpToTheLargestNumber,
     [](const QTextDocument& doc) {
         EXPECT_EQ(richtext::markerText(doc.firstBlock()), u"\u2022");
     }},
    {"a link's address with 8-bit letters before a font table of another character set",
     "{\\rtf1\\ansi\\ansicpg1250{\\field{\\*\\fldinst HYPERLINK "
     "\"http://example.invalid/\\'b3\\'f3d\\'9f\"}{\\fldrslt wynik}}\\par"
     "{\\fonttbl{\\f0\\fcharset0 Arial;}}}",
     [](const QTextDocument& doc) {
         const QTextCharFormat link =
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("wynik")) + 1);
         EXPECT_EQ(link.anchorHref(), QStringLiteral("http://example.invalid/\u0142\u00f3d\u017a"));
     }},
    {"dotted, wavy and dashed underlines",
     "{\\rtf1\\ansi\\uld kropki\\ulwave fala\\uldash kreski\\uldashd kreska-kropka\\ulnone\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::charFormatAt(doc, 1).underlineStyle(), QTextCharFormat::DotLine);
         EXPECT_EQ(
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("fala"))).underlineStyle(),
             QTextCharFormat::WaveUnderline);
     }},
    {"a line end after a marked word's text, in a group that began with another word",
     "{\\rtf1\\ansi tekst {\\c\\*o\\\n dalej}\\par}",
     [](const QTextDocument& doc) { EXPECT_GE(probe::find(doc, QStringLiteral("o")), 0); }},
    {"control characters in the IBM PC code page, raw and escaped",
     "{\\rtf1\\pc a\x1c"
     "b\\'1c"
     "c\\'7f"
     "d\x7f"
     "e\\par}",
     [](const QTextDocument& doc) { EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("abcde")); }},
    {"a marked binary data in an object's group, after text, and in a picture's",
     "{\\rtf1\\ansi{\\object\\*\\bin\\o\\objclass Paint}{\\object\\*\x16\\bin\\b\\objclass Paint}"
     "{\\pict\\pngblip\\*\\bin2 ab\\picw100\\pich50 00}\\par}",
     [](const QTextDocument& doc) {
         QStringList classes;
         for (auto it = doc.firstBlock().begin(); !it.atEnd(); ++it)
             classes
                 << it.fragment().charFormat().property(richtext::ObjectClassProperty).toString();
         EXPECT_TRUE(classes.contains(QStringLiteral("Paint"))) << classes.join(u'|').toStdString();
     }},
    // Words of a table in a group kept whole are written back with the
    // group: read as the row's, they would define it again from the copy.
    {"a cell's edge in a shape's picture group in a cell",
     "{\\rtf1\\ansi\\trowd\\cellx2000\\pard\\intbl{\\*\\shppict{\\pict\\pngblip\\picw2\\pich2 "
     "89504e47}\\cellx4000\\trgaph300}\\cell\\row\\pard po\\par}",
     rowEdgesAre({2000})},
    {"a cell's edge in an object's result in a cell",
     "{\\rtf1\\ansi\\trowd\\cellx2000\\pard\\intbl{\\object\\objemb{\\*\\objclass Paint}"
     "{\\*\\objdata 0105}{\\result\\trowd\\cellx4000}}\\cell\\row\\pard po\\par}",
     rowEdgesAre({2000})},
    {"a shape's picture group with a cell's edge, a cell's end after it",
     "{\\rtf{\\shppict{\\pict}\\cellx}\\cell", rowEdgesAre({})},
    // A report may name one font twice, of two kinds: its text is shown in
    // the family of the kind it was read in, after a save too.
    {"one font's name of two kinds, in a kept font table",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman\\fcharset238 Raport Kr\\'f3j;}"
     "{\\f1\\fswiss\\fcharset238 Raport Kr\\'f3j;}}\\f0 szeryfowy \\f1 bezszeryfowy\\par}",
     fontsOfOneNameShownApart},
    {"one font's name of two kinds, in a font table that is not kept",
     "{\\rtf1\\ansi{x\\fonttbl{\\f0\\froman\\fcharset238 Raport Kr\\'f3j;}"
     "{\\f1\\fswiss\\fcharset238 Raport Kr\\'f3j;}}\\f0 szeryfowy \\f1 bezszeryfowy\\par}",
     fontsOfOneNameShownApart},
    // DEL is a control character, which no writer of names gives back.
    {"DEL in a font's name and its alternative, in a table that is not kept",
     "{\\rtf1\\ansi{x\\fonttbl{\\f1\\fswiss Raport\x7f Font{\\*\\fname Ar\x7fial;};}}"
     "\\f1 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(familyOf(doc, QStringLiteral("tekst")), QStringLiteral("Raport Font"));
     }},
    {"DEL in a link's address",
     "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/ra\x7fport\"}"
     "{\\fldrslt wynik}} dalej\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(
             probe::charFormatAt(doc, probe::find(doc, QStringLiteral("wynik")) + 1).anchorHref(),
             kLink);
     }},
    {"a picture's word in an object's own group, after the word of its result",
     "{\\rtf1\\ansi Obiekt: {\\object\\objemb{\\*\\objclass Paint}\\result\\pict\\wmetafile8"
     "\\picw53\\pich53 0100} koniec\\par}",
     [](const QTextDocument& doc) {
         // One object, which keeps the picture's word in its group.
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("Obiekt: ") +
                                                QChar(QChar::ObjectReplacementCharacter) +
                                                QStringLiteral(" koniec"));
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("Paint"));
     }},
    // A symbol font's byte B7 reads as a bullet; the glyph's own private
    // character, given as Unicode, is another character.
    {"a symbol font's glyph of a bullet given as Unicode, and its byte",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Symbol;}{\\f1 Arial;}}"
     "\\f0\\u-3913?\\'b7\\f1  tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("\uf0b7\u2022 tekst"));
     }},
    // A font whose group ends with no name is none: its character set is
    // not the next font's, whose bytes are the report's code page.
    {"a font of no name before a font of no character set",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman\\fcharset238{\\*\\panose 0202}}"
     "{\\f1 Arial;}}\\f1\\'8c tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("\u0152 tekst"));
     }},
    // The default font is the header's: one an object names in its result
    // is no font of the report's text.
    {"a default font named in an object's result",
     "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
     "{\\object{\\*\\objclass Paint}{\\result{\\deff1 wynik}}}tekst\\par}",
     [](const QTextDocument& doc) {
         QTextCursor end(doc.firstBlock());
         end.movePosition(QTextCursor::EndOfBlock);
         EXPECT_EQ(end.charFormat().fontFamilies().toStringList().value(0),
                   QStringLiteral("Arial"));
     }},
    // A backslash before an 8-bit byte stands for nothing: the character
    // after it is the one in place of the Unicode character before it.
    {"a backslash before an 8-bit byte after a Unicode character",
     "{\\rtf1\\ansi\\uc1 a\\u261\\\xff"
     "bc\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("a\u0105c"));
     }},
    // A report that skips two characters after a Unicode one: a font's name
    // in its kept table reads the same when it is written where one is.
    {"a Unicode letter in a font's name where two characters stand in its place",
     "{\\rtf1\\ansi\\uc2{\\fonttbl{\\f0\\fswiss \\u65 XYrial;}}\\f0 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(familyOf(doc, QStringLiteral("tekst")), QStringLiteral("Arial"));
     }},
    // The character standing in for a Unicode one in an object's own text
    // is passed over there, not in the class name said after it.
    {"a Unicode character in an object before its class name",
     "{\\rtf1\\ansi Obiekt: {\\object\\objemb\\u0\x95\\objclass Paint{\\*\\objdata 0105}} "
     "koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("Paint"));
     }},
    {"a Unicode letter in an object's class name where two characters stand in its place",
     "{\\rtf1\\ansi\\uc2 Obiekt: {\\object\\objemb{\\*\\objclass \\u80 XYaint}"
     "{\\*\\objdata 0105}} koniec\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(classBefore(doc, QStringLiteral(" koniec")), QStringLiteral("Paint"));
     }},
    // Groups kept from a word after \* that the skip cannot follow (a line
    // end read as \par, a Unicode character): the skip of two goes after
    // \*, where the group still begins with \*.
    {"kept groups whose first word the skip cannot follow where two characters stand in a "
     "Unicode one's place",
     "{\\rtf1\\ansi\\uc2 a{\\*\\\n}k{\\*\\\r\n12 x}m{\\*\\u-3913?!7 x}n\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("a\uFFFCk\uFFFCm\uFFFCn"));
     }},
    // Text after \* in a font table is a font's name, and the \* no longer
    // marks the word said after it: the skip the writer says again at the
    // table's end.
    {"text after a star in a font table where two characters stand in a Unicode one's place",
     "{\\rtf1\\ansi\\uc2{\\fonttbl\\*2\x01"
     "2k;}\\f0 tekst\\par}",
     [](const QTextDocument& doc) { EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("tekst")); }},
    // A row without cell edges as far right as a row may begin: its cell
    // is written no farther than an edge may lie.
    {"a row without cell edges at the farthest left edge", "{\\rtf1\\ansi\\trleft66666 l\\row}",
     [](const QTextDocument& doc) { EXPECT_NE(probe::find(doc, QStringLiteral("l")), -1); }},
    // An object's mark (U+FFFC) in a font's name: no writer could give it
    // back, so it is no part of the name.
    {"an object's mark in a font's name",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Ari\\u-4 ?al;}}\\f0 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(familyOf(doc, QStringLiteral("tekst")), QStringLiteral("Arial"));
     }},
    // A character after \* that is written as an escaped byte or that is
    // a symbol ends \* as well: the word after it is no destination.
    {"an 8-bit character and a symbol after a star in a font table",
     "{\\rtf1\\ansi{\\fonttbl\\*\xfb\\t;}\\f0 tekst{\\fonttbl\\*\\~\\t;}\\par}",
     [](const QTextDocument& doc) {
         // The second table, in the text, is kept as it came.
         EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("tekst\uFFFC"));
     }},
    // The bullets' symbol font and the text's read alike: the text stays in
    // the font it was written in.
    {"a bullet before text in a symbol font of a table that is not kept",
     "{\\rtf1\\ansi{\\*\\shppict{\\fonttbl{\\f1 Symbol;}}}"
     "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}punkt\\par\\pard\\f1 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::paraValue(blockOf(doc, QStringLiteral("punkt")), "numbering"), "bullet");
         EXPECT_EQ(blockOf(doc, QStringLiteral("tekst"))
                       .charFormat()
                       .fontFamilies()
                       .toStringList()
                       .value(0),
                   QStringLiteral("Symbol"));
     }},
    // A later paragraph of a list says another text after its number: the
    // number shows its list's, and the paragraph says so.
    {"a list's later paragraph whose numbering group says another text after the number",
     "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid1}}"
     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
     "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}\\ls1 jeden\\par"
     "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta)}}\\ls1 dwa\\par}",
     [](const QTextDocument& doc) {
         const QTextBlock second = blockOf(doc, QStringLiteral("dwa"));
         EXPECT_EQ(richtext::markerText(second), QStringLiteral("2."));
         EXPECT_EQ(second.blockFormat().intProperty(richtext::NumberingFollowProperty),
                   int(nfPeriod));
     }},
    // A shape's picture and an object go back as they came, after the
    // paragraph's own words: numbering said in them numbers nothing around
    // them.
    {"numbering said in a shape's picture group, the paragraph's format cleared after it",
     "{\\rtf1\\ansi{\\*\\shppict{\\pict\\pngblip\\picw2\\pich2 89504e47}\\pn\\pnlcltr}"
     "\\pard tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::paraValue(doc.firstBlock(), "numbering"), "none");
     }},
    {"numbering said in an object's result, the input cut there",
     "{\\rtf1\\ansi Obiekt: {\\object\\objemb{\\*\\objclass Paint}\\result\\pn\\pnlcltr",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::paraValue(doc.firstBlock(), "numbering"), "none");
     }},
    // An escape without its digits stands for nothing: kept, it took the
    // first letter written after the backslash before an 8-bit byte, which
    // is dropped.
    {"an escape without its digits before a backslash and an 8-bit byte in a font's name",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 \\'\\\xff"
     "cArial;}}\\f0 tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(probe::charFormatAt(doc, 1).fontFamilies().toStringList().value(0),
                   QStringLiteral("cArial"));
     }},
    // More digits than a parameter has are far out of range however many
    // of them are zeros: the binary data takes the rest of the report, in
    // the kept object written back as when it was read (it was written as
    // no data at all, and what followed the object was read as text).
    {"binary data in an object counted by more digits than a parameter has",
     "{\\rtf1\\ansi Obiekt: {\\object\\objemb objclass Pa\\bin00000000000 x}dalej}",
     [](const QTextDocument& doc) { EXPECT_LT(probe::find(doc, QStringLiteral("dalej")), 0); }},
    // Past the deepest group kept, a picture's word starts no picture; the
    // shape's picture kept whole is written with those braces left out.
    {"a picture's word in a shape's picture past the deepest group kept",
     "{\\rtf1\\ansi{\\shppict{\\pict\\pngblip\\picw2\\pich2 89504e47}" +
         QByteArray("{\\b ").repeated(300) + "\\pict\\pngblip\\picw2\\pich2 89504e47" +
         QByteArray("}").repeated(300) + "}\\pard tekst\\par}",
     [](const QTextDocument& doc) {
         EXPECT_EQ(doc.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
     }},
};

// A paragraph's border keeps its width after a save wherever that width is
// shown in the border's style.
TEST(RtfRoundTrip, ABordersWidthReadsBackAsItWasRead) {
    const struct {
        const char* words;
        int width; // twips; 0: none
        Richeditqorv::TBorderStyle style;
    } cases[] = {
        {"\\brdrs\\brdrw10", 10, Richeditqorv::bs15},
        {"\\brdrs\\brdrw15", 15, Richeditqorv::bs15},
        {"\\brdrs\\brdrw20", 20, Richeditqorv::bs30},
        {"\\brdrth\\brdrw75", 75, Richeditqorv::bs90},
        {"\\brdrs\\brdrw200", 200, Richeditqorv::bs120},
        {"\\brdrdb\\brdrw25", 25, Richeditqorv::bs30Dbl},
        {"\\brdrdash\\brdrw5", 5, Richeditqorv::bs15GrayDashed},
        {"\\brdrs", 0, Richeditqorv::bs15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        TRichEditQorv first;
        probe::load(first, QByteArray("{\\rtf1\\ansi\\pard\\brdrb") + c.words + " ramka\\par}");
        const QTextBlockFormat read = first.document()->firstBlock().blockFormat();
        EXPECT_EQ(richtext::number(read, richtext::BorderWidthProperty), c.width);
        EXPECT_EQ(richtext::number(read, richtext::BordersProperty) >> 8 & 0xF, c.style);
        const QByteArray written = probe::save(first);
        TRichEditQorv second;
        probe::load(second, written);
        EXPECT_EQ(meaning(second.document()->firstBlock().blockFormat()), meaning(read))
            << written.toStdString();
    }
}

// A font the writer adds to a report's table takes a number no font of
// the table has, nor its default font, also where no number is left after
// the table's: two fonts of one number are one font when read again.
TEST(RtfRoundTrip, AFontAddedToATableTakesANumberNoFontHas) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    probe::load(edit, kTableUpToTheLargestNumber);
    const QByteArray written = probe::save(edit);
    const qsizetype start = written.indexOf("{\\fonttbl");
    ASSERT_GE(start, 0) << written.toStdString();
    // The table ends where its braces close.
    qsizetype end = start;
    for (int depth = 0; end < written.size(); ++end) {
        depth += written[end] == '{' ? 1 : written[end] == '}' ? -1 : 0;
        if (depth == 0)
            break;
    }
    const QByteArray table = written.mid(start, end - start);
    QList<long long> numbers;
    for (qsizetype at = table.indexOf("{\\f"); at >= 0; at = table.indexOf("{\\f", at + 1)) {
        qsizetype digits = at + 3;
        while (digits < table.size() && (table[digits] == '-' || isdigit(table[digits])))
            ++digits;
        if (digits > at + 3)
            numbers << table.mid(at + 3, digits - at - 3).toLongLong();
    }
    // Both of the report's fonts and the two the writer added.
    ASSERT_EQ(numbers.size(), 4) << table.toStdString();
    EXPECT_EQ(numbers[0], 2147483646);
    EXPECT_EQ(numbers[1], 2147483647);
    for (const long long n : numbers) {
        EXPECT_GE(n, 0) << table.toStdString();
        EXPECT_NE(n, 7) << table.toStdString();
        EXPECT_EQ(numbers.count(n), 1) << table.toStdString();
    }
}

TEST(RtfRoundTrip, ASavedReportReadsBackAsItWasRead) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TRichEditQorv first;
        first.SetLanguage(1045);
        probe::load(first, c.rtf);
        c.check(*first.document());
        const QByteArray written = probe::save(first);
        TRichEditQorv second;
        second.SetLanguage(1045);
        probe::load(second, written);
        expectSameParagraphs(*first.document(), *second.document(), written);
        // What was written once is written again as it is.
        EXPECT_EQ(probe::save(second), written);
    }
}

} // namespace
