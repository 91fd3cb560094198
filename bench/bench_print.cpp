// The printed protocol: counting its pages, and what a page change in the
// preview costs (laying the pages up to it out and drawing the page at a
// zoom). The goal for a page change is well under 50 ms.
#include "app/MessageTable.h"
#include "documents/MeasurementDocument.h"
#include "platform/TStringList.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tprintpreview.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Setup {
    std::unique_ptr<QGuiApplication> app;
    TStringList messages;
    MeasurementDocument doc;
    std::unique_ptr<PrinterService> printer;
    std::unique_ptr<TPrintPreview> engine;
    std::unique_ptr<ProtocolPrinter> protocol;
};

// A protocol of three pages on an A4 sheet at 600 dpi: the vehicle, and a
// station stamp of 150 lines that runs over the pages.
Setup& setup() {
    static Setup s = [] {
        Setup r;
        static int argc = 1;
        static char name[] = "bench_print";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        r.app = std::make_unique<QGuiApplication>(argc, argv);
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

// The last page: the preview lays every page before it out again.
void BM_PreviewPageChange(benchmark::State& state) {
    Setup& s = setup();
    const int zoom = static_cast<int>(state.range(0));
    const int pages = s.engine->CountPages();
    QPixmap picture;
    for (auto _ : state) {
        s.engine->Print(true, pages, 1);
        s.engine->DrawPageImage(picture, zoom);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_PreviewPageChange)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
