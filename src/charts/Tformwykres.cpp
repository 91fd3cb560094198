// A chart window of the extended mode: one recorded run in a window of its own.
#include "charts/Tformwykres.h"

#include "charts/ChartWidgets.h"
#include "core/Rejestr.h"
#include "core/Tlanguage.h"
#include "core/WindowTranslation.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Client size the window opens with. FormCreate applies it after setMinimumSize, so where the
// plot's minimum needs more than 172 pixels of height, the minimum wins.
constexpr int kDesignWidth = 674;
constexpr int kDesignHeight = 172;
// A click beside the time scroll bar's thumb moves a second.
constexpr int kLargeChangeX = 10;
// Prefix of the object names that AddLockItem gives its items and that lockItemNumber reads back.
// The text is also the name of the Lock menu itself, which carries no number.
const QString kLockItemName = QStringLiteral("MenuItemLock");

// The size is fixed at once, so that FormCreate can read width() and height() of these buttons for
// the plot's minimum before a layout has run.
QToolButton* smallButton(QWidget* parent, const char* name, const QString& caption, int size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setFixedSize(size, size);
    return b;
}

QFrame* plainPanel(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// The number at the end of a lock item's name; 0 for none.
int lockItemNumber(const QAction* item) {
    const QString name = item->objectName();
    if (!name.startsWith(kLockItemName))
        return 0;
    // "MenuItemLock12" leaves "12" and gives 12. A rest that is not a number clears ok and gives
    // 0, as do zero and negative numbers.
    bool ok = false;
    const int number = name.mid(kLockItemName.size()).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// A chart window is a window of its own, named by its caption, for an
// assistive tool as for the user: as a plain widget it would be told as a
// part of some other window.
QAccessibleInterface* chartWindowAccessible(const QString& key, QObject* object) {
    // Qt asks the factory for an object's class and then for its base classes. Null for another
    // name lets Qt go on to its other factories, so ordinary widgets keep their usual interface.
    if (key != QLatin1String(TFormWykres::staticMetaObject.className()))
        return nullptr;
    auto* window = qobject_cast<QWidget*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

// Stores what identifies the run, then makes the widgets, then measures and registers them. The
// order matters: FormCreate reads the size hints of what buildWindow made, and it registers with
// the manager, which therefore has to exist before.
TFormWykres::TFormWykres(QWidget* owner, const QString& text1, const QString& text2,
                         const QString& text3, const QString& text4, void* record, int liveMode,
                         const QString& caption, const QString& shortName, const QString& unit,
                         double minimum, double maximum, const QString& valueFormat)
    // No parent: a window of its own beside its owner's, with its own entry
    // in the task bar, which its owner deletes.
    : QWidget(nullptr, Qt::Window), FOwnerForm(owner), FTexts{text1, text2, text3, text4},
      FRecord(record), FLiveMode(liveMode), FCaption(caption), FShortName(shortName), FUnit(unit),
      FValueFormat(valueFormat) {
    // A local static is initialised once, so the factory is installed with the first chart window
    // and not again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(&chartWindowAccessible);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("FormWykres"));
    // Closing deletes the window as well. OnChartClose is called from the destructor, so a holder
    // of a pointer hears of the end in the same way whether the user closed the window or its
    // owner deleted it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Short name "U" with unit "V" gives "U [V]"; without a unit the short name stands alone.
    FAxisTitleY = FShortName;
    if (!FUnit.isEmpty())
        FAxisTitleY += QStringLiteral(" [") + FUnit + QLatin1Char(']');
    FValue.SetNominal(minimum, maximum);
    if (!WykresManager)
        WykresManager = new TFormWykresManager;
    buildWindow();
    FormCreate();
}

// The window leaves the manager before the callback runs. WykresManager is tested again after the
// callback, because a callback that deletes another chart window runs this destructor for that
// one, which can delete the manager.
TFormWykres::~TFormWykres() {
    if (WykresManager)
        WykresManager->Unregister(this);
    if (OnChartClose)
        OnChartClose(FRecord);
    if (WykresManager && WykresManager->Count(0) == 0) {
        // The manager is shared by the chart windows and made by the first of them. The pointer
        // has to be cleared with it: the constructor makes a new manager only on null, and the
        // other methods test it for null.
        delete WykresManager;
        WykresManager = nullptr;
    }
}

// --- building -------------------------------------------------------------------------

void TFormWykres::buildWindow() {
    // Makes the actions and widgets, lays them out and connects them, without using data or
    // measured sizes. They are children of this window or of its panels and are deleted with it.
    MenuItemOwnerForm = new QAction(QStringLiteral("Lista"), this);
    MenuItemOwnerForm->setObjectName(QStringLiteral("MenuItemOwnerForm"));
    MenuItemOwnerForm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    MenuItemLock = new QMenu(QStringLiteral("&Lock"), this);
    MenuItemLock->setObjectName(QStringLiteral("MenuItemLock"));
    // The hint of a lock item names the other window in full.
    MenuItemLock->setToolTipsVisible(true);
    MenuItemUnlock = new QAction(QStringLiteral("Unlock"), this);
    MenuItemUnlock->setObjectName(QStringLiteral("MenuItemUnlock"));
    MenuItemUnlock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MenuItemLock->addAction(MenuItemUnlock);
    // The menu bar does not show: the shortcuts belong to the window.
    addAction(MenuItemOwnerForm);
    addAction(MenuItemUnlock);
    connect(MenuItemOwnerForm, &QAction::triggered, this, [this] { MenuItemOwnerFormClick(); });
    // The handler is given the action, not the window: with the window itself as sender it would
    // only refresh the menus and unlock nothing.
    connect(MenuItemUnlock, &QAction::triggered, this,
            [this] { MenuItemUnlockClick(MenuItemUnlock); });
    // The live items. The window does not start or stop itself: its creator
    // does (SetStartStop), and "Start" shows whether it runs.
    MenuItemData = new QMenu(QStringLiteral("&Data"), this);
    MenuItemData->setObjectName(QStringLiteral("MenuItemData"));
    MenuItemSave = new QAction(QStringLiteral("&Zapisz"), this);
    MenuItemSave->setObjectName(QStringLiteral("MenuItemSave"));
    MenuItemSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuItemClear = new QAction(QString::fromUtf8("&Wyczyść"), this);
    MenuItemClear->setObjectName(QStringLiteral("MenuItemClear"));
    MenuItemClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    MenuItemData->addAction(MenuItemSave);
    MenuItemData->addAction(MenuItemClear);
    MenuItemStart = new QAction(QStringLiteral("&Start"), this);
    MenuItemStart->setObjectName(QStringLiteral("MenuItemStart"));
    MenuItemStart->setCheckable(true);
    // These two have shortcuts and so have to belong to the window. MenuItemStart has none and is
    // reached through ToolButtonStart.
    addAction(MenuItemSave);
    addAction(MenuItemClear);
    connect(MenuItemStart, &QAction::triggered, this, [this] { MenuItemStartClick(); });
    connect(MenuItemSave, &QAction::triggered, this, [this] { MenuItemSaveClick(); });
    connect(MenuItemClear, &QAction::triggered, this, [this] { MenuItemClearClick(); });

    PanelLeft = plainPanel(this, "PanelLeft");
    PanelLeft->setFixedWidth(19);
    ButtonZoomInY = smallButton(PanelLeft, "ButtonZoomInY", QStringLiteral("+"), 19);
    ButtonZoomOutY = smallButton(PanelLeft, "ButtonZoomOutY", QStringLiteral("-"), 19);
    // The value controls stay off until there is a range to work on: ButtonZoomYClick sets the
    // buttons and RecalcY the scroll bar. FormShow starts this for a window without live mode,
    // SetRunning for one that starts or stops.
    ButtonZoomInY->setEnabled(false);
    ButtonZoomOutY->setEnabled(false);
    ScrollBarY = new QScrollBar(Qt::Vertical, PanelLeft);
    ScrollBarY->setObjectName(QStringLiteral("ScrollBarY"));
    ScrollBarY->setEnabled(false);
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(ButtonZoomInY);
    left->addWidget(ButtonZoomOutY);
    left->addWidget(ScrollBarY, 1, Qt::AlignHCenter);

    PanelWykres = new QWidget(this);
    PanelWykres->setObjectName(QStringLiteral("PanelWykres"));
    PanelWykres->setFocusPolicy(Qt::ClickFocus);
    // Without this the background colour that ApplyOptions puts in the palette would not be
    // painted.
    PanelWykres->setAutoFillBackground(true);
    PaintBox = new TChartPaintBox(PanelWykres);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    auto* plot = new QVBoxLayout(PanelWykres);
    plot->setContentsMargins(0, 0, 0, 0);
    plot->addWidget(PaintBox);

    PanelRight = plainPanel(this, "PanelRight");
    PanelLegend = plainPanel(PanelRight, "PanelLegend");
    PanelLegend->setFixedWidth(16);
    auto* legend = new QVBoxLayout(PanelLegend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(0);
    // The texts M1 to M8 are placeholders: UpdateLegend writes the series' keys over them and
    // hides the labels without a series. Its loops count on exactly eight labels.
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(QStringLiteral("M") + QString::number(i + 1), PanelLegend);
        label->setObjectName(QStringLiteral("Label") + QString::number(i + 1));
        label->setAutoFillBackground(true);
        legend->addWidget(label);
        Labels[i] = label;
    }
    legend->addStretch(1);
    PanelLegend->setVisible(false);
    ToolBar = plainPanel(PanelRight, "ToolBar");
    auto* tools = new QVBoxLayout(ToolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    ToolButtonOwnerForm = new QToolButton(ToolBar);
    ToolButtonOwnerForm->setObjectName(QStringLiteral("ToolButtonOwnerForm"));
    ToolButtonOwnerForm->setText(QStringLiteral("Lista"));
    ToolButtonLock = new QToolButton(ToolBar);
    ToolButtonLock->setObjectName(QStringLiteral("ToolButtonLock"));
    ToolButtonLock->setMenu(MenuItemLock);
    // The button has no action of its own, so a press opens the menu at once.
    ToolButtonLock->setPopupMode(QToolButton::InstantPopup);
    ToolButtonStart = new QToolButton(ToolBar);
    ToolButtonStart->setObjectName(QStringLiteral("ToolButtonStart"));
    ToolButtonData = new QToolButton(ToolBar);
    ToolButtonData->setObjectName(QStringLiteral("ToolButtonData"));
    ToolButtonData->setMenu(MenuItemData);
    // Here the button is split: its arrow opens the Data menu, while a click on the button itself
    // goes to ToolButtonClearClick.
    ToolButtonData->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {ToolButtonOwnerForm, ToolButtonLock, ToolButtonStart, ToolButtonData}) {
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    auto* right = new QHBoxLayout(PanelRight);
    right->setContentsMargins(2, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(PanelLegend);
    right->addWidget(ToolBar);
    connect(ToolButtonOwnerForm, &QToolButton::clicked, this,
            [this] { ToolButtonOwnerFormClick(); });
    // Triggering the action also turns its check mark, which MenuItemStartClick then sets back to
    // FRunning.
    connect(ToolButtonStart, &QToolButton::clicked, MenuItemStart, &QAction::trigger);
    connect(ToolButtonData, &QToolButton::clicked, this, [this] { ToolButtonClearClick(); });

    StatusBar = plainPanel(this, "StatusBar");
    for (int i = 0; i < 3; ++i) {
        QFrame* panel = plainPanel(StatusBar, "");
        panel->setObjectName(QStringLiteral("StatusBarPanel") + QString::number(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i] = panel;
    }
    ButtonZoomOutX = smallButton(StatusPanels[0], "ButtonZoomOutX", QStringLiteral("-"), 17);
    ButtonZoomInX = smallButton(StatusPanels[0], "ButtonZoomInX", QStringLiteral("+"), 17);
    ScrollBarX = new QScrollBar(Qt::Horizontal, StatusPanels[0]);
    ScrollBarX->setObjectName(QStringLiteral("ScrollBarX"));
    ScrollBarX->setEnabled(false);
    ScrollBarX->setSingleStep(1);
    // The buttons at 1 and 18, the scroll bar from 38 to a pixel before
    // the panel's end: the panel's frame is the first pixel.
    auto* zoom = new QHBoxLayout(StatusPanels[0]);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->setSpacing(0);
    zoom->addWidget(ButtonZoomOutX);
    zoom->addWidget(ButtonZoomInX);
    zoom->addSpacing(3);
    zoom->addWidget(ScrollBarX, 1);
    auto* grip = new QVBoxLayout(StatusPanels[2]);
    grip->setContentsMargins(0, 0, 0, 0);
    // The grip sits in the last panel, which FormCreate makes as wide as the status bar is high.
    grip->addWidget(new QSizeGrip(StatusPanels[2]), 0, Qt::AlignRight | Qt::AlignBottom);
    // The first panel takes what the other two leave: it ends where the
    // tool bar beside the plot begins.
    auto* status = new QHBoxLayout(StatusBar);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    status->addWidget(StatusPanels[0], 1);
    status->addWidget(StatusPanels[1]);
    status->addWidget(StatusPanels[2]);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(PanelLeft);
    middle->addWidget(PanelWykres, 1);
    middle->addWidget(PanelRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar);

    // The plot widget holds no chart logic: it hands its events to the window through these
    // callbacks, and the window keeps the state they work on.
    PaintBox->OnPaint = [this](QPainter& p) { PaintBoxPaint(p); };
    PaintBox->OnMouseDown = [this](QMouseEvent* e) { PaintBoxMouseDown(e); };
    // A release where no move came before it still puts the item there.
    PaintBox->OnMouseUp = [this](QMouseEvent* e) { PaintBoxMouseDown(e); };
    PaintBox->OnMouseMove = [this](QMouseEvent* e) { PaintBoxMouseMove(e); };
    PaintBox->OnDblClick = [this](QMouseEvent* e) { PaintBoxDblClick(e); };
    PaintBox->OnResize = [this] { plotResized(); };
    for (QToolButton* b : {ButtonZoomInX, ButtonZoomOutX})
        connect(b, &QToolButton::clicked, this, [this, b] { ButtonZoomXClick(b); });
    for (QToolButton* b : {ButtonZoomInY, ButtonZoomOutY})
        connect(b, &QToolButton::clicked, this, [this, b] { ButtonZoomYClick(b); });
    // valueChanged also fires for changes made by code, so the methods that adjust either bar
    // block its signals while they do. What arrives here is then a move by the user.
    connect(ScrollBarX, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollBarXScroll(position); });
    // Qt emits actionTriggered after it has worked out the new slider position but before it takes
    // it as the value. Setting the position here replaces the page step: from value 200 a click
    // beside the thumb goes to 210 or 190, whatever pageStep() is. The page step still sets the
    // thumb's length.
    connect(ScrollBarX, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd)
            ScrollBarX->setSliderPosition(ScrollBarX->value() + kLargeChangeX);
        else if (action == QAbstractSlider::SliderPageStepSub)
            ScrollBarX->setSliderPosition(ScrollBarX->value() - kLargeChangeX);
    });
    connect(ScrollBarY, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollBarYScroll(position); });
}

// Makes a tool button's text from a menu item. "&Zapisz" with Ctrl+S becomes "Zapisz [Ctrl+S]",
// the ampersand dropped; an item without a shortcut keeps its text, ampersand included.
QString TFormWykres::MenuText(const QAction* item) const {
    if (item->shortcut().isEmpty())
        return item->text();
    return QString(item->text()).remove(QLatin1Char('&')) + QStringLiteral(" [") +
           item->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(']');
}

// The second half of construction. The texts are set before anything is measured, since the widths
// and the plot's minimum come from the size hints of the buttons that hold them.
void TFormWykres::FormCreate() {
    TranslateWindow(this);
    ToolButtonLock->setText(MenuItemLock->title());
    // The main window charts stored documents only: a window it makes has
    // no live data to start, save or clear. The main window is known by its
    // class, as the charts sit below it.
    FLiveItems = FLiveMode != 0 && !(FOwnerForm && FOwnerForm->inherits("TFormZQD640"));
    if (FLiveItems) {
        // Taken after TranslateWindow, so that SetStartStop switches between the texts in use and
        // not those buildWindow put there.
        FStartCaption = MenuItemStart->text();
        FStopCaption = L->Text(QStringLiteral("MenuItemStop"), QStringLiteral("&Stop"));
        ToolButtonStart->setText(MenuText(MenuItemStart));
        ToolButtonData->setText(MenuText(MenuItemData->menuAction()));
    } else {
        for (QAction* item :
             {MenuItemStart, MenuItemData->menuAction(), MenuItemSave, MenuItemClear}) {
            item->setVisible(false);
            item->setEnabled(false);
        }
        for (QToolButton* button : {ToolButtonStart, ToolButtonData}) {
            button->setVisible(false);
            button->setEnabled(false);
        }
    }
    ToolButtonOwnerForm->setText(MenuText(MenuItemOwnerForm));
    FAxisNameX = L->Text(QStringLiteral("NameX"), QStringLiteral("czas [s]"));
    setWindowTitle(FCaption);
    ApplyOptions();

    // The sizes below are those the style gives once the window is polished.
    ensurePolished();
    const int rightWidth = PanelRight->sizeHint().width();
    // The right panel and the status bar get fixed sizes, so that resizing the window changes only
    // the plot and the parts beside it that stretch.
    PanelRight->setFixedWidth(rightWidth);
    const int bar = StatusBar->sizeHint().height();
    StatusBar->setFixedHeight(bar);
    StatusPanels[2]->setFixedWidth(bar);
    // The last two panels together are as wide as the right panel: with a right panel of 80 and a
    // bar height of 20 they get 60 and 20. The limit at 0 covers a right panel narrower than the
    // bar is high.
    StatusPanels[1]->setFixedWidth(std::max(0, rightWidth - bar));
    // The time axis lies along the bottom and the value axis along the left
    // edge until the user drags them.
    FAxisRowX = INT_MAX;
    FAxisColumnY = 0;

    // The plot is never smaller than what its scroll bars and the tool bar
    // beside it need.
    const int barY = ScrollBarY->sizeHint().width();
    const int barX = ScrollBarX->sizeHint().height();
    const int buttons = ButtonZoomInY->height() + ButtonZoomOutY->height();
    // The largest of three needs, used for both directions. With scroll bars 16 thick the left
    // column needs 19 + 19 + 64 = 102 and the bottom row 17 + 17 + 4 + 64 = 102; a tool bar 120
    // high then makes the minimum 120. RecalcTimeSpan also hands this value to SetSpan.
    FMinPlotSize = std::max({buttons + 4 * barY,
                             ButtonZoomOutX->width() + ButtonZoomInX->width() + 4 + 4 * barX,
                             ToolBar->sizeHint().height()});
    PaintBox->setMinimumSize(FMinPlotSize, FMinPlotSize);
    // The layout caches its minimum; it is dropped here so that minimumSize() takes in the sizes
    // just fixed.
    layout()->invalidate();
    setMinimumSize(layout()->minimumSize());
    resize(kDesignWidth, kDesignHeight);

    // A null sender zooms nothing and only brings the buttons in line with FTime.
    ButtonZoomXClick(nullptr);
    // Registered last, when the Lock menu and the minimum size are ready: AddLockItem and
    // MinimumFrameSize depend on them.
    WykresManager->Register(this);
}

void TFormWykres::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TFormWykres::FormShow() {
    // Runs at each showing, not only the first. In live mode the value zoom is left to SetRunning,
    // which works it out when the run starts or stops.
    UpdateMenus();
    if (!FLiveMode)
        ButtonZoomYClick(nullptr);
}

void TFormWykres::closeEvent(QCloseEvent* event) {
    // The window goes (WA_DeleteOnClose): out of its group first.
    if (LockGroup() != 0)
        MenuItemUnlockClick(nullptr);
    event->accept();
}

void TFormWykres::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes when the window loses activation as well as when it gains it;
    // isActiveWindow() lets only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnChartActivate)
        OnChartActivate(FRecord);
}

// --- data and options -------------------------------------------------------------------

void TFormWykres::AddSample(int id, bool flag, qint64 time, double value) {
    // Read before Add, as afterwards the series are no longer empty and the first sample could not
    // be told from later ones.
    const bool first = FSeries.Empty();
    if (FSeries.Add(id, flag, time, value))
        UpdateLegend();
    FValue.SetData(FSeries.DataMin(), FSeries.DataMax());
    // This also lays out the time axis, widens the lock group if there is one, and asks for the
    // repaint, so nothing more is needed to show the sample.
    RecalcTimeSpan();
    // The first sample gives a live window data to save and clear.
    if (first && FLiveItems)
        UpdateMenus();
}

void TFormWykres::ApplyOptions() {
    // The settings are copied into members, and painting reads only those. Changed options
    // therefore show in an open window only after this method is called again.
    TGraphSettings settings;
    ReadGraphSettings(settings);
    FBreakTime = settings.DeltaTime;
    FBrightness = settings.Brightness;
    FBackground = settings.BackgroundColor;
    FAxisColor = settings.AxisColor;
    FAddLineColor = settings.AddLineColor;
    const QColor background = ColorOfTColor(FBackground);
    for (QWidget* w : {static_cast<QWidget*>(PanelWykres), static_cast<QWidget*>(PanelLegend)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, background);
        w->setPalette(palette);
    }
    for (QLabel* label : Labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, background);
        label->setPalette(palette);
    }
    UpdateLegend();
    // A window not yet shown needs no request: showing it paints it with the new values.
    if (isVisible())
        repaintPlot();
}

void TFormWykres::UpdateLegend() {
    int shown = 0;
    for (int i = 7; i >= 0; --i) {
        QLabel* label = Labels[i];
        const bool exists = i < FSeries.Count();
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setVisible(exists);
        if (exists)
            label->setText(FSeries.At(i).key);
    }
    for (int i = 0; i < 8; ++i)
        shown += i < FSeries.Count() ? 1 : 0;
    // A series' colour depends on how many are shown as well as on its place, so the labels
    // already there are coloured again when a series joins. The count stops at eight, the number
    // of labels.
    for (int j = 0; j < shown; ++j) {
        QPalette palette = Labels[j]->palette();
        palette.setColor(QPalette::WindowText, ColorOfTColor(SeriesColor(j, shown, FBrightness)));
        Labels[j]->setPalette(palette);
    }
    // With a single series there is nothing to tell apart, so the legend appears from the second
    // one on.
    PanelLegend->setVisible(shown >= 2);
}

void TFormWykres::SetStartStop(bool start, bool forced) {
    // A forced run counts as running even when `start` is false, but the user gets no control over
    // it: the Start item shows the stop caption and is disabled below.
    const bool running = start || forced;
    const QString& caption = running ? FStopCaption : FStartCaption;
    if (MenuItemStart->text() != caption) {
        MenuItemStart->setText(caption);
        ToolButtonStart->setText(MenuText(MenuItemStart));
    }
    if (running != FRunning)
        SetRunning(running);
    // Needed although SetRunning sets the mark too: that call is skipped when the state is
    // unchanged, while the mark may still have been turned.
    if (MenuItemStart->isChecked() != running)
        MenuItemStart->setChecked(running);
    // Hidden items stay disabled, so that no shortcut reaches them.
    const bool enabled = FLiveItems && !forced;
    if (MenuItemStart->isEnabled() != enabled)
        MenuItemStart->setEnabled(enabled);
    if (ToolButtonStart->isEnabled() != enabled)
        ToolButtonStart->setEnabled(enabled);
    // Comes last because UpdateMenus reads the check mark of MenuItemStart to decide whether the
    // data can be saved or cleared.
    UpdateMenus();
}

void TFormWykres::SetRunning(bool running) {
    if (running == FRunning)
        return;
    // Set before the recalculations, which ask runningView() and would otherwise lay the window
    // out for the old state.
    FRunning = running;
    RecalcX(true);
    ButtonZoomXClick(nullptr);
    // Called directly because ButtonZoomYClick lays the scroll bar out only when the zoom reports
    // a change, whereas a start or stop switches the bar off or on in either case.
    RecalcY();
    ButtonZoomYClick(nullptr);
    if (MenuItemStart->isChecked() != running)
        MenuItemStart->setChecked(running);
}

void TFormWykres::MenuItemStartClick() {
    // A click turns a checkable item's mark: the mark shows whether the
    // window runs, which only its creator changes.
    if (MenuItemStart->isChecked() != FRunning)
        MenuItemStart->setChecked(FRunning);
    UpdateMenus();
}

void TFormWykres::MenuItemSaveClick() {
    // Live data are saved by the window that records them.
}

void TFormWykres::MenuItemClearClick() {
    // Live data are cleared by the window that records them.
}

void TFormWykres::ToolButtonClearClick() {
    // Queued, so that the action runs from the event loop once the button has finished handling
    // its click.
    QMetaObject::invokeMethod(MenuItemClear, &QAction::trigger, Qt::QueuedConnection);
}

// --- time -----------------------------------------------------------------------------

int TFormWykres::LockGroup() const {
    // 0 means that the window is in no group, and is also the answer without a manager. A group
    // other than 0 therefore implies that WykresManager can be used, which the callers rely on.
    return WykresManager ? WykresManager->GroupOf(this) : 0;
}

qint64 TFormWykres::TimeOrigin() const {
    const int group = LockGroup();
    // The values a group keeps are read by number: 0 is the time it stands at, 1 its first time
    // and 2 its last. Positions in FTime are tenths counted from this origin, so the same position
    // means another time once the window joins or leaves a group.
    return group != 0 ? WykresManager->GroupValue(group, 1) : FSeries.FirstTime();
}

qint64 TFormWykres::CurrentTime() const {
    return TenthsToDateTime(TimeOrigin(), FTime.Position());
}

bool TFormWykres::runningView() const {
    // A window that is not running itself is treated as running while the manager reports so for
    // its group. The value scroll bar is then off, and a resize alone does not lay the axes out
    // again.
    return FRunning || (WykresManager && WykresManager->GroupRunning(this));
}

void TFormWykres::RecalcTimeSpan() {
    qint64 first = FSeries.FirstTime();
    qint64 last = FSeries.LastTime();
    if (const int group = LockGroup(); group != 0) {
        // The window's own span goes in first and the group's limits are read back after it, since
        // they can reach further than this run. With a run of 30 s in a group of 60 s the span set
        // below is 600 tenths.
        WykresManager->WidenGroup(this, first, last);
        first = WykresManager->GroupValue(group, 1);
        last = WykresManager->GroupValue(group, 2);
    }
    FTime.SetSpan(DateTimeToTenths(last - first), FMinPlotSize);
    // The span has to be set before the layout, and the zoom buttons are refreshed after it, so
    // that they show the limits that hold for the new span.
    RecalcX(false);
    ButtonZoomXClick(nullptr);
    if (isVisible())
        repaintPlot();
}

void TFormWykres::RecalcX(bool toEnd) {
    // In a group `toEnd` has no effect: the place comes from the group's position. Only a window
    // on its own chooses between going to the end and keeping its place.
    const int group = LockGroup();
    const bool running = runningView();
    if (group != 0) {
        // The group keeps times, the view tenths from the origin: a group standing 12 s after its
        // first time gives position 120.
        const quint32 position = DateTimeToTenths(WykresManager->GroupValue(group, 0) -
                                                  WykresManager->GroupValue(group, 1));
        FTime.Layout(PaintBox->width(), ExtendedTimeView::Place::Group, running, position);
        // While running, the start that Layout settled on is passed back as the group's position.
        // Otherwise the layout only follows the group and leaves its position alone.
        if (running)
            WykresManager->SetGroupPosition(this,
                                            TenthsToDateTime(TimeOrigin(), FTime.StartTenths()));
    } else {
        FTime.Layout(PaintBox->width(),
                     toEnd ? ExtendedTimeView::Place::End : ExtendedTimeView::Place::Keep, running);
    }
    applyTimeScroll();
}

void TFormWykres::applyTimeScroll() {
    // Without the block each change below would come back through ScrollBarXScroll, which
    // repaints, takes the focus and sets the group's position. The range is set before the value
    // because setValue() holds the value within the range of that moment.
    const QSignalBlocker block(ScrollBarX);
    const int maximum = FTime.ScrollMaximum();
    if (ScrollBarX->maximum() != maximum || ScrollBarX->minimum() != 0)
        ScrollBarX->setRange(0, maximum);
    if (ScrollBarX->pageStep() != FTime.PageStep())
        ScrollBarX->setPageStep(FTime.PageStep());
    if (ScrollBarX->value() != FTime.Position())
        ScrollBarX->setValue(FTime.Position());
    if (ScrollBarX->isEnabled() != FTime.ScrollEnabled())
        ScrollBarX->setEnabled(FTime.ScrollEnabled());
}

void TFormWykres::ButtonZoomXClick(QObject* sender) {
    // A refused zoom step ends the call with nothing changed. With a null sender neither test
    // applies and only the buttons' states are refreshed, which is how RecalcTimeSpan, SetRunning
    // and FormCreate use the method.
    if (sender == ButtonZoomInX && !FTime.ZoomIn())
        return;
    if (sender == ButtonZoomOutX && !FTime.ZoomOut())
        return;
    if (ButtonZoomInX->isEnabled() != FTime.ZoomInEnabled())
        ButtonZoomInX->setEnabled(FTime.ZoomInEnabled());
    if (ButtonZoomOutX->isEnabled() != FTime.ZoomOutEnabled())
        ButtonZoomOutX->setEnabled(FTime.ZoomOutEnabled());
    // Only a real click lays out and repaints; callers passing null see to that themselves.
    if (sender) {
        RecalcX(false);
        repaintPlot();
    }
}

void TFormWykres::ScrollBarXScroll(int position) {
    if (FTime.ScrollTo(position))
        repaintPlot();
    // The view can settle on a position other than the one asked for. The thumb is then put where
    // the view stands, with signals blocked so that this method is not entered again.
    if (ScrollBarX->value() != FTime.Position()) {
        const QSignalBlocker block(ScrollBarX);
        ScrollBarX->setValue(FTime.Position());
    }
    // Gives the keyboard focus back to the plot after the bar was used.
    PanelWykres->setFocus();
    if (LockGroup() != 0)
        WykresManager->SetGroupPosition(this, TenthsToDateTime(TimeOrigin(), FTime.StartTenths()));
}

// --- values -----------------------------------------------------------------------------

void TFormWykres::ButtonZoomYClick(QObject* sender) {
    // For a sender that is neither button the key stays None: the call then asks FValue to adjust
    // to the running or still state without a zoom step.
    ExtendedValueView::Key key = ExtendedValueView::Key::None;
    if (sender == ButtonZoomInY)
        key = ExtendedValueView::Key::In;
    else if (sender == ButtonZoomOutY)
        key = ExtendedValueView::Key::Out;
    const bool changed = FValue.Zoom(key, runningView());
    if (ButtonZoomInY->isEnabled() != FValue.ZoomInEnabled())
        ButtonZoomInY->setEnabled(FValue.ZoomInEnabled());
    if (ButtonZoomOutY->isEnabled() != FValue.ZoomOutEnabled())
        ButtonZoomOutY->setEnabled(FValue.ZoomOutEnabled());
    if (changed) {
        RecalcY();
        repaintPlot();
    }
}

void TFormWykres::RecalcY() {
    // Starts from an empty layout, which a running view keeps: its bar is then disabled with the
    // range 0 to 0. Otherwise the bar is laid out for the plot's present height, so a change of
    // height calls for this method again.
    FScrollY = ValueScroll();
    if (!runningView())
        FScrollY = LayoutValueScroll(FValue.Low(), FValue.High(), FValue.DataMin(),
                                     FValue.DataMax(), PaintBox->height());
    const QSignalBlocker block(ScrollBarY);
    // The range goes first, as setValue() would cut a larger position down to the old maximum.
    const int maximum = FScrollY.enabled ? FScrollY.maximum : 0;
    if (ScrollBarY->maximum() != maximum || ScrollBarY->minimum() != 0)
        ScrollBarY->setRange(0, maximum);
    if (ScrollBarY->value() != FScrollY.position)
        ScrollBarY->setValue(FScrollY.position);
    // An empty layout has a page of 0; the bar is given at least 1.
    const int page = std::max(1, FScrollY.page);
    if (ScrollBarY->pageStep() != page)
        ScrollBarY->setPageStep(page);
    if (ScrollBarY->isEnabled() != FScrollY.enabled)
        ScrollBarY->setEnabled(FScrollY.enabled);
}

void TFormWykres::ScrollBarYScroll(int position) {
    // FScrollY is the layout RecalcY made last, and positions have a meaning only in relation to
    // it. With a top of 50 and a step of -0.5, position 10 stands for a top of 45. An empty layout
    // has a step of 0 and is left out.
    if (FScrollY.enabled) {
        const double high = ValueScrollTop(FScrollY, position);
        if (high != FValue.High()) {
            FValue.ScrollTo(high);
            repaintPlot();
        }
    }
    PanelWykres->setFocus();
}

// --- painting and the mouse ----------------------------------------------------------------

void TFormWykres::repaintPlot() {
    // update() only asks for a repaint, and Qt merges requests made before the next paint, so
    // several calls while handling one event cost one painting.
    PaintBox->update();
}

void TFormWykres::plotResized() {
    // Called from the resize callback and at the start of each painting; whichever comes first
    // does the work and the other finds the sizes equal. In a running view the layout is left out,
    // but the sizes are still stored, because the painting uses them as its frame.
    const int width = PaintBox->width();
    const int height = PaintBox->height();
    if (width != FPaintWidth) {
        if (!runningView())
            RecalcX(false);
        FPaintWidth = width;
    }
    if (height != FPaintHeight) {
        if (!runningView())
            RecalcY();
        FPaintHeight = height;
    }
}

void TFormWykres::PaintBoxPaint(QPainter& painter) {
    // Has to come before the frame is filled: it can change the time window, the value scroll bar
    // and the sizes that are read below.
    plotResized();
    ExtendedChartFrame frame;
    frame.size = QSize(FPaintWidth, FPaintHeight);
    frame.origin = TimeOrigin();
    frame.startTenths = FTime.StartTenths();
    frame.endTenths = FTime.EndTenths();
    frame.zoom = static_cast<int>(FTime.Zoom());
    frame.low = FValue.Low();
    frame.high = FValue.High();
    frame.cursorColumn = FCursorColumn;
    frame.axisColumn = FAxisColumnY;
    frame.axisRow = FAxisRowX;
    frame.breakSeconds = FBreakTime;
    frame.brightness = FBrightness;
    frame.background = ColorOfTColor(FBackground);
    frame.axis = ColorOfTColor(FAxisColor);
    frame.addLine = ColorOfTColor(FAddLineColor);
    frame.pixelsPerInch = PaintBox->logicalDpiX();
    frame.axisNameX = FAxisNameX;
    frame.axisTitleY = FAxisTitleY;
    frame.valueFormat = FValueFormat;
    // The readout is a result of the painting, so after a change FReadout stays as it was until
    // the next paint.
    FReadout = PaintExtendedChart(painter, frame, FSeries);
}

void TFormWykres::moveMarked(int x, int y) {
    // A drag can leave the plot: at a width of 400, x = 450 becomes 399. The inner max keeps the
    // upper bound at 0 for an empty plot, since std::clamp must not be given an upper bound below
    // the lower one.
    x = std::clamp(x, 0, std::max(PaintBox->width() - 1, 0));
    y = std::clamp(y, 0, std::max(PaintBox->height() - 1, 0));
    // An item dragged starts from where it is painted.
    FCursorColumn = CursorColumn();
    FAxisColumnY = AxisColumn();
    FAxisRowX = AxisRow();
    // Points to the stored place of the item held, so that one comparison and one assignment serve
    // all three. The time axis moves up and down and takes y, the other two take x.
    int* position = nullptr;
    int to = x;
    switch (FGrabbed) {
    case ChartItem::Cursor:
        position = &FCursorColumn;
        break;
    case ChartItem::ValueAxis:
        position = &FAxisColumnY;
        break;
    case ChartItem::TimeAxis:
        position = &FAxisRowX;
        to = y;
        break;
    case ChartItem::None:
        return;
    }
    if (*position == to)
        return;
    *position = to;
    repaintPlot();
}

void TFormWykres::PaintBoxMouseMove(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // While the left button is down the item chosen before stays held. Looking again at each move
    // would let a quick drag lose it or pick up another item it passes.
    if (event->buttons() & Qt::LeftButton) {
        moveMarked(at.x(), at.y());
        return;
    }
    // Tested against the clamped places, since the stored ones can lie outside the plot, as the
    // time axis does at first.
    FGrabbed = ChartItemAt(FGrabbed, at.x(), at.y(), CursorColumn(), AxisColumn(), AxisRow());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (FGrabbed == ChartItem::Cursor || FGrabbed == ChartItem::ValueAxis)
        shape = Qt::SplitHCursor;
    else if (FGrabbed == ChartItem::TimeAxis)
        shape = Qt::SplitVCursor;
    if (PaintBox->cursor().shape() != shape)
        PaintBox->setCursor(shape);
}

void TFormWykres::PaintBoxMouseDown(QMouseEvent* event) {
    // A shape other than the arrow is the sign that an item is held; PaintBoxMouseMove and
    // PaintBoxDblClick set it. The test serves a release too, for which button() names the button
    // let go.
    if (event->button() == Qt::LeftButton && PaintBox->cursor().shape() != Qt::ArrowCursor) {
        const QPoint at = event->position().toPoint();
        moveMarked(at.x(), at.y());
    }
}

void TFormWykres::PaintBoxDblClick(QMouseEvent* event) {
    // Takes hold of the cursor line wherever it stands and brings it to the point. The shape is
    // set with it, so that the release that follows passes the test in PaintBoxMouseDown.
    FGrabbed = ChartItem::Cursor;
    PaintBox->setCursor(Qt::SplitHCursor);
    const QPoint at = event->position().toPoint();
    moveMarked(at.x(), at.y());
}

// --- lock groups --------------------------------------------------------------------------

void TFormWykres::AddLockItem(WykresWindow* other) {
    const auto* window = dynamic_cast<const TFormWykres*>(other);
    if (!other || other == this)
        return;
    int number = 1;
    // Counts on from the last item and not from the number of items: after 1, 2, 3 with 2 removed
    // the next is 4, so no number is given twice among the items present.
    if (!FLockItems.empty())
        number = lockItemNumber(FLockItems.back().first) + 1;
    QString caption;
    QString hint;
    // The cast gives null for a window of another kind, whose item then gets neither caption nor
    // hint but can still be locked to.
    if (window) {
        caption = window->ShortName();
        if (!window->Unit().isEmpty())
            caption += QStringLiteral(" [") + window->Unit() + QLatin1Char(']');
        hint = window->Caption();
    }
    auto* item = new QAction(caption, this);
    item->setObjectName(kLockItemName + QString::number(number));
    item->setToolTip(hint);
    connect(item, &QAction::triggered, this, [this, item] { LockItemClick(item); });
    MenuItemLock->addAction(item);
    FLockItems.emplace_back(item, other);
    UpdateMenus();
}

void TFormWykres::RemoveLockItem(WykresWindow* other) {
    const auto at = std::find_if(FLockItems.begin(), FLockItems.end(),
                                 [other](const auto& item) { return item.second == other; });
    if (at == FLockItems.end())
        return;
    // The action is copied out first because erase() makes the iterator invalid. `other` is only
    // compared here and not used as an object.
    QAction* item = at->first;
    FLockItems.erase(at);
    MenuItemLock->removeAction(item);
    delete item;
    UpdateMenus();
}

void TFormWykres::UpdateMenus() {
    if (FLiveItems) {
        // Data can be saved or cleared only when there are samples and the run is stopped, as told
        // by the check mark.
        const bool data = !FSeries.Empty() && !MenuItemStart->isChecked();
        if (ToolButtonData->isEnabled() != data)
            ToolButtonData->setEnabled(data);
        for (QAction* item : {MenuItemData->menuAction(), MenuItemSave, MenuItemClear}) {
            if (item->isEnabled() != data)
                item->setEnabled(data);
        }
    }
    const int group = LockGroup();
    bool counted = false;
    if (WykresManager && WykresManager->Count(group) >= 1) {
        counted = !FLockItems.empty();
        if (MenuItemUnlock->isEnabled() != (group != 0))
            MenuItemUnlock->setEnabled(group != 0);
        // Outside a group the other windows are offered and Unlock is off. Inside one they are
        // hidden and disabled and Unlock is on, so a window has to leave its group before it can
        // choose another partner.
        for (const auto& [item, other] : FLockItems) {
            item->setEnabled(group == 0);
            item->setVisible(group == 0);
        }
    }
    // The menu and its button work only when there is at least one lock item; `counted` stays
    // false if the test above was not met.
    if (MenuItemLock->menuAction()->isEnabled() != counted)
        MenuItemLock->menuAction()->setEnabled(counted);
    if (ToolButtonLock->isEnabled() != counted)
        ToolButtonLock->setEnabled(counted);
    // A window in group 2 with the caption "Run" is titled "Run [2]". The title is built from
    // FCaption each time, so the number does not pile up and goes away on unlocking.
    QString caption = FCaption;
    if (group != 0)
        caption += QStringLiteral(" [") + QString::number(group) + QLatin1Char(']');
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void TFormWykres::LockItemClick(QObject* sender) {
    // The window itself as sender asks only for a refresh of the menus. Any other sender is looked
    // up among the lock items, and one that is no longer in the list does nothing.
    if (sender == this) {
        UpdateMenus();
        return;
    }
    const auto at = std::find_if(FLockItems.begin(), FLockItems.end(),
                                 [sender](const auto& item) { return item.first == sender; });
    if (WykresManager && at != FLockItems.end())
        WykresManager->Lock(this, at->second);
}

void TFormWykres::MenuItemUnlockClick(QObject* sender) {
    if (sender == this) {
        UpdateMenus();
        return;
    }
    // Reached for the menu item and also for the null sender that closeEvent passes.
    if (WykresManager)
        WykresManager->Unlock(this);
}

// --- placing and the owner ----------------------------------------------------------------

QSize TFormWykres::MinimumFrameSize() const {
    // The platform tells the frame's size only once the window exists;
    // placing without it would put the frame past the screen's edge.
    (void)winId();
    // The difference between the outer and the inner size is what the frame adds: 216 x 239 around
    // 200 x 200 gives 16 x 39, which is added to the minimum.
    const QSize frame = frameGeometry().size() - geometry().size();
    return minimumSize() + frame;
}

QRect TFormWykres::FrameRect() const {
    return frameGeometry();
}

void TFormWykres::PlaceAt(const QRect& frame) {
    if (!WindowsCanBePlaced())
        return;
    (void)winId();
    // resize() takes the size without the frame, while move() places the frame's corner, so only
    // the size is corrected: a frame of 816 x 639 with margins of 16 x 39 gives a window of 800 x
    // 600.
    const QSize margins = frameGeometry().size() - geometry().size();
    resize(frame.size() - margins);
    move(frame.topLeft());
}

void TFormWykres::MenuItemOwnerFormClick() {
    if (!FOwnerForm)
        return;
    // Raising brings the owner's window to the front and activating gives it the keyboard; neither
    // call does both.
    FOwnerForm->raise();
    FOwnerForm->activateWindow();
}

void TFormWykres::ToolButtonOwnerFormClick() {
    // Queued for the same reason as in ToolButtonClearClick: the owner's window is activated after
    // the button is done with its click.
    QMetaObject::invokeMethod(MenuItemOwnerForm, &QAction::trigger, Qt::QueuedConnection);
}

// --- where the items stand ------------------------------------------------------------------

int TFormWykres::CursorColumn() const {
    // Clamped when read, with the stored column left alone: a cursor at 500 shows at 399 in a plot
    // 400 wide and is back at 500 once the plot is 600 wide, unless moveMarked stored the clamped
    // place in between. AxisColumn and AxisRow work the same way.
    return std::clamp(FCursorColumn, 0, std::max(PaintBox->width() - 1, 0));
}

int TFormWykres::AxisColumn() const {
    return std::clamp(FAxisColumnY, 0, std::max(PaintBox->width() - 1, 0));
}

int TFormWykres::AxisRow() const {
    return std::clamp(FAxisRowX, 0, std::max(PaintBox->height() - 1, 0));
}
