// The printed protocol: counting its pages, and what a page change in the
// preview costs (laying the pages up to it out and drawing the page at a
// zoom). Also a whole protocol with 400 stored trouble codes, whose fault
// memory runs over several pages: counted (well under a second) and printed
// to a PDF file; and one page of a protocol of some thirty pages printed.
//
// The preview as the user meets it, from the main window on a printer of
// 600 dpi: a page change from the key to the page on the screen, at each
// zoom, to the next page and to a page far off (goal: 50 ms); and the
// preview of a recorded report of about 1 MB (some 200 pages) opened until
// its first page is on the screen (goal: 0.5 s).
#include "BenchApplication.h"
#include "CorpusReport.h"

#include "app/Tformzqd640.h"
#include "core/MessageTable.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "documents/TreeNode.h"
#include "platform/TStringList.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tformpreview.h"
#include "print/Tprintpreview.h"
#include "support/SessionItems.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

struct Setup {
    TStringList messages;
    MeasurementDocument doc;
    std::unique_ptr<PrinterService> printer;
    std::unique_ptr<TPrintPreview> engine;
    std::unique_ptr<ProtocolPrinter> protocol;
    // The protocol with 400 stored codes.
    MeasurementDocument codesDoc;
    std::unique_ptr<TPrintPreview> codesEngine;
    std::unique_ptr<ProtocolPrinter> codesProtocol;
};

// An inspection with every block filled and 400 stored trouble codes, some
// of whose descriptions wrap.
MeasurementDocument documentWithCodes(int codes) {
    MeasurementDocument doc;
    for (const char* line : {"[DEVICE]",
                             "D_NAME=ZQD 640",
                             "D_VERSION=2.1",
                             "D_VERPRG=3.9.20",
                             "D_ITS=ITS/WAW/2020/7",
                             "[OWNER]",
                             "O_SEAL=Stacja Kontroli Pojazdów nr 7\\nul. Wąska 9, 31-001 Kraków",
                             "[PROPERTIES]",
                             "P_DATE=2024-03-21",
                             "P_TIME=08:05:00",
                             "P_REGISTRATION=KR 9W8Ę7",
                             "P_CAR=Żubr 3.0 D",
                             "P_VIN=SUZZZ9999999999AB",
                             "P_VINHASH=1",
                             "[DIAGNOSTICIAN]",
                             "DIAG_NAME=Józef",
                             "DIAG_SURNAME=Gęślarz",
                             "DIAG_CODE=D-0099",
                             "[DATA]",
                             "TYPE=8",
                             "STANDARD=ISO 15765-4 CAN",
                             "ECMCOUNT=1",
                             "ECM1=7E8",
                             "STATUS=EOBD",
                             "O2SCOUNT=1",
                             "O2SLOCATION1=B1S1",
                             "SUPPMON=11111111111",
                             "CMPLMON=11011111110",
                             "MONSTATUS=0",
                             "O2STESTSTATUS=0",
                             "TESTPROBLEMS=4",
                             "DTCMILSTATUS=1",
                             "MILSTATUS=1",
                             "MANUAL2=NOK",
                             "MANUAL3=OK",
                             "TESTSTATUS=0",
                             "TESTCONDITIONS=1"})
        doc.add(QString::fromUtf8(line));
    doc.add(QStringLiteral("STOREDCOUNT=%1").arg(codes));
    for (int i = 1; i <= codes; ++i)
        doc.add(QString::fromUtf8("STORED%1=7E8\tP%2\t%3")
                    .arg(i)
                    .arg(i % 3000, 4, 10, QLatin1Char('0'))
                    .arg(i % 5 == 0 ? QString::fromUtf8(
                                          "Nieszczelność układu odprowadzania par paliwa – mały "
                                          "wyciek wykryty podczas testu szczelności "
                                          "przeprowadzonego przez sterownik silnika po postoju")
                                    : QString::fromUtf8("Czujnik tlenu – powolna odpowiedź")));
    return doc;
}

// A protocol of three pages on an A4 sheet at 600 dpi: the vehicle, and a
// station stamp of 150 lines that runs over the pages.
Setup& setup() {
    static Setup s = [] {
        benchApplication();
        Setup r;
        FillDefaultMessages(r.messages);
        for (const char* line :
             {"[PROPERTIES]", "P_DATE=2024-03-16", "P_TIME=08:05", "P_REGISTRATION=KR 7777",
              "P_MANUFACTURER=Źrebięta Łódź", "P_CAR=Żuraw 1.4 16V", "P_VIN=KWZZZ5JZ8B1234567",
              "P_VINHASH=1", "[DATA]", "TYPE=8"})
            r.doc.add(QString::fromUtf8(line));
        QStringList seal;
        for (int i = 1; i <= 150; ++i)
            seal << QString::fromUtf8("Wiersz pieczęci nr %1 – Żółta ćma łąkowa").arg(i);
        r.doc.add("O_SEAL=" + seal.join("\\n"));
        r.printer = std::make_unique<PrinterService>();
        r.printer->usePdfFile(QDir::temp().filePath("bench_print.pdf"), 600);
        r.engine = std::make_unique<TPrintPreview>(*r.printer);
        r.protocol = std::make_unique<ProtocolPrinter>(r.messages);
        r.protocol->attachTo(*r.engine);
        r.protocol->setDocument(&r.doc);

        r.codesDoc = documentWithCodes(400);
        r.codesEngine = std::make_unique<TPrintPreview>(*r.printer);
        r.codesProtocol = std::make_unique<ProtocolPrinter>(r.messages);
        r.codesProtocol->attachTo(*r.codesEngine);
        r.codesProtocol->setDocument(&r.codesDoc);
        return r;
    }();
    return s;
}

void BM_CountPages(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.engine->CountPages());
    state.counters["pages"] = s.engine->KeptPageCount;
    state.counters["pages/s"] = benchmark::Counter(
        double(s.engine->KeptPageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CountPages)->Unit(benchmark::kMillisecond);

// The last page laid out for the preview and drawn at a zoom, as the
// preview does on a page change: of the protocol of three pages, and of the
// one with 400 stored codes ("codes" 1), whose fault memory runs over
// several pages and is laid out whole for each of them.
void BM_PreviewPageChange(benchmark::State& state) {
    Setup& s = setup();
    const int zoom = static_cast<int>(state.range(0));
    TPrintPreview& engine = state.range(1) != 0 ? *s.codesEngine : *s.engine;
    const int pages = engine.CountPages();
    QPixmap picture;
    for (auto _ : state) {
        engine.PreviewPage(pages);
        engine.DrawPageImage(picture, zoom);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_PreviewPageChange)
    ->ArgNames({"zoom", "codes"})
    ->ArgsProduct({{25, 100, 200}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_CountPages400Codes(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.codesEngine->CountPages());
    state.counters["pages"] = s.codesEngine->KeptPageCount;
    state.counters["pages/s"] =
        benchmark::Counter(double(s.codesEngine->KeptPageCount) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CountPages400Codes)->Unit(benchmark::kMillisecond);

// Every page drawn and written into the PDF file.
void BM_PrintPages400Codes(benchmark::State& state) {
    Setup& s = setup();
    const int pages = s.codesEngine->CountPages();
    for (auto _ : state) {
        s.printer->usePdfFile(QDir::temp().filePath("bench_print_codes.pdf"), 600);
        benchmark::DoNotOptimize(s.codesEngine->Print(false, 1, pages));
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintPages400Codes)->Unit(benchmark::kMillisecond);

// One page of the protocol with the most stored codes a protocol lists
// (its fault memory runs over some thirty pages) printed into the PDF file,
// as the preview's print button prints the page it shows: the first, one in
// the middle and the last. The page starts where the count began it, without
// the pages before it: printing the last should cost about what printing
// the first does.
void BM_PrintOnePage(benchmark::State& state) {
    Setup& s = setup();
    static const MeasurementDocument doc = documentWithCodes(ProtocolPrinter::kMaxStoredCodes);
    TPrintPreview engine(*s.printer);
    ProtocolPrinter protocol(s.messages);
    protocol.attachTo(engine);
    protocol.setDocument(&doc);
    const int pages = engine.CountPages();
    const int page = std::clamp(static_cast<int>(state.range(0) * pages / 100), 1, pages);
    for (auto _ : state) {
        s.printer->usePdfFile(QDir::temp().filePath("bench_print_page.pdf"), 600);
        benchmark::DoNotOptimize(engine.Print(false, page, 1));
    }
    state.counters["page"] = page;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintOnePage)
    ->ArgNames({"at_percent"})
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

// --- the preview window, from the main window --------------------------------

// The report's paragraphs of measurements keep some space after them.
QByteArray largeReport() {
    return CorpusReport("\\pard\\sa160");
}

// The main window printing on a PDF file of 600 dpi (a printer), holding
// the protocol of 400 stored codes and the large recorded report. Like the
// application, it lives until the process ends: a window destroyed after
// Qt's own statics would crash the benchmark's exit.
struct ProgramWindow {
    TFormZQD640* window = nullptr;
    SessionNode* protocol = nullptr;
    SessionNode* report = nullptr;
};

ProgramWindow& programWindow() {
    static ProgramWindow w = [] {
        benchApplication();
        ProgramWindow r;
        ProgramPrinterService().usePdfFile(QDir::temp().filePath("bench_print_preview.pdf"), 600);
        r.window = new TFormZQD640(QStringList{"zqd640"});
        r.window->show();
        r.protocol = r.window->documentCommands().AddDocumentNode(
            QStringLiteral("/nowhere/kody.zqd"), QStringLiteral("kody.zqd"),
            std::make_unique<MeasurementDocument>(documentWithCodes(400)));
        auto report = std::make_unique<MeasurementDocument>();
        report->add(QStringLiteral("[DATA]"));
        report->add(QStringLiteral("TYPE=9"));
        report->add(QStringLiteral("RTF_USER=") +
                    QString::fromLatin1(largeReport().toHex().toUpper()));
        r.report = r.window->documentCommands().AddDocumentNode(
            QStringLiteral("/nowhere/raport.zqd"), QStringLiteral("raport.zqd"), std::move(report));
        QCoreApplication::processEvents();
        return r;
    }();
    return w;
}

// Shows the document's preview through the main window's preview button,
// has the work done with the window while it is up, and closes it. The
// clock, when given, starts with the click.
void withPreview(SessionNode* node, const std::function<void(TFormPreview&)>& work,
                 QElapsedTimer* clock = nullptr) {
    ProgramWindow& p = programWindow();
    if (p.window->shownNode() != node) {
        p.window->treeView()->setCurrentItem(itemOf(*p.window, node));
        p.window->TreeViewDataChange(node);
    }
    benchDialogs() = [&work](QDialog& dialog) {
        if (auto* preview = qobject_cast<TFormPreview*>(&dialog))
            work(*preview);
        return 0;
    };
    if (clock)
        clock->start();
    p.window->findChild<QToolButton*>(QStringLiteral("ToolButtonPodglad"))->click();
    benchDialogs() = {};
}

// Counts the paints of a widget, and notes on a clock when the last one
// came: the page is ready in the window then, and copying it to the screen
// takes well under a millisecond. (What the window does after the paint is
// not the user's wait.)
class PaintCount : public QObject {
public:
    PaintCount(QWidget* widget, const QElapsedTimer& clock) : m_clock(clock) {
        widget->installEventFilter(this);
    }
    int paints = 0;
    qint64 paintedAt = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            paintedAt = m_clock.nsecsElapsed();
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

// Runs the events until the page is painted anew (at most 10 s); the
// seconds from the clock's start to the paint.
double waitForPaint(const PaintCount& count, int before) {
    QElapsedTimer limit;
    limit.start();
    while (count.paints == before && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(count.paintedAt) / 1e9;
}

// Gives the window the time a user takes to look at a page: whatever it
// does meanwhile is done.
void lookAtPage(TFormPreview& preview) {
    const QList<QTimer*> timers = preview.findChildren<QTimer*>();
    const auto busy = [&timers] {
        return std::any_of(timers.begin(), timers.end(),
                           [](const QTimer* t) { return t->isActive(); });
    };
    QElapsedTimer limit;
    limit.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (limit.elapsed() < 2000 && busy());
}

// Makes the window the one the keys go to: the main window's own activation
// may still be on its way when the preview comes up, and takes the keys
// back after the preview was made active.
bool activate(QWidget& window) {
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 5000) {
        window.activateWindow();
        if (QTest::qWaitForWindowActive(&window, 100)) {
            QTest::qWait(50);
            if (window.isActiveWindow())
                return true;
        }
    }
    return false;
}

void pressKeyOf(TFormPreview& preview, QToolButton* button) {
    const QKeyCombination key = QKeySequence::mnemonic(button->text())[0];
    QTest::keyClick(&preview, key.key(), key.keyboardModifiers());
}

// A page change in the preview, from the key to the page on the screen:
// through the pages and back, one page a key, as the user reads them after
// a look at each page ("jump" 0), and between the first and the last page,
// which are no neighbours ("jump" 1); of the protocol ("report" 0) and of
// the large recorded report ("report" 1). The slowest change is reported
// against the goal.
void BM_PreviewPageChangeOnScreen(benchmark::State& state) {
    constexpr double kGoalMs = 50;
    const int zoom = static_cast<int>(state.range(0));
    const bool jumps = state.range(1) != 0;
    ProgramWindow& program = programWindow();
    int pages = 0;
    double slowest = 0;
    withPreview(
        state.range(2) != 0 ? program.report : program.protocol, [&](TFormPreview& preview) {
            preview.show();
            if (!activate(preview)) {
                state.SkipWithError("the preview never became the active window");
                return;
            }
            while (preview.Zoom < zoom) {
                const int before = preview.Zoom;
                pressKeyOf(preview, preview.ToolButtonZoomIn);
                if (preview.Zoom == before) {
                    state.SkipWithError("the zoom key did not zoom in");
                    return;
                }
            }
            QElapsedTimer clock;
            clock.start();
            const PaintCount painted(preview.Image, clock);
            pages = preview.PageCount;
            int step = 1;
            for (auto _ : state) {
                lookAtPage(preview);
                QToolButton* key = nullptr;
                if (jumps) {
                    key =
                        preview.CurrentPage == 1 ? preview.ToolButtonLast : preview.ToolButtonFirst;
                } else {
                    if (preview.CurrentPage + step < 1 || preview.CurrentPage + step > pages)
                        step = -step;
                    key = step > 0 ? preview.ToolButtonNext : preview.ToolButtonPrevious;
                }
                const int before = painted.paints;
                clock.start();
                pressKeyOf(preview, key);
                const double seconds = waitForPaint(painted, before);
                slowest = std::max(slowest, seconds * 1000);
                state.SetIterationTime(seconds);
            }
        });
    state.counters["pages"] = pages;
    state.counters["slowest_ms"] = slowest;
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_PreviewPageChangeOnScreen)
    ->ArgNames({"zoom", "jump", "report"})
    ->ArgsProduct({{25, 50, 100, 200}, {0, 1}, {0, 1}})
    ->Iterations(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From the preview button to the report's first page painted; the slowest
// opening against the goal.
void BM_OpenReportPreview(benchmark::State& state) {
    constexpr double kGoalMs = 500;
    int pages = 0;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        withPreview(
            programWindow().report,
            [&](TFormPreview& preview) {
                const PaintCount painted(preview.Image, clock);
                preview.show();
                const double seconds = waitForPaint(painted, 0);
                slowest = std::max(slowest, seconds * 1000);
                state.SetIterationTime(seconds);
                pages = preview.PageCount;
            },
            &clock);
    }
    state.counters["pages"] = pages;
    state.counters["slowest_ms"] = slowest;
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_OpenReportPreview)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
