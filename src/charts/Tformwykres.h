#pragma once

#include "charts/ExtendedChartPainter.h"
#include "charts/ExtendedChartView.h"
#include "charts/SeriesColor.h"
#include "charts/StandardChartView.h"
#include "charts/Tformwykresmanager.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;
class QScrollBar;
class QToolButton;
class TChartPaintBox;

// A chart window of the extended mode: one recorded run in a window of its
// own, next to the others. The time axis runs in seconds from the window's
// first sample, zoomed in powers of two and scrolled; the values are zoomed
// in levels round the data's middle and scrolled. The user drags the cursor
// line (its sample's value is read out at the top right), the value axis
// and the time axis across the plot. "Lock" joins the window to another one:
// the windows of a lock group scroll together over one time span, each with
// its own zoom, and show the group's number in their captions.
class TFormWykres : public QWidget, public WykresWindow {
    Q_OBJECT
public:
    // Called with the window's record when it is activated, and when it
    // goes.
    using TChartRecordEvent = std::function<void(void* record)>;

    // `owner` is the window that made this one (Ctrl+G brings it forward);
    // it owns and deletes this one. The four texts are kept and not used.
    // `record` is handed back through the events. `minimum` and `maximum`
    // are the run's expected range, from which the value zoom takes its
    // limits; `valueFormat` writes the read-out ("0.000").
    TFormWykres(QWidget* owner, const QString& text1, const QString& text2, const QString& text3,
                const QString& text4, void* record, int liveMode, const QString& caption,
                const QString& shortName, const QString& unit, double minimum, double maximum,
                const QString& valueFormat);
    ~TFormWykres() override;

    int Tag = 0;
    TChartRecordEvent OnChartActivate;
    TChartRecordEvent OnChartClose;
    TChartRecordEvent OnChartOther;

    // Appends a sample to the series of `id`; samples of a series come in
    // time order.
    void AddSample(int id, bool flag, qint64 time, double value);
    // Live mode: the window follows the newest data while started; forced,
    // it runs and "Start" cannot stop it. The start and data items serve a
    // live window only: with live mode off or the main window as owner they
    // are hidden and disabled.
    void SetStartStop(bool start, bool forced);
    // Reads the chart options again and shows them.
    void ApplyOptions();

    // The lock group's number, 0 when the window is not locked.
    int LockGroup() const;
    // The lock commands; with the window itself as sender they only bring
    // the menus and the caption up to date.
    void LockItemClick(QObject* sender);
    void MenuItemUnlockClick(QObject* sender);

    // --- what the manager uses -----------------------------------------------------
    qint64 FirstTime() const override { return FSeries.FirstTime(); }
    qint64 LastTime() const override { return FSeries.LastTime(); }
    bool Running() const override { return FRunning; }
    qint64 CurrentTime() const override;
    void RecalcTimeSpan() override;
    void AddLockItem(WykresWindow* other) override;
    void RemoveLockItem(WykresWindow* other) override;
    void UpdateMenus() override;
    QSize MinimumFrameSize() const override;
    QRect FrameRect() const override;
    void PlaceAt(const QRect& frame) override;

    // --- what the window shows -------------------------------------------------------
    const QString& Caption() const { return FCaption; }
    const QString& ShortName() const { return FShortName; }
    const QString& Unit() const { return FUnit; }
    const QString& AxisTitleY() const { return FAxisTitleY; }
    const QString& AxisNameX() const { return FAxisNameX; }
    void* Record() const { return FRecord; }
    // The time stamp of tenth 0 of the time axis.
    qint64 TimeOrigin() const;
    const ExtendedTimeView& TimeView() const { return FTime; }
    const ExtendedValueView& ValueView() const { return FValue; }
    const WykresSeriesStore& Series() const { return FSeries; }
    int MinPlotSize() const { return FMinPlotSize; }
    // Where the cursor line and the axes stand in the plot.
    int CursorColumn() const;
    int AxisColumn() const;
    int AxisRow() const;
    double BreakTime() const { return FBreakTime; }
    double Brightness() const { return FBrightness; }
    TColor BackgroundColor() const { return FBackground; }
    TColor AxisColor() const { return FAxisColor; }
    TColor AddLineColor() const { return FAddLineColor; }
    // The read-out of the last painting.
    const std::vector<ChartReadout>& Readout() const { return FReadout; }
    // The lock items, in the order they came, with their windows.
    std::vector<std::pair<QAction*, WykresWindow*>> LockItems() const { return FLockItems; }

    // Its three panels: the time zoom buttons and the time scroll bar under
    // the plot, a panel as wide as the tool bar beside the plot less the
    // last one, and the size grip's square.
    QFrame* StatusBar = nullptr;
    std::array<QFrame*, 3> StatusPanels{};
    QToolButton* ButtonZoomOutX = nullptr;
    QToolButton* ButtonZoomInX = nullptr;
    QScrollBar* ScrollBarX = nullptr;
    QFrame* PanelLeft = nullptr;
    QToolButton* ButtonZoomInY = nullptr;
    QToolButton* ButtonZoomOutY = nullptr;
    QScrollBar* ScrollBarY = nullptr;
    QFrame* PanelRight = nullptr;
    QFrame* PanelLegend = nullptr;
    std::array<QLabel*, 8> Labels{};
    QFrame* ToolBar = nullptr;
    QToolButton* ToolButtonOwnerForm = nullptr;
    QToolButton* ToolButtonLock = nullptr;
    QToolButton* ToolButtonStart = nullptr;
    QToolButton* ToolButtonData = nullptr;
    QWidget* PanelWykres = nullptr;
    TChartPaintBox* PaintBox = nullptr;
    QAction* MenuItemOwnerForm = nullptr;
    QMenu* MenuItemLock = nullptr;
    QAction* MenuItemUnlock = nullptr;
    QMenu* MenuItemData = nullptr;
    QAction* MenuItemSave = nullptr;
    QAction* MenuItemClear = nullptr;
    QAction* MenuItemStart = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void FormCreate();
    void FormShow();
    QString MenuText(const QAction* item) const;

    void ButtonZoomXClick(QObject* sender);
    void ButtonZoomYClick(QObject* sender);
    void ScrollBarXScroll(int position);
    void ScrollBarYScroll(int position);
    void RecalcX(bool toEnd);
    void RecalcY();
    void applyTimeScroll();
    void SetRunning(bool running);
    bool runningView() const;
    void plotResized();

    void PaintBoxPaint(QPainter& painter);
    void PaintBoxMouseDown(QMouseEvent* event);
    void PaintBoxMouseMove(QMouseEvent* event);
    void PaintBoxDblClick(QMouseEvent* event);
    void moveMarked(int x, int y);
    void repaintPlot();

    void UpdateLegend();
    void MenuItemOwnerFormClick();
    void ToolButtonOwnerFormClick();
    void MenuItemStartClick();
    void MenuItemSaveClick();
    void MenuItemClearClick();
    void ToolButtonClearClick();

    QString FStartCaption;
    QString FStopCaption;
    // The start and data items are in use (a live window).
    bool FLiveItems = false;
    QPointer<QWidget> FOwnerForm;
    std::array<QString, 4> FTexts;
    void* FRecord = nullptr;
    int FLiveMode = 0;
    QString FCaption;
    QString FShortName;
    QString FUnit;
    QString FValueFormat;
    QString FAxisTitleY;
    QString FAxisNameX;
    WykresSeriesStore FSeries;
    int FMinPlotSize = 0;
    bool FRunning = false;
    double FBreakTime = 3.0;
    int FPaintWidth = 0;
    int FPaintHeight = 0;
    ChartItem FGrabbed = ChartItem::None;
    int FAxisRowX = 0;
    int FAxisColumnY = 0;
    int FCursorColumn = 0;
    TColor FBackground = 0x000000;
    TColor FAxisColor = 0x00FFFF;
    TColor FAddLineColor = 0xFFFF00;
    double FBrightness = 1.0;
    ExtendedTimeView FTime;
    ExtendedValueView FValue;
    ValueScroll FScrollY;
    std::vector<ChartReadout> FReadout;
    std::vector<std::pair<QAction*, WykresWindow*>> FLockItems;
};
