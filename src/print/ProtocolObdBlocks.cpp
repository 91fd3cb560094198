// The protocol's blocks of the OBD functional test: what the scanner read
// of the vehicle's on-board diagnostics with the readiness monitors (block
// 4), and the oxygen-sensor and engine-temperature tests (block 5).

#include "print/ProtocolPrinter.h"

#include "core/Myutils.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/MeasurementDocument.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>

namespace {

// The readiness monitors, in the order of the characters of "SUPPMON" and
// "CMPLMON".
constexpr std::array<const char*, 11> kMonitors = {"MIS", "FUEL", "CC",  "CAT",  "HCAT", "EVAP",
                                                   "AIR", "AC",   "O2S", "HO2S", "EGR"};

// Sensors are numbered from 1 to this, in the document's keys as in the loops over them.
constexpr int kSensors = 8;
// Addresses of engine control modules listed at most.
constexpr int kMaxModules = 8;
// In this order: what is measured, sensor type, lower limit, upper limit, measured value, result.
constexpr int kTableColumns = 6;

} // namespace

// --- block 4 ---------------------------------------------------------------------

void ProtocolPrinter::PrintSectionObdTest(PrintCanvas& canvas, int, WinRect& rect, bool draw) {
    if (!m_document)
        return;
    // Missing and blank values both come back empty, and an empty value drops its row below.
    const auto present = [this](const QString& key) {
        return HasKey(key) ? TrimmedValue(key) : QString();
    };
    const QString standard = present(keys::Standard);
    QString modulesLabel = Text(keys::Module);
    QString modules;
    // When the count is there it decides alone: above 1 the label changes and the addresses are
    // listed, 1 prints the one address under the usual label, and 0 or less leaves the row out. A
    // count of 12 lists the addresses 1 to 8. Without the count the single module value is taken.
    if (HasKey(keys::EcmCount)) {
        const int n = ReadInteger(Value(keys::EcmCount), 0);
        if (n > 1) {
            modulesLabel = Text(keys::EcmCount);
            QStringList addresses;
            for (int i = 1; i <= std::min(n, kMaxModules); ++i)
                addresses << TrimmedValue(NumberedKey(keys::Ecm, i));
            // An empty address keeps its separator.
            modules = addresses.join(QStringLiteral(", "));
        } else if (n == 1) {
            modules = TrimmedValue(NumberedKey(keys::Ecm, 1));
        }
    } else {
        modules = present(keys::Module);
    }
    const QString status = present(keys::Status);
    const QString count = present(keys::SensorCount);

    const int g = canvas.textHeight(QStringLiteral("Ój")) >> 3;
    WinRect r = rect;
    r.left = rect.left + g;
    // Reads `r.top` at each call, so a box asked for after the top has moved lies on the new line.
    const auto box = [&r](int left) { return WinRect{left, r.top, r.right, r.bottom}; };
    const int sp = canvas.textWidth(QStringLiteral(": |"));

    struct Row {
        QString label;
        QString value;
    };
    const Row rows[] = {
        {Text(keys::Standard), standard}, {modulesLabel, modules}, {Text(keys::Status), status}};
    const QString countLabel = Text(keys::SensorCount);
    // The values of all rows start at one edge; the sensor locations too,
    // right of the bold count.
    int w = 0;
    for (const Row& row : rows)
        if (!row.value.isEmpty())
            w = std::max(w, canvas.textWidth(row.label) + sp);
    if (!count.isEmpty()) {
        // The count is measured in bold because it is drawn so. With a widest label of 90 and a
        // gap of 10 the edge is at 100; a count label of 85 and a count 12 wide need 85 + 10 + 12
        // = 107, and then all values move to 107.
        canvas.setBold(true);
        const int countWidth = canvas.textWidth(count);
        canvas.setBold(false);
        w = std::max(w, canvas.textWidth(countLabel) + sp + countWidth);
    }

    for (const Row& row : rows) {
        if (row.value.isEmpty())
            continue;
        const int h1 = DrawTextBox(canvas, row.label + QLatin1Char(':'), box(r.left), draw);
        canvas.setBold(true);
        const int h2 = DrawTextBox(canvas, row.value, box(r.left + w), draw);
        canvas.setBold(false);
        r.top += std::max(h1, h2);
    }

    if (!count.isEmpty()) {
        // Four boxes share this line, so `r.top` moves only after the last, by the tallest.
        const int h1 = DrawTextBox(canvas, countLabel + QLatin1Char(':'), box(r.left), draw);
        const int countLeft = r.left + canvas.textWidth(countLabel) + sp;
        canvas.setBold(true);
        const int h2 = DrawTextBox(canvas, count, box(countLeft), draw);
        canvas.setBold(false);
        const QString locationsLabel = Text(QStringLiteral("O2SLOCATIONS")) + QLatin1Char(':');
        const int h3 = DrawTextBox(canvas, locationsLabel, box(r.left + w), draw);
        const int locationsLeft = r.left + w + canvas.textWidth(locationsLabel) + sp;
        QString locations;
        for (int i = 1; i <= kSensors; ++i) {
            const QString key = NumberedKey(keys::SensorLocation, i);
            if (!HasKey(key))
                continue;
            const QString v = TrimmedValue(key);
            // The separator is added only between two texts: "A", an empty location and "B" give
            // "A : B".
            if (!locations.isEmpty() && !v.isEmpty())
                locations += QStringLiteral(" : ");
            locations += v;
        }
        canvas.setBold(true);
        const int h4 = DrawTextBox(canvas, locations, box(locationsLeft), draw);
        canvas.setBold(false);
        r.top += std::max({h1, h2, h3, h4});
        r.top += BlankLine(canvas, r, draw);
    }

    const bool hasSupported = HasKey(keys::SupportedMonitors);
    const bool hasCompleted = HasKey(keys::CompletedMonitors);
    const bool hasMonStatus = HasKey(keys::MonitorStatus);
    // Any one of the three keys brings the heading; the table below needs more.
    if (hasSupported || hasCompleted || hasMonStatus) {
        int hh = DrawHeading(canvas, Text(QStringLiteral("MONITORS")) + QLatin1Char(':'), r, draw);
        if (hasMonStatus) {
            const QString t = EnumText(keys::MonitorStatus, Value(keys::MonitorStatus), {"0", "1"});
            // Placed by its regular width: the bold text may reach a little
            // further right.
            const int x = r.right - canvas.textWidth(t) - 2 * g;
            canvas.setBold(true);
            const int h1 = DrawTextBox(canvas, t, box(x), draw);
            canvas.setBold(false);
            // Laid out from the right: with `r.right` 1000, `g` 5 and a status 100 wide, `x` is
            // 890, and a label 200 wide with a gap of 10 starts at 680.
            const QString label = Text(keys::MonitorStatus) + QLatin1Char(':');
            const int h2 =
                DrawTextBox(canvas, label, box(x - (canvas.textWidth(label) + sp)), draw);
            hh = std::max({hh, h1, h2});
        }
        r.top += hh;

        const QString supported = Value(keys::SupportedMonitors);
        const QString completed = Value(keys::CompletedMonitors);
        // Both texts must have exactly one character per monitor, 11 in all, or the table is left
        // out; the loop's `at(i)` relies on this.
        if (supported.size() == qsizetype(kMonitors.size()) &&
            completed.size() == qsizetype(kMonitors.size())) {
            const int cw = canvas.textWidth(QStringLiteral("WWWW|"));
            const QString rowLabel = Text(keys::CompletedMonitors);
            // Only measured here: the label belongs to the second line, whose top is one such
            // height further down. The names above it are given the same height.
            const int lh = DrawTextBox(canvas, rowLabel, r, false);
            const int second = r.top + lh;
            DrawTextBox(canvas, rowLabel, WinRect{r.left, second, r.right, r.bottom}, draw);
            const int x0 = r.left + canvas.textWidth(rowLabel) + sp;
            const auto centred = [&canvas, cw](int column, const QString& text) {
                return column + ((cw - canvas.textWidth(text)) >> 1);
            };
            for (int i = 0; i < int(kMonitors.size()); ++i) {
                const int column = x0 + i * cw;
                // Any character other than '0' counts as installed here, and as completed below. A
                // monitor that is not installed shows "-" whatever the completed text says of it.
                const bool installed = supported.at(i) != QLatin1Char('0');
                const QString name = QLatin1String(kMonitors[size_t(i)]);
                // A monitor the vehicle does not have is struck out.
                canvas.setStrikeOut(!installed);
                DrawTextBox(canvas, name, box(centred(column, name)), draw);
                // Off again before the second line, which is never struck out.
                canvas.setStrikeOut(false);
                const QString cell = !installed ? QStringLiteral("-")
                                     : completed.at(i) == QLatin1Char('0')
                                         ? Text(QStringLiteral("NIE"))
                                         : Text(QStringLiteral("TAK"));
                DrawTextBox(canvas, cell, WinRect{centred(column, cell), second, r.right, r.bottom},
                            draw);
            }
            r.top += 2 * lh;
        }
        r.top += BlankLine(canvas, r, draw);
    }

    // No top line: the box goes on from the heading above.
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LP"));
    rect.top = r.top;
}

// --- block 5 ---------------------------------------------------------------------

ProtocolPrinter::TestProblems ProtocolPrinter::OxygenTestProblems() const {
    // Turns the stored value into the reasons that `PrintSectionOxygenSensors` prints in place of
    // the sensor table when `shown` is set.
    TestProblems out;
    if (!HasKey(keys::TestProblems))
        return out;
    const QString v = TrimmedValue(keys::TestProblems);
    const int mask = ReadInteger(v, 0);
    bool skipped = false;
    // Holds only for a number in its plain decimal form: "5" is a mask, while "05" or a word is
    // taken as text and becomes the reason itself.
    if (v == QString::number(mask)) {
        if (mask & 128) {
            // All system tests done: that alone is the reason.
            out.reasons << Text(QStringLiteral("TESTPROBLEMS128"));
        } else {
            // Each set bit of these adds one text: 5 = 1 + 4 gives two reasons. Bit 2 has no text
            // and alone leaves `shown` false, so the table is printed.
            for (int bit : {1, 4, 8, 16, 32})
                if (mask & bit)
                    out.reasons << Text(keys::TestProblems + QString::number(bit));
            // This bit has no text either, but it still sets `shown`: a mask of 64 gives the
            // notice without a reason under it.
            skipped = (mask & 64) != 0;
        }
    } else {
        // Not a mask the scanner writes: the text is the reason.
        out.reasons << v;
    }
    out.shown = !out.reasons.isEmpty() || skipped;
    return out;
}

// Collects the cells without drawing, so that the caller can measure all rows before it places a
// column. The engine temperature comes first if the document has it, then for each sensor number a
// row of engine speed and a row of signal, as far as their keys are there. `legend` is set once a
// row shows a sensor type.
ProtocolPrinter::SensorTable ProtocolPrinter::OxygenSensorRows() const {
    SensorTable table;
    if (!HasKey(keys::SensorCount))
        return table;
    const QString minPrefix = Text(QStringLiteral("SEKCJA5B")) + QLatin1Char(' ');
    const QString maxPrefix = Text(QStringLiteral("SEKCJA5C")) + QLatin1Char(' ');
    const auto number = [this](const QString& key) {
        return trimAnsi(Myutils::NormalizeFloatString(Value(key), 3));
    };
    // A row is kept as one text of TAB-separated cells, as values with a
    // TAB of their own are laid out: such a TAB starts a new cell.
    const auto add = [&table](const QStringList& cells) {
        // Joining and splitting again lets a TAB inside a value shift the cells after it to the
        // right, and the cut drops what goes past the sixth. Each call passes six cells, so a row
        // has exactly six.
        QStringList split = cells.join(QLatin1Char('\t')).split(QLatin1Char('\t'));
        split = split.mid(0, kTableColumns);
        table.rows.push_back(split);
    };

    const QString tempNominal = keys::EngineTempNominal;
    const QString tempMeasured = keys::EngineTempMeasured;
    const QString tempStatus = keys::EngineTempStatus;
    if (HasKey(tempNominal) || HasKey(tempMeasured) || HasKey(tempStatus)) {
        const QString status = TrimmedValue(tempStatus);
        // With status 2 or 3 the row keeps its label and its result, but neither limit nor
        // measured value.
        const bool shown = status != QLatin1String("2") && status != QLatin1String("3");
        const QString nominal = TrimmedValue(tempNominal);
        add({Text(QStringLiteral("ENGINETEMP")), QString(),
             shown && !nominal.isEmpty() ? minPrefix + nominal : QString(), QString(),
             shown ? TrimmedValue(tempMeasured) : QString(),
             HasKey(tempStatus) ? EnumText(tempStatus, status, {"0", "1", "2", "3"}) : QString()});
    }

    for (int n = 1; n <= kSensors; ++n) {
        const QString st = TrimmedValue(NumberedKey(keys::SensorState, n));
        // The two states are treated alike in the signal row but differ for the speed: a sensor
        // not done gets no speed row, an aborted one keeps it.
        const bool notDone = st == QLatin1String("0");
        const bool aborted = st == QLatin1String("3");

        const QString rpmLow = NumberedKey(keys::SensorRpmLow, n);
        const QString rpmHigh = NumberedKey(keys::SensorRpmHigh, n);
        const QString rpmAvg = NumberedKey(keys::SensorRpmAverage, n);
        const QString rpmStatus = NumberedKey(keys::SensorRpmStatus, n);
        if (!notDone &&
            (HasKey(rpmLow) || HasKey(rpmHigh) || HasKey(rpmAvg) || HasKey(rpmStatus))) {
            // An empty number gets no prefix, so the cell stays blank rather than showing the word
            // for a limit alone.
            const QString low = HasKey(rpmLow) ? number(rpmLow) : QString();
            const QString high = HasKey(rpmHigh) ? number(rpmHigh) : QString();
            add({Text(QStringLiteral("O2SRPM")), QString(),
                 low.isEmpty() ? QString() : minPrefix + low,
                 high.isEmpty() ? QString() : maxPrefix + high,
                 HasKey(rpmAvg) ? number(rpmAvg) : QString(),
                 HasKey(rpmStatus)
                     ? EnumText(keys::SensorRpmStatus, TrimmedValue(rpmStatus), {"0", "1"})
                     : QString()});
        }

        const QString location = NumberedKey(keys::SensorLocation, n);
        const QString unitsKey = NumberedKey(keys::SensorUnits, n);
        const QString typeKey = NumberedKey(keys::SensorContinuous, n);
        QString unit;
        if (HasKey(unitsKey)) {
            const QString u = TrimmedValue(unitsKey);
            unit = u == QLatin1String("0") ? Text(QStringLiteral("O2SUNITS2"))
                                           : EnumText(keys::SensorUnits, u, {"1", "2", "3"});
        }
        // A unit of mV gives " [mV]"; without a unit there are no empty brackets.
        const QString unitText = unit.isEmpty() ? QString() : QStringLiteral(" [") + unit + ']';
        const QString type = TrimmedValue(typeKey);
        const QString typeCell = HasKey(typeKey)
                                     ? EnumText(QStringLiteral("O2SCONTINOUS_"), type, {"0", "1"})
                                     : QString();
        const bool twoState = HasKey(typeKey) && type == QLatin1String("0");
        const QString signalLabel = Text(QStringLiteral("O2SSIGNAL"));

        const QString minKey = NumberedKey(keys::SensorMin, n);
        const QString maxKey = NumberedKey(keys::SensorMax, n);
        const QString avgKey = NumberedKey(keys::SensorAverage, n);
        const QString statusKey = NumberedKey(keys::SensorStatus, n);
        // One of the four keys is enough for a row; a sensor with only a location goes to the
        // branch below.
        if (HasKey(minKey) || HasKey(maxKey) || HasKey(avgKey) || HasKey(statusKey)) {
            const QString place = TrimmedValue(location);
            QStringList cells{
                signalLabel +
                    (HasKey(location) && !place.isEmpty() ? QLatin1Char(' ') + place : QString()) +
                    unitText,
                typeCell,
                QString(),
                QString(),
                QString(),
                QString()};
            bool speedOut = false;
            // A test not done or aborted leaves both limits and the measured value blank, whatever
            // the document holds for them; the result then names the state.
            if (!notDone && !aborted) {
                const QString low = HasKey(minKey) ? number(minKey) : QString();
                if (!low.isEmpty())
                    cells[2] = minPrefix + low;
                if (HasKey(maxKey)) {
                    // A two-state sensor has no upper limit of its own.
                    const QString high = twoState ? QStringLiteral("-") : number(maxKey);
                    if (!high.isEmpty())
                        cells[3] = maxPrefix + high;
                }
                if (HasKey(avgKey)) {
                    // A speed status of "0" overrides the sensor's own result: the average becomes
                    // "-" and the result, where a status is stored, the text O2SSTAT3. This is
                    // looked at only when the document has an average; without one the sensor's
                    // own status gives the result.
                    speedOut = HasKey(rpmStatus) && TrimmedValue(rpmStatus) == QLatin1String("0");
                    cells[4] = speedOut ? QStringLiteral("-") : number(avgKey);
                }
            }
            if (notDone || aborted)
                cells[5] = EnumText(keys::SensorState, st, {"0", "3"});
            else if (HasKey(statusKey))
                cells[5] = speedOut
                               ? Text(QStringLiteral("O2SSTAT3"))
                               : EnumText(keys::SensorStatus, TrimmedValue(statusKey), {"0", "1"});
            add(cells);
            // Read from the finished row, not from `typeCell`, since a TAB in the first cell may
            // have put other text in the second column.
            table.legend = table.legend || !table.rows.back().value(1).isEmpty();
        } else if (HasKey(location)) {
            // A sensor the test left out, when its location says so.
            const QString place = TrimmedValue(location);
            // The fourth character tells: "ABC1" gets a row, "ABC0" and "ABC" do not. The size is
            // tested first because `at(3)` needs four characters.
            if (place.size() > 3 && place.at(3) == QLatin1Char('1')) {
                add({signalLabel + QLatin1Char(' ') + place + unitText, typeCell, QString(),
                     QString(), QString(), Text(QStringLiteral("O2SSTAT0"))});
                table.legend = table.legend || !table.rows.back().value(1).isEmpty();
            }
        }
    }
    return table;
}

// Prints the title with the verdict, then either the notice with its reasons or the table, never
// both, and turns bold and italics off again for the next block. Without a document it draws
// nothing and leaves `rect.top` alone.
void ProtocolPrinter::PrintSectionOxygenSensors(PrintCanvas& canvas, int, WinRect& rect,
                                                bool draw) {
    if (!m_document)
        return;
    const QString title = Text(QStringLiteral("SEKCJA5A"));
    const int g = canvas.textHeight(title) >> 3;
    WinRect r = rect;
    r.left = rect.left + g;
    const int ht = DrawHeading(canvas, title, r, draw);

    // The verdict shares the title's line, at its right end.
    const QString verdict =
        HasKey(keys::SensorTestStatus) && Value(keys::SensorTestStatus) == QLatin1String("1")
            ? Text(QStringLiteral("O2STESTSTATUS1"))
            : Text(QStringLiteral("O2STESTSTATUS0"));
    const int hv = DrawValueAtRight(canvas, Text(keys::SensorTestStatus), verdict, r.right - g,
                                    r.top, r.bottom, canvas.textWidth(QStringLiteral(": |")), draw);
    r.top += std::max(ht, hv);

    const TestProblems problems = OxygenTestProblems();
    if (problems.shown) {
        // Set before the widths are taken, since the notice and the reasons are centred by their
        // width in italics.
        canvas.setItalic(true);
        const QString notice = Text(QStringLiteral("SEKCJA5G"));
        const int left = r.left + ((r.right - r.left - canvas.textWidth(notice)) >> 1);
        r.top += DrawTextBox(canvas, notice, WinRect{left, r.top, r.right, r.bottom}, draw);
        QStringList items;
        // Numbers appear only from two reasons on, as "1. " and "2. "; a single reason stands
        // bare.
        for (qsizetype i = 0; i < problems.reasons.size(); ++i)
            items << (problems.reasons.size() > 1
                          ? QString::number(i + 1) + QStringLiteral(". ") + problems.reasons.at(i)
                          : problems.reasons.at(i));
        int widest = 0;
        for (const QString& item : items)
            widest = std::max(widest, canvas.textWidth(item));
        // The reasons share one left edge, placed so that the widest is centred: 200 wide in a
        // room of 600 starts 200 in.
        const int itemsLeft = r.left + (r.right - r.left - widest) / 2;
        for (const QString& item : items)
            r.top += DrawTextBox(canvas, item, WinRect{itemsLeft, r.top, r.right, r.bottom}, draw);
        canvas.setItalic(false);
    } else {
        const SensorTable table = OxygenSensorRows();
        if (!table.rows.empty()) {
            // The rows are measured in the regular font, with a space on either side of each text,
            // before bold is set for the headers.
            std::array<int, kTableColumns> w{};
            for (const QStringList& row : table.rows)
                for (int k = 0; k < kTableColumns; ++k)
                    w[size_t(k)] =
                        std::max(w[size_t(k)], canvas.textWidth(QLatin1Char(' ') + row.value(k) +
                                                                QLatin1Char(' ')));
            const QString limitsHeader = Text(QStringLiteral("SEKCJA5D"));
            const QString measuredHeader = Text(QStringLiteral("SEKCJA5E"));
            const QString resultHeader = Text(QStringLiteral("SEKCJA5F"));
            const auto padded = [](const QString& s) { return QLatin1Char(' ') + s + ' '; };
            canvas.setBold(true);
            // The limits' header spans the type and both limits.
            const int d5 = canvas.textWidth(padded(limitsHeader));
            // When the header needs more, the three columns are widened evenly. With 90 against a
            // header of 100 each gains 10 / 3 + 1 = 4, which makes 102; the 1 makes up for the
            // remainder the division drops.
            const int limits = w[1] + w[2] + w[3];
            if (limits < d5)
                for (int k = 1; k <= 3; ++k)
                    w[size_t(k)] += (d5 - limits) / 3 + 1;
            w[4] = std::max(w[4], canvas.textWidth(padded(measuredHeader)));
            w[5] = std::max(w[5], canvas.textWidth(padded(resultHeader)));

            // One pixel separates the columns: a first column 50 wide at 10 puts the second at 61.
            std::array<int, kTableColumns> left{};
            left[0] = r.left;
            for (int k = 1; k < kTableColumns; ++k)
                left[size_t(k)] = left[size_t(k - 1)] + w[size_t(k - 1)] + 1;
            // Ends at the column's right edge whatever `x` is, and takes `r.top` as it is at the
            // call.
            const auto cell = [&](int k, int x) {
                return WinRect{x, r.top, left[size_t(k)] + w[size_t(k)], r.bottom};
            };
            // Centres by the current font, so bold must be on for the headers and off for the
            // rows.
            const auto centred = [&](int k, const QString& text) {
                return left[size_t(k)] + ((w[size_t(k)] - canvas.textWidth(text)) >> 1);
            };

            const int h1 =
                DrawTextBox(canvas, limitsHeader, WinRect{left[1], r.top, r.right, r.bottom}, draw);
            const int h2 = DrawTextBox(canvas, measuredHeader, cell(4, left[4]), draw);
            const int h3 =
                DrawTextBox(canvas, resultHeader, cell(5, centred(5, resultHeader)), draw);
            canvas.setBold(false);
            r.top += std::max({h1, h2, h3});

            for (const QStringList& row : table.rows) {
                int h = 0;
                for (int k = 0; k < kTableColumns; ++k) {
                    // `at(k)` relies on the six cells that `OxygenSensorRows` gives each row.
                    const QString& text = row.at(k);
                    // The label, the type and both limits start at the column's edge; the measured
                    // value and the result are centred.
                    const int x = k < 4 ? left[size_t(k)] : centred(k, text);
                    h = std::max(h, DrawTextBox(canvas, text, cell(k, x), draw));
                }
                r.top += h;
            }

            if (table.legend) {
                const int base = canvas.fontSize();
                canvas.setFontSize(SmallSize(base));
                r.top += BlankLine(canvas, r, draw);
                canvas.setItalic(true);
                const auto t = [this](const char* key) { return Text(QLatin1String(key)); };
                // Explains the texts of the type column, which come from the keys with "_", by
                // those of the keys without it, in the form "X - x, Y - y".
                const QString legend =
                    Text(keys::SensorContinuous) + QStringLiteral(": ") + t("O2SCONTINOUS_0") +
                    QStringLiteral(" - ") + t("O2SCONTINOUS0") + QStringLiteral(", ") +
                    t("O2SCONTINOUS_1") + QStringLiteral(" - ") + t("O2SCONTINOUS1");
                r.top += DrawTextBox(canvas, legend, r, draw);
                canvas.setItalic(false);
                canvas.setFontSize(base);
            }
        }
    }

    r.top += BlankLine(canvas, r, draw);
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, r.top - 1, QStringLiteral("LP"));
    rect.top = r.top;
}
