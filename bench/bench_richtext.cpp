// Loading a report of about 1 MB of RTF into the rich edit control and
// saving it again; goal: each within 100 ms.
#include "print/richtext/Richeditqorv.h"

#include <QApplication>
#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_richtext";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A generated report as the scanner and the editor write them: a title,
// then lines of measurements on tab stops with Polish letters, bold and
// coloured verdicts, half-point sizes, now and then a bulleted remark.
const QByteArray& report() {
    static const QByteArray rtf = [] {
        QByteArray r =
            "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fnil\\fcharset238 "
            "Arial;}{\\f1\\fnil\\fcharset238 Courier New;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
            "\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 RAPORT Z BADANIA\\b0\\par\r\n";
        int line = 0;
        while (r.size() < 1024 * 1024) {
            ++line;
            if (line % 40 == 0) {
                r += "\\pard{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'"
                     "b7}}"
                     "\\fi-360\\li360\\f0\\fs19 Uwaga: pr\\'eadko\\'9c\\'e6 obrotowa poza zakresem "
                     "w czasie pr\\'f3by nr " +
                     QByteArray::number(line) + "\\par\r\n";
                continue;
            }
            r += "\\pard\\tx3000\\tqr\\tx6000\\tx7000\\f1\\fs18 Parametr " +
                 QByteArray::number(line) + " temperatura p\\'b3ynu\\tab " +
                 QByteArray::number(line % 120) + ",5\\tab \\'b0C\\tab " +
                 (line % 7 == 0 ? "{\\b\\cf1 NEGATYWNY}" : "{\\cf2 pozytywny}") + "\\par\r\n";
        }
        r += "}\r\n";
        return r;
    }();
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
