// The printed protocol: counting its pages, and what a page change in the
// preview costs (laying the pages up to it out and drawing the page at a
// zoom). The goal for a page change is well under 50 ms. Also a whole
// protocol with 400 stored trouble codes, whose fault memory runs over
// several pages: counted (well under a second) and printed to a PDF file.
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

} // namespace
