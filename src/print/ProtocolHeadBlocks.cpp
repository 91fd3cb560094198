// The protocol's first three blocks: the stamp of the station with the date
// and time of the test, the vehicle, and the heading of the OBD test.

#include "print/ProtocolPrinter.h"

#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <iterator>

// Sets the stamp at the left and the date and time in a column at the right, both from the same
// top; the taller one gives the block's height. The insets are a third of an inch at the canvas's
// resolution, so 200 pixels at 600 per inch.
void ProtocolPrinter::PrintSectionStamp(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    const int margin = canvas.pixelsPerInch() / 3;
    const WinRect r{rect.left + margin, rect.top, rect.right - margin, rect.bottom};

    // Gives an empty text for a missing or blank value, so that no label is printed alone.
    const auto labelled = [this](const QString& key) {
        if (!HasKey(key))
            return QString();
        const QString value = trimAnsi(Value(key));
        return value.isEmpty() ? QString() : Text(key) + QStringLiteral(": ") + value;
    };
    const QString date = labelled(keys::PropDate);
    const QString time = labelled(keys::PropTime);
    const int dw = date.isEmpty() ? 0 : canvas.textWidth(date);
    const int tw = time.isEmpty() ? 0 : canvas.textWidth(time);
    // The wider of the two sets the column, and the other starts at the same left edge.
    const int cw = std::max(dw, tw);

    // Date and time in one column ending at the right inset.
    WinRect column{r.right - cw, r.top, r.right, r.bottom};
    if (!date.isEmpty())
        column.top += DrawTextBox(canvas, date, column, draw);
    if (!time.isEmpty())
        column.top += DrawTextBox(canvas, time, column, draw);
    const int rh = column.top - r.top;

    // The stamp beside them, over the rest of the width.
    canvas.setBold(true);
    WinRect stamp{r.left, r.top, r.right - cw, r.bottom};
    if (HasKey(keys::OwnerSeal)) {
        QString seal = Value(keys::OwnerSeal);
        // The value holds its line breaks as a backslash and an "n"; they become real ones before
        // the text is laid out.
        seal = trimAnsi(seal.replace(QLatin1String("\\n"), QLatin1String("\r\n")));
        if (!seal.isEmpty())
            stamp.top += DrawTextBox(canvas, seal, stamp, draw);
    }
    const int sh = stamp.top - r.top;
    canvas.setBold(false);

    int h = std::max(sh, rh);
    // Without stamp, date and time there is no frame either, and `rect.top` stays where it was.
    if (h == 0)
        return;
    h += canvas.textHeight(QStringLiteral("H")) / 8;
    const int bottom = rect.top + h;
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, bottom - 1, QStringLiteral("LPG"));
    rect.top = bottom;
}

// The title is followed by two columns of labelled values that run down on their own; the frame
// closes below the longer one.
void ProtocolPrinter::PrintSectionVehicle(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    const QString title = Text(QStringLiteral("SEKCJA2"));
    const int g = Gap(canvas, title);
    WinRect r = rect;
    r.left = rect.left + g;
    canvas.setBold(true);
    r.top += DrawTextBox(canvas, title, r, draw);
    canvas.setBold(false);
    r.top += BlankLine(canvas, r, draw);

    const int half = (rect.right - rect.left) / 2;
    struct Column {
        int left;
        int right;
        int top;
    };
    Column left{rect.left + g, rect.right - half, r.top};
    Column right{rect.left + half + g, rect.right, r.top};

    struct Row {
        const QString& key;
        // Each row moves only the `top` of its own column, so a tall value at the left does not
        // push the right column down.
        Column* column;
        bool mark;
    };
    // The mark beside the VIN depends on this value, while the other five rows have it set.
    const bool vinByHand = ReadInteger(Value(keys::PropVinHash), 0) != 0;
    const Row rows[] = {
        {keys::PropRegistration, &left, true}, {keys::PropMileage, &left, true},
        {keys::PropManufacturer, &left, true}, {keys::PropCar, &right, true},
        {keys::PropEngine, &right, true},      {keys::PropVin, &right, vinByHand},
    };
    // Each label is measured and then drawn: looked up once.
    QString labels[std::size(rows)];
    // One label width for both columns, so the values start at the same distance from each
    // column's left edge.
    int lw = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        labels[i] = Text(rows[i].key) + QLatin1Char(':');
        lw = std::max(lw, canvas.textWidth(labels[i]));
    }
    lw += canvas.textWidth(QStringLiteral(": |"));

    const int base = canvas.fontSize();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        Column& c = *row.column;
        const QString& key = row.key;
        const QString& label = labels[i];
        const int lh =
            DrawTextBox(canvas, label, WinRect{c.left, c.top, c.right, rect.bottom}, draw);
        if (row.mark) {
            // Entered by hand: "#" right after the label's colon.
            const int x = c.left + canvas.textWidth(label);
            // The small size is set only after `x` was measured in the size of the label, and
            // `base` comes back before the value is drawn. The mark's own height does not count in
            // the row.
            canvas.setFontSize(SmallSize(base));
            DrawTextBox(canvas, QStringLiteral("#"), WinRect{x, c.top, c.right, rect.bottom}, draw);
            canvas.setFontSize(base);
        }
        canvas.setBold(true);
        const int vh = DrawTextBox(canvas, Value(key),
                                   WinRect{c.left + lw, c.top, c.right, rect.bottom}, draw);
        canvas.setBold(false);
        c.top += std::max(lh, vh);
    }
    const int bottom = std::max(left.top, right.top);
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, bottom - 1, QStringLiteral("LPG"));
    rect.top = bottom;
}

void ProtocolPrinter::PrintSectionObdHeading(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    canvas.setBold(true);
    const QString text = Text(QStringLiteral("SEKCJA3"));
    // Measured in bold, as the text is drawn. A height of 40 gives `g` = 5 and a box of 5 + 80 =
    // 85, whose bottom line is the last row of pixels inside it, at 84.
    const int h = canvas.textHeight(text);
    const int g = h / 8;
    if (draw)
        canvas.textOut(rect.left + g, rect.top + g, text);
    canvas.setBold(false);
    // The heading line and one empty line; the blocks of the test follow in
    // the same box.
    const int bottom = rect.top + g + 2 * h;
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, bottom - 1, QStringLiteral("LPG"));
    rect.top = bottom;
}
