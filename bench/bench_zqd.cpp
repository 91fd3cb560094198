// Reading and writing a recorded run of about 10 MB, the largest documents
// the program holds, in each stored form; throughput in document bytes, in
// wall-clock time (large documents are read and written by several threads).
//
// Goals ("to_goal" at 1 or more): the scrambled form read at 800 MB/s, the
// compressed one at 400 MB/s, encoded at 1 GB/s and saved (synced and
// renamed) at 300 MB/s; and the program opening such a document within 1.5
// times the time of a bare window that reads and decodes the same file the
// same way and paints the same rows in a plain tree view, up to the painted
// view (BM_OpenAgainstBareWindow: "to_bare_window" at 1.5 or less), taking no
// more than four times the document's size above what the idle program holds
// while it opens it (BM_OpenInProgram: "peak_memory_to_document" at 4 or
// less).
#include "../tests/documents/ViewDump.h"
#include "../tests/documents/ZqdCompressor.h"
#include "BenchApplication.h"

#include "app/Tformzqd640.h"
#include "core/MessageTable.h"
#include "core/Tcrypt.h"
#include "documents/DataViewFiller.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementFile.h"
#include "platform/CodePage.h"
#include "platform/FileDialogs.h"
#include "platform/LargeBuffers.h"
#include "platform/SafeFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bytes over the goal's bytes a second, shown per second: 1 is the goal.
void goalCounter(benchmark::State& state, qint64 bytes, double goalBytesPerSecond) {
    state.counters["to_goal"] =
        benchmark::Counter(double(bytes) / goalBytesPerSecond, benchmark::Counter::kIsRate);
}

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
    recordedRun(); // made once, before any timing
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::encode(recordedRun()));
    state.SetBytesProcessed(state.iterations() * documentBytes());
    goalCounter(state, state.iterations() * documentBytes(), 1e9);
}
BENCHMARK(BM_EncodeScrambled)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WriteScrambled(benchmark::State& state) {
    recordedRun();
    QTemporaryDir dir;
    const QString path = dir.filePath("PRZEBIEG.zqd");
    for (auto _ : state) {
        // As the program saves: the lines written while they are encoded.
        safefile::Failure failure;
        if (!safefile::write(
                path,
                [](const safefile::Put& put) {
                    return MeasurementFile::encodeInPieces(recordedRun(), {}, put);
                },
                failure))
            state.SkipWithError(failure.text.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
    goalCounter(state, state.iterations() * documentBytes(), 300e6);
}
BENCHMARK(BM_WriteScrambled)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same write without what the save adds for safety (the flush to the
// disk and the rename over the old file), to tell the program's share of
// BM_WriteScrambled from the disk's: the fsync's time depends on the disk
// and on what else it has to write.
void BM_WriteScrambledWithoutSync(benchmark::State& state) {
    recordedRun();
    QTemporaryDir dir;
    const QString path = dir.filePath("PRZEBIEG.zqd");
    for (auto _ : state) {
        const QByteArray bytes = MeasurementFile::encode(recordedRun());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            file.write(bytes) != bytes.size())
            state.SkipWithError("the file could not be written");
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
    goalCounter(state, state.iterations() * documentBytes(), 300e6);
}
BENCHMARK(BM_WriteScrambledWithoutSync)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadScrambled(benchmark::State& state) {
    const QByteArray file = MeasurementFile::encode(recordedRun());
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::read(file));
    state.SetBytesProcessed(state.iterations() * documentBytes());
    goalCounter(state, state.iterations() * documentBytes(), 800e6);
}
BENCHMARK(BM_ReadScrambled)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadCompressed(benchmark::State& state) {
    const QByteArray file = zqdtest::Compress(MeasurementFile::encode(recordedRun()));
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::read(file));
    state.SetBytesProcessed(state.iterations() * documentBytes());
    goalCounter(state, state.iterations() * documentBytes(), 400e6);
}
BENCHMARK(BM_ReadCompressed)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State& state) {
    const QByteArray file = zqdtest::Compress(MeasurementFile::encode(recordedRun()));
    QByteArray text;
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::decompress(file, text, error));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Decompress)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadPlain(benchmark::State& state) {
    const QByteArray file = plainForm();
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurementFile::read(file));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_ReadPlain)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BuildRunView(benchmark::State& state) {
    TStringList messages;
    FillDefaultMessages(messages);
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentViewRows(recordedRun(), ViewNodeKind::Document, messages));
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_BuildRunView)->Unit(benchmark::kMillisecond);

// --- opening a large document: the program against a bare window ---------

QString largeFile(bool compressed) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(compressed ? "DUZY.compressed.zqd" : "DUZY.zqd");
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QByteArray scrambled = MeasurementFile::encode(recordedRun());
        file.write(compressed ? zqdtest::Compress(scrambled) : scrambled);
    }
    return path;
}

// The process's resident memory and its peak since the last reset, in bytes,
// as the system counts them.
struct Resident {
    qint64 now = 0;
    qint64 peak = 0;
};

Resident residentMemory() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        qint64 kilobytes = 0;
        if (field == "VmRSS:" && status >> kilobytes)
            r.now = kilobytes * 1024;
        else if (field == "VmHWM:" && status >> kilobytes)
            r.peak = kilobytes * 1024;
    }
    return r;
}

// Starts the peak anew from what the process holds now, once the allocator
// has given back what it keeps of freed memory (a closed document's).
void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Counts the paint events a widget receives, so that an opening is timed up
// to the view the user sees rather than up to a view merely filled.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the events until the watched widget has been painted once more than
// `before`; false when it was not within ten seconds.
bool waitForPaint(const PaintWatch& watch, int before) {
    QElapsedTimer guard;
    guard.start();
    while (watch.paints == before) {
        if (guard.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The least any program can do to show the document: a window with a menu
// bar and a plain tree view, which reads the file in one go, decodes it as
// the program does (the same reader, threads and all), puts the document's
// rows into a plain model and is painted once.
class BareWindow {
public:
    BareWindow() {
        m_window.menuBar()->addMenu("Plik");
        m_tree = new QTreeView;
        m_tree->setHeaderHidden(true);
        m_tree->setModel(&m_model);
        m_window.setCentralWidget(m_tree);
        m_watch = std::make_unique<PaintWatch>(m_tree->viewport());
        FillDefaultMessages(m_messages);
        m_window.resize(800, 600);
        m_window.show();
        QCoreApplication::processEvents();
    }

    // Seconds from the start of the reading to the painted view; negative
    // when the file could not be read or the view was never painted.
    double open(const QString& path) {
        const int paints = m_watch->paints;
        QElapsedTimer clock;
        clock.start();
        // Into a buffer of large pages, as the program reads: a buffer of
        // small pages costs more in page faults here than the decoding.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return -1;
        QByteArray bytes = LargeByteArray(file.size());
        if (file.read(bytes.data(), bytes.size()) != bytes.size())
            return -1;
        MeasurementFile::ReadResult read = MeasurementFile::read(bytes);
        if (!read.ok)
            return -1;
        fill(m_model.invisibleRootItem(),
             DocumentViewRows(read.document, ViewNodeKind::Document, m_messages));
        if (!waitForPaint(*m_watch, paints))
            return -1;
        return clock.nsecsElapsed() / 1e9;
    }

    void close() {
        m_model.clear();
        QCoreApplication::processEvents();
    }

private:
    void fill(QStandardItem* parent, const std::vector<ViewRow>& rows) {
        for (const ViewRow& row : rows) {
            auto* item = new QStandardItem(row.text);
            item->setEditable(false);
            parent->appendRow(item);
            fill(item, row.children);
            if (row.expand != ViewExpand::Collapsed)
                m_tree->setExpanded(item->index(), true);
        }
    }

    TStringList m_messages;
    QMainWindow m_window;
    QStandardItemModel m_model;
    QTreeView* m_tree = nullptr;
    std::unique_ptr<PaintWatch> m_watch;
};

// The program's main window with its "Otwórz" answered by the given file.
struct ProgramWindow {
    explicit ProgramWindow(const QString& path) : environment(std::make_shared<Environment>()) {
        environment->dialogs = [](QDialog&) { return 0; };
        environment->files = [path](const filedialog::Request&) {
            return filedialog::Result{true, path, 1};
        };
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"}, environment);
        window->resize(800, 600);
        window->show();
        QCoreApplication::processEvents();
    }
    std::shared_ptr<Environment> environment;
    std::unique_ptr<TFormZQD640> window;
};

// The program's own "Otwórz" on the same file, up to the painted document,
// against the bare window, the two taken in turn (and in alternating order)
// so that both meet the same load of the shared machine. The time shown is
// the program's; "to_bare_window" is the ratio of the medians (goal: 1.5 or
// less).
void BM_OpenAgainstBareWindow(benchmark::State& state) {
    benchApplication();
    const bool compressed = state.range(0) != 0;
    const QString path = largeFile(compressed);
    BareWindow bare;
    ProgramWindow program(path);
    PaintWatch programPaints(program.window->treeViewData()->viewport());
    std::vector<double> bareSeconds;
    std::vector<double> programSeconds;
    for (auto _ : state) {
        const auto openProgram = [&] {
            malloc_trim(0);
            const int paints = programPaints.paints;
            QElapsedTimer clock;
            clock.start();
            program.window->documentCommands().MenuItemOtworzClick();
            if (!waitForPaint(programPaints, paints))
                return -1.0;
            const double seconds = clock.nsecsElapsed() / 1e9;
            program.window->documentCommands().MenuItemZamknijClick();
            QCoreApplication::processEvents();
            return seconds;
        };
        const auto openBare = [&] {
            malloc_trim(0);
            const double seconds = bare.open(path);
            bare.close();
            return seconds;
        };
        // Each document is closed before the other window opens, so that
        // neither opens beside the other's memory, and each opens once the
        // allocator has given back what it kept of the last one: which of
        // the two closed last must not decide whether the pages of the next
        // reading are still mapped.
        const bool bareFirst = bareSeconds.size() % 2 == 0;
        const double first = bareFirst ? openBare() : openProgram();
        const double second = bareFirst ? openProgram() : openBare();
        const double bareTime = bareFirst ? first : second;
        const double programTime = bareFirst ? second : first;
        if (bareTime < 0 || programTime < 0) {
            state.SkipWithError("the document was not opened and painted");
            break;
        }
        bareSeconds.push_back(bareTime);
        programSeconds.push_back(programTime);
        state.SetIterationTime(programTime);
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
    state.counters["bare_ms"] = median(bareSeconds) * 1e3;
    state.counters["program_ms"] = median(programSeconds) * 1e3;
    if (median(bareSeconds) > 0)
        state.counters["to_bare_window"] = median(programSeconds) / median(bareSeconds);
}
BENCHMARK(BM_OpenAgainstBareWindow)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The memory the program's "Otwórz" takes on the same file: no more than four
// times the document's size above what the idle program holds.
void BM_OpenInProgram(benchmark::State& state) {
    benchApplication();
    const bool compressed = state.range(0) != 0;
    const QString path = largeFile(compressed);
    ProgramWindow program(path);
    TFormZQD640& window = *program.window;
    // The most an opening took above what the idle program held.
    qint64 mostAboveIdle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const qint64 idle = residentMemory().now;
        state.ResumeTiming();
        window.documentCommands().MenuItemOtworzClick();
        QCoreApplication::processEvents();
        mostAboveIdle = std::max(mostAboveIdle, residentMemory().peak - idle);
        state.PauseTiming();
        window.documentCommands().MenuItemZamknijClick();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
    state.counters["peak_memory_to_document"] = double(mostAboveIdle) / double(documentBytes());
}
BENCHMARK(BM_OpenInProgram)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
