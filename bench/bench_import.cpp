// Decoding a large recorded run, the biggest file the scanner stores, and
// joining the chunks of such a file; throughput in bytes of the file.
#include "documents/FileImport.h"
#include "documents/MeasurementDocument.h"
#include "documents/RunRecordDecoder.h"
#include "platform/Hexascii.h"
#include "support/RecordBuilders.h"

#include <benchmark/benchmark.h>

namespace {

// `parameters` float parameters sampled in turn, `samples` records in all.
QByteArray recordedRun(int parameters, int samples) {
    records::RecordedRun run;
    run.headerText = "Przejazd";
    for (int i = 0; i < parameters; ++i) {
        records::RunParameter p;
        p.id = i + 1;
        run.parameters.append(p);
    }
    run.samples.reserve(samples);
    for (int s = 0; s < samples; ++s)
        run.samples.append(records::RunSample{1 + s % parameters, s / parameters,
                                              records::Single(700.0f + s % 97)});
    return records::BuildRecordedRun(run);
}

void BM_DecodeRecordedRun(benchmark::State& state) {
    const QByteArray file =
        recordedRun(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QString hex = BytesToHex(file);
    MeasurementDocument entry;
    entry.add("TYPE=6");
    for (auto _ : state) {
        MeasurementDocument doc;
        RunRecordDecoder::Decode(hex, doc, entry, [](int) {});
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
// 8 and 20 parameters, about 1 MB and 2.5 MB of samples.
BENCHMARK(BM_DecodeRecordedRun)
    ->Args({8, 130000})
    ->Args({20, 320000})
    ->Unit(benchmark::kMillisecond);

// A file of 10 MB in chunks of 245 bytes, the most one reply carries.
void BM_JoinChunks(benchmark::State& state) {
    const int chunkBytes = 245;
    const int chunks = static_cast<int>(state.range(0) / chunkBytes);
    const QString chunk = BytesToHex(QByteArray(chunkBytes, '\x5A'));
    for (auto _ : state) {
        state.PauseTiming();
        MeasurementDocument entry;
        entry.add("IDENT=00000001");
        entry.add("TYPE=6");
        for (int i = 0; i < chunks; ++i)
            entry.add(QString::number(i) + QLatin1Char('=') + chunk);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FileImport::JoinChunks(entry, chunks - 1));
    }
    state.SetBytesProcessed(state.iterations() * qint64(chunks) * chunkBytes);
}
BENCHMARK(BM_JoinChunks)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

} // namespace
