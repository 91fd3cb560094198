// An import of a whole file from the simulated scanner, on a line made as
// strict as a real one (Simulator::SetLineRate): each request is received
// only after its own line time, and each reply arrives at line speed. The
// same import three ways, on the same line:
//  - BM_MinimalLoop: a bare client that writes each chunk's request and
//    reads its reply, and does nothing else;
//  - BM_ImportThroughTheLink: the connection logic and its reply-wait
//    worker, without windows;
//  - BM_ImportInTheProgram: the program's own "Importuj" in its main window,
//    with the busy window, the status bar, and the recorded run decoded and
//    shown at the end.
//
// Counters: ratio_to_line_limit, the line's own time for the import (every
// chunk costs a 10-byte request and a reply of 10 bytes and its data, 10
// bits a byte) over the time taken; ratio_to_minimal_loop, the bare client's
// time over this one's. Both come from each loop's best import, so that
// other work on the machine weighs less in them. Goals at 128-byte chunks, at 921600 and 115200
// bit/s: the program at 0.95 of the minimal loop or more, and at 0.9 of the
// line's limit or more. first_to_minimal_loop compares the first imports
// after connecting alone, as a user's often is: what a window pays only
// once (its backing store growing, say) shows there and not in the best
// import. The line and the scanner have a first time too, so the minimal
// loop's first import is what it is compared with.
//
// The program's import also counts what other work on the machine does not
// change: gui_cpu_ms, the processor time of the program's own thread for
// one import (the median of the imports), and paints, the paint events its
// windows took in that time (the median too).
#include "BenchApplication.h"

#include "app/Tformzqd640.h"
#include "documents/TreeNode.h"
#include "link/LinkUi.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "link/Zqd640protocol.h"
#include "platform/Environment.h"
#include "support/RecordBuilders.h"
#include "support/SessionItems.h"
#include "support/Simulator.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kChunks = 100;

// The processor time of the calling thread, in milliseconds.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Calls `painted` at each paint event that the watched object (a widget, or
// the application for every widget) takes while this lives.
class PaintWatch : public QObject {
public:
    PaintWatch(QObject* watched, std::function<void()> painted)
        : m_watched(watched), m_painted(std::move(painted)) {
        watched->installEventFilter(this);
    }
    ~PaintWatch() override { m_watched->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    QObject* m_watched;
    std::function<void()> m_painted;
};

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T() : values[values.size() / 2];
}

// The line's own time for an import of `chunks` chunks and the empty one
// that ends the file.
double lineSeconds(int rate, int chunkSize, int chunks) {
    return double(chunks * (chunkSize + 20) + 20) * 10.0 / rate;
}

// The seconds of the minimal loop's imports, by rate and chunk size.
struct LoopSeconds {
    double best = 0;
    double first = 0;
};
std::map<std::pair<int, int>, LoopSeconds>& minimalSeconds() {
    static std::map<std::pair<int, int>, LoopSeconds> seconds;
    return seconds;
}

// Runs `import` once per iteration, timing it alone (not `prepare`, what
// a user does before the import); reports the ratios.
void measure(benchmark::State& state, int rate, int chunkSize, bool minimal,
             const std::function<bool()>& import, const std::function<void()>& prepare = {}) {
    double best = 0;
    double first = 0;
    qint64 imports = 0;
    for (auto _ : state) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        if (!import()) {
            state.SkipWithError("the import failed");
            return;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (imports == 0)
            first = seconds;
        best = imports == 0 ? seconds : std::min(best, seconds);
        ++imports;
    }
    state.SetBytesProcessed(imports * qint64(kChunks) * chunkSize);
    state.counters["ratio_to_line_limit"] = lineSeconds(rate, chunkSize, kChunks) / best;
    const auto key = std::make_pair(rate, chunkSize);
    if (minimal)
        minimalSeconds()[key] = {best, first};
    else if (minimalSeconds().count(key)) {
        state.counters["ratio_to_minimal_loop"] = minimalSeconds()[key].best / best;
        state.counters["first_to_minimal_loop"] = minimalSeconds()[key].first / first;
    }
}

// A recorded run of exactly `bytes` bytes (two parameters sampled together,
// then single samples to make up the size), so that the import ends with a
// run decoded and shown, as a user's does.
QByteArray recordedRunOfSize(int bytes) {
    records::RecordedRun run;
    run.parameters = {records::RunParameter{},
                      records::RunParameter{2, "Coolant temperature", "ECT", "C", 4, 0x10}};
    // Sizes of the samples: 8 bytes for the first parameter, 5 for the
    // second; any rest from 28 bytes up is made of them.
    constexpr int kHeader = 120 + 84 * 2;
    const int pairs = qMax(0, (bytes - kHeader - 28) / 13);
    int t = 0;
    for (; t < pairs; ++t) {
        run.samples.append({1, t, records::Single(800.0f + float(t % 4000))});
        run.samples.append({2, t, sim::Bytes({60 + t % 60})});
    }
    int rest = bytes - kHeader - 13 * pairs;
    int singles = 0;
    while (singles * 8 <= rest && (rest - singles * 8) % 5 != 0)
        ++singles;
    for (int i = 0; i < singles; ++i, ++t)
        run.samples.append({1, t, records::Single(900.0f)});
    for (rest -= singles * 8; rest >= 5; rest -= 5, ++t)
        run.samples.append({2, t, sim::Bytes({70})});
    return records::BuildRecordedRun(run);
}

// A scanner with one file of kChunks chunks, paced to the rate.
struct PacedScanner {
    sim::Simulator scanner;
    QString ident;
    bool ok = false;
    PacedScanner(int chunkSize) {
        ok = scanner.Start();
        scanner.SetChunkSize(chunkSize);
        const QByteArray file = recordedRunOfSize(chunkSize * kChunks);
        const QByteArray id = scanner.AddFile(sim::Ident(0), "PRZEBIEG", 6, file);
        ok = ok && !id.isEmpty() && file.size() == chunkSize * kChunks;
        ident = QString::fromLatin1(id.toHex().toUpper());
    }
};

void BM_MinimalLoop(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int chunkSize = static_cast<int>(state.range(1));
    PacedScanner paced(chunkSize);
    const int fd = ::open(QFile::encodeName(paced.scanner.SlavePath()).constData(),
                          O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (!paced.ok || fd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    paced.scanner.SetLineRate(rate);
    const QByteArray ident = QByteArray::fromHex(paced.ident.toLatin1());
    const auto readExactly = [fd](char* into, int n) {
        int got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                return false;
            const ssize_t r = ::read(fd, into + got, size_t(n - got));
            if (r <= 0)
                return false;
            got += int(r);
        }
        return true;
    };
    measure(state, rate, chunkSize, true, [&] {
        for (int chunk = 0; chunk <= kChunks; ++chunk) {
            const QByteArray request = sim::Frame(sim::Bytes({0x03, 0x00}) + ident +
                                                  sim::Bytes({chunk >> 8, chunk & 0xFF}));
            if (::write(fd, request.constData(), size_t(request.size())) != request.size())
                return false;
            char reply[256];
            if (!readExactly(reply, 1) ||
                !readExactly(reply + 1, static_cast<unsigned char>(reply[0]) - 1))
                return false;
            if (static_cast<unsigned char>(reply[0]) == 10)
                return chunk == kChunks;
        }
        return false;
    });
    ::close(fd);
}

// The windows' part reduced to what an import needs: each chunk queues
// the next, the empty one ends the file.
class ImportUi : public LinkUi {
public:
    ScannerLink* link = nullptr;
    QString port;
    QEventLoop* loop = nullptr;
    bool done = false;
    bool failed = false;
    int chunk = 0;

    QString LinkText(const QString&) const override { return QString(); }
    msgbox::Result LinkAsk(BoxOwner, const QString&, const QString&, msgbox::Icon,
                           msgbox::Buttons) override {
        failed = true;
        if (loop)
            loop->quit();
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
    void HandleTreeReply(const ReplyFrame&) override {}
    void HandleIdnReply(const ReplyFrame&) override {}
    void ReceiveFileChunk(const ReplyFrame& reply) override {
        int progress = 0;
        int second = 0;
        QString data;
        reply.FileChunk(progress, second, data);
        if (data.isEmpty()) {
            done = true;
            if (loop)
                loop->quit();
            return;
        }
        link->ImportChunkReceived(reply.Ident(), chunk - 1, data);
        ++chunk;
    }
    void KeepPartialFile(const ReplyFrame&) override {}
    void HandleStatReply(const ReplyFrame&) override {}
    void HandleFunReply(const ReplyFrame&) override {}
    void HandleActReply(const ReplyFrame&, const QString&) override {}
    void OpenServiceWindow() override {}
    bool ServiceWindowShown() const override { return false; }
    bool ServiceReading() const override { return false; }
    void ServiceConnectionEnded() override {}
    void ServiceEndTransfer() override {}
    int ServiceRemainingMs() override { return -1; }
    int SystemImageBytes() const override { return 0; }
    QString ProgramTitle() const override { return QString(); }
};

void BM_ImportThroughTheLink(benchmark::State& state) {
    benchApplication();
    const int rate = static_cast<int>(state.range(0));
    const int chunkSize = static_cast<int>(state.range(1));
    PacedScanner paced(chunkSize);
    if (!paced.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ImportUi ui;
    ui.port = paced.scanner.SlavePath();
    ScannerLink link(ui);
    ui.link = &link;
    link.Timer()->setInterval(24 * 3600 * 1000);
    link.MenuItemPolaczClick(ScannerLink::Sender::Command);
    runUntil([&] {
        return !link.ExchangeRunning() && link.QueueEmpty() && link.CurrentRequest().isEmpty();
    });
    paced.scanner.SetLineRate(rate);
    measure(state, rate, chunkSize, false, [&] {
        QEventLoop loop;
        ui.loop = &loop;
        ui.done = false;
        ui.chunk = 0;
        link.BeginImport(paced.ident);
        link.WMSendNext();
        runLoop(loop);
        ui.loop = nullptr;
        return ui.done && !ui.failed && ui.chunk == kChunks;
    });
    link.MenuItemPolaczClick(ScannerLink::Sender::None);
}

void BM_ImportInTheProgram(benchmark::State& state) {
    benchApplication();
    const int rate = static_cast<int>(state.range(0));
    const int chunkSize = static_cast<int>(state.range(1));
    PacedScanner paced(chunkSize);
    if (!paced.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    bool asked = false;
    auto environment = std::make_shared<Environment>();
    environment->dialogs = [](QDialog&) { return 0; };
    environment->boxes = [&asked](const msgbox::Request&) {
        asked = true;
        return msgbox::Result::No;
    };
    // The scanner's port is offered on the command line and chosen in the
    // port menu, as a user does.
    auto window = std::make_unique<TFormZQD640>(
        QStringList{"zqd640", "COMPORT=" + paced.scanner.SlavePath()}, environment);
    window->show();
    window->link().Timer()->setInterval(24 * 3600 * 1000);
    if (auto* ports = window->findChild<QMenu*>(QStringLiteral("MenuItemCOM"))) {
        for (QAction* item : ports->actions())
            if (item->text().contains(paced.scanner.SlavePath()))
                item->trigger();
    }
    if (auto* connect = window->findChild<QAction*>(QStringLiteral("MenuItemPolacz")))
        connect->trigger();
    runUntil([&] {
        const ScannerLink& link = window->link();
        return !link.ExchangeRunning() && link.QueueEmpty() && link.CurrentRequest().isEmpty() &&
               !window->scannerCommands().connectingWindow();
    });
    TreeNode* entry = itemOf(*window, window->scannerCommands().FindDeviceNode(paced.ident));
    if (!entry || asked) {
        state.SkipWithError("the scanner's file is not there");
        return;
    }
    paced.scanner.SetLineRate(rate);
    QTreeWidget* tree = window->treeView();
    // The user picks the entry first; what the window does to show it is
    // not the import's.
    const auto pickEntry = [&] {
        tree->setCurrentItem(entry);
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() >= 50; });
    };
    std::vector<double> cpuMs;
    std::vector<int> paints;
    measure(
        state, rate, chunkSize, false,
        [&] {
            const double cpuBefore = threadCpuMs();
            int painted = 0;
            const PaintWatch paintsOfTheProgram(QCoreApplication::instance(), [&] { ++painted; });
            const int before = tree->topLevelItemCount();
            QEventLoop loop;
            // The import has ended when the user sees its document: its node
            // added and current, the busy window gone, and the data view
            // painted since.
            const auto shown = [&] {
                return tree->topLevelItemCount() > before &&
                       !window->scannerCommands().busyWindow();
            };
            const PaintWatch end(window->treeViewData()->viewport(), [&] {
                if (shown())
                    loop.quit();
            });
            window->documentCommands().MenuItemImportujClick();
            runLoop(loop);
            cpuMs.push_back(threadCpuMs() - cpuBefore);
            paints.push_back(painted);
            const int count = tree->topLevelItemCount();
            return !asked && count > before &&
                   tree->currentItem() == tree->topLevelItem(count - 1) &&
                   !window->scannerCommands().busyWindow();
        },
        pickEntry);
    state.counters["gui_cpu_ms"] = median(cpuMs);
    state.counters["paints"] = median(paints);
    window->link().MenuItemPolaczClick(ScannerLink::Sender::None);
    window.reset();
}

void importArgs(benchmark::internal::Benchmark* b) {
    for (int rate : {921600, 115200})
        b->Args({rate, 128});
    b->Args({921600, 245});
    b->ArgNames({"rate", "chunk"});
    b->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MinimalLoop)->Apply(importArgs);
BENCHMARK(BM_ImportThroughTheLink)->Apply(importArgs);
BENCHMARK(BM_ImportInTheProgram)->Apply(importArgs);

} // namespace
