// The rows that show a document in the data view, built without a window.
#include "documents/DocumentView.h"

#include "core/LineBreaks.h"
#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/KeyedValues.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/SectionWriters.h"
#include "platform/CodePage.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <initializer_list>
#include <vector>

// Turns one section of a measurement document into a tree of labelled rows, and packs a row's
// styling and source line into a 32-bit tag. BuildSectionRows finds the section, indexes its lines
// in a Section, pairs that with the message table in a Renderer, and lets renderData or
// renderCommonRows fill the caption row. Rows appear in the order they are appended, and the
// document is only read. A tag holds the styled length in bits 0 to 7 and the line in bits 16 to
// 31: 8 and 12 give 0x000C0008. A line outside 1..kMaxTaggedLine is stored as 0.
quint32 MakeDataNodeTag(int styledLength, int documentLine) {
    quint32 tag = static_cast<quint32>(styledLength) & 0xFFu;
    if (documentLine > 0 && documentLine <= kMaxTaggedLine)
        tag |= static_cast<quint32>(documentLine) << 16;
    return tag;
}

int TagStyledLength(quint32 tag) {
    return static_cast<int>(tag & 0xFFu);
}

int TagDocumentLine(quint32 tag) {
    return static_cast<int>(static_cast<qint16>(tag >> 16));
}

// Rounds the label's length up to an even number and keeps it within the tag's low byte. A label
// of 5 characters gives 6, which takes in the colon of "label: value"; one of 6 stays 6 and the
// colon is plain.
int StyledLength(const QString& label) {
    return static_cast<int>((label.size() + 1) & 0xFE);
}

// The first part is the styled text and the second the plain one. The caption value is a marker,
// not a length, so it has to be tested before the text is cut.
StyledText SplitStyledText(const QString& text, int styledLength) {
    if (styledLength <= 0)
        return {QString(), text};
    if (styledLength == kCaptionStyle)
        return {text, QString()};
    return {text.left(styledLength), text.mid(styledLength)};
}

QStringList ShownSections(ViewNodeKind kind) {
    switch (kind) {
    case ViewNodeKind::DeviceRoot:
        return {keys::section::Device, keys::section::Owner};
    case ViewNodeKind::DeviceEntry:
        return {keys::section::Properties};
    case ViewNodeKind::Document:
        // A document takes the full list below, as does a value that matches no case.
        break;
    }
    return {keys::section::Properties, keys::section::Device, keys::section::Owner,
            keys::section::Diagnostician, keys::section::Data};
}

namespace {

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// The lines of one section, each with its position in the whole document.
// Every look-up of the view is made here, so a key of another section is
// never found. Keys are indexed once (first line of each key, in any letter
// case), so that a long section costs no more than a pass over its lines.
// The lines are read where the document holds them, never copied: the
// section lives only while the rows are built from the document.
class Section {
public:
    // The range is half-open and end must not be below first, since the difference is cast to an
    // unsigned size for the reservation.
    Section(const MeasurementDocument& document, int first, int end) {
        lines.reserve(static_cast<std::size_t>(end - first));
        for (int i = first; i < end; ++i) {
            const QStringView line = document.line(i);
            lines.push_back(line);
            positions.append(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A line without "=" still keeps its place in lines and positions, so the two stay
            // parallel; it just cannot be found by key.
            if (eq < 0)
                continue;
            const FoldedKey key{line.left(eq)};
            if (!m_firstLine.contains(key))
                m_firstLine.insert(key, static_cast<int>(lines.size() - 1));
        }
    }

    int size() const { return static_cast<int>(lines.size()); }

    int find(const QString& key) const { return m_firstLine.value(FoldedKey{key}, -1); }
    bool has(const QString& key) const { return find(key) >= 0; }
    // A missing key and a key with nothing after "=" both give an empty string; callers that must
    // tell them apart ask has() first.
    QString value(const QString& key) const {
        const int i = find(key);
        return i < 0 ? QString() : ValueOfLine(lines[i]);
    }

    // Copies the lines into a document of their own, for a function that takes a whole document
    // but must see this section alone.
    MeasurementDocument asDocument() const {
        MeasurementDocument doc;
        for (const QStringView line : lines)
            doc.add(line);
        return doc;
    }

    std::vector<QStringView> lines;
    QVector<int> positions;

private:
    // By the keys where the lines hold them.
    QHash<FoldedKey, int> m_firstLine;
};

// Makes rows from one section with labels from the message table. It keeps references to both, so
// it must not outlive either of them.
class Renderer {
public:
    Renderer(const Section& section, const TStringList& messages)
        : s(section), m_messages(messages) {}

    QString msg(const QString& key) const {
        return key.isEmpty() ? QString() : MessageText(m_messages, key);
    }
    QString msg(const char* key) const { return msg(latin(key)); }

    // The styled length comes from the label alone, so a long value never changes how much of the
    // row is styled.
    ViewRow row(const QString& labelKey, const QString& value) const {
        const QString label = msg(labelKey);
        ViewRow r;
        r.text = label + QStringLiteral(": ") + value;
        r.styledLength = StyledLength(label);
        return r;
    }
    ViewRow row(const char* labelKey, const QString& value) const {
        return row(latin(labelKey), value);
    }

    ViewRow caption(const QString& text) const {
        ViewRow r;
        r.text = text;
        r.styledLength = kCaptionStyle;
        return r;
    }

    static ViewRow line(const QString& text) {
        ViewRow r;
        r.text = text;
        return r;
    }

    // The message text of key + value when key + value is exactly key + one
    // of the codes; any other value as it is.
    QString translated(const QString& key, const QString& value,
                       std::initializer_list<const char*> codes) const {
        // The match is exact: with the codes "0" and "1", a value of "1" after the key MONSTATUS
        // gives the text of MONSTATUS1, while "01" or " 1" is returned as stored.
        for (const char* code : codes) {
            if (key + value == key + latin(code))
                return msg(key + latin(code));
        }
        return value;
    }

    QString number(const QString& value) const { return Myutils::NormalizeFloatString(value, 3); }

    // Row K with its value as stored, when K is in the section.
    void raw(std::vector<ViewRow>& into, const QString& key) const {
        // A key that is present but empty still gets its row, with nothing after the colon.
        if (s.has(key))
            into.push_back(row(key, s.value(key)));
    }

    const Section& s;

private:
    const TStringList& m_messages;
};

// Never more numbered items than the section has lines: an absent item only
// adds an empty row, and a count field must not make the view endless.
int boundedCount(int count, const Section& section) {
    // A negative count gives 0, and a count of 100000 in a section of 40 lines gives 40.
    return std::clamp(count, 0, section.size());
}

// Shows a section line by line in the document's own order, unlike [DATA], whose rows follow a
// fixed order. The rows go under the caption.
void renderCommonRows(const QString& name, const Section& s, const Renderer& r, ViewRow& caption) {
    const bool properties = name == keys::section::Properties;
    static const QStringList editableProperties = {
        keys::PropRegistration, keys::PropManufacturer, keys::PropCar,        keys::PropEngine,
        keys::PropVin,          keys::PropMileage,      keys::PropDescription};
    static const QStringList editableDiagnostician = {
        keys::DiagnosticianName, keys::DiagnosticianSurname, keys::DiagnosticianCode};
    // Null for the sections that have no editable fields; their rows then carry no document line
    // or key.
    const QStringList* editable = properties                             ? &editableProperties
                                  : name == keys::section::Diagnostician ? &editableDiagnostician
                                                                         : nullptr;

    for (int i = 0; i < s.size(); ++i) {
        const QString key = KeyOfLine(s.lines[i]);
        const QString value = key.isEmpty() ? QString() : s.value(key);
        // The VIN hash is a marker about how the VIN was entered, so it gets no row.
        if (properties && key.compare(keys::PropVinHash, Qt::CaseInsensitive) == 0)
            continue;
        // The stamp is one stored line with escaped breaks. It is unfolded into a plain row for
        // each line of the stamp, without a label.
        if (key.compare(keys::OwnerSeal, Qt::CaseInsensitive) == 0) {
            TStringList stamp;
            stamp.setText(UnescapeLineBreaks(value));
            // An empty stamp still gives one blank row, so the section does not look as if the
            // field were absent.
            if (stamp.isEmpty())
                stamp.add(QString());
            for (int k = 0; k < stamp.count(); ++k)
                caption.children.push_back(Renderer::line(stamp.at(k)));
            continue;
        }
        ViewRow row = r.row(key, value);
        if (editable && editable->contains(key, Qt::CaseInsensitive) && s.positions[i] != 0) {
            row.documentLine = s.positions[i];
            row.documentKey = key;
        }
        caption.children.push_back(std::move(row));
    }
    if (properties && !caption.children.empty())
        caption.expand = ViewExpand::All;
}

// ECMCOUNT decides the form. Above 1, up to eight addresses are joined in one row, so ECM1=10 and
// ECM2=18 show as "10, 18"; exactly 1 shows ECM1 under the MODULE label; 0 or an unreadable count
// shows nothing. Without the count, the older MODULE line is shown as stored.
void renderEcmAddresses(const Renderer& r, std::vector<ViewRow>& out) {
    const Section& s = r.s;
    if (s.has(keys::EcmCount)) {
        const int n = ReadInteger(s.value(keys::EcmCount), 0);
        if (n > 1) {
            QStringList addresses;
            for (int i = 1; i <= std::min(n, 8); ++i)
                addresses.append(s.value(NumberedKey(keys::Ecm, i)));
            out.push_back(r.row(keys::EcmCount, addresses.join(QStringLiteral(", "))));
        } else if (n == 1) {
            out.push_back(r.row(keys::Module, s.value(NumberedKey(keys::Ecm, 1))));
        }
    } else {
        r.raw(out, keys::Module);
    }
}

ViewRow sensorCaption(const Renderer& r, const QString& location) {
    QString text = r.msg("O2S") + QLatin1Char(' ') + location;
    // A location is bank and position ("B1S2"); a shorter one is shown as it is.
    if (location.size() >= 4) {
        // "B1S2" has the bank at index 1 and the position at index 3, which gives bank 1, sensor
        // 2. The length check above keeps index 3 within the text.
        text += QStringLiteral(" (") + r.msg("BANK") + QLatin1Char(' ') + location.at(1) +
                QLatin1Char(' ') + r.msg("SENSOR") + QLatin1Char(' ') + location.at(3) +
                QLatin1Char(')');
    }
    return r.caption(text);
}

// Adds the rows of sensor n. The state, the continuous flag and the speed status are read before
// the rows that depend on them, because they decide whether later values are shown, replaced by
// "-" or given another text.
void renderSensor(const Renderer& r, int n, ViewRow& sensor) {
    const Section& s = r.s;
    auto& rows = sensor.children;
    const auto has = [&](const QString& key) { return s.has(NumberedKey(key, n)); };
    const auto value = [&](const QString& key) { return s.value(NumberedKey(key, n)); };

    bool notTested = false;
    bool switching = false;
    bool speedOut = false;
    if (has(keys::SensorState)) {
        notTested = value(keys::SensorState) == QLatin1String("0");
        rows.push_back(
            r.row(keys::SensorState,
                  r.translated(keys::SensorState, value(keys::SensorState), {"0", "1", "2", "3"})));
    }
    if (has(keys::SensorContinuous)) {
        switching = value(keys::SensorContinuous) == QLatin1String("0");
        rows.push_back(
            r.row(keys::SensorContinuous,
                  r.translated(keys::SensorContinuous, value(keys::SensorContinuous), {"0", "1"})));
    }
    // State "0" ends the sensor here: only its state and, when stored, its continuous flag are
    // shown, whatever readings the section holds.
    if (notTested)
        return;
    for (const QString& key : {keys::SensorRpmLow, keys::SensorRpmHigh, keys::SensorRpmAverage}) {
        if (has(key))
            rows.push_back(r.row(key, r.number(value(key))));
    }
    if (has(keys::SensorRpmStatus)) {
        speedOut = value(keys::SensorRpmStatus) == QLatin1String("0");
        rows.push_back(
            r.row(keys::SensorRpmStatus,
                  r.translated(keys::SensorRpmStatus, value(keys::SensorRpmStatus), {"0", "1"})));
    }
    if (has(keys::SensorUnits)) {
        const QString units = value(keys::SensorUnits);
        QString shown = r.translated(keys::SensorUnits, units, {"1", "2", "3"});
        // An unchanged text means the unit code was not translated. A sensor whose continuous flag
        // is "0" then takes the text of unit 2; for other sensors the stored code stays.
        if (shown == units && switching)
            shown = r.msg("O2SUNITS2");
        rows.push_back(r.row(keys::SensorUnits, shown));
    }
    if (has(keys::SensorMin))
        rows.push_back(r.row(keys::SensorMin, r.number(value(keys::SensorMin))));
    // With the continuous flag at "0" the maximum is replaced by "-", while the minimum is still
    // shown.
    if (has(keys::SensorMax))
        rows.push_back(r.row(keys::SensorMax,
                             switching ? QStringLiteral("-") : r.number(value(keys::SensorMax))));
    if (has(keys::SensorAverage))
        rows.push_back(r.row(keys::SensorAverage, speedOut ? QStringLiteral("-")
                                                           : r.number(value(keys::SensorAverage))));
    // When the speed status is "0" the stored verdict is not shown; the text for state 3 takes its
    // place, in step with the "-" given for the average.
    if (has(keys::SensorStatus)) {
        rows.push_back(r.row(
            keys::SensorStatus,
            speedOut ? r.msg("O2SSTAT3")
                     : r.translated(keys::SensorStatus, value(keys::SensorStatus), {"0", "1"})));
    }
}

void renderOxygenSensors(const Renderer& r, std::vector<ViewRow>& out) {
    const Section& s = r.s;
    if (!s.has(keys::SensorCount))
        return;
    const QString trimmed = trimAnsi(s.value(keys::SensorCount));
    ViewRow countRow = r.row(keys::SensorCount, trimmed);
    QString countText = trimmed;
    // Only the part before the first blank is read as the count, while the row shows the whole
    // trimmed value: "2 B1" is shown in full and read as 2.
    const qsizetype blank = countText.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        countText = trimAnsi(countText.left(blank));
    // The count only tells whether there are sensors at all. All eight numbers are tried, so
    // sensors 1 and 5 are both found when the count is 2.
    if (ReadInteger(countText, 0) != 0) {
        for (int n = 1; n <= 8; ++n) {
            const QString locationKey = NumberedKey(keys::SensorLocation, n);
            const QString location =
                s.has(locationKey) ? s.value(locationKey) : QStringLiteral("--");
            // The "--" given for a missing location fails the test for "B" and so skips the
            // number. The check for an empty text must come first, as at(0) needs a character.
            if (location.isEmpty() || location.at(0) != QLatin1Char('B'))
                continue;
            ViewRow sensor = sensorCaption(r, location);
            renderSensor(r, n, sensor);
            countRow.children.push_back(std::move(sensor));
        }
    }
    out.push_back(std::move(countRow));
}

// Splits "module, tab, code, tab, text" into "module - code: text". With a single tab the code
// stays empty and the rest is the text; with no tab the whole value follows " - : ". The value is
// taken by copy because it is cut down along the way.
QString storedCodeLine(QString value) {
    QString module;
    QString code;
    const qsizetype tab = value.indexOf(QLatin1Char('\t'));
    if (tab > 0) {
        module = value.left(tab);
        value = value.mid(tab + 1);
        const qsizetype next = value.indexOf(QLatin1Char('\t'));
        if (next > 0) {
            code = value.left(next);
            value = value.mid(next + 1);
        }
    }
    return module + QStringLiteral(" - ") + code + QStringLiteral(": ") + value;
}

void renderStoredCodes(const Renderer& r, std::vector<ViewRow>& out) {
    const Section& s = r.s;
    // A DTCMILSTATUS of 2 hides the stored codes altogether. The default of -1 keeps a missing or
    // unreadable status from doing the same.
    if (ReadInteger(s.value(keys::DtcMilStatus), -1) == 2 || !s.has(keys::StoredCount))
        return;
    const int count = ReadInteger(s.value(keys::StoredCount), 0);
    QString shown = QString::number(count);
    // The word follows only a count other than zero, so an empty list reads just "0". The row
    // shows the count as read, even where boundedCount lets fewer codes through below it.
    if (count != 0)
        shown += QLatin1Char(' ') + r.msg(keys::Stored);
    ViewRow row = r.row(keys::StoredCount, shown);
    for (int i = 1; i <= boundedCount(count, s); ++i)
        row.children.push_back(
            Renderer::line(storedCodeLine(s.value(NumberedKey(keys::Stored, i)))));
    out.push_back(std::move(row));
}

void renderMilChecks(const Renderer& r, std::vector<ViewRow>& out) {
    const Section& s = r.s;
    // 3 is also the default, so an unreadable MIL status hides the whole group just as a stored 3
    // does.
    if (!s.has(keys::MilStatus) || ReadInteger(s.value(keys::MilStatus), 3) == 3)
        return;
    ViewRow group = r.caption(r.msg("MANUAL"));
    const bool manual2 = s.has(keys::ManualMilSeen);
    const bool manual3 = s.has(keys::ManualMilAtIgnition);
    if (manual3) {
        group.children.push_back(
            r.row(keys::ManualMilAtIgnition,
                  r.translated(keys::ManualMilAtIgnition, s.value(keys::ManualMilAtIgnition),
                               {"OK", "NOK", "EMPTY"})));
    }
    if (manual2) {
        group.children.push_back(r.row(
            keys::ManualMilSeen, r.translated(keys::ManualMilSeen, s.value(keys::ManualMilSeen),
                                              {"OK", "NOK", "EMPTY"})));
    }
    group.children.push_back(r.row(
        keys::MilStatus, r.translated(keys::MilStatus, s.value(keys::MilStatus), {"0", "1", "2"})));
    // The verdict is that of the section alone, as every look-up of the view.
    const MeasurementDocument section = s.asDocument();
    // The verdict comes back as a message key. An empty key, or one whose text is empty, leaves
    // the verdict row out.
    const QString key = MilTestVerdict(&section, false);
    const QString text = key.isEmpty() ? QString() : r.msg(key);
    if (!text.isEmpty())
        group.children.push_back(r.row("MANUALSTATUS", text));
    out.push_back(std::move(group));
}

// Explains a failed test, so it adds nothing unless TESTSTATUS is exactly "0" and the problems are
// stored.
void renderProblems(const Renderer& r, std::vector<ViewRow>& out) {
    const Section& s = r.s;
    if (!s.has(keys::TestStatus) || s.value(keys::TestStatus) != QLatin1String("0") ||
        !s.has(keys::TestProblems))
        return;
    const QString value = s.value(keys::TestProblems);
    const int problems = ReadInteger(value, 0);
    // Writing the number back tells a plain number from other text: "13" is taken as a mask, while
    // "013" or "abc" differs from its rewritten form and is shown as stored.
    if (value == QString::number(problems)) {
        // Only the low eight bits count as problems; a mask of 0 or 256 gives no row.
        if ((problems & 0xFF) == 0)
            return;
        // Bit 128 takes precedence over all the others, so 129 shows its text alone. The text of
        // 64 is used only when no other bit is set.
        if (problems & 128) {
            out.push_back(r.row(keys::TestProblems, r.msg("TESTPROBLEMS128")));
        } else if (problems == 64) {
            out.push_back(r.row(keys::TestProblems, r.msg("TESTPROBLEMS64")));
        } else {
            const QString label = r.msg(keys::TestProblems);
            ViewRow row;
            row.text = label + QLatin1Char(':');
            row.styledLength = StyledLength(label);
            // One row for each listed bit that is set: 13 is 1 + 4 + 8 and gives the texts of
            // TESTPROBLEMS1, TESTPROBLEMS4 and TESTPROBLEMS8.
            for (int bit : {1, 4, 8, 16, 32}) {
                if (problems & bit)
                    row.children.push_back(
                        Renderer::line(r.msg(keys::TestProblems + QString::number(bit))));
            }
            out.push_back(std::move(row));
        }
    } else if (!value.isEmpty()) {
        out.push_back(r.row(keys::TestProblems, value));
    }
}

// Builds the fixed layout of an inspection: rows appear in the order they are pushed, not in the
// order of the stored lines. Most fields are left out when their key is absent.
void renderInspection(const Renderer& r, ViewRow& data) {
    const Section& s = r.s;
    auto& out = data.children;

    r.raw(out, keys::Standard);
    renderEcmAddresses(r, out);
    r.raw(out, keys::Status);

    if (s.has(keys::SupportedMonitors) || s.has(keys::CompletedMonitors) ||
        s.has(keys::MonitorStatus)) {
        ViewRow monitors = r.caption(r.msg("MONITORS"));
        r.raw(monitors.children, keys::SupportedMonitors);
        r.raw(monitors.children, keys::CompletedMonitors);
        if (s.has(keys::MonitorStatus))
            monitors.children.push_back(
                r.row(keys::MonitorStatus,
                      r.translated(keys::MonitorStatus, s.value(keys::MonitorStatus), {"0", "1"})));
        out.push_back(std::move(monitors));
    }

    // This group is added even when nothing goes into it, unlike the monitors above, so an
    // inspection always has at least this row.
    ViewRow signal = r.caption(r.msg("SEKCJA5A"));
    if (s.has(keys::EngineTempNominal) || s.has(keys::EngineTempMeasured) ||
        s.has(keys::EngineTempStatus)) {
        ViewRow engine = r.caption(r.msg("ENGINETEMP"));
        const QString status = s.value(keys::EngineTempStatus);
        // Status 2 or 3 leaves out both temperatures; the status row below still tells the reader
        // why they are missing.
        const bool notMeasured = s.has(keys::EngineTempStatus) &&
                                 (status == QLatin1String("2") || status == QLatin1String("3"));
        if (!notMeasured) {
            r.raw(engine.children, keys::EngineTempNominal);
            r.raw(engine.children, keys::EngineTempMeasured);
        }
        if (s.has(keys::EngineTempStatus))
            engine.children.push_back(
                r.row(keys::EngineTempStatus,
                      r.translated(keys::EngineTempStatus, status, {"0", "1", "2", "3"})));
        signal.children.push_back(std::move(engine));
    }
    renderOxygenSensors(r, signal.children);
    if (s.has(keys::SensorTestStatus))
        signal.children.push_back(
            r.row(keys::SensorTestStatus,
                  r.translated(keys::SensorTestStatus, trimAnsi(s.value(keys::SensorTestStatus)),
                               {"0", "1"})));
    out.push_back(std::move(signal));

    renderStoredCodes(r, out);
    renderMilChecks(r, out);
    if (s.has(keys::TestStatus))
        out.push_back(r.row(keys::TestStatus,
                            r.translated(keys::TestStatus, s.value(keys::TestStatus), {"0", "1"})));
    renderProblems(r, out);

    if (s.has(keys::UserDescription)) {
        ViewRow remark = r.row(keys::UserDescription, s.value(keys::UserDescription));
        // The limit covers the label, the colon and the value together and shortens only the row.
        // The document line and key kept below still lead to the full remark.
        remark.text.truncate(250);
        // The index cannot be -1 here, because the key was just found in the section.
        const int line = s.find(keys::UserDescription);
        remark.documentLine = s.positions[line];
        remark.documentKey = KeyOfLine(s.lines[line]);
        out.push_back(std::move(remark));
    }
    if (!out.empty())
        data.expand = ViewExpand::All;
}

void renderRun(const Renderer& r, ViewRow& data) {
    const Section& s = r.s;
    auto& out = data.children;
    r.raw(out, keys::RunHeader);
    const bool hasCount = s.has(keys::RunCount);
    // The count row is shown even when the key is missing, with an empty value; the header above
    // it appears only when stored.
    out.push_back(r.row(keys::RunCount, s.value(keys::RunCount)));
    const int count = hasCount ? ReadInteger(s.value(keys::RunCount), 0) : 0;
    for (int i = 1; i <= boundedCount(count, s); ++i) {
        const QString number = QString::number(i);
        ViewRow run;
        run.text = number + QStringLiteral(": ") + s.value(NumberedKey(keys::RunDescription, i));
        // For run 3 the styled length is 2, which covers "3:". For run 12 it is also 2 and covers
        // the digits only.
        run.styledLength = StyledLength(number);
        // Name, unit and address are always shown, empty when missing, so that the runs look
        // alike. The sample count, minimum and maximum below need their keys, and the samples
        // themselves are not shown.
        for (const QString* key : {&keys::RunShortName, &keys::RunUnit, &keys::RunAddress})
            run.children.push_back(r.row(*key, s.value(NumberedKey(*key, i))));
        for (const QString* key : {&keys::RunDataCount, &keys::RunDataMin, &keys::RunDataMax}) {
            if (s.has(NumberedKey(*key, i)))
                run.children.push_back(r.row(*key, s.value(NumberedKey(*key, i))));
        }
        out.push_back(std::move(run));
    }
    if (!out.empty())
        data.expand = ViewExpand::OneLevel;
}

void renderData(const Renderer& r, ViewRow& data) {
    const Section& s = r.s;
    // Without a record type there is no telling which layout applies, so the caption stays without
    // rows.
    if (!s.has(keys::Type))
        return;
    const QString type = s.value(keys::Type);
    data.children.push_back(
        r.row(keys::Type, r.translated(keys::Type, type, {"3", "6", "8", "9"})));
    // The parsed type picks the layout, separately from the text shown for it. A type that is
    // neither an inspection nor a run keeps just its type row.
    const RecordType known = ParseRecordType(type);
    if (IsInspection(known))
        renderInspection(r, data);
    else if (known == RecordType::Run)
        renderRun(r, data);
    // A recorded report shows only its type; the report editor shows the rest.
}

} // namespace

// Gives either no rows at all or a single caption row with everything else below it. The name
// serves both to find the section and as the message key of the caption.
std::vector<ViewRow> BuildSectionRows(const QString& name, const MeasurementDocument& document,
                                      const TStringList& messages) {
    const int start = document.indexOfSection(name);
    // A section line that is the document's last has nothing after it, so there is nothing to
    // show.
    if (start < 0 || start == document.count() - 1)
        return {};
    // Starts after the section line itself; the end is exclusive. The section reads the lines
    // where the document holds them, so the document must stay unchanged until the rows are built.
    const Section section(document, start + 1, document.sectionEnd(start));
    if (section.size() == 0)
        return {};
    const Renderer renderer(section, messages);
    ViewRow caption = renderer.caption(renderer.msg(name));
    if (name == keys::section::Data)
        renderData(renderer, caption);
    else
        renderCommonRows(name, section, renderer, caption);
    std::vector<ViewRow> rows;
    rows.push_back(std::move(caption));
    return rows;
}
