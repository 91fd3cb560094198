#pragma once

#include "print/PageDevice.h"
#include "print/PagePicture.h"
#include "print/PrintCanvas.h"
#include "print/ReferencePicture.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPixmap;
class QTextDocument;
class QWidget;

// The print engine: lays pages out, prints them, and keeps the page laid
// out last for the preview. Its mode is fixed when it is made:
//  - callback mode (no rich text): the owner draws every page through a
//    header, a footer and a run of numbered blocks that flow from page to
//    page and are never split;
//  - rich-text mode: the engine breaks a rich text into pages itself.
// Lengths given to and held by the engine (margins, sheet sizes) are in
// units: centimetres, or inches where the system measures in the U.S. way.
class TPrintPreview {
public:
    using TPrintHeaderEvent = std::function<void(PrintCanvas& canvas, WinRect& rect, bool draw)>;
    using TPrintFooterEvent =
        std::function<void(PrintCanvas& canvas, WinRect& rect, bool draw, int page, int pageCount)>;
    // Returns true when the block was placed; sets the block number to 0 when
    // it is past the last block.
    using TPrintBlockEvent =
        std::function<bool(PrintCanvas& canvas, WinRect& rect, bool draw, int& block)>;

    // At most this many pages are laid out in one run.
    static constexpr int kMaxPages = 1000;
    // The resolution a rich text is laid out at, whatever it is drawn on.
    static constexpr int kRichTextDpi = 1200;

    // richText null: callback mode. usMeasure: inches instead of
    // centimetres; by default as the system's locale measures.
    explicit TPrintPreview(PageDevice& device, QTextDocument* richText = nullptr,
                           std::optional<bool> usMeasure = std::nullopt);
    ~TPrintPreview();
    TPrintPreview(const TPrintPreview&) = delete;
    TPrintPreview& operator=(const TPrintPreview&) = delete;

    // --- sheet metrics in printer pixels (asked of the printer on every use)
    int PhysicalWidthPx() const;
    int PhysicalHeightPx() const;
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;
    int PrintableWidthPx() const;
    int PrintableHeightPx() const;

    // --- units ----------------------------------------------------------------
    double PxToUnitsX(int pixels) const;
    double PxToUnitsY(int pixels) const;
    int UnitsToPxX(double units) const;
    int UnitsToPxY(double units) const;
    double PhysicalWidthUnits() const;
    double PhysicalHeightUnits() const;
    double PrintableWidthUnits() const;
    double PrintableHeightUnits() const;
    double PhysicalOffsetXUnits() const;
    double PhysicalOffsetYUnits() const;
    double UnprintableRightUnits() const;
    double UnprintableBottomUnits() const;

    // --- margins ----------------------------------------------------------
    int LeftMarginPx() const;
    int TopMarginPx() const;
    int RightMarginPx() const;
    int BottomMarginPx() const;
    // side: 1 left, 2 top, 3 right, any other bottom. Clamped to the sheet;
    // ignored while printing.
    void SetMargin(int side, double value);
    // The free area of a page, in printer pixels from the printable area's
    // corner.
    WinRect PageRect() const;

    // --- dialogs and the printer --------------------------------------------
    // The print dialog; false when cancelled. Without an owner, or when
    // there is nothing to print on, true without a dialog.
    bool PrintRangeDialog(QWidget* owner, int& from, int& to);
    // The print dialog with a choice of pages from..to, and of the selected
    // text when there is one; false when cancelled. Without an owner, or
    // when there is nothing to print on, all pages without a dialog.
    bool PrintPagesDialog(QWidget* owner, int from, int to, bool selection,
                          PrintRangeChoice& choice);
    void SetTitle(const QString& title);
    // The document printed next (its name as the tree shows it), under whose
    // name the print dialog offers a PDF file.
    void ProposeFileName(const QString& documentName);
    // The number of installed printers (a PDF file taking a printer's place
    // counts as one).
    int HasPrinters() const;
    // Whether a print job can be made: a printer, or a file in its place.
    bool CanPrint() const;
    // What the preview's print button prints on: the installed printers, or
    // one where a file can take a printer's place; 0: nothing.
    int PreviewPrinterCount() const;
    // Printing the page a preview shows: it goes straight to the printer;
    // without one, the print dialog comes first, for a file to take the
    // printer's place. False when nothing was chosen to print on.
    bool PagePrintDialog(QWidget* owner, int page);
    bool IsPrinting() const;
    void NewPage();
    bool BeginDoc();
    void EndDoc();
    // Whether the last run that went to the printer failed (the job did not
    // start or did not end well).
    bool LastPrintFailed() const { return m_printFailed; }

    // --- callback mode --------------------------------------------------------
    // Lays pages out from page 1; pages from first to first + count - 1 go
    // to the printer unless offPrinter (pageCount 0: counting, everything off
    // the printer and nothing drawn). Off the printer every page is drawn
    // (into the display list, when there is one) and the page picture ends
    // holding the last; the pages before first are painted into no picture
    // off the printer, and only laid out to the printer. Returns the number of the last
    // page laid out.
    int PrintPages(bool offPrinter, int first, int count, int pageCount);
    int CountPages();
    // Off the printer the pages are laid out from page 1, as PrintPages does.
    // To the printer the run starts at first, where that page began when the
    // pages were last laid out on this sheet; without such a start, from
    // page 1, the pages before first laid out without being drawn.
    int Print(bool offPrinter, int first, int count);
    // Lays a page out for the preview into the page picture, as Print off
    // the printer does. It starts the page where it began when the pages
    // were last laid out on this sheet, instead of laying out every page
    // before it again; without such a start, from page 1. Returns the page
    // the layout reached, as Print does.
    int PreviewPage(int page);
    // Lets go of what the blocks drew when the pages were laid out last
    // (copies of the document's texts among it), keeping the room it took;
    // pages drawn later lay their blocks out again.
    void ReleaseBlockDrawings() { m_blocks.clear(); }

    // --- rich-text mode -------------------------------------------------------
    int Paginate();
    // toMetafile: into the page picture, else to the printer.
    void RenderRichEditPages(bool toMetafile, int first, int count);
    // The text laid out for its pages is let go (it takes several times the
    // memory of the text); pages drawn later lay it out again.
    void ReleaseRichTextLayout();
    // The page a rich text is broken into, in pixels at kRichTextDpi.
    QSizeF RichTextPageSize() const;
    // Page number (from 1) of a text laid out in pages, drawn with its top
    // left corner at origin, the layout's pixels scaled to the painter's.
    static void DrawRichTextPage(QPainter& painter, QTextDocument& layout, const QPointF& origin,
                                 double scaleX, double scaleY, int number);

    // --- preview --------------------------------------------------------------
    // The page laid out last as a white sheet at a zoom (per cent), at the
    // screen's resolution.
    void DrawPageImage(QPixmap& picture, int zoom, qreal devicePixelRatio = 1.0) const;

    // The font a page starts with: "Arial", or "Tahoma" where the system has
    // it.
    static QString PageFontName(const QStringList& families);
    // Every page drawn from now on is also written into the list (null:
    // none).
    void setDisplayList(DisplayList* list) { m_displayList = list; }
    // The font families the page font is chosen from (by default the
    // system's).
    void setFontFamilies(const QStringList& families) { m_families = families; }
    PageDevice& device() const { return m_device; }

    // --- fields -----------------------------------------------------------
    bool USMeasure = false;
    int KeptPageCount = 0;
    QTextDocument* RichEditHandle = nullptr;
    // The page laid out off the printer last.
    std::unique_ptr<PagePicture> PageMetafile;
    // Rich-text mode: the text position at which each page starts.
    QStringList PageStarts;
    bool RenderToMetafile = false;
    double MarginLeft = 0;
    double MarginTop = 0;
    double MarginRight = 0;
    double MarginBottom = 0;
    TPrintHeaderEvent OnPrintHeader;
    TPrintFooterEvent OnPrintFooter;
    TPrintBlockEvent OnPrintBlock;

private:
    // Where a page begins: the block offered first, and the part of a block
    // taller than a page already shown.
    struct PageStart {
        int block = 0;
        PageFlow flow;
    };
    // What the pages are broken by, besides the owner's document: the free
    // area of the sheet, the resolutions and the font.
    struct SheetKey {
        WinRect rect;
        int pixelsPerInchX = 0;
        int pixelsPerInchY = 0;
        QString font;
        bool operator==(const SheetKey&) const = default;
    };
    SheetKey sheetKey() const;
    // Whether where the page begins is known from the pages laid out last
    // on this sheet.
    bool hasKeptStart(int page) const;
    // The page loop from page startPage on, which begins at start.
    int layOutPages(bool offPrinter, int first, int count, int pageCount, int startPage,
                    const PageStart& start);
    bool hasPrinter() const;
    std::unique_ptr<PagePicture> newPagePicture() const;
    // What every measurement of a run is taken on: a picture that reports
    // the printer's resolution and printable size.
    const ReferencePicture& referencePicture();
    QString pageFontName() const;
    void preparePainter(QPainter& painter) const;
    // A copy of the rich text laid out in pages, and the device it was
    // measured on.
    struct RichTextLayout {
        std::unique_ptr<ReferencePicture> reference;
        std::unique_ptr<QTextDocument> text;
    };
    RichTextLayout layoutRichText() const;
    // The text as it was laid out by the last pagination, which the pages
    // drawn after it follow; laid out anew when there is none for this text
    // and page size.
    const RichTextLayout& keptRichTextLayout();
    // The position at which each page of the laid-out text starts, the
    // first line of a page being the first that ends below the page's top.
    static QStringList PageStartsOf(const QTextDocument& layout, int pages);

    PageDevice& m_device;
    QPainter* m_printerPainter = nullptr;
    DisplayList* m_displayList = nullptr;
    std::optional<QStringList> m_families;
    // The page font chosen from the system's fonts, and the count of font
    // changes it was chosen at.
    mutable QString m_systemFontName;
    mutable int m_systemFontChanges = 0;
    std::unique_ptr<ReferencePicture> m_reference;
    std::array<int, 4> m_referenceSheet{};
    bool m_printFailed = false;
    // Where each page began in the pages laid out last, and on which sheet;
    // the widths of the texts measured on it, which every run lays out
    // again.
    std::vector<PageStart> m_pageStarts;
    SheetKey m_pageStartsSheet;
    PrintCanvas::WidthCache m_widths;
    // The blocks laid out since the pages were last counted on this sheet,
    // drawn again from what they drew instead of being laid out again: as
    // where the pages begin, they hold until the pages are counted again.
    PrintCanvas::BlockDrawings m_blocks;
    RichTextLayout m_richText;
    const QTextDocument* m_richTextSource = nullptr;
    QSizeF m_richTextPage;
};
