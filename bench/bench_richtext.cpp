// Loading a report of about 1 MB of RTF into the rich edit control and
// saving it again; goal: each within 100 ms.
// The report editor with that report open: a key typed and painted, goal
// 16 ms at the median and 33 ms at the worst of 100 keys; bold over the
// whole text until painted, goal 100 ms. Opening a report of about 23 MB
// from its file until the editor shows it: goal at least 10 MB/s, with the
// memory it takes at most 20 times the file. The goals are counters
// (goal_...) beside the figures.
#include "BenchApplication.h"
#include "CorpusReport.h"
#include "print/Tformraport.h"
#include "print/richtext/Richeditqorv.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

QApplication& application() {
    return benchApplication();
}

const QByteArray& report() {
    static const QByteArray rtf = CorpusReport();
    return rtf;
}

void BM_LoadReport(benchmark::State& state) {
    application();
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(report());
        buffer.open(QIODevice::ReadOnly);
        edit.WideLines().LoadFromStream(buffer);
        benchmark::DoNotOptimize(edit.TextLength());
    }
    state.SetBytesProcessed(state.iterations() * report().size());
}
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond);

void BM_SaveReport(benchmark::State& state) {
    application();
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    QBuffer in;
    in.setData(report());
    in.open(QIODevice::ReadOnly);
    edit.WideLines().LoadFromStream(in);
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        edit.WideLines().SaveToStream(buffer);
        bytes = buffer.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Whatever the events ask for is done, and the text area is painted.
void settle(TFormRaport& editor) {
    QCoreApplication::processEvents();
    editor.RichEditQorv->viewport()->repaint();
}

// The editor as the recorded-report bridge opens it: the report loaded,
// unmodified, shown, the text area in the focus, the whole text laid out
// (as it is a moment after opening).
std::unique_ptr<TFormRaport> openEditor(const QByteArray& rtf) {
    auto editor = std::make_unique<TFormRaport>(nullptr, QString());
    QBuffer in;
    in.setData(rtf);
    in.open(QIODevice::ReadOnly);
    TRichEditQorv& edit = *editor->RichEditQorv;
    edit.WideLines().LoadFromStream(in);
    edit.SetModified(false);
    editor->RichEditQorvChange();
    editor->show();
    editor->activateWindow();
    edit.setFocus();
    edit.document()->documentLayout()->blockBoundingRect(edit.document()->lastBlock());
    settle(*editor);
    return editor;
}

double milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A key typed into the report, from the key's press to the text area
// painted with it.
void BM_TypeInReport(benchmark::State& state) {
    application();
    const auto editor = openEditor(report());
    TRichEditQorv& edit = *editor->RichEditQorv;
    // Near the top: every paragraph below the caret is moved down anew on
    // each key, so this is where a key costs most.
    edit.SetLine(1);
    edit.ensureCursorVisible();
    settle(*editor);
    const QString typed = QStringLiteral("pomiar temperatury ");
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const QChar ch = typed[i++ % typed.size()];
        const int key = ch == u' ' ? Qt::Key_Space : Qt::Key_A + (ch.unicode() - u'a');
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&edit, &release);
        settle(*editor);
        times.push_back(milliseconds(timer));
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = median(times);
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["goal_median_ms"] = 16;
    state.counters["goal_worst_ms"] = 33;
}
BENCHMARK(BM_TypeInReport)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole report selected and the bold button pressed (bold on, then
// off again), until the text area is painted. What is not shown is laid
// out afterwards, a piece at a time (or at once when the caret at the
// text's end blinks): that work, done at once, is counted apart
// (rest_layout_ms). The caret does not blink here, so that a blink does
// not fall into the time at random.
void BM_BoldWholeReport(benchmark::State& state) {
    application();
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto editor = openEditor(report());
    TRichEditQorv& edit = *editor->RichEditQorv;
    QTextDocument& doc = *edit.document();
    edit.selectAll();
    settle(*editor);
    std::vector<double> times;
    std::vector<double> rest;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        editor->ToolButtonBold->click();
        settle(*editor);
        times.push_back(milliseconds(timer));
        state.SetIterationTime(times.back() / 1000);
        timer.restart();
        doc.documentLayout()->blockBoundingRect(doc.lastBlock());
        rest.push_back(milliseconds(timer));
    }
    QApplication::setCursorFlashTime(flashTime);
    state.counters["median_ms"] = median(times);
    state.counters["rest_layout_ms"] = median(rest);
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_BoldWholeReport)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// A large report: paragraphs of running text with runs of bold, italic,
// underline, colour and size in them, lines of measurements on tab stops,
// and now and then a picture.
QByteArray largeReport(qsizetype size, int pictures) {
    QByteArray png;
    {
        QImage image(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
    }
    const QByteArray picture = "{\\pict\\pngblip\\picw320\\pich240\\picwgoal4800\\pichgoal3600 " +
                               png.toHex() + "}\\par\r\n";
    QByteArray r =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fnil\\fcharset238 "
        "Arial;}{\\f1\\fnil\\fcharset238 Courier New;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 RAPORT Z BADANIA\\b0\\par\r\n";
    r.reserve(size + size / 16);
    const qsizetype pictureEvery = (size - pictures * picture.size()) / (pictures + 1);
    qsizetype nextPicture = pictureEvery;
    int line = 0;
    while (r.size() < size) {
        ++line;
        if (line % 4 == 0) {
            r += "\\pard\\tx3000\\tqr\\tx6000\\f1\\fs18 Pomiar " + QByteArray::number(line) +
                 " temperatura p\\'b3ynu\\tab " + QByteArray::number(line % 120) +
                 ",5\\tab \\'b0C {\\b\\cf1 NEGATYWNY}\\par\r\n";
        } else {
            r += "\\pard\\sa60\\f0\\fs20 Podczas pr\\'f3by nr " + QByteArray::number(line) +
                 " silnik pracowa\\'b3 na biegu ja\\'b3owym, a {\\b pr\\'eadko\\'9c\\'e6 obrotowa} "
                 "utrzymywa\\'b3a si\\'ea w zakresie dopuszczalnym przez producenta pojazdu. "
                 "{\\i Czujnik tlenu} przed katalizatorem prze\\'b3\\'b9cza\\'b3 si\\'ea "
                 "regularnie, {\\cf2 napi\\'eacie zmienia\\'b3o si\\'ea} od 0,1 do 0,9 V, "
                 "{\\ul czas reakcji} nie przekracza\\'b3 warto\\'9cci granicznej, a "
                 "{\\fs24\\cf1 temperatura} cieczy ch\\'b3odz\\'b9cej osi\\'b9gn\\'ea\\'b3a "
                 "warto\\'9c\\'e6 robocz\\'b9 w przewidzianym czasie.\\par\r\n";
        }
        if (pictures > 0 && r.size() >= nextPicture) {
            r += picture;
            --pictures;
            nextPicture += pictureEvery;
        }
    }
    r += "}\r\n";
    return r;
}

// The resident memory of the process now and at its highest since the
// last reset, in bytes.
qint64 memoryOf(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        qint64 kib = 0;
        if (name == field && status >> kib)
            return kib * 1024;
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The pages the process was given so far (its minor page faults), and the
// processor time it has taken: on a loaded machine steadier than the time
// on the clock.
struct Usage {
    qint64 pages = 0;
    double cpuMs = 0;
};

Usage usageNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return Usage{u.ru_minflt, ms(u.ru_utime) + ms(u.ru_stime)};
}

// A report of about 23 MB opened from its file through the editor's Open
// button, until the editor shows it.
void BM_OpenLargeReport(benchmark::State& state) {
    application();
    const QByteArray rtf = largeReport(23 * 1000 * 1000, 6);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.rtf"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(rtf);
    }
    const auto environment = std::make_shared<Environment>();
    environment->files = [path](const filedialog::Request&) {
        return filedialog::Result{true, path, 1};
    };
    const double megabytes = static_cast<double>(rtf.size()) / 1e6;
    std::vector<double> times;
    std::vector<double> peaks;
    std::vector<double> laidOutPeaks;
    std::vector<double> rest;
    std::vector<double> pages;
    std::vector<double> cpu;
    for (auto _ : state) {
        auto editor = std::make_unique<TFormRaport>(nullptr, dir.path());
        giveEnvironment(editor.get(), environment);
        editor->show();
        settle(*editor);
        const qint64 before = memoryOf("VmRSS:");
        resetPeakMemory();
        const Usage start = usageNow();
        QElapsedTimer timer;
        timer.start();
        editor->ToolButtonOpen->click();
        settle(*editor);
        times.push_back(milliseconds(timer));
        const Usage end = usageNow();
        pages.push_back(static_cast<double>(end.pages - start.pages));
        cpu.push_back(end.cpuMs - start.cpuMs);
        peaks.push_back(static_cast<double>(memoryOf("VmHWM:") - before));
        state.SetIterationTime(times.back() / 1000);
        if (editor->FileName != path)
            state.SkipWithError("the report did not open");
        // What is not shown yet is laid out afterwards, a piece at a time:
        // done here at once, apart from the time and the goal.
        timer.restart();
        QTextDocument& doc = *editor->RichEditQorv->document();
        doc.documentLayout()->blockBoundingRect(doc.lastBlock());
        rest.push_back(milliseconds(timer));
        laidOutPeaks.push_back(static_cast<double>(memoryOf("VmHWM:") - before));
        editor.reset();
    }
    const double file = static_cast<double>(rtf.size());
    state.counters["file_MB"] = megabytes;
    state.counters["MB_per_s"] = megabytes / (median(times) / 1000);
    // The first opening in the process, into memory it has yet to get.
    state.counters["first_MB_per_s"] = megabytes / (times.front() / 1000);
    state.counters["goal_MB_per_s"] = 10;
    state.counters["peak_per_file"] = median(peaks) / file;
    state.counters["laid_out_peak_per_file"] = median(laidOutPeaks) / file;
    state.counters["goal_peak_per_file"] = 20;
    state.counters["rest_layout_ms"] = median(rest);
    state.counters["cpu_ms"] = median(cpu);
    state.counters["first_cpu_ms"] = cpu.front();
    state.counters["page_faults"] = median(pages);
    state.counters["first_page_faults"] = pages.front();
}
BENCHMARK(BM_OpenLargeReport)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
