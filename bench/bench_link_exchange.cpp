// One exchange with the simulated scanner through the port and the reply-wait
// worker, as fast as the line allows and paced to the scanner's line rates
// (10 bits a byte): what an import of a file costs per chunk.
#include "link/Tcomport.h"
#include "link/Tthreadwaitforreply.h"
#include "link/Zqd640protocol.h"
#include "support/Simulator.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FileChunkExchange(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    sim::Simulator scanner;
    if (!scanner.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    scanner.SetChunkSize(245);
    const QByteArray file = scanner.AddFile(sim::Ident(0), "F", 6, QByteArray(245 * 64, 'x'));
    scanner.SetLineRate(rate);
    TComPort port;
    port.SetPort(scanner.SlavePath());
    port.SetBaudRate(rate == 0 ? 921600 : static_cast<std::uint32_t>(rate));
    port.Open();
    const QString ident = QString::fromLatin1(file.toHex().toUpper());
    int chunk = 0;
    qint64 bytes = 0;
    TThreadWaitForReply worker;
    for (auto _ : state) {
        worker.Begin(&port, 1000, BuildFileChunkRequest(ident, chunk % 64));
        TExchangeResult result;
        worker.WaitAndTake(result);
        if (!VerifyFrame(result.reply)) {
            state.SkipWithError("bad reply");
            break;
        }
        bytes += result.reply.size() / 2;
        ++chunk;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FileChunkExchange)->Arg(0)->Arg(921600)->Arg(115200)->UseRealTime();

void BM_VerifyFrame(benchmark::State& state) {
    const QString frame = BuildFrame(QString(2 * 250, QLatin1Char('A')));
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyFrame(frame));
    state.SetBytesProcessed(state.iterations() * frame.size() / 2);
}
BENCHMARK(BM_VerifyFrame);

} // namespace
