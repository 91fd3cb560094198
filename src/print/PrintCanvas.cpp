// The canvas a page is drawn on: its fonts, frames and texts in device pixels.
#include "print/PrintCanvas.h"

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

namespace {

constexpr qsizetype kMaxCachedWidths = 200000;

} // namespace

PrintCanvas::PrintCanvas(QPainter* painter, const QPaintDevice* reference, int pixelsPerInch,
                         const QString& fontName)
    : m_painter(painter), m_reference(reference), m_pixelsPerInch(pixelsPerInch) {
    m_font.name = fontName;
}

void PrintCanvas::setFont(const CanvasFont& font) {
    m_font = font;
    m_metrics.reset();
    m_qfont.reset();
}

void PrintCanvas::setFontSize(int points) {
    if (m_font.size != points) {
        m_font.size = points;
        m_metrics.reset();
        m_qfont.reset();
    }
}

void PrintCanvas::setBold(bool on) {
    if (m_font.bold != on) {
        m_font.bold = on;
        m_metrics.reset();
        m_qfont.reset();
    }
}

void PrintCanvas::setItalic(bool on) {
    if (m_font.italic != on) {
        m_font.italic = on;
        m_metrics.reset();
        m_qfont.reset();
    }
}

void PrintCanvas::setUnderline(bool on) {
    if (m_font.underline != on) {
        m_font.underline = on;
        m_qfont.reset();
    }
}

void PrintCanvas::setStrikeOut(bool on) {
    if (m_font.strikeOut != on) {
        m_font.strikeOut = on;
        m_qfont.reset();
    }
}

int PrintCanvas::fontPixelSize() const {
    return std::max(1, FontPixelSize(m_font.size, m_pixelsPerInch));
}

QFont PrintCanvas::qfont() const {
    // Made once for each change of the font, not for every text drawn: a
    // font made anew is matched against the system's fonts again when it is
    // set on the painter.
    if (m_qfont)
        return *m_qfont;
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
    m_qfont = f;
    return f;
}

const QFontMetrics& PrintCanvas::metrics() const {
    if (!m_metrics) {
        QFont f = qfont();
        // Underline and strike-out change nothing measured.
        f.setUnderline(false);
        f.setStrikeOut(false);
        m_metrics.emplace(f, m_reference);
    }
    return *m_metrics;
}

int PrintCanvas::textWidth(const QString& text) const {
    if (!m_widths)
        return metrics().horizontalAdvance(text);
    // The text after what decides its width besides the family: the size
    // and the bold and italic styles.
    QString key;
    key.reserve(text.size() + 2);
    key += QChar(char16_t(m_font.size));
    key += QChar(char16_t((m_font.bold ? 1 : 0) | (m_font.italic ? 2 : 0)));
    key += text;
    if (const auto found = m_widths->constFind(key); found != m_widths->constEnd())
        return *found;
    const int width = metrics().horizontalAdvance(text);
    // A bound on what a run can keep, whatever it lays out.
    if (m_widths->size() >= kMaxCachedWidths)
        m_widths->clear();
    m_widths->insert(key, width);
    return width;
}

int PrintCanvas::textHeight(const QString&) const {
    return metrics().ascent() + metrics().descent();
}

QStringList PrintCanvas::breakLines(const QString& text, int width) const {
    QStringList lines;
    QStringList paragraphs;
    {
        QString p;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                paragraphs << p;
                p.clear();
                if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                    text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
            } else {
                p += c;
            }
        }
        paragraphs << p;
    }
    const QChar blank(QLatin1Char(' '));
    for (const QString& p : paragraphs) {
        const qsizetype n = p.size();
        if (n == 0) {
            lines << QString();
            continue;
        }
        // Most texts fit whole: one measurement instead of one a word.
        if (textWidth(p) <= width) {
            lines << p;
            continue;
        }
        qsizetype start = 0;
        while (start < n) {
            // The longest run of whole words from start that fits; the first
            // word always, however wide.
            qsizetype best = -1;
            qsizetype k = start;
            while (k < n) {
                while (k < n && p.at(k) == blank)
                    ++k;
                while (k < n && p.at(k) != blank)
                    ++k;
                const bool fits = textWidth(p.mid(start, k - start)) <= width;
                if (fits || best < 0)
                    best = k;
                if (!fits)
                    break;
            }
            QString lineText = p.mid(start, best - start);
            // The blanks at a break belong to neither line.
            qsizetype end = lineText.size();
            while (end > 0 && lineText.at(end - 1) == blank && best < n)
                --end;
            lines << lineText.left(end);
            start = best;
            if (start < n) {
                while (start < n && p.at(start) == blank)
                    ++start;
                // Blanks ending a paragraph that broke there make no line.
            }
        }
    }
    return lines;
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
    if (!textVisible(y, y + textHeight()) || !m_painting)
        return;
    if (m_list)
        m_list->text(x, y, fontPixelSize(), m_font, text);
    if (m_painter) {
        m_painter->setFont(qfont());
        m_painter->setPen(Qt::black);
        m_painter->drawText(QPoint(x, y + metrics().ascent()), text);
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
    if (!m_painter)
        return;
    // A cosmetic pen: one pixel of the printer, and still one pixel of the
    // screen when the page is shown smaller in the preview.
    QPen pen(Qt::black);
    pen.setWidth(0);
    pen.setCapStyle(Qt::SquareCap);
    m_painter->setPen(pen);
    if (width == 1 && height == 1)
        m_painter->drawPoint(x, y);
    else if (height == 1)
        m_painter->drawLine(x, y, x + width - 1, y);
    else
        m_painter->drawLine(x, y, x, y + height - 1);
}

void PrintCanvas::line(int x1, int y1, int x2, int y2) {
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
    } else if (m_painting && m_painter && !m_band) {
        // No page layout draws slanted lines; they are drawn plainly.
        m_painter->setPen(QPen(Qt::black, 1));
        m_painter->drawLine(x1, y1, x2, y2);
    }
}

int PrintCanvas::drawText(const QString& text, const WinRect& r, bool measureOnly) {
    const QStringList lines = breakLines(text, r.width());
    const int h = textHeight();
    if (!measureOnly) {
        int y = r.top;
        for (const QString& l : lines) {
            if (!l.isEmpty())
                textOut(r.left, y, l);
            else
                textVisible(y, y + h); // an empty line can still be cut
            y += h;
        }
    }
    return static_cast<int>(lines.size()) * h;
}

void PrintCanvas::beginBand(int top, int bottom, bool drawCut) {
    m_band = Band{top, bottom, drawCut, INT_MAX};
}

int PrintCanvas::endBand() {
    const int cut = m_band ? m_band->cutTop : INT_MAX;
    m_band.reset();
    return cut;
}
