#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QSlider;
class TBreakTimeTrack;

// The gap time of one series of the standard chart: the time step above
// which its line is broken, chosen on the break-time scale from 0.1 s to
// 500 s. "Domyślnie" goes back to 1 s.
class TFormZQD640WykresOpcje : public QDialog {
    Q_OBJECT
public:
    explicit TFormZQD640WykresOpcje(QWidget* owner);
    ~TFormZQD640WykresOpcje() override;

    // Moves the scale to the position of a time.
    void SetCzasPrzerwy(float seconds);
    // The time the scale's position stands for.
    float GetCzasPrzerwy() const;

    QLabel* LabelCzasPrzerwy = nullptr;
    QSlider* TrackBarCzasPrzerwy = nullptr;
    QLabel* LabelMIN = nullptr;
    QLabel* LabelMAX = nullptr;
    QLabel* LabelCzasPrzerwyWartosc = nullptr;
    QPushButton* ButtonDomyslnie = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonAnuluj = nullptr;

private:
    void FormCreate();
    void TrackBarCzasPrzerwyChange();
    void ButtonDomyslnieClick();

    std::unique_ptr<TBreakTimeTrack> FScale;
    // The scale's position of the default gap time; 0 until it is known.
    int FDefaultPosition = 0;
};

// The gap-time dialog while the standard chart shows it; null otherwise.
extern TFormZQD640WykresOpcje* FormZQD640WykresOpcje;
