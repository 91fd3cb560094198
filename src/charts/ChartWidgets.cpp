// The surface a chart paints on and whose mouse it follows.
#include "charts/ChartWidgets.h"

#include "charts/BreakTimeScale.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

TChartPaintBox::TChartPaintBox(QWidget* parent) : QWidget(parent) {
    // Without tracking Qt reports moves only while a button is held, and OnMouseMove would miss
    // the free pointer.
    setMouseTracking(true);
}

void TChartPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}

// The base handler is not called, so the event counts as accepted and does not go on to the
// parent, callback or not.
void TChartPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(event);
}

void TChartPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(event);
}

void TChartPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(event);
}

// QWidget's own handler would pass a double click on to mousePressEvent; here it is not called, so
// OnMouseDown does not run for the second press, though OnMouseUp runs for its release.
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
    // Count() is read before the button joins the group, so the name's number and the id are both
    // the item's index, from 0.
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

// An index without an item leaves the choice as it is; -1 therefore does not clear it.
void TRadioGroup::SetItemIndex(int index) {
    if (QRadioButton* item = Item(index))
        item->setChecked(true);
}

TBreakTimeTrack::TBreakTimeTrack(QWidget* dialog) {
    TrackBar = new QSlider(Qt::Horizontal, dialog);
    TrackBar->setObjectName(QStringLiteral("TrackBarCzasPrzerwy"));
    // Set before the signal is connected, so moving the value into the range does not run
    // changed() yet.
    TrackBar->setRange(BreakTimeScale::kFirst, BreakTimeScale::kLast);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setTickInterval(1);
    TrackBar->setPageStep(1);
    TrackBar->setMinimumWidth(210);
    LabelMIN = new QLabel(dialog);
    LabelMIN->setObjectName(QStringLiteral("LabelMIN"));
    LabelMAX = new QLabel(dialog);
    LabelMAX->setObjectName(QStringLiteral("LabelMAX"));
    LabelMAX->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelValue = new QLabel(dialog);
    LabelValue->setObjectName(QStringLiteral("LabelCzasPrzerwyWartosc"));
    LabelValue->setAlignment(Qt::AlignCenter);
    // The connection ends with LabelValue, but the lambda holds this object's address, so the
    // object must stay alive while the slider can still move.
    QObject::connect(TrackBar, &QSlider::valueChanged, LabelValue, [this] { changed(); });
}

void TBreakTimeTrack::changed() {
    const QString text = BreakTimeScale::Text(Seconds());
    if (LabelValue->text() != text)
        LabelValue->setText(text);
    if (OnChange)
        OnChange();
}

void TBreakTimeTrack::SetPosition(int position) {
    // The slider sends no signal for a value it already has, so changed() is called directly then;
    // otherwise the signal calls it.
    if (TrackBar->value() != position)
        TrackBar->setValue(position);
    else
        changed();
}

int TBreakTimeTrack::Position() const {
    return TrackBar->value();
}

double TBreakTimeTrack::Seconds() const {
    return BreakTimeScale::Seconds(TrackBar->value());
}

void TBreakTimeTrack::ShowEnds() {
    // The texts are read off the scale itself, so OnChange, when set, runs for the ends too, and
    // the caller must set the wanted position afterwards.
    SetPosition(BreakTimeScale::kFirst);
    LabelMIN->setText(LabelValue->text());
    SetPosition(BreakTimeScale::kLast);
    LabelMAX->setText(LabelValue->text());
}

// Uses two rows of the layout, `row` and the one after it.
void TBreakTimeTrack::AddTo(QGridLayout* layout, int row) {
    layout->addWidget(TrackBar, row, 0, 1, 3);
    layout->addWidget(LabelMIN, row + 1, 0);
    layout->addWidget(LabelValue, row + 1, 1);
    layout->addWidget(LabelMAX, row + 1, 2);
}
