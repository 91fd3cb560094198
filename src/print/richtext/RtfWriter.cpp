// The program's writer of RTF from a text document.
#include "print/richtext/RtfWriter.h"

#include "platform/CodePage.h"
#include "print/richtext/RichPictures.h"
#include "print/richtext/RichTextFormat.h"
#include "print/richtext/RtfKeeps.h"
#include "print/richtext/RtfWords.h"

#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <charconv>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace rtf {

namespace {

using namespace richtext;

constexpr int kSymbolCodePage = -2;
constexpr int kUnicodeOnly = 0; // no code page: every letter beyond 7 bits as \u

bool isSymbolFont(const QString& name) {
    return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
           name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0;
}

// The family a report's font is shown in where the report names a font
// this system does not have: the reader puts it after the name.
QString shownFamily(const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.size() > 1 ? families[1] : QString();
}

// What the writer says of a run of characters, in RTF's own units.
struct CharOut {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int underline = ultNone;
    int foreground = 0;
    int background = 0;
    int language = 0;
    int vertical = ikNone;
    int offset = 0; // half points
    int expand = 0; // twips
    int kerning = 0;
    int animation = 0;
    bool allCaps = false;
    bool smallCaps = false;
    bool hidden = false;
    bool outline = false;
    bool shadow = false;
    bool emboss = false;
    bool imprint = false;
    bool protect = false;
    bool operator==(const CharOut&) const = default;
};

struct ParaOut {
    int tableDepth = 0; // of the tables the paragraph is in
    int alignment = taLeft;
    Indents indents;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineRule = lsrOrdinary;
    int lineValue = 0;
    bool keep = false;
    bool keepNext = false;
    bool pageBreakBefore = false;
    bool noLineNumber = false;
    bool noWidowControl = false;
    bool noHyphen = false;
    bool sideBySide = false;
    QList<TabStop> tabs;
    int borders = 0;
    int borderSpace = 0;
    int borderWidth = 0; // twips; 0: none given
    int shadingWeight = 0;
    int shadingStyle = 0;
    int numbering = nsNone;
    int numberingStart = 0;
    int numberingTab = 0;
    int follow = nfPeriod;
    int listOverride = 0; // a list of the list table the report keeps
    int listLevel = 0;
    bool operator==(const ParaOut&) const = default;
};

const char* const kUnderlineWords[] = {"\\ulnone",   "\\ul",      "\\ulw",   "\\uldb",
                                       "\\uld",      "\\ulwave",  "\\ulth",  "\\ulhair",
                                       "\\uldashdd", "\\uldashd", "\\uldash"};

const char* const kPatternWords[] = {"",
                                     "\\bgdkhoriz",
                                     "\\bgdkvert",
                                     "\\bgdkfdiag",
                                     "\\bgdkbdiag",
                                     "\\bgdkcross",
                                     "\\bgdkdcross",
                                     "\\bghoriz",
                                     "\\bgvert",
                                     "\\bgfdiag",
                                     "\\bgbdiag",
                                     "\\bgcross",
                                     "\\bgdcross"};

// A paragraph the text engine made: empty, in no format of a paragraph
// read or made by the user.
bool engineParagraph(const QTextBlock& block) {
    return block.isValid() && block.length() == 1 && block.blockFormat().propertyCount() == 0;
}

// The text engine has a paragraph before every table, also where a
// document or a cell begins with one or where another table ends; empty
// there, it is no paragraph of the text.
bool onlyBeforeTable(QTextFrame::iterator it, bool first, bool afterTable) {
    if (!engineParagraph(it.currentBlock()) || !(first || afterTable))
        return false;
    ++it;
    return !it.atEnd() && qobject_cast<QTextTable*>(it.currentFrame()) != nullptr;
}

// And one after a table that ends the document.
bool onlyAfterTable(QTextFrame::iterator it, bool afterTable) {
    if (!afterTable || !engineParagraph(it.currentBlock()))
        return false;
    ++it;
    return it.atEnd();
}

class Writer {
public:
    Writer(const QTextDocument& doc, int from, int to, const WriteOptions& options)
        : m_doc(doc), m_from(from), m_to(to), m_options(options) {}

    QByteArray Run();

private:
    // Tables of fonts and colours.
    void Collect(QTextFrame* frame);
    void CollectBlock(const QTextBlock& block);
    // A font is its name and the family it is shown in: a report may name
    // one font twice, of another kind each time, and its text is shown in
    // both families.
    int FontIndex(const QString& name, const QString& shownAs = QString());
    int FindFont(const QString& name, const QString& shownAs) const;
    int ColorIndex(const QColor& color);
    // The number of a font added to the table.
    int NewFontNumber();
    QString DefaultFontName() const;

    // Body.
    void WriteFrame(QTextFrame* frame);
    void WriteTable(QTextTable* table, int depth);
    void WriteCell(const QTextTableCell& cell, int depth);
    void WriteRowDefinition(QTextTable* table);
    void WriteBlock(const QTextBlock& block, int tableDepth, const char* terminator);
    void WriteFragment(const QTextFragment& fragment);
    void WritePicture(const QTextImageFormat& format);
    void SetChar(const QTextCharFormat& format, int formatIndex);
    void SetPara(const QTextBlock& block, int tableDepth);
    void OpenField(const QString& instruction);
    void CloseField();
    CharOut CharOf(const QTextCharFormat& format) const;
    ParaOut ParaOf(const QTextBlock& block, int tableDepth) const;

    // Output.
    void Word(const char* word);
    void Word(const char* word, int parameter);
    void Text(const QString& text, int codePage);
    void WriteFontTable();
    void WriteColorTable();
    // Bytes as they are: a literal is not made a string first.
    void Raw(QByteArrayView bytes);
    void Escape(unsigned char byte);

    bool InRange(int position, int length) const {
        return position < m_to && position + length > m_from;
    }

    const QTextDocument& m_doc;
    int m_from;
    int m_to;
    WriteOptions m_options;
    QByteArray m_out;
    bool m_delimit = false; // the last thing written was a control word

    // Fonts by their numbers in the table: a report's own first, as they
    // came, then the ones added here.
    struct FontOut {
        int number = 0;
        QString name;
        int codePage = -1; // of its 8-bit text; -2: a symbol font
        QString shownAs;   // the family it is shown in, where that is another
    };
    std::vector<FontOut> m_fonts;
    QHash<std::pair<QString, QString>, int> m_fontIndex; // name and family shown in: number
    QHash<QString, int> m_fontByName;                    // name: the first number of that name
    QHash<int, int> m_fontCodePages;                     // number: code page
    qint64 m_nextFont = 0;       // past the largest number there is: none is left after the table's
    int m_freeFont = 0;          // where the search for a number no font has goes on from
    std::size_t m_keptFonts = 0; // the first fonts, the kept table's
    int m_codePage = 1250;       // the document's
    int m_defaultFont = 0;
    mutable QString m_shownDefault; // the family the document's default font is shown in
    int m_symbolFont = -1;
    bool m_bullets = false; // a paragraph is bulleted: its bullet needs a symbol font
    Keeps m_keeps;
    std::vector<QColor> m_colors; // entry 0 stands for the automatic colour
    QHash<QRgb, int> m_colorIndex;

    CharOut m_char;
    QHash<int, CharOut> m_charCache;
    bool m_singleByte = false;
    ParaOut m_para;
    bool m_paraWritten = false;
    QString m_field;
    bool m_fieldOpen = false;
    CharOut m_charBeforeField;
};

void Writer::Word(const char* word) {
    m_out += word;
    m_delimit = true;
}

void Writer::Word(const char* word, int parameter) {
    m_out += word;
    // Written in place: most words have a number, and a string made for
    // each would be most of what the writer allocates.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, parameter);
    m_out.append(digits, written.ptr - digits);
    m_delimit = true;
}

void Writer::Raw(QByteArrayView bytes) {
    m_out.append(bytes);
    m_delimit = false;
}

void Writer::Escape(unsigned char byte) {
    static const char kHex[] = "0123456789abcdef";
    m_out += "\\'";
    m_out += kHex[byte >> 4];
    m_out += kHex[byte & 15];
    m_delimit = false;
}

void Writer::Text(const QString& text, int codePage) {
    const bool symbol = codePage == kSymbolCodePage;
    const bool bytes = !symbol && codepage::isSupported(codePage);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            Raw("\\\\");
            continue;
        case u'{':
            Raw("\\{");
            continue;
        case u'}':
            Raw("\\}");
            continue;
        case u'\t':
            Word("\\tab");
            continue;
        case 0x2028:
            Word("\\line");
            continue;
        case 0x00A0:
            Raw("\\~");
            continue;
        case 0x00AD:
            Raw("\\-");
            continue;
        case 0x2011:
            Raw("\\_");
            continue;
        case QChar::ObjectReplacementCharacter:
            continue;
        default:
            break;
        }
        if (u < 0x20 || u == 0x7F)
            continue;
        // A symbol font's byte B7 reads as the bullet it stands for: the
        // glyph's own character goes as Unicode.
        const bool symbolByte = symbol && u >= 0xF020 && u <= 0xF0FF && u != 0xF0B7;
        if (symbol && !symbolByte) {
            // A symbol font's bytes are its own glyphs: any other character
            // goes as Unicode, which no font's bytes change.
            Word("\\u", static_cast<int>(static_cast<std::int16_t>(u)));
            Raw("?");
            continue;
        }
        if (u < 0x80) {
            // A space ends a control word before any text: some readers take
            // a punctuation mark right after a word for part of it.
            if (m_delimit)
                m_out += ' ';
            m_out += static_cast<char>(u);
            m_delimit = false;
            continue;
        }
        if (symbolByte) {
            Escape(static_cast<unsigned char>(u - 0xF000));
            continue;
        }
        if (bytes) {
            // The byte is looked up once, with no string made for it.
            const char byte = codepage::fromChar(c, codePage);
            if (byte != '?') {
                Escape(static_cast<unsigned char>(byte));
                continue;
            }
        }
        Word("\\u", static_cast<int>(static_cast<std::int16_t>(u)));
        Raw("?");
    }
}

QString Writer::DefaultFontName() const {
    for (const FontOut& f : m_fonts) {
        if (f.number == m_defaultFont)
            return f.name;
    }
    // The family the text is shown in: Qt's generic "Sans Serif" is no
    // font another program knows. Asked of the font system once a writing,
    // not for every run of text in no font of its own.
    if (m_shownDefault.isNull()) {
        const QString family = QFontInfo(m_doc.defaultFont()).family();
        m_shownDefault = family.isEmpty() ? QStringLiteral("Arial") : family;
    }
    return m_shownDefault;
}

int Writer::FindFont(const QString& name, const QString& shownAs) const {
    // Text in no font of its own is in the default font, whatever other
    // font has its name.
    if (name.isEmpty() && m_fontCodePages.contains(m_defaultFont))
        return m_defaultFont;
    const QString n = name.isEmpty() ? DefaultFontName() : name;
    const auto it = m_fontIndex.constFind(std::pair(n, shownAs));
    if (it != m_fontIndex.constEnd())
        return it.value();
    // A font given by its name alone (chosen in the editor) is the report's
    // font of that name.
    if (shownAs.isEmpty()) {
        const auto named = m_fontByName.constFind(n);
        if (named != m_fontByName.constEnd())
            return named.value();
    }
    return -1;
}

int Writer::FontIndex(const QString& name, const QString& shownAs) {
    const int found = FindFont(name, shownAs);
    if (found >= 0)
        return found;
    const QString n = name.isEmpty() ? DefaultFontName() : name;
    const int number = NewFontNumber();
    // A font added to a report is in the report's code page: what the report
    // kept is written in its text as the bytes it came in.
    const int codePage = isSymbolFont(n) ? kSymbolCodePage : m_codePage;
    m_fonts.push_back(FontOut{number, n, codePage, shownAs});
    m_fontIndex.insert(std::pair(n, shownAs), number);
    if (!m_fontByName.contains(n))
        m_fontByName.insert(n, number);
    m_fontCodePages.insert(number, codePage);
    return number;
}

int Writer::NewFontNumber() {
    // A number of the table, or the number of a default font it does not
    // name: a font added under it would be that font when read again.
    const auto taken = [&](qint64 n) {
        return m_fontCodePages.contains(static_cast<int>(n)) ||
               (!m_keeps.fontTable.isEmpty() && n == m_defaultFont);
    };
    // After the table's fonts while there are numbers after them; a table
    // that numbers a font with the largest number there is, or comes close
    // to it, leaves the new fonts the first numbers no font has.
    while (m_nextFont <= INT_MAX && taken(m_nextFont))
        ++m_nextFont;
    if (m_nextFont <= INT_MAX)
        return static_cast<int>(m_nextFont++);
    while (taken(m_freeFont))
        ++m_freeFont;
    return m_freeFont++;
}

int Writer::ColorIndex(const QColor& color) {
    if (!color.isValid())
        return 0;
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return it.value();
    m_colors.push_back(QColor(rgb));
    const int index = static_cast<int>(m_colors.size()) - 1;
    m_colorIndex.insert(rgb, index);
    return index;
}

void Writer::CollectBlock(const QTextBlock& block) {
    if (!InRange(block.position(), block.length()))
        return;
    FontIndex(fontName(block.charFormat()), shownFamily(block.charFormat()));
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!InRange(f.position(), f.length()))
            continue;
        const QTextCharFormat cf = f.charFormat();
        FontIndex(fontName(cf), shownFamily(cf));
        ColorIndex(textColor(cf));
        ColorIndex(backColor(cf));
    }
    const QTextBlockFormat bf = block.blockFormat();
    const int borders = number(bf, BordersProperty);
    if (borders != 0)
        ColorIndex(paletteColor(borders >> 12 & 0xF));
    if (bf.hasProperty(ShadingStyleProperty)) {
        const int shading = number(bf, ShadingStyleProperty);
        ColorIndex(paletteColor(shading >> 4 & 0xF));
        ColorIndex(paletteColor(shading >> 8 & 0xF));
    }
    if (numberingOf(block) == nsBullet)
        m_bullets = true;
}

void Writer::Collect(QTextFrame* frame) {
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame())
            Collect(child);
        else
            CollectBlock(it.currentBlock());
    }
}

CharOut Writer::CharOf(const QTextCharFormat& f) const {
    CharOut c;
    const int font = FindFont(fontName(f), shownFamily(f));
    c.font = font >= 0 ? font : m_defaultFont;
    double points = pointSize(f);
    if (points <= 0)
        points = m_doc.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    c.halfPoints =
        static_cast<int>(std::lround(std::clamp(points, kMinPointSize, kMaxPointSize) * 2));
    c.bold = isBold(f);
    c.italic = f.fontItalic();
    c.strike = f.fontStrikeOut();
    c.underline = underlineType(f);
    const QColor fg = textColor(f);
    c.foreground = fg.isValid() ? m_colorIndex.value(fg.rgb() & 0xFFFFFF, 0) : 0;
    const QColor bg = backColor(f);
    c.background = bg.isValid() ? m_colorIndex.value(bg.rgb() & 0xFFFFFF, 0) : 0;
    c.language = number(f, LanguageProperty);
    c.vertical = indexKind(f);
    c.offset = number(f, OffsetProperty) / 10;
    c.expand = number(f, SpacingProperty);
    c.kerning = number(f, KerningProperty) / 10;
    c.animation = number(f, AnimationProperty);
    c.allCaps = isAllCaps(f);
    c.smallCaps = isSmallCaps(f);
    c.hidden = flag(f, HiddenProperty);
    c.outline = flag(f, OutlineProperty);
    c.shadow = flag(f, ShadowProperty);
    c.emboss = flag(f, EmbossProperty);
    c.imprint = flag(f, ImprintProperty);
    c.protect = flag(f, ProtectedProperty);
    return c;
}

void Writer::SetChar(const QTextCharFormat& format, int formatIndex) {
    // A document holds few formats and many runs of each.
    auto cached = m_charCache.constFind(formatIndex);
    if (cached == m_charCache.constEnd())
        cached = m_charCache.insert(formatIndex, CharOf(format));
    CharOut c = cached.value();
    const CharOut& o = m_char;
    // Characters of no language of their own are of the document's.
    if (c.language == 0)
        c.language = m_options.language;
    if (c == o)
        return;
    if (c.font != o.font)
        Word("\\f", c.font);
    if (c.halfPoints != o.halfPoints)
        Word("\\fs", c.halfPoints);
    if (c.bold != o.bold)
        Word(c.bold ? "\\b" : "\\b0");
    if (c.italic != o.italic)
        Word(c.italic ? "\\i" : "\\i0");
    if (c.underline != o.underline)
        Word(kUnderlineWords[std::clamp(c.underline, 0, 10)]);
    if (c.strike != o.strike)
        Word(c.strike ? "\\strike" : "\\strike0");
    if (c.foreground != o.foreground)
        Word("\\cf", c.foreground);
    if (c.background != o.background)
        Word("\\highlight", c.background);
    if (c.language != o.language)
        Word("\\lang", c.language);
    if (c.vertical != o.vertical)
        Word(c.vertical == ikSubscript     ? "\\sub"
             : c.vertical == ikSuperscript ? "\\super"
                                           : "\\nosupersub");
    if (c.offset != o.offset) {
        if (c.offset >= 0)
            Word("\\up", c.offset);
        else
            Word("\\dn", -c.offset);
    }
    if (c.expand != o.expand)
        Word("\\expndtw", c.expand);
    if (c.kerning != o.kerning)
        Word("\\kerning", c.kerning);
    if (c.animation != o.animation)
        Word("\\animtext", c.animation);
    if (c.allCaps != o.allCaps)
        Word(c.allCaps ? "\\caps" : "\\caps0");
    if (c.smallCaps != o.smallCaps)
        Word(c.smallCaps ? "\\scaps" : "\\scaps0");
    if (c.hidden != o.hidden)
        Word(c.hidden ? "\\v" : "\\v0");
    if (c.outline != o.outline)
        Word(c.outline ? "\\outl" : "\\outl0");
    if (c.shadow != o.shadow)
        Word(c.shadow ? "\\shad" : "\\shad0");
    if (c.emboss != o.emboss)
        Word(c.emboss ? "\\embo" : "\\embo0");
    if (c.imprint != o.imprint)
        Word(c.imprint ? "\\impr" : "\\impr0");
    if (c.protect != o.protect)
        Word(c.protect ? "\\protect" : "\\protect0");
    m_char = c;
}

ParaOut Writer::ParaOf(const QTextBlock& block, int tableDepth) const {
    const QTextBlockFormat f = block.blockFormat();
    ParaOut p;
    p.tableDepth = tableDepth;
    p.alignment = alignment(f);
    p.indents = indents(f);
    p.spaceBefore = spaceBefore(f);
    p.spaceAfter = spaceAfter(f);
    p.lineRule = lineSpacingRule(f);
    p.lineValue = lineSpacing(f);
    p.keep = keepTogether(f);
    p.keepNext = flag(f, KeepWithNextProperty);
    p.pageBreakBefore = pageBreakBefore(f) && !flag(f, PageBreakProperty);
    p.noLineNumber = flag(f, NoLineNumberProperty);
    p.noWidowControl = flag(f, NoWidowControlProperty);
    p.noHyphen = flag(f, DoNotHyphenProperty);
    p.sideBySide = flag(f, SideBySideProperty);
    p.tabs = tabStops(f);
    p.borders = number(f, BordersProperty);
    p.borderSpace = number(f, BorderSpaceProperty);
    p.borderWidth = number(f, BorderWidthProperty);
    p.shadingWeight = number(f, ShadingWeightProperty);
    p.shadingStyle = number(f, ShadingStyleProperty);
    p.numbering = numberingOf(block);
    if (p.numbering != nsNone) {
        p.numberingStart = number(f, NumberingStartProperty);
        p.numberingTab = number(f, NumberingTabProperty);
        p.follow = numberingFollowOf(block);
        p.listOverride = number(f, ListOverrideProperty);
        p.listLevel = number(f, ListLevelProperty);
    }
    return p;
}

void Writer::SetPara(const QTextBlock& block, int tableDepth) {
    const ParaOut p = ParaOf(block, tableDepth);
    if (!m_paraWritten || !(p == m_para)) {
        Word("\\pard");
        if (p.tableDepth > 0)
            Word("\\intbl");
        if (p.tableDepth > 1)
            Word("\\itap", p.tableDepth);
        if (p.alignment == taRight)
            Word("\\qr");
        else if (p.alignment == taCenter)
            Word("\\qc");
        else if (p.alignment == taJustify)
            Word("\\qj");
        if (p.indents.start + p.indents.offset != 0)
            Word("\\li", p.indents.start + p.indents.offset);
        if (p.indents.right != 0)
            Word("\\ri", p.indents.right);
        if (p.indents.offset != 0)
            Word("\\fi", -p.indents.offset);
        if (p.spaceBefore != 0)
            Word("\\sb", p.spaceBefore);
        if (p.spaceAfter != 0)
            Word("\\sa", p.spaceAfter);
        switch (p.lineRule) {
        case lsr15:
            Word("\\sl", 360);
            Word("\\slmult", 1);
            break;
        case lsrDouble:
            Word("\\sl", 480);
            Word("\\slmult", 1);
            break;
        case lsrAtLeast:
            Word("\\sl", p.lineValue);
            Word("\\slmult", 0);
            break;
        case lsrExactly:
            Word("\\sl", -p.lineValue);
            Word("\\slmult", 0);
            break;
        case lsrMultiple:
            Word("\\sl", p.lineValue * 12);
            Word("\\slmult", 1);
            break;
        default:
            break;
        }
        if (p.keep)
            Word("\\keep");
        if (p.keepNext)
            Word("\\keepn");
        if (p.pageBreakBefore)
            Word("\\pagebb");
        if (p.noLineNumber)
            Word("\\noline");
        if (p.noWidowControl)
            Word("\\nowidctlpar");
        if (p.noHyphen)
            Word("\\hyphpar0");
        if (p.sideBySide)
            Word("\\sbys");
        for (const TabStop& tab : p.tabs) {
            static const char* const kLeaders[] = {"",       "\\tldot", "\\tlhyph",
                                                   "\\tlul", "\\tlth",  "\\tleq"};
            if (tab.leader != tblNone)
                Word(kLeaders[tab.leader]);
            if (tab.alignment == tbaWordBar) {
                Word("\\tb", tab.position);
                continue;
            }
            if (tab.alignment == tbaCenter)
                Word("\\tqc");
            else if (tab.alignment == tbaRight)
                Word("\\tqr");
            else if (tab.alignment == tbaDecimal)
                Word("\\tqdec");
            Word("\\tx", tab.position);
        }
        if ((p.borders & 0xFF) != 0) {
            static const char* const kSides[] = {"\\brdrl", "\\brdrr",   "\\brdrt",
                                                 "\\brdrb", "\\brdrbtw", "\\box"};
            static const int kWidths[] = {0, 15, 30, 45, 60, 90, 120, 15, 30, 45, 15, 15};
            const int style = std::clamp(p.borders >> 8 & 0xF, 0, 11);
            const int colour = ColorIndex(paletteColor(p.borders >> 12 & 0xF));
            const int kind = style >= Richeditqorv::bs15Dbl && style <= Richeditqorv::bs45Dbl
                                 ? detail::kBorderDouble
                             : style == Richeditqorv::bs15GrayDashed ? detail::kBorderDashed
                                                                     : detail::kBorderSingle;
            // The width read is written where it is shown in the same style;
            // a border read without one is written without one.
            const bool ownWidth = p.borderWidth >= 0 && p.borderWidth <= detail::kMaxBorderWidth &&
                                  detail::borderStyle(kind, p.borderWidth) == style;
            for (int side = 0; side < 6; ++side) {
                if (!(p.borders & 1 << side))
                    continue;
                Word(kSides[side]);
                Word(kind == detail::kBorderDouble   ? "\\brdrdb"
                     : kind == detail::kBorderDashed ? "\\brdrdash"
                                                     : "\\brdrs");
                if (!ownWidth)
                    Word("\\brdrw", kWidths[style] > 0 ? kWidths[style] : 15);
                else if (p.borderWidth > 0)
                    Word("\\brdrw", p.borderWidth);
                if (p.borderSpace != 0)
                    Word("\\brsp", p.borderSpace);
                Word("\\brdrcf", colour);
            }
        }
        if (p.shadingWeight != 0 || p.shadingStyle != 0) {
            Word("\\shading", p.shadingWeight * 100);
            const int style = p.shadingStyle & 0xF;
            if (style > 0 && style <= shsLightTrellis)
                Word(kPatternWords[style]);
            Word("\\cfpat", ColorIndex(paletteColor(p.shadingStyle >> 4 & 0xF)));
            Word("\\cbpat", ColorIndex(paletteColor(p.shadingStyle >> 8 & 0xF)));
        }
        if (p.numbering != nsNone) {
            Raw("{");
            Word("\\*\\pn");
            if (p.numbering == nsBullet) {
                Word("\\pnlvlblt");
                Word("\\pnf", m_symbolFont >= 0 ? m_symbolFont : 0);
                Word("\\pnindent", p.numberingTab);
                Raw("{");
                Word("\\pntxtb");
                Escape(0xB7);
                Raw("}");
            } else {
                Word("\\pnlvlbody");
                Word("\\pnf", m_char.font);
                Word("\\pnindent", p.numberingTab);
                // A list of no start number of its own starts at 1.
                if (p.numberingStart > 0)
                    Word("\\pnstart", p.numberingStart);
                static const char* const kStyles[] = {
                    "", "", "\\pndec", "\\pnlcltr", "\\pnucltr", "\\pnlcrm", "\\pnucrm", "\\pndec"};
                Word(kStyles[p.numbering]);
                if (p.follow == nfEncloseParenthesis) {
                    Raw("{");
                    Word("\\pntxtb");
                    Raw(" (}");
                }
                Raw("{");
                Word("\\pntxta");
                Raw(p.follow == nfPeriod ? " .}" : " )}");
            }
            Raw("}");
            // Readers of lists take the list the report's list table
            // describes; the others the \pn group before it.
            if (p.listOverride > 0) {
                Word("\\ls", p.listOverride);
                if (p.listLevel > 0)
                    Word("\\ilvl", p.listLevel);
            }
        }
        m_para = p;
        m_paraWritten = true;
    }
    if (p.numbering != nsNone) {
        Raw("{");
        Word(p.listOverride > 0 ? "\\listtext" : "\\pntext");
        if (p.numbering == nsBullet) {
            Word("\\f", m_symbolFont >= 0 ? m_symbolFont : 0);
            Escape(0xB7);
        } else {
            Text(numberingText(static_cast<TNumberingStyleQorv>(p.numbering), numberOf(block),
                               static_cast<TNumberingFollow>(p.follow)),
                 m_codePage);
        }
        Word("\\tab");
        Raw("}");
    }
}

void Writer::OpenField(const QString& instruction) {
    m_charBeforeField = m_char;
    Raw("{");
    Word("\\field");
    Raw("{");
    Word("\\*\\fldinst");
    // Letters beyond 7 bits go as Unicode: a reader takes a field's escaped
    // bytes in the code page of the font around it, which a font table
    // written before the field may change from the one they were read in.
    Text(instruction, kUnicodeOnly);
    Raw("}{");
    Word("\\fldrslt");
    m_field = instruction;
    m_fieldOpen = true;
}

void Writer::CloseField() {
    if (!m_fieldOpen)
        return;
    Raw("}}");
    m_char = m_charBeforeField;
    m_fieldOpen = false;
    m_field.clear();
}

void Writer::WritePicture(const QTextImageFormat& format) {
    if (!m_options.objects)
        return;
    QByteArray group;
    if (format.hasProperty(PictureGroupProperty)) {
        group = SevenBitGroup(format.property(PictureGroupProperty).toByteArray());
    } else {
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image = resource.value<QPixmap>().toImage();
        if (image.isNull())
            return;
        QSize size(static_cast<int>(format.width()), static_cast<int>(format.height()));
        if (size.width() <= 0 || size.height() <= 0)
            size = image.size();
        group = richpictures::pictureGroup(image, size);
    }
    Raw(group);
}

void Writer::WriteFragment(const QTextFragment& fragment) {
    const QTextCharFormat f = fragment.charFormat();
    QString instruction = f.stringProperty(FieldInstructionProperty);
    if (instruction.isEmpty() && f.isAnchor() && !f.anchorHref().isEmpty() &&
        !flag(f, LinkProperty))
        instruction = QStringLiteral("HYPERLINK \"%1\"").arg(f.anchorHref());
    if (instruction != m_field)
        CloseField();
    if (!instruction.isEmpty() && !m_fieldOpen)
        OpenField(instruction);
    const int start = std::max(fragment.position(), m_from);
    const int end = std::min(fragment.position() + fragment.length(), m_to);
    if (start >= end)
        return;
    // A picture or kept group takes its place's format with it: the font
    // around a picture sets the height of its line.
    SetChar(f, fragment.charFormatIndex());
    if (f.isImageFormat()) {
        for (int i = start; i < end; ++i)
            WritePicture(f.toImageFormat());
        return;
    }
    if (f.objectType() == KeptGroupObject) {
        const QByteArray group = f.property(KeptGroupProperty).toByteArray();
        for (int i = start; i < end; ++i)
            Raw(group);
        return;
    }
    const QString text = fragment.text().mid(start - fragment.position(), end - start);
    Text(text, m_fontCodePages.value(m_char.font, m_codePage));
}

void Writer::WriteBlock(const QTextBlock& block, int tableDepth, const char* terminator) {
    SetPara(block, tableDepth);
    if (flag(block.blockFormat(), PageBreakProperty) && block.position() >= m_from)
        Word("\\page");
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (InRange(fragment.position(), fragment.length()))
            WriteFragment(fragment);
    }
    CloseField();
    if (!terminator)
        return;
    // The paragraph mark has a format of its own: the height of an empty
    // paragraph, the size of a list's marker.
    SetChar(block.charFormat(), block.charFormatIndex());
    Word(terminator);
    Raw("\r\n");
}

void Writer::WriteRowDefinition(QTextTable* table) {
    const QTextTableFormat tf = table->format();
    const int columns = table->columns();
    QList<int> edges = tf.property(CellEdgesProperty).value<QList<int>>();
    const int left = pixelsToTwips(tf.leftMargin());
    if (edges.size() != columns) {
        edges.clear();
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        int x = left;
        for (int c = 0; c < columns; ++c) {
            int w = 9000 / columns;
            if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
                w = pixelsToTwips(widths[c].rawValue());
            // No edge past the farthest one a report may give: read
            // again, it would be taken back to that one.
            x = std::min(x + std::max(w, 15), richtext::kMaxTwips);
            edges.append(x);
        }
    }
    const int gap = std::max(0, pixelsToTwips(tf.cellPadding()));
    const bool borders = tf.border() > 0;
    Word("\\trowd");
    Word("\\trgaph", gap);
    Word("\\trleft", left);
    for (int c = 0; c < columns; ++c) {
        if (borders) {
            for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
                Word(side);
                Word("\\brdrs");
                Word("\\brdrw", 10);
            }
        }
        Word("\\cellx", edges[c]);
    }
}

void Writer::WriteCell(const QTextTableCell& cell, int depth) {
    const char* const end = depth > 1 ? "\\nestcell" : "\\cell";
    bool ended = false;
    bool afterTable = false;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (QTextTable* nested = qobject_cast<QTextTable*>(it.currentFrame())) {
            WriteTable(nested, depth + 1);
            ended = false;
            afterTable = true;
            continue;
        }
        const bool skip = onlyBeforeTable(it, it == cell.begin(), afterTable);
        afterTable = false;
        if (skip)
            continue;
        const QTextBlock b = it.currentBlock();
        if (!b.isValid())
            continue;
        QTextFrame::iterator next = it;
        ++next;
        ended = next.atEnd();
        WriteBlock(b, depth, ended ? end : "\\par");
    }
    if (!ended) {
        m_paraWritten = false;
        Word("\\pard");
        Word("\\intbl");
        if (depth > 1)
            Word("\\itap", depth);
        Word(end);
    }
}

void Writer::WriteTable(QTextTable* table, int depth) {
    const int first = table->firstPosition() - 1;
    const int last = table->lastPosition() + 1;
    if (first < m_from || last > m_to) {
        // Part of a table: its paragraphs stand on their own.
        for (QTextBlock b = m_doc.findBlock(std::max(first, 0)); b.isValid() && b.position() < last;
             b = b.next()) {
            if (InRange(b.position(), b.length()))
                WriteBlock(b, 0, b.position() + b.length() - 1 < m_to ? "\\par" : nullptr);
        }
        return;
    }
    for (int r = 0; r < table->rows(); ++r) {
        // The outermost table's rows are defined before their cells, a
        // nested table's after them, in a group older readers skip; they
        // read the paragraph after it instead.
        if (depth == 1) {
            WriteRowDefinition(table);
            Raw("\r\n");
        }
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // A cell another one spans: empty here.
                m_paraWritten = false;
                Word("\\pard");
                Word("\\intbl");
                if (depth > 1)
                    Word("\\itap", depth);
                Word(depth > 1 ? "\\nestcell" : "\\cell");
                continue;
            }
            WriteCell(cell, depth);
        }
        if (depth == 1) {
            Word("\\row");
        } else {
            Raw("{");
            Word("\\*\\nesttableprops");
            WriteRowDefinition(table);
            Word("\\nestrow");
            Raw("}{");
            Word("\\nonesttables");
            Word("\\par");
            Raw("}");
        }
        Raw("\r\n");
        m_paraWritten = false;
    }
}

void Writer::WriteFrame(QTextFrame* frame) {
    bool afterTable = false;
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (QTextTable* table = qobject_cast<QTextTable*>(child))
                WriteTable(table, 1);
            else
                WriteFrame(child);
            afterTable = true;
            continue;
        }
        const bool skip = onlyBeforeTable(it, it == frame->begin(), afterTable) ||
                          (frame == m_doc.rootFrame() && onlyAfterTable(it, afterTable));
        afterTable = false;
        const QTextBlock block = it.currentBlock();
        if (!InRange(block.position(), block.length()) || skip)
            continue;
        const bool ends = block.position() + block.length() - 1 < m_to;
        WriteBlock(block, 0, ends ? "\\par" : nullptr);
    }
}

void Writer::WriteFontTable() {
    const qsizetype kept = m_keeps.fontTable.endsWith('}') ? m_keeps.fontTable.size() - 1 : 0;
    if (kept > 0) {
        Raw(m_keeps.fontTable.left(kept));
    } else {
        Raw("{");
        Word("\\fonttbl");
    }
    for (std::size_t i = m_keptFonts; i < m_fonts.size(); ++i) {
        const FontOut& font = m_fonts[i];
        Raw("{");
        Word("\\f", font.number);
        Word("\\fnil");
        // A code page no character set stands for is the document's: a font
        // of no character set is read in it.
        const int charSet = font.codePage == kSymbolCodePage
                                ? Langs::kSymbolCharset
                                : Langs::CharSetFromCodePage(font.codePage);
        if (charSet >= 0)
            Word("\\fcharset", charSet);
        // A semicolon ends a name in the table; a symbol font's name is
        // letters.
        const int codePage = font.codePage == kSymbolCodePage ? m_codePage : font.codePage;
        Text(QString(font.name).replace(u';', u' '), codePage);
        // A font this system does not have is shown in another family: named
        // as its alternative, it is shown in that one when read again, here
        // and by other readers that do not have it either.
        if (!font.shownAs.isEmpty()) {
            Raw("{");
            Word("\\*\\falt");
            Text(QString(font.shownAs).replace(u';', u' '), codePage);
            Raw("}");
        }
        Raw(";}");
    }
    Raw("}\r\n");
}

void Writer::WriteColorTable() {
    if (m_colors.size() <= 1 && !m_keeps.hasColors)
        return;
    Raw("{");
    Word("\\colortbl");
    for (const QColor& c : m_colors) {
        if (c.isValid()) {
            Word("\\red", c.red());
            Word("\\green", c.green());
            Word("\\blue", c.blue());
            Raw(";");
        } else {
            Raw(m_delimit ? " ;" : ";");
        }
    }
    Raw("}\r\n");
}

QByteArray Writer::Run() {
    m_singleByte = codepage::isSupported(m_options.codePage);
    m_keeps = KeepsOf(m_doc);
    // What a report kept is in its own code page, and so is the text of its
    // fonts that name none.
    m_codePage = m_keeps.codePage > 0 ? m_keeps.codePage : m_options.codePage;
    if (!m_keeps.fontTable.isEmpty()) {
        for (const KeptFont& font : m_keeps.fonts) {
            const int codePage = font.codePage == -1 ? m_codePage : font.codePage;
            m_fonts.push_back(FontOut{font.number, font.name, codePage, QString()});
            // A font the table numbers below zero stays in the table, but
            // text never names it: \f-2 puts text in no font of its own when
            // read, and each save would add that text's font again.
            if (font.number >= 0) {
                if (!m_fontIndex.contains(std::pair(font.name, font.shown)))
                    m_fontIndex.insert(std::pair(font.name, font.shown), font.number);
                if (!m_fontByName.contains(font.name))
                    m_fontByName.insert(font.name, font.number);
            }
            m_fontCodePages.insert(font.number, codePage);
            // The largest number a report may give a font has none after
            // it: new fonts go after the others.
            if (font.number < INT_MAX)
                m_nextFont = std::max<qint64>(m_nextFont, font.number + 1);
        }
        m_defaultFont = m_keeps.defaultFont;
        // A default font the table does not name stays unnamed: a font
        // added under its number would be the default font when read again.
        if (m_defaultFont >= m_nextFont && m_defaultFont < INT_MAX)
            m_nextFont = m_defaultFont + 1;
    }
    m_keptFonts = m_fonts.size();
    if (m_keeps.fontTable.isEmpty())
        m_defaultFont = FontIndex(DefaultFontName());
    m_colors = m_keeps.colors;
    if (m_colors.empty())
        m_colors.push_back(QColor());
    for (int i = 1; i < static_cast<int>(m_colors.size()); ++i) {
        if (m_colors[static_cast<std::size_t>(i)].isValid())
            m_colorIndex.insert(m_colors[static_cast<std::size_t>(i)].rgb() & 0xFFFFFF, i);
    }
    Collect(m_doc.rootFrame());
    // The bullets take the report's symbol font where its text has one,
    // whatever family that is shown in. Named first as a font of its own,
    // the bullets' font and the text's read alike when read again, and the
    // text went to the first of the two on the next save.
    if (m_bullets)
        m_symbolFont = FontIndex(QStringLiteral("Symbol"));

    m_out.reserve(4096);
    Raw("{");
    Word("\\rtf1");
    Word("\\ansi");
    Word("\\ansicpg", m_codePage);
    Word("\\deff", m_defaultFont);
    Word("\\deflang", m_options.language);
    WriteFontTable();
    WriteColorTable();
    if (!m_keeps.header.isEmpty()) {
        Raw(m_keeps.header);
        Raw("\r\n");
    }
    Word("\\viewkind4");
    Word("\\uc1");
    m_char.font = m_defaultFont;
    m_char.language = m_options.language;
    WriteFrame(m_doc.rootFrame());
    Raw("}\r\n");
    return m_out;
}

} // namespace

QByteArray Write(const QTextDocument& document, int from, int to, const WriteOptions& options) {
    Writer writer(document, std::max(0, from), std::min(to, document.characterCount()), options);
    return writer.Run();
}

QByteArray WriteDocument(const QTextDocument& document, const WriteOptions& options) {
    return Write(document, 0, document.characterCount(), options);
}

} // namespace rtf
