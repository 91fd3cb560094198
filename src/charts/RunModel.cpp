// The recorded runs of a document as the run list and the charts read them.
#include "charts/RunModel.h"

#include "core/Myutils.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/KeyedValues.h"
#include "documents/MeasurementDocument.h"
#include "platform/HexDigits.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// Turns the stored text of a document's runs into list items and decoded samples. ListRuns takes
// the bounded run count, gathers the lines that share the keys' common prefix and reads each field
// by key name plus run number, while the single-run readers ask the document directly. Both ways
// go through the same type and address parsers, so a list and a chart agree about a run. Sample
// data is split into lines first, then decoded line by line according to the run's type.
RunKeys RunKeys::standard() {
    return {keys::RunCount,     keys::RunData, keys::RunType,    keys::RunDescription,
            keys::RunShortName, keys::RunUnit, keys::RunAddress, keys::RunDataMin,
            keys::RunDataMax};
}

// These are the types DecodeSampleLine finds a value for. A type added only here would be charted
// as a flat line at 0.
bool IsChartableRunType(int type) {
    return type == 1 || (type >= 4 && type <= 7);
}

quint32 ReadHexField(QStringView digits) {
    return HexDigitsValue<quint32>(digits);
}

namespace {

QString runValue(const MeasurementDocument& doc, const QString& key, int run) {
    return doc.value(key + QString::number(run));
}

QString runValue(const KeyedValues& values, const QString& key, int run) {
    return values.value(key, run);
}

int runType(const QString& text) {
    return ReadInteger(text, 0);
}

int runAddress(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // Only bare hex digits are an address ("0x" is put in front of them).
    if (!ok || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ||
        text.contains(QLatin1Char('x'), Qt::CaseInsensitive) || text.contains(QLatin1Char(' ')) ||
        value > 0x7FFFFFFFu)
        return -1;
    // The limit above keeps this cast from going negative, so that -1 can only mean "no address":
    // "7FFFFFFF" is the highest one accepted, "80000000" gives -1.
    return static_cast<int>(value);
}

// What the keys of a run have in common: only lines that begin with it are
// looked at when the runs are read.
QString runKeyPrefix(const RunKeys& keys) {
    // Starts from the data key and is shortened by each further key: "06DATA" against "06TYPE"
    // leaves "06". The count key takes no part, as the count is read from the document itself.
    QString prefix = keys.data;
    for (const QString* key : {&keys.type, &keys.description, &keys.shortName, &keys.unit,
                               &keys.address, &keys.dataMin, &keys.dataMax}) {
        qsizetype n = 0;
        while (n < prefix.size() && n < key->size() && prefix[n] == key->at(n))
            ++n;
        prefix.truncate(n);
    }
    return prefix;
}

} // namespace

int ReadRunCount(const MeasurementDocument& doc, const RunKeys& keys) {
    const int count = ReadInteger(doc.value(keys.count), 0);
    // Only the top is cut: a negative count comes through, and a caller has to treat it like 0, as
    // ListRuns does. A count of 9000 gives 255 in a document of 40 lines and 600 in one of 600.
    return std::min(count, std::max(kMaxRecordedRuns, doc.count()));
}

int ReadRunType(const MeasurementDocument& doc, const RunKeys& keys, int run) {
    return runType(runValue(doc, keys.type, run));
}

int ReadRunAddress(const MeasurementDocument& doc, const RunKeys& keys, int run) {
    return runAddress(runValue(doc, keys.address, run));
}

bool IsRunBound(const QString& text) {
    // Only the length is looked at, so eight characters that are no hex still count as a stored
    // bound.
    return text.size() == 8;
}

double ReadRunBound(const QString& text) {
    if (text.size() != 8)
        return 0;
    return Myutils::HexToFloat(text);
}

QStringList SplitSampleLines(const QString& data) {
    QStringList lines;
    if (data.isEmpty())
        return lines;
    // Two characters, a backslash and the letter n, not a line break; the search therefore steps
    // on by the size of the escape.
    const QString escape = QStringLiteral("\\n");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = data.indexOf(escape, from);
        if (at < 0) {
            if (from < data.size())
                lines.append(data.mid(from));
            break;
        }
        lines.append(data.mid(from, at - from));
        from = at + escape.size();
    }
    return lines;
}

RunSample DecodeSampleLine(QStringView line, int type) {
    RunSample sample;
    sample.tenths = static_cast<int>(ReadHexField(line.left(4)));
    sample.seconds = static_cast<double>(static_cast<float>(sample.tenths) * 0.1f);
    const QStringView rest = line.size() > 4 ? line.mid(4) : QStringView();
    switch (type) {
    case 1:
        // The eight digits are the bit pattern of the single, not its number: "3F800000" gives
        // 1.0.
        sample.value = std::bit_cast<float>(static_cast<std::uint32_t>(ReadHexField(rest.left(8))));
        break;
    case 4:
        sample.value = static_cast<std::uint8_t>(ReadHexField(rest.left(2)));
        break;
    case 5:
        // The narrow signed cast brings in the sign: "FF" is -1 here, but 255 for type 4.
        sample.value = static_cast<std::int8_t>(ReadHexField(rest.left(2)));
        break;
    case 6:
        sample.value = static_cast<std::uint16_t>(ReadHexField(rest.left(4)));
        break;
    case 7:
        sample.value = static_cast<std::int16_t>(ReadHexField(rest.left(4)));
        break;
    default:
        break;
    }
    return sample;
}

std::vector<RunSample> DecodeRunSamples(const QString& data, int type) {
    std::vector<RunSample> samples;
    for (const QString& line : SplitSampleLines(data)) {
        // From the first empty line on, a sample's index here is smaller than its line's position
        // in SplitSampleLines.
        if (!line.isEmpty())
            samples.push_back(DecodeSampleLine(line, type));
    }
    return samples;
}

std::vector<RunSample> ReadRunSamples(const MeasurementDocument& doc, const RunKeys& keys,
                                      int run) {
    return DecodeRunSamples(runValue(doc, keys.data, run), ReadRunType(doc, keys, run));
}

std::vector<RunListItem> ListRuns(const MeasurementDocument& doc, const RunKeys& keys,
                                  bool chartMode) {
    std::vector<RunListItem> items;
    const int count = ReadRunCount(doc, keys);
    if (count <= 0)
        return items;
    const KeyedValues values(doc, runKeyPrefix(keys));
    const auto listed = [&](int run) {
        return !chartMode || IsChartableRunType(runType(runValue(values, keys.type, run)));
    };

    bool addressesDiffer = false;
    if (chartMode) {
        // A flag of its own is needed because -1 is also the address of a run that names none:
        // such a run and one with an address count as different.
        bool haveReference = false;
        int reference = -1;
        for (int run = 1; run <= count && !addressesDiffer; ++run) {
            if (!listed(run))
                continue;
            const int address = runAddress(runValue(values, keys.address, run));
            if (!haveReference) {
                reference = address;
                haveReference = true;
            } else if (address != reference) {
                addressesDiffer = true;
            }
        }
    }

    for (int run = 1; run <= count; ++run) {
        if (!listed(run))
            continue;
        RunListItem item;
        // Counts the items listed so far, not the run numbers: when run 1 is not chartable, runs 2
        // and 3 are the ticked ones.
        item.checked = !chartMode || items.size() < 2;
        QString description;
        const QString addressText = runValue(values, keys.address, run);
        // The address goes in as stored, not as parsed, and a run without one gets no lone colon.
        if (addressesDiffer && !addressText.isEmpty())
            description = addressText + QStringLiteral(": ");
        description += runValue(values, keys.description, run);
        item.shortName = runValue(values, keys.shortName, run);
        item.unit = runValue(values, keys.unit, run);
        item.caption = description;
        const QString dataMin = runValue(values, keys.dataMin, run);
        const QString dataMax = runValue(values, keys.dataMax, run);
        item.info = std::make_unique<TPrzebiegInfo>(run, runAddress(addressText),
                                                    ReadRunBound(dataMin), ReadRunBound(dataMax),
                                                    description, item.shortName, item.unit);
        // A missing bound reads as 0, just like a stored zero; this flag tells them apart and
        // needs both bounds.
        item.info->BoundsStored = IsRunBound(dataMin) && IsRunBound(dataMax);
        items.push_back(std::move(item));
    }
    return items;
}
