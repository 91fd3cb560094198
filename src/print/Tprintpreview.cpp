// The print engine: lays pages out, prints them and keeps them for the preview.
#include "print/Tprintpreview.h"

#include "print/PageDevice.h"
#include "print/TextBandDevice.h"
#include "print/richtext/RichTextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kCmPerInch = 2.54;

// Counts the changes of the fonts the system and the program have (a font
// added or removed), so that what was chosen from them is chosen again.
int fontsChanged() {
    static int changes = 0;
    static QGuiApplication* watched = nullptr;
    if (qGuiApp != watched) {
        watched = qGuiApp;
        ++changes;
        if (watched)
            QObject::connect(watched, &QGuiApplication::fontDatabaseChanged, [] { ++changes; });
    }
    return changes;
}

} // namespace

TPrintPreview::TPrintPreview(PageDevice& device, QTextDocument* richText,
                             std::optional<bool> usMeasure)
    : m_device(device) {
    RichEditHandle = richText;
    PageMetafile = newPagePicture();
    USMeasure =
        usMeasure ? *usMeasure : QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    const double margin = USMeasure ? 1.0 : 2.5;
    MarginLeft = MarginTop = MarginRight = MarginBottom = margin;
}

TPrintPreview::~TPrintPreview() = default;

// --- metrics -----------------------------------------------------------------

bool TPrintPreview::hasPrinter() const {
    return m_device.printerCount() > 0;
}

int TPrintPreview::PhysicalWidthPx() const {
    return hasPrinter() ? m_device.metrics().physicalWidth : UnitsToPxX(USMeasure ? 8.5 : 21.0);
}

int TPrintPreview::PhysicalHeightPx() const {
    // The default sheet's height goes through the horizontal resolution,
    // which without a printer is the vertical one too.
    return hasPrinter() ? m_device.metrics().physicalHeight : UnitsToPxX(USMeasure ? 11.0 : 29.7);
}

int TPrintPreview::PixelsPerInchX() const {
    return hasPrinter() ? m_device.metrics().pixelsPerInchX : m_device.screenPixelsPerInch();
}

int TPrintPreview::PixelsPerInchY() const {
    return hasPrinter() ? m_device.metrics().pixelsPerInchY : m_device.screenPixelsPerInch();
}

int TPrintPreview::PhysicalOffsetX() const {
    return hasPrinter() ? m_device.metrics().offsetX : 0;
}

int TPrintPreview::PhysicalOffsetY() const {
    return hasPrinter() ? m_device.metrics().offsetY : 0;
}

int TPrintPreview::PrintableWidthPx() const {
    return hasPrinter() ? m_device.metrics().printableWidth : PhysicalWidthPx();
}

int TPrintPreview::PrintableHeightPx() const {
    return hasPrinter() ? m_device.metrics().printableHeight : PhysicalHeightPx();
}

// --- units -------------------------------------------------------------------

double TPrintPreview::PxToUnitsX(int pixels) const {
    const double inches = static_cast<double>(pixels) / PixelsPerInchX();
    return USMeasure ? inches : inches * kCmPerInch;
}

double TPrintPreview::PxToUnitsY(int pixels) const {
    const double inches = static_cast<double>(pixels) / PixelsPerInchY();
    return USMeasure ? inches : inches * kCmPerInch;
}

int TPrintPreview::UnitsToPxX(double units) const {
    const double inches = USMeasure ? units : units * (1.0 / kCmPerInch);
    return static_cast<int>(inches * PixelsPerInchX());
}

int TPrintPreview::UnitsToPxY(double units) const {
    const double inches = USMeasure ? units : units * (1.0 / kCmPerInch);
    return static_cast<int>(inches * PixelsPerInchY());
}

double TPrintPreview::PhysicalWidthUnits() const {
    return PxToUnitsX(PhysicalWidthPx());
}

double TPrintPreview::PhysicalHeightUnits() const {
    return PxToUnitsY(PhysicalHeightPx());
}

double TPrintPreview::PrintableWidthUnits() const {
    return PxToUnitsX(PrintableWidthPx());
}

double TPrintPreview::PrintableHeightUnits() const {
    return PxToUnitsY(PrintableHeightPx());
}

double TPrintPreview::PhysicalOffsetXUnits() const {
    return PxToUnitsX(PhysicalOffsetX());
}

double TPrintPreview::PhysicalOffsetYUnits() const {
    return PxToUnitsY(PhysicalOffsetY());
}

double TPrintPreview::UnprintableRightUnits() const {
    return PhysicalWidthUnits() - PrintableWidthUnits() - PhysicalOffsetXUnits();
}

double TPrintPreview::UnprintableBottomUnits() const {
    return PhysicalHeightUnits() - PrintableHeightUnits() - PhysicalOffsetYUnits();
}

// --- margins -----------------------------------------------------------------

int TPrintPreview::LeftMarginPx() const {
    return UnitsToPxX(MarginLeft - PhysicalOffsetXUnits());
}

int TPrintPreview::TopMarginPx() const {
    return UnitsToPxY(MarginTop - PhysicalOffsetYUnits());
}

int TPrintPreview::RightMarginPx() const {
    return UnitsToPxX(MarginRight - UnprintableRightUnits());
}

int TPrintPreview::BottomMarginPx() const {
    return UnitsToPxY(MarginBottom - UnprintableBottomUnits());
}

void TPrintPreview::SetMargin(int side, double value) {
    if (IsPrinting())
        return;
    const auto clamp = [value](double low, double high) {
        if (value < low)
            return low;
        if (value > high)
            return high;
        return value;
    };
    switch (side) {
    case 1:
        MarginLeft = clamp(PhysicalOffsetXUnits(), PhysicalWidthUnits() - UnprintableRightUnits());
        break;
    case 2:
        MarginTop = clamp(PhysicalOffsetYUnits(), PhysicalHeightUnits() - UnprintableBottomUnits());
        break;
    case 3:
        MarginRight = clamp(UnprintableRightUnits(), PhysicalWidthUnits() - PhysicalOffsetXUnits());
        break;
    default:
        MarginBottom =
            clamp(UnprintableBottomUnits(), PhysicalHeightUnits() - PhysicalOffsetYUnits());
        break;
    }
}

WinRect TPrintPreview::PageRect() const {
    WinRect r;
    r.left = LeftMarginPx();
    r.top = TopMarginPx();
    r.right = UnitsToPxX(PrintableWidthUnits()) - RightMarginPx();
    r.bottom = UnitsToPxY(PrintableHeightUnits()) - BottomMarginPx();
    return r;
}

// --- dialogs and the printer -------------------------------------------------

bool TPrintPreview::PrintRangeDialog(QWidget* owner, int& from, int& to) {
    if (!owner || !CanPrint())
        return true;
    return m_device.printDialog(owner, from, to);
}

bool TPrintPreview::PrintPagesDialog(QWidget* owner, int from, int to, bool selection,
                                     PrintRangeChoice& choice) {
    choice = PrintRangeChoice{PrintRangeChoice::Range::AllPages, from, to};
    if (!owner || !CanPrint())
        return true;
    return m_device.printRangeDialog(owner, from, to, selection, choice);
}

void TPrintPreview::SetTitle(const QString& title) {
    // Named before the print dialog too, with or without a printer: the
    // dialog offers a PDF file named after the job, and a title left from
    // the last job would name one vehicle's file after another.
    m_device.setTitle(title);
}

void TPrintPreview::ProposeFileName(const QString& documentName) {
    m_device.proposeFileName(documentName);
}

int TPrintPreview::HasPrinters() const {
    return m_device.printerCount();
}

bool TPrintPreview::CanPrint() const {
    return HasPrinters() > 0 || m_device.canPrintToFile();
}

int TPrintPreview::PreviewPrinterCount() const {
    return HasPrinters() > 0 ? HasPrinters() : (CanPrint() ? 1 : 0);
}

bool TPrintPreview::PagePrintDialog(QWidget* owner, int page) {
    if (HasPrinters() > 0)
        return true;
    if (!CanPrint())
        return false;
    // A dialog accepted without a file chosen leaves nothing to print on.
    return m_device.printDialog(owner, page, page) && HasPrinters() > 0;
}

bool TPrintPreview::IsPrinting() const {
    return hasPrinter() && m_device.isPrinting();
}

void TPrintPreview::NewPage() {
    if (hasPrinter() && m_printerPainter && !m_device.newPage())
        m_printFailed = true;
}

bool TPrintPreview::BeginDoc() {
    m_printFailed = false;
    m_printerPainter = hasPrinter() ? m_device.beginDoc() : nullptr;
    if (!m_printerPainter) {
        m_printFailed = true;
        return false;
    }
    preparePainter(*m_printerPainter);
    return true;
}

void TPrintPreview::EndDoc() {
    if (!m_printerPainter)
        return;
    m_printerPainter = nullptr;
    if (!m_device.endDoc())
        m_printFailed = true;
}

// --- pages -------------------------------------------------------------------

const ReferencePicture& TPrintPreview::referencePicture() {
    // Never painted: only its resolution and size are read, so it is made
    // again only when they change.
    const std::array<int, 4> sheet{PixelsPerInchX(), PixelsPerInchY(), PrintableWidthPx(),
                                   PrintableHeightPx()};
    if (!m_reference || m_referenceSheet != sheet) {
        m_reference = std::make_unique<ReferencePicture>(PixelsPerInchX(), PixelsPerInchY(),
                                                         PrintableWidthPx(), PrintableHeightPx());
        m_referenceSheet = sheet;
    }
    return *m_reference;
}

std::unique_ptr<PagePicture> TPrintPreview::newPagePicture() const {
    return std::make_unique<PagePicture>(PixelsPerInchX(), PixelsPerInchY(), PrintableWidthPx(),
                                         PrintableHeightPx());
}

QString TPrintPreview::PageFontName(const QStringList& families) {
    return families.contains(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                       : QStringLiteral("Arial");
}

QString TPrintPreview::pageFontName() const {
    if (m_families)
        return PageFontName(*m_families);
    // The list of the system's families is made anew on every call; the
    // page font is chosen again only when the fonts change.
    const int changes = fontsChanged();
    if (!qGuiApp || m_systemFontName.isEmpty() || m_systemFontChanges != changes) {
        m_systemFontName = PageFontName(QFontDatabase::families());
        m_systemFontChanges = changes;
    }
    return m_systemFontName;
}

void TPrintPreview::preparePainter(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
}

TPrintPreview::SheetKey TPrintPreview::sheetKey() const {
    return SheetKey{PageRect(), PixelsPerInchX(), PixelsPerInchY(), pageFontName()};
}

int TPrintPreview::PrintPages(bool offPrinter, int first, int count, int pageCount) {
    return layOutPages(offPrinter, first, count, pageCount, 1, PageStart{});
}

bool TPrintPreview::hasKeptStart(int page) const {
    return page >= 1 && page <= static_cast<int>(m_pageStarts.size()) &&
           m_pageStartsSheet == sheetKey();
}

int TPrintPreview::PreviewPage(int page) {
    if (KeptPageCount == 0)
        CountPages();
    if (hasKeptStart(page))
        return layOutPages(true, page, 1, KeptPageCount, page, m_pageStarts[page - 1]);
    return PrintPages(true, page, 1, KeptPageCount);
}

int TPrintPreview::layOutPages(bool offPrinter, int first, int count, int pageCount, int startPage,
                               const PageStart& start) {
    const int last = pageCount != 0 ? first + count - 1 : 0;
    if (!offPrinter && !BeginDoc())
        return 0;

    // Every measurement of the run is taken on a picture that reports the
    // printer's resolution, whether the page is counted, previewed or printed.
    const ReferencePicture& reference = referencePicture();
    int block = start.block;
    int page = startPage - 1;
    bool done = false;
    PageFlow flow = start.flow;
    // Where each page begins is kept for the preview, which shows a page
    // without laying out the pages before it again.
    const SheetKey sheet = sheetKey();
    const QString& fontName = sheet.font;
    if (sheet != m_pageStartsSheet) {
        // Widths measured and blocks laid out on another sheet are not this
        // one's.
        m_widths.clear();
        m_blocks.clear();
        m_pageStarts.clear();
    }
    m_pageStartsSheet = sheet;
    for (;;) {
        ++page;
        if (page <= static_cast<int>(m_pageStarts.size()))
            m_pageStarts[page - 1] = PageStart{block, flow};
        else if (page == static_cast<int>(m_pageStarts.size()) + 1)
            m_pageStarts.push_back(PageStart{block, flow});
        const bool toPrinter = !(offPrinter || pageCount == 0 || page < first);
        // A page before those printed is laid out for where they begin, and
        // not drawn: drawn, it went into a picture nobody sees, and printing
        // the last page of a long protocol drew every page before it.
        const bool passedOver = !offPrinter && pageCount != 0 && page < first;
        // Off the printer a page before the one asked for is drawn (into the
        // display list, which keeps every page) but painted into no picture:
        // the next page's picture would replace it unseen.
        const bool unseen = offPrinter && pageCount != 0 && page < first;
        // Counted, a page is drawn nowhere: a picture of it would hold nothing.
        const bool counting = pageCount == 0;
        QPainter* painter = nullptr;
        PagePicture* shown = nullptr;
        if (toPrinter) {
            painter = m_printerPainter;
        } else if (!passedOver && !unseen && !counting) {
            PageMetafile = newPagePicture();
            shown = PageMetafile.get();
        }
        const bool draw = pageCount != 0 && !passedOver;
        PrintCanvas canvas(painter, &reference, PixelsPerInchY(), fontName);
        canvas.setPage(shown);
        canvas.setWidthCache(&m_widths);
        canvas.setBlockDrawings(&m_blocks);
        canvas.setPainting(draw);
        if (draw && m_displayList) {
            m_displayList->beginPage(page);
            canvas.setDisplayList(m_displayList);
        }

        WinRect rect = PageRect();
        if (OnPrintHeader)
            OnPrintHeader(canvas, rect, draw);
        if (OnPrintFooter)
            OnPrintFooter(canvas, rect, draw, page, pageCount);

        flow.pageTop = rect.top;
        canvas.setFlow(flow);
        bool progress = false;
        if (!OnPrintBlock) {
            // Nothing can end the blocks but the block callback.
            done = true;
        } else {
            for (;;) {
                int offered = block + 1;
                const bool placed = OnPrintBlock(canvas, rect, draw, offered);
                if (offered == 0) {
                    done = true;
                    break;
                }
                if (!placed)
                    break;
                block = offered;
                progress = true;
            }
        }
        const PageFlow after = canvas.flow();
        if (after.continuedBlock != flow.continuedBlock ||
            after.continuedShown != flow.continuedShown)
            progress = true;
        flow = after;
        // A page on which nothing could be placed would be followed by the
        // same page for ever.
        if (!progress)
            done = true;
        if (page >= kMaxPages)
            done = true;

        canvas.line(rect.left, rect.top, rect.right + 1, rect.top);

        if (toPrinter && !done && page != last)
            NewPage();

        if ((pageCount != 0 && page == last) || done)
            break;
    }
    if (!offPrinter)
        EndDoc();
    // Counted pages leave no page shown, as when each was painted into a
    // picture of its own.
    if (pageCount == 0)
        PageMetafile = newPagePicture();
    if (offPrinter && pageCount != 0 && page < first &&
        page <= static_cast<int>(m_pageStarts.size())) {
        // The pages ended before the one asked for: the picture holds the
        // last of them, painted from where it began. The display list has
        // it already.
        DisplayList* const list = std::exchange(m_displayList, nullptr);
        layOutPages(true, page, 1, pageCount, page, PageStart(m_pageStarts[page - 1]));
        m_displayList = list;
    }
    return page;
}

int TPrintPreview::CountPages() {
    // The document may have changed: where its pages begin and what its
    // blocks draw are found anew.
    m_pageStarts.clear();
    m_blocks.clear();
    KeptPageCount = PrintPages(true, 0, 0, 0);
    return KeptPageCount;
}

int TPrintPreview::Print(bool offPrinter, int first, int count) {
    if (KeptPageCount == 0)
        CountPages();
    // On paper the range starts where its first page began when the pages
    // were last laid out on this sheet, as a page of the preview does: the
    // last page of a long protocol costs what the first does. Without such
    // a start the pages before the range are laid out from page 1.
    if (!offPrinter && hasKeptStart(first))
        return layOutPages(false, first, count, KeptPageCount, first, m_pageStarts[first - 1]);
    return PrintPages(offPrinter, first, count, KeptPageCount);
}

// --- rich-text mode ----------------------------------------------------------

QSizeF TPrintPreview::RichTextPageSize() const {
    // The page as the sheet and the margins give it in units, not as a
    // device's pixels round it: the preview's sheet (the screen's without a
    // printer) and the printer's or file's break the text alike. The default
    // sheet is taken at its nominal size; a printer's sheet, which its
    // resolution rounds by a hundredth of a millimetre or so, is brought back
    // to the tenth of a millimetre that papers and margins are given in.
    const double sheetWidth = hasPrinter() ? PhysicalWidthUnits() : (USMeasure ? 8.5 : 21.0);
    const double sheetHeight = hasPrinter() ? PhysicalHeightUnits() : (USMeasure ? 11.0 : 29.7);
    const auto layoutPixels = [this](double units) {
        const double millimetres = units * (USMeasure ? 25.4 : 10.0);
        const double snapped = std::round(millimetres * 10.0) / 10.0;
        return snapped / 25.4 * kRichTextDpi;
    };
    return QSizeF(layoutPixels(sheetWidth - MarginLeft - MarginRight),
                  layoutPixels(sheetHeight - MarginTop - MarginBottom));
}

TPrintPreview::RichTextLayout TPrintPreview::layoutRichText() const {
    // One resolution for every device: fonts measured at a screen's or a
    // printer's own resolution round their heights differently, and the
    // same text would break into pages in different places.
    const QSizeF size = RichTextPageSize();
    RichTextLayout layout;
    layout.reference = std::make_unique<ReferencePicture>(
        kRichTextDpi, kRichTextDpi, static_cast<int>(std::ceil(std::max(1.0, size.width()))),
        static_cast<int>(std::ceil(std::max(1.0, size.height()))));
    layout.text.reset(RichEditHandle->clone());
    layout.text->setUndoRedoEnabled(false);
    layout.text->documentLayout()->setPaintDevice(layout.reference.get());
    richtext::scaleIndentsToDevice(*layout.text);
    layout.text->setDocumentMargin(0);
    layout.text->setPageSize(size);
    return layout;
}

const TPrintPreview::RichTextLayout& TPrintPreview::keptRichTextLayout() {
    const QSizeF page = RichTextPageSize();
    if (!m_richText.text || m_richTextSource != RichEditHandle || m_richTextPage != page) {
        m_richText = layoutRichText();
        m_richTextSource = RichEditHandle;
        m_richTextPage = page;
    }
    return m_richText;
}

void TPrintPreview::ReleaseRichTextLayout() {
    m_richText = {};
    m_richTextSource = nullptr;
}

QStringList TPrintPreview::PageStartsOf(const QTextDocument& layout, int pages) {
    // One pass over the text's lines: a look-up of each page's top would go
    // through the text from its start again for every page.
    const double height = layout.pageSize().height();
    const QAbstractTextDocumentLayout* textLayout = layout.documentLayout();
    QStringList starts{QStringLiteral("0")};
    double top = height;
    for (QTextBlock block = layout.begin(); block.isValid() && starts.size() < pages;
         block = block.next()) {
        // Where the block's layout lies on the text's pages; its lines lie
        // below that by their own offsets.
        const double origin = textLayout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        if (origin + lines->boundingRect().bottom() <= top)
            continue;
        for (int i = 0; i < lines->lineCount() && starts.size() < pages; ++i) {
            const QTextLine line = lines->lineAt(i);
            while (starts.size() < pages && origin + line.y() + line.height() > top) {
                starts << QString::number(block.position() + line.textStart());
                top += height;
            }
        }
    }
    // Pages that no line begins (the text's end) start where it ends.
    while (starts.size() < pages)
        starts << QString::number(std::max(0, layout.characterCount() - 1));
    return starts;
}

int TPrintPreview::Paginate() {
    if (!RichEditHandle)
        return 0;
    PageStarts.clear();
    PageMetafile = newPagePicture();
    const QSizeF page = RichTextPageSize();
    if (page.width() < 1 || page.height() < 1) {
        // No text fits on such a page; it is counted once instead of for ever.
        PageStarts << QStringLiteral("0");
        return 1;
    }
    // The text may have changed since it was paginated last.
    m_richText = {};
    const RichTextLayout& layout = keptRichTextLayout();
    PageStarts = PageStartsOf(*layout.text, std::clamp(layout.text->pageCount(), 1, kMaxPages));
    return static_cast<int>(PageStarts.size());
}

void TPrintPreview::RenderRichEditPages(bool toMetafile, int first, int count) {
    if (!RichEditHandle)
        return;
    if (PageStarts.isEmpty())
        Paginate();
    PageMetafile = newPagePicture();
    const int pages = static_cast<int>(PageStarts.size());
    if (first < 1 || first > pages || count < 1)
        return;
    RenderToMetafile = toMetafile;
    const WinRect page = PageRect();
    const RichTextLayout& layout = keptRichTextLayout();
    const QSizeF size = layout.text->pageSize();
    const double scaleX = double(PixelsPerInchX()) / kRichTextDpi;
    const double scaleY = double(PixelsPerInchY()) / kRichTextDpi;

    QPainter pagePainter;
    QPainter* painter = nullptr;
    // The picture holds one page.
    int last = toMetafile ? first : std::min(pages, first + count - 1);
    if (toMetafile) {
        pagePainter.begin(&PageMetafile->picture());
        painter = &pagePainter;
    } else {
        if (!BeginDoc())
            return;
        painter = m_printerPainter;
    }
    for (int i = first; i <= last; ++i) {
        if (size.width() >= 1 && size.height() >= 1) {
            // Only the page's own lines leave words behind, on paper and in
            // the preview alike.
            TextBandDevice band(*painter, page.top, page.top + size.height() * scaleY);
            QPainter bandPainter(&band);
            DrawRichTextPage(bandPainter, *layout.text, QPointF(page.left, page.top), scaleX,
                             scaleY, i);
        }
        if (!toMetafile && i < last)
            NewPage();
    }
    if (toMetafile)
        pagePainter.end();
    else
        EndDoc();
}

void TPrintPreview::DrawRichTextPage(QPainter& painter, QTextDocument& layout,
                                     const QPointF& origin, double scaleX, double scaleY,
                                     int number) {
    const QSizeF size = layout.pageSize();
    const double h = size.height();
    painter.save();
    painter.translate(origin);
    painter.scale(scaleX, scaleY);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.translate(0, -(number - 1) * h);
    const QRectF area(0, (number - 1) * h, size.width(), h);
    layout.drawContents(&painter, area);
    richtext::drawMarkers(painter, layout, area, painter.pen().color());
    painter.restore();
}

// --- preview -----------------------------------------------------------------

void TPrintPreview::DrawPageImage(QPixmap& picture, int zoom, qreal devicePixelRatio) const {
    const long long s = m_device.screenPixelsPerInch();
    const long long ppiX = std::max(1, PixelsPerInchX());
    const long long ppiY = std::max(1, PixelsPerInchY());
    const int width = static_cast<int>(PhysicalWidthPx() * s / ppiX * zoom / 100);
    const int height = static_cast<int>(PhysicalHeightPx() * s / ppiY * zoom / 100);
    int left = 0;
    int top = 0;
    double scaleX = zoom / 100.0;
    double scaleY = zoom / 100.0;
    if (hasPrinter()) {
        // The printable area on the white sheet, the page stretched into it.
        left = static_cast<int>(PhysicalOffsetX() * s / ppiX * zoom / 100);
        top = static_cast<int>(PhysicalOffsetY() * s / ppiY * zoom / 100);
        const int right = left + static_cast<int>(PrintableWidthPx() * s / ppiX * zoom / 100);
        const int bottom = top + static_cast<int>(PrintableHeightPx() * s / ppiY * zoom / 100);
        scaleX = double(right - left) / std::max(1, PrintableWidthPx());
        scaleY = double(bottom - top) / std::max(1, PrintableHeightPx());
    }
    if (width <= 0 || height <= 0) {
        picture = QPixmap();
        return;
    }
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(qRound(width * ratio), qRound(height * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.translate(left, top);
        painter.scale(scaleX, scaleY);
        if (PageMetafile)
            PageMetafile->play(painter);
    }
    picture = QPixmap::fromImage(std::move(image));
}
