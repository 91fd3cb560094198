// The status text, drawn in red bold while the scanner's memory is nearly full.
#include "core/StatusTextPanel.h"

#include <QPainter>

StatusTextStyle StatusTextStyleFor(const QString& text, const QString& usedMemory) {
    StatusTextStyle style;
    style.drawn = !text.isEmpty();
    bool ok = false;
    // A reading of " 80 " parses to 80 and warns, 79 does not; "80%" fails to parse and leaves ok
    // false, so it never warns.
    const int percent = usedMemory.trimmed().toInt(&ok);
    style.warning = style.drawn && ok && percent >= 80;
    return style;
}

StatusTextPanel::StatusTextPanel(QWidget* parent) : QWidget(parent) {
    setFixedWidth(150);
}

void StatusTextPanel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    update();
}

StatusTextStyle StatusTextPanel::style() const {
    // The source is asked anew on each call, so a change in memory use alone shows only at the
    // next repaint. Calling an unset std::function would throw, hence the empty string.
    return StatusTextStyleFor(m_text, m_usedMemory ? m_usedMemory() : QString());
}

void StatusTextPanel::paintEvent(QPaintEvent*) {
    const StatusTextStyle s = style();
    if (!s.drawn)
        return;
    QPainter painter(this);
    // A copy, so the bold type lasts for this paint only.
    QFont font = this->font();
    if (s.warning) {
        font.setBold(true);
        painter.setPen(QColor(255, 0, 0));
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
