#pragma once

#include "print/richtext/RichTextFormat.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <ostream>

class TCustomRichEditQorv;

// What the tests read back of a rich-text document, in the words the
// corpus expectations use.
namespace probe {

// The paragraphs' texts in document order, table cells included; a line
// break shows as \v, a picture as U+FFFC.
QStringList paragraphs(const QTextDocument& doc);

// The character format at a document position.
QTextCharFormat charFormatAt(const QTextDocument& doc, int position);

// One attribute of characters or paragraphs as the expectations spell it:
// "bold" gives "1" or "0", "size" "9.5", "color" "#ff0000" or "auto",
// "align" "center", "tabs" "720,1440r", and so on. Empty for an unknown key.
QString charValue(const QTextDocument& doc, const QTextCharFormat& f, const QString& key);
QString paraValue(const QTextBlock& block, const QString& key);

// Every attribute of every paragraph and run, one line each, to compare
// two documents whole.
QStringList fingerprint(const QTextDocument& doc);

// The number of pictures (and objects), and of tables.
int pictureCount(const QTextDocument& doc);
int tableCount(const QTextDocument& doc);

// The position of the first occurrence of the text, or -1.
int find(const QTextDocument& doc, const QString& text);

// A control's text as its lines adapter loads and saves it (RTF unless the
// control's formats say otherwise).
QByteArray save(TCustomRichEditQorv& edit);
void load(TCustomRichEditQorv& edit, const QByteArray& bytes);

// Expectation text with escapes: \t, \v, \uXXXX, \\ and \".
QString unescape(const QString& text);

} // namespace probe
