// The report editor's ruler of the paragraph's indents.
#include "print/richtext/Rulerqorv.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Keeps a paragraph's indents and the page margins as lengths in one unit and shows them as
// markers over a strip measured in screen pixels. A timer asks the page source for the paper
// width; that width less the margins is the text width, from which the right marker is placed.
// Each marker passes its mouse events to the ruler, which fixes the limits on press, moves only
// the markers while dragging, and turns pixels back into an indent on release. The setters end in
// a common step that places the markers again, except during a drag. Only that last step of a drag
// writes an indent, so the stored lengths stay exact until then.
constexpr double kCmPerInch = 2.54;
// An odd width gives the marker a true centre column: 9 / 2 = 4, with four pixels on either side.
// The same 4 is the strip's left offset, so a marker at position 0 starts at the ruler's own left
// edge.
constexpr int kSliderWidth = 9;
constexpr int kSliderHeight = 8;
constexpr int kBlockHeight = 6;
// The strip is drawn this far into the ruler, so that a marker at its left
// end shows whole.
constexpr int kStripLeft = 4;
// Goes with the page width below and with the 8.5 inches in TimerPass: 2550 / 300 = 8.5. The three
// have to change together, or the strip and the text width would describe different pages.
constexpr int kNoPrinterPpi = 300;
constexpr int kNoPrinterPageWidth = 2550; // 8.5 inches

int roundToInt(double v) {
    return static_cast<int>(std::lround(v));
}

} // namespace

// --- geometry ----------------------------------------------------------------

namespace ruler {

int UnitsToPixels(double length, TRulerQorvUnits units, int screenPpi) {
    // The length goes through inches because the resolution is per inch: 2.54 cm at 96 pixels per
    // inch is 1 inch, so 96 pixels. Halves round away from zero.
    const double inches = units == rauCentimeters ? length / kCmPerInch : length;
    return roundToInt(inches * screenPpi);
}

double Snap(double value, TRulerQorvUnits units) {
    // The number of grid steps in one unit. A value of 1.4 cm is 5.6 steps, less a half 5.1,
    // rounded 5, which gives 1.25 cm although 1.5 is nearer.
    const double n = units == rauCentimeters ? 4 : 8;
    // Rounded to the nearest, ties to even: half a step less (more below
    // zero) moves a value onto the grid point nearer to zero.
    return value > 0 ? std::nearbyint(value * n - 0.5) / n : std::nearbyint(value * n + 0.5) / n;
}

// The marks come unit by unit, each number followed by the ticks of the unit that ends at it, so
// they are not in order of x. Coordinates start at the left margin; the caller shifts them into
// the ruler.
std::vector<Mark> ScaleMarks(TRulerQorvUnits units, int r, int stripWidth, int h, int th,
                             const std::function<int(int)>& labelWidth) {
    std::vector<Mark> marks;
    if (r <= 0 || stripWidth <= 0)
        return marks;
    const bool cm = units == rauCentimeters;
    // Numbers and ticks are centred in the band below row 2, where the strip's outline begins.
    // With h = 18 and th = 13 a number starts at row 3, the half tick is 4 long from row 8 and the
    // short tick 2 long from row 9.
    const int labelTop = (h - 2 - th) / 2 + 2;
    const int halfLength = th / 3;
    const int halfTop = (h - 2 - halfLength) / 2 + 2;
    const int shortLength = th / 5;
    const int shortTop = (h - 2 - shortLength) / 2 + 2;
    // A unit is never narrower than a pixel, so the strip bounds the loop.
    for (int i = 1; i <= stripWidth + 1; ++i) {
        // Worked out from i each time and not by adding a rounded step, so the error does not
        // grow: at 96 pixels per inch 10 cm falls on 378, while ten steps of 38 would give 380.
        const int x = cm ? roundToInt(i * r / kCmPerInch) : i * r;
        // The first number that would start right of the strip ends the scale. One that starts
        // inside and runs over the end is kept, and the painter's clip cuts it.
        if (stripWidth < x - labelWidth(i) / 2)
            break;
        // The half tick stands before its number: for 1 cm at 96 pixels per inch it is (96 - 48) /
        // 2.54, rounded 19.
        const int xh = cm ? roundToInt((i * r - r / 2) / kCmPerInch) : x - r / 2;
        marks.push_back(Mark{Mark::Label, x, labelTop, i});
        marks.push_back(Mark{Mark::HalfTick, xh, halfTop, halfLength});
        if (cm) {
            // The quarters on both sides of the half tick, counted back from the number: for unit
            // 1 at 96 pixels per inch they fall on 9 and 28.
            marks.push_back(Mark{Mark::QuarterTick, roundToInt((i - 0.75) * r / kCmPerInch),
                                 shortTop, shortLength});
            marks.push_back(Mark{Mark::QuarterTick, roundToInt((i - 0.25) * r / kCmPerInch),
                                 shortTop, shortLength});
        } else {
            // Whole pixels, so the eighths keep equal distances around the half tick: at 96 pixels
            // per inch the step is 12, and from 48 the ticks fall on 36, 24, 12 and 60, 72, 84.
            const int eighth = r / 2 / 4;
            for (int k = 1; k <= 3; ++k) {
                marks.push_back(Mark{Mark::QuarterTick, xh - k * eighth, shortTop, shortLength});
                marks.push_back(Mark{Mark::QuarterTick, xh + k * eighth, shortTop, shortLength});
            }
        }
    }
    return marks;
}

} // namespace ruler

// --- markers -----------------------------------------------------------------

TSliderQorv::TSliderQorv(TRulerQorv* ruler) : QWidget(ruler) {
    resize(kSliderWidth, kSliderHeight);
    setCursor(Qt::SizeHorCursor);
}

void TSliderQorv::SetSliderStyle(TSliderQorvStyle style) {
    if (style == m_style)
        return;
    m_style = style;
    update();
}

// The centre of the widget measured from the strip's start, not from the ruler's edge. SetPosition
// is its exact inverse and leaves the height on the ruler alone.
int TSliderQorv::Position() const {
    return x() + width() / 2 - kStripLeft;
}

void TSliderQorv::SetPosition(int position) {
    if (position != Position())
        move(position - width() / 2 + kStripLeft, y());
}

void TSliderQorv::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter p(this);
    const QPalette& pal = palette();
    QPolygon outline;
    QPolygon shadow;
    QPolygon highlight;
    // Each style gives a closed outline and two open lines one pixel inside it, light on the upper
    // left and dark on the lower right, which make the marker look raised. Points are taken from
    // the widget's size, so the lower block marker needs no shape of its own.
    switch (m_style) {
    case sasUp:
        outline << QPoint(w / 2, 0) << QPoint(w - 1, h - 4) << QPoint(w - 1, h - 1)
                << QPoint(0, h - 1) << QPoint(0, h - 4);
        shadow << QPoint(1, h - 2) << QPoint(w - 2, h - 2) << QPoint(w - 2, h - 4)
               << QPoint(w / 2, 1);
        highlight << QPoint(w / 2, 1) << QPoint(1, h - 4) << QPoint(1, h - 2);
        break;
    case sasDown:
        outline << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(w - 1, 3) << QPoint(w / 2, h - 1)
                << QPoint(0, 3);
        highlight << QPoint(w - 2, 1) << QPoint(1, 1) << QPoint(1, 3) << QPoint(w / 2, h - 2);
        shadow << QPoint(w / 2, h - 2) << QPoint(w - 2, 3) << QPoint(w - 2, 1);
        break;
    case sasMulti:
        outline << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(w - 1, h - 1) << QPoint(0, h - 1);
        highlight << QPoint(1, h - 2) << QPoint(1, 1) << QPoint(w - 2, 1);
        shadow << QPoint(w - 2, 1) << QPoint(w - 2, h - 2) << QPoint(1, h - 2);
        break;
    }
    // The filled outline has to come first, since its fill would cover the light and dark lines.
    p.setPen(pal.color(QPalette::ButtonText));
    p.setBrush(pal.color(QPalette::Button));
    p.drawPolygon(outline);
    p.setPen(pal.color(QPalette::Dark));
    p.drawPolyline(shadow);
    p.setPen(pal.color(QPalette::Light));
    p.drawPolyline(highlight);
}

void TSliderQorv::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The handler is optional, and the coordinates are the marker's own, not the ruler's.
    // Accepting the event keeps it from going on to the ruler as the parent widget.
    if (OnMouseDown)
        OnMouseDown(this, event->button(), at.x(), at.y());
    event->accept();
}

void TSliderQorv::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Mouse tracking is not switched on, so Qt sends moves only while a button is held. A move has
    // no button of its own, hence NoButton.
    if (OnMouseMove)
        OnMouseMove(this, Qt::NoButton, at.x(), at.y());
    event->accept();
}

void TSliderQorv::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), at.x(), at.y());
    event->accept();
}

// --- ruler -------------------------------------------------------------------

TRulerQorv::TRulerQorv(QWidget* parent) : QWidget(parent) {
    // Without a screen the member's default of 96 stays. The lower bound of 1 matters because the
    // resolution is a divisor when pixels become units.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_screenPpi = std::max(1, roundToInt(screen->logicalDotsPerInchX()));
    resize(200, 25);
    setFixedHeight(25);
    m_color = palette().color(QPalette::Button);
    m_rulerColor = palette().color(QPalette::Base);
    m_borderColor = Qt::black;
    // Runs before the markers exist, so that they are first placed with a known text width.
    // PlaceSliders, reached from here, returns at once while there is no block marker.
    TimerPass();

    // In the order the accessors index the array: first line, right, left, block. Another order
    // here would give the markers each other's shapes and parts in a drag.
    const TSliderQorvStyle styles[] = {sasDown, sasUp, sasUp, sasMulti};
    for (int i = 0; i < 4; ++i) {
        auto* slider = new TSliderQorv(this);
        slider->SetSliderStyle(styles[i]);
        slider->OnMouseDown = [this](TSliderQorv* s, Qt::MouseButton b, int x, int y) {
            SliderMouseDown(s, b, x, y);
        };
        slider->OnMouseMove = [this](TSliderQorv* s, Qt::MouseButton b, int x, int y) {
            SliderMouseMove(s, b, x, y);
        };
        slider->OnMouseUp = [this](TSliderQorv* s, Qt::MouseButton b, int x, int y) {
            SliderMouseUp(s, b, x, y);
        };
        m_sliders[i] = slider;
    }
    // Lower than the others so that it fits under the left marker: in a ruler 25 high that marker
    // covers rows 12 to 19 and the block rows 19 to 24, sharing one row of outline.
    BlockSlider()->resize(kSliderWidth, kBlockHeight);
    PlaceSliders();

    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TRulerQorv::TimerPass);
    m_timer->start();
}

TRulerQorv::~TRulerQorv() = default;

void TRulerQorv::Changed() {
    // During a drag the markers belong to the mouse. A timer pass that finds a new page width
    // would otherwise pull the marker from under it; releasing the button places them all again.
    if (!m_dragging)
        PlaceSliders();
    update();
}

void TRulerQorv::SetUnits(TRulerQorvUnits units) {
    if (units == m_units)
        return;
    // The lengths are converted in place and not through the setters, whose range checks would
    // compare a new unit with an old one. The markers stay where they were: 2.54 cm and 1 inch are
    // the same pixel.
    const bool toCm = units == rauCentimeters;
    for (double* length : {&m_startIndent, &m_offset, &m_rightIndent, &m_leftMargin, &m_rightMargin,
                           &m_pageWidth, &m_textWidth})
        *length = toCm ? *length * kCmPerInch : *length / kCmPerInch;
    m_units = units;
    Changed();
}

void TRulerQorv::SetStartIndent(double value) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too. A
    // refused value is dropped silently and the old one stays: with a text width of 16 and a right
    // indent of 2 the limit is below 14.
    if (!(value >= 0 && value < m_textWidth - m_rightIndent))
        return;
    m_startIndent = value;
    Changed();
}

void TRulerQorv::SetOffset(double value) {
    // The offset counts from the first-line indent and may be negative, but not so far that the
    // other lines start left of the strip. With a first-line indent of 1 the lowest offset is -1.
    if (!(value >= -m_startIndent && value < m_textWidth - m_rightIndent - m_startIndent))
        return;
    m_offset = value;
    Changed();
}

void TRulerQorv::SetRightIndent(double value) {
    if (value == m_rightIndent)
        return;
    // The bound is where the lines after the first begin: text width 16, first-line indent 1 and
    // offset 2 leave a right indent below 13.
    const double first = m_startIndent > 0 ? m_startIndent : 0;
    if (!(value >= 0 && value < m_textWidth - m_offset - first))
        return;
    m_rightIndent = value;
    Changed();
}

void TRulerQorv::SetLeftMargin(double value) {
    // Each margin is checked against the other, so that some text width is left: on a page of
    // 21.59 with a right margin of 2 the left one must be below 19.59.
    if (!(value >= 0 && value < m_pageWidth - m_rightMargin))
        return;
    m_leftMargin = value;
    UpdateTextWidth();
    Changed();
}

void TRulerQorv::SetRightMargin(double value) {
    if (!(value >= 0 && value < m_pageWidth - m_leftMargin))
        return;
    m_rightMargin = value;
    UpdateTextWidth();
    Changed();
}

void TRulerQorv::SetColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void TRulerQorv::SetRulerColor(const QColor& color) {
    if (color != m_rulerColor) {
        m_rulerColor = color;
        update();
    }
}

void TRulerQorv::SetBorderColor(const QColor& color) {
    if (color != m_borderColor) {
        m_borderColor = color;
        update();
    }
}

void TRulerQorv::SetPageSource(TRulerPageSource source) {
    m_source = std::move(source);
    TimerPass();
}

void TRulerQorv::SetScreenPixelsPerInch(int ppi) {
    if (ppi <= 0 || ppi == m_screenPpi)
        return;
    m_screenPpi = ppi;
    Changed();
}

int TRulerQorv::PrinterPageWidth() const {
    return m_printerPageWidthPx;
}

void TRulerQorv::TimerPass() {
    // With no source, an empty page is used; its missing printer leads to the assumed page below.
    const TRulerPrinterPage page = m_source ? m_source() : TRulerPrinterPage{};
    double width = 8.5;
    // The resolution is checked because it divides the width. A page of 4960 pixels at 600 per
    // inch is about 8.27 inches, or 21 cm.
    if (page.hasPrinter && page.pixelsPerInch > 0 && page.pageWidthPx > 0) {
        m_printerPpi = page.pixelsPerInch;
        m_printerPageWidthPx = page.pageWidthPx;
        width = static_cast<double>(page.pageWidthPx) / page.pixelsPerInch;
    } else {
        m_printerPpi = kNoPrinterPpi;
        m_printerPageWidthPx = kNoPrinterPageWidth;
    }
    if (m_units == rauCentimeters)
        width *= kCmPerInch;
    if (width != m_pageWidth) {
        m_pageWidth = width;
        // The strip's own width follows the page.
        update();
    }
    UpdateTextWidth();
}

// Stops when nothing changed, so the passes that find the same page do not place the markers
// again.
void TRulerQorv::UpdateTextWidth() {
    const double width = m_pageWidth - m_leftMargin - m_rightMargin;
    if (width == m_textWidth)
        return;
    m_textWidth = width;
    Changed();
}

int TRulerQorv::StripWidth() const {
    // The page goes from printer to screen pixels, 2550 / 300 * 96 = 816, and then loses the
    // margins. A narrower widget shortens the strip but not the text width, so the right marker
    // may lie outside the visible part. The result can be zero or negative.
    const int page =
        roundToInt(static_cast<double>(PrinterPageWidth()) / m_printerPpi * m_screenPpi);
    return std::min(page - u2p(m_leftMargin) - u2p(m_rightMargin), width() - kStripLeft);
}

double TRulerQorv::PixelsToUnits(int pixels) const {
    const double f = m_units == rauCentimeters ? kCmPerInch : 1.0;
    // The inverse of u2p but without rounding: 48 pixels at 96 per inch are 1.27 cm.
    return pixels * f / m_screenPpi;
}

void TRulerQorv::PlaceSliders() {
    if (!BlockSlider())
        return;
    const int h = StripHeight();
    const double f = m_units == rauCentimeters ? 1.0 / kCmPerInch : 1.0;
    const double r = m_screenPpi;
    const int low = h - 6;
    // The heights are set first with x untouched, because SetPosition changes x alone.
    FirstLineSlider()->move(FirstLineSlider()->x(), 0);
    LeftSlider()->move(LeftSlider()->x(), low);
    RightSlider()->move(RightSlider()->x(), low);
    BlockSlider()->move(BlockSlider()->x(), low + LeftSlider()->height() - 1);
    FirstLineSlider()->SetPosition(roundToInt(m_startIndent * f * r));
    // The left marker shows the sum, since the offset is relative to the first line: an indent of
    // 1 cm and an offset of -0.5 put it at 0.5 cm, pixel 19 at 96 per inch.
    LeftSlider()->SetPosition(roundToInt((m_startIndent + m_offset) * f * r));
    RightSlider()->SetPosition(roundToInt((m_textWidth - m_rightIndent) * f * r));
    BlockSlider()->SetPosition(LeftSlider()->Position());
}

void TRulerQorv::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Changed();
}

void TRulerQorv::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_color);
    const int w = StripWidth();
    if (w <= 0)
        return;
    const int h = StripHeight();
    // From here on x = 0 is the left margin, as the marks expect it.
    p.translate(kStripLeft, 0);
    // Nothing is drawn beyond the strip, not even the part of a number at
    // its end.
    p.setClipRect(0, 0, w, height());
    p.fillRect(0, 0, w, height(), m_color);
    p.setPen(m_borderColor);
    p.setBrush(m_rulerColor);
    // The strip's outline on its outermost pixels, as a rectangle from
    // (0, 2) to (w, h) with exclusive right and bottom.
    p.drawRect(0, 2, w - 1, h - 3);

    p.setFont(font());
    const QFontMetrics metrics(font());
    const int th = metrics.height();
    // The same measure decides where the scale ends and centres the numbers, so the two agree.
    const auto labelWidth = [&metrics](int i) {
        return metrics.horizontalAdvance(QString::number(i));
    };
    p.setPen(palette().color(QPalette::WindowText));
    for (const ruler::Mark& mark : ruler::ScaleMarks(m_units, m_screenPpi, w, h, th, labelWidth)) {
        if (mark.kind == ruler::Mark::Label) {
            const QString text = QString::number(mark.length);
            // drawText takes the baseline while the mark holds the top, hence the ascent. A label
            // keeps its number in the length field.
            p.drawText(mark.x - labelWidth(mark.length) / 2, mark.y + metrics.ascent(), text);
        } else {
            p.fillRect(mark.x, mark.y, 1, mark.length, palette().color(QPalette::WindowText));
        }
    }
}

// --- dragging ----------------------------------------------------------------

void TRulerQorv::SliderMouseDown(TSliderQorv* slider, Qt::MouseButton button, int, int) {
    // A second press during a drag must not measure the limits anew from markers already moved.
    if (m_dragging || button != Qt::LeftButton)
        return;
    m_dragging = true;
    const int first = FirstLineSlider()->Position();
    const int left = LeftSlider()->Position();
    const int right = RightSlider()->Position();
    // The block marker carries both indents, and this distance keeps them apart by the same number
    // of pixels while it moves.
    m_distance = first - left;
    if (slider == FirstLineSlider() || slider == LeftSlider()) {
        m_dragLow = 0;
        m_dragHigh = right - 1;
    } else if (slider == RightSlider()) {
        // The right indent has to stay right of both other indents. Its upper end is the full text
        // width in pixels, not the visible strip.
        m_dragLow = std::max(left, first) + 1;
        m_dragHigh =
            roundToInt(static_cast<double>(PrinterPageWidth()) / m_printerPpi * m_screenPpi) -
            u2p(m_leftMargin) - u2p(m_rightMargin);
    } else if (first > left) {
        // The block's position is that of the left marker, so the limit is set for whichever
        // marker is ahead: with first 60, left 40 and right 300 it stops at 279, where the
        // first-line marker is at 299.
        m_dragLow = 0;
        m_dragHigh = right - first + left - 1;
    } else {
        // Here the first-line marker is the one further left: with first 20 and left 50 the block
        // stops at 30, where the first-line marker reaches 0.
        m_dragLow = left - first;
        m_dragHigh = right - 1;
    }
    m_downPosition = slider->Position();
}

void TRulerQorv::SliderMouseMove(TSliderQorv* slider, Qt::MouseButton, int x, int) {
    if (!m_dragging)
        return;
    const bool cm = m_units == rauCentimeters;
    // x counts from the marker's present left edge, so it is added to where the marker is now, not
    // to where the drag began.
    double v = static_cast<double>(slider->Position() + x) / m_screenPpi;
    if (cm)
        v *= kCmPerInch;
    const double snapped = ruler::Snap(v, m_units);
    int position = roundToInt((cm ? snapped / kCmPerInch : snapped) * m_screenPpi);
    // The limits are applied after the grid and win over it, so a marker at its end may stand
    // between grid points.
    position = std::max(m_dragLow, std::min(position, m_dragHigh));
    slider->SetPosition(position);
    if (slider == LeftSlider()) {
        BlockSlider()->SetPosition(position);
    } else if (slider == BlockSlider()) {
        LeftSlider()->SetPosition(position);
        FirstLineSlider()->SetPosition(position + m_distance);
    }
}

void TRulerQorv::SliderMouseUp(TSliderQorv* slider, Qt::MouseButton button, int, int) {
    if (!m_dragging || button != Qt::LeftButton)
        return;
    m_dragging = false;
    // Read before the reports, because a handler that sets an indent places the markers anew.
    const int p = slider->Position();
    // A marker pressed and let go where it was moves nothing: its indent is
    // not measured again in whole pixels.
    const bool moved = p != m_downPosition;
    const auto report = [this](QChar name, double value) {
        if (OnSliderMoved)
            OnSliderMoved(this, name, value);
    };
    if (moved) {
        // The indent of a marker that did not move is kept as it was, not
        // measured again from its pixel, so that moving one indent never
        // shifts another.
        if (slider == FirstLineSlider()) {
            // The left indent is held still by giving the offset the opposite change: from 1 and
            // 2, a first-line indent moved to 1.5 makes the offset 1.5. Both are stored before the
            // first report, so the handler sees a matching pair.
            const double left = m_startIndent + m_offset;
            m_startIndent = PixelsToUnits(p);
            m_offset = left - m_startIndent;
            report(QLatin1Char('S'), m_startIndent);
            report(QLatin1Char('O'), m_offset);
        } else if (slider == BlockSlider()) {
            // The offset stays as it is, so this one value moves both indents. It is read from the
            // first-line marker, since p is the place of the block.
            m_startIndent = PixelsToUnits(FirstLineSlider()->Position());
            report(QLatin1Char('S'), m_startIndent);
        } else if (slider == RightSlider()) {
            m_rightIndent = m_textWidth - PixelsToUnits(p);
            report(QLatin1Char('R'), m_rightIndent);
        } else {
            m_offset = PixelsToUnits(p) - m_startIndent;
            report(QLatin1Char('O'), m_offset);
        }
    }
    // Placed from the stored lengths once more, which also brings in a page or margin change that
    // came during the drag.
    PlaceSliders();
    update();
}
