#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class MeasurementDocument;
class TStringList;

// The data view shows a document as a read-only tree of translated rows. The
// rows are built here without any window, from the document and the message
// table; a thin filler puts them into the tree widget (DataViewFiller.h).

// DataNodeTag, the number every row of the data view carries: bits 0-7 the
// styled length (how many leading characters of the text are underlined
// when descriptions are underlined; 255 = the whole text, for captions),
// bits 8-15 zero, bits 16-31 the document line of an editable row (0 = not
// editable). Readers of the tag take the line as a signed 16-bit number, so
// a line above 32767 is never packed into it: the full line travels beside
// the tag instead (ViewRow::documentLine), together with its key.
constexpr int kCaptionStyle = 255;
constexpr int kMaxTaggedLine = 0x7FFF;
quint32 MakeDataNodeTag(int styledLength, int documentLine);
int TagStyledLength(quint32 tag);
int TagDocumentLine(quint32 tag);

// The styled length of a row whose label is `label`: the label's length made
// even upward, so that after an odd-length label the colon is styled too.
int StyledLength(const QString& label);

// The part of a row's text to underline and the rest drawn after it.
struct StyledText {
    QString styled;
    QString rest;
};
StyledText SplitStyledText(const QString& text, int styledLength);

enum class ViewExpand { Collapsed, All, OneLevel };

struct ViewRow {
    QString text;
    int styledLength = 0;
    // Editable rows: the index of the row's key line in the whole document
    // and that line's key; 0 and "" on every other row.
    int documentLine = 0;
    QString documentKey;
    ViewExpand expand = ViewExpand::Collapsed;
    std::vector<ViewRow> children;

    quint32 tag() const { return MakeDataNodeTag(styledLength, documentLine); }
};

// Which node of the left tree a document hangs on; each shows other sections.
enum class ViewNodeKind { DeviceRoot, DeviceEntry, Document };
QStringList ShownSections(ViewNodeKind kind);

// The caption row of one section with every row under it, or nothing for a
// section that is missing or empty.
std::vector<ViewRow> BuildSectionRows(const QString& section, const MeasurementDocument& document,
                                      const TStringList& messages);
