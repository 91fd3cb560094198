// The report editor's rules, apart from its window.
#include "print/ReportEditorRules.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kTwipsPerInch = 1440;

} // namespace

// Empty text and a number too large for an int fail the conversion too, so both give the default
// size.
int FontSizeOfText(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : kDefaultFontSize;
}

bool FontSizeDownEnabled(int size) {
    return size >= 2;
}

bool FontSizeUpEnabled(int size) {
    return size < kMaxFontSize;
}

FontSizeInput FontSizeTyped(const QString& text) {
    FontSizeInput input;
    int v = FontSizeOfText(text);
    // A typed 0 skips the bounds: no message, nothing applied, the text left alone. A negative
    // number is raised to the minimum, so "-5" gives 1 with its message.
    if (v != 0) {
        if (v < kMinFontSize) {
            input.message = FontSizeInput::Message::Minimum;
            v = kMinFontSize;
        } else if (v > kMaxFontSize) {
            input.message = FontSizeInput::Message::Maximum;
            v = kMaxFontSize;
        }
        input.apply = true;
        // Texts are compared, not numbers, so "012" is rewritten as "12" and "abc" as "8".
        input.rewrite = text != QString::number(v);
    }
    input.size = v;
    input.downEnabled = FontSizeDownEnabled(v);
    input.upEnabled = FontSizeUpEnabled(v);
    return input;
}

QString FontSizeSpun(const QString& text, int step) {
    // The step is added before the bounds are applied: "1" stepped down sums to 0 and the edit
    // keeps its text, while "abc" stepped up counts from 8 and gives "9".
    const int v = FontSizeOfText(text) + step;
    if (v == 0)
        return QString();
    const QString spun = QString::number(std::clamp(v, kMinFontSize, kMaxFontSize));
    return spun == text ? QString() : spun;
}

QString FontSizeShown(double points) {
    return QString::number(static_cast<int>(std::floor(points + 0.5)));
}

ToolState ToolStateAfter(const SelectionFormat& format, const ToolState& current, bool usMeasure) {
    if (format.hasSelection)
        return current;
    ToolState state = current;
    state.bold = format.style.Contains(fsBold);
    state.italic = format.style.Contains(fsItalic);
    state.underline = format.style.Contains(fsUnderline);
    if (format.alignment != taJustify)
        state.alignment = format.alignment;
    state.startIndent = TwipsToUnits(format.startIndentTwips, usMeasure);
    state.offset = TwipsToUnits(format.offsetTwips, usMeasure);
    state.rightIndent = TwipsToUnits(format.rightIndentTwips, usMeasure);
    state.bullets = format.bullets;
    state.fontSize = FontSizeShown(format.size);
    state.fontName = format.fontName;
    return state;
}

double TwipsToUnits(int twips, bool usMeasure) {
    const double inches = twips / kTwipsPerInch;
    return usMeasure ? inches : inches * kCmPerInch;
}

int UnitsToTwips(double units, bool usMeasure) {
    const double inches = usMeasure ? units : units / kCmPerInch;
    // Rounding makes the round trip exact: 567 twips are 1.000125 cm, and a product a hair under
    // 567 on the way back would be cut to 566.
    return static_cast<int>(std::lround(inches * kTwipsPerInch));
}

PagesToPrint PagesFor(const PrintRangeChoice& choice, int pageCount) {
    if (pageCount < 1)
        return PagesToPrint{1, 0};
    if (choice.range != PrintRangeChoice::Range::PageRange)
        return PagesToPrint{1, pageCount};
    const int first = std::max(1, choice.from);
    // An end before the start is raised to it, so 5 to 2 prints page 5 alone. A start past the
    // last page, such as 8 of 5, leaves last below first and the count 0.
    const int last = std::min(pageCount, std::max(choice.from, choice.to));
    return last < first ? PagesToPrint{first, 0} : PagesToPrint{first, last - first + 1};
}

} // namespace report
