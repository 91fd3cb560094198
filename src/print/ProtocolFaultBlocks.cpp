// The protocol's blocks of the fault memory with the stored trouble codes
// (block 6) and of the check of the malfunction indicator lamp (block 7).

#include "print/ProtocolPrinter.h"

#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/MeasurementDocument.h"
#include "documents/SectionWriters.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <utility>
#include <vector>

// --- block 6 ---------------------------------------------------------------------

QStringList ProtocolPrinter::StoredCodes(int count) const {
    QStringList out;
    if (!m_document || count <= 0)
        return out;
    const int bound = std::min(count, kMaxStoredCodes);
    // One pass over the document finds every code line; the count read from
    // the file only limits which numbers are taken, so a count far beyond
    // the lines present costs nothing.
    const QString& prefix = keys::Stored;
    // The number of each code line and where the line is; only the values
    // printed become texts of their own.
    std::vector<std::pair<int, int>> codes;
    for (int i = 0; i < m_document->count(); ++i) {
        const QStringView line = m_document->line(i);
        if (MeasurementDocument::isSectionLine(line) ||
            !line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= prefix.size())
            continue;
        // The number as a decimal is written: digits only, no leading zero.
        const QStringView digits = line.mid(prefix.size(), eq - prefix.size());
        if (digits.size() > 9 || digits.front() == QLatin1Char('0'))
            continue;
        int n = 0;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                n = 0;
                break;
            }
            n = n * 10 + (c.unicode() - '0');
        }
        if (n >= 1 && n <= bound)
            codes.emplace_back(n, i);
    }
    // In the order of their numbers; the first line of a number answers, as
    // a look-up by key would.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int last = 0;
    for (const auto& [n, i] : codes) {
        if (n == last)
            continue;
        last = n;
        const QStringView value = ValueViewOfLine(m_document->line(i));
        if (!value.isEmpty())
            out << value.toString();
    }
    return out;
}

ProtocolPrinter::CodeLine ProtocolPrinter::SplitCodeLine(const QString& line) {
    qsizetype from = 0;
    // The text up to the next TAB, which is taken off with it; without a TAB
    // nothing is taken.
    const auto take = [&] {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0)
            return QString();
        const QString part = line.sliced(from, tab - from);
        from = tab + 1;
        return part;
    };
    CodeLine out;
    out.module = take();
    out.code = take();
    // The whole line, without a TAB, is the description itself.
    out.description = from == 0 ? line : line.sliced(from);
    return out;
}

void ProtocolPrinter::PrintSectionFaultMemory(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    const QString title = Text(QStringLiteral("SEKCJA6A"));
    const int g = Gap(canvas, title);
    WinRect r = rect;
    r.left = rect.left + g;
    const int th = DrawHeading(canvas, title, r, draw);

    // A notice in italics, centred between the insets.
    const auto notice = [&](const char* key) {
        canvas.setItalic(true);
        const QString text = Text(QLatin1String(key));
        const int left = r.left + (r.right - r.left - g - canvas.textWidth(text)) / 2;
        r.top += DrawTextBox(canvas, text, WinRect{left, r.top, r.right, r.bottom}, draw);
        canvas.setItalic(false);
    };

    const QString dtcKey = keys::DtcMilStatus;
    int s = HasKey(dtcKey) ? ReadInteger(Value(dtcKey), -1) : -1;
    if (s == 2) {
        r.top += th;
        notice("SEKCJA6G");
    } else {
        const int n = HasKey(keys::StoredCount) ? ReadInteger(Value(keys::StoredCount), 0) : 0;
        const int mil = HasKey(keys::MilStatus) ? ReadInteger(Value(keys::MilStatus), 0) : 0;
        // Older files do not say; a lamp lit with codes stored does.
        if (s == -1 && mil == 1 && n != 0)
            s = 1;
        const QString answer =
            Text(s == 1 ? QStringLiteral("DTCMILSTATUS1") : QStringLiteral("DTCMILSTATUS0"));
        const int ah =
            DrawValueAtRight(canvas, Text(QStringLiteral("SEKCJA6A0")), answer, rect.right - g,
                             r.top, r.bottom, canvas.textWidth(QStringLiteral(": |")), draw);
        r.top += std::max(th, ah);

        const int countLeft = rect.left + 2 * g;
        const QString countLabel = Text(QStringLiteral("SEKCJA6B"));
        const int ch =
            DrawTextBox(canvas, countLabel, WinRect{countLeft, r.top, r.right, r.bottom}, draw);
        const int numberLeft = countLeft + canvas.textWidth(countLabel + QLatin1Char(' '));
        canvas.setBold(true);
        const int nh = DrawTextBox(canvas, QString::number(n),
                                   WinRect{numberLeft, r.top, r.right, r.bottom}, draw);
        canvas.setBold(false);
        r.top += std::max(ch, nh);

        if (n != 0) {
            const int moduleLeft = r.left + canvas.textWidth(QStringLiteral("WW"));
            canvas.setBold(true);
            const int codeLeft = moduleLeft + canvas.textWidth(QStringLiteral("WWWW"));
            const int descriptionLeft = codeLeft + canvas.textWidth(QStringLiteral("WWWWWW"));
            canvas.setBold(false);
            // The descriptions keep as far from the right edge as the
            // modules from the left.
            const int descriptionRight = rect.right - (moduleLeft - rect.left);
            for (const QString& line : StoredCodes(n)) {
                const CodeLine code = SplitCodeLine(line);
                canvas.setBold(true);
                const int h1 = DrawTextBox(canvas, code.module,
                                           WinRect{moduleLeft, r.top, rect.right, r.bottom}, draw);
                const int h2 = DrawTextBox(canvas, code.code,
                                           WinRect{codeLeft, r.top, rect.right, r.bottom}, draw);
                canvas.setBold(false);
                const int h3 =
                    DrawTextBox(canvas, code.description,
                                WinRect{descriptionLeft, r.top, descriptionRight, r.bottom}, draw);
                r.top += std::max({h1, h2, h3});
            }
        } else {
            notice("SEKCJA6F");
        }
    }
    r.top += BlankLine(canvas, r, draw) + g;
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LP"));
    rect.top = r.top;
}

// --- block 7 ---------------------------------------------------------------------

void ProtocolPrinter::PrintSectionMilCheck(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    const int mil = ReadInteger(Value(keys::MilStatus), 3);
    if (mil == 3)
        return; // no data of the lamp
    const auto handCheck = [this](const QString& key) {
        return key + (HasKey(key) ? Value(key) : QStringLiteral("EMPTY"));
    };
    const QString& manual2 = keys::ManualMilSeen;
    const QString& manual3 = keys::ManualMilAtIgnition;
    // No lamp and nothing seen of it: nothing to report.
    if (mil == 2 && handCheck(manual2) == QLatin1String("MANUAL2EMPTY") &&
        handCheck(manual3) == QLatin1String("MANUAL3EMPTY"))
        return;

    const QString title = Text(keys::TestMilStatus);
    const int g = Gap(canvas, title);
    WinRect r = rect;
    r.left = rect.left + g;
    r.top = rect.top + g;
    const int th = DrawHeading(canvas, title, r, draw);

    const int right = rect.right - g;
    int vh = 0;
    const QString verdict = m_document ? MilVerdictText(*m_document, m_messages) : QString();
    if (!verdict.isEmpty()) {
        // One "W" between the label and the verdict.
        const QString label = Text(QStringLiteral("MANUALSTATUS"));
        vh = DrawValueAtRight(canvas, label, verdict, right, r.top, r.bottom,
                              canvas.textWidth(label + QLatin1Char('W')) - canvas.textWidth(label),
                              draw);
    }
    r.top += std::max(th, vh);

    struct Row {
        QString key;
        bool byHand;
    };
    std::vector<Row> rows;
    const bool bothEmpty = HasKey(manual2) && HasKey(manual3) &&
                           Value(manual2) == QLatin1String("EMPTY") &&
                           Value(manual3) == QLatin1String("EMPTY");
    if (!bothEmpty) {
        rows.push_back({manual3, true});
        rows.push_back({manual2, true});
    }
    rows.push_back({keys::MilStatus, false});

    const int labelLeft = r.left + canvas.textWidth(QStringLiteral("WW"));
    int w = 0;
    for (const Row& row : rows)
        w = std::max(w, canvas.textWidth(Text(row.key) + QStringLiteral("WW")));
    const int valueLeft = labelLeft + w + (labelLeft - rect.left);
    const QString filler = DottedFiller(canvas, right - valueLeft);
    const int base = canvas.fontSize();
    for (const Row& row : rows) {
        const QString label = Text(row.key);
        const int lh = DrawTextBox(canvas, label, WinRect{labelLeft, r.top, right, r.bottom}, draw);
        if (row.byHand) {
            // Entered by hand: "#" right after the label.
            const int x = labelLeft + canvas.textWidth(label);
            canvas.setFontSize(SmallSize(base));
            DrawTextBox(canvas, QStringLiteral("#"), WinRect{x, r.top, right, r.bottom}, draw);
            canvas.setFontSize(base);
        }
        QString value = row.byHand ? EnumText(row.key, Value(row.key), {"OK", "NOK", "EMPTY"})
                                   : EnumText(row.key, Value(row.key), {"0", "1", "2"});
        value = trimAnsi(value);
        if (value.isEmpty())
            value = filler;
        const int h = DrawTextBox(canvas, value, WinRect{valueLeft, r.top, right, r.bottom}, draw);
        r.top += std::max(lh, h);
    }
    r.top += g;
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LP"));
    rect.top = r.top;
}
