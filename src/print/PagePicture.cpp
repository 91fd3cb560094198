// A page laid out for the preview, played into it when it is shown.
#include "print/PagePicture.h"

#include <QPainter>
#include <QPen>

PagePicture::PagePicture(int pixelsPerInchX, int pixelsPerInchY, int width, int height)
    : m_picture(pixelsPerInchX, pixelsPerInchY, width, height) {}

const QPen& PagePicture::textPen() {
    // Made once: a pen made anew allocates, and the painter is given one at
    // every change between texts and lines.
    static const QPen pen(Qt::black);
    return pen;
}

// Square caps make a line cover its end pixels too, which paintRun() counts on.
const QPen& PagePicture::linePen() {
    static const QPen pen = [] {
        QPen p(Qt::black);
        p.setWidth(0);
        p.setCapStyle(Qt::SquareCap);
        return p;
    }();
    return pen;
}

// Line ends are inclusive: x 10 and width 5 run from 10 to 14. One of the two sizes must be 1;
// when the height is not, the width is ignored.
void PagePicture::paintRun(QPainter& painter, int x, int y, int width, int height) {
    if (width == 1 && height == 1)
        painter.drawPoint(x, y);
    else if (height == 1)
        painter.drawLine(x, y, x + width - 1, y);
    else
        painter.drawLine(x, y, x, y + height - 1);
}

// Only the latest font is compared, so A, A, B, A stores three fonts. A step is recorded each
// time, holding the font's index, which stays valid because fonts are only ever appended.
void PagePicture::setFont(const QFont& font) {
    if (m_fonts.empty() || m_fonts.back() != font)
        m_fonts.push_back(font);
    m_steps.push_back({Kind::Font, static_cast<int>(m_fonts.size()) - 1, 0, 0, 0, QString()});
}

void PagePicture::text(int x, int baseline, const QString& text) {
    m_steps.push_back({Kind::Text, x, baseline, 0, 0, text});
}

void PagePicture::run(int x, int y, int width, int height) {
    m_steps.push_back({Kind::Run, x, y, width, height, QString()});
}

void PagePicture::line(int x1, int y1, int x2, int y2) {
    m_steps.push_back({Kind::Line, x1, y1, x2, y2, QString()});
}

bool PagePicture::isEmpty() const {
    if (!m_picture.isNull())
        return false;
    // A font alone leaves no mark, so a page with nothing but font steps counts as empty.
    for (const Step& step : m_steps) {
        if (step.kind != Kind::Font)
            return false;
    }
    return true;
}

void PagePicture::play(QPainter& painter) const {
    if (!m_picture.isNull())
        painter.drawPicture(0, 0, m_picture);
    if (m_steps.empty())
        return;
    // The steps change font, pen, brush and render hint; the caller gets its own back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The pen last set by this loop, to skip needless changes. It starts as Other because the
    // painter arrives with an unknown pen, so the first text or run sets its own.
    enum class Pen { Other, Text, Line } pen = Pen::Other;
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case Kind::Font:
            painter.setFont(m_fonts[static_cast<std::size_t>(step.x)]);
            break;
        case Kind::Text:
            if (pen != Pen::Text) {
                painter.setPen(textPen());
                pen = Pen::Text;
            }
            painter.drawText(QPoint(step.x, step.y), step.text);
            break;
        case Kind::Run:
            if (pen != Pen::Line) {
                painter.setPen(linePen());
                pen = Pen::Line;
            }
            paintRun(painter, step.x, step.y, step.width, step.height);
            break;
        case Kind::Line:
            // No page layout draws slanted lines; they are drawn plainly.
            painter.setPen(QPen(Qt::black, 1));
            // Neither shared pen is set now; without this a following text or run would keep the
            // slanted line's pen.
            pen = Pen::Other;
            painter.drawLine(step.x, step.y, step.width, step.height);
            break;
        }
    }
    painter.restore();
}
