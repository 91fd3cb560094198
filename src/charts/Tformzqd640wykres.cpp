// The standard chart window: one or two recorded runs over one time axis.
#include "charts/Tformzqd640wykres.h"

#include "charts/ChartLabels.h"
#include "charts/ChartWidgets.h"
#include "charts/Tformzqd640wykresopcje.h"
#include "charts/Tformzqd640wykresznajdz.h"
#include "core/Tlanguage.h"
#include "core/WindowTranslation.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/WindowRelease.h"

#include <QAction>
#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

// Draws one or two recorded runs over a shared time axis and turns clicks, scrolling and searches
// into changes of the visible part. FTime holds the visible stretch of time, the two series hold
// the samples and value ranges, and FCursorX holds the cursor line as a pixel column; the paint
// handlers read these, and the controls are set from them. A caller fills the series and then
// calls DataLoaded, which works out the ranges and the time span. The time zoom needs the real
// plot width, so it waits until the plot is visible. The popup menu mirrors the tool bar's menus
// through two maps that link items and copies.
TFormZQD640Wykres* FormZQD640Wykres = nullptr;

namespace {

// A minimum, not a fixed size: a longer translated caption can still widen its button. The track
// bar's panel is derived from it too, 2 * 71 = 142 pixels wide and 21 + 4 = 25 high.
constexpr int kButtonWidth = 71;
constexpr int kButtonHeight = 21;

// Starting colours, given to the series in FormCreate; the colour items of the menus replace them
// while the window lives.
const QColor kLeftColor(255, 0, 0);
const QColor kRightColor(0, 255, 0);

// The pictures of the value axes' buttons: zoom in, zoom out, whole range.
QIcon axisButtonIcon(int kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    // The numbers follow the button order in buildStrip, where the loop index picks both name and
    // picture: 0 is a plus, 1 a minus, and the rest a vertical arrow with two heads.
    switch (kind) {
    case 0:
        painter.drawLine(3, 8, 13, 8);
        painter.drawLine(8, 3, 8, 13);
        break;
    case 1:
        painter.drawLine(3, 8, 13, 8);
        break;
    default:
        painter.drawLine(8, 2, 8, 14);
        painter.drawLine(5, 5, 8, 2);
        painter.drawLine(11, 5, 8, 2);
        painter.drawLine(5, 11, 8, 14);
        painter.drawLine(11, 11, 8, 14);
        break;
    }
    return QIcon(pixmap);
}

// The parent owns the frame. With a border of 0 the frame style is left alone, so the panel serves
// as a plain container.
QFrame* panel(QWidget* parent, const char* name, int border) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    if (border > 0) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(border);
    }
    return frame;
}

// The popup's copies show captions without access keys: "&Kolor" becomes "Kolor".
QString withoutAmpersands(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

// The order of the three steps matters. buildWindow hangs the menus on the tool buttons, so
// buildMenus comes first; FormCreate translates, copies the menus and measures the finished
// layouts, so it comes last.
TFormZQD640Wykres::TFormZQD640Wykres(QWidget* owner)
    : QDialog(owner), FLeftSeries(std::make_unique<TWykres>(true)),
      FRightSeries(std::make_unique<TWykres>(false)) {
    setObjectName(QStringLiteral("FormZQD640Wykres"));
    setWindowTitle(QStringLiteral("Wykres"));
    resize(689, 478);
    buildMenus();
    buildWindow();
    FormCreate();
}

TFormZQD640Wykres::~TFormZQD640Wykres() {
    // The series report to this window while they draw: not any more.
    FLeftSeries->SetOnCursor(nullptr);
    FRightSeries->SetOnCursor(nullptr);
}

// --- building -------------------------------------------------------------------

void TFormZQD640Wykres::buildMenus() {
    // Items and menus are children of the window, which deletes them; the members are plain
    // pointers to them.
    const auto action = [this](const char* name, const QString& caption) {
        auto* item = new QAction(caption, this);
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    const auto menu = [this](const char* name, const QString& caption) {
        auto* item = new QMenu(caption, this);
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    MenuItemOpcje = menu("MenuItemOpcje", QStringLiteral("Opcje"));
    MenuItemWykresLewy = menu("MenuItemWykresLewy", QStringLiteral("Wykres &lewy"));
    MenuItemWykresLewyKolor = action("MenuItemWykresLewyKolor", QStringLiteral("&Kolor"));
    MenuItemWykresLewyCzasPrzerwy =
        action("MenuItemWykresLewyCzasPrzerwy", QStringLiteral("&Czas przerwy"));
    MenuItemWykresLewy->addAction(MenuItemWykresLewyKolor);
    MenuItemWykresLewy->addAction(MenuItemWykresLewyCzasPrzerwy);
    MenuItemWykresPrawy = menu("MenuItemWykresPrawy", QStringLiteral("Wykres &prawy"));
    MenuItemWykresPrawyKolor = action("MenuItemWykresPrawyKolor", QStringLiteral("&Kolor"));
    MenuItemWykresPrawyCzasPrzerwy =
        action("MenuItemWykresPrawyCzasPrzerwy", QStringLiteral("&Czas przerwy"));
    MenuItemWykresPrawy->addAction(MenuItemWykresPrawyKolor);
    MenuItemWykresPrawy->addAction(MenuItemWykresPrawyCzasPrzerwy);
    MenuItemSiatka = action("MenuItemSiatka", QStringLiteral("Siatka"));
    // Qt turns the check mark of a checkable item before it emits triggered, which is what
    // MenuItemSiatkaClick counts on. The grid starts switched on.
    MenuItemSiatka->setCheckable(true);
    MenuItemSiatka->setChecked(true);
    MenuItemOpcje->addMenu(MenuItemWykresLewy);
    MenuItemOpcje->addMenu(MenuItemWykresPrawy);
    MenuItemOpcje->addAction(MenuItemSiatka);

    MenuItemSzukaj = menu("MenuItemSzukaj", QStringLiteral("Szukaj"));
    MenuItemSearch = action("MenuItemSearch", QStringLiteral("&Znajdź"));
    MenuItemSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuItemSearchAgain = action("MenuItemSearchAgain", QStringLiteral("Znajdź ponownie"));
    MenuItemSearchAgain->setShortcut(QKeySequence(Qt::Key_F3));
    MenuItemSzukaj->addAction(MenuItemSearch);
    MenuItemSzukaj->addAction(MenuItemSearchAgain);
    // The menu bar does not show: the shortcuts belong to the window.
    addAction(MenuItemSearch);
    addAction(MenuItemSearchAgain);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));

    // Each item's handler is told which item (or popup copy) the user chose.
    const auto onClick = [this](QAction* item, void (TFormZQD640Wykres::*handler)(QObject*)) {
        // The handler is remembered by item so that CopyMenu can later connect the popup's copy to
        // the same method. An item that is not registered before FormCreate runs gets a copy that
        // does nothing when chosen.
        FHandlers.insert(item, handler);
        connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
    };
    onClick(MenuItemWykresLewyKolor, &TFormZQD640Wykres::MenuItemWykresKolorClick);
    onClick(MenuItemWykresPrawyKolor, &TFormZQD640Wykres::MenuItemWykresKolorClick);
    onClick(MenuItemWykresLewyCzasPrzerwy, &TFormZQD640Wykres::MenuItemWykresCzasPrzerwyClick);
    onClick(MenuItemWykresPrawyCzasPrzerwy, &TFormZQD640Wykres::MenuItemWykresCzasPrzerwyClick);
    onClick(MenuItemSiatka, &TFormZQD640Wykres::MenuItemSiatkaClick);
    onClick(MenuItemSearch, &TFormZQD640Wykres::MenuItemSearchClick);
    onClick(MenuItemSearchAgain, &TFormZQD640Wykres::MenuItemSearchClick);
    // A press on a value axis hides the other side's submenu, in the drop-down as well as in the
    // popup. Opening a drop-down brings both back. PopupMenu must stay out of this loop, or the
    // choice made by PaintBoxOsMouseDown would be undone just as the popup appears.
    for (QMenu* dropDown : {MenuItemOpcje, MenuItemSzukaj})
        connect(dropDown, &QMenu::aboutToShow, this, [this] { ToolButtonOpcjeMouseDown(); });
}

void TFormZQD640Wykres::buildWindow() {
    ToolBar = panel(this, "ToolBar", 0);
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(0);
    const auto button = [this, bar](const char* name, const QString& caption) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        b->setMinimumSize(kButtonWidth, kButtonHeight);
        bar->addWidget(b);
        return b;
    };
    const auto separator = [this, bar](const char* name) {
        auto* s = panel(ToolBar, name, 0);
        s->setFixedWidth(8);
        bar->addWidget(s);
    };
    ToolButtonPowrot = button("ToolButtonPowrot", QStringLiteral("&Powrót"));
    ToolButtonOpcje = button("ToolButtonOpcje", QStringLiteral("Opcje"));
    ToolButtonOpcje->setMenu(MenuItemOpcje);
    ToolButtonOpcje->setPopupMode(QToolButton::InstantPopup);
    separator("ToolButton1");
    ToolButtonCalyWykres = button("ToolButtonCalyWykres", QStringLiteral("&Cały wykres"));
    ToolButtonPomniejsz = button("ToolButtonPomniejsz", QStringLiteral("Po&mniejsz"));
    ToolButtonPowieksz = button("ToolButtonPowieksz", QStringLiteral("Po&większ"));
    ToolButtonSzczegoly = button("ToolButtonSzczegoly", QStringLiteral("Szcze&góły"));
    separator("ToolButton2");
    ToolButtonSzukaj = button("ToolButtonSzukaj", QStringLiteral("Szukaj"));
    ToolButtonSzukaj->setMenu(MenuItemSzukaj);
    ToolButtonSzukaj->setPopupMode(QToolButton::InstantPopup);
    PanelTrackBar = panel(ToolBar, "PanelTrackBar", 0);
    PanelTrackBar->setFixedSize(2 * kButtonWidth, kButtonHeight + 4);
    TrackBar = new QSlider(Qt::Horizontal, PanelTrackBar);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    // The range is a single position until applyTimeView sets the real one. These values are set
    // before valueChanged is connected, because ToolButtonZoomClick reads PaintBoxWykres, which is
    // not built yet at this point.
    TrackBar->setRange(1, 1);
    TrackBar->setValue(1);
    TrackBar->setPageStep(1);
    TrackBar->setTickInterval(1);
    TrackBar->setTickPosition(QSlider::TicksAbove);
    auto* track = new QHBoxLayout(PanelTrackBar);
    track->setContentsMargins(0, 0, 0, 0);
    track->addWidget(TrackBar);
    bar->addWidget(PanelTrackBar);
    bar->addStretch(1);
    for (QToolButton* zoom :
         {ToolButtonCalyWykres, ToolButtonPomniejsz, ToolButtonPowieksz, ToolButtonSzczegoly}) {
        // Disabled until applyTimeView finds samples and a zoom that can still change. The button
        // passes itself along, since ToolButtonZoomClick tells the zooms apart by sender.
        zoom->setEnabled(false);
        connect(zoom, &QToolButton::clicked, this, [this, zoom] { ToolButtonZoomClick(zoom); });
    }
    connect(TrackBar, &QSlider::valueChanged, this, [this] { ToolButtonZoomClick(TrackBar); });
    connect(ToolButtonPowrot, &QToolButton::clicked, this, &QDialog::close);

    // Comes before the strips: buildStrip makes its frames children of this panel. The order on
    // screen is set further down by the layout, with the plot in the middle taking the spare
    // width.
    PanelWykresTloGlowne = panel(this, "PanelWykresTloGlowne", 0);
    PanelOsLewaTlo = buildStrip(true);
    PanelOsPrawaTlo = buildStrip(false);

    PanelWykresTlo = panel(PanelWykresTloGlowne, "PanelWykresTlo", 0);
    PanelWykres = panel(PanelWykresTlo, "PanelWykres", 1);
    // Without the automatic fill the panel would not paint the black that the palette below gives
    // it.
    PanelWykres->setAutoFillBackground(true);
    QPalette black = PanelWykres->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    PanelWykres->setPalette(black);
    // Lets the panel hold the keyboard focus; ScrollBarOsScroll hands the focus here after a
    // scroll.
    PanelWykres->setFocusPolicy(Qt::ClickFocus);
    PaintBoxWykres = new TChartPaintBox(PanelWykres);
    PaintBoxWykres->setObjectName(QStringLiteral("PaintBoxWykres"));
    auto* plot = new QVBoxLayout(PanelWykres);
    plot->setContentsMargins(1, 1, 1, 1);
    plot->addWidget(PaintBoxWykres);
    PanelOsCzasu = panel(PanelWykresTlo, "PanelOsCzasu", 1);
    PaintBoxOsCzasu = new TChartPaintBox(PanelOsCzasu);
    PaintBoxOsCzasu->setObjectName(QStringLiteral("PaintBoxOsCzasu"));
    ScrollBarCzas = new QScrollBar(Qt::Horizontal, PanelOsCzasu);
    ScrollBarCzas->setObjectName(QStringLiteral("ScrollBarCzas"));
    auto* time = new QVBoxLayout(PanelOsCzasu);
    time->setContentsMargins(1, 1, 1, 1);
    time->setSpacing(0);
    // The stretch gives the axis drawing all the height that the scroll bar leaves in the
    // fixed-height panel.
    time->addWidget(PaintBoxOsCzasu, 1);
    time->addWidget(ScrollBarCzas);
    auto* middle = new QVBoxLayout(PanelWykresTlo);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(PanelWykres, 1);
    middle->addWidget(PanelOsCzasu);

    auto* main = new QHBoxLayout(PanelWykresTloGlowne);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(PanelOsLewaTlo);
    main->addWidget(PanelWykresTlo, 1);
    main->addWidget(PanelOsPrawaTlo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(PanelWykresTloGlowne, 1);

    PaintBoxWykres->OnPaint = [this](QPainter& p) { PaintBoxWykresPaint(p); };
    PaintBoxWykres->OnMouseDown = [this](QMouseEvent* e) { PaintBoxWykresMouseDown(e); };
    PaintBoxWykres->OnMouseMove = [this](QMouseEvent* e) { PaintBoxWykresMouseMove(e); };
    PaintBoxWykres->OnDblClick = [this](QMouseEvent* e) { PaintBoxWykresDblClick(e); };
    // A null sender means "keep the zoom": the same view is worked out again for the new width.
    PaintBoxWykres->OnResize = [this] { ToolButtonZoomClick(nullptr); };
    PaintBoxOsCzasu->OnPaint = [this](QPainter& p) { PaintBoxOsCzasuPaint(p); };
    PaintBoxOsLewa->OnPaint = [this](QPainter& p) { PaintBoxOsPaint(true, p); };
    PaintBoxOsPrawa->OnPaint = [this](QPainter& p) { PaintBoxOsPaint(false, p); };
    PaintBoxOsLewa->OnMouseDown = [this](QMouseEvent*) { PaintBoxOsMouseDown(true); };
    PaintBoxOsPrawa->OnMouseDown = [this](QMouseEvent*) { PaintBoxOsMouseDown(false); };
    // One handler serves both sides, because UpdateAxisScroll takes the height of the left axis
    // for the right one too. The right strip may be hidden, so its own resize could not be relied
    // on.
    PaintBoxOsLewa->OnResize = [this] {
        UpdateAxisScroll(true);
        UpdateAxisScroll(false);
    };
    for (QWidget* box :
         {static_cast<QWidget*>(PaintBoxWykres), static_cast<QWidget*>(PaintBoxOsLewa),
          static_cast<QWidget*>(PaintBoxOsPrawa)}) {
        // Qt delivers the mouse press before it asks for the context menu, so the press handlers
        // have already decided which series' submenus are on offer when showPopup runs.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { showPopup(box, at); });
    }

    connect(ScrollBarCzas, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollBarCzasScroll(position); });
    // A click beside the thumb moves a tenth of the scroll range, not a page.
    connect(ScrollBarCzas, &QScrollBar::actionTriggered, this, [this](int action) {
        // Qt emits actionTriggered after it has moved the slider position by a page but before it
        // takes that position as the value. value() is therefore still the old one, and setting
        // the position here replaces Qt's step: from 100 with a LargeStep of 30 the bar goes to
        // 130. The slider keeps the result within its range.
        if (action == QAbstractSlider::SliderPageStepAdd)
            ScrollBarCzas->setSliderPosition(ScrollBarCzas->value() + FTime.LargeStep());
        else if (action == QAbstractSlider::SliderPageStepSub)
            ScrollBarCzas->setSliderPosition(ScrollBarCzas->value() - FTime.LargeStep());
    });
    connect(ScrollBarOsLewa, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollBarOsScroll(true, position); });
    connect(ScrollBarOsPrawa, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollBarOsScroll(false, position); });
}

// Builds one side: the axis with its scroll bar on top, and below it the readout and the zoom
// buttons. FormCreate reaches the lower part as item 1 of the strip's layout, so the axis must
// stay the first item added and the lower part the second. The parts are stored in the members of
// the chosen side at the end.
QFrame* TFormZQD640Wykres::buildStrip(bool left) {
    QFrame* strip = panel(PanelWykresTloGlowne, left ? "PanelOsLewaTlo" : "PanelOsPrawaTlo", 0);
    QFrame* axis = panel(strip, left ? "PanelOsLewa" : "PanelOsPrawa", 1);
    auto* box = new TChartPaintBox(axis);
    box->setObjectName(left ? QStringLiteral("PaintBoxOsLewa") : QStringLiteral("PaintBoxOsPrawa"));
    auto* scroll = new QScrollBar(Qt::Vertical, axis);
    scroll->setObjectName(left ? QStringLiteral("ScrollBarOsLewa")
                               : QStringLiteral("ScrollBarOsPrawa"));
    scroll->setFixedWidth(16);
    // Disabled with the range 0 to 0 is the resting state that UpdateAxisScroll assumes: it resets
    // a bar only when it finds it enabled.
    scroll->setEnabled(false);
    scroll->setRange(0, 0);
    auto* axisLayout = new QHBoxLayout(axis);
    axisLayout->setContentsMargins(1, 1, 1, 1);
    axisLayout->setSpacing(0);
    // The scroll bar on the strip's outer edge.
    if (left) {
        axisLayout->addWidget(scroll);
        axisLayout->addWidget(box, 1);
    } else {
        axisLayout->addWidget(box, 1);
        axisLayout->addWidget(scroll);
    }

    auto* caption = new QLabel(strip);
    caption->setObjectName(left ? QStringLiteral("LabelOsLewa") : QStringLiteral("LabelOsPrawa"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* values = new QLabel(strip);
    values->setObjectName(left ? QStringLiteral("LabelOsLewaWartosci")
                               : QStringLiteral("LabelOsPrawaWartosci"));
    values->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The value takes the room the caption leaves; a long one is written
    // shorter to fit it rather than pushing into the caption.
    values->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    QFrame* tools = panel(strip, left ? "ToolBarOsLewa" : "ToolBarOsPrawa", 0);
    auto* toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(1, 1, 1, 1);
    toolsLayout->setSpacing(0);
    const QString side =
        left ? QStringLiteral("ToolButtonOsLewa") : QStringLiteral("ToolButtonOsPrawa");
    // The index ties the three buttons together: 0 plus, 1 minus, 2 default, for the name, the
    // picture and the member assigned below. The names are put together from side and kind, as in
    // "ToolButtonOsLewaPlus".
    QToolButton* buttons[3];
    const char* kinds[3] = {"Plus", "Minus", "Domyslnie"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QToolButton(tools);
        buttons[i]->setObjectName(side + QLatin1String(kinds[i]));
        buttons[i]->setIcon(axisButtonIcon(i));
        buttons[i]->setAutoRaise(true);
        buttons[i]->setEnabled(false);
        toolsLayout->addWidget(buttons[i]);
        QToolButton* b = buttons[i];
        connect(b, &QToolButton::clicked, this, [this, b] { ToolButtonOsYClick(b); });
    }
    toolsLayout->addStretch(1);

    auto* readout = new QHBoxLayout;
    readout->setContentsMargins(2, 2, 2, 0);
    readout->addWidget(caption);
    readout->addWidget(values, 1);
    // Readout and buttons sit in a widget of their own so that FormCreate can fix their common
    // height.
    auto* bottom = new QWidget(strip);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addLayout(readout);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(tools);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    stripLayout->addWidget(axis, 1);
    stripLayout->addWidget(bottom);

    (left ? PanelOsLewa : PanelOsPrawa) = axis;
    (left ? PaintBoxOsLewa : PaintBoxOsPrawa) = box;
    (left ? ScrollBarOsLewa : ScrollBarOsPrawa) = scroll;
    (left ? LabelOsLewa : LabelOsPrawa) = caption;
    (left ? LabelOsLewaWartosci : LabelOsPrawaWartosci) = values;
    (left ? ToolBarOsLewa : ToolBarOsPrawa) = tools;
    (left ? ToolButtonOsLewaPlus : ToolButtonOsPrawaPlus) = buttons[0];
    (left ? ToolButtonOsLewaMinus : ToolButtonOsPrawaMinus) = buttons[1];
    (left ? ToolButtonOsLewaDomyslnie : ToolButtonOsPrawaDomyslnie) = buttons[2];
    return strip;
}

// Finishes the built window. Translation comes before CopyMenu, because the popup takes over the
// captions as they are at that moment and is not translated again here.
void TFormZQD640Wykres::FormCreate() {
    TranslateWindow(this);
    // Two lines, time above value, to stand beside the two lines that setReadout writes: with the
    // Polish texts "czas:" and "wart.:".
    const QString readout =
        L->Text(QStringLiteral("czas"), QStringLiteral("czas")) + QStringLiteral(":\n") +
        L->Text(QStringLiteral("wartosc"), QStringLiteral("wart.")) + QStringLiteral(":");
    LabelOsLewa->setText(readout);
    LabelOsPrawa->setText(readout);
    FTextLeftChart = L->Text(QStringLiteral("WykresLewy"), QStringLiteral("Wykres lewy"));
    FTextRightChart = L->Text(QStringLiteral("WykresPrawy"), QStringLiteral("Wykres prawy"));
    FTextTimeAxis = L->Text(QStringLiteral("CzasS"), QStringLiteral("czas [s]"));
    FTextSearchFailed =
        L->Text(QStringLiteral("SearchFailed"),
                QStringLiteral("Na wykresie brak jest próbki spełniającej parametry poszukiwań"));
    FTextInformation = L->Text(QStringLiteral("Information"), QStringLiteral("Informacja"));

    // Both menus are copied straight into the popup's top level, so it begins with the two search
    // items, followed by the two series' submenus and the grid.
    CopyMenu(nullptr, MenuItemSzukaj);
    CopyMenu(nullptr, MenuItemOpcje);

    // The series hands over time and value as finished texts; its own pointer is not needed, as
    // each side has its own method.
    FLeftSeries->SetOnCursor(
        [this](TWykres*, const QString& t, const QString& v) { LeftCursorText(t, v); });
    FLeftSeries->SetColor(kLeftColor);
    FLeftSeries->SetCzasPrzerwy(1.0f);
    // Empty texts leave a lone line break in the label, so it already has its two lines before the
    // heights are measured below.
    LeftCursorText(QString(), QString());
    FRightSeries->SetOnCursor(
        [this](TWykres*, const QString& t, const QString& v) { RightCursorText(t, v); });
    FRightSeries->SetColor(kRightColor);
    FRightSeries->SetCzasPrzerwy(1.0f);
    RightCursorText(QString(), QString());
    ScrollBarCzas->setEnabled(false);

    // The strips below the value axes are as high as the time axis beside
    // them, so that each value axis spans exactly the plot.
    const QFontMetrics metrics(PaintBoxOsCzasu->font());
    // Three lines of text, the scroll bar and the layout's margins of 1 above and below. With a
    // font height of 16 and a bar of 16 that is 3 * 16 + 16 + 2 = 66.
    const int timeAxis = 3 * metrics.height() + ScrollBarCzas->sizeHint().height() + 2;
    // The larger need wins: if the readout and buttons ask for 70 where the time axis asks for 66,
    // all three get 70. Measuring the left strip is enough, since both are built by the same code.
    const int bottom = std::max(timeAxis, PanelOsLewaTlo->layout()->itemAt(1)->sizeHint().height());
    PanelOsCzasu->setFixedHeight(bottom);
    for (QFrame* strip : {PanelOsLewaTlo, PanelOsPrawaTlo})
        strip->layout()->itemAt(1)->widget()->setFixedHeight(bottom);
}

// Copies the items of a menu into the popup, or into one of its submenus when called for a nested
// menu. FCopyOf and FItemOf are filled in both directions, so that state can be carried to the
// copy and a chosen copy traced back to its item. The copy is a snapshot: later changes reach it
// through setItemState, and the grid's check mark through MenuItemSiatkaClick.
void TFormZQD640Wykres::CopyMenu(QMenu* parent, QMenu* source) {
    QMenu* target = parent ? parent : PopupMenu;
    for (QAction* item : source->actions()) {
        QAction* copy = nullptr;
        if (QMenu* sub = item->menu()) {
            QMenu* subCopy = target->addMenu(withoutAmpersands(sub->title()));
            copy = subCopy->menuAction();
            // A submenu is represented by its menu action; that is the key with which setItemState
            // hides a whole series' submenu in both places.
            FCopyOf.insert(item, copy);
            FItemOf.insert(copy, item);
            CopyMenu(subCopy, sub);
            continue;
        }
        // The shortcut is deliberately not carried over: two enabled actions with the same key
        // would make it ambiguous in Qt.
        copy = target->addAction(withoutAmpersands(item->text()));
        copy->setCheckable(item->isCheckable());
        copy->setChecked(item->isChecked());
        FCopyOf.insert(item, copy);
        FItemOf.insert(copy, item);
        // The copy does what its item does.
        if (const auto handler = FHandlers.value(item, nullptr))
            connect(copy, &QAction::triggered, this,
                    [this, copy, handler] { (this->*handler)(copy); });
    }
}

// Null for an item that was not copied.
QAction* TFormZQD640Wykres::PopupCopyOf(QAction* item) const {
    return FCopyOf.value(item, nullptr);
}

// Lets a handler compare against the original items no matter where the choice was made. A sender
// that is not a copy, null included, comes back unchanged.
QObject* TFormZQD640Wykres::itemOf(QObject* sender) const {
    QAction* item = FItemOf.value(sender, nullptr);
    return item ? item : sender;
}

// Keeps an item and its popup copy in step. An item without a copy is handled alone, and a state
// that already holds is not set again.
void TFormZQD640Wykres::setItemState(QAction* item, bool enabled, bool visible) {
    for (QAction* a : {item, FCopyOf.value(item, nullptr)}) {
        if (!a)
            continue;
        if (a->isEnabled() != enabled)
            a->setEnabled(enabled);
        if (a->isVisible() != visible)
            a->setVisible(visible);
    }
}

void TFormZQD640Wykres::showEvent(QShowEvent* event) {
    // Runs ahead of the base class so that strip widths and minimum size are in place for the
    // show. It can run again when the window is hidden and shown once more, so FormShow has to
    // bear repeating.
    FormShow();
    QDialog::showEvent(event);
}

void TFormZQD640Wykres::FormShow() {
    // With no samples on the right the whole strip goes, and the plot takes its room. The decision
    // is made here, so the samples should be loaded before the window is shown.
    if (FRightSeries->Count() == 0) {
        PanelOsPrawaTlo->setEnabled(false);
        PanelOsPrawaTlo->setVisible(false);
    }
    for (QFrame* strip : {PanelOsLewaTlo, PanelOsPrawaTlo}) {
        QFrame* tools = strip == PanelOsLewaTlo ? ToolBarOsLewa : ToolBarOsPrawa;
        // Wide enough for the three buttons, and never below 96 pixels.
        const int width = std::max(96, tools->sizeHint().width() + 3);
        if (strip->width() != width)
            strip->setFixedWidth(width);
    }
    // isVisibleTo asks whether the strip would show once the window does, which holds even while
    // the window is still on its way to the screen. If the right strip is hidden, the left one
    // counts twice, so the minimum is the same with one run or two: strips of 96 give 192, and the
    // window at least 384.
    const int strips =
        PanelOsLewaTlo->width() +
        (PanelOsPrawaTlo->isVisibleTo(this) ? PanelOsPrawaTlo->width() : PanelOsLewaTlo->width());
    setMinimumWidth(std::max(2 * strips, ToolBar->sizeHint().width()));
    // Leaves the plot and its margins about three times the height of the time axis: 66 and a tool
    // bar of 30 give 4 * 66 + 30 = 294.
    setMinimumHeight(4 * PanelOsCzasu->height() + ToolBar->sizeHint().height());
}

// --- loading -----------------------------------------------------------------------

void TFormZQD640Wykres::ClearSeries() {
    // Empties both sides without touching FTime or the screen; DataLoaded has to follow once the
    // new samples are in.
    for (TWykres* series : {FLeftSeries.get(), FRightSeries.get()}) {
        series->ResetView();
        series->Clear();
    }
}

void TFormZQD640Wykres::SetSeriesName(bool left, const QString& name) {
    TWykres& series = left ? *FLeftSeries : *FRightSeries;
    // An unchanged name costs no repaint. A window that is not visible needs none either, as it is
    // painted when it shows.
    if (series.Name() == name)
        return;
    series.SetName(name);
    if (isVisible())
        repaintAxis(left);
}

// Adds to the series only: ranges, time axis and buttons stay as they were until DataLoaded, so a
// long run can be loaded without any repainting in between.
void TFormZQD640Wykres::AddSample(bool left, int tenths, double value) {
    (left ? FLeftSeries : FRightSeries)->AddSample(tenths, value);
}

// Closes a load. The value ranges come first, then the time span, then both value axes are put to
// their default zoom.
void TFormZQD640Wykres::DataLoaded() {
    for (const bool left : {true, false}) {
        TWykres& series = left ? *FLeftSeries : *FRightSeries;
        series.AutoRange();
        const bool data = series.Count() > 0;
        // Must precede the default zoom below, because ToolButtonOsYClick passes the buttons'
        // present state on to ApplyValueZoom.
        for (QToolButton* b : axisButtons(left))
            b->setEnabled(data);
    }
    // The time axis spans the series that hold samples.
    int first = 0;
    int last = 0;
    // Tells "nothing seen yet" from a real start at 0. Without it a single run from 50 to 420
    // would be stretched to begin at 0. Two runs, 0 to 300 and 50 to 420, give 0 to 420; with no
    // samples the span stays 0 to 0.
    bool any = false;
    for (const TWykres* series : {FLeftSeries.get(), FRightSeries.get()}) {
        if (series->Count() == 0)
            continue;
        first = any ? std::min(first, series->FirstTenth()) : series->FirstTenth();
        last = any ? std::max(last, series->LastTenth()) : series->LastTenth();
        any = true;
    }
    FTime.SetData(first, last);
    applyTimeView();
    // Acts as if the user had clicked both default buttons, which also lays out the value scroll
    // bars.
    ToolButtonOsYClick(ToolButtonOsLewaDomyslnie);
    ToolButtonOsYClick(ToolButtonOsPrawaDomyslnie);
    if (isVisible()) {
        repaintAxis(true);
        repaintAxis(false);
    }
}

// --- time --------------------------------------------------------------------------

void TFormZQD640Wykres::applyTimeView() {
    {
        // Setting the maximum or the value may emit valueChanged, which would come back as a zoom
        // by the track bar. The braces end the blocking as soon as the slider is set.
        const QSignalBlocker block(TrackBar);
        TrackBar->setVisible(FTime.TrackBarVisible());
        TrackBar->setMaximum(FTime.TrackBarMax());
        TrackBar->setValue(FTime.TrackBarPosition());
    }
    const auto enable = [](QToolButton* b, bool on) {
        if (b->isEnabled() != on)
            b->setEnabled(on);
    };
    // One filled series is enough; with both empty, zooming and scrolling stay off whatever FTime
    // says.
    const bool data = FLeftSeries->Count() > 0 || FRightSeries->Count() > 0;
    enable(ToolButtonPomniejsz, data && FTime.ZoomOutEnabled());
    enable(ToolButtonCalyWykres, data && FTime.ZoomOutEnabled());
    enable(ToolButtonPowieksz, data && FTime.ZoomInEnabled());
    enable(ToolButtonSzczegoly, data && FTime.ZoomInEnabled());
    // A new range can push the old value inside it and report that as a scroll, which would move
    // FTime in the middle of being shown. The range also goes before the value, since setValue is
    // limited by the range in force.
    const QSignalBlocker block(ScrollBarCzas);
    // Values are the left edge of the view, in tenths. The upper end is therefore the last
    // possible start of a view, not the time of the last sample.
    ScrollBarCzas->setRange(FTime.FirstTenth(), FTime.LastStart());
    ScrollBarCzas->setPageStep(std::max(1, FTime.PageStep()));
    ScrollBarCzas->setSingleStep(FTime.SingleStep());
    ScrollBarCzas->setValue(FTime.Start());
    ScrollBarCzas->setEnabled(data && FTime.ScrollEnabled());
}

// Works out the time view for a button, the track bar or, with a null sender, a changed width.
// Every caller ends in the same steps: change FTime, set the controls from it, repaint plot and
// time axis.
void TFormZQD640Wykres::ToolButtonZoomClick(QObject* sender) {
    // A plot that is not visible has no width to rely on. The call then does nothing, and
    // PaintBoxWykresPaint makes up for it at the first painting.
    const int width = PaintBoxWykres->isVisible() ? PaintBoxWykres->width() : 0;
    if (width <= 0)
        return;
    ChartTimeView::Zoom zoom = ChartTimeView::Zoom::Keep;
    if (sender == ToolButtonSzczegoly)
        zoom = ChartTimeView::Zoom::Details;
    else if (sender == ToolButtonPowieksz)
        zoom = ChartTimeView::Zoom::In;
    else if (sender == ToolButtonPomniejsz)
        zoom = ChartTimeView::Zoom::Out;
    else if (sender == ToolButtonCalyWykres)
        zoom = ChartTimeView::Zoom::Whole;
    else if (sender == TrackBar)
        zoom = ChartTimeView::Zoom::Track;
    FTime.ApplyZoom(zoom, width, PanelTrackBar->width(), TrackBar->value());
    applyTimeView();
    PaintBoxOsCzasu->update();
    PaintBoxWykres->update();
}

// FTime has the last word on the position: ScrollTo returns the one it took. If that differs, the
// bar is set to it with signals blocked, or this method would be entered again.
void TFormZQD640Wykres::ScrollBarCzasScroll(int position) {
    const int taken = FTime.ScrollTo(position);
    if (ScrollBarCzas->value() != taken) {
        const QSignalBlocker block(ScrollBarCzas);
        ScrollBarCzas->setValue(taken);
    }
    if (isVisible()) {
        PaintBoxOsCzasu->update();
        PaintBoxWykres->update();
    }
}

// --- values ------------------------------------------------------------------------

std::array<QToolButton*, 3> TFormZQD640Wykres::axisButtons(bool left) const {
    // Callers use the positions: 0 plus, 1 minus, 2 default.
    if (left)
        return {ToolButtonOsLewaPlus, ToolButtonOsLewaMinus, ToolButtonOsLewaDomyslnie};
    return {ToolButtonOsPrawaPlus, ToolButtonOsPrawaMinus, ToolButtonOsPrawaDomyslnie};
}

// The sender picks both the side and the kind of zoom; a sender that is none of the six buttons is
// ignored.
void TFormZQD640Wykres::ToolButtonOsYClick(QObject* sender) {
    const auto isOf = [sender](const std::array<QToolButton*, 3>& buttons) {
        return std::find(buttons.begin(), buttons.end(), sender) != buttons.end();
    };
    const bool left = isOf(axisButtons(true));
    if (!left && !isOf(axisButtons(false)))
        return;
    QToolButton* plus = axisButtons(left)[0];
    QToolButton* minus = axisButtons(left)[1];
    ValueZoom zoom = ValueZoom::Default;
    if (sender == plus)
        zoom = ValueZoom::Plus;
    else if (sender == minus)
        zoom = ValueZoom::Minus;
    // Goes in with the buttons' present state and comes back with the state after the zoom. When
    // ApplyValueZoom returns false, neither buttons, scroll bar nor screen are touched.
    ValueZoomButtons buttons{plus->isEnabled(), minus->isEnabled(), true};
    if (!ApplyValueZoom(left ? *FLeftSeries : *FRightSeries, zoom, buttons))
        return;
    if (plus->isEnabled() != buttons.plus)
        plus->setEnabled(buttons.plus);
    if (minus->isEnabled() != buttons.minus)
        minus->setEnabled(buttons.minus);
    // The zoom has changed the series' range, so the scroll bar must be laid out anew before the
    // next scroll uses it.
    UpdateAxisScroll(left);
    if (isVisible()) {
        PaintBoxWykres->update();
        repaintAxis(left);
    }
}

// Fits a side's scroll bar to its series. The computed layout is kept in FLeftScroll or
// FRightScroll, because ScrollBarOsScroll needs it to turn a bar position back into values.
void TFormZQD640Wykres::UpdateAxisScroll(bool left) {
    const TWykres& series = left ? *FLeftSeries : *FRightSeries;
    ValueScroll& scroll = left ? FLeftScroll : FRightScroll;
    QScrollBar* bar = left ? ScrollBarOsLewa : ScrollBarOsPrawa;
    // Both value axes are as high as the plot.
    scroll = LayoutValueScroll(series, PanelOsLewa->contentsRect().height());
    // Setting the bar must not count as a scroll: ScrollBarOsScroll would shift the series again
    // and take the focus.
    const QSignalBlocker block(bar);
    if (!scroll.enabled) {
        if (bar->isEnabled()) {
            bar->setRange(0, 0);
            bar->setValue(0);
            bar->setEnabled(false);
        }
        return;
    }
    // Range before value, as the value is cut to the range in force. The page is kept at 1 or
    // more.
    bar->setRange(0, scroll.maximum);
    bar->setPageStep(std::max(1, scroll.page));
    bar->setSingleStep(1);
    bar->setValue(scroll.position);
    bar->setEnabled(true);
}

// Moves the series' visible values to the bar's position, using the layout that UpdateAxisScroll
// stored. The plot is repainted together with this side's axis; the other axis is not affected.
void TFormZQD640Wykres::ScrollBarOsScroll(bool left, int position) {
    TWykres& series = left ? *FLeftSeries : *FRightSeries;
    ScrollValueAxis(series, left ? FLeftScroll : FRightScroll, position);
    PaintBoxWykres->update();
    repaintAxis(left);
    PanelWykres->setFocus();
}

// --- painting ----------------------------------------------------------------------

void TFormZQD640Wykres::repaintPlot() {
    PaintBoxWykres->update();
}

void TFormZQD640Wykres::repaintAxis(bool left) {
    (left ? PaintBoxOsLewa : PaintBoxOsPrawa)->update();
}

// Gathers what is to be seen into a PlotFrame and has both series drawn. The series report the
// time and value at the cursor while they draw, so the readouts under the axes follow from
// painting: moving the cursor takes no more than a repaint.
void TFormZQD640Wykres::PaintBoxWykresPaint(QPainter& painter) {
    const int width = PaintBoxWykres->width();
    // A plot laid out before the window showed has not been zoomed yet.
    if (width != FTime.PlotWidth())
        ToolButtonZoomClick(nullptr);
    // The plot may have become narrower since the cursor was placed: column 550 in a plot now 400
    // wide moves to 399.
    FCursorX = std::clamp(FCursorX, 0, std::max(width - 1, 0));
    PlotFrame frame;
    frame.startTenths = FTime.StartTenths();
    // Until a zoom has been applied there is no end of the view to ask for; the frame then spans
    // no time at all.
    frame.endTenths = FTime.PlotWidth() > 0 ? FTime.EndTenths() : FTime.StartTenths();
    frame.cursorColumn = FCursorX;
    frame.grid = MenuItemSiatka->isChecked();
    // Half a logical inch in pixels, 48 at 96 dots per inch, so the grid keeps its size on screen
    // whatever the zoom.
    frame.gridStep = logicalDpiX() / 2;
    PaintStandardPlot(painter, PaintBoxWykres->rect(), frame, *FLeftSeries, *FRightSeries);
}

void TFormZQD640Wykres::PaintBoxOsCzasuPaint(QPainter& painter) {
    // No samples, no scale: the panel stays blank. The same holds below while the plot width is
    // unknown, since the end of the view depends on it.
    if (FLeftSeries->Count() == 0 && FRightSeries->Count() == 0)
        return;
    if (FTime.PlotWidth() <= 0)
        return;
    painter.setPen(palette().color(QPalette::WindowText));
    PaintTimeAxis(painter, PaintBoxOsCzasu->rect(), FTime.StartTenths(), FTime.EndTenths(),
                  FTime.LastTenth(), FTextTimeAxis);
}

void TFormZQD640Wykres::PaintBoxOsPaint(bool left, QPainter& painter) {
    const TWykres& series = left ? *FLeftSeries : *FRightSeries;
    // An axis is drawn once its series has samples and a settled value range.
    if (series.Count() == 0 || series.RangePending())
        return;
    painter.setPen(palette().color(QPalette::WindowText));
    series.DrawAxis(painter, (left ? PaintBoxOsLewa : PaintBoxOsPrawa)->rect());
}

void TFormZQD640Wykres::LeftCursorText(const QString& time, const QString& value) {
    setReadout(LabelOsLewaWartosci, *FLeftSeries, time, value);
}

void TFormZQD640Wykres::RightCursorText(const QString& time, const QString& value) {
    setReadout(LabelOsPrawaWartosci, *FRightSeries, time, value);
}

// Writes the time above the value. A value too wide for the label is not cut off: it is formatted
// afresh from the marked sample's number, with the label's own font as the measure.
void TFormZQD640Wykres::setReadout(QLabel* label, const TWykres& series, const QString& time,
                                   const QString& value) {
    QString shown = value;
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    // A negative Marked() means that no sample is at the cursor, and ValueAt must not be asked for
    // one.
    if (series.Marked() >= 0 && metrics.horizontalAdvance(value) > room) {
        shown =
            FitSampleValue(series.ValueAt(series.Marked()), room, [&metrics](const QString& text) {
                return metrics.horizontalAdvance(text);
            });
    }
    const QString text = time + QLatin1Char('\n') + shown;
    // This runs during painting, so an unchanged text is not set again; that would cause needless
    // work at every repaint.
    if (label->text() != text)
        label->setText(text);
}

// --- cursor line and popup -------------------------------------------------------

void TFormZQD640Wykres::moveCursorTo(int x) {
    // Dragging can leave the plot on either side: in a plot 400 wide, -20 becomes 0 and 450
    // becomes 399.
    x = std::clamp(x, 0, std::max(PaintBoxWykres->width() - 1, 0));
    if (x == FCursorX)
        return;
    FCursorX = x;
    repaintPlot();
}

void TFormZQD640Wykres::PaintBoxWykresMouseMove(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    // The pointer's shape doubles as the drag state. It does not change while the left button is
    // down, so a drag moves the line only if it began on it, and goes on however far the pointer
    // runs ahead.
    if (event->buttons() & Qt::LeftButton) {
        if (PaintBoxWykres->cursor().shape() == Qt::SplitHCursor)
            moveCursorTo(x);
        return;
    }
    // The line can be gripped one pixel to either side: at column 100 from 99 to 101.
    const Qt::CursorShape shape = std::abs(x - FCursorX) <= 1 ? Qt::SplitHCursor : Qt::ArrowCursor;
    if (PaintBoxWykres->cursor().shape() != shape)
        PaintBoxWykres->setCursor(shape);
}

void TFormZQD640Wykres::PaintBoxWykresMouseDown(QMouseEvent* event) {
    // Runs for a press of whichever button arrives here, so a popup opened over the plot offers
    // both series' settings again.
    ToolButtonOpcjeMouseDown();
    if (event->button() == Qt::LeftButton && (event->buttons() & Qt::LeftButton) &&
        PaintBoxWykres->cursor().shape() == Qt::SplitHCursor)
        moveCursorTo(event->position().toPoint().x());
}

void TFormZQD640Wykres::PaintBoxWykresDblClick(QMouseEvent* event) {
    // Fetches the line to the pointer. The shape is set first so that the user can keep the button
    // down and drag on: PaintBoxWykresMouseMove sees a drag that began on the line.
    PaintBoxWykres->setCursor(Qt::SplitHCursor);
    ToolButtonOpcjeMouseDown();
    moveCursorTo(event->position().toPoint().x());
}

// Undoes what PaintBoxOsMouseDown hides, in the menu and in the popup.
void TFormZQD640Wykres::ToolButtonOpcjeMouseDown() {
    setItemState(MenuItemWykresLewy->menuAction(), true, true);
    setItemState(MenuItemWykresPrawy->menuAction(), true, true);
}

void TFormZQD640Wykres::PaintBoxOsMouseDown(bool left) {
    // Both submenus are restored first, as an earlier press on the other axis may have hidden the
    // one wanted now.
    ToolButtonOpcjeMouseDown();
    // A value axis offers only its own series' settings.
    setItemState((left ? MenuItemWykresPrawy : MenuItemWykresLewy)->menuAction(), false, false);
}

// The point is in the coordinates of the box that was clicked, and popup wants screen coordinates.
// The call returns at once; the choice arrives through the copies' handlers.
void TFormZQD640Wykres::showPopup(QWidget* source, const QPoint& at) {
    PopupMenu->popup(source->mapToGlobal(at));
}

// --- series settings ---------------------------------------------------------------

void TFormZQD640Wykres::MenuItemWykresKolorClick(QObject* sender) {
    const QObject* item = itemOf(sender);
    const bool left = item == MenuItemWykresLewyKolor;
    if (!left && item != MenuItemWykresPrawyKolor)
        return;
    TWykres& series = left ? *FLeftSeries : *FRightSeries;
    // The dialog is shared by both series and kept with the window, so it has to be given this
    // series' colour each time.
    ColorDialog->setCurrentColor(series.Color());
    if (modal::run(*ColorDialog) != QDialog::Accepted)
        return;
    const QColor chosen = ColorDialog->currentColor();
    if (!chosen.isValid() || chosen == series.Color())
        return;
    series.SetColor(chosen);
    repaintPlot();
    // The axis is repainted along with the plot, to keep both in the series' new colour.
    repaintAxis(left);
}

void TFormZQD640Wykres::MenuItemWykresCzasPrzerwyClick(QObject* sender) {
    const QObject* item = itemOf(sender);
    const bool left = item == MenuItemWykresLewyCzasPrzerwy;
    if (!left && item != MenuItemWykresPrawyCzasPrzerwy)
        return;
    TWykres& series = left ? *FLeftSeries : *FRightSeries;
    const OneUseWindow<TFormZQD640WykresOpcje> dialog(&FormZQD640WykresOpcje, this);
    // Puts the chart in front of the dialog's own title, "Wykres lewy - " for the left one, since
    // the same dialog serves both sides.
    dialog->setWindowTitle((left ? FTextLeftChart : FTextRightChart) + QStringLiteral(" - ") +
                           dialog->windowTitle().trimmed());
    dialog->SetCzasPrzerwy(series.CzasPrzerwy());
    // The dialog is tested again after the modal run, and its value is read only if it is still
    // there.
    const bool ok = modal::run(*dialog) == QDialog::Accepted && dialog;
    if (ok && dialog->GetCzasPrzerwy() != series.CzasPrzerwy()) {
        series.SetCzasPrzerwy(dialog->GetCzasPrzerwy());
        repaintPlot();
    }
}

// Keeps the item, its popup copy and the plot in agreement. setChecked does not emit triggered, so
// setting the two marks does not lead back here.
void TFormZQD640Wykres::MenuItemSiatkaClick(QObject* sender) {
    // The item the user chose has turned its check mark already.
    auto* chosen = qobject_cast<QAction*>(sender);
    // The chosen action may be the popup's copy, so the new state is read from it and not from the
    // item. A call without an action simply flips the grid.
    const bool on = chosen ? chosen->isChecked() : !MenuItemSiatka->isChecked();
    MenuItemSiatka->setChecked(on);
    if (QAction* copy = PopupCopyOf(MenuItemSiatka))
        copy->setChecked(on);
    repaintPlot();
}

// --- search ------------------------------------------------------------------------

void TFormZQD640Wykres::MenuItemSearchClick(QObject* sender) {
    // Three ways in: "Znajdź" asks for the terms and starts a search, "Znajdź ponownie" goes on
    // with the last one, and another sender just brings the items' states up to date. A hit from
    // either search is shown by the common part below.
    const QObject* item = itemOf(sender);
    bool searched = false;
    int tenths = 0;
    if (item == MenuItemSearch) {
        const OneUseWindow<TFormZQD640WykresZnajdz> dialog(&FormZQD640WykresZnajdz, this);
        // Opening the dialog gives up the previous search; it becomes active again only through a
        // hit.
        FSearch.active = false;
        // Positions in the dialog's list, -1 for a series that is not in it.
        int leftChoice = -1;
        int rightChoice = -1;
        if (FLeftSeries->Count() > 0) {
            dialog->AddChartName(FLeftSeries->Name());
            leftChoice = 0;
        }
        if (FRightSeries->Count() > 0) {
            dialog->AddChartName(FRightSeries->Name());
            // Only series with samples are listed, so the position depends on the left one: with
            // both it is 0 + 1 = 1, with the right one alone -1 + 1 = 0.
            rightChoice = leftChoice + 1;
        }
        if (modal::run(*dialog) == QDialog::Accepted && dialog) {
            const int chosen = dialog->ChartIndex();
            // Turns the list position into a series, 0 left and 1 right. A negative choice must be
            // sorted out first: it would otherwise equal the -1 of a series that is not listed.
            const int series = chosen < 0              ? -1
                               : chosen == leftChoice  ? 0
                               : chosen == rightChoice ? 1
                                                       : -1;
            FSearch.Start(series, dialog->FValue, dialog->SearchSmaller(),
                          dialog->SearchBackward());
            if (series >= 0) {
                searched = true;
                // Next puts the time of the hit into tenths and returns a negative number when
                // nothing fits. This first search reports a miss; a repeated one ends without a
                // message.
                if (FSearch.Next(series == 1 ? *FRightSeries : *FLeftSeries, tenths) < 0)
                    msgbox::show(this, FTextInformation, FTextSearchFailed,
                                 msgbox::Icon::Information);
            }
        } else {
            FSearch.index = -1;
        }
    } else if (item == MenuItemSearchAgain) {
        searched = true;
        FSearch.Next(FSearch.series == 1 ? *FRightSeries : *FLeftSeries, tenths);
    } else {
        FSearch.active = false;
        MenuItemSearch->setEnabled(FLeftSeries->Count() > 0 || FRightSeries->Count() > 0);
    }

    if (searched && FSearch.index > -1) {
        FSearch.active = true;
        // The view is centred before the column is worked out, because ColumnOf depends on the
        // visible stretch. The controls need setting only if the view really moved.
        if (FTime.CentreOn(tenths))
            applyTimeView();
        FCursorX = FTime.ColumnOf(tenths);
        // Repaints without moveCursorTo, which would skip it when the column stays the same
        // although the view beneath it has moved.
        repaintPlot();
        PaintBoxOsCzasu->update();
    }
    // A disabled action does not answer its shortcut either, so after a new search without a hit
    // F3 rests along with the menu item.
    MenuItemSearchAgain->setEnabled(FSearch.active);
    // The popup's copies follow the items' state.
    for (QAction* a : {MenuItemSearch, MenuItemSearchAgain})
        setItemState(a, a->isEnabled(), true);
}
