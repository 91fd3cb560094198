// A main window's tool bar whose background is drawn once and copied.
#include "platform/ToolBarStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ToolBarStyle::ToolBarStyle() = default;

ToolBarStyle::Key ToolBarStyle::keyOf(const QStyleOptionToolBar& option, qreal ratio) {
    return Key{option.rect.size(),
               ratio,
               int(option.state),
               int(option.direction),
               int(option.toolBarArea),
               int(option.positionOfLine),
               int(option.positionWithinLine),
               int(option.features),
               option.lineWidth,
               option.midLineWidth,
               option.palette.cacheKey(),
               int(option.palette.currentColorGroup()),
               option.palette.color(QPalette::Window).rgba()};
}

bool ToolBarStyle::kept(const Key& key) const {
    const auto found = std::find_if(m_kept.begin(), m_kept.end(),
                                    [&key](const Drawn& drawn) { return drawn.key == key; });
    if (found == m_kept.end())
        return false;
    if (found != m_kept.begin())
        std::rotate(m_kept.begin(), found, found + 1);
    return true;
}

void ToolBarStyle::draw(const QStyleOptionToolBar& option, qreal ratio,
                                  const QWidget* widget) const {
    QPixmap background((QSizeF(option.rect.size()) * ratio).toSize());
    background.setDevicePixelRatio(ratio);
    background.fill(Qt::transparent);
    QStyleOptionToolBar atOrigin(option);
    atOrigin.rect.moveTo(0, 0);
    QPainter into(&background);
    baseStyle()->drawControl(CE_ToolBar, &atOrigin, &into, widget);
    into.end();
    if (m_kept.size() == kKept)
        m_kept.removeLast();
    m_kept.prepend({keyOf(option, ratio), background});
    ++m_drawn;
}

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
    const Key key = keyOf(*bar, ratio);
    if (!kept(key)) {
        // A bar of a size it has had before has changed its look: the first
        // such change (the connection greying it) draws its other looks too,
        // so that the first import finds them. A window being resized draws
        // only the look it shows.
        const bool sizeSeen = std::any_of(m_kept.begin(), m_kept.end(), [&key](const Drawn& d) {
            return d.key.size == key.size && d.key.ratio == key.ratio;
        });
        if (sizeSeen)
            drawOtherLooks(*bar, ratio, widget);
        draw(*bar, ratio, widget);
    }
    painter->drawPixmap(option->rect.topLeft(), m_kept.first().background);
}

void ToolBarStyle::drawOtherLooks(const QStyleOptionToolBar& shown, qreal ratio,
                                  const QWidget* widget) const {
    const Key shownKey = keyOf(shown, ratio);
    for (const bool enabled : {true, false}) {
        for (const bool active : {true, false}) {
            // As a widget's state and palette say them in each case.
            QStyleOptionToolBar look(shown);
            look.state.setFlag(State_Enabled, enabled);
            look.state.setFlag(State_Active, active);
            look.palette.setCurrentColorGroup(!enabled ? QPalette::Disabled
                                              : active ? QPalette::Active
                                                       : QPalette::Inactive);
            const Key key = keyOf(look, ratio);
            if (!(key == shownKey) && !kept(key))
                draw(look, ratio, widget);
        }
    }
}
