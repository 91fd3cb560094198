// The canvas a page is drawn on: its fonts, frames and texts in device pixels.
#include "print/PrintCanvas.h"

#include "print/PagePicture.h"

#include <QPainter>

#include <algorithm>

int FontPixelSize(int points, int pixelsPerInch) {
    // MulDiv: the product rounded half away from zero.
    const long long product = static_cast<long long>(points) * pixelsPerInch;
    return static_cast<int>(product >= 0 ? (product + 36) / 72 : (product - 36) / 72);
}

// --- DisplayList ---------------------------------------------------------------

void DisplayList::beginPage(int page) {
    m_lines << QStringLiteral("page %1").arg(page);
}

void DisplayList::text(int x, int y, int pixelSize, const CanvasFont& font, const QString& text) {
    QString style;
    if (font.bold)
        style += QLatin1Char('b');
    if (font.italic)
        style += QLatin1Char('i');
    if (font.underline)
        style += QLatin1Char('u');
    if (font.strikeOut)
        style += QLatin1Char('s');
    if (style.isEmpty())
        style = QStringLiteral("-");
    m_lines << QStringLiteral("T %1 %2 %3 %4 %5").arg(x).arg(y).arg(pixelSize).arg(style, text);
}

void DisplayList::run(int x, int y, int width, int height) {
    m_lines << QStringLiteral("R %1 %2 %3 %4").arg(x).arg(y).arg(width).arg(height);
}

QStringList DisplayList::page(int page) const {
    const QString head = QStringLiteral("page %1").arg(page);
    QStringList out;
    bool inside = false;
    for (const QString& line : m_lines) {
        if (line.startsWith(QLatin1String("page "))) {
            // A page laid out again (a later preview) replaces what came before.
            if (line == head)
                out.clear();
            inside = line == head;
            continue;
        }
        if (inside)
            out << line;
    }
    return out;
}

// --- PrintCanvas ---------------------------------------------------------------

PrintCanvas::PrintCanvas(QPainter* painter, const QPaintDevice* reference, int pixelsPerInch,
                         const QString& fontName)
    : m_painter(painter), m_reference(reference), m_pixelsPerInch(pixelsPerInch) {
    m_font.name = fontName;
}

void PrintCanvas::fontChanged(bool metricsToo) {
    if (metricsToo)
        m_metrics.reset();
    m_qfont.reset();
    m_painterHasFont = false;
    if (m_recording) {
        const int index = static_cast<int>(m_recording->m_fonts.size());
        m_recording->m_fonts.push_back(m_font);
        m_recording->m_steps.push_back({BlockDrawing::Kind::Font, 0, 0, index, 0, QString()});
    }
}

void PrintCanvas::setFont(const CanvasFont& font) {
    m_font = font;
    fontChanged(true);
}

void PrintCanvas::setFontSize(int points) {
    if (m_font.size != points) {
        m_font.size = points;
        fontChanged(true);
    }
}

void PrintCanvas::setBold(bool on) {
    if (m_font.bold != on) {
        m_font.bold = on;
        fontChanged(true);
    }
}

void PrintCanvas::setItalic(bool on) {
    if (m_font.italic != on) {
        m_font.italic = on;
        fontChanged(true);
    }
}

// Underline and strike-out change nothing measured.
void PrintCanvas::setUnderline(bool on) {
    if (m_font.underline != on) {
        m_font.underline = on;
        fontChanged(false);
    }
}

void PrintCanvas::setStrikeOut(bool on) {
    if (m_font.strikeOut != on) {
        m_font.strikeOut = on;
        fontChanged(false);
    }
}

int PrintCanvas::fontPixelSize() const {
    return std::max(1, FontPixelSize(m_font.size, m_pixelsPerInch));
}

void PrintCanvas::WidthCache::clear() {
    m_slots = {};
    m_chars = QString();
    m_count = 0;
    m_styles.clear();
}

void PrintCanvas::WidthCache::startAgain() {
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_chars.resize(0);
    m_count = 0;
}

std::optional<int> PrintCanvas::WidthCache::find(QStringView key, quint32 hash) const {
    if (m_slots.empty())
        return std::nullopt;
    const std::size_t mask = m_slots.size() - 1;
    // Open addressing, a free slot ending the search: the table always has
    // free slots.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.length == 0)
            return std::nullopt;
        if (s.hash == hash && s.length == key.size() &&
            QStringView(m_chars).sliced(s.start, s.length) == key)
            return s.width;
    }
}

void PrintCanvas::WidthCache::grow() {
    std::vector<Slot> old(std::max<std::size_t>(256, m_slots.size() * 2));
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.length == 0)
            continue;
        std::size_t i = s.hash & mask;
        while (m_slots[i].length != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

void PrintCanvas::WidthCache::insert(QStringView key, quint32 hash, int width) {
    // A bound on what a run can keep, whatever it lays out: on the texts,
    // and on their characters, as a document edited by hand may hold lines
    // of any length and the engine keeps its widths from one document to
    // the next.
    if (key.size() > kMaxCharacters)
        return;
    if (m_count >= kMaxTexts || m_chars.size() + key.size() > kMaxCharacters)
        startAgain();
    if ((m_count + 1) * 4 > qsizetype(m_slots.size()) * 3 && m_slots.size() < kMaxSlots)
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].length != 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{hash, width, quint32(m_chars.size()), quint32(key.size())};
    m_chars.append(key);
    ++m_count;
}

PrintCanvas::WidthCache::Style& PrintCanvas::WidthCache::style(const CanvasFont& font,
                                                               int pixelsPerInch) {
    for (Style& s : m_styles) {
        if (s.pixelsPerInch == pixelsPerInch && s.font == font)
            return s;
    }
    Style& s = m_styles.emplace_back();
    s.font = font;
    s.pixelsPerInch = pixelsPerInch;
    return s;
}

QFont PrintCanvas::makeFont() const {
    QFont f(m_font.name);
    f.setPixelSize(fontPixelSize());
    f.setBold(m_font.bold);
    f.setItalic(m_font.italic);
    f.setUnderline(m_font.underline);
    f.setStrikeOut(m_font.strikeOut);
    // Advances without hinting and kerning: a text is as wide as the sum of
    // its characters on every device, as the page layout expects.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QFont PrintCanvas::qfont() const {
    // Made once for each change of the font, not for every text drawn: a
    // font made anew is matched against the system's fonts again when it is
    // set on the painter.
    if (m_qfont)
        return *m_qfont;
    if (m_widths) {
        WidthCache::Style& s = m_widths->style(m_font, m_pixelsPerInch);
        if (!s.qfont)
            s.qfont = makeFont();
        m_qfont = *s.qfont;
    } else {
        m_qfont = makeFont();
    }
    return *m_qfont;
}

const QFontMetrics& PrintCanvas::metrics() const {
    if (m_metrics)
        return *m_metrics;
    // Underline and strike-out change nothing measured.
    CanvasFont measured = m_font;
    measured.underline = false;
    measured.strikeOut = false;
    const auto make = [&] {
        QFont f = qfont();
        f.setUnderline(false);
        f.setStrikeOut(false);
        return QFontMetrics(f, m_reference);
    };
    if (!m_widths) {
        m_metrics.emplace(make());
        m_ascent = m_metrics->ascent();
        m_descent = m_metrics->descent();
        return *m_metrics;
    }
    WidthCache::Style& s = m_widths->style(measured, m_pixelsPerInch);
    // The metrics follow the reference's resolution, which may not be the
    // one the points are taken at.
    const int dpi = m_reference ? m_reference->logicalDpiY() : 0;
    if (!s.metrics || s.metricsDpi != dpi) {
        s.metrics.emplace(make());
        s.metricsDpi = dpi;
        s.ascent = s.metrics->ascent();
        s.descent = s.metrics->descent();
    }
    m_metrics.emplace(*s.metrics);
    m_ascent = s.ascent;
    m_descent = s.descent;
    return *m_metrics;
}

int PrintCanvas::ascent() const {
    metrics();
    return m_ascent;
}

int PrintCanvas::textWidth(const QString& text) const {
    if (!m_widths)
        return metrics().horizontalAdvance(text);
    return widthOf(text);
}

int PrintCanvas::widthOf(QStringView text) const {
    if (!m_widths)
        return metrics().horizontalAdvance(text.toString());
    // The text after what decides its width besides the family: the size
    // and the bold and italic styles.
    QString& key = m_widths->m_key;
    key.resize(0);
    key.reserve(text.size() + 2);
    key += QChar(char16_t(m_font.size));
    key += QChar(char16_t((m_font.bold ? 1 : 0) | (m_font.italic ? 2 : 0)));
    key += text;
    const auto hash = quint32(qHash(QStringView(key)));
    if (const std::optional<int> found = m_widths->find(key, hash))
        return *found;
    const int width = metrics().horizontalAdvance(text.toString());
    m_widths->insert(key, hash, width);
    return width;
}

int PrintCanvas::textHeight(const QString&) const {
    metrics();
    return m_ascent + m_descent;
}

QStringList PrintCanvas::breakLines(const QString& text, int width) const {
    QStringList lines;
    forEachLine(text, width, [&lines](QStringView line) { lines << line.toString(); });
    return lines;
}

template <typename LineFn>
void PrintCanvas::forEachLine(QStringView all, int width, LineFn&& take) const {
    // Where the next CR and LF are, found once each (-1: none left) rather
    // than by a look at every character.
    qsizetype nextCr = -2;
    qsizetype nextLf = -2;
    qsizetype from = 0;
    for (;;) {
        if (nextCr != -1 && nextCr < from)
            nextCr = all.indexOf(u'\r', from);
        if (nextLf != -1 && nextLf < from)
            nextLf = all.indexOf(u'\n', from);
        qsizetype end = all.size();
        if (nextCr >= 0)
            end = nextCr;
        if (nextLf >= 0 && nextLf < end)
            end = nextLf;
        breakParagraph(all.sliced(from, end - from), width, take);
        if (end == all.size())
            break;
        // CR LF is one break.
        from = end + 1;
        if (all[end] == u'\r' && from < all.size() && all[from] == u'\n')
            ++from;
    }
}

template <typename LineFn>
void PrintCanvas::breakParagraph(QStringView p, int width, LineFn& take) const {
    const qsizetype n = p.size();
    if (n == 0) {
        take(QStringView());
        return;
    }
    // Most texts fit whole: one measurement instead of one a word.
    if (widthOf(p) <= width) {
        take(p);
        return;
    }
    const QChar blank(QLatin1Char(' '));
    qsizetype start = 0;
    while (start < n) {
        // The longest run of whole words from start that fits; the first
        // word always, however wide.
        qsizetype best = -1;
        qsizetype k = start;
        while (k < n) {
            while (k < n && p[k] == blank)
                ++k;
            const qsizetype wordEnd = p.indexOf(blank, k);
            k = wordEnd < 0 ? n : wordEnd;
            const bool fits = widthOf(p.sliced(start, k - start)) <= width;
            if (fits || best < 0)
                best = k;
            if (!fits)
                break;
        }
        // The blanks at a break belong to neither line.
        qsizetype end = best;
        while (end > start && p[end - 1] == blank && best < n)
            --end;
        take(p.sliced(start, end - start));
        start = best;
        // Blanks ending a paragraph that broke there make no line.
        while (start < n && p[start] == blank)
            ++start;
    }
}

bool PrintCanvas::textVisible(int top, int bottom) {
    if (!m_band)
        return true;
    Band& b = *m_band;
    if (top < b.top)
        return false; // shown on a page before
    if (top >= b.bottom)
        return false; // shown on a page after
    if (bottom > b.bottom) {
        b.cutTop = std::min(b.cutTop, top);
        return b.drawCut;
    }
    return true;
}

void PrintCanvas::textOut(int x, int y, const QString& text) {
    if (m_recording) {
        m_recording->m_steps.push_back({BlockDrawing::Kind::Text, x, y, 0, 0, text});
        return;
    }
    if (textShown(y))
        paintText(x, y, text);
}

bool PrintCanvas::textShown(int y) {
    return textVisible(y, y + textHeight()) && m_painting;
}

void PrintCanvas::paintText(int x, int y, const QString& text) {
    if (m_list)
        m_list->text(x, y, fontPixelSize(), m_font, text);
    if (m_page) {
        if (!m_painterHasFont) {
            m_page->setFont(qfont());
            m_painterHasFont = true;
        }
        m_page->text(x, y + ascent(), text);
    } else if (m_painter) {
        if (!m_painterHasFont) {
            m_painter->setFont(qfont());
            m_painterHasFont = true;
        }
        if (m_painterPen != PainterPen::Text) {
            m_painter->setPen(PagePicture::textPen());
            m_painterPen = PainterPen::Text;
        }
        m_painter->drawText(QPoint(x, y + ascent()), text);
    }
}

void PrintCanvas::paintRun(int x, int y, int width, int height) {
    if (m_band) {
        const int top = std::max(y, m_band->top);
        const int bottom = std::min(y + height, m_band->bottom);
        if (bottom <= top)
            return;
        y = top;
        height = bottom - top;
    }
    if (!m_painting || width <= 0 || height <= 0)
        return;
    if (m_list)
        m_list->run(x, y, width, height);
    if (m_page) {
        m_page->run(x, y, width, height);
        return;
    }
    if (!m_painter)
        return;
    if (m_painterPen != PainterPen::Line) {
        m_painter->setPen(PagePicture::linePen());
        m_painterPen = PainterPen::Line;
    }
    PagePicture::paintRun(*m_painter, x, y, width, height);
}

void PrintCanvas::line(int x1, int y1, int x2, int y2) {
    if (m_recording) {
        m_recording->m_steps.push_back({BlockDrawing::Kind::Line, x1, y1, x2, y2, QString()});
        return;
    }
    if (y1 == y2) {
        if (x2 > x1)
            paintRun(x1, y1, x2 - x1, 1);
        else if (x2 < x1)
            paintRun(x2 + 1, y1, x1 - x2, 1);
    } else if (x1 == x2) {
        if (y2 > y1)
            paintRun(x1, y1, 1, y2 - y1);
        else
            paintRun(x1, y2 + 1, 1, y1 - y2);
    } else if (m_painting && m_page && !m_band) {
        m_page->line(x1, y1, x2, y2);
    } else if (m_painting && m_painter && !m_band) {
        // No page layout draws slanted lines; they are drawn plainly.
        m_painter->setPen(QPen(Qt::black, 1));
        m_painterPen = PainterPen::Other;
        m_painter->drawLine(x1, y1, x2, y2);
    }
}

int PrintCanvas::drawText(const QString& text, const WinRect& r, bool measureOnly) {
    const int h = textHeight();
    int count = 0;
    // A line becomes a text of its own only when it is painted: measured,
    // or outside the band, it is counted and passed over.
    forEachLine(text, r.width(), [&](QStringView line) {
        const int y = r.top + count * h;
        ++count;
        if (measureOnly)
            return;
        if (m_recording) {
            if (line.isEmpty())
                m_recording->m_steps.push_back(
                    {BlockDrawing::Kind::Cell, r.left, y, 0, h, QString()});
            else
                m_recording->m_steps.push_back(
                    {BlockDrawing::Kind::Text, r.left, y, 0, 0,
                     line.size() == text.size() ? text : line.toString()});
            return;
        }
        if (line.isEmpty())
            textVisible(y, y + h); // an empty line can still be cut
        else if (textShown(y))
            paintText(r.left, y, line.size() == text.size() ? text : line.toString());
    });
    return count * h;
}

void PrintCanvas::beginBand(int top, int bottom, bool drawCut) {
    m_band = Band{top, bottom, drawCut, INT_MAX};
}

int PrintCanvas::endBand() {
    const int cut = m_band ? m_band->cutTop : INT_MAX;
    m_band.reset();
    return cut;
}

// --- kept block drawings -------------------------------------------------------

void PrintCanvas::BlockDrawings::clear() {
    for (std::size_t i = 0; i < m_used; ++i) {
        m_kept[i].drawing.m_steps.clear();
        m_kept[i].drawing.m_fonts.clear();
    }
    m_used = 0;
}

PrintCanvas::BlockDrawing& PrintCanvas::beginRecording(int block, int left, int right) {
    if (m_blocks->m_used == m_blocks->m_kept.size())
        m_blocks->m_kept.emplace_back();
    BlockDrawings::Kept& kept = m_blocks->m_kept[m_blocks->m_used++];
    kept.block = block;
    kept.left = left;
    kept.right = right;
    kept.font = m_font;
    m_fontBeforeRecording = m_font;
    m_painterHadFont = m_painterHasFont;
    m_recording = &kept.drawing;
    return kept.drawing;
}

void PrintCanvas::endRecording(int height) {
    m_recording->m_height = height;
    // Recording left the painter alone: the canvas is in the font it was in
    // before. The painter is given it again before the next text, as when
    // the block was measured by laying it out.
    const bool fontChanged = !m_recording->m_fonts.empty();
    m_recording = nullptr;
    m_font = m_fontBeforeRecording;
    m_metrics.reset();
    m_qfont.reset();
    m_painterHasFont = m_painterHadFont && !fontChanged;
}

void PrintCanvas::replay(const BlockDrawing& drawing, int top) {
    using Kind = BlockDrawing::Kind;
    for (const BlockDrawing::Step& step : drawing.m_steps) {
        const int y = step.y + top;
        switch (step.kind) {
        case Kind::Font:
            m_font = drawing.m_fonts[static_cast<std::size_t>(step.width)];
            fontChanged(true);
            break;
        case Kind::Text:
            if (textShown(y))
                paintText(step.x, y, step.text);
            break;
        case Kind::Cell:
            textVisible(y, y + step.height); // an empty line can still be cut
            break;
        case Kind::Line:
            line(step.x, y, step.width, step.height + top);
            break;
        }
    }
}
