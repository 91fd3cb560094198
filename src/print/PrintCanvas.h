#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <climits>
#include <deque>
#include <optional>
#include <vector>

class PagePicture;
class QPainter;
class QPaintDevice;

// The point size a page's font starts with; the protocol derives its large
// and small sizes from it.
constexpr int kBaseFontPointSize = 8;

// A rectangle in device pixels as the page layout uses it: right and bottom
// are exclusive, and a frame is drawn at them.
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const WinRect&) const = default;
};

// The font state of a canvas, as the page layout changes and restores it.
struct CanvasFont {
    QString name;
    int size = kBaseFontPointSize; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const CanvasFont&) const = default;
};

// What a canvas painted, one line per operation, in device pixels: the
// pages' exact content, to compare and to read.
//   page <n>
//   T <x> <y> <pixel size> <style> <text>     (x, y: top-left of the text cell)
//   R <x> <y> <width> <height>                (a run of line pixels)
class DisplayList {
public:
    void beginPage(int page);
    void text(int x, int y, int pixelSize, const CanvasFont& font, const QString& text);
    void run(int x, int y, int width, int height);
    const QStringList& lines() const { return m_lines; }
    // The lines of one page, without its "page" line; empty when the page
    // was not drawn.
    QStringList page(int page) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

// What a run of the page loop carries from page to page besides the block
// number: where the blocks of the current page start (below the header),
// and a block taller than a whole page that is being continued, with how
// much of its height the pages before have shown.
struct PageFlow {
    int pageTop = 0;
    int continuedBlock = 0;
    int continuedShown = 0;
};

// Measuring and drawing of printed pages with the rules the page layout was
// made for: rectangles with exclusive right and bottom, text placed by the
// top of its cell, lines that leave out their end pixel, a line height of
// ascent plus descent, no clipping, and a font whose pixel size follows from
// its point size and the device's vertical resolution. Every measurement is
// taken on one reference device, so the same text measures alike whether
// it is counted, previewed or printed.
class PrintCanvas {
public:
    // painter: where drawing goes (null: nothing is painted, unless a page
    // is set); reference: the device every measurement is taken on;
    // pixelsPerInch: the vertical resolution that turns points into pixels.
    PrintCanvas(QPainter* painter, const QPaintDevice* reference, int pixelsPerInch,
                const QString& fontName);

    // --- font -------------------------------------------------------------
    const CanvasFont& font() const { return m_font; }
    void setFont(const CanvasFont& font);
    int fontSize() const { return m_font.size; }
    void setFontSize(int points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeOut(bool on);
    // The resolution the font's points are taken at.
    int pixelsPerInch() const { return m_pixelsPerInch; }
    int fontPixelSize() const;
    // The font as the device draws it (for checks of the family used).
    QFont qfont() const;

    // --- measuring ----------------------------------------------------------
    int textWidth(const QString& text) const;
    int textWidth(QStringView text) const { return widthOf(text); }
    // Ascent plus descent of the font; the same for every text.
    int textHeight(const QString& text = QString()) const;
    // The lines a text breaks into at a width: at line breaks (CR LF, CR or
    // LF) and between words; a word wider than the width stays whole.
    QStringList breakLines(const QString& text, int width) const;

    // --- drawing ------------------------------------------------------------
    // Text with the top-left corner of its cell at (x, y).
    void textOut(int x, int y, const QString& text);
    // A line from (x1, y1) towards (x2, y2), its end pixel left out.
    void line(int x1, int y1, int x2, int y2);
    // Word-wrapped text from the top-left corner of r, broken at r's width
    // and never clipped at its bottom; the height of the lines. With
    // measureOnly nothing is painted.
    int drawText(const QString& text, const WinRect& r, bool measureOnly);

    // Whether drawing reaches the painter and the display list; a canvas of
    // a counting run measures only.
    bool painting() const { return m_painting; }
    void setPainting(bool on) { m_painting = on; }
    void setDisplayList(DisplayList* list) { m_list = list; }
    // Drawing goes into a page kept for the preview instead of the painter
    // (null: to the painter).
    void setPage(PagePicture* page) { m_page = page; }

    // A horizontal band outside which nothing is painted, for a block that
    // runs over several pages: lines are cut at its edges, a text is drawn
    // only when its whole cell lies inside it. A text cut by the band's
    // bottom is remembered (the part of the block shown on a page ends above
    // it); with drawCut it is drawn all the same.
    void beginBand(int top, int bottom, bool drawCut = false);
    // Ends the band; the top of the highest text the band's bottom cut, or
    // INT_MAX when none.
    int endBand();

    // What is measured again and again, kept by whoever runs the pages: a
    // run lays the same texts out again and again (a block is measured
    // before it is placed, a block taller than a page once for every page
    // it spans) in the same few styles, on one device in one font family.
    // It holds the widths of texts and the font made for each style (made
    // anew, a font is matched against the system's fonts again). Null:
    // every width is measured and every font made by the canvas itself.
    class WidthCache {
    public:
        // Forgets every width and font, and lets their room go.
        void clear();
        qsizetype size() const { return m_count; }
        // The characters of the texts whose widths are kept, and how many
        // it keeps at most (the cache is emptied before it would keep more).
        qsizetype characters() const { return m_chars.size(); }
        static constexpr qsizetype kMaxCharacters = qsizetype(1) << 20;
        // At most this many texts are kept.
        static constexpr qsizetype kMaxTexts = 200000;

    private:
        friend class PrintCanvas;
        struct Style {
            CanvasFont font;
            int pixelsPerInch = 0;
            std::optional<QFont> qfont;
            // Measured on a device of this vertical resolution.
            int metricsDpi = 0;
            std::optional<QFontMetrics> metrics;
            // The metrics' ascent and descent: asked of the font engine,
            // they are looked up again on every call.
            int ascent = 0;
            int descent = 0;
        };
        Style& style(const CanvasFont& font, int pixelsPerInch);

        // The widths are kept in a table of their own, each text's key a
        // stretch of one buffer of characters: a width kept costs no
        // allocation of its own, and once the table and the buffer have
        // grown to what a run lays out, measuring new texts allocates
        // nothing more (a full cache starts again in the room it has).
        struct Slot {
            quint32 hash = 0;
            qint32 width = 0;
            quint32 start = 0;
            quint32 length = 0; // 0: a free slot (no key is empty)
        };
        // The table grows until it is three quarters full, up to this
        // size, which always leaves slots free.
        static constexpr std::size_t kMaxSlots = std::size_t(1) << 18;
        static_assert(qsizetype(kMaxSlots) > kMaxTexts);
        std::optional<int> find(QStringView key, quint32 hash) const;
        void insert(QStringView key, quint32 hash, int width);
        // Empties the table and the buffer, keeping their room.
        void startAgain();
        void grow();
        std::vector<Slot> m_slots;
        QString m_chars;
        qsizetype m_count = 0;
        // The look-up key, kept so that a width found costs no new text.
        QString m_key;
        // A few styles a run; their places stay while more are added.
        std::deque<Style> m_styles;
    };
    void setWidthCache(WidthCache* cache) { m_widths = cache; }

    // What a block drew, from its top, kept to be drawn again: a run lays
    // each block out to know its height, then draws it, and a block taller
    // than a page is gone through twice for every page it spans; laid out
    // once, the same texts, cells and lines are played again, moved to
    // where the block stands, through the same band and painter as before.
    class BlockDrawing {
    public:
        // How far the block moved its rectangle's top.
        int height() const { return m_height; }

    private:
        friend class PrintCanvas;
        enum class Kind : unsigned char { Font, Text, Cell, Line };
        struct Step {
            Kind kind;
            int x = 0;
            int y = 0;
            int width = 0;  // Font: the index of the font; Line: the end's x
            int height = 0; // Cell: the line height; Line: the end's y
            QString text;
        };
        std::vector<Step> m_steps;
        std::vector<CanvasFont> m_fonts;
        int m_height = 0;
    };
    // The blocks laid out, each for the place across the page and the font
    // it started in; kept by whoever runs the pages, and cleared when what
    // the blocks show may have changed.
    class BlockDrawings {
    public:
        // Forgets every drawing; their room is kept for the next ones.
        void clear();

    private:
        friend class PrintCanvas;
        struct Kept {
            int block = 0;
            int left = 0;
            int right = 0;
            CanvasFont font;
            BlockDrawing drawing;
        };
        // Few: each block of a protocol once, more only when the width or
        // font changes; a deque keeps each in its place as more are added.
        // The first m_used hold drawings.
        std::deque<Kept> m_kept;
        std::size_t m_used = 0;
    };
    void setBlockDrawings(BlockDrawings* kept) { m_blocks = kept; }
    // The block's drawing kept for a block starting at left and
    // ending at right in the canvas's current font; made, through lay (which
    // lays the block out from a top of 0, drawing, and returns the top it
    // ends at), when there is none. Null when nothing is kept (no store):
    // the caller lays the block out itself.
    template <typename LayFn>
    const BlockDrawing* keptBlock(int block, int left, int right, LayFn&& lay);
    // Plays a kept drawing with its top at top, as laying the block out
    // there in drawing mode would have drawn it.
    void replay(const BlockDrawing& drawing, int top);

    PageFlow& flow() { return m_flow; }
    const PageFlow& flow() const { return m_flow; }
    void setFlow(const PageFlow& flow) { m_flow = flow; }

private:
    BlockDrawing& beginRecording(int block, int left, int right);
    void endRecording(int height);
    // The font was changed: what was made of it is let go, and a drawing
    // being recorded notes the change.
    void fontChanged(bool metricsToo);
    const QFontMetrics& metrics() const;
    int ascent() const;
    QFont makeFont() const;
    int widthOf(QStringView text) const;
    // Hands each line a text breaks into to take, as breakLines breaks it.
    template <typename LineFn>
    void forEachLine(QStringView text, int width, LineFn&& take) const;
    template <typename LineFn>
    void breakParagraph(QStringView paragraph, int width, LineFn& take) const;
    // Whether a text cell at y is painted (the band, a measuring canvas).
    bool textShown(int y);
    void paintText(int x, int y, const QString& text);
    // Which pen the painter holds: a text's, or a line's, or any other.
    enum class PainterPen { Other, Text, Line };
    // Whether a text cell from top to bottom may be painted (the band).
    bool textVisible(int top, int bottom);
    void paintRun(int x, int y, int width, int height);

    QPainter* m_painter;
    PagePicture* m_page = nullptr;
    const QPaintDevice* m_reference;
    int m_pixelsPerInch;
    CanvasFont m_font;
    mutable std::optional<QFontMetrics> m_metrics;
    // Of m_metrics, taken when it is made: every text measured and drawn
    // asks for them.
    mutable int m_ascent = 0;
    mutable int m_descent = 0;
    mutable std::optional<QFont> m_qfont;
    bool m_painting = true;
    DisplayList* m_list = nullptr;
    WidthCache* m_widths = nullptr;
    // What the painter was given last by this canvas, so that it is not
    // given the same again for every text and line (a page picture records
    // every change).
    bool m_painterHasFont = false;
    PainterPen m_painterPen = PainterPen::Other;

    struct Band {
        int top = 0;
        int bottom = 0;
        bool drawCut = false;
        int cutTop = INT_MAX;
    };
    std::optional<Band> m_band;
    PageFlow m_flow;
    BlockDrawings* m_blocks = nullptr;
    // The drawing being recorded (null: none), and the font state of the
    // canvas before it, which recording leaves as it found it.
    BlockDrawing* m_recording = nullptr;
    CanvasFont m_fontBeforeRecording;
    bool m_painterHadFont = false;
};

template <typename LayFn>
const PrintCanvas::BlockDrawing* PrintCanvas::keptBlock(int block, int left, int right,
                                                        LayFn&& lay) {
    if (!m_blocks || m_recording)
        return nullptr;
    for (std::size_t i = 0; i < m_blocks->m_used; ++i) {
        const BlockDrawings::Kept& k = m_blocks->m_kept[i];
        if (k.block == block && k.left == left && k.right == right && k.font == m_font) {
            // The painter is given the font again before the next text, as
            // when the block was measured by laying it out.
            if (!k.drawing.m_fonts.empty())
                m_painterHasFont = false;
            return &k.drawing;
        }
    }
    BlockDrawing& drawing = beginRecording(block, left, right);
    endRecording(lay());
    return &drawing;
}

// A point size in pixels at a resolution, rounded as the font mapper does.
int FontPixelSize(int points, int pixelsPerInch);
