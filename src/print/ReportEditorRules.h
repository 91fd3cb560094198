#pragma once

#include "print/PageDevice.h"
#include "print/richtext/RichTextFormat.h"

#include <QString>

// The report editor's rules, apart from its window.
namespace report {

// --- the font size edit -------------------------------------------------------

constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 1638;
// What a text that is no number counts as.
constexpr int kDefaultFontSize = 8;

// The edit's text as a size: a whole number, else 8.
int FontSizeOfText(const QString& text);

// What a text typed into the size edit does.
struct FontSizeInput {
    enum class Message { None, Minimum, Maximum };
    // Whether a size is given to the text (not for 0).
    bool apply = false;
    // The size, kept within 1 to 1638 (0 stays 0).
    int size = 0;
    Message message = Message::None;
    // The edit then shows the size, when its text differs.
    bool rewrite = false;
    bool downEnabled = false;
    bool upEnabled = false;
};
FontSizeInput FontSizeTyped(const QString& text);

// The spin buttons' states while the edit shows the size.
bool FontSizeDownEnabled(int size);
bool FontSizeUpEnabled(int size);

// A spin button (step +1 or -1) pressed on the edit's text: the text the
// edit then gets, or "" when it keeps its own (a sum of 0, or a size at its
// bound already).
QString FontSizeSpun(const QString& text, int step);

// The size the edit shows for the text's size in points: whole points,
// halves rounded up.
QString FontSizeShown(double points);

// --- the selection and the tool bar -------------------------------------------

// The format at the caret or of the selection, as the editor reads it.
struct SelectionFormat {
    bool hasSelection = false;
    TFontStyles style;
    TAlignmentQorv alignment = taLeft;
    bool bullets = false;
    int startIndentTwips = 0;
    int offsetTwips = 0;
    int rightIndentTwips = 0;
    double size = 0;
    QString fontName;
};

// What the tool bar and the ruler show.
struct ToolState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The alignment button down: taLeft, taRight or taCenter.
    TAlignmentQorv alignment = taLeft;
    bool bullets = false;
    // Ruler units.
    double startIndent = 0;
    double offset = 0;
    double rightIndent = 0;
    QString fontSize;
    QString fontName;

    bool operator==(const ToolState&) const = default;
};

// The state after the selection changed: with a caret everything follows
// the format at the caret (a justified paragraph leaves the alignment
// buttons as they were); with text selected nothing changes.
ToolState ToolStateAfter(const SelectionFormat& format, const ToolState& current, bool usMeasure);

// --- indents: paragraph twips against ruler units -----------------------------

// Exact both ways: a length read from a paragraph, shown on the ruler and
// written back is the same number of twips (no detour through screen
// pixels, whose truncation made indents creep).
double TwipsToUnits(int twips, bool usMeasure);
int UnitsToTwips(double units, bool usMeasure);

// --- printing -----------------------------------------------------------------

// The pages that go to the printer, counted again after the dialog: all of
// them, or the chosen range cut to the pages there are. count 0: nothing.
struct PagesToPrint {
    int first = 1;
    int count = 0;
    bool operator==(const PagesToPrint&) const = default;
};
PagesToPrint PagesFor(const PrintRangeChoice& choice, int pageCount);

} // namespace report
