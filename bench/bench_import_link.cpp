// An import of a whole file through the scanner connection, against the
// simulated scanner paced to the scanner's line rate: the request queue, the
// reply-wait worker and the reply dispatch, chunk after chunk. Besides the
// throughput it reports the share of the line's own limit that is reached:
// each chunk costs a 10-byte request and a reply of 10 bytes plus its data,
// 10 bits a byte on the wire.
#include "link/LinkUi.h"
#include "link/ScannerLink.h"
#include "link/Zqd640protocol.h"
#include "support/Simulator.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_import_link";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The windows' part reduced to what an import needs: each chunk queues
// the next, the empty one ends the file.
class ImportUi : public LinkUi {
public:
    ScannerLink* link = nullptr;
    QString port;
    bool done = false;
    qint64 bytes = 0;

    QString LinkText(const QString&) const override { return QString(); }
    msgbox::Result LinkAsk(BoxOwner, const QString&, const QString&, msgbox::Icon,
                           msgbox::Buttons) override {
        failed = true;
        return msgbox::Result::No;
    }
    QString SelectPort() override { return port; }
    void ConnectCommandsBusy() override {}
    void ComPortAfterOpen() override {}
    void ComPortAfterClose() override {}
    void ComPortError(const QString&, const QString&) override { failed = true; }
    void EmptyDeviceBranch() override {}
    void SetLinkStatusText(const QString&) override {}
    bool ConnectingWindowExists() const override { return false; }
    bool ConnectingWindowShown() const override { return false; }
    void FreeConnectingWindow() override {}
    void EnableMainWindow() override {}
    void ShowBusy(const QString&, bool) override {}
    void UpdateBusy(const QString&, bool) override {}
    void CloseBusy() override {}
    void CloseLinkWindow() override {}
    bool LinkWindowActive() const override { return false; }
    void RefreshDeviceRoot() override {}
    void HandleTreeReply(const QString&) override {}
    void HandleIdnReply(const QString&) override {}
    void ReceiveFileChunk(const QString& reply) override {
        int progress = 0;
        int second = 0;
        QString data;
        ParseFileChunk(reply, progress, second, data);
        if (data.isEmpty()) {
            done = true;
            return;
        }
        bytes += data.size() / 2;
        link->FRequestQueue.add(BuildFileChunkRequest(FileReplyIdent(reply), ++chunk));
    }
    void HandleStatReply(const QString&) override {}
    void HandleFunReply(const QString&) override {}
    void HandleActReply(const QString&, const QString&) override {}
    void OpenServiceWindow() override {}
    bool ServiceWindowShown() const override { return false; }
    bool ServiceReading() const override { return false; }
    void ServiceConnectionEnded() override {}
    void ServiceEndTransfer() override {}
    int ServiceRemainingMs() override { return -1; }
    int SystemImageBytes() const override { return 0; }
    QString ProgramTitle() const override { return QString(); }

    int chunk = 0;
    bool failed = false;
};

void runUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
}

void BM_ImportThroughTheLink(benchmark::State& state) {
    application();
    const int rate = 921600;
    const int chunkSize = static_cast<int>(state.range(0));
    const int fileSize = chunkSize * 100;
    sim::Simulator scanner;
    if (!scanner.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    scanner.SetChunkSize(chunkSize);
    const QByteArray id = scanner.AddFile(sim::Ident(0), "F", 6, QByteArray(fileSize, 'x'));
    const QString ident = QString::fromLatin1(id.toHex().toUpper());

    ImportUi ui;
    ui.port = scanner.SlavePath();
    ScannerLink link(ui);
    ui.link = &link;
    link.Timer()->setInterval(24 * 3600 * 1000);
    link.MenuItemPolaczClick(ScannerLink::Sender::Command);
    runUntil([&] {
        return !link.ExchangeRunning() && link.FRequestQueue.isEmpty() &&
               link.FCurrentRequest.isEmpty();
    });
    scanner.SetLineRate(rate);

    qint64 chunks = 0;
    for (auto _ : state) {
        ui.done = false;
        ui.chunk = 0;
        link.FRequestQueue.add(BuildFileChunkRequest(ident, 0));
        link.SendRequest(link.FRequestQueue.at(0));
        runUntil([&] { return ui.done || ui.failed; });
        if (ui.failed) {
            state.SkipWithError("the import asked a question");
            break;
        }
        chunks += ui.chunk + 1;
    }
    state.SetBytesProcessed(ui.bytes);
    // The line's own limit for this chunk size, in file bytes a second.
    const double limit = double(rate) / 10.0 * chunkSize / (chunkSize + 20);
    state.counters["line_limit_Bps"] = limit;
    // Bytes per second over the limit: 1 would be a line never idle.
    state.counters["ratio_to_line_limit"] =
        benchmark::Counter(double(ui.bytes) / limit, benchmark::Counter::kIsRate);
    state.counters["chunks"] = double(chunks);
    link.MenuItemPolaczClick(ScannerLink::Sender::None);
}
BENCHMARK(BM_ImportThroughTheLink)
    ->Arg(64)
    ->Arg(200)
    ->Arg(245)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
