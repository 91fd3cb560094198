// The printer, report editor and font-list images, drawn by the program.
#include "print/PrintIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Paints the icons of the printer, the report editor's buttons and the font list anew on each
// call, without image files. Each one starts as a transparent 16 by 16 pixmap from blank(), and
// shared helpers add sheets, text lines and letters in this dark ink. Coordinates are pixels of
// that square, and later shapes cover earlier ones, so the drawing order matters.
const QColor kInk(40, 40, 40);

QPixmap blank() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Qt outlines a rectangle one pixel past its width and height, so the frame ends at right() + 1
// and bottom() + 1. The grey lines keep clear of it: for QRect(1, 1, 8, 10) they lie at y = 4, 6
// and 8, from x = 3 to 6.
void sheet(QPainter& p, const QRect& r) {
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QColor(150, 150, 150));
    for (int y = r.top() + 3; y < r.bottom() - 1; y += 2)
        p.drawLine(r.left() + 2, y, r.right() - 2, y);
}

// Lines of a paragraph: left ends and lengths.
void lines(QPainter& p, const int (&spans)[5][2]) {
    p.setPen(kInk);
    // The rows lie at y = 2, 5, 8, 11 and 14. drawLine includes its end point, hence the - 1: a
    // span of {4, 8} covers x = 4 to 11.
    for (int i = 0; i < 5; ++i)
        p.drawLine(spans[i][0], 2 + 3 * i, spans[i][0] + spans[i][1] - 1, 2 + 3 * i);
}

void letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
    QFont font(QStringLiteral("Liberation Serif"));
    // A size in pixels keeps the letter fitted to the square whatever the screen's resolution.
    font.setPixelSize(14);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

} // namespace

QIcon PrinterIcon() {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 6);
    p.setBrush(QColor(160, 160, 160));
    // The body hides the upper sheet's lower edge at y = 6 and 7; the second sheet is then drawn
    // over the body from y = 10.
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);
    return QIcon(pixmap);
}

QIcon ReportEditorIcon(int index) {
    if (index == 3)
        return PrinterIcon();
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    switch (index) {
    case 0: // exit: a door and an arrow out
        p.setPen(kInk);
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(2, 1, 7, 13);
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(8, 8, 14, 8);
        p.drawLine(12, 5, 14, 8);
        p.drawLine(12, 11, 14, 8);
        break;
    case 1: // open: a folder
        p.setPen(kInk);
        p.setBrush(QColor(230, 190, 40));
        p.drawRect(1, 4, 13, 9);
        p.setBrush(QColor(255, 235, 130));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        break;
    case 2: // save: a diskette
        p.setPen(kInk);
        p.setBrush(QColor(30, 60, 170));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(4, 9, 7, 5);
        break;
    // The braces are needed because a later case label may not jump past the path's
    // initialisation.
    case 4: { // undo: a bent arrow back
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 60, 170), 2));
        QPainterPath path;
        path.moveTo(4, 6);
        path.cubicTo(10, 3, 15, 8, 11, 13);
        p.drawPath(path);
        // Both short strokes start at the curve's first point, which makes it the arrow's tip.
        p.drawLine(QPointF(4, 6), QPointF(7, 2.5));
        p.drawLine(QPointF(4, 6), QPointF(8, 8));
        break;
    }
    case 5: // cut: scissors
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(12, 1), QPointF(6, 10));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(10, 10, 4, 4));
        break;
    case 6: // copy: two sheets
        sheet(p, QRect(1, 1, 8, 10));
        sheet(p, QRect(6, 4, 8, 10));
        break;
    case 7: // paste: a sheet on a clipboard
        p.setPen(kInk);
        p.setBrush(QColor(200, 120, 20));
        p.drawRect(1, 2, 10, 12);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(4, 1, 4, 2);
        sheet(p, QRect(6, 6, 8, 9));
        break;
    case 8:
        letter(p, QStringLiteral("B"), true, false, false);
        break;
    case 9:
        letter(p, QStringLiteral("I"), false, true, false);
        break;
    case 10:
        letter(p, QStringLiteral("U"), false, false, true);
        break;
    case 11: {
        const int spans[5][2] = {{1, 14}, {1, 9}, {1, 14}, {1, 9}, {1, 14}};
        lines(p, spans);
        break;
    }
    case 12: {
        // The short lines cover x = 4 to 11, three pixels in from each end of the long ones at 1
        // to 14.
        const int spans[5][2] = {{1, 14}, {4, 8}, {1, 14}, {4, 8}, {1, 14}};
        lines(p, spans);
        break;
    }
    case 13: {
        const int spans[5][2] = {{1, 14}, {6, 9}, {1, 14}, {6, 9}, {1, 14}};
        lines(p, spans);
        break;
    }
    case 14: // bullets: dots before lines
        p.setPen(kInk);
        p.setBrush(kInk);
        for (int i = 0; i < 3; ++i) {
            // With its outline each dot is 3 pixels high, and its line runs through the middle
            // row: y = 2 to 4 with the line at 3.
            p.drawRect(1, 2 + 5 * i, 2, 2);
            p.drawLine(6, 3 + 5 * i, 14, 3 + 5 * i);
        }
        break;
    // An unknown index yields a fully transparent icon.
    default:
        break;
    }
    return QIcon(pixmap);
}

QIcon FontTypeIcon(int index) {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    if (index == 0) {
        // Two overlapping letters: an outline face that scales to any size.
        p.setPen(QColor(120, 120, 120));
        p.drawText(QRect(0, 0, 11, 13), Qt::AlignCenter, QStringLiteral("T"));
        p.setPen(kInk);
        // Drawn last, so the dark letter lies over the grey one; its box ends exactly at the
        // pixmap's edge, 5 + 11 and 3 + 13.
        p.drawText(QRect(5, 3, 11, 13), Qt::AlignCenter, QStringLiteral("T"));
    } else {
        p.setPen(QColor(30, 60, 170));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("a"));
    }
    return QIcon(pixmap);
}
