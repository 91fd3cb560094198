// The margins window of the print set-up, in centimetres or inches.
#include "print/MarginsDialog.h"

#include "core/WindowTranslation.h"
#include "platform/ModalDialogs.h"
#include "platform/WindowRelease.h"
#include "print/Tprintpreview.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// The one factor serves both measures: 2.54 cm gives 2540 hundredths of a millimetre, 0.75 in
// gives 750 thousandths.
int ToDialogUnits(double units) {
    return static_cast<int>(std::floor(units * 1000.0 + 0.5));
}

namespace {

// 1 cm in dialog units: hundredths of a millimetre, or thousandths of an
// inch rounded up.
int OneCentimetre(bool usMeasure) {
    // 1 cm is about 393.7 thousandths of an inch; 393 would let through an area slightly under it.
    return usMeasure ? 394 : 1000;
}

} // namespace

// The order matters: addSpin() needs m_values and m_grid, and updateOk() reads all four spin
// boxes, the label and the buttons, so it may run only once they exist.
MarginsDialog::MarginsDialog(QWidget* owner, const Values& values)
    : QDialog(owner), m_values(values) {
    setObjectName(QStringLiteral("FormMarginesy"));
    setWindowTitle(QStringLiteral("Ustawienia strony"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Marginesy"), this);
    group->setObjectName(QStringLiteral("GroupBoxMarginesy"));
    layout->addWidget(group);
    m_grid = new QGridLayout(group);

    // Each side alone may go up to the whole sheet; whether two opposite sides together leave
    // enough is for LeavesPageArea() to say.
    const int w = values.sheetWidth;
    const int h = values.sheetHeight;
    SpinLeft = addSpin(0, "SpinLeft", "LabelLeft", QStringLiteral("Lewy:"), values.minimum.left,
                       values.margins.left, w);
    SpinTop = addSpin(1, "SpinTop", "LabelTop", QStringLiteral("Górny:"), values.minimum.top,
                      values.margins.top, h);
    SpinRight = addSpin(2, "SpinRight", "LabelRight", QStringLiteral("Prawy:"),
                        values.minimum.right, values.margins.right, w);
    SpinBottom = addSpin(3, "SpinBottom", "LabelBottom", QStringLiteral("Dolny:"),
                         values.minimum.bottom, values.margins.bottom, h);

    LabelRefused = new QLabel(
        QStringLiteral("Obszar wydruku musi mieć co najmniej 1 cm szerokości i wysokości."), this);
    LabelRefused->setObjectName(QStringLiteral("LabelRefused"));
    LabelRefused->setWordWrap(true);
    layout->addWidget(LabelRefused);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ButtonOK"));
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ButtonAnuluj"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    layout->addWidget(Buttons);
    // Checked again on acceptance, so the dialog ends as accepted only with margins that pass,
    // whatever the button's state.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        if (LeavesPageArea(m_values, margins()))
            accept();
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    TranslateWindow(this);
    // The starting values sent no signal to updateOk(), so the first state of OK and the label is
    // set here.
    updateOk();
}

QDoubleSpinBox* MarginsDialog::addSpin(int row, const char* name, const char* labelName,
                                       const QString& label, int minimum, int value, int maximum) {
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QString::fromLatin1(labelName));
    auto* spin = new QDoubleSpinBox(this);
    spin->setObjectName(QString::fromLatin1(name));
    // Set before the range and value, which the spin box rounds to its decimals: with the default
    // two, 0.394 in would become 0.39.
    spin->setDecimals(m_values.usMeasure ? 3 : 2);
    spin->setSuffix(m_values.usMeasure ? QStringLiteral(" in") : QStringLiteral(" mm"));
    spin->setSingleStep(m_values.usMeasure ? 0.1 : 1.0);
    // The range comes before the value, as the default one ends at 99.99 and would cut a longer
    // margin. The max() keeps the range in order when the sheet is smaller than the minimum.
    spin->setRange(toShown(minimum), toShown(std::max(minimum, maximum)));
    // A margin below the printer's minimum is raised to it here, and is returned so by margins().
    spin->setValue(toShown(value));
    caption->setBuddy(spin);
    m_grid->addWidget(caption, row, 0);
    m_grid->addWidget(spin, row, 1);
    // Connected after setValue(): a signal during construction would reach updateOk() while later
    // spin boxes are still null.
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { updateOk(); });
    return spin;
}

// Rounded, not cut: 1.15 * 100 comes out just below 115 in binary and would be cut to 114.
int MarginsDialog::toDialog(double shown) const {
    // Millimetres to hundredths, or inches to thousandths.
    return static_cast<int>(std::lround(shown * (m_values.usMeasure ? 1000.0 : 100.0)));
}

double MarginsDialog::toShown(int dialogUnits) const {
    return dialogUnits / (m_values.usMeasure ? 1000.0 : 100.0);
}

// Read from the spin boxes each time; m_values keeps the margins the dialog was opened with.
MarginsDialog::Sides MarginsDialog::margins() const {
    return {toDialog(SpinLeft->value()), toDialog(SpinTop->value()), toDialog(SpinRight->value()),
            toDialog(SpinBottom->value())};
}

// On a sheet 21000 wide, 10000 left and 10000 right leave exactly 1000 and pass; one unit more is
// refused. The minimums are not looked at here, the spin boxes' ranges hold them.
bool MarginsDialog::LeavesPageArea(const Values& values, const Sides& margins) {
    const int least = OneCentimetre(values.usMeasure);
    return values.sheetWidth - margins.left - margins.right >= least &&
           values.sheetHeight - margins.top - margins.bottom >= least;
}

void MarginsDialog::updateOk() {
    const bool ok = LeavesPageArea(m_values, margins());
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
    LabelRefused->setVisible(!ok);
}

bool MarginsDialog::runModal() {
    return modal::run(*this) == QDialog::Accepted;
}

bool PageSetupDialog(TPrintPreview& engine, QWidget* owner) {
    if (!owner)
        return true;
    MarginsDialog::Values values;
    values.usMeasure = engine.USMeasure;
    // Sides are filled by position: left, top, right, bottom.
    values.minimum = {ToDialogUnits(engine.PhysicalOffsetXUnits()),
                      ToDialogUnits(engine.PhysicalOffsetYUnits()),
                      ToDialogUnits(engine.UnprintableRightUnits()),
                      ToDialogUnits(engine.UnprintableBottomUnits())};
    values.margins = {ToDialogUnits(engine.MarginLeft), ToDialogUnits(engine.MarginTop),
                      ToDialogUnits(engine.MarginRight), ToDialogUnits(engine.MarginBottom)};
    values.sheetWidth = ToDialogUnits(engine.PhysicalWidthUnits());
    values.sheetHeight = ToDialogUnits(engine.PhysicalHeightUnits());
    // The dialog is a child of the owner, which may be destroyed while the loop runs; the second
    // test catches that before margins() is read. On either refusal the engine keeps its margins.
    const OneUseWindow<MarginsDialog> dialog(nullptr, owner, values);
    if (!dialog->runModal() || !dialog)
        return false;
    const MarginsDialog::Sides chosen = dialog->margins();
    // Back to the engine's units, 2540 to 2.54. All four are set even if untouched, so a margin
    // finer than a thousandth of a unit comes back rounded.
    engine.SetMargin(1, chosen.left * 0.001);
    engine.SetMargin(2, chosen.top * 0.001);
    engine.SetMargin(3, chosen.right * 0.001);
    engine.SetMargin(4, chosen.bottom * 0.001);
    return true;
}
