// Reading and writing a recorded run of about 10 MB, the largest documents
// the program holds, in each stored form; throughput in document bytes.
#include "../tests/documents/ZqdCompressor.h"

#include "app/MessageTable.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementFile.h"
#include "platform/CodePage.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 20 parameters of about 37,000 samples each: "tttt" time + 8 value digits
// and the line-break escape, as the run decoder stores them.
const MeasurementDocument& recordedRun() {
    static const MeasurementDocument doc = [] {
        MeasurementDocument d;
        d.add("[PROPERTIES]");
        d.add(QString::fromUtf8("P_NAME=PRZEBIEG"));
        d.add(QString::fromUtf8("P_CAR=Żuraw 1.4 16V"));
        d.add("[DATA]");
        d.add("TYPE=6");
        d.add(QString::fromUtf8("06HEADER=Przejazd próbny – Łódź"));
        const int parameters = 20;
        d.add(QStringLiteral("06COUNT=%1").arg(parameters));
        for (int i = 1; i <= parameters; ++i) {
            const QString n = QString::number(i);
            d.add("06ID" + n + "=" +
                  QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper());
            d.add("06DESCRIPTION" + n + QString::fromUtf8("=Prędkość obrotowa silnika"));
            d.add("06SHORTNAME" + n + "=RPM");
            d.add("06UNIT" + n + "=1/min");
            d.add("06TYPE" + n + "=1");
            d.add("06ADDRESS" + n + "=10");
            QString samples;
            const int count = 37000;
            samples.reserve(count * 14);
            for (int s = 0; s < count; ++s)
                samples +=
                    QStringLiteral("%1%2\\n")
                        .arg(s & 0xFFFF, 4, 16, QLatin1Char('0'))
                        .arg(0x44E10000u + static_cast<unsigned>(s * 977), 8, 16, QLatin1Char('0'))
                        .toUpper();
            d.add("06DATACOUNT" + n + "=" + QString::number(count));
            d.add("06DATA" + n + "=" + samples);
            d.add("06DATAMIN" + n + "=44E10000");
            d.add("06DATAMAX" + n + "=450FC000");
        }
        return d;
    }();
    return doc;
}

qint64 documentBytes() {
    qint64 size = 0;
    for (int i = 0; i < recordedRun().count(); ++i)
        size += recordedRun().at(i).size() + 2;
    return size;
}

QByteArray plainForm() {
    QByteArray out;
    for (int i = 0; i < recordedRun().count(); ++i)
        out += codepage::encode(recordedRun().at(i)) + "\r\n";
    return out;
}

void BM_EncodeScrambled(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::encode(recordedRun()));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_EncodeScrambled)->Unit(benchmark::kMillisecond);

void BM_WriteScrambled(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("PRZEBIEG.zqd");
    for (auto _ : state) {
        const QByteArray bytes = MeasurementFile::encode(recordedRun());
        QString error;
        if (!MeasurementFile::writeFile(path, bytes, error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_WriteScrambled)->Unit(benchmark::kMillisecond);

void BM_ReadScrambled(benchmark::State& state) {
    const QByteArray file = MeasurementFile::encode(recordedRun());
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::read(file));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_ReadScrambled)->Unit(benchmark::kMillisecond);

void BM_ReadCompressed(benchmark::State& state) {
    const QByteArray file = zqdtest::Compress(MeasurementFile::encode(recordedRun()));
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::read(file));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_ReadCompressed)->Unit(benchmark::kMillisecond);

void BM_ReadPlain(benchmark::State& state) {
    const QByteArray file = plainForm();
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::read(file));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);

void BM_BuildRunView(benchmark::State& state) {
    TStringList messages;
    FillDefaultMessages(messages);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BuildDocumentView(recordedRun(), ViewNodeKind::Document, messages));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_BuildRunView)->Unit(benchmark::kMillisecond);

} // namespace
