#pragma once

#include "print/richtext/RichTextFormat.h"
#include "print/richtext/RtfKeeps.h"

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextImageFormat>
#include <QTextListFormat>

#include <optional>
#include <variant>
#include <vector>

class QTextCursor;

// Our own reader of RTF. It reads the whole input into the content below
// before anything touches a document, so that input it cannot take as RTF
// leaves the document as it was. It walks the input once without recursion,
// keeps at most kMaxDepth levels of groups (deeper braces are only counted),
// bounds control words, parameters and binary data, and drops no text it
// can read: damaged input loses at most the damaged control word.
namespace rtf {

constexpr int kMaxDepth = 256;
constexpr int kMaxWordLength = 32;
constexpr int kMaxParameterDigits = 10;
constexpr qsizetype kMaxBinaryBytes = 64 * 1024 * 1024;

struct ReadOptions {
    // The code page of 8-bit text the input names no code page for.
    int defaultCodePage = 1250;
    // Loading a whole document: the empty paragraph after the last
    // paragraph mark is the document's own last paragraph, not one more.
    bool wholeDocument = true;
    // The language of the document the content goes into: characters of
    // that language are stored as of the document's own language (0).
    int language = 0;
};

struct Picture {
    QImage image;            // what the document shows
    QTextImageFormat format; // size and what the writer needs; no name yet
};

// A run's text is a piece of the content's text, and its format one of
// the content's formats: a large report is not held as many small strings
// and copies of formats.
struct Run {
    qsizetype start = 0; // of the text, in Content::text
    qsizetype length = 0;
    int format = 0;   // index into Content::formats
    int picture = -1; // index into Content::pictures; the run has no text
    int kept = -1;    // index into Content::kept; the run has no text
};

struct Paragraph {
    QTextBlockFormat block;
    QTextCharFormat mark; // the format of the paragraph mark
    std::vector<Run> runs;
    TNumberingStyleQorv numbering = nsNone;
    // When numbered: a list format is made with a property of its own, and
    // most paragraphs are in no list.
    std::optional<QTextListFormat> list;
    int listKey = 0; // a list of the list table and its level; 0: none
};

struct Cell;

struct Row {
    std::vector<Cell> cells;
    QList<int> edges; // right edges of the cells, twips
};

struct Table {
    std::vector<Row> rows;
    bool borders = false;
    int gap = 0;  // half the space between cells, twips
    int left = 0; // twips
};

using Item = std::variant<Paragraph, Table>;

struct Cell {
    std::vector<Item> items; // paragraphs, and tables nested in the cell
};

struct Content {
    bool isRtf = false;
    std::vector<Item> items;
    QString text; // of every run, one after another
    std::vector<QTextCharFormat> formats;
    std::vector<Picture> pictures;
    std::vector<QByteArray> kept; // groups of the text the editor cannot show, 7-bit
    Keeps keeps;
};

// Never throws. isRtf is false, and nothing else is set, when the input
// does not begin (after blanks) with "{\rtf".
Content Read(QByteArrayView input, const ReadOptions& options = ReadOptions());

// Puts the content into the cursor's document at the cursor, replacing its
// selection, as one undo step. wholeDocument: the document is empty and the
// content becomes all of it, the first paragraph taking the first block.
void Insert(QTextCursor& cursor, const Content& content, bool wholeDocument);

// The text of the content with U+2029 between paragraphs, for tests and
// the fuzzer.
QString PlainText(const Content& content);

// The list format of a numbering style.
QTextListFormat listFormat(TNumberingStyleQorv style, TNumberingFollow follow);

} // namespace rtf
