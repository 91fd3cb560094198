#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

class QTextDocument;

namespace rtf {

// A font of a report's font table.
struct KeptFont {
    int number = 0;
    QString name;
    int codePage = -1; // of its 8-bit text; -1: the document's, -2: a symbol font
    // The family its text is shown in where that is not its name (the
    // second of the text's font families): empty when it is.
    QString shown;
    bool operator==(const KeptFont&) const = default;
};

// What a report read from RTF holds that the document keeps only to write
// it back as it came: its font and colour tables (their numbers are what
// kept groups and lists refer to) and the groups before its text that the
// editor cannot show (style sheet, list tables, information, page headers
// and footers…). Groups it cannot show inside the text are kept in the text
// itself (KeptGroupObject).
struct Keeps {
    int codePage = 0;     // of the report's 8-bit text (\ansicpg); 0: none read
    QByteArray fontTable; // the whole \fonttbl group, 7-bit; empty: none
    std::vector<KeptFont> fonts;
    int defaultFont = 0;
    bool hasColors = false;
    std::vector<QColor> colors; // an invalid colour: the automatic one
    QByteArray header;          // groups, 7-bit, in their order
    bool operator==(const Keeps&) const = default;
};

// The document's own, kept with its root frame: a document that is cleared
// or loaded from plain text keeps nothing.
Keeps KeepsOf(const QTextDocument& document);
void SetKeeps(QTextDocument& document, const Keeps& keeps);

} // namespace rtf
