#pragma once

#include "charts/SeriesColor.h"

#include <QDialog>
#include <QFont>

#include <memory>

class QColorDialog;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;
class QSize;
class TBreakTimeTrack;
class TChartPaintBox;

// The options of the extended charts: the break time (a run's line is not
// drawn across a larger step between samples), the background, axis and
// cursor ("additional line") colours and the brightness of the series
// colours, with a preview of all of them. "Domyślnie" restores the dialog's
// own defaults, which differ from what a user who never chose gets.
class TFormWykresOpcje : public QDialog {
    Q_OBJECT
public:
    explicit TFormWykresOpcje(QWidget* owner);
    ~TFormWykresOpcje() override;

    // The dialog's defaults.
    static constexpr TColor kDefaultBackground = 0xFFFFFF;
    static constexpr TColor kDefaultAxisColor = 0x000000;
    static constexpr TColor kDefaultAddLineColor = 0x800000;
    static constexpr int kDefaultBrightness = 192;
    static constexpr double kDefaultBreakTime = 3.0;

    // The brightness track runs from 128 to 255, a brightness of 1.0 at its
    // right end.
    static constexpr int kBrightnessFirst = 128;
    static constexpr int kBrightnessLast = 255;
    static int BrightnessPosition(double brightness);
    static double BrightnessOfPosition(int position);

    void SetCzasPrzerwy(double seconds);
    double GetCzasPrzerwy() const;
    void SetBrightness(double brightness);
    double GetBrightness() const;
    void SetBackgroundColor(TColor color);
    TColor GetBackgroundColor() const;
    // The axis and cursor ("additional line") colours. Through setters like
    // the other three values: "Domyślnie" follows every one of the five.
    void SetAxisColor(TColor color);
    TColor GetAxisColor() const { return FAxisColor; }
    void SetAddLineColor(TColor color);
    TColor GetAddLineColor() const { return FAddLineColor; }

    QLabel* LabelCzasPrzerwy = nullptr;
    QSlider* TrackBarCzasPrzerwy = nullptr;
    QLabel* LabelMIN = nullptr;
    QLabel* LabelMAX = nullptr;
    QLabel* LabelCzasPrzerwyWartosc = nullptr;
    QLabel* LabelColors = nullptr;
    QPushButton* ButtonBackground = nullptr;
    QPushButton* ButtonAxis = nullptr;
    QPushButton* ButtonAddLine = nullptr;
    QFrame* PanelBackground = nullptr;
    TChartPaintBox* PaintBox = nullptr;
    QLabel* LabelBrightness = nullptr;
    QSlider* TrackBarBrightness = nullptr;
    QPushButton* ButtonDomyslnie = nullptr;
    QPushButton* ButtonAnuluj = nullptr;
    QPushButton* ButtonOK = nullptr;
    QColorDialog* ColorDialog = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void TrackBarBrightnessChange();
    void ButtonDomyslnieClick();
    void ButtonColorClick(QPushButton* button);
    void UpdateDefaultButton();

    std::unique_ptr<TBreakTimeTrack> FScale;
    TColor FBackground = kDefaultBackground;
    TColor FAxisColor = kDefaultAxisColor;
    TColor FAddLineColor = kDefaultAddLineColor;
    // The break-time scale's position of the default; 0 until it is known.
    int FDefaultBreakPosition = 0;
};

// The options dialog while the run list shows it; null otherwise.
extern TFormWykresOpcje* FormWykresOpcje;

// The preview's font: the base font, made smaller where its eight rows of
// series numbers would not fit the height.
QFont OptionsPreviewFont(const QFont& base, int height);

// The preview of the options over `size`: the series colours of one to
// eight series in columns at the right ("18" is series 1 of 8), axes with
// numbered ticks along the bottom and the left edge, and the cursor line
// between them, on the background colour.
void PaintOptionsPreview(QPainter& painter, const QSize& size, TColor background, TColor axis,
                         TColor addLine, double brightness);
