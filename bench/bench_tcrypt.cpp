/*
 * Times TCrypt's encoding and both its decodings over a range of line lengths. Input is made
 * before each loop, the decoders' by Encode itself, so only the call under test is timed.
 */
#include "core/Tcrypt.h"

#include <benchmark/benchmark.h>

namespace {

// A line of a measurement file or a language file: key=value with some
// Polish letters, repeated to the length under test.
QByteArray sampleLine(qsizetype length) {
    static const QByteArray unit("P_VIN=WAUZZZ8E\xB3\xB9\xBF\xF3\xE6 12,345;");
    QByteArray line;
    while (line.size() < length)
        line += unit;
    // Whole units overshoot: for 80, three of 27 bytes make 81 and one is cut.
    line.truncate(length);
    return line;
}

void BM_Encode(benchmark::State& state) {
    const TCrypt crypt(' ');
    const QByteArray line = sampleLine(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crypt.Encode(line));
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_Encode)->Arg(16)->Arg(80)->Arg(1024)->Arg(64 * 1024);

void BM_Decode(benchmark::State& state) {
    const TCrypt crypt(' ');
    const QByteArray line = sampleLine(state.range(0));
    const QByteArray hex = crypt.Encode(line);
    // Decode is static: it gets the hex alone, nothing from crypt.
    for (auto _ : state)
        benchmark::DoNotOptimize(TCrypt::Decode(hex));
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_Decode)->Arg(16)->Arg(80)->Arg(1024)->Arg(64 * 1024);

void BM_DecodeText(benchmark::State& state) {
    const TCrypt crypt(' ');
    const QByteArray line = sampleLine(state.range(0));
    const QString hex = QString::fromLatin1(crypt.Encode(line));
    for (auto _ : state)
        benchmark::DoNotOptimize(TCrypt::DecodeText(hex));
    // Counts the plain line's bytes, not the hex's, so the rate compares with encoding.
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_DecodeText)->Arg(80)->Arg(64 * 1024);

} // namespace
