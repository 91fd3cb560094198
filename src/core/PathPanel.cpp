// A folder's path in a panel, cut in its middle when it is too long to show whole.
#include "core/PathPanel.h"

#include <QPainter>
#include <QStyle>

namespace {

// Wide enough for a usual path whole.
constexpr int kWidth = 320;

} // namespace

PathPanel::PathPanel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumWidth(kWidth);
}

// The label keeps the whole path and only the painting cuts it, so path() and the tool tip never
// see the shortened text.
void PathPanel::setPath(const QString& path) {
    setText(path);
    setAccessibleName(path);
    showToolTip();
}

void PathPanel::setHint(const QString& hint) {
    m_hint = hint;
    showToolTip();
}

// Rebuilt from both parts whenever either changes; an empty part adds no blank line.
void PathPanel::showToolTip() {
    QStringList lines;
    if (!text().isEmpty())
        lines << text();
    if (!m_hint.isEmpty())
        lines << m_hint;
    setToolTip(lines.join(QLatin1Char('\n')));
}

// Worked out anew on each call, so the cut follows the current width and font.
QString PathPanel::shownText() const {
    const int room = contentsRect().width() - 2 * margin() - 2 * indent();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, qMax(0, room));
}

QSize PathPanel::sizeHint() const {
    return QSize(kWidth, QLabel::sizeHint().height());
}

QSize PathPanel::minimumSizeHint() const {
    return QSize(kWidth, QLabel::minimumSizeHint().height());
}

// Replaces QLabel's painting, which would draw the uncut text; the frame therefore has to be drawn
// here as well.
void PathPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room =
        contentsRect().adjusted(margin() + indent(), margin(), -(margin() + indent()), -margin());
    style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          shownText(), foregroundRole());
}
