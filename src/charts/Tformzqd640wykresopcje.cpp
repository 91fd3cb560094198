// The window that sets the break time of one series of the standard chart.
#include "charts/Tformzqd640wykresopcje.h"

#include "charts/BreakTimeScale.h"
#include "charts/ChartWidgets.h"
#include "core/WindowTranslation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

// Holds a gap time as a track bar position and turns it into seconds only when asked. The
// constructor builds the controls, hooks up their handlers, then has FormCreate settle the default
// position that the later handlers compare against. OK and Anuluj only close the dialog with a
// result, so a caller sets the time beforehand and reads it back after an accept.
TFormZQD640WykresOpcje* FormZQD640WykresOpcje = nullptr;

TFormZQD640WykresOpcje::TFormZQD640WykresOpcje(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZQD640WykresOpcje"));
    setWindowTitle(QStringLiteral("Opcje"));

    LabelCzasPrzerwy = new QLabel(QStringLiteral("CzasPrzerwy [s]"), this);
    LabelCzasPrzerwy->setObjectName(QStringLiteral("LabelCzasPrzerwy"));
    FScale = std::make_unique<TBreakTimeTrack>(this);
    TrackBarCzasPrzerwy = FScale->TrackBar;
    LabelMIN = FScale->LabelMIN;
    LabelMAX = FScale->LabelMAX;
    LabelCzasPrzerwyWartosc = FScale->LabelValue;
    ButtonDomyslnie = new QPushButton(QStringLiteral("Domyślnie"), this);
    ButtonDomyslnie->setObjectName(QStringLiteral("ButtonDomyslnie"));
    // Push buttons in a dialog are auto-default, so Enter would press this one while it had focus.
    // With that off here and on ButtonAnuluj, Enter stays with ButtonOK.
    ButtonDomyslnie->setAutoDefault(false);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonAnuluj = new QPushButton(QStringLiteral("&Anuluj"), this);
    ButtonAnuluj->setObjectName(QStringLiteral("ButtonAnuluj"));
    ButtonAnuluj->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelCzasPrzerwy, 0, 0, 1, 3);
    FScale->AddTo(layout, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonDomyslnie);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAnuluj);
    layout->addLayout(buttons, 3, 0, 1, 3);
    // A dialog of one fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FScale->OnChange = [this] { TrackBarCzasPrzerwyChange(); };
    connect(ButtonDomyslnie, &QPushButton::clicked, this, [this] { ButtonDomyslnieClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    TrackBarCzasPrzerwy->setFocus();
}

TFormZQD640WykresOpcje::~TFormZQD640WykresOpcje() = default;

void TFormZQD640WykresOpcje::FormCreate() {
    TranslateWindow(this);
    // Zero means no default is known yet, which sends ButtonDomyslnieClick down its 1.0 s branch.
    // The position that results is then kept as the default.
    FDefaultPosition = 0;
    ButtonDomyslnieClick();
    FDefaultPosition = FScale->Position();
    FScale->ShowEnds();
}

void TFormZQD640WykresOpcje::SetCzasPrzerwy(float seconds) {
    FScale->SetPosition(BreakTimeScale::Position(seconds));
}

// Derived from the track position, not from the number last given to SetCzasPrzerwy.
float TFormZQD640WykresOpcje::GetCzasPrzerwy() const {
    return static_cast<float>(FScale->Seconds());
}

void TFormZQD640WykresOpcje::TrackBarCzasPrzerwyChange() {
    // Until FormCreate has stored the default there is nothing to compare with, so the button is
    // left alone.
    if (FDefaultPosition != 0)
        ButtonDomyslnie->setEnabled(TrackBarCzasPrzerwy->value() != FDefaultPosition);
}

void TFormZQD640WykresOpcje::ButtonDomyslnieClick() {
    if (FDefaultPosition != 0)
        FScale->SetPosition(FDefaultPosition);
    else
        SetCzasPrzerwy(1.0f);
}
