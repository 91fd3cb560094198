// A main window's tool bar whose background is drawn once and copied.
#include "platform/ToolBarStyle.h"

#include <QPainter>
#include <QStyleOptionToolBar>

#include <algorithm>
#include <cmath>

ToolBarStyle::ToolBarStyle() = default;

void ToolBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
    if (element != CE_ToolBar || !bar || !painter || option->rect.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A copy matches the style's own drawing only where the bar lies on
    // whole pixels of the device (at a fractional scale it may not: the
    // style's lines and gradient then fall otherwise than in a copy).
    const QTransform& toDevice = painter->deviceTransform();
    const QRectF onDevice = toDevice.mapRect(QRectF(option->rect));
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (toDevice.type() > QTransform::TxScale || !qFuzzyCompare(toDevice.m11(), ratio) ||
        !qFuzzyCompare(toDevice.m22(), ratio) || !whole(onDevice.x()) || !whole(onDevice.y()) ||
        !whole(onDevice.width()) || !whole(onDevice.height())) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const Key key{option->rect.size(),
                  ratio,
                  int(option->state),
                  int(option->direction),
                  int(bar->toolBarArea),
                  int(bar->positionOfLine),
                  int(bar->positionWithinLine),
                  int(bar->features),
                  bar->lineWidth,
                  bar->midLineWidth,
                  option->palette.cacheKey(),
                  int(option->palette.currentColorGroup()),
                  option->palette.color(QPalette::Window).rgba()};
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                   [&key](const Drawn& drawn) { return drawn.key == key; });
    if (kept != m_kept.end()) {
        if (kept != m_kept.begin())
            std::rotate(m_kept.begin(), kept, kept + 1);
    } else {
        QPixmap background((QSizeF(option->rect.size()) * ratio).toSize());
        background.setDevicePixelRatio(ratio);
        background.fill(Qt::transparent);
        QStyleOptionToolBar atOrigin(*bar);
        atOrigin.rect.moveTo(0, 0);
        QPainter into(&background);
        into.setRenderHints(painter->renderHints());
        baseStyle()->drawControl(element, &atOrigin, &into, widget);
        into.end();
        if (m_kept.size() == kKept)
            m_kept.removeLast();
        m_kept.prepend({key, background});
        ++m_drawn;
    }
    painter->drawPixmap(option->rect.topLeft(), m_kept.first().background);
}
