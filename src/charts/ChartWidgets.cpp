#include "charts/ChartWidgets.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

TChartPaintBox::TChartPaintBox(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void TChartPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}

void TChartPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(event);
}

void TChartPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(event);
}

void TChartPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick)
        OnDblClick(event);
}

void TChartPaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize();
}

TRadioGroup::TRadioGroup(const QString& name, const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)),
      m_layout(new QVBoxLayout(this)) {
    setObjectName(name);
    m_buttons->setExclusive(true);
}

QRadioButton* TRadioGroup::AddItem(const QString& text, bool named) {
    auto* button = new QRadioButton(text, this);
    if (named)
        button->setObjectName(objectName() + QString::number(Count()));
    m_buttons->addButton(button, Count());
    m_layout->addWidget(button);
    return button;
}

int TRadioGroup::Count() const {
    return static_cast<int>(m_buttons->buttons().size());
}

QRadioButton* TRadioGroup::Item(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

int TRadioGroup::ItemIndex() const {
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QRadioButton* item = Item(index))
        item->setChecked(true);
}
