#include "charts/Tformzqd640wykresopcje.h"

#include "app/WindowTranslation.h"
#include "charts/BreakTimeScale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

TFormZQD640WykresOpcje* FormZQD640WykresOpcje = nullptr;

TFormZQD640WykresOpcje::TFormZQD640WykresOpcje(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZQD640WykresOpcje"));
    setWindowTitle(QStringLiteral("Opcje"));

    LabelCzasPrzerwy = new QLabel(QStringLiteral("CzasPrzerwy [s]"), this);
    LabelCzasPrzerwy->setObjectName(QStringLiteral("LabelCzasPrzerwy"));
    TrackBarCzasPrzerwy = new QSlider(Qt::Horizontal, this);
    TrackBarCzasPrzerwy->setObjectName(QStringLiteral("TrackBarCzasPrzerwy"));
    TrackBarCzasPrzerwy->setRange(BreakTimeScale::kFirst, BreakTimeScale::kLast);
    TrackBarCzasPrzerwy->setTickPosition(QSlider::TicksBelow);
    TrackBarCzasPrzerwy->setTickInterval(1);
    TrackBarCzasPrzerwy->setPageStep(1);
    TrackBarCzasPrzerwy->setMinimumWidth(210);
    LabelMIN = new QLabel(this);
    LabelMIN->setObjectName(QStringLiteral("LabelMIN"));
    LabelMAX = new QLabel(this);
    LabelMAX->setObjectName(QStringLiteral("LabelMAX"));
    LabelMAX->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelCzasPrzerwyWartosc = new QLabel(this);
    LabelCzasPrzerwyWartosc->setObjectName(QStringLiteral("LabelCzasPrzerwyWartosc"));
    LabelCzasPrzerwyWartosc->setAlignment(Qt::AlignCenter);
    ButtonDomyslnie = new QPushButton(QStringLiteral("Domyślnie"), this);
    ButtonDomyslnie->setObjectName(QStringLiteral("ButtonDomyslnie"));
    ButtonDomyslnie->setAutoDefault(false);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonAnuluj = new QPushButton(QStringLiteral("&Anuluj"), this);
    ButtonAnuluj->setObjectName(QStringLiteral("ButtonAnuluj"));
    ButtonAnuluj->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelCzasPrzerwy, 0, 0, 1, 3);
    layout->addWidget(TrackBarCzasPrzerwy, 1, 0, 1, 3);
    layout->addWidget(LabelMIN, 2, 0);
    layout->addWidget(LabelCzasPrzerwyWartosc, 2, 1);
    layout->addWidget(LabelMAX, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonDomyslnie);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAnuluj);
    layout->addLayout(buttons, 3, 0, 1, 3);
    // A dialog of one fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(TrackBarCzasPrzerwy, &QSlider::valueChanged, this,
            [this] { TrackBarCzasPrzerwyChange(); });
    connect(ButtonDomyslnie, &QPushButton::clicked, this, [this] { ButtonDomyslnieClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    TrackBarCzasPrzerwy->setFocus();
}

void TFormZQD640WykresOpcje::FormCreate() {
    TranslateWindow(this);
    FDefaultPosition = 0;
    ButtonDomyslnieClick();
    FDefaultPosition = TrackBarCzasPrzerwy->value();
    setPosition(BreakTimeScale::kFirst);
    LabelMIN->setText(LabelCzasPrzerwyWartosc->text());
    setPosition(BreakTimeScale::kLast);
    LabelMAX->setText(LabelCzasPrzerwyWartosc->text());
}

void TFormZQD640WykresOpcje::setPosition(int position) {
    if (TrackBarCzasPrzerwy->value() != position)
        TrackBarCzasPrzerwy->setValue(position);
    else
        TrackBarCzasPrzerwyChange();
}

void TFormZQD640WykresOpcje::SetCzasPrzerwy(float seconds) {
    setPosition(BreakTimeScale::Position(seconds));
}

float TFormZQD640WykresOpcje::GetCzasPrzerwy() const {
    return static_cast<float>(BreakTimeScale::Seconds(TrackBarCzasPrzerwy->value()));
}

void TFormZQD640WykresOpcje::TrackBarCzasPrzerwyChange() {
    const QString text =
        BreakTimeScale::Text(BreakTimeScale::Seconds(TrackBarCzasPrzerwy->value()));
    if (LabelCzasPrzerwyWartosc->text() != text)
        LabelCzasPrzerwyWartosc->setText(text);
    if (FDefaultPosition != 0)
        ButtonDomyslnie->setEnabled(TrackBarCzasPrzerwy->value() != FDefaultPosition);
}

void TFormZQD640WykresOpcje::ButtonDomyslnieClick() {
    if (FDefaultPosition != 0)
        setPosition(FDefaultPosition);
    else
        SetCzasPrzerwy(1.0f);
}
