// The options window of the extended charts: break time and colours.
#include "charts/Tformwykresopcje.h"

#include "charts/BreakTimeScale.h"
#include "charts/ChartWidgets.h"
#include "charts/StandardChartView.h"
#include "core/WindowTranslation.h"
#include "platform/ModalDialogs.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TFormWykresOpcje* FormWykresOpcje = nullptr;

namespace {

constexpr int kPreviewWidth = 256;
constexpr int kPreviewHeight = 105;

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

int TFormWykresOpcje::BrightnessPosition(double brightness) {
    if (std::isnan(brightness))
        return kBrightnessFirst;
    const double position = std::trunc(std::clamp(brightness, 0.0, 1.0) * 255);
    return std::clamp(static_cast<int>(position), kBrightnessFirst, kBrightnessLast);
}

double TFormWykresOpcje::BrightnessOfPosition(int position) {
    return position / 255.0;
}

TFormWykresOpcje::TFormWykresOpcje(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormWykresOpcje"));
    setWindowTitle(QStringLiteral("Opcje"));

    LabelCzasPrzerwy = label(this, "LabelCzasPrzerwy", QStringLiteral("CzasPrzerwy [s]"));
    FScale = std::make_unique<TBreakTimeTrack>(this);
    TrackBarCzasPrzerwy = FScale->TrackBar;
    LabelMIN = FScale->LabelMIN;
    LabelMAX = FScale->LabelMAX;
    LabelCzasPrzerwyWartosc = FScale->LabelValue;

    LabelColors = label(this, "LabelColors", QStringLiteral("Kolory"));
    ButtonBackground = button(this, "ButtonBackground", QString::fromUtf8("&Tło"));
    ButtonAxis = button(this, "ButtonAxis", QStringLiteral("&Osie"));
    ButtonAddLine = button(this, "ButtonAddLine", QStringLiteral("&Linia dodatkowa"));
    PanelBackground = new QFrame(this);
    PanelBackground->setObjectName(QStringLiteral("PanelBackground"));
    PanelBackground->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PaintBox = new TChartPaintBox(PanelBackground);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setFixedSize(kPreviewWidth, kPreviewHeight);
    auto* preview = new QVBoxLayout(PanelBackground);
    preview->setContentsMargins(1, 1, 1, 1);
    preview->addWidget(PaintBox);

    LabelBrightness = label(this, "LabelBrightness", QString::fromUtf8("Wykresy (jasność)"));
    TrackBarBrightness = new QSlider(Qt::Horizontal, this);
    TrackBarBrightness->setObjectName(QStringLiteral("TrackBarBrightness"));
    TrackBarBrightness->setRange(kBrightnessFirst, kBrightnessLast);
    TrackBarBrightness->setPageStep(8);
    TrackBarBrightness->setTickInterval(8);
    TrackBarBrightness->setTickPosition(QSlider::TicksBelow);

    ButtonDomyslnie = button(this, "ButtonDomyslnie", QString::fromUtf8("&Domyślnie"));
    ButtonAnuluj = button(this, "ButtonAnuluj", QStringLiteral("&Anuluj"));
    ButtonOK = button(this, "ButtonOK", QStringLiteral("&OK"));
    ButtonOK->setDefault(true);
    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelCzasPrzerwy, 0, 0, 1, 3);
    FScale->AddTo(layout, 1);
    layout->addWidget(LabelColors, 3, 0, 1, 3);
    auto* colours = new QHBoxLayout;
    auto* colourButtons = new QVBoxLayout;
    for (QPushButton* b : {ButtonBackground, ButtonAxis, ButtonAddLine})
        colourButtons->addWidget(b);
    colourButtons->addStretch(1);
    colours->addLayout(colourButtons);
    colours->addWidget(PanelBackground);
    layout->addLayout(colours, 4, 0, 1, 3);
    layout->addWidget(LabelBrightness, 5, 0, 1, 3);
    layout->addWidget(TrackBarBrightness, 6, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonDomyslnie);
    buttons->addStretch(1);
    buttons->addWidget(ButtonAnuluj);
    buttons->addWidget(ButtonOK);
    layout->addLayout(buttons, 7, 0, 1, 3);
    // A dialog of one fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PaintBox->OnPaint = [this](QPainter& painter) {
        PaintOptionsPreview(painter, PaintBox->size(), FBackground, FAxisColor, FAddLineColor,
                            GetBrightness());
    };
    FScale->OnChange = [this] { UpdateDefaultButton(); };
    connect(TrackBarBrightness, &QSlider::valueChanged, this,
            [this] { TrackBarBrightnessChange(); });
    for (QPushButton* b : {ButtonBackground, ButtonAxis, ButtonAddLine})
        connect(b, &QPushButton::clicked, this, [this, b] { ButtonColorClick(b); });
    connect(ButtonDomyslnie, &QPushButton::clicked, this, [this] { ButtonDomyslnieClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    SetBackgroundColor(kDefaultBackground);
    TrackBarBrightness->setValue(kDefaultBrightness);
    FormCreate();
}

void TFormWykresOpcje::FormCreate() {
    TranslateWindow(this);
    SetCzasPrzerwy(kDefaultBreakTime);
    FDefaultBreakPosition = FScale->Position();
    FScale->ShowEnds();
    FScale->SetPosition(FDefaultBreakPosition);
    UpdateDefaultButton();
}

TFormWykresOpcje::~TFormWykresOpcje() = default;

void TFormWykresOpcje::SetCzasPrzerwy(double seconds) {
    FScale->SetPosition(BreakTimeScale::Position(seconds));
}

double TFormWykresOpcje::GetCzasPrzerwy() const {
    return FScale->Seconds();
}

void TFormWykresOpcje::SetBrightness(double brightness) {
    const int position = BrightnessPosition(brightness);
    if (TrackBarBrightness->value() != position)
        TrackBarBrightness->setValue(position);
    UpdateDefaultButton();
}

double TFormWykresOpcje::GetBrightness() const {
    return BrightnessOfPosition(TrackBarBrightness->value());
}

void TFormWykresOpcje::SetBackgroundColor(TColor color) {
    FBackground = color;
    PanelBackground->setAutoFillBackground(true);
    QPalette palette = PanelBackground->palette();
    palette.setColor(QPalette::Window, ColorOfTColor(color));
    PanelBackground->setPalette(palette);
    PaintBox->update();
    UpdateDefaultButton();
}

TColor TFormWykresOpcje::GetBackgroundColor() const {
    return FBackground;
}

void TFormWykresOpcje::SetAxisColor(TColor color) {
    FAxisColor = color;
    PaintBox->update();
    UpdateDefaultButton();
}

void TFormWykresOpcje::SetAddLineColor(TColor color) {
    FAddLineColor = color;
    PaintBox->update();
    UpdateDefaultButton();
}

void TFormWykresOpcje::showEvent(QShowEvent* event) {
    // Whatever set the values, the button shown matches all five.
    UpdateDefaultButton();
    QDialog::showEvent(event);
}

void TFormWykresOpcje::TrackBarBrightnessChange() {
    UpdateDefaultButton();
    PaintBox->update();
}

void TFormWykresOpcje::UpdateDefaultButton() {
    if (!ButtonDomyslnie || !FScale)
        return;
    const bool changed = TrackBarCzasPrzerwy->value() != FDefaultBreakPosition ||
                         FBackground != kDefaultBackground || FAxisColor != kDefaultAxisColor ||
                         FAddLineColor != kDefaultAddLineColor ||
                         TrackBarBrightness->value() != kDefaultBrightness;
    if (ButtonDomyslnie->isEnabled() != changed)
        ButtonDomyslnie->setEnabled(changed);
}

void TFormWykresOpcje::ButtonDomyslnieClick() {
    if (FDefaultBreakPosition != 0)
        FScale->SetPosition(FDefaultBreakPosition);
    else
        SetCzasPrzerwy(kDefaultBreakTime);
    SetAxisColor(kDefaultAxisColor);
    SetAddLineColor(kDefaultAddLineColor);
    SetBackgroundColor(kDefaultBackground);
    TrackBarBrightness->setValue(kDefaultBrightness);
    UpdateDefaultButton();
}

void TFormWykresOpcje::ButtonColorClick(QPushButton* clicked) {
    TColor current = FBackground;
    if (clicked == ButtonAxis)
        current = FAxisColor;
    else if (clicked == ButtonAddLine)
        current = FAddLineColor;
    ColorDialog->setCurrentColor(ColorOfTColor(current));
    if (modal::run(*ColorDialog) != QDialog::Accepted)
        return;
    const QColor chosen = ColorDialog->currentColor();
    if (!chosen.isValid() || TColorOfColor(chosen) == current)
        return;
    const TColor color = TColorOfColor(chosen);
    if (clicked == ButtonAxis)
        SetAxisColor(color);
    else if (clicked == ButtonAddLine)
        SetAddLineColor(color);
    else
        SetBackgroundColor(color);
}

QFont OptionsPreviewFont(const QFont& base, int height) {
    QFont font = base;
    for (int px = QFontInfo(font).pixelSize(); px > 6 && 8 * QFontMetrics(font).height() > height;
         font.setPixelSize(--px)) {
    }
    return font;
}

void PaintOptionsPreview(QPainter& painter, const QSize& size, TColor background, TColor axis,
                         TColor addLine, double brightness) {
    const int W = size.width();
    const int H = size.height();
    painter.save();
    // The column of eight series is cut at the bottom in a font taller than
    // the preview allows.
    painter.setFont(OptionsPreviewFont(painter.font(), H));
    painter.fillRect(QRect(QPoint(0, 0), size), ColorOfTColor(background));
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(QStringLiteral("DD"));
    const int h = metrics.height();
    const auto text = [&](int x, int top, const QString& s) {
        painter.drawText(QPoint(x, top + metrics.ascent()), s);
    };

    // One column a series count, the column of 8 at the right.
    for (int n = 8; n >= 1; --n) {
        const int x = W - 1 - w - (8 - n) * w;
        for (int j = 1; j <= n; ++j) {
            painter.setPen(ColorOfTColor(SeriesColor(j - 1, n, brightness)));
            text(x, (j - 1) * h, QString::number(j) + QString::number(n));
        }
    }
    const int x0 = W - 1 - 8 * w;

    // Axes with a tick every 3 pixels, every tenth long and numbered.
    const QColor axisColor = ColorOfTColor(axis);
    painter.setPen(QPen(axisColor, 0));
    const int r = H - 1;
    const int t = metrics.height();
    const auto length = [](int tick) { return tick % 10 == 0 ? 8 : (tick % 10 == 5 ? 5 : 3); };
    int lastX = 0;
    for (int x = 0, tick = 0; x < x0; x += 3, ++tick) {
        painter.drawLine(x, r, x, r - length(tick) + 1);
        lastX = x;
        if (tick % 10 == 0 && tick > 0) {
            const QString number = QString::number(tick / 10);
            text(x - metrics.horizontalAdvance(number) / 2, r - 8 - t, number);
        }
    }
    painter.drawLine(0, r, lastX, r);
    painter.drawLine(0, 0, 0, r);
    for (int y = r, tick = 0; y > 0; y -= 3, ++tick) {
        painter.drawLine(0, y, length(tick) - 1, y);
        if (tick % 10 == 0 && tick > 0)
            text(8, y - t / 2, QString::number(tick / 10));
    }
    painter.restore();

    PaintCursorLine(painter, QRect(0, 0, W, H), x0 / 2, ColorOfTColor(addLine));
}
