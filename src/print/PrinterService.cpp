// The program's one printer, kept for every user of it.
#include "print/PrinterService.h"

#include "platform/Environment.h"
#include "platform/ModalDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

PrinterService* g_service = nullptr;

// The system's print dialog offering only the choices the program honours.
// On Unix it shows a choice of pages even when none is asked for (for the
// print server to pick the pages from the job), and beside the range a list
// of pages that only a print server reads: the program prints the pages
// itself, and to a file no server picks anything, so with either choice the
// user would get pages they did not ask for.
class ProgramPrintDialog final : public QPrintDialog {
public:
    // fileBaseName: the name a PDF file printed in a printer's place is
    // offered under (empty: as the dialog names it).
    ProgramPrintDialog(QPrinter* printer, QWidget* owner, const QString& fileBaseName)
        : QPrintDialog(printer, owner), m_fileBaseName(fileBaseName) {}

    void setVisible(bool visible) override {
        // The dialog sets its choices up again each time it is shown.
        QPrintDialog::setVisible(visible);
        if (visible)
            offerOnlyWhatIsPrinted();
    }

private:
    void offerOnlyWhatIsPrinted() {
        if (!testOption(PrintPageRange) && !testOption(PrintSelection))
            hideChild("gbPrintRange");
        hideChild("pagesRadioButton");
        hideChild("pagesLineEdit");
        proposeFile();
    }
    // The dialog offers a file named after the job's title (where it names
    // one at all), and a title such as the main window's caption tells one
    // vehicle from another by nothing and may hold characters that file
    // systems refuse. A file named already is kept.
    void proposeFile() {
        auto* name = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!name || m_fileBaseName.isEmpty() || !printer()->outputFileName().isEmpty())
            return;
        const QString shown = name->text();
        const QString folder = shown.isEmpty()        ? QDir::homePath()
                               : shown.endsWith(u'/') ? shown
                                                      : QFileInfo(shown).path();
        name->setText(QDir(folder).filePath(m_fileBaseName + QStringLiteral(".pdf")));
    }
    void hideChild(const char* name) {
        if (auto* child = findChild<QWidget*>(QLatin1String(name)))
            child->hide();
    }

    QString m_fileBaseName;
};

} // namespace

PrinterService::PrinterService() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    refresh();
}

PrinterService::~PrinterService() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PrinterService::refresh() {
    if (m_fixedFile)
        return;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    m_installed = static_cast<int>(names.size());
    if (m_installed > 0 && !fileChosen() &&
        (m_printer->outputFormat() != QPrinter::NativeFormat ||
         !names.contains(m_printer->printerName()))) {
        // A printer that yields no device: the default one, else the first.
        const QString fallback = QPrinterInfo::defaultPrinterName();
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(names.contains(fallback) ? fallback : names.first());
    }
    applyMinimumMargins();
}

void PrinterService::usePdfFile(const QString& path, int dpi, QPageSize::PageSizeId size) {
    m_fixedFile = true;
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(path);
    m_printer->setResolution(dpi);
    m_printer->setPageSize(QPageSize(size));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    applyMinimumMargins();
}

void PrinterService::useSystemPrinters() {
    m_fixedFile = false;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    refresh();
}

bool PrinterService::fileChosen() const {
    return m_printer->outputFormat() == QPrinter::PdfFormat &&
           !m_printer->outputFileName().isEmpty();
}

int PrinterService::printerCount() const {
    if (m_fixedFile)
        return 1;
    if (m_installed > 0)
        return m_installed;
    return fileChosen() ? 1 : 0;
}

void PrinterService::applyMinimumMargins() {
    m_printer->setFullPage(false);
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setPageMargins(layout.minimumMargins(), layout.units());
}

PageDevice::Metrics PrinterService::metrics() const {
    Metrics m;
    const int res = m_printer->resolution();
    const QPageLayout layout = m_printer->pageLayout();
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = layout.paintRectPixels(res);
    m.physicalWidth = full.width();
    m.physicalHeight = full.height();
    m.pixelsPerInchX = res;
    m.pixelsPerInchY = res;
    m.offsetX = paint.left();
    m.offsetY = paint.top();
    m.printableWidth = paint.width();
    m.printableHeight = paint.height();
    return m;
}

int PrinterService::screenPixelsPerInch() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 0;
    return dpi > 0 ? dpi : 96;
}

bool PrinterService::isPrinting() const {
    return m_printer->printerState() == QPrinter::Active;
}

void PrinterService::setTitle(const QString& title) {
    // Also without a printer: the print dialog names a PDF file after it
    // when no document is named.
    m_printer->setDocName(title);
}

void PrinterService::proposeFileName(const QString& documentName) {
    m_proposedName = documentName;
}

QString PrintFileBaseName(const QString& documentName) {
    QString base = documentName;
    // The document's own extension (".zqd") is not the file's.
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]{1,4}$"));
    base.remove(extension);
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : base) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c))
            c = u'_';
    }
    // Nor may a name end in a blank or a dot.
    base = base.trimmed();
    while (base.endsWith(u'.') || base.endsWith(u' '))
        base.chop(1);
    // Names that stand for devices.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(base).hasMatch())
        base += u'_';
    return base;
}

QPainter* PrinterService::beginDoc() {
    if (printerCount() == 0 || m_painter)
        return nullptr;
    m_fileFailure = {};
    if (fileChosen()) {
        const QString spooled = m_spool.begin(m_printer->outputFileName());
        if (!spooled.isEmpty())
            m_printer->setOutputFileName(spooled);
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        endSpool(false);
        return nullptr;
    }
    return m_painter.get();
}

bool PrinterService::endSpool(bool printed) {
    if (!m_spool.active())
        return printed;
    // The printer's file is the chosen one again, for the dialogs to come.
    const QString target = m_spool.target();
    m_printer->setOutputFileName(target);
    if (!printed) {
        m_spool.discard();
        return false;
    }
    safefile::Failure failure;
    switch (m_spool.finish(failure)) {
    case PdfSpool::Result::Done:
        return true;
    case PdfSpool::Result::NotWhole:
        renewPdfEngine();
        return false;
    case PdfSpool::Result::NotWritten:
        m_fileFailure = FileFailure{target, failure.savedErrno};
        return false;
    }
    return false;
}

void PrinterService::renewPdfEngine() {
    // Qt's PDF writer keeps a failed write's state for every later job of
    // the same printer, which then all come out empty: a new printer with
    // the same choices takes its place.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setOutputFormat(QPrinter::PdfFormat);
    fresh->setOutputFileName(m_printer->outputFileName());
    fresh->setResolution(m_printer->resolution());
    fresh->setPageLayout(m_printer->pageLayout());
    fresh->setFullPage(m_printer->fullPage());
    fresh->setCopyCount(m_printer->copyCount());
    fresh->setCollateCopies(m_printer->collateCopies());
    fresh->setColorMode(m_printer->colorMode());
    fresh->setPageOrder(m_printer->pageOrder());
    fresh->setDocName(m_printer->docName());
    fresh->setCreator(m_printer->creator());
    m_printer = std::move(fresh);
}

bool PrinterService::newPage() {
    return m_painter && m_printer->newPage();
}

bool PrinterService::endDoc() {
    if (!m_painter)
        return false;
    const bool ended = m_painter->end();
    m_painter.reset();
    return endSpool(ended && m_printer->printerState() != QPrinter::Error);
}

bool PrinterService::printDialog(QWidget* owner, int from, int to) {
    m_printerBeforeDialog = m_printer->printerName();
    // On the heap and watched: an owner that goes while it runs takes it
    // along.
    const QPointer<QPrintDialog> dialog =
        new ProgramPrintDialog(m_printer.get(), owner, takeFileBaseName());
    // Pages are not chosen here (the whole protocol is printed); the
    // printer, a PDF file in its place, the paper and the copies are. The
    // options come after the bounds, which would offer a range of pages.
    dialog->setMinMax(from, to);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setFromTo(0, 0);
    const bool accepted = modal::run(*dialog) == QDialog::Accepted;
    delete dialog.data();
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setFromTo(0, 0);
    applyMinimumMargins();
    return accepted;
}

bool PrinterService::printRangeDialog(QWidget* owner, int from, int to, bool selection,
                                      PrintRangeChoice& choice) {
    m_printerBeforeDialog = m_printer->printerName();
    const QPointer<QPrintDialog> dialog =
        new ProgramPrintDialog(m_printer.get(), owner, takeFileBaseName());
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintPageRange |
                                                       QAbstractPrintDialog::PrintShowPageSize;
    if (selection)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog->setOptions(options);
    dialog->setMinMax(from, to);
    // The selected text is offered first when there is one; the range
    // offered is every page, for the user to narrow.
    m_printer->setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
    if (from >= 1 && to >= from)
        m_printer->setFromTo(from, to);
    else
        m_printer->setFromTo(0, 0);
    const bool accepted = modal::run(*dialog) == QDialog::Accepted;
    delete dialog.data();
    choice = PrintRangeChoice{PrintRangeChoice::Range::AllPages, from, to};
    if (accepted) {
        if (m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0) {
            choice.range = PrintRangeChoice::Range::PageRange;
            choice.from = m_printer->fromPage();
            choice.to = std::max(m_printer->fromPage(), m_printer->toPage());
        } else if (m_printer->printRange() == QPrinter::Selection && selection) {
            choice.range = PrintRangeChoice::Range::Selection;
        }
    }
    // The next dialog, the protocol's too, starts from all pages again.
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setFromTo(0, 0);
    applyMinimumMargins();
    return accepted;
}

QString PrinterService::takeFileBaseName() {
    QString base = PrintFileBaseName(m_proposedName);
    if (base.isEmpty())
        base = PrintFileBaseName(m_printer->docName());
    // Offered to one dialog: the next command names its own document.
    m_proposedName.clear();
    return base;
}

void PrinterService::jobFinished() {
    if (m_fixedFile || !fileChosen())
        return;
    m_printer->setOutputFileName(QString());
    if (m_installed > 0) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        if (!m_printerBeforeDialog.isEmpty())
            m_printer->setPrinterName(m_printerBeforeDialog);
    }
    refresh();
}

PrinterService& ProgramPrinterService() {
    if (!g_service) {
        g_service = new PrinterService;
        // Gone with the application, before the printing support it uses.
        qAddPostRoutine([] {
            delete g_service;
            g_service = nullptr;
        });
    }
    return *g_service;
}

PageDevice& PrintDeviceOf(const QObject* object) {
    const Environment* environment = environmentOf(object);
    return environment && environment->printDevice ? *environment->printDevice
                                                   : ProgramPrinterService();
}
