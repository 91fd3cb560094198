#pragma once

#include <QString>

class QPainter;
class QWidget;

// The pages chosen in a print dialog that offers a choice of pages.
struct PrintRangeChoice {
    enum class Range { AllPages, PageRange, Selection };
    Range range = Range::AllPages;
    int from = 0;
    int to = 0;
};

// What the print engine asks of a printer: its sheet in device pixels, and
// a print job to draw pages into. The program's one printer object answers
// (PrinterService); tests answer with a device of their own, which may have
// separate horizontal and vertical resolutions and unprintable edges.
class PageDevice {
public:
    struct Metrics {
        int physicalWidth = 0; // the whole sheet
        int physicalHeight = 0;
        int pixelsPerInchX = 0;
        int pixelsPerInchY = 0;
        int offsetX = 0; // the printable area's top-left corner on the sheet
        int offsetY = 0;
        int printableWidth = 0;
        int printableHeight = 0;
    };

    virtual ~PageDevice() = default;

    // The number of printers the pages can go to: the installed printers, or
    // 1 while a PDF file takes a printer's place. 0: none, and the metrics
    // below mean nothing.
    virtual int printerCount() const = 0;
    // Whether printing to a file can stand in for a missing printer (the
    // print dialog offers it).
    virtual bool canPrintToFile() const = 0;
    virtual Metrics metrics() const = 0;
    // The screen's resolution: the sheet's without a printer, and the
    // preview's.
    virtual int screenPixelsPerInch() const = 0;

    virtual bool isPrinting() const = 0;
    virtual void setTitle(const QString& title) = 0;
    // The document the next print dialog prints (its name, as the tree shows
    // it): a PDF file printed in a printer's place is offered under it.
    // Empty: under the job's title.
    virtual void proposeFileName(const QString& documentName) { (void)documentName; }
    // Starts a print job; the painter of its first page, or null when the
    // job cannot start. Coordinates are device pixels from the top-left
    // corner of the printable area.
    virtual QPainter* beginDoc() = 0;
    virtual bool newPage() = 0;
    // Ends the job; false when the job failed.
    virtual bool endDoc() = 0;
    // Where the last job went to a file that could not be written: the file
    // and the system's code of why (0 where it gave none). An empty path:
    // the job did not fail so.
    struct FileFailure {
        QString path;
        int savedErrno = 0;
    };
    virtual FileFailure lastFileFailure() const { return {}; }

    // The print dialog: the user confirms, and may choose another printer,
    // paper or a file; from and to are the pages offered.
    virtual bool printDialog(QWidget* owner, int from, int to) = 0;
    // The print dialog with a choice of pages from..to (and of the selected
    // text, when offered). By default the plain dialog, which prints all.
    virtual bool printRangeDialog(QWidget* owner, int from, int to, bool selection,
                                  PrintRangeChoice& choice) {
        (void)selection;
        choice = PrintRangeChoice{PrintRangeChoice::Range::AllPages, from, to};
        return printDialog(owner, from, to);
    }
    // A file chosen in the print dialog served one job; the next goes to the
    // printer again.
    virtual void jobFinished() = 0;
    // Asks the system for its printers again; the answer is kept until the
    // next command asks (a device of the tests has nothing to ask).
    virtual void refresh() {}
};
