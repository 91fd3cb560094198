// The program's reader of RTF into a text document.
#include "print/richtext/RtfReader.h"

#include "platform/HexDigits.h"
#include "print/richtext/RichFonts.h"
#include "print/richtext/RichPictures.h"
#include "print/richtext/RtfParser.h"
#include "print/richtext/RtfWords.h"
#include "print/richtext/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <functional>

namespace rtf {

namespace detail {

namespace {

TNumberingStyleQorv styleOfLevel(int nfc) {
    switch (nfc) {
    case 1:
        return nsUpperRoman;
    case 2:
        return nsLowerRoman;
    case 3:
        return nsUpperCase;
    case 4:
        return nsLowerCase;
    case 23:
        return nsBullet;
    case 255:
        return nsNone;
    default:
        return nsNumber;
    }
}

// The URL of a hyperlink field's instruction: its first quoted argument,
// or its first word.
QString hyperlinkTarget(const QString& instruction) {
    const QString t = instruction.trimmed();
    if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return QString();
    const QString rest = t.mid(9).trimmed();
    if (rest.startsWith(u'"')) {
        const qsizetype end = rest.indexOf(u'"', 1);
        return end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    }
    return rest.section(u' ', 0, 0);
}

// A picture or object group as it came, made safe to write again: 8-bit
// bytes become escapes, binary data becomes hex digits, a group the input
// cut off is closed.
} // namespace
} // namespace detail

QByteArray SevenBitGroup(QByteArrayView raw, int depth) {
    // Read again, what is written must mean to the reader what the raw
    // bytes meant: each token is kept whole and apart from the next one.
    QByteArray out;
    out.reserve(raw.size() + 16);
    // Per open group: whether it holds data (a picture, an object's data),
    // where binary data is the same as hex digits; anywhere else the reader
    // skips it. In a font table its text is the fonts' names, in an object's
    // class its name: the words of pictures and objects mean nothing there.
    // In a picture's own group, only a picture's words mean anything; in an
    // object's own group, its class, data and result are said.
    enum Holds : char { Other, Data, FontNames, ClassName, Picture, Object };
    // As deep as a group is read, held in place: pictures come many to a
    // report, each through here.
    QVarLengthArray<Holds, kMaxDepth + 2> data{Other};
    bool afterWord = false; // a control word was written last
    // A token left out: the word written before it keeps its end.
    const auto leaveOut = [&] {
        if (afterWord)
            out += ' ';
        afterWord = false;
    };
    qsizetype counted = 0; // braces open past kMaxDepth
    qsizetype i = 0;
    const qsizetype n = raw.size();
    static const char kHex[] = "0123456789abcdef";
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A \* read and no word after it yet: the reader gives the mark to
    // the next word unless a character comes first (spaces and line ends
    // aside), which ends it.
    bool starPending = false;
    // Where the \* still pending were written, and whether a word ended
    // right before each. One that only the group's end follows (blanks and
    // tokens left out aside) marks nothing: kept, it would mark whatever is
    // written after it there (the skip the writer says again at a kept font
    // table's end), and the group would be taken for one to skip.
    struct Star {
        qsizetype at;
        bool afterWord;
    };
    QVarLengthArray<Star, 4> stars;
    const auto dropPendingStars = [&] {
        if (!starPending)
            return;
        for (auto it = stars.rbegin(); it != stars.rend(); ++it)
            out.replace(it->at, 2, it->afterWord ? " " : "");
        stars.clear();
        starPending = false;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c == '\\') {
            if (i + 1 >= n)
                break; // a backslash the input ends with stands for nothing
            const char d = raw[i + 1];
            if (isLetter(d)) {
                qsizetype j = i + 1;
                while (j < n && isLetter(raw[j]))
                    ++j;
                const QByteArrayView word = raw.sliced(i + 1, j - i - 1);
                qsizetype k = j;
                bool negative = false;
                if (k + 1 < n && raw[k] == '-' && isDigit(raw[k + 1])) {
                    negative = true;
                    ++k;
                }
                long long value = 0;
                int digits = 0;
                while (k < n && isDigit(raw[k])) {
                    if (value < kMaxBinaryBytes)
                        value = value * 10 + (raw[k] - '0');
                    ++digits;
                    ++k;
                }
                // Counted as the reader counts them: more digits than a
                // parameter has are far out of range, however many zeros.
                if (digits > kMaxParameterDigits)
                    value = LLONG_MAX / 2;
                if (k < n && raw[k] == ' ')
                    ++k;
                if (word == "bin") {
                    const qsizetype take = negative ? 0 : std::clamp<qsizetype>(value, 0, n - k);
                    // A \* before binary data is used up by it: left before
                    // what stands in the data's place, it would mark the
                    // word after, and a group that word starts is skipped.
                    if (starPending) {
                        out += "\\bin0";
                        afterWord = true;
                        starPending = false;
                    }
                    if (data.back() == Data || data.back() == Picture) {
                        out += ' ';
                        out += raw.sliced(k, take).toByteArray().toHex();
                        afterWord = false;
                    } else {
                        leaveOut();
                    }
                    i = k + take;
                    continue;
                }
                // Past the deepest group the reader keeps, a picture's or an
                // object's word starts nothing; written where those braces
                // are left out, it would start one.
                if (counted > 0 && !starPending && (word == "pict" || word == "object")) {
                    leaveOut();
                    i = k;
                    continue;
                }
                starPending = false;
                Holds& holds = data.back();
                if (holds != FontNames && holds != ClassName && holds != Picture) {
                    if (word == "pict")
                        holds = holds == Other ? Picture : Data;
                    else if (word == "objdata")
                        holds = Data;
                    // An object's class name is text, even where a picture's
                    // word said in the object's group started no picture:
                    // the reader skips binary data there, as hex digits it
                    // would read as letters of the name, and a picture's
                    // word in it starts no picture. (In a picture's group
                    // the word means nothing, and binary data is the
                    // picture's.)
                    else if (word == "objclass")
                        holds = ClassName;
                    else if (holds == Other && word == "object")
                        holds = Object;
                    // An object's result is text again, its pictures too.
                    else if (holds == Object && word == "result")
                        holds = Other;
                    else if (word == "fonttbl" && holds == Other)
                        holds = FontNames;
                }
                out += raw.sliced(i, k - i);
                afterWord = k == j || !(raw[k - 1] == ' ');
                i = k;
                continue;
            }
            if (static_cast<unsigned char>(d) >= 0x80 || d == 0) {
                leaveOut(); // a control symbol of no meaning
                i += 2;
                continue;
            }
            // An escape without its two digits stands for nothing, and the
            // reader takes the one digit it has with it: kept, it would take
            // a digit from what is written after it in place of dropped
            // bytes (a font's name lost a letter).
            if (d == '\'' && !(i + 3 < n && IsHexDigit(raw[i + 2]) && IsHexDigit(raw[i + 3]))) {
                leaveOut();
                i += i + 2 < n && IsHexDigit(raw[i + 2]) ? 3 : 2;
                continue;
            }
            if (d == '*') {
                if (!starPending)
                    stars.clear();
                stars.push_back({out.size(), afterWord});
            }
            // Any symbol but \* is a character or a word (a line end is a
            // paragraph's), and ends a \* before it; so does an escape.
            starPending = d == '*';
            out += '\\';
            out += d;
            afterWord = false;
            i += 2;
            continue;
        }
        if (c == '{' && depth + static_cast<int>(data.size()) - 1 > kMaxDepth) {
            // Only counted where it stands: read without it where it is
            // written, the same. A line end is no token, as the brace was none.
            ++counted;
            out += '\n';
        } else if (c == '}' && counted > 0) {
            --counted;
            out += '\n';
        } else if (c == '{') {
            starPending = false;
            const Holds around = data.back();
            data.push_back(around);
            out += '{';
        } else if (c == '}') {
            dropPendingStars();
            if (data.size() > 1) {
                data.pop_back();
                out += '}';
            }
        } else if (c >= 0x80) {
            starPending = false;
            out += "\\'";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0) {
            // Skipped by the reader, as a line end is; dropped, it would join
            // the tokens around it.
            out += '\n';
        } else {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                starPending = false;
            out += static_cast<char>(c);
        }
        afterWord = false;
        ++i;
    }
    dropPendingStars();
    while (data.size() > 1) {
        data.pop_back();
        out += '}';
    }
    return out;
}

namespace detail {
namespace {

QString blipCaption(richpictures::Blip blip) {
    switch (blip) {
    case richpictures::Blip::WindowsMetafile:
        return QStringLiteral("WMF");
    case richpictures::Blip::EnhancedMetafile:
        return QStringLiteral("EMF");
    default:
        return QStringLiteral("?");
    }
}

} // namespace

QColor Parser::ColorAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_colors.size())
               ? m_colors[static_cast<std::size_t>(index)]
               : QColor();
}

QTextCharFormat Parser::CharFormat(const CharState& s) const {
    using namespace richtext;
    QTextCharFormat f;
    // Text in a font the table does not name is in the default font.
    auto font = m_fontFamilies.find(s.font >= 0 ? s.font : m_defaultFont);
    if (font == m_fontFamilies.end())
        font = m_fontFamilies.find(m_defaultFont);
    if (font != m_fontFamilies.end())
        f.setFontFamilies(font->second);
    f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic != 0);
    f.setFontStrikeOut(s.strike != 0);
    setUnderlineType(f, static_cast<TUnderlineType>(s.underline));
    if (s.foreground > 0)
        setTextColor(f, ColorAt(s.foreground));
    if (s.background > 0)
        setBackColor(f, ColorAt(s.background));
    setNumber(f, LanguageProperty, s.language == m_options.language ? 0 : s.language);
    setIndexKind(f, static_cast<TIndexKind>(s.vertical));
    setNumber(f, OffsetProperty, s.offset * 10);
    setSpacingTwips(f, s.expand);
    setNumber(f, KerningProperty, s.kerning * 10);
    setNumber(f, AnimationProperty, s.animation);
    setSmallCaps(f, s.smallCaps != 0);
    setAllCaps(f, s.allCaps != 0);
    setHidden(f, s.hidden != 0);
    setFlag(f, OutlineProperty, s.outline != 0);
    setFlag(f, ShadowProperty, s.shadow != 0);
    setFlag(f, EmbossProperty, s.emboss != 0);
    setFlag(f, ImprintProperty, s.imprint != 0);
    setFlag(f, ProtectedProperty, s.protect != 0);
    if (s.field >= 0 && s.field < static_cast<int>(m_fields.size())) {
        const QString instruction = m_fields[static_cast<std::size_t>(s.field)].trimmed();
        if (!instruction.isEmpty()) {
            f.setProperty(FieldInstructionProperty, instruction);
            const QString target = hyperlinkTarget(instruction);
            if (!target.isEmpty()) {
                f.setAnchor(true);
                f.setAnchorHref(target);
            }
        }
    }
    return f;
}

TNumberingStyleQorv Parser::Numbering(const ParaState& p, int* start) const {
    *start = p.numberingStart;
    if (p.listOverride > 0) {
        const auto o = m_listOverrides.find(p.listOverride);
        if (o != m_listOverrides.end()) {
            const auto list = m_lists.find(o->second);
            if (list != m_lists.end() && !list->second.empty()) {
                const std::vector<ListLevel>& levels = list->second;
                const ListLevel& level =
                    levels[static_cast<std::size_t>(std::min<int>(p.listLevel, levels.size() - 1))];
                *start = level.start;
                return styleOfLevel(level.nfc);
            }
        }
        return nsBullet;
    }
    return static_cast<TNumberingStyleQorv>(p.numbering);
}

QTextBlockFormat Parser::BlockFormat(const ParaState& p) const {
    using namespace richtext;
    QTextBlockFormat f;
    const auto clamp = [](int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); };
    setIndents(f, Indents{clamp(p.li + p.fi), clamp(-p.fi), p.ri});
    setAlignment(f, static_cast<TAlignmentQorv>(p.alignment));
    if (p.sb != 0)
        setSpaceBefore(f, p.sb);
    if (p.sa != 0)
        setSpaceAfter(f, p.sa);
    if (p.sl != 0) {
        if (p.slmult) {
            // Kept in twentieths of a line, and told apart by them: a space
            // a little over one and a half lines is one and a half lines,
            // as it is written back.
            const int lines20 = p.sl / 12;
            if (lines20 == 30)
                setLineSpacing(f, lsr15, 0);
            else if (lines20 == 40)
                setLineSpacing(f, lsrDouble, 0);
            else if (lines20 != 20 && lines20 > 0)
                setLineSpacing(f, lsrMultiple, lines20);
        } else if (p.sl > 0) {
            setLineSpacing(f, lsrAtLeast, p.sl);
        } else {
            setLineSpacing(f, lsrExactly, -p.sl);
        }
    }
    setKeepTogether(f, p.keep != 0);
    setFlag(f, KeepWithNextProperty, p.keepNext != 0);
    setPageBreakBefore(f, p.pageBreakBefore != 0);
    setFlag(f, NoLineNumberProperty, p.noLineNumber != 0);
    setFlag(f, NoWidowControlProperty, p.noWidowControl != 0);
    setFlag(f, DoNotHyphenProperty, p.noHyphen != 0);
    setFlag(f, SideBySideProperty, p.sideBySide != 0);
    if (p.tabCount > 0) {
        QList<TabStop> tabs;
        for (int i = 0; i < p.tabCount; ++i)
            tabs.append(unpackTab(p.tabs[i]));
        setTabStops(f, tabs);
    }
    if (p.borderLocations != 0) {
        const int style = borderStyle(p.borderStyle, p.borderWidth);
        const int colour = p.borderColor > 0 ? ColorToIndex(ColorAt(p.borderColor)) : 0;
        setNumber(f, BordersProperty, (p.borderLocations & 0xFF) | style << 8 | colour << 12);
        setNumber(f, BorderSpaceProperty, p.borderSpace);
        setNumber(f, BorderWidthProperty, p.borderWidth);
    }
    if (p.shadingWeight != 0 || p.shadingStyle != 0) {
        const int colour = p.shadingColor > 0 ? ColorToIndex(ColorAt(p.shadingColor)) : 0;
        const int back = p.shadingBack > 0 ? ColorToIndex(ColorAt(p.shadingBack)) : 0;
        setNumber(f, ShadingWeightProperty, p.shadingWeight);
        f.setProperty(ShadingStyleProperty, (p.shadingStyle & 0xF) | colour << 4 | back << 8);
    }
    int start = 0;
    const TNumberingStyleQorv numbering = Numbering(p, &start);
    if (numbering != nsNone) {
        // A bullet has no number: a start and a text after it, which a
        // bullet's numbering group may still name, are neither shown nor
        // written back for it.
        if (numbering != nsBullet)
            setNumber(f, NumberingStartProperty, start);
        setNumber(f, NumberingTabProperty, p.numberingTab);
        TNumberingFollow follow = nfPeriod;
        if (p.textAfter == u')' && numbering != nsBullet)
            follow = p.textBefore == u'(' ? nfEncloseParenthesis : nfParenthesis;
        f.setProperty(NumberingFollowProperty, static_cast<int>(follow));
        if (p.listOverride > 0) {
            setNumber(f, ListOverrideProperty, p.listOverride);
            setNumber(f, ListLevelProperty, p.listLevel);
        }
    }
    layOutParagraph(f, numbering != nsNone);
    return f;
}

Content Parser::BuildContent() {
    Content content;
    content.isRtf = true;
    for (const auto& [number, font] : m_fonts) {
        if (font.name.isEmpty())
            continue;
        // The report's own name first, for the font table written back; the
        // family it is shown in after it.
        QStringList families{font.name};
        const QString shown =
            richfonts::resolveFamily(font.name, font.alternative, font.family, font.pitch);
        if (shown.compare(font.name, Qt::CaseInsensitive) != 0)
            families << shown;
        m_fontFamilies[number] = families;
    }
    if (!m_fontTable.isEmpty()) {
        content.keeps.fontTable = m_fontTable;
        for (const auto& [number, font] : m_fonts) {
            // The family the text is shown in tells two fonts of one name
            // apart when the text is written back.
            const auto families = m_fontFamilies.find(number);
            const QString shown = families != m_fontFamilies.end() && families->second.size() > 1
                                      ? families->second[1]
                                      : QString();
            content.keeps.fonts.push_back(KeptFont{number, font.name, font.codePage, shown});
        }
        content.keeps.defaultFont = m_defaultFont;
    }
    content.keeps.codePage = m_ansiCodePage;
    content.keeps.hasColors = m_hasColors;
    if (m_hasColors)
        content.keeps.colors = m_colors;
    content.keeps.header = m_header;
    content.kept = m_kept;
    std::vector<QTextCharFormat>& chars = content.formats;
    chars.reserve(m_charStates.size());
    for (const CharState& s : m_charStates)
        chars.push_back(CharFormat(s));
    content.text = std::move(m_text);
    struct ParaFormat {
        QTextBlockFormat block;
        TNumberingStyleQorv numbering;
        std::optional<QTextListFormat> list;
        int listKey = 0;
    };
    std::vector<ParaFormat> paras;
    paras.reserve(m_paraStates.size());
    for (const ParaState& s : m_paraStates) {
        ParaFormat pf;
        pf.block = BlockFormat(s);
        int start = 0;
        pf.numbering = Numbering(s, &start);
        if (pf.numbering != nsNone) {
            pf.list = listFormat(pf.numbering, static_cast<TNumberingFollow>(pf.block.intProperty(
                                                   richtext::NumberingFollowProperty)));
            if (s.listOverride > 0)
                pf.listKey = s.listOverride * kMaxListLevels + s.listLevel + 1;
        }
        paras.push_back(pf);
    }

    std::map<int, int> pictureIndex;
    const auto usePicture = [&](int index) {
        const auto found = pictureIndex.find(index);
        if (found != pictureIndex.end())
            return found->second;
        const PPicture& src = m_pictures[static_cast<std::size_t>(index)];
        richpictures::PictureData shown = src.data;
        QString caption;
        if (src.isObject) {
            shown = src.display >= 0 ? m_pictures[static_cast<std::size_t>(src.display)].data
                                     : richpictures::PictureData();
            caption = src.objectClass.trimmed();
            if (caption.isEmpty())
                caption = QStringLiteral("OLE");
        } else {
            caption = blipCaption(src.data.blip);
        }
        QImage image = richpictures::decode(shown);
        const QSize size = richpictures::displaySize(shown, image);
        if (image.isNull())
            image = richpictures::placeholder(size, caption);
        Picture picture;
        picture.image = image;
        picture.format.setWidth(size.width());
        picture.format.setHeight(size.height());
        picture.format.setProperty(richtext::PictureGroupProperty,
                                   SevenBitGroup(src.group, src.depth));
        if (src.isObject)
            picture.format.setProperty(richtext::ObjectClassProperty, src.objectClass.trimmed());
        content.pictures.push_back(picture);
        const int at = static_cast<int>(content.pictures.size()) - 1;
        pictureIndex[index] = at;
        return at;
    };

    // The parser's paragraphs are consumed: their runs move into the
    // content, so that the report is not held twice over while it is built.
    const auto makeParagraph = [&](PPara& p) {
        Paragraph out;
        const ParaFormat& pf = paras[static_cast<std::size_t>(p.para)];
        out.block = pf.block;
        if (p.pageBreak) {
            richtext::setFlag(out.block, richtext::PageBreakProperty, true);
            richtext::setPageBreakBefore(out.block, true);
        }
        out.mark = chars[static_cast<std::size_t>(p.mark)];
        out.numbering = pf.numbering;
        out.list = pf.list;
        out.listKey = pf.listKey;
        out.runs = std::move(p.runs);
        for (rtf::Run& r : out.runs) {
            if (r.picture >= 0)
                r.picture = usePicture(r.picture);
        }
        return out;
    };

    // Tables nest as deep as kMaxTableDepth.
    std::function<Item(PItem&)> makeItem = [&](PItem& item) -> Item {
        if (!item.isTable)
            return makeParagraph(item.paragraph);
        Table table;
        table.borders = item.table.borders;
        table.gap = item.table.gap;
        table.left = item.table.left;
        for (PRow& r : item.table.rows) {
            Row row;
            row.edges = r.edges;
            for (PCell& c : r.cells) {
                Cell cell;
                for (PItem& inner : c.items)
                    cell.items.push_back(makeItem(inner));
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        return table;
    };
    // Room for every paragraph at once: a paragraph is copied, not moved,
    // when the list outgrows its room.
    content.items.reserve(m_items.size());
    for (PItem& item : m_items)
        content.items.push_back(makeItem(item));
    m_items = std::vector<PItem>();
    return content;
}

} // namespace detail

Content Read(QByteArrayView input, const ReadOptions& options) {
    detail::Parser parser(input, options);
    return parser.Run();
}

QTextListFormat listFormat(TNumberingStyleQorv style, TNumberingFollow follow) {
    QTextListFormat f;
    switch (style) {
    case nsBullet:
        f.setStyle(QTextListFormat::ListDisc);
        break;
    case nsLowerCase:
        f.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    case nsUpperCase:
        f.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case nsLowerRoman:
        f.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case nsUpperRoman:
        f.setStyle(QTextListFormat::ListUpperRoman);
        break;
    default:
        f.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    if (style == nsSequence)
        f.setProperty(richtext::NumberingSequenceProperty, true);
    if (style != nsBullet) {
        f.setNumberPrefix(follow == nfEncloseParenthesis ? QStringLiteral("(") : QString());
        f.setNumberSuffix(follow == nfPeriod ? QStringLiteral(".") : QStringLiteral(")"));
    }
    // The paragraph's own indents place its marker (layOutParagraph).
    f.setIndent(0);
    return f;
}

namespace {

struct ListState {
    QTextList* list = nullptr;
    TNumberingStyleQorv style = nsNone;
    std::optional<QTextListFormat> format;
    // Lists of the list table go on counting after other paragraphs.
    std::map<int, QTextList*> tableLists;
};

void putParagraph(QTextCursor& c, const Paragraph& p, const std::vector<QString>& names,
                  const Content& content, bool& first, bool takeFormat, ListState& lists) {
    // A paragraph put into one that has text of its own keeps that one's
    // format, its numbering too: numbered but not indented as numbers are,
    // it would be written as a numbered paragraph and read again indented.
    bool ownFormat = true;
    if (first) {
        if (takeFormat || c.block().length() == 1) {
            c.setBlockFormat(p.block);
            c.setBlockCharFormat(p.mark);
        } else {
            ownFormat = false;
        }
        first = false;
    } else {
        c.insertBlock(p.block, p.mark);
    }
    for (const Run& r : p.runs) {
        if (r.picture >= 0) {
            QTextImageFormat f = content.pictures[static_cast<std::size_t>(r.picture)].format;
            // The run's font sets the line's height around it.
            f.merge(content.formats[static_cast<std::size_t>(r.format)]);
            f.setName(names[static_cast<std::size_t>(r.picture)]);
            c.insertImage(f);
        } else if (r.kept >= 0) {
            QTextCharFormat f = content.formats[static_cast<std::size_t>(r.format)];
            f.setObjectType(richtext::KeptGroupObject);
            f.setProperty(richtext::KeptGroupProperty,
                          content.kept[static_cast<std::size_t>(r.kept)]);
            c.insertText(QString(QChar(QChar::ObjectReplacementCharacter)), f);
        } else if (r.length > 0) {
            // The document copies the text: the run's piece is lent, not
            // copied first.
            c.insertText(QString::fromRawData(content.text.constData() + r.start, r.length),
                         content.formats[static_cast<std::size_t>(r.format)]);
        }
    }
    if (p.numbering == nsNone || !ownFormat) {
        lists.list = nullptr;
        return;
    }
    if (p.listKey != 0) {
        QTextList*& list = lists.tableLists[p.listKey];
        if (list) {
            list->add(c.block());
            // The list's first paragraph says what follows the numbers; a
            // later one's numbering group may say otherwise, but its number
            // is shown, and written, as its list's. The paragraph says what
            // its number shows, as it does when read again.
            const int follow = richtext::numberingFollowOf(c.block());
            const QTextBlockFormat own = c.blockFormat();
            if (own.hasProperty(richtext::NumberingFollowProperty) &&
                own.intProperty(richtext::NumberingFollowProperty) != follow) {
                QTextBlockFormat shown;
                shown.setProperty(richtext::NumberingFollowProperty, follow);
                c.mergeBlockFormat(shown);
            }
        } else {
            list = c.createList(*p.list);
        }
        lists.list = nullptr;
        return;
    }
    if (lists.list && lists.style == p.numbering && lists.format == p.list) {
        lists.list->add(c.block());
        return;
    }
    lists.list = c.createList(*p.list);
    lists.style = p.numbering;
    lists.format = p.list;
}

} // namespace

namespace {

void putItems(QTextCursor& cursor, const std::vector<Item>& items,
              const std::vector<QString>& names, const Content& content, bool first,
              bool takeFormat, bool wholeDocument);

// Puts the table at the cursor and leaves the cursor in the paragraph
// after it.
void putTable(QTextCursor& cursor, const Table& t, const std::vector<QString>& names,
              const Content& content) {
    int columns = 0;
    for (const Row& r : t.rows)
        columns = std::max(columns, static_cast<int>(r.cells.size()));
    if (columns == 0)
        return;
    QTextTableFormat tf;
    tf.setBorder(t.borders ? 1 : 0);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(std::max(1.0, richtext::twipsToPixels(t.gap)));
    tf.setAlignment(Qt::AlignLeft);
    if (t.left > 0)
        tf.setLeftMargin(richtext::twipsToPixels(t.left));
    const QList<int> edges = t.rows.front().edges;
    if (edges.size() == columns) {
        QList<QTextLength> widths;
        int previous = t.left;
        for (int e : edges) {
            widths.append(QTextLength(QTextLength::FixedLength,
                                      richtext::twipsToPixels(std::max(e - previous, 15))));
            previous = e;
        }
        tf.setColumnWidthConstraints(widths);
        tf.setProperty(richtext::CellEdgesProperty, QVariant::fromValue(edges));
    }
    QTextTable* table = cursor.insertTable(static_cast<int>(t.rows.size()), columns, tf);
    for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
        const Row& row = t.rows[static_cast<std::size_t>(r)];
        for (int col = 0; col < static_cast<int>(row.cells.size()); ++col) {
            QTextCursor cc = table->cellAt(r, col).firstCursorPosition();
            putItems(cc, row.cells[static_cast<std::size_t>(col)].items, names, content, true, true,
                     true);
        }
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

void putItems(QTextCursor& cursor, const std::vector<Item>& items,
              const std::vector<QString>& names, const Content& content, bool first,
              bool takeFormat, bool wholeDocument) {
    ListState lists;
    for (const Item& item : items) {
        if (const Paragraph* p = std::get_if<Paragraph>(&item)) {
            putParagraph(cursor, *p, names, content, first, takeFormat, lists);
            continue;
        }
        if (first && !wholeDocument && cursor.block().length() > 1)
            first = false;
        putTable(cursor, std::get<Table>(item), names, content);
        first = true;
        takeFormat = true;
        lists = ListState();
    }
}

// A pasted paragraph's list of the list table is the other document's: the
// document pasted into keeps its own tables, which may hold no such list or
// another one of that number, and the paragraph would be numbered by it
// once saved and read again. It keeps the numbering it shows.
void dropListReferences(std::vector<Item>& items) {
    for (Item& item : items) {
        if (Paragraph* p = std::get_if<Paragraph>(&item)) {
            p->block.clearProperty(richtext::ListOverrideProperty);
            p->block.clearProperty(richtext::ListLevelProperty);
            continue;
        }
        for (Row& row : std::get<Table>(item).rows) {
            for (Cell& cell : row.cells)
                dropListReferences(cell.items);
        }
    }
}

} // namespace

void Insert(QTextCursor& cursor, const Content& content, bool wholeDocument) {
    QTextDocument* doc = cursor.document();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    std::vector<QString> names;
    names.reserve(content.pictures.size());
    for (const Picture& picture : content.pictures) {
        names.push_back(richpictures::newResourceName());
        doc->addResource(QTextDocument::ImageResource, QUrl(names.back()), picture.image);
    }
    if (wholeDocument) {
        putItems(cursor, content.items, names, content, true, true, true);
        SetKeeps(*doc, content.keeps);
    } else {
        std::vector<Item> items = content.items;
        dropListReferences(items);
        putItems(cursor, items, names, content, true, false, false);
    }
    cursor.endEditBlock();
}

QString PlainText(const Content& content) {
    QString text;
    bool firstParagraph = true;
    const auto add = [&](const Paragraph& p) {
        if (!firstParagraph)
            text += QChar(QChar::ParagraphSeparator);
        firstParagraph = false;
        for (const Run& r : p.runs) {
            if (r.picture >= 0 || r.kept >= 0)
                text += QChar(QChar::ObjectReplacementCharacter);
            else
                text += QStringView(content.text).sliced(r.start, r.length);
        }
    };
    std::function<void(const std::vector<Item>&)> addItems = [&](const std::vector<Item>& items) {
        for (const Item& item : items) {
            if (const Paragraph* p = std::get_if<Paragraph>(&item)) {
                add(*p);
                continue;
            }
            for (const Row& r : std::get<Table>(item).rows)
                for (const Cell& c : r.cells)
                    addItems(c.items);
        }
    };
    addItems(content.items);
    return text;
}

} // namespace rtf
