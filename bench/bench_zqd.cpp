// Reading and writing a recorded run of about 10 MB, the largest documents
// the program holds, in each stored form; throughput in document bytes, in
// wall-clock time (large documents are read and written by several threads).
//
// Goals ("to_goal" at 1 or more): the scrambled form read at 800 MB/s, the
// compressed one at 400 MB/s, encoded at 1 GB/s and saved (synced and
// renamed) at 300 MB/s; and the program opening such a document within 1.5
// times the time of a bare window that reads the same file and fills the
// same rows (BM_Open...: "to_bare_window" at 1.5 or less), taking no more than four times the
// document's size above what the idle program holds while it opens it
// ("peak_memory_to_document" at 4 or less).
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
#include "platform/SafeFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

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

// The best time of each kind, so that the ratio compares like with like.
std::map<std::string, double>& bestSeconds() {
    static std::map<std::string, double> best;
    return best;
}

void recordBest(const std::string& kind, double seconds) {
    double& best = bestSeconds()[kind];
    if (best == 0 || seconds < best)
        best = seconds;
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

// A window with a menu bar and a tree, which reads the file in one go, the
// plain way, and puts the document's rows into the tree.
void BM_OpenBareWindow(benchmark::State& state) {
    benchApplication();
    const bool compressed = state.range(0) != 0;
    const QString path = largeFile(compressed);
    TStringList messages;
    FillDefaultMessages(messages);
    QMainWindow window;
    window.menuBar()->addMenu("Plik");
    auto* tree = new QTreeWidget;
    window.setCentralWidget(tree);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QByteArray text = bytes;
        if (compressed) {
            QString error;
            MeasurementFile::decompress(bytes, text, error, 1);
        }
        MeasurementDocument document;
        for (const QByteArray& line : text.split('\n'))
            document.add(codepage::decode(TCrypt::Decode(line.trimmed())));
        std::function<void(QTreeWidgetItem*, const std::vector<ViewRow>&)> fill =
            [&](QTreeWidgetItem* parent, const std::vector<ViewRow>& rows) {
                for (const ViewRow& row : rows) {
                    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
                    item->setText(0, row.text);
                    fill(item, row.children);
                }
            };
        fill(nullptr, DocumentViewRows(document, ViewNodeKind::Document, messages));
        tree->expandAll();
        QCoreApplication::processEvents();
        recordBest(compressed ? "bare compressed" : "bare scrambled", clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        tree->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
}
BENCHMARK(BM_OpenBareWindow)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The program's own "Otwórz" on the same file, up to the shown document;
// the window itself is made beforehand, as it is there when the user opens.
void BM_OpenInProgram(benchmark::State& state) {
    benchApplication();
    const bool compressed = state.range(0) != 0;
    const QString path = largeFile(compressed);
    auto environment = std::make_shared<Environment>();
    environment->dialogs = [](QDialog&) { return 0; };
    environment->files = [&path](const filedialog::Request&) {
        return filedialog::Result{true, path, 1};
    };
    TFormZQD640 window(QStringList{"zqd640"}, environment);
    window.show();
    QCoreApplication::processEvents();
    // The most an opening took above what the idle program held.
    qint64 mostAboveIdle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const qint64 idle = residentMemory().now;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window.MenuItemOtworzClick();
        QCoreApplication::processEvents();
        recordBest(compressed ? "program compressed" : "program scrambled",
                   clock.nsecsElapsed() / 1e9);
        mostAboveIdle = std::max(mostAboveIdle, residentMemory().peak - idle);
        state.PauseTiming();
        window.MenuItemZamknijClick();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * documentBytes());
    const double bare = bestSeconds()[compressed ? "bare compressed" : "bare scrambled"];
    if (bare > 0)
        state.counters["to_bare_window"] =
            bestSeconds()[compressed ? "program compressed" : "program scrambled"] / bare;
    state.counters["peak_memory_to_document"] = double(mostAboveIdle) / double(documentBytes());
}
BENCHMARK(BM_OpenInProgram)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
