// Keeps windows within the free area of their screen.
#include "platform/ScreenFit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QSize frameExtra(const QWidget* window) {
    // Before the native window exists there is no handle, and the frame counts as zero.
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }
    return {};
}

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QSize AvailableClientSize(const QWidget* window) {
    const QRect area = availableArea(window);
    // Without a screen area there is no limit, so callers get Qt's largest widget size.
    if (area.isEmpty())
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // An area of 1920x1040 with a frame of 4x32 in all leaves 1916x1008; the result never falls
    // below 1x1.
    return (area.size() - frameExtra(window)).expandedTo(QSize(1, 1));
}

void FitWindowToScreen(QWidget* window) {
    if (!window || !window->isWindow())
        return;
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QSize room = AvailableClientSize(window);
    // Lowered before the resize below, since Qt does not let a widget shrink under its minimum
    // size.
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    if (window->maximumWidth() < QWIDGETSIZE_MAX || window->maximumHeight() < QWIDGETSIZE_MAX) {
        const QSize maximum = window->maximumSize();
        // QWIDGETSIZE_MAX means no maximum in that direction and is kept; only a limit that was
        // set is cut to the room.
        const QSize bounded(maximum.width() < QWIDGETSIZE_MAX ? qMin(maximum.width(), room.width())
                                                              : maximum.width(),
                            maximum.height() < QWIDGETSIZE_MAX
                                ? qMin(maximum.height(), room.height())
                                : maximum.height());
        if (bounded != maximum)
            window->setMaximumSize(bounded);
    }
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    // The whole frame within the area, the title bar first.
    const QRect frame = window->frameGeometry();
    QPoint topLeft = frame.topLeft();
    // right() is the last column inside, hence the + 1: in an area 1920 wide from 0, an 800 wide
    // frame at 1500 moves to 1120. A frame wider than the area starts at its left edge.
    topLeft.setX(qMax(area.left(), qMin(topLeft.x(), area.right() + 1 - frame.width())));
    topLeft.setY(qMax(area.top(), qMin(topLeft.y(), area.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft())
        window->move(topLeft);
}
