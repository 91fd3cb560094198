#pragma once

#include "print/ReferencePicture.h"

#include <QFont>
#include <QString>

#include <vector>

class QPainter;
class QPen;

// One page laid out off the printer, to be played later into the preview:
// what a painter drew on it (a report's page), and what the page layout's
// canvas drew, kept as the canvas drew it. A picture of Qt's own lays every
// text out once as it is recorded and again as it is played; the canvas's
// texts are laid out only when the page is shown, and the preview lays out
// a page each time it is turned to.
class PagePicture {
public:
    // A page at a printer's resolution and of its printable size.
    PagePicture(int pixelsPerInchX, int pixelsPerInchY, int width, int height);

    // Where a painter draws on the page: measured as on the printer.
    ReferencePicture& picture() { return m_picture; }
    const ReferencePicture& picture() const { return m_picture; }

    // The canvas's drawing, in the page's pixels: the font of the texts that
    // follow, a text from its baseline's left end, a horizontal or vertical
    // run of line pixels, and a slanted line.
    void setFont(const QFont& font);
    void text(int x, int baseline, const QString& text);
    void run(int x, int y, int width, int height);
    void line(int x1, int y1, int x2, int y2);

    // Nothing drawn on the page.
    bool isEmpty() const;
    // Draws the page onto painter, in the page's pixels: what was painted,
    // then what the canvas drew.
    void play(QPainter& painter) const;

    // How the canvas's texts and lines are painted, on paper and from a
    // page alike.
    static const QPen& textPen();
    // A cosmetic pen: one pixel of the printer, and still one pixel of the
    // screen when the page is shown smaller in the preview.
    static const QPen& linePen();
    static void paintRun(QPainter& painter, int x, int y, int width, int height);

private:
    enum class Kind : unsigned char { Font, Text, Run, Line };
    struct Step {
        Kind kind;
        int x = 0;      // Font: the index of the font
        int y = 0;      // Text: the baseline
        int width = 0;  // Line: the end's x
        int height = 0; // Line: the end's y
        QString text;
    };
    ReferencePicture m_picture;
    std::vector<Step> m_steps;
    std::vector<QFont> m_fonts;
};
