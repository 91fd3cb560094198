#pragma once

#include "print/richtext/RichPictures.h"
#include "print/richtext/RichTextFormat.h"
#include "print/richtext/RtfReader.h"

#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <unordered_map>
#include <vector>

// The state machine under rtf::Read. Its states are plain structures of
// ints, so that a group costs one copy and equal states are found by their
// bytes; they become Qt formats once, when the whole input has been read.
namespace rtf::detail {

constexpr int kMaxListLevels = 9;
constexpr int kMaxListOverride = 32767;
constexpr qsizetype kMaxFontName = 256;
constexpr int kMaxTableDepth = 16;
constexpr std::size_t kMaxKept = 100000;

struct CharState {
    int font = -1; // RTF font number; -1: the default font
    int halfPoints = 24;
    int bold = 0;
    int italic = 0;
    int strike = 0;
    int underline = 0;  // TUnderlineType
    int foreground = 0; // colour table index; 0: automatic
    int background = 0; // colour table index; 0: none
    int language = 0;
    int vertical = 0; // TIndexKind
    int offset = 0;   // half points, up
    int expand = 0;   // twips
    int kerning = 0;  // half points
    int animation = 0;
    int allCaps = 0;
    int smallCaps = 0;
    int hidden = 0;
    int outline = 0;
    int shadow = 0;
    int emboss = 0;
    int imprint = 0;
    int protect = 0;
    int field = -1; // index of the field whose result this is
};

struct ParaState {
    int alignment = 0; // TAlignmentQorv
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sb = 0;
    int sa = 0;
    int sl = 0;
    int slmult = 0;
    int keep = 0;
    int keepNext = 0;
    int pageBreakBefore = 0;
    int noLineNumber = 0;
    int noWidowControl = 0;
    int noHyphen = 0;
    int sideBySide = 0;
    int inTable = 0;
    int itap = -1; // the depth of tables the paragraph is in; -1: by inTable
    int tabCount = 0;
    int tabs[richtext::kMaxTabs] = {};
    int tabAlignment = 0; // for the next tab stop
    int tabLeader = 0;
    int borderLocations = 0;
    int borderStyle = 0;
    int borderColor = 0; // colour table index
    int borderWidth = 0;
    int borderSpace = 0;
    int shadingWeight = 0;
    int shadingStyle = 0;
    int shadingColor = 0; // colour table indexes
    int shadingBack = 0;
    int numbering = 0; // TNumberingStyleQorv from \pn
    int numberingStart = 0;
    int numberingTab = 0;
    int textBefore = 0; // \pntxtb and \pntxta, the first character
    int textAfter = 0;
    int listOverride = 0;
    int listLevel = 0;
};

enum class Dest {
    Body,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    Object,
    ObjectClass,
    ObjectResult,
    FieldInstruction,
    ShapePicture,
    Numbering,
    NumberingBefore,
    NumberingAfter,
    ListTable,
    ListOverrideTable,
    FontAlternative,
};

struct Group {
    Dest dest = Dest::Body;
    CharState chr;
    ParaState para;
    int uc = 1;
    qsizetype start = 0; // offset of the group's brace
    int field = -1;      // the field this group belongs to
    int picture = -1;    // the picture this group (or an ancestor) reads
    int object = -1;     // the object this group (or an ancestor) reads
    bool ownsPicture = false;
    bool ownsObject = false;
    int numberingOwner = -1; // the group a \pn group writes into
    bool inResult = false;   // inside an object's result
    int role = 0;            // a list, list level or list override group
    int keep = 0;            // a group kept as it came (KeepGroup)
    bool nestedRow = false;  // a nested table's row definition (\nesttableprops)
    int shapePicture = -1;   // a \shppict group: the first picture it may hold
};

// The groups open at the reader's place, the outermost first. A group is a
// few hundred bytes and reports nest a handful of groups deep: the first
// groups are held in the stack itself, so that reading a report takes no
// memory for them, and only deeper ones go to the heap.
class GroupStack {
public:
    static constexpr std::size_t kHeld = 16;

    GroupStack() = default;
    // It points into itself.
    GroupStack(const GroupStack&) = delete;
    GroupStack& operator=(const GroupStack&) = delete;

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    Group& operator[](std::size_t i) { return i < kHeld ? m_held[i] : m_deeper[i - kHeld]; }
    const Group& operator[](std::size_t i) const {
        return i < kHeld ? m_held[i] : m_deeper[i - kHeld];
    }
    Group& front() { return m_held[0]; }
    // The innermost group, asked for at almost every token: found without a
    // test of where it is held.
    Group& back() { return *m_top; }
    const Group& back() const { return *m_top; }
    // The group may be one of the stack's own.
    void push_back(const Group& group) {
        if (m_size < kHeld) {
            m_held[m_size] = group;
            m_top = &m_held[m_size];
        } else {
            // A report that nests deeper than the held groups often nests
            // much deeper (damaged, or made to hurt): room for as many
            // again at once, not one more group at each step.
            if (m_deeper.empty())
                m_deeper.reserve(kHeld);
            m_deeper.push_back(group);
            m_top = &m_deeper.back();
        }
        ++m_size;
    }
    void emplace_back() { push_back(Group()); }
    void pop_back() {
        --m_size;
        if (m_size >= kHeld)
            m_deeper.pop_back();
        m_top = m_size == 0 ? nullptr : &(*this)[m_size - 1];
    }

private:
    Group m_held[kHeld];
    std::vector<Group> m_deeper;
    std::size_t m_size = 0;
    Group* m_top = nullptr;
};

// A run as the content has it: its format is the index of its character
// state (the content's formats are made from the states in their order),
// its text a piece of the parser's text.
using PRun = Run;

struct PPara {
    std::vector<PRun> runs;
    int para = 0;
    int mark = 0;
    bool pageBreak = false;
};

struct PItem;

struct PCell {
    std::vector<PItem> items; // paragraphs and tables
};

struct PRow {
    std::vector<PCell> cells;
    QList<int> edges;
};

struct PTable {
    std::vector<PRow> rows;
    bool borders = false;
    int gap = 0;
    int left = 0;
};

struct PItem {
    bool isTable = false;
    PPara paragraph;
    PTable table;
};

// A table being read.
struct TableBuild {
    PTable table;
    PRow row;
    PCell cell;
};

// A row definition as read (\trowd … \cellx).
struct RowDefinition {
    QList<int> edges;
    bool borders = false;
    int gap = 0;
    int left = 0;
};

struct PPicture {
    richpictures::PictureData data;
    int nibble = -1;  // a pending high hex digit
    QByteArray group; // the RTF group as it came
    bool isObject = false;
    QString objectClass;
    int display = -1; // an object's result picture
    int depth = 1;    // the level of groups the group opens in the input
    // How many characters are skipped after a Unicode one where the group
    // as kept begins (an object's is kept from its word on).
    int skip = 1;
    // An object's: where the lists read in it begin in m_resultLists.
    std::size_t resultLists = 0;
};

struct Font {
    QString name;
    int codePage = -1;   // -1: the document's; -2: symbol
    int family = 0;      // W_fnil, W_froman…; 0: none named
    int pitch = 0;       // \fprq
    QString alternative; // \*\fname or \falt
};

struct ListLevel {
    int nfc = 0;
    int start = 1;
};

class Parser {
public:
    Parser(QByteArrayView input, const ReadOptions& options);
    Content Run();

private:
    // Tokens.
    void OpenGroup();
    void CloseGroup();
    void ControlWord(QByteArrayView word, bool hasParameter, int parameter);
    void ControlSymbol(char symbol);
    void Escape(unsigned char byte);
    void TextBytes(QByteArrayView bytes);
    void Characters(QStringView text);
    void Character(QChar c);
    void FlushPending();
    bool SkipFallback();

    // Destinations.
    Group& Top() { return m_groups.back(); }
    // How many characters the group a kept group closed into skips after a
    // Unicode one (the report's default, 1, outside every group).
    int SkipAround() const { return m_groups.empty() ? 1 : m_groups.back().uc; }
    void SetDestination(Dest dest);
    void StartPicture();
    void StartObject();
    void EndPicture(const Group& group, qsizetype end);
    void EndObject(const Group& group, qsizetype end);
    void CommitFont();
    // What was read of a font so far is dropped.
    void ForgetFont();
    // fromWord: a group with text before its word is kept from the word on.
    void KeepGroup(int kind, bool fromWord = false);
    void EndKept(const Group& group, qsizetype end);
    void EndShapePicture(const Group& group, qsizetype end);
    void AppendKept(const QByteArray& group);
    // The group from its brace to the end, as it is kept.
    QByteArray KeptRaw(const Group& group, qsizetype end) const;
    // The level of groups of the group that has just closed.
    int Depth() const { return static_cast<int>(m_groups.size()) + 1; }
    qsizetype PastGroupStart(qsizetype at, qsizetype end) const;
    bool BeforeText() const;
    bool StartsGroup(const Group& g) const;
    // Whether a word of the document's header (its default font, its code
    // page) said now is the document's: before its text, in its own text
    // and not in an object, a picture or a result, which go back as they
    // came and would be read otherwise under it.
    bool HeaderWordOpen() const;
    bool CodePageOpen() const;
    void CommitColor();
    int CodePage();

    // Paragraphs and tables.
    void AppendText(QStringView text);
    // Adds to the paragraph's last run when that has the current character
    // format, else to a new run that has it.
    void AppendToRun(QStringView text);
    // The same for text of printable ASCII, which is its own characters.
    void AppendAscii(QByteArrayView text);
    // The run text in the current character format goes on.
    PRun& RunForText();
    void AppendPicture(int picture);
    void FinishParagraph();
    void EndParagraph();
    void EndCell(int depth);
    void EndRow(int depth);
    void OpenTables(int depth);
    void CloseTables(int depth);
    int TableDepth(const ParaState& p) const;
    RowDefinition& RowDefinitionHere();
    int InternChar(const CharState& state);
    int InternPara(const ParaState& state);
    void Words(int id, int value, bool hasParameter, int parameter);
    void ListWord(int id, int parameter);
    void NumberingWord(int id, int parameter);
    void ParagraphWord(int id, int value, bool hasParameter, int parameter);
    void CharacterWord(int id, int value, bool hasParameter, int parameter);
    void Binary(int count);

    // The result.
    Content Finish();
    Content BuildContent();
    QTextCharFormat CharFormat(const CharState& state) const;
    QTextBlockFormat BlockFormat(const ParaState& state) const;
    TNumberingStyleQorv Numbering(const ParaState& state, int* start) const;
    Paragraph MakeParagraph(const PPara& p, Content& content) const;
    QColor ColorAt(int index) const;

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    qsizetype m_wordStart = 0; // the backslash of the word being read
    ReadOptions m_options;

    GroupStack m_groups;
    int m_overflow = 0; // braces opened beyond kMaxDepth
    bool m_star = false;
    int m_skip = 0; // fallback characters still to skip after \u

    QByteArray m_pending;
    int m_pendingCodePage = 0;

    int m_ansiCodePage;
    int m_defaultFont = 0;
    int m_defaultLanguage = 0;
    std::map<int, Font> m_fonts;
    std::map<int, QStringList> m_fontFamilies; // the families each font is shown in
    int m_fontNumber = 0;
    int m_fontCharSet = -1;
    int m_fontCodePage = 0;
    QString m_fontName;
    int m_fontFamily = 0;
    int m_fontPitch = 0;
    QString m_fontAlternative;
    QByteArray m_fontTable;
    bool m_fontTableRead = false;
    bool m_hasColors = false;
    QByteArray m_header;
    std::vector<QByteArray> m_kept;
    int m_shapePicture = -1; // a picture a copy for older readers may follow
    std::vector<QColor> m_colors;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    std::map<int, std::vector<ListLevel>> m_lists;
    std::map<int, int> m_listOverrides;
    int m_listId = 0;
    std::vector<ListLevel> m_listLevels;
    int m_overrideList = 0;
    int m_overrideNumber = 0;
    // Lists read in objects' results, in reading order: they are written
    // back only inside their object, and are the document's once it is.
    // An object's are those read since it began.
    struct ResultList {
        int id = 0; // a list's id, or an override's number
        bool override = false;
        std::vector<ListLevel> levels;
        int list = 0; // the list an override numbers by
    };
    std::vector<ResultList> m_resultLists;

    std::vector<QString> m_fields;
    std::vector<PPicture> m_pictures;

    std::vector<CharState> m_charStates;
    std::vector<ParaState> m_paraStates;
    // The states of one hash: the last one interned, and from each the one
    // interned before it (-1: none) in m_charBefore, beside m_charStates.
    std::unordered_map<std::size_t, int> m_charIndex;
    std::vector<int> m_charBefore;
    int m_lastChar = -1;
    int m_lastPara = -1;

    std::vector<PItem> m_items;
    PPara m_para;
    QString m_text; // of every run of the body, one after another
    // The tables open at the text's place, the outermost first.
    std::vector<TableBuild> m_tables;
    // What the last row definition said, for each depth of tables.
    RowDefinition m_rowDefinitions[kMaxTableDepth + 1];
    bool m_cellBorder = false; // \brdr words describe a cell, not a paragraph
    int m_borderSide = -1;
};

} // namespace rtf::detail
