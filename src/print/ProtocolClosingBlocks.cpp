// The protocol's last blocks: the diagnostician's remarks with the final
// result (block 8), the diagnostician with room for the stamp and the
// signature (block 9), and the instrument used for the test (block 10).

#include "print/ProtocolPrinter.h"

#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {

// The maker of the instrument, printed as it is in every language.
const QString kMaker = QStringLiteral("TARNELL");

} // namespace

// Lays the block out from top to bottom through the local `r`, which is `rect` inset by `g`. Each
// step adds the height it took to `r.top`, and the end goes back into `rect.top` for the next
// block. With `draw` false the same steps run for their heights alone, so the layout itself must
// not depend on `draw`.
void ProtocolPrinter::PrintSectionConclusion(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    // The title's key also names the document's test conditions.
    const QString title = Text(keys::TestConditions);
    const int g = Gap(canvas, title);
    WinRect r{rect.left + g, rect.top + g, rect.right - g, rect.bottom};
    r.top += DrawTextBox(canvas, title, r, draw);

    // Room for remarks written by hand, whether there are any or not.
    const int minimum = 4 * BlankLine(canvas, r, false);
    QString remark;
    if (ReadInteger(Value(keys::TestConditions), 0) == 1)
        remark = Text(QStringLiteral("TESTCONDITIONS_1"));
    const QString user = TrimmedValue(keys::UserDescription);
    // The line break goes in only between two texts, so a description without the standard remark
    // does not start with an empty line.
    if (!user.isEmpty())
        remark += (remark.isEmpty() ? QString() : QStringLiteral("\r\n")) + user;
    int used = 0;
    if (!remark.isEmpty()) {
        WinRect q{r.left + 4 * g, r.top, r.right - 4 * g, r.bottom};
        q.top += BlankLine(canvas, q, draw);
        q.top += DrawTextBox(canvas, remark, q, draw);
        q.top += BlankLine(canvas, q, draw);
        used = q.top - r.top;
    }
    // The remarks never take less than `minimum`. With text lines and blank lines both 20 high,
    // one line of remark uses 20 + 20 + 20 = 60 and the room stays 80, while three lines use 100
    // and push the result down.
    r.top += std::max(minimum, used);

    const QString result = EnumText(keys::TestStatus, Value(keys::TestStatus), {"0", "1"});
    const int rh = DrawValueAtRight(canvas, Text(QStringLiteral("SEKCJA7G")), result, r.right - g,
                                    r.top, r.bottom, canvas.textWidth(QStringLiteral(": |")), draw);
    r.top += rh + g;

    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LGP"));
    rect.top = r.top;
}

void ProtocolPrinter::PrintSectionDiagnostician(PrintCanvas& canvas, int, WinRect& rect,
                                                bool draw) {
    const QString leftTitle = Text(QStringLiteral("SEKCJA9A"));
    const QString rightTitle = Text(QStringLiteral("SEKCJA9B"));
    const int g = Gap(canvas, leftTitle);
    const int mid = rect.left + (rect.right - rect.left) / 2;
    struct Half {
        int left;
        int right;
    };
    const Half leftHalf{rect.left + g, mid - g};
    const Half rightHalf{mid + g, rect.right - g};
    // A text centred in a half, by the width it has in the current font.
    const auto centred = [&](const Half& half, const QString& text, int top, int width) {
        // Half of the room left over goes before the text: in a half from 100 to 300 a text 80
        // wide starts at 100 + (200 - 80) / 2 = 160. The width comes from the caller and must be
        // measured in the font the text is drawn in.
        const int x = half.left + (half.right - half.left - width) / 2;
        return DrawTextBox(canvas, text, WinRect{x, top, half.right, rect.bottom}, draw);
    };

    const int top = rect.top + g;
    const int h1 = centred(leftHalf, leftTitle, top, canvas.textWidth(leftTitle));
    const int h2 = centred(rightHalf, rightTitle, top, canvas.textWidth(rightTitle));
    WinRect r = rect;
    r.top = rect.top + std::max(h1, h2);
    r.top += BlankLine(canvas, r, draw);

    const QString name = Value(keys::DiagnosticianName) + QLatin1Char(' ') +
                         Value(keys::DiagnosticianSurname) + QLatin1Char(' ') +
                         Value(keys::DiagnosticianCode);
    // The two joining spaces are there even when all three values are empty, so the name is
    // trimmed before it is tested.
    const bool named = !trimAnsi(name).isEmpty();
    if (named) {
        // Over the left line, in the blank line above it.
        canvas.setBold(true);
        // The name's height is not added to `r.top`: it lies in room already taken. Bold is set
        // before the width is measured, or the name would be off centre.
        centred(leftHalf, name, r.top - 2 * g, canvas.textWidth(name));
        canvas.setBold(false);
    }
    r.top += g;

    // The lines to write the name on by hand and to stamp and sign.
    const QString filler = DottedFiller(canvas, rightHalf.right - rightHalf.left);
    // One width serves both halves, which differ by one pixel at most, when the width of `rect` is
    // odd.
    const int fw = canvas.textWidth(filler);
    // A printed name takes the place of the left line; the right one is set in any case and keeps
    // the row's height.
    const int d1 = named ? 0 : centred(leftHalf, filler, r.top, fw);
    const int d2 = centred(rightHalf, filler, r.top, fw);
    r.top += std::max(d1, d2) + g;

    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LGP"));
    rect.top = r.top;
}

void ProtocolPrinter::PrintSectionInstrument(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    const QString title = Text(QStringLiteral("SEKCJA10"));
    const int g = Gap(canvas, title);
    WinRect r = rect;
    r.left = rect.left + g;
    r.top = rect.top + g;
    r.top += DrawTextBox(canvas, title, r, draw);

    const QString model = TrimmedValue(keys::DeviceName);
    const QString version = TrimmedValue(keys::DeviceVersion);
    const QString software = TrimmedValue(keys::DeviceProgramVersion);
    const QString certificate = TrimmedValue(keys::DeviceCertificate);

    canvas.setBold(true);
    canvas.setItalic(true);
    const QString first = QStringLiteral("  ") + kMaker +
                          (model.isEmpty() ? QString() : QStringLiteral(", ") + model);
    // Measured while bold italic is still on, since the version starts where this text ends.
    const int w1 = canvas.textWidth(first);
    const int h1 = DrawTextBox(canvas, first, r, draw);
    canvas.setBold(false);
    int h2 = 0;
    if (!version.isEmpty() || !software.isEmpty()) {
        // With both values the software goes in brackets after the version, as in ", A: 2.1 (B:
        // 5.0)" for labels A and B; a single value follows the comma without brackets.
        const bool both = !version.isEmpty() && !software.isEmpty();
        QString second = QStringLiteral(", ");
        if (!version.isEmpty())
            second += Text(keys::DeviceVersion) + QStringLiteral(": ") + version;
        if (both)
            second += QStringLiteral(" (");
        if (!software.isEmpty())
            second += Text(keys::DeviceProgramVersion) + QStringLiteral(": ") + software;
        if (both)
            second += QLatin1Char(')');
        h2 = DrawTextBox(canvas, second, WinRect{r.left + w1, r.top, r.right, r.bottom}, draw);
    }
    r.top += std::max(h1, h2);

    if (!certificate.isEmpty()) {
        const QString label = Text(keys::DeviceCertificate) + QStringLiteral(": ");
        const int w3 = canvas.textWidth(label);
        const int h3 = DrawTextBox(canvas, label, r, draw);
        canvas.setItalic(false);
        canvas.setBold(true);
        const int h4 =
            DrawTextBox(canvas, certificate, WinRect{r.left + w3, r.top, r.right, r.bottom}, draw);
        canvas.setBold(false);
        r.top += std::max(h3, h4);
    }
    // Needed when there is no certificate: the italics set for the maker would otherwise pass on
    // to whatever is drawn next.
    canvas.setItalic(false);
    r.top += g;

    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LGP"));
    rect.top = r.top;
}
