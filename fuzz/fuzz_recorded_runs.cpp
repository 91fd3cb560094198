// A recorded run is a document like any other, and may have been edited by
// hand: the run list, the charts' samples and the text export must take
// whatever its "06" keys hold, and the charts and the export must read the
// same samples alike.
//
// Input: the document's text, one line a line.
#include "FuzzCheck.h"
#include "charts/RunModel.h"
#include "documents/DocumentValues.h"
#include "documents/KeyedValues.h"
#include "documents/MeasurementDocument.h"
#include "documents/RunTextExport.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The export's row of samples: three fields per run (time, value, an empty
// one), each run's found by its place.
void checkRow(const QString& row, const std::vector<int>& runs, int r,
              const std::vector<QStringList>& lines, const std::vector<int>& types) {
    const QStringList fields = row.split(QLatin1Char('\t'));
    check(fields.size() == qsizetype(3 * runs.size()) + 1);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const QString& time = fields[3 * k];
        const QString& value = fields[3 * k + 1];
        check(fields[3 * k + 2].isEmpty());
        const QStringList& own = lines[k];
        if (r >= own.size() || own[r].isEmpty()) {
            check(time.isEmpty() && value.isEmpty());
            continue;
        }
        // The chart's reading of the same line.
        const RunSample sample = DecodeSampleLine(own[r], types[k]);
        check(sample.tenths >= 0 && sample.tenths <= 0xFFFF);
        bool ok = false;
        const double seconds =
            QString(time).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        check(ok && std::lround(seconds * 10) == sample.tenths);
        if (types[k] >= 4 && types[k] <= 7)
            check(value == QString::number(static_cast<int>(sample.value)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MeasurementDocument doc;
    doc.setText(codepage::decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    const RunKeys keys = RunKeys::standard();
    const int count = ReadRunCount(doc, keys);
    check(count <= std::max(kMaxRecordedRuns, doc.count()));

    for (const bool chartMode : {false, true}) {
        const std::vector<RunListItem> items = ListRuns(doc, keys, chartMode);
        check(items.size() <= std::size_t(std::max(count, 0)));
        int previous = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const RunListItem& item = items[i];
            check(item.info != nullptr);
            const int run = item.info->RunNumber;
            check(run > previous && run <= count);
            previous = run;
            check(item.checked == (!chartMode || i < 2));
            if (chartMode)
                check(IsChartableRunType(ReadRunType(doc, keys, run)));
        }
        if (!chartMode)
            check(items.size() == std::size_t(std::max(count, 0)));
    }

    std::vector<int> chosen;
    std::vector<QStringList> lines;
    std::vector<int> types;
    // The runs the picker offers, one of them twice, and numbers that name
    // no run.
    chosen = {-1, 0, count};
    const int declared = ReadInteger(doc.value(keys.count), 0);
    if (declared < std::numeric_limits<int>::max())
        chosen.push_back(declared + 1);
    // A look-up in the document for each key of each run would pass over
    // its lines thousands of times an input; the first runs are read both
    // ways, and must read alike.
    const KeyedValues values(doc, u"06");
    for (int run = 1; run <= count; ++run) {
        chosen.push_back(run);
        const QString samples = values.value(keys.data, run);
        const int type = ReadInteger(values.value(keys.type, run), 0);
        const std::vector<RunSample> decoded = DecodeRunSamples(samples, type);
        if (run <= 8) {
            check(samples == doc.value(keys.data + QString::number(run)));
            check(type == ReadRunType(doc, keys, run));
            check(decoded.size() == ReadRunSamples(doc, keys, run).size());
        }
        lines.push_back(SplitSampleLines(samples));
        types.push_back(type);
        check(decoded.size() <= std::size_t(lines.back().size()));
    }
    const QStringList exported =
        BuildRunTextExport(doc, chosen, QStringLiteral("Czas\t"), QStringLiteral("Wartość\r\n"));
    check(exported.size() >= 5);
    std::vector<int> runs;
    for (int run = 1; run <= count; ++run)
        runs.push_back(run);
    // Descriptions, names and titles: three fields a run whatever they hold.
    for (int i = 2; i < 5; ++i)
        check(exported[i].count(QLatin1Char('\t')) == qsizetype(3 * runs.size()));
    for (qsizetype r = 5; r < exported.size(); ++r)
        checkRow(exported[r], runs, int(r - 5), lines, types);
    // Every line of the file is one line of it.
    const QByteArray bytes = RunTextExportBytes(exported);
    check(bytes.count('\n') == exported.size() && bytes.count('\r') == exported.size());
    return 0;
}
