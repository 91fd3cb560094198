// The value search window of the standard chart.
#include "charts/Tformzqd640wykresznajdz.h"

#include "charts/ChartWidgets.h"
#include "core/Myutils.h"
#include "core/WindowTranslation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

// Asks for a value, a search kind, a direction and a series, and holds the answers for its caller
// to read. The constructor builds the widgets and hides the series group, which AddChartName then
// fills one series at a time. Each edit of the value runs EditValueChange, which updates FValue
// and enables or disables OK. The search itself is not done here: the caller reads FValue,
// ChartIndex, SearchSmaller and SearchBackward.
TFormZQD640WykresZnajdz* FormZQD640WykresZnajdz = nullptr;

TFormZQD640WykresZnajdz::TFormZQD640WykresZnajdz(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZQD640WykresZnajdz"));
    setWindowTitle(QStringLiteral("Znajdź"));

    LabelValue = new QLabel(QStringLiteral("Wartość:"), this);
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    EditValue = new QLineEdit(this);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    LabelValue->setBuddy(EditValue);

    RadioGroupSearchKind = new TRadioGroup(QStringLiteral("RadioGroupSearchKind"),
                                           QStringLiteral("Znajdź wartość"), this);
    // The order of the items matters: SearchSmaller tests for index 1, and SearchBackward does the
    // same for the direction group below.
    RadioGroupSearchKind->AddItem(QStringLiteral("większą"), true);
    RadioGroupSearchKind->AddItem(QStringLiteral("mniejszą"), true);
    RadioGroupSearchKind->SetItemIndex(0);
    RadioGroupSearchDirection = new TRadioGroup(QStringLiteral("RadioGroupSearchDirection"),
                                                QStringLiteral("Kierunek poszukiwań"), this);
    RadioGroupSearchDirection->AddItem(QStringLiteral("do przodu"), true);
    RadioGroupSearchDirection->AddItem(QStringLiteral("do tyłu"), true);
    RadioGroupSearchDirection->SetItemIndex(0);
    RadioGroupWykres =
        new TRadioGroup(QStringLiteral("RadioGroupWykres"), QStringLiteral("Wykres"), this);

    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    // Disabled from the start because the edit is empty; from here on only EditValueChange enables
    // it.
    ButtonOK->setEnabled(false);
    ButtonAnuluj = new QPushButton(QStringLiteral("&Anuluj"), this);
    ButtonAnuluj->setObjectName(QStringLiteral("ButtonAnuluj"));
    // Without this the button would become the default one when it gets the focus, and Enter would
    // then cancel.
    ButtonAnuluj->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    auto* value = new QHBoxLayout;
    value->addWidget(LabelValue);
    value->addWidget(EditValue, 1);
    layout->addLayout(value, 0, 0, 1, 2);
    layout->addWidget(RadioGroupSearchKind, 1, 0);
    layout->addWidget(RadioGroupSearchDirection, 1, 1);
    layout->addWidget(RadioGroupWykres, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAnuluj);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // Ties the window to its size hint, so it shrinks or grows when updateChartChoice hides or
    // shows the series group.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(EditValue, &QLineEdit::textChanged, this, [this] { EditValueChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    TranslateWindow(this);
    updateChartChoice();
}

// Indexes follow the order of the calls, so the caller must map ChartIndex back in that same
// order.
void TFormZQD640WykresZnajdz::AddChartName(const QString& name) {
    RadioGroupWykres->AddItem(name, false);
    if (RadioGroupWykres->ItemIndex() < 0)
        RadioGroupWykres->SetItemIndex(0);
    updateChartChoice();
}

int TFormZQD640WykresZnajdz::ChartIndex() const {
    return RadioGroupWykres->ItemIndex();
}

bool TFormZQD640WykresZnajdz::SearchSmaller() const {
    return RadioGroupSearchKind->ItemIndex() == 1;
}

bool TFormZQD640WykresZnajdz::SearchBackward() const {
    return RadioGroupSearchDirection->ItemIndex() == 1;
}

void TFormZQD640WykresZnajdz::EditValueChange() {
    // A number as the user's regional settings write it, without thousands
    // separators: "1,500" is not taken for 1500.
    QLocale locale = Myutils::RegionalSettings();
    // Changes only the local copy of the locale.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(EditValue->text().trimmed(), &ok);
    ok = ok && std::isfinite(value);
    if (ok)
        FValue = value;
    // With a decimal comma "12,5" stores 12.5 and enables OK; going on to "12,5x" disables it and
    // leaves FValue at 12.5.
    ButtonOK->setEnabled(ok);
}

void TFormZQD640WykresZnajdz::updateChartChoice() {
    // Only two series make a choice; without it the dialog is shorter.
    const bool choice = RadioGroupWykres->Count() >= 2;
    // A hidden group keeps its selection, so ChartIndex still gives 0 for a single series.
    RadioGroupWykres->setEnabled(choice);
    RadioGroupWykres->setVisible(choice);
}
