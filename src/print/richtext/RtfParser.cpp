// The state machine under the RTF reader.
#include "print/richtext/RtfParser.h"

#include "platform/CodePage.h"
#include "platform/HexDigits.h"
#include "platform/LargeBuffers.h"
#include "print/richtext/Langs.h"
#include "print/richtext/RtfWords.h"
#include "print/richtext/RtfWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace rtf::detail {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int kSymbolCodePage = -2;

bool singleByte(int codePage) {
    return codePage == kSymbolCodePage || codepage::isSupported(codePage);
}

QChar symbolChar(unsigned char byte) {
    // A symbol font's bullet is the one character of it reports use; the
    // rest keep their byte in the private area the symbol fonts map to.
    if (byte == 0xB7)
        return QChar(0x2022);
    return QChar(static_cast<char16_t>(0xF000 + byte));
}

// States are ints: they are hashed a word at a time.
template <typename T> std::size_t hashBytes(const T& value) {
    static_assert(sizeof(T) % sizeof(quint32) == 0);
    std::size_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof(T); i += sizeof(quint32)) {
        quint32 word;
        std::memcpy(&word, reinterpret_cast<const char*>(&value) + i, sizeof word);
        h = (h ^ word) * 1099511628211ull;
    }
    return h;
}

template <typename T> bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A control character: no writer of text gives one back, DEL included.
bool isControl(char16_t u) {
    return u < 0x20 || u == 0x7F;
}

// Characters the document keeps for its own structure, or that are no
// text: control characters other than the tab, the marks of objects and
// frames. A paragraph separator read as a character breaks the line.
bool isStructure(QChar c) {
    const char16_t u = c.unicode();
    // DEL as well: the IBM PC code page's table gives it for byte 0x1C, and
    // the same code page writes it back as 0x7F, which it reads as 0x1C.
    return (isControl(u) && u != u'\t') || u == QChar::ObjectReplacementCharacter ||
           u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
}

bool inFontName(QChar c) {
    return !isControl(c.unicode()) && !isStructure(c);
}

// A group kept as it came, read where the report skips other than one
// character after a Unicode one, is written where one is skipped: it says
// so itself, just after its first word, or what it names (a font, an
// object's class) would lose or gain letters when read again. A font table
// says one again at its end, for the fonts the writer adds after its own.
QByteArray withUnicodeSkip(QByteArray group, int skip, bool fontTable = false) {
    if (skip == 1 || !group.startsWith('{'))
        return group;
    const qsizetype first = group.startsWith("{\\*") ? 3 : 1;
    // Never before \*: \* would no longer begin the group, and the group
    // would be dropped when read again. Right after it, the skip is the
    // word \* marks, and the group is kept whole from its brace.
    qsizetype at = first;
    if (first + 1 < group.size() && group[first] == '\\' && isLetter(group[first + 1])) {
        qsizetype j = first + 1;
        while (j < group.size() && isLetter(group[j]))
            ++j;
        // Binary data after its word, or a Unicode character's own skip,
        // would take the word said after them: it goes before them then.
        const QByteArrayView word = QByteArrayView(group).sliced(first + 1, j - first - 1);
        if (word != "bin" && word != "u") {
            if (j + 1 < group.size() && group[j] == '-' && isDigit(group[j + 1]))
                ++j;
            while (j < group.size() && isDigit(group[j]))
                ++j;
            at = j;
        }
    }
    if (fontTable && group.endsWith('}'))
        group.insert(group.size() - 1, "\\uc1 ");
    group.insert(at, "\\uc" + QByteArray::number(skip));
    return group;
}

} // namespace

// Everything in the states is an int, so that comparing and hashing their
// bytes compares and hashes their values.
static_assert(sizeof(CharState) % sizeof(int) == 0);
static_assert(sizeof(ParaState) % sizeof(int) == 0);

Parser::Parser(QByteArrayView input, const ReadOptions& options)
    : m_in(input), m_options(options), m_ansiCodePage(options.defaultCodePage) {}

Content Parser::Run() {
    qsizetype p = 0;
    while (p < m_in.size() && (m_in[p] == ' ' || m_in[p] == '\t' || m_in[p] == '\r' ||
                               m_in[p] == '\n' || m_in[p] == '\0'))
        ++p;
    if (!m_in.sliced(p).startsWith("{\\rtf"))
        return Content();
    m_pos = p;
    // Each character of text takes at least one byte of the input: the text
    // has its room at once, and what it does not fill is never touched.
    m_text.reserve(m_in.size() - p);
    AdviseLargePages(m_text.data(), m_text.capacity() * qsizetype(sizeof(QChar)));
    const qsizetype n = m_in.size();
    while (m_pos < n) {
        const char c = m_in[m_pos];
        if (c == '{') {
            OpenGroup();
            ++m_pos;
        } else if (c == '}') {
            CloseGroup();
            ++m_pos;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= n)
                break; // cut after a backslash
            const char d = m_in[m_pos];
            if (isLetter(d)) {
                const qsizetype start = m_pos;
                while (m_pos < n && isLetter(m_in[m_pos]))
                    ++m_pos;
                const qsizetype length = m_pos - start;
                bool negative = false;
                if (m_pos + 1 < n && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
                    negative = true;
                    ++m_pos;
                }
                long long value = 0;
                int digits = 0;
                while (m_pos < n && isDigit(m_in[m_pos])) {
                    if (digits < kMaxParameterDigits)
                        value = value * 10 + (m_in[m_pos] - '0');
                    ++digits;
                    ++m_pos;
                }
                if (digits > kMaxParameterDigits)
                    value = LLONG_MAX / 2; // far out of range: clamped below
                if (m_pos < n && m_in[m_pos] == ' ')
                    ++m_pos;
                if (negative)
                    value = -value;
                const int parameter =
                    static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
                FlushPending();
                // A word longer than any RTF word is damage: it is read whole
                // and means nothing.
                const QByteArrayView word =
                    length <= kMaxWordLength ? m_in.sliced(start, length) : QByteArrayView();
                m_wordStart = start - 1;
                ControlWord(word, digits > 0, parameter);
            } else if (d == '\'') {
                ++m_pos;
                int high = m_pos < n ? HexDigitValue(m_in[m_pos]) : -1;
                int low = m_pos + 1 < n ? HexDigitValue(m_in[m_pos + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    m_pos += 2;
                    m_star = false; // a character: \* marked no word
                    Escape(static_cast<unsigned char>(high << 4 | low));
                } else if (high >= 0) {
                    ++m_pos; // a damaged escape: its one digit goes with it
                }
            } else {
                // A symbol that stands for a word (a line end for \par) is
                // where that word starts, not the word read before it.
                m_wordStart = m_pos - 1;
                ++m_pos;
                FlushPending();
                ControlSymbol(d);
            }
        } else if (c == '\r' || c == '\n' || c == '\0') {
            ++m_pos;
        } else {
            qsizetype q = m_pos;
            while (q < n) {
                const char e = m_in[q];
                if (e == '{' || e == '}' || e == '\\' || e == '\r' || e == '\n' || e == '\0')
                    break;
                ++q;
            }
            // \* marks the word that follows it: text read in between (here,
            // as an escaped byte or as a symbol) ends it, or a word written
            // after that text (a skip the writer says again at the end of a
            // kept font table, the text's own next word) would be taken for
            // a destination to skip when the saved report is read again.
            if (m_star && !std::all_of(m_in.begin() + m_pos, m_in.begin() + q,
                                       [](char e) { return e == ' ' || e == '\t'; }))
                m_star = false;
            TextBytes(m_in.sliced(m_pos, q - m_pos));
            m_pos = q;
        }
    }
    FlushPending();
    return Finish();
}

void Parser::OpenGroup() {
    // A brace past the deepest group is only counted: it ends nothing that
    // is being read, so that a kept group read here reads the same as its
    // copy written with that brace left out.
    if (static_cast<int>(m_groups.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    FlushPending();
    m_star = false;
    m_skip = 0;
    // The new group starts as a copy of the one around it, made in place.
    if (m_groups.empty())
        m_groups.emplace_back();
    else
        m_groups.push_back(m_groups.back());
    Group& g = m_groups.back();
    g.start = m_pos;
    g.ownsPicture = false;
    g.ownsObject = false;
    g.role = 0;
    g.keep = 0;
    g.shapePicture = -1;
}

void Parser::CloseGroup() {
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    FlushPending();
    m_star = false;
    m_skip = 0;
    if (m_groups.size() <= 1) {
        // The document's own group stays: text after a stray closing brace
        // still belongs to the document.
        return;
    }
    const Group g = m_groups.back();
    m_groups.pop_back();
    if (g.dest == Dest::FontTable && !m_fontName.trimmed().isEmpty())
        CommitFont();
    // A table whose group ends in another destination (a marked word it
    // does not know, a font's alternative) is not kept: the fonts written at
    // its end would be read in that destination and lost. Its fonts are
    // written as the writer's own.
    if (g.role == W_fonttbl && m_fontTable.isEmpty() && g.dest == Dest::FontTable)
        m_fontTable =
            withUnicodeSkip(SevenBitGroup(KeptRaw(g, m_pos + 1), Depth()), SkipAround(), true);
    if (g.role == W_list) {
        if (m_listId != 0) {
            if (!g.inResult)
                m_lists[m_listId] = m_listLevels;
            else if (g.object >= 0)
                m_resultLists.push_back({m_listId, false, m_listLevels, 0});
        }
        m_listId = 0;
        m_listLevels.clear();
    } else if (g.role == W_listoverride) {
        if (m_overrideNumber != 0) {
            if (!g.inResult)
                m_listOverrides[m_overrideNumber] = m_overrideList;
            else if (g.object >= 0)
                m_resultLists.push_back({m_overrideNumber, true, {}, m_overrideList});
        }
        m_overrideList = 0;
        m_overrideNumber = 0;
    }
    if (g.ownsPicture)
        EndPicture(g, m_pos + 1);
    if (g.ownsObject)
        EndObject(g, m_pos + 1);
    if (g.shapePicture >= 0)
        EndShapePicture(g, m_pos + 1);
    if (g.keep)
        EndKept(g, m_pos + 1);
}

// Past what may stand between a group's brace and its destination word:
// spaces and line ends, \* and zero bytes.
qsizetype Parser::PastGroupStart(qsizetype at, qsizetype end) const {
    while (at < end) {
        const char c = m_in[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0')
            ++at;
        else if (c == '\\' && at + 1 < end && m_in[at + 1] == '*')
            at += 2;
        else
            break;
    }
    return at;
}

bool Parser::StartsGroup(const Group& g) const {
    // Only a group that is the destination from its brace on is kept whole:
    // what came before the word in it was read already.
    if (g.start < 0 || g.start >= m_wordStart || m_in[g.start] != '{')
        return false;
    return PastGroupStart(g.start + 1, m_wordStart) == m_wordStart;
}

QByteArray Parser::KeptRaw(const Group& group, qsizetype end) const {
    // A group kept from its word on: what came before the word was read.
    if (m_in[group.start] != '{')
        return "{\\*" + m_in.sliced(group.start, end - group.start).toByteArray();
    // Spaces between the brace and the destination's word were read as
    // text of the document: in the group as well, they would be read twice.
    const qsizetype word = PastGroupStart(group.start + 1, end);
    QByteArray raw(1, '{');
    if (m_in.sliced(group.start + 1, word - group.start - 1).contains("\\*"))
        raw += "\\*";
    raw += m_in.sliced(word, end - word);
    return raw;
}

bool Parser::BeforeText() const {
    if (!m_items.empty() || !m_para.runs.empty())
        return false;
    // A row that ended without a cell leaves its table open and empty: a
    // table that holds nothing is dropped and written as nothing.
    return std::all_of(m_tables.begin(), m_tables.end(), [](const TableBuild& t) {
        return t.table.rows.empty() && t.row.cells.empty() && t.cell.items.empty();
    });
}

void Parser::KeepGroup(int kind, bool fromWord) {
    if (m_groups.size() < 2 || m_overflow > 0)
        return;
    Group& g = Top();
    const Group& parent = m_groups[m_groups.size() - 2];
    if (g.dest != Dest::Body || g.inResult || parent.dest != Dest::Body || parent.inResult)
        return;
    if (!StartsGroup(g)) {
        if (!fromWord)
            return;
        g.start = m_wordStart;
    }
    g.keep = kind == kPictureCopyGroup ? kPictureCopyGroup + 1 : 1;
}

void Parser::EndKept(const Group& group, qsizetype end) {
    const QByteArray raw = KeptRaw(group, end);
    if (group.keep == kPictureCopyGroup + 1 && m_shapePicture >= 0 && !m_para.runs.empty() &&
        m_para.runs.back().picture == m_shapePicture) {
        // The copy older readers show goes with the picture it copies.
        m_pictures[static_cast<std::size_t>(m_shapePicture)].group += raw;
        m_shapePicture = -1;
        return;
    }
    const int skip = SkipAround();
    if (BeforeText())
        m_header += withUnicodeSkip(SevenBitGroup(raw, Depth()), skip);
    else
        AppendKept(withUnicodeSkip(SevenBitGroup(raw, Depth()), skip));
}

void Parser::EndShapePicture(const Group& group, qsizetype end) {
    const int p = group.shapePicture;
    if (p >= static_cast<int>(m_pictures.size()) || m_para.runs.empty() ||
        m_para.runs.back().picture != p || m_in[group.start] != '{')
        return;
    // The picture is kept with the group that holds it, so that it goes
    // back as it came; an object's class in it reads as it did only where
    // as many characters are skipped after a Unicode one.
    m_pictures[static_cast<std::size_t>(p)].group =
        withUnicodeSkip(KeptRaw(group, end), SkipAround());
    m_pictures[static_cast<std::size_t>(p)].depth = Depth();
    // Kept with its group, the picture is written in the format around the
    // group: the words in the group before the picture read otherwise when
    // they name fonts of a table that is not kept.
    m_para.runs.back().format = InternChar(Top().chr);
    m_shapePicture = p;
}

void Parser::AppendKept(const QByteArray& group) {
    if (m_kept.size() >= kMaxKept)
        return;
    m_kept.push_back(group);
    PRun run;
    run.format = InternChar(Top().chr);
    run.kept = static_cast<int>(m_kept.size()) - 1;
    m_para.runs.push_back(run);
    m_shapePicture = -1;
}

bool Parser::SkipFallback() {
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

void Parser::SetDestination(Dest dest) {
    Top().dest = dest;
}

void Parser::ControlWord(QByteArrayView word, bool hasParameter, int parameter) {
    if (m_groups.empty())
        return;
    const WordEntry* entry = word.isEmpty() ? nullptr : findWord(word);
    const bool star = m_star;
    m_star = false;
    if (entry && entry->id == W_bin) {
        Binary(hasParameter ? parameter : 0);
        return;
    }
    if (SkipFallback())
        return;
    if (Top().dest == Dest::Skip)
        return;
    if (!entry) {
        if (star) {
            KeepGroup(kKeptGroup);
            SetDestination(Dest::Skip);
        }
        return;
    }
    const int id = entry->id;
    if (star) {
        switch (id) {
        case W_pn:
        case W_fldinst:
        // Some word processors mark a field's result too: it is what the
        // field shows, and a reader that knows the word reads it.
        case W_fldrslt:
        case W_listtable:
        case W_listoverridetable:
        case W_shppict:
        case W_objclass:
        case W_objdata:
        case W_skip:
        case W_fname:
        case W_nesttableprops:
            break;
        default:
            KeepGroup(kKeptGroup);
            SetDestination(Dest::Skip);
            return;
        }
    }
    Words(id, entry->value, hasParameter, hasParameter ? parameter : 0);
}

void Parser::Binary(int count) {
    const qsizetype available = m_in.size() - m_pos;
    const qsizetype take = std::clamp<qsizetype>(count, 0, available);
    if (!m_groups.empty() && Top().dest == Dest::Picture && Top().picture >= 0) {
        QByteArray& data = m_pictures[static_cast<std::size_t>(Top().picture)].data.data;
        const qsizetype room = kMaxBinaryBytes - data.size();
        if (room > 0)
            data.append(m_in.sliced(m_pos, std::min(take, room)));
    }
    m_pos += take;
}

void Parser::ControlSymbol(char symbol) {
    if (m_groups.empty())
        return;
    if (symbol == '*') {
        m_star = true;
        return;
    }
    if (symbol == '\r' || symbol == '\n') {
        ControlWord("par", false, 0);
        return;
    }
    // A backslash before a zero byte or an 8-bit byte stands for nothing,
    // as the writer of kept groups drops it: it is no character in place of
    // a Unicode one either, or a kept font's name would lose a letter.
    if (symbol == '\0' || static_cast<unsigned char>(symbol) >= 0x80)
        return;
    // Any other symbol comes between \* and the word it would mark.
    m_star = false;
    if (SkipFallback())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        Character(QChar(symbol));
        break;
    case '~':
        Character(QChar(0x00A0));
        break;
    case '-':
        Character(QChar(0x00AD));
        break;
    case '_':
        Character(QChar(0x2011));
        break;
    case '\t':
        Characters(QStringLiteral("\t"));
        break;
    default:
        break;
    }
}

int Parser::CodePage() {
    const Group& g = Top();
    if (g.dest == Dest::FontTable || g.dest == Dest::FontAlternative) {
        if (m_fontCodePage > 0)
            return m_fontCodePage;
        // A symbol font's name is letters, not its symbols.
        const int cp = Langs::CodePageFromCharSet(m_fontCharSet);
        return cp > 0 ? cp : m_ansiCodePage;
    }
    // An object's class name names a kind of object: letters in the
    // report's code page whatever font is around it, the one a font table
    // after it could not change once the object is written before its text.
    if (g.dest == Dest::ObjectClass)
        return m_ansiCodePage;
    // A colour table's semicolons end its colours whatever the default font:
    // read as a symbol font's glyphs, a table written after the font table
    // lost every colour.
    if (g.dest == Dest::ColorTable)
        return m_ansiCodePage;
    // Text in a font the table does not name is in the default font, as it
    // is shown and written.
    auto it = m_fonts.find(g.chr.font >= 0 ? g.chr.font : m_defaultFont);
    if (it == m_fonts.end())
        it = m_fonts.find(m_defaultFont);
    if (it != m_fonts.end() && it->second.codePage != -1) {
        // A field's instruction is letters in a symbol font too: its
        // address is no glyphs, and it is written so.
        if (g.dest == Dest::FieldInstruction && it->second.codePage == kSymbolCodePage)
            return m_ansiCodePage;
        return it->second.codePage;
    }
    return m_ansiCodePage;
}

void Parser::Escape(unsigned char byte) {
    if (m_groups.empty() || Top().dest == Dest::Skip || Top().dest == Dest::Picture)
        return;
    if (SkipFallback())
        return;
    const int cp = CodePage();
    if (singleByte(cp)) {
        FlushPending();
        Character(cp == kSymbolCodePage ? symbolChar(byte) : codepage::toChar(byte, cp));
        return;
    }
    if (!m_pending.isEmpty() && m_pendingCodePage != cp)
        FlushPending();
    m_pendingCodePage = cp;
    m_pending.append(static_cast<char>(byte));
}

void Parser::TextBytes(QByteArrayView bytes) {
    if (m_groups.empty())
        return;
    const Dest dest = Top().dest;
    if (dest == Dest::Skip)
        return;
    if (dest == Dest::Picture) {
        if (Top().picture < 0)
            return;
        PPicture& pic = m_pictures[static_cast<std::size_t>(Top().picture)];
        QByteArray& data = pic.data.data;
        for (const char c : bytes) {
            const int v = HexDigitValue(c);
            if (v < 0)
                continue;
            if (pic.nibble < 0) {
                pic.nibble = v;
            } else {
                if (data.size() < kMaxBinaryBytes)
                    data.append(static_cast<char>(pic.nibble << 4 | v));
                pic.nibble = -1;
            }
        }
        return;
    }
    // The characters standing in for a Unicode one are passed over here as
    // well, where text means nothing, as an escaped one is: left for later,
    // they would take letters of the next destination's text.
    qsizetype i = 0;
    while (m_skip > 0 && i < bytes.size()) {
        --m_skip;
        ++i;
    }
    if (dest == Dest::Object || dest == Dest::ListTable || dest == Dest::ListOverrideTable ||
        dest == Dest::Numbering)
        return;
    QByteArrayView rest = bytes.sliced(i);
    if (rest.isEmpty())
        return;
    // A semicolon in a font table ends a font: the next font's name is read
    // in its own code page, as it is when its letters come one at a time.
    if (dest == Dest::FontTable) {
        const qsizetype end = rest.indexOf(';');
        if (end >= 0 && end + 1 < rest.size()) {
            TextBytes(rest.first(end + 1));
            TextBytes(rest.sliced(end + 1));
            return;
        }
    }
    const int cp = CodePage();
    if (singleByte(cp)) {
        FlushPending();
        // Letters, digits and punctuation read the same in every code page
        // but a symbol font's: the body's text takes them as they are, with
        // no string made for each piece of it.
        if (cp != kSymbolCodePage && dest == Dest::Body && !Top().inResult &&
            std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
            AppendAscii(rest);
            return;
        }
        if (cp == kSymbolCodePage) {
            QString text;
            for (const char c : rest)
                text += static_cast<unsigned char>(c) < 0x20
                            ? QChar(c)
                            : symbolChar(static_cast<unsigned char>(c));
            Characters(text);
        } else {
            Characters(codepage::decode(rest, cp));
        }
        return;
    }
    if (!m_pending.isEmpty() && m_pendingCodePage != cp)
        FlushPending();
    m_pendingCodePage = cp;
    m_pending.append(rest);
}

void Parser::FlushPending() {
    if (m_pending.isEmpty())
        return;
    const QString text = Langs::CharToWide(m_pending, m_pendingCodePage);
    m_pending.clear();
    Characters(text);
}

void Parser::Character(QChar c) {
    // Escaped letters come one at a time: they go straight into the text.
    if (!m_groups.empty() && Top().dest == Dest::Body && !Top().inResult && !isStructure(c)) {
        AppendToRun(QStringView(&c, 1));
        return;
    }
    Characters(QStringView(&c, 1));
}

void Parser::Characters(QStringView text) {
    if (m_groups.empty() || text.isEmpty())
        return;
    Group& g = Top();
    switch (g.dest) {
    case Dest::Body:
        if (!g.inResult)
            AppendText(text);
        break;
    // A control character is no part of a font's name, nor is a character
    // the document keeps for its own structure (an object's mark): no
    // writer of names could give them back.
    case Dest::FontTable:
        for (const QChar c : text) {
            if (c == u';')
                CommitFont();
            else if (inFontName(c) && m_fontName.size() < kMaxFontName)
                m_fontName += c;
        }
        break;
    case Dest::FontAlternative:
        for (const QChar c : text) {
            if (c != u';' && inFontName(c) && m_fontAlternative.size() < kMaxFontName)
                m_fontAlternative += c;
        }
        break;
    case Dest::ColorTable:
        for (const QChar c : text) {
            if (c == u';')
                CommitColor();
        }
        break;
    // An instruction and a class name end at their longest, whatever
    // pieces their text comes in: an escaped letter is a piece of its own.
    // A control character (the tab aside) or an object's mark is no part of
    // an instruction: no writer of text could give it back.
    case Dest::FieldInstruction:
        if (g.field >= 0) {
            QString& instruction = m_fields[static_cast<std::size_t>(g.field)];
            for (const QChar c : text) {
                if (instruction.size() >= 4096)
                    break;
                const char16_t u = c.unicode();
                if ((!isControl(u) || u == u'\t') && u != QChar::ObjectReplacementCharacter)
                    instruction += c;
            }
        }
        break;
    case Dest::ObjectClass:
        if (g.object >= 0) {
            QString& name = m_pictures[static_cast<std::size_t>(g.object)].objectClass;
            name += text.left(std::max<qsizetype>(0, 256 - name.size()));
        }
        break;
    case Dest::NumberingBefore:
    case Dest::NumberingAfter:
        if (g.numberingOwner >= 0 && g.numberingOwner < static_cast<int>(m_groups.size())) {
            ParaState& owner = m_groups[static_cast<std::size_t>(g.numberingOwner)].para;
            int& slot = g.dest == Dest::NumberingBefore ? owner.textBefore : owner.textAfter;
            // In a symbol font the parentheses and the period are the
            // letters' own: the number's font cannot change what follows it.
            const char16_t c = text[0].unicode();
            if (slot == 0)
                slot = c >= 0xF020 && c <= 0xF07E ? c - 0xF000 : c;
        }
        break;
    default:
        break;
    }
}

void Parser::CommitFont() {
    Font font;
    font.name = m_fontName.trimmed();
    if (m_fontCharSet == Langs::kSymbolCharset)
        font.codePage = kSymbolCodePage;
    else if (m_fontCodePage > 0)
        font.codePage = m_fontCodePage;
    else
        font.codePage = Langs::CodePageFromCharSet(m_fontCharSet);
    if (font.codePage == 0)
        font.codePage = -1;
    font.family = m_fontFamily;
    font.pitch = m_fontPitch;
    font.alternative = m_fontAlternative.trimmed();
    m_fonts[m_fontNumber] = font;
    ForgetFont();
}

void Parser::ForgetFont() {
    m_fontName.clear();
    m_fontCharSet = -1;
    m_fontCodePage = 0;
    m_fontFamily = 0;
    m_fontPitch = 0;
    m_fontAlternative.clear();
}

void Parser::CommitColor() {
    if (m_colors.size() >= 4096)
        return;
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.push_back(QColor()); // the automatic colour
    else
        m_colors.push_back(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                  std::clamp(m_blue, 0, 255)));
    m_red = m_green = m_blue = -1;
}

bool Parser::HeaderWordOpen() const {
    if (m_groups.empty() || !BeforeText())
        return false;
    const Group& g = m_groups.back();
    return g.dest == Dest::Body && !g.inResult && g.object < 0 && g.picture < 0;
}

bool Parser::CodePageOpen() const {
    // Also before the font table, whose names are read in the page.
    return !m_fontTableRead && HeaderWordOpen();
}

void Parser::StartPicture() {
    // Beyond the deepest group kept, groups are only counted: a picture or
    // object there has no group of its own to keep. A group is one picture
    // or one object: a picture's word in an object's own group is damage,
    // which the object, kept whole, keeps.
    if (m_overflow > 0 || Top().ownsPicture || Top().ownsObject)
        return;
    m_pictures.emplace_back();
    Group& g = Top();
    g.picture = static_cast<int>(m_pictures.size()) - 1;
    g.ownsPicture = true;
    // The group is kept from this word on: whatever came before it in the
    // group is no part of the picture.
    g.start = m_wordStart;
    g.dest = Dest::Picture;
}

void Parser::StartObject() {
    if (m_overflow > 0 || Top().ownsPicture || Top().ownsObject)
        return;
    m_pictures.emplace_back();
    m_pictures.back().isObject = true;
    Group& g = Top();
    // A skip the group said before this word is not in what is kept of it.
    m_pictures.back().skip = g.uc;
    m_pictures.back().resultLists = m_resultLists.size();
    g.object = static_cast<int>(m_pictures.size()) - 1;
    g.ownsObject = true;
    g.start = m_wordStart;
    g.dest = Dest::Object;
}

void Parser::EndPicture(const Group& group, qsizetype end) {
    PPicture& pic = m_pictures[static_cast<std::size_t>(group.picture)];
    pic.group = '{' + m_in.sliced(group.start, end - group.start).toByteArray();
    pic.depth = Depth();
    if (m_groups.empty())
        return;
    const Group& parent = Top();
    if (parent.inResult) {
        if (parent.object >= 0) {
            PPicture& object = m_pictures[static_cast<std::size_t>(parent.object)];
            if (object.display < 0)
                object.display = group.picture;
        }
        return;
    }
    if (parent.dest == Dest::Body || parent.dest == Dest::ShapePicture)
        AppendPicture(group.picture);
}

void Parser::EndObject(const Group& group, qsizetype end) {
    PPicture& object = m_pictures[static_cast<std::size_t>(group.object)];
    object.group = withUnicodeSkip('{' + m_in.sliced(group.start, end - group.start).toByteArray(),
                                   object.skip);
    object.depth = Depth();
    if (m_groups.empty())
        return;
    const Group& parent = Top();
    // The lists read in the object are written back with it: the
    // document's if it is, the object's around it if it is in that one's
    // result, or else none's.
    const auto lists = m_resultLists.begin() + static_cast<std::ptrdiff_t>(object.resultLists);
    if (!parent.inResult && (parent.dest == Dest::Body || parent.dest == Dest::ShapePicture)) {
        AppendPicture(group.object);
        for (auto it = lists; it != m_resultLists.end(); ++it) {
            if (it->override)
                m_listOverrides[it->id] = it->list;
            else
                m_lists[it->id] = std::move(it->levels);
        }
        m_resultLists.erase(lists, m_resultLists.end());
    } else if (!parent.inResult || parent.object < 0) {
        m_resultLists.erase(lists, m_resultLists.end());
    }
}

int Parser::InternChar(const CharState& state) {
    if (m_lastChar >= 0 && sameBytes(m_charStates[static_cast<std::size_t>(m_lastChar)], state))
        return m_lastChar;
    const auto last = m_charIndex.try_emplace(hashBytes(state), -1).first;
    for (int i = last->second; i >= 0; i = m_charBefore[static_cast<std::size_t>(i)]) {
        if (sameBytes(m_charStates[static_cast<std::size_t>(i)], state))
            return m_lastChar = i;
    }
    m_charStates.push_back(state);
    m_charBefore.push_back(last->second);
    m_lastChar = static_cast<int>(m_charStates.size()) - 1;
    last->second = m_lastChar;
    return m_lastChar;
}

int Parser::InternPara(const ParaState& state) {
    if (m_lastPara >= 0 && sameBytes(m_paraStates[static_cast<std::size_t>(m_lastPara)], state))
        return m_lastPara;
    for (int i = static_cast<int>(m_paraStates.size()) - 1; i >= 0 && i >= m_lastPara - 8; --i) {
        if (sameBytes(m_paraStates[static_cast<std::size_t>(i)], state))
            return m_lastPara = i;
    }
    m_paraStates.push_back(state);
    return m_lastPara = static_cast<int>(m_paraStates.size()) - 1;
}

void Parser::AppendText(QStringView text) {
    QString clean;
    QStringView use = text;
    for (const QChar c : text) {
        if (isStructure(c)) {
            clean.reserve(text.size());
            for (const QChar d : text) {
                if (d.unicode() == QChar::ParagraphSeparator)
                    clean += QChar(QChar::LineSeparator);
                else if (!isStructure(d))
                    clean += d;
            }
            use = clean;
            break;
        }
    }
    if (use.isEmpty())
        return;
    AppendToRun(use);
}

// Text in the current character state goes on the last run, or on a new one
// where the last run is a picture, a kept group or in another state.
void Parser::AppendToRun(QStringView text) {
    RunForText().length += text.size();
    m_text += text;
}

void Parser::AppendAscii(QByteArrayView text) {
    RunForText().length += text.size();
    m_text += QLatin1StringView(text);
}

PRun& Parser::RunForText() {
    // Text after a picture: no copy of that picture for older readers follows.
    m_shapePicture = -1;
    const int chr = InternChar(Top().chr);
    if (m_para.runs.empty() || m_para.runs.back().picture >= 0 || m_para.runs.back().kept >= 0 ||
        m_para.runs.back().format != chr) {
        PRun run;
        run.start = m_text.size();
        run.format = chr;
        m_para.runs.push_back(run);
    }
    // The runs of the body follow one another in the text: the last run
    // ends where the text does.
    return m_para.runs.back();
}

void Parser::AppendPicture(int picture) {
    PRun run;
    run.format = InternChar(Top().chr);
    run.picture = picture;
    m_para.runs.push_back(run);
    m_shapePicture = -1;
}

void Parser::FinishParagraph() {
    m_para.para = InternPara(Top().para);
    // A field's result is the text in it: the mark that ends a paragraph
    // there is no part of a link, and is written after the field closes.
    CharState mark = Top().chr;
    mark.field = -1;
    m_para.mark = InternChar(mark);
}

void Parser::EndParagraph() {
    m_shapePicture = -1;
    FinishParagraph();
    const int depth = TableDepth(Top().para);
    CloseTables(depth);
    PItem item;
    item.paragraph = std::move(m_para);
    if (depth > 0) {
        OpenTables(depth);
        m_tables.back().cell.items.push_back(std::move(item));
    } else {
        m_items.push_back(std::move(item));
    }
    m_para = PPara();
}

int Parser::TableDepth(const ParaState& p) const {
    return p.itap >= 0 ? p.itap : (p.inTable ? 1 : 0);
}

RowDefinition& Parser::RowDefinitionHere() {
    // A nested table's row is defined after its cells, in a group of its
    // own; the outermost table's rows anywhere.
    const Group& g = Top();
    const int depth = g.nestedRow ? std::max(2, TableDepth(g.para)) : 1;
    return m_rowDefinitions[depth];
}

void Parser::EndCell(int depth) {
    FinishParagraph();
    CloseTables(depth);
    OpenTables(depth);
    TableBuild& t = m_tables.back();
    PItem item;
    item.paragraph = std::move(m_para);
    t.cell.items.push_back(std::move(item));
    m_para = PPara();
    t.row.cells.push_back(std::move(t.cell));
    t.cell = PCell();
}

void Parser::EndRow(int depth) {
    CloseTables(depth);
    OpenTables(depth);
    TableBuild& t = m_tables.back();
    if (!m_para.runs.empty()) {
        FinishParagraph();
        PItem item;
        item.paragraph = std::move(m_para);
        t.cell.items.push_back(std::move(item));
        m_para = PPara();
    }
    if (!t.cell.items.empty()) {
        t.row.cells.push_back(std::move(t.cell));
        t.cell = PCell();
    }
    const RowDefinition& d = m_rowDefinitions[depth];
    t.row.edges = d.edges;
    if (t.table.rows.empty()) {
        t.table.borders = d.borders;
        t.table.gap = d.gap;
        t.table.left = d.left;
    }
    if (!t.row.cells.empty())
        t.table.rows.push_back(std::move(t.row));
    t.row = PRow();
}

void Parser::OpenTables(int depth) {
    while (static_cast<int>(m_tables.size()) < depth)
        m_tables.emplace_back();
}

void Parser::CloseTables(int depth) {
    while (static_cast<int>(m_tables.size()) > depth) {
        TableBuild t = std::move(m_tables.back());
        m_tables.pop_back();
        if (!t.cell.items.empty())
            t.row.cells.push_back(std::move(t.cell));
        if (!t.row.cells.empty()) {
            t.row.edges = m_rowDefinitions[m_tables.size() + 1].edges;
            t.table.rows.push_back(std::move(t.row));
        }
        if (t.table.rows.empty())
            continue;
        // A row of fewer cells than the table's has empty ones at its end,
        // as the table shows them, and a cell ends with a paragraph, as the
        // text engine has one after a table in a cell.
        std::size_t columns = 0;
        for (const PRow& r : t.table.rows)
            columns = std::max(columns, r.cells.size());
        PItem empty;
        empty.paragraph.para = InternPara(ParaState());
        empty.paragraph.mark = InternChar(CharState());
        for (PRow& r : t.table.rows) {
            while (r.cells.size() < columns)
                r.cells.emplace_back();
            for (PCell& cell : r.cells) {
                if (cell.items.empty() || cell.items.back().isTable)
                    cell.items.push_back(empty);
            }
        }
        PItem item;
        item.isTable = true;
        item.table = std::move(t.table);
        // A nested table stands in the cell of the table around it.
        if (m_tables.empty())
            m_items.push_back(std::move(item));
        else
            m_tables.back().cell.items.push_back(std::move(item));
    }
}

Content Parser::Finish() {
    // Groups the input left open end with it: a picture or object cut off
    // is kept as far as it came.
    m_pos = m_in.size() - 1;
    m_overflow = 0;
    if (m_groups.size() > 1) {
        // The last paragraph ends as formatted where the input stopped.
        const Group innermost = m_groups.back();
        while (m_groups.size() > 1)
            CloseGroup();
        m_groups.front().para = innermost.para;
        m_groups.front().chr = innermost.chr;
        m_groups.front().dest = Dest::Body;
    }
    // The input may end inside groups and inside a paragraph: what was read
    // is kept.
    if (m_groups.empty())
        m_groups.emplace_back();
    const bool lastEmpty = m_para.runs.empty();
    const int depth = TableDepth(Top().para);
    if (depth > 0 || (!m_tables.empty() && lastEmpty)) {
        if (!lastEmpty) {
            FinishParagraph();
            CloseTables(depth);
            OpenTables(depth);
            PItem item;
            item.paragraph = std::move(m_para);
            m_tables.back().cell.items.push_back(std::move(item));
        }
        m_para = PPara();
        CloseTables(0);
        // A document is never without a paragraph: one whose only row was
        // never made still has the paragraph a reader of it gets back.
        if (!m_options.wholeDocument || m_items.empty()) {
            FinishParagraph();
            PItem item;
            item.paragraph = std::move(m_para);
            m_items.push_back(std::move(item));
        }
    } else {
        CloseTables(0);
        if (!(m_options.wholeDocument && lastEmpty && !m_items.empty())) {
            FinishParagraph();
            PItem item;
            item.paragraph = std::move(m_para);
            m_items.push_back(std::move(item));
        }
    }
    m_para = PPara();
    return BuildContent();
}

} // namespace rtf::detail
