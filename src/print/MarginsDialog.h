#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QDoubleSpinBox;
class QLabel;
class TPrintPreview;

// A length in units (centimetres or inches) as the margins dialog holds it:
// hundredths of a millimetre, or thousandths of an inch, rounded half up.
int ToDialogUnits(double units);

// The page set-up of the print engine: only the four margins can be
// changed, each no smaller than the printer's unprintable edge of its side.
// Margins that would leave a page area narrower or lower than 1 cm are
// refused (OK stays disabled): nothing could be laid out on such a page.
class MarginsDialog : public QDialog {
    Q_OBJECT
public:
    // Lengths in dialog units.
    struct Sides {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const Sides&) const = default;
    };
    struct Values {
        bool usMeasure = false;
        Sides minimum;
        Sides margins;
        int sheetWidth = 0;
        int sheetHeight = 0;
    };

    MarginsDialog(QWidget* owner, const Values& values);

    // Shows the dialog modally; true when confirmed.
    bool runModal();
    Sides margins() const;

    // Whether the margins leave at least 1 cm of the sheet each way.
    static bool LeavesPageArea(const Values& values, const Sides& margins);

    QDoubleSpinBox* SpinLeft = nullptr;
    QDoubleSpinBox* SpinTop = nullptr;
    QDoubleSpinBox* SpinRight = nullptr;
    QDoubleSpinBox* SpinBottom = nullptr;
    QLabel* LabelRefused = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    QDoubleSpinBox* addSpin(int row, const char* name, const char* labelName, const QString& label,
                            int minimum, int value, int maximum);
    int toDialog(double shown) const;
    double toShown(int dialogUnits) const;
    void updateOk();

    Values m_values;
    QGridLayout* m_grid = nullptr;
};

// The print engine's margins through a margins dialog; false when
// cancelled. Without an owner, true without a dialog.
bool PageSetupDialog(TPrintPreview& engine, QWidget* owner);
