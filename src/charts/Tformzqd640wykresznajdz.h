#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TRadioGroup;

// The value search of the standard chart: a value, whether a greater or a
// smaller one is looked for, forwards or backwards, and in which series.
// "OK" is offered only while the value is a number in the regional format.
class TFormZQD640WykresZnajdz : public QDialog {
    Q_OBJECT
public:
    explicit TFormZQD640WykresZnajdz(QWidget* owner);

    // Offers a series; the first one offered is chosen. With a single series
    // the choice is not shown.
    void AddChartName(const QString& name);
    // The chosen series; -1 for none.
    int ChartIndex() const;
    bool SearchSmaller() const;
    bool SearchBackward() const;

    // The last value entered that is a number.
    double FValue = 0;

    QLabel* LabelValue = nullptr;
    QLineEdit* EditValue = nullptr;
    TRadioGroup* RadioGroupSearchKind = nullptr;
    TRadioGroup* RadioGroupSearchDirection = nullptr;
    TRadioGroup* RadioGroupWykres = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonAnuluj = nullptr;

private:
    void EditValueChange();
    void updateChartChoice();
};

// The find dialog while the standard chart shows it; null otherwise.
extern TFormZQD640WykresZnajdz* FormZQD640WykresZnajdz;
