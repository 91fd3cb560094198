// The text export of recorded runs, side by side, one sample per line.
#include "documents/RunTextExport.h"

#include "core/Myutils.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/KeyedValues.h"
#include "documents/MeasurementDocument.h"
#include "platform/CodePage.h"
#include "platform/HexDigits.h"
#include "platform/TStringList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const QChar kTab = QLatin1Char('\t');

// A field of the file holds no tab or line break of its own: one would move
// every later field of its line, or start a line, and break the columns.
QString cellText(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return text;
}

// The sample lines of a run's data, the escape backslash + "n" and any
// line break separating them; a final break adds no empty line.
QStringList sampleLines(const QString& data) {
    if (data.isEmpty())
        return {};
    QString text = data;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    TStringList lines;
    lines.setText(text);
    return lines.toStringList();
}

// The number of rows a run fills: up to its last sample. An empty line holds
// no sample; it keeps its row only when a sample follows it, so a run
// without data (stored as the escape alone) fills none.
int filledRows(const QStringList& lines) {
    int rows = static_cast<int>(lines.size());
    while (rows > 0 && lines.at(rows - 1).isEmpty())
        --rows;
    return rows;
}

} // namespace

QString RunSampleTimeText(QStringView digits) {
    const double tenths = static_cast<double>(HexDigitsValue<quint64>(digits.left(4)));
    return Myutils::FormatFloatDecimals(1, tenths * 0.1);
}

QString RunSampleValueText(int type, QStringView digits) {
    switch (type) {
    case 1: {
        const float value = Myutils::HexToFloat(digits.left(8).toString());
        if (!std::isfinite(value))
            return QStringLiteral("0");
        const QString text = Myutils::FormatFloatDecimals(3, value);
        return text.isEmpty() ? QStringLiteral("0") : text;
    }
    case 2: {
        return cellText(codepage::decode(HexTextBytes(digits)));
    }
    case 4:
        return QString::number(static_cast<std::uint8_t>(HexDigitsValue<quint64>(digits.left(2))));
    case 5:
        return QString::number(static_cast<std::int8_t>(HexDigitsValue<quint64>(digits.left(2))));
    case 6:
        return QString::number(static_cast<std::uint16_t>(HexDigitsValue<quint64>(digits.left(4))));
    case 7:
        return QString::number(static_cast<std::int16_t>(HexDigitsValue<quint64>(digits.left(4))));
    default:
        return cellText(digits.toString());
    }
}

QStringList BuildRunTextExport(const MeasurementDocument& doc, const std::vector<int>& chosenRuns,
                               const QString& timeTitle, const QString& valueTitle) {
    const int count = ReadInteger(doc.value(keys::RunCount), 0);
    std::vector<int> runs;
    for (const int run : chosenRuns) {
        if (run >= 1 && run <= count)
            runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());

    const KeyedValues values(doc, keys::RunPrefix);
    const auto runValue = [&values](QStringView key, int run) { return values.value(key, run); };

    QString descriptions, names, titles;
    const QString title =
        cellText(timeTitle) + QStringLiteral(" [s]") + kTab + cellText(valueTitle) + kTab + kTab;
    std::vector<QStringList> samples;
    std::vector<int> types;
    int rows = 0;
    for (const int run : runs) {
        descriptions += cellText(runValue(keys::RunDescription, run)) + kTab + kTab + kTab;
        names += cellText(runValue(keys::RunShortName, run)) + kTab +
                 cellText(runValue(keys::RunUnit, run)) + kTab + kTab;
        titles += title;
        samples.push_back(sampleLines(runValue(keys::RunData, run)));
        types.push_back(ReadInteger(runValue(keys::RunType, run), 0));
        rows = std::max(rows, filledRows(samples.back()));
    }

    QStringList lines{doc.value(keys::RunHeader), QString(), descriptions, names,
                      titles};
    if (rows == 0)
        return lines;
    const QString emptyCell = QString(3, kTab);
    // A row is as long as the longest before it, near enough: its room is
    // taken at once, not grown field by field.
    qsizetype widest = 3 * qsizetype(runs.size());
    for (int r = 0; r < rows; ++r) {
        QString line;
        line.reserve(widest);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const QStringList& own = samples[k];
            if (r >= own.size() || own.at(r).isEmpty()) {
                line += emptyCell;
                continue;
            }
            const QStringView sample(own.at(r));
            line +=
                RunSampleTimeText(sample.left(4)) + kTab +
                RunSampleValueText(types[k], sample.size() > 4 ? sample.mid(4) : QStringView()) +
                kTab + kTab;
        }
        widest = std::max(widest, line.size());
        lines.append(line);
    }
    return lines;
}

QByteArray RunTextExportBytes(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return codepage::encode(text);
}
