/*
 * Turns a document into plain strings and counts that a test can compare, and carries bytes into
 * and out of the control through its line streams. charValue and paraValue answer for one named
 * property at a time; fingerprint walks the blocks and their runs and asks them for a fixed list
 * of keys. Positions given by find are document positions and can be passed on to charFormatAt or
 * findBlock. Nothing is stored between calls, so a position goes stale as soon as the text before
 * it changes.
 */
#include "RichTextProbe.h"

#include "print/richtext/Richeditqorv.h"

#include <QBuffer>
#include <QFontInfo>

#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace richtext;

namespace probe {

// A line break inside a paragraph is U+2028 in Qt; it becomes \v so that expected texts can be
// written plainly. Table cells hold blocks too, so their paragraphs are listed as well.
QStringList paragraphs(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        text.replace(QChar(QChar::LineSeparator), QLatin1Char('\v'));
        out << text;
    }
    return out;
}

// Answers for the character that starts at the position. QTextCursor::charFormat differs: it tells
// the format of the character before the cursor.
QTextCharFormat charFormatAt(const QTextDocument& doc, int position) {
    const QTextBlock b = doc.findBlock(position);
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(position))
            return it.fragment().charFormat();
    }
    // Reached when no run holds the position: in an empty paragraph, or at a paragraph's end.
    return b.charFormat();
}

namespace {

// An invalid colour stands for one not set and gets the caller's word for that. A set one reads
// like "#008000".
QString colorName(const QColor& c, const char* none) {
    return c.isValid() ? c.name() : QString::fromLatin1(none);
}

// Indexed by the value underlineType returns, so the order must follow that enumeration. The
// alignments and tab kinds below are indexed the same way.
const char* const kUnderlines[] = {"none",  "single", "word",   "double", "dotted", "wave",
                                   "thick", "hair",   "dashdd", "dashd",  "dash"};
const char* const kAlignments[] = {"left", "right", "center", "justify"};
const char* const kTabKinds[] = {"", "c", "r", "d", "b"};

QString numberingName(const QTextBlock& b) {
    const QTextList* list = b.textList();
    if (!list)
        return QStringLiteral("none");
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("bullet");
    case QTextListFormat::ListLowerAlpha:
        return QStringLiteral("lower");
    case QTextListFormat::ListUpperAlpha:
        return QStringLiteral("upper");
    case QTextListFormat::ListLowerRoman:
        return QStringLiteral("lroman");
    case QTextListFormat::ListUpperRoman:
        return QStringLiteral("uroman");
    // Takes in decimal numbering, but also any style not named above, such as a circle or a
    // square.
    default:
        return QStringLiteral("number");
    }
}

} // namespace

// The keys are plain strings, and an unknown one gives an empty result instead of an error, so a
// misspelt key can pass unnoticed.
QString charValue(const QTextDocument& doc, const QTextCharFormat& f, const QString& key) {
    if (key == "font") {
        // Text of no font of its own is in the family the document's default
        // font is shown in.
        const QString name = fontName(f);
        return name.isEmpty() ? QFontInfo(doc.defaultFont()).family() : name;
    }
    // A run without a size of its own reports the document's default, as with the font.
    if (key == "size")
        return QString::number(pointSize(f) > 0 ? pointSize(f) : doc.defaultFont().pointSizeF());
    if (key == "bold")
        return isBold(f) ? "1" : "0";
    if (key == "italic")
        return f.fontItalic() ? "1" : "0";
    if (key == "strike")
        return f.fontStrikeOut() ? "1" : "0";
    if (key == "underline")
        return QString::fromLatin1(kUnderlines[underlineType(f)]);
    if (key == "color")
        return colorName(textColor(f), "auto");
    if (key == "back")
        return colorName(backColor(f), "none");
    if (key == "vertical")
        return indexKind(f) == ikSubscript     ? "sub"
               : indexKind(f) == ikSuperscript ? "super"
                                               : "none";
    if (key == "link")
        return f.anchorHref();
    if (key == "lang")
        return QString::number(number(f, LanguageProperty));
    if (key == "object")
        return f.stringProperty(ObjectClassProperty);
    return QString();
}

QString paraValue(const QTextBlock& block, const QString& key) {
    const QTextBlockFormat f = block.blockFormat();
    if (key == "align")
        return QString::fromLatin1(kAlignments[alignment(f)]);
    if (key == "start")
        return QString::number(indents(f).start);
    if (key == "offset")
        return QString::number(indents(f).offset);
    if (key == "right")
        return QString::number(indents(f).right);
    if (key == "numbering")
        return numberingName(block);
    if (key == "start-number")
        return QString::number(number(f, NumberingStartProperty));
    // Position, then a letter for the kind, then a dot for a dotted leader, so "720r." has all
    // three. Other leaders leave no mark and look like none.
    if (key == "tabs") {
        QStringList tabs;
        for (const TabStop& t : tabStops(f))
            tabs << QString::number(t.position) + QLatin1String(kTabKinds[t.alignment]) +
                        (t.leader == tblDotted ? "." : "");
        return tabs.join(',');
    }
    if (key == "before")
        return QString::number(spaceBefore(f));
    if (key == "after")
        return QString::number(spaceAfter(f));
    if (key == "line")
        return QString::number(lineSpacingRule(f)) + ':' + QString::number(lineSpacing(f));
    if (key == "pagebreak")
        return pageBreakBefore(f) ? "1" : "0";
    if (key == "intable") {
        // How deep in tables: 2 in a table in a table's cell.
        int depth = 0;
        // Starts at the innermost frame around the block and climbs to the root frame, which has
        // no parent. The loop's f hides the block format of the same name.
        for (QTextFrame* f = block.document()->frameAt(block.position()); f; f = f->parentFrame())
            depth += qobject_cast<QTextTable*>(f) ? 1 : 0;
        return QString::number(depth);
    }
    return QString();
}

// Gives one "P" line for a paragraph, followed by an indented line for each run in it. The start
// number of a list is not among the keys, so a test that cares about it must ask paraValue.
QStringList fingerprint(const QTextDocument& doc) {
    static const char* const kParaKeys[] = {"align",     "start",     "offset", "right",
                                            "numbering", "tabs",      "before", "after",
                                            "line",      "pagebreak", "intable"};
    static const char* const kCharKeys[] = {"font",     "size",      "bold",  "italic",
                                            "strike",   "underline", "color", "back",
                                            "vertical", "link",      "lang",  "object"};
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = QStringLiteral("P");
        for (const char* k : kParaKeys)
            line += ' ' + paraValue(b, k);
        out << line;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            QString run = QStringLiteral("  [") + fr.text() + ']';
            for (const char* k : kCharKeys)
                run += ' ' + charValue(doc, fr.charFormat(), k);
            // Only the size is added, not the resource name or the pixels: two different pictures
            // of 30 by 20 look alike here.
            if (fr.charFormat().isImageFormat()) {
                const QTextImageFormat img = fr.charFormat().toImageFormat();
                run += QStringLiteral(" image %1x%2").arg(img.width()).arg(img.height());
            }
            out << run;
        }
    }
    return out;
}

int pictureCount(const QTextDocument& doc) {
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            // Adds the length and not 1, because Qt joins neighbours of equal format into one
            // fragment: the same picture twice in a row is one fragment of length 2.
            if (it.fragment().charFormat().isImageFormat())
                n += it.fragment().length();
        }
    }
    return n;
}

int tableCount(const QTextDocument& doc) {
    // Tables in tables count too.
    int n = 0;
    QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    // The list serves as a queue: a frame is taken off the front and its children go on the end,
    // until no frames are left. The root itself is not a table and is not looked at.
    while (!frames.isEmpty()) {
        QTextFrame* f = frames.takeFirst();
        n += qobject_cast<QTextTable*>(f) ? 1 : 0;
        frames += f->childFrames();
    }
    return n;
}

int find(const QTextDocument& doc, const QString& text) {
    // The raw text keeps one character for each document position, separators and pictures
    // included, so an index in it is a position. The first match counts, and -1 means there is
    // none.
    const QString raw = doc.toRawText();
    return static_cast<int>(raw.indexOf(text));
}

QByteArray save(TCustomRichEditQorv& edit) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Written in the output format the control is set to, so a test that wants another must set it
    // before calling.
    edit.WideLines().SaveToStream(buffer);
    return buffer.data();
}

void load(TCustomRichEditQorv& edit, const QByteArray& bytes) {
    QBuffer buffer;
    // The data has to be set before the buffer is opened, as QBuffer ignores setData while open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    edit.WideLines().LoadFromStream(buffer);
}

QString unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        if (c == u't')
            out += u'\t';
        else if (c == u'v')
            out += u'\v';
        else if (c == u'u' && i + 4 < text.size()) {
            out += QChar(static_cast<char16_t>(text.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else
            out += c;
    }
    return out;
}

} // namespace probe
