#pragma once

#include "charts/StandardChartView.h"
#include "charts/Twykres.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <memory>

class QAction;
class QColorDialog;
class QFrame;
class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;
class QScrollBar;
class QSlider;
class QToolButton;
class TChartPaintBox;

// The standard chart: one or two recorded runs over one time axis in
// seconds, the left run against a value axis on the left of the plot, the
// right one against one on the right. The time is zoomed in tenths of a
// second per plot column (four buttons and a track bar) and scrolled; each
// value axis is zoomed and scrolled on its own. A cursor line, dragged or
// put down by a double click, reads out the samples nearest to it under
// each axis. Each run has its colour and gap time; a dotted grid; a value
// search (Ctrl+F, again with F3).
class TFormZQD640Wykres : public QDialog {
    Q_OBJECT
public:
    explicit TFormZQD640Wykres(QWidget* owner);
    ~TFormZQD640Wykres() override;

    // --- loading, in this order ----------------------------------------------
    void ClearSeries();
    void SetSeriesName(bool left, const QString& name);
    void AddSample(bool left, int tenths, double value);
    // With no sender: the search starts afresh, and is offered when there
    // is data. The menu items and their copies search.
    void MenuItemSearchClick(QObject* sender);
    // Fixes the ranges, the time window and the scroll bars.
    void DataLoaded();

    const TWykres& LeftSeries() const { return *FLeftSeries; }
    const TWykres& RightSeries() const { return *FRightSeries; }
    const ChartTimeView& TimeView() const { return FTime; }
    const ChartSearch& Search() const { return FSearch; }
    int CursorX() const { return FCursorX; }

    // --- what the user works ---------------------------------------------------
    void ToolButtonZoomClick(QObject* sender);
    void ToolButtonOsYClick(QObject* sender);
    void MenuItemWykresKolorClick(QObject* sender);
    void MenuItemWykresCzasPrzerwyClick(QObject* sender);
    void MenuItemSiatkaClick(QObject* sender);
    // The popup's copy of a menu item, and the item of a copy.
    QAction* PopupCopyOf(QAction* item) const;

    QFrame* ToolBar = nullptr;
    QToolButton* ToolButtonPowrot = nullptr;
    QToolButton* ToolButtonOpcje = nullptr;
    QToolButton* ToolButtonCalyWykres = nullptr;
    QToolButton* ToolButtonPomniejsz = nullptr;
    QToolButton* ToolButtonPowieksz = nullptr;
    QToolButton* ToolButtonSzczegoly = nullptr;
    QToolButton* ToolButtonSzukaj = nullptr;
    QFrame* PanelTrackBar = nullptr;
    QSlider* TrackBar = nullptr;

    QFrame* PanelWykresTloGlowne = nullptr;
    QFrame* PanelOsLewaTlo = nullptr;
    QFrame* PanelOsPrawaTlo = nullptr;
    QLabel* LabelOsLewa = nullptr;
    QLabel* LabelOsPrawa = nullptr;
    QLabel* LabelOsLewaWartosci = nullptr;
    QLabel* LabelOsPrawaWartosci = nullptr;
    QFrame* PanelOsLewa = nullptr;
    QFrame* PanelOsPrawa = nullptr;
    TChartPaintBox* PaintBoxOsLewa = nullptr;
    TChartPaintBox* PaintBoxOsPrawa = nullptr;
    QScrollBar* ScrollBarOsLewa = nullptr;
    QScrollBar* ScrollBarOsPrawa = nullptr;
    QFrame* ToolBarOsLewa = nullptr;
    QFrame* ToolBarOsPrawa = nullptr;
    QToolButton* ToolButtonOsLewaPlus = nullptr;
    QToolButton* ToolButtonOsLewaMinus = nullptr;
    QToolButton* ToolButtonOsLewaDomyslnie = nullptr;
    QToolButton* ToolButtonOsPrawaPlus = nullptr;
    QToolButton* ToolButtonOsPrawaMinus = nullptr;
    QToolButton* ToolButtonOsPrawaDomyslnie = nullptr;
    QFrame* PanelWykresTlo = nullptr;
    QFrame* PanelOsCzasu = nullptr;
    TChartPaintBox* PaintBoxOsCzasu = nullptr;
    QScrollBar* ScrollBarCzas = nullptr;
    QFrame* PanelWykres = nullptr;
    TChartPaintBox* PaintBoxWykres = nullptr;

    QMenu* PopupMenu = nullptr;
    QColorDialog* ColorDialog = nullptr;
    QMenu* MenuItemOpcje = nullptr;
    QMenu* MenuItemWykresLewy = nullptr;
    QAction* MenuItemWykresLewyKolor = nullptr;
    QAction* MenuItemWykresLewyCzasPrzerwy = nullptr;
    QMenu* MenuItemWykresPrawy = nullptr;
    QAction* MenuItemWykresPrawyKolor = nullptr;
    QAction* MenuItemWykresPrawyCzasPrzerwy = nullptr;
    QAction* MenuItemSiatka = nullptr;
    QMenu* MenuItemSzukaj = nullptr;
    QAction* MenuItemSearch = nullptr;
    QAction* MenuItemSearchAgain = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    QFrame* buildStrip(bool left);
    void FormCreate();
    void CopyMenu(QMenu* parent, QMenu* source);
    void FormShow();

    void ToolButtonOpcjeMouseDown();
    void ScrollBarCzasScroll(int position);
    void ScrollBarOsScroll(bool left, int position);
    void UpdateAxisScroll(bool left);
    void applyTimeView();
    void LeftCursorText(const QString& time, const QString& value);
    void RightCursorText(const QString& time, const QString& value);
    void setReadout(QLabel* label, const TWykres& series, const QString& time,
                    const QString& value);

    void PaintBoxWykresPaint(QPainter& painter);
    void PaintBoxOsCzasuPaint(QPainter& painter);
    void PaintBoxOsPaint(bool left, QPainter& painter);
    void PaintBoxWykresMouseDown(QMouseEvent* event);
    void PaintBoxWykresMouseMove(QMouseEvent* event);
    void PaintBoxWykresDblClick(QMouseEvent* event);
    void PaintBoxOsMouseDown(bool left);
    void moveCursorTo(int x);
    void showPopup(QWidget* source, const QPoint& at);
    // A menu item's state, given to its popup copy too.
    void setItemState(QAction* item, bool enabled, bool visible);
    QObject* itemOf(QObject* sender) const;
    void repaintPlot();
    void repaintAxis(bool left);
    // The plus, minus and default buttons of a value axis.
    std::array<QToolButton*, 3> axisButtons(bool left) const;

    QString FTextLeftChart;
    QString FTextRightChart;
    QString FTextTimeAxis;
    QString FTextSearchFailed;
    QString FTextInformation;
    int FCursorX = 0;
    ChartTimeView FTime;
    ValueScroll FLeftScroll;
    ValueScroll FRightScroll;
    std::unique_ptr<TWykres> FLeftSeries;
    std::unique_ptr<TWykres> FRightSeries;
    ChartSearch FSearch;
    // The handler of each menu item, which its popup copy runs too.
    QHash<QAction*, void (TFormZQD640Wykres::*)(QObject*)> FHandlers;
    // Each menu item's popup copy, and each copy's item.
    QHash<QObject*, QAction*> FCopyOf;
    QHash<QObject*, QAction*> FItemOf;
};

// The standard chart while the run list shows it; null otherwise.
extern TFormZQD640Wykres* FormZQD640Wykres;
