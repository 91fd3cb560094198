#pragma once

#include "print/PageDevice.h"
#include "print/PdfSpool.h"

#include <QPageSize>
#include <QString>

#include <memory>

class QObject;
class QPrinter;

// The program's one printer object over QPrinter: the printer chosen last
// stays chosen for every user of it, as the system's default printer is
// until the user picks another in a print dialog. A PDF file chosen in the
// print dialog serves the one job it was chosen for.
class PrinterService final : public PageDevice {
public:
    PrinterService();
    ~PrinterService() override;
    PrinterService(const PrinterService&) = delete;
    PrinterService& operator=(const PrinterService&) = delete;

    QPrinter& printer() { return *m_printer; }

    // Asks the system for its printers again (the answer is kept: the
    // system is asked once per command, not on every measurement), and
    // selects a printer when none is selected yet.
    void refresh() override;
    // A PDF file at a fixed resolution and paper as the one installed
    // printer (automatic runs: tests and benchmarks).
    void usePdfFile(const QString& path, int dpi, QPageSize::PageSizeId size = QPageSize::A4);
    // Back to the system's printers.
    void useSystemPrinters();

    int printerCount() const override;
    bool canPrintToFile() const override { return true; }
    Metrics metrics() const override;
    int screenPixelsPerInch() const override;
    bool isPrinting() const override;
    void setTitle(const QString& title) override;
    void proposeFileName(const QString& documentName) override;
    QPainter* beginDoc() override;
    bool newPage() override;
    bool endDoc() override;
    FileFailure lastFileFailure() const override { return m_fileFailure; }
    bool printDialog(QWidget* owner, int from, int to) override;
    bool printRangeDialog(QWidget* owner, int from, int to, bool selection,
                          PrintRangeChoice& choice) override;
    void jobFinished() override;

private:
    bool fileChosen() const;
    // The name the next dialog offers a file under; the proposal is used up.
    QString takeFileBaseName();
    // The painter's origin at the printable area's corner, whatever margins
    // a dialog set: the engine keeps margins of its own.
    void applyMinimumMargins();
    // Ends a job's spool: puts the file in the chosen one's place when the
    // job was `printed`; whether the file is there whole.
    bool endSpool(bool printed);
    void renewPdfEngine();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_installed = 0;
    bool m_fixedFile = false;
    QString m_printerBeforeDialog;
    QString m_proposedName;
    // A PDF file's job goes to the spool until it ends.
    PdfSpool m_spool;
    FileFailure m_fileFailure;
};

// The name, without extension, under which a file printed from a document
// is offered: the document's name without its own extension, each character
// that file systems refuse (those of Windows and the shares served to it
// too) replaced by '_'. Empty when nothing of the name is left.
QString PrintFileBaseName(const QString& documentName);

// The printer an object's pages go to: the device of its environment (see
// platform/Environment.h), else the program's own printer object.
PageDevice& PrintDeviceOf(const QObject* object);
// The program's own printer object (created on first use, destroyed with
// the application).
PrinterService& ProgramPrinterService();
