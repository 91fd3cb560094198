#pragma once

#include <QList>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionToolBar>

// The application's style for a main window's tool bar, with the bar's
// background drawn once for each size and look and copied from then on.
//
// Styles draw that background's lines across the whole bar pixel by pixel,
// and Qt's raster painting hands runs that long to its painting threads:
// waking them and waiting for them cost more than a millisecond (far more
// under a virtual machine) at every repaint of the whole bar. The bar is
// repainted whole each time the busy window locks the main window and each
// time it gives it back, at both ends of every exchange with the scanner,
// while the line waits for the program. A copy of a picture is one plain
// blend.
//
// When the bar changes its look at a size it has had before, its other looks
// for that size (greyed or not, in the active window or not) are drawn too,
// so that the first import after connecting finds them.
//
// Set on the tool bar alone (its buttons keep the application's style) and
// owned by it.
class ToolBarStyle : public QProxyStyle {
public:
    ToolBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // How many times the style itself has drawn the background (for tests).
    int backgroundsDrawn() const { return m_drawn; }

private:
    struct Key {
        QSize size;
        qreal ratio = 0;
        int state = 0;
        int direction = 0;
        int area = 0;
        int positionOfLine = 0;
        int positionWithinLine = 0;
        int features = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        qint64 palette = 0;
        int group = 0;
        QRgb window = 0;
        bool operator==(const Key&) const = default;
    };
    struct Drawn {
        Key key;
        QPixmap background;
    };
    static Key keyOf(const QStyleOptionToolBar& option, qreal ratio);
    // Whether a drawing for the key is kept; if so it is made the first,
    // the latest used.
    bool kept(const Key& key) const;
    // Draws the look and keeps it first.
    void draw(const QStyleOptionToolBar& option, qreal ratio, const QWidget* widget) const;
    void drawOtherLooks(const QStyleOptionToolBar& shown, qreal ratio, const QWidget* widget) const;

    // The looks the bar takes turns between, for a size or two: each is
    // kept, the latest used first.
    static constexpr int kKept = 8;
    mutable QList<Drawn> m_kept;
    mutable int m_drawn = 0;
};
