#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QTimer;
class TRulerQorv;

enum TRulerQorvUnits { rauInches, rauCentimeters };
enum TSliderQorvStyle { sasUp, sasDown, sasMulti };

// What the ruler knows of the printer: its page's printable width at its
// resolution. Asked twice a second, so it must come from what the print
// engine already holds, never from the print system itself.
struct TRulerPrinterPage {
    bool hasPrinter = false;
    int pixelsPerInch = 0; // horizontal
    int pageWidthPx = 0;
};
using TRulerPageSource = std::function<TRulerPrinterPage()>;

namespace ruler {

// A mark of the scale, in pixels of the strip (0 at the left margin).
struct Mark {
    enum Kind { Label, HalfTick, QuarterTick };
    Kind kind = Label;
    int x = 0;      // a label's centre, a tick's place
    int y = 0;      // a label's top, a tick's top
    int length = 0; // a tick's length; a label's number
};

// The scale over a strip of the width: a number at every unit, a longer tick
// at every half and short ticks at the quarters (centimetres) or eighths
// (inches). textHeight is the height of a digit; labelWidth gives the width
// of a label's text, so that no label starts beyond the strip.
std::vector<Mark> ScaleMarks(TRulerQorvUnits units, int screenPpi, int stripWidth, int stripHeight,
                             int textHeight, const std::function<int(int)>& labelWidth);

// A length of the ruler's unit as screen pixels, rounded.
int UnitsToPixels(double length, TRulerQorvUnits units, int screenPpi);
// A marker dragged to the value (in units) snaps toward zero onto the grid
// of quarter centimetres or eighth inches.
double Snap(double value, TRulerQorvUnits units);

} // namespace ruler

// One marker of the ruler: 9 x 8 pixels (the block marker 6 high), drawn as
// an arrow up, down or a block. Its position is its centre in the ruler's
// strip, which starts 4 pixels into the ruler.
class TSliderQorv : public QWidget {
    Q_OBJECT
public:
    using TMouseEvent =
        std::function<void(TSliderQorv* sender, Qt::MouseButton button, int x, int y)>;

    explicit TSliderQorv(TRulerQorv* ruler);

    TSliderQorvStyle SliderStyle() const { return m_style; }
    void SetSliderStyle(TSliderQorvStyle style);
    int Position() const;
    void SetPosition(int position);

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSliderQorvStyle m_style = sasUp;
};

// The horizontal ruler over the report's text: a strip scaled in
// centimetres or inches over the printable width of the printer's page
// less the margins, with markers for the first-line indent, the left indent
// of the other lines, both together, and the right indent. A marker
// released reports the indent it changed through OnSliderMoved: "S" the
// first-line indent, "O" the other lines' offset from it, "R" the right
// indent, each in the ruler's unit. The ruler never touches the text.
class TRulerQorv : public QWidget {
    Q_OBJECT
public:
    using TSliderQorvEvent = std::function<void(TRulerQorv* sender, QChar name, double indent)>;

    explicit TRulerQorv(QWidget* parent = nullptr);
    ~TRulerQorv() override;

    TRulerQorvUnits Units() const { return m_units; }
    void SetUnits(TRulerQorvUnits units);
    double StartIndent() const { return m_startIndent; }
    void SetStartIndent(double value);
    double Offset() const { return m_offset; }
    void SetOffset(double value);
    double RightIndent() const { return m_rightIndent; }
    void SetRightIndent(double value);
    double LeftMargin() const { return m_leftMargin; }
    void SetLeftMargin(double value);
    double RightMargin() const { return m_rightMargin; }
    void SetRightMargin(double value);
    double PageWidth() const { return m_pageWidth; }
    double TextWidth() const { return m_textWidth; }

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    QColor RulerColor() const { return m_rulerColor; }
    void SetRulerColor(const QColor& color);
    QColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(const QColor& color);

    // Where the printer's page comes from; without one the ruler assumes a
    // page 8.5 inches wide at 300 pixels per inch. Read at once and then
    // with every timer pass.
    void SetPageSource(TRulerPageSource source);
    // The screen's horizontal resolution (read from the screen when made).
    int ScreenPixelsPerInch() const { return m_screenPpi; }
    void SetScreenPixelsPerInch(int ppi);
    // The printer's page width in printer pixels; 2550 without a printer.
    int PrinterPageWidth() const;
    int PrinterPixelsPerInch() const { return m_printerPpi; }
    int u2p(double length) const { return ruler::UnitsToPixels(length, m_units, m_screenPpi); }

    // The printer's page read again (every 500 ms).
    void TimerPass();
    // The width of the strip in pixels (0: nothing is drawn).
    int StripWidth() const;

    TSliderQorv* FirstLineSlider() const { return m_sliders[0]; }
    TSliderQorv* RightSlider() const { return m_sliders[1]; }
    TSliderQorv* LeftSlider() const { return m_sliders[2]; }
    TSliderQorv* BlockSlider() const { return m_sliders[3]; }
    bool Dragging() const { return m_dragging; }

    TSliderQorvEvent OnSliderMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SliderMouseDown(TSliderQorv* slider, Qt::MouseButton button, int x, int y);
    void SliderMouseMove(TSliderQorv* slider, Qt::MouseButton button, int x, int y);
    void SliderMouseUp(TSliderQorv* slider, Qt::MouseButton button, int x, int y);
    void PlaceSliders();
    void UpdateTextWidth();
    void Changed();
    int StripHeight() const { return height() - 7; }
    double PixelsToUnits(int pixels) const;

    TRulerQorvUnits m_units = rauCentimeters;
    double m_leftMargin = 0;
    double m_rightMargin = 0;
    double m_startIndent = 0;
    double m_offset = 0;
    double m_rightIndent = 0;
    double m_pageWidth = 0;
    double m_textWidth = 0;
    int m_printerPpi = 300;
    int m_printerPageWidthPx = 2550;
    int m_screenPpi = 96;
    QColor m_color;
    QColor m_rulerColor;
    QColor m_borderColor;
    TRulerPageSource m_source;

    bool m_dragging = false;
    int m_dragLow = 0;
    int m_dragHigh = 0;
    int m_distance = 0;
    int m_downPosition = 0;

    std::array<TSliderQorv*, 4> m_sliders{};
    QTimer* m_timer = nullptr;
};
