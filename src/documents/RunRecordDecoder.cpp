// Decodes a recorded run of live engine parameters into a document.
#include "documents/RunRecordDecoder.h"

#include "core/Myutils.h"
#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordFields.h"

#include <cmath>

namespace {

using namespace recordfields;

void append(MeasurementDocument& doc, const QString& key, const QString& value) {
    doc.add(KeyLine(key, value));
}

// Whether a sample of that value type and with that many value bytes is
// kept; a float must be a number.
bool accepted(int valueType, QStringView value) {
    // Two hex digits make one byte, so a stray odd digit at the end is not counted.
    const qsizetype bytes = value.size() / 2;
    switch (valueType) {
    case 1:
        // The length test comes first, so the conversion gets a full eight digits. A longer value
        // is accepted too and judged by its first four bytes alone.
        return bytes >= 4 && std::isfinite(Myutils::HexToFloat(value.left(8).toString()));
    case 4:
    case 5:
        return bytes == 1;
    case 6:
    case 7:
        return bytes == 2;
    default:
        return true;
    }
}

// The digits travel with the number because the document stores an extreme as the sample's own hex
// digits, while the float serves only for comparing.
struct Extreme {
    float value = 0;
    QString digits;
};

} // namespace

void AppendDataSectionOfEntry(MeasurementDocument& doc, const MeasurementDocument& entry) {
    doc.add(keys::DataSection);
    const int typeLine = entry.indexOfKey(keys::Type);
    if (typeLine >= 0)
        doc.add(entry.at(typeLine));
}

void RunRecordDecoder::Decode(const QString& file, MeasurementDocument& doc,
                              const MeasurementDocument& entry, const Progress& progress) {
    AppendDataSectionOfEntry(doc, entry);

    const QStringView text(file);
    const int headerBytes = Number(text, 102, 2, 0);
    // The length is given in bytes and the text holds two digits per byte: 300 header bytes end at
    // digit 600. The stream has to be cut off here, before the loop below shortens the header.
    QStringView header = text.left(qsizetype(headerBytes) * 2);
    const QStringView stream =
        text.size() > header.size() ? text.mid(header.size()) : QStringView();
    // Zero bytes in front are dropped in whole pairs to keep the byte alignment, and all later
    // header offsets count from the first byte left. The last pair stays even when it is zero.
    while (header.size() > 2 && header.startsWith(QLatin1String("00")))
        header = header.mid(2);

    append(doc, keys::RunHeader, Text(header, 0, kHeaderTextBytes));
    const int count = Number(header, kHeaderTextBytes + 5, 1, 0);
    append(doc, keys::RunCount, QString::number(count));

    const qsizetype streamBytes = stream.size() / 2;
    const qint64 streamDigits = stream.size();
    for (int i = 1; i <= count; ++i) {
        // Descriptors lie back to back, so the one of parameter 3 starts at byte 120 + 2 * 84 =
        // 288.
        const QStringView d =
            Digits(header, kDescriptorsAt + qsizetype(i - 1) * kDescriptorBytes, kDescriptorBytes);
        const QString id = Hex(d, 0, 1);
        // The type follows the identifier and the three texts: 1 + 48 + 12 + 12 = 73.
        const int valueType = Number(d, 73, 1, 0);
        append(doc, NumberedKey(keys::RunId, i), id);
        append(doc, NumberedKey(keys::RunDescription, i), Text(d, 1, 48));
        append(doc, NumberedKey(keys::RunShortName, i), Text(d, 49, 12));
        append(doc, NumberedKey(keys::RunUnit, i), Text(d, 61, 12));
        append(doc, NumberedKey(keys::RunType, i), QString::number(valueType));
        append(doc, NumberedKey(keys::RunAddress, i), Hex(d, 74, 1));

        QString samples;
        int sampleCount = 0;
        bool haveExtremes = false;
        Extreme minimum, maximum;
        qsizetype position = 0;
        // The samples of all parameters are mixed, so the whole stream is walked once per
        // parameter, picking out the records with its identifier.
        while (position < streamBytes) {
            // The length byte counts itself as well as the identifier, the time stamp and the
            // value. A length of zero would never move the position on, so it ends the walk.
            const int length = PairValue(stream.mid(position * 2, 2));
            if (length <= 0)
                break;
            // A last record that claims more than the stream holds is cut at the stream's end.
            const qsizetype end = qMin<qsizetype>(position + length, streamBytes);
            // A record too short for its identifier and time stamp carries
            // no sample of any parameter; it is stepped over.
            if (length >= 4 && end - position >= 4 && !id.isEmpty() &&
                stream.mid((position + 1) * 2, 2) == id) {
                // Length and identifier are left out; the time stamp stays in front of the value.
                // A record of length 8 gives 12 digits, 4 of time and 8 of value.
                const QStringView bytes = stream.mid((position + 2) * 2, (end - position - 2) * 2);
                const QStringView value = bytes.mid(4);
                if (accepted(valueType, value)) {
                    samples += bytes;
                    samples += QLatin1String("\\n");
                    ++sampleCount;
                    if (valueType == 1) {
                        const QString digits = value.left(8).toString();
                        const float v = Myutils::HexToFloat(digits);
                        if (!haveExtremes) {
                            // The first accepted sample sets both extremes, so the default 0 never
                            // competes with real values.
                            minimum = maximum = Extreme{v, digits};
                            haveExtremes = true;
                        } else {
                            // Ties keep the earlier sample.
                            if (v < minimum.value)
                                minimum = Extreme{v, digits};
                            if (v > maximum.value)
                                maximum = Extreme{v, digits};
                        }
                    }
                }
            }
            position += length;
            // At the last record the count runs half a byte past the stream;
            // it never shows more than the parameter's share.
            if (progress)
                progress(static_cast<int>(qMin(
                    40 + (60 * (2 * qint64(position) + 1) / streamDigits + 60 * qint64(i - 1)) /
                             count,
                    40 + 60 * qint64(i) / count)));
        }
        // A parameter without samples stores the escape alone, which the text export counts as no
        // rows.
        if (sampleCount == 0)
            samples = QStringLiteral("\\n");
        append(doc, NumberedKey(keys::RunDataCount, i), QString::number(sampleCount));
        append(doc, NumberedKey(keys::RunData, i), samples);
        if (haveExtremes) {
            append(doc, NumberedKey(keys::RunDataMin, i), minimum.digits);
            append(doc, NumberedKey(keys::RunDataMax, i), maximum.digits);
        }
        // This is reached even when the walk stopped early or the stream is empty, so each
        // parameter ends on its full share: the second of four reports 70.
        if (progress)
            progress(40 + 60 * i / count);
    }
}
