#pragma once

#include "PrintTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TCustomRichEditQorv;

// The report tests' printer: a sheet at 150 dpi whose print dialog offers a
// choice of pages (all, confirmed, unless the test answers), and a count of
// the times the system was asked for its printers.
struct ReportPrinter : FakePageDevice {
    ReportPrinter() { setSheet(8.27, 11.69, 150, 150); }

    std::function<bool(QWidget*, int, int, bool, PrintRangeChoice&)> rangeDialog;
    int rangeDialogs = 0;
    int offeredFrom = 0;
    int offeredTo = 0;
    bool selectionOffered = false;
    int refreshes = 0;

    bool printRangeDialog(QWidget* owner, int from, int to, bool selection,
                          PrintRangeChoice& choice) override;
    void refresh() override { ++refreshes; }
};

// A report as the scanner writes one: RTF with a font table, Polish letters
// as escapes, one paragraph a line of the list.
QByteArray ScannerReport(const QStringList& paragraphs);
// The same as the hex text a document keeps.
QString ScannerReportHex(const QStringList& paragraphs);
// Paragraphs numbered from 1, each long enough to wrap over a few lines:
// "Akapit 7: a7-01 a7-02 ... a7-<words>".
QStringList NumberedParagraphs(int count, int words = 30);

// What a text area shows, paragraphs joined by line feeds.
QString ShownText(const TCustomRichEditQorv& edit);
// The text of an RTF report as the editor reads it.
QString TextOfRtf(const QByteArray& rtf);
