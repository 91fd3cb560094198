#pragma once

#include "print/richtext/Langs.h"

#include <QByteArray>

class QTextDocument;

// Our own writer of RTF. What it writes is 7-bit text: characters of the
// document's code page as \'hh escapes, every other one as \uN with a
// question mark for readers that do not know \u. It never writes the bytes
// 00 or FF, which would cut a report kept as hex text.
namespace rtf {

struct WriteOptions {
    int codePage = 1250;
    Langs::TLanguage language = 1045;
    // Pictures and embedded objects are written; without them the text
    // stands alone.
    bool objects = true;
};

// The part of the document from position from up to position to (the
// document's character count for all of it, its last paragraph mark
// included).
QByteArray Write(const QTextDocument& document, int from, int to,
                 const WriteOptions& options = WriteOptions());

// All of the document.
QByteArray WriteDocument(const QTextDocument& document,
                         const WriteOptions& options = WriteOptions());

// A picture or object group as the reader keeps it, reduced to bytes 01 to
// 7F: 8-bit bytes become escapes, binary data hex digits, and a group the
// input cut off is closed. depth: the level of groups the group opens in
// the input; braces past kMaxDepth in it, which the reader only counts, are
// left out, so that it reads as it was read wherever it is written.
QByteArray SevenBitGroup(QByteArrayView group, int depth = 1);

} // namespace rtf
