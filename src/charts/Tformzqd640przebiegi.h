#pragma once

#include "charts/RunChecks.h"
#include "charts/RunModel.h"
#include "platform/WindowRelease.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class MeasurementDocument;
class QAction;
class QFrame;
class QMenu;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormWykres;
class TFormZQD640Wykres;

// The list of a document's recorded runs, with a check box per run. The
// chart command lists the runs that can be charted: in the standard mode
// "Wykres" shows the two runs ticked last in the standard chart, the older
// on the left; in the extended mode every ticked run gets a chart window of
// its own, and the button drops down the chart menu. The text export uses
// the list as a picker of runs: every run listed and ticked, "OK" ends it
// with the result 1, "Anuluj" with 2.
class TFormZQD640Przebiegi : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { ResultOk = 1, ResultCancel = 2 };

    // Lists the document's runs at once; the window is not shown. The
    // document is borrowed and must outlive the window.
    TFormZQD640Przebiegi(QWidget* owner, const MeasurementDocument* document,
                         const QString& keyCount, const QString& keyData, const QString& keyType,
                         const QString& keyDescription, const QString& keyShortName,
                         const QString& keyUnit, const QString& keyAddress,
                         const QString& keyDataMin, const QString& keyDataMax, bool chartMode);
    ~TFormZQD640Przebiegi() override;

    int RunCount() const;
    // The run number of a ticked item; -1 when it is not ticked (or there
    // is no such item).
    int CheckedRunId(int index) const;

    // Shows the window modally and returns its modal result.
    int ShowModal();

    bool chartMode() const { return FChartMode; }
    const RunChecks& checks() const { return *FChecks; }
    const TPrzebiegInfo* runInfo(int index) const;

    void ToolButtonOKClick();
    // The picker: cancel. The chart list: the chart command.
    void ToolButtonAnulujClick();
    void ToolButtonZamienClick();
    void ToolButtonWszystkoClick();

    // The extended mode. With no sender (the "Wykres" button) every ticked
    // run's window opens; with a sender (the menu item, Ctrl+G) the selected
    // run's.
    void MenuItemGraphClick(QObject* sender);
    void MenuItemGraphOptionClick();
    void MenuItemGraphReplaceingClick();
    void MenuItemGraphCloseAllClick();
    // Opens (once) and brings forward the chart window of a list item's run.
    void OpenExtendedChart(int index);
    // What the chart windows report with their run records.
    void ChartWindowActivated(void* record);
    void ChartWindowClosed(void* record);
    // The chart window of a list item's run while one is open.
    TFormWykres* chartWindow(int index) const;

    QFrame* ToolBar = nullptr;
    QToolButton* ToolButtonOK = nullptr;
    QToolButton* ToolButtonAnuluj = nullptr;
    QFrame* PanelRadioButtons = nullptr;
    QRadioButton* RadioButtonFormZQD640Wykres = nullptr;
    QRadioButton* RadioButtonFormWykres = nullptr;
    QFrame* PanelSeparator = nullptr;
    QToolButton* ToolButtonZamien = nullptr;
    QToolButton* ToolButtonWszystko = nullptr;
    QFrame* Panel = nullptr;
    QTreeWidget* ListView = nullptr;
    // The chart menu, dropped down from "Wykres" in the extended mode.
    QMenu* MenuItemWykres = nullptr;
    QAction* MenuItemGraph = nullptr;
    QAction* MenuItemGraphOption = nullptr;
    QAction* MenuItemGraphReplaceing = nullptr;
    QAction* MenuItemGraphCloseAll = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildWindow();
    void buildMenu();
    // Fills one side of the standard chart with the run of a list item:
    // its name, then its samples.
    void LoadRun(TFormZQD640Wykres& chart, bool left, int index);
    // Fills a run's extended chart window with its samples.
    void LoadRun(TFormWykres& chart, const std::vector<RunSample>& samples,
                 const TPrzebiegInfo& info);
    void RadioButtonFormZQD640WykresClick();
    void RadioButtonFormWykresClick();
    void ListViewSelectionChange();
    // A check box changed by the user.
    void ListViewItemChanged(QTreeWidgetItem* item);
    // Puts the ticks of FChecks on the check boxes and the buttons' states
    // after them.
    void ListViewChange();
    bool standardChartMode() const;
    bool extendedChartMode() const;
    // The item that carries a record; -1 for none.
    int indexOfRecord(const void* record) const;
    int selectedIndex() const;
    void setExtendedWindowsOpen(bool open);

    RunKeys FKeys;
    bool FChartMode = false;
    const MeasurementDocument* FDocument = nullptr;
    std::vector<std::unique_ptr<TPrzebiegInfo>> FRuns;
    std::unique_ptr<RunChecks> FChecks;
    bool FSyncing = false;
    // When the list was made: the time stamps of the chart windows' samples
    // count from here, in milliseconds since the epoch.
    qint64 FCreated = 0;
};

// The live run list, while its creator shows it; null otherwise.
extern TFormZQD640Przebiegi* FormZQD640Przebiegi;

// The run list of a document with the standard run keys, held in
// FormZQD640Przebiegi while the scope lasts, however showing it ends.
class RunListScope {
public:
    RunListScope(QWidget* owner, const MeasurementDocument* document, bool chartMode);
    ~RunListScope();
    RunListScope(const RunListScope&) = delete;
    RunListScope& operator=(const RunListScope&) = delete;

    TFormZQD640Przebiegi* operator->() const { return m_list.get(); }
    TFormZQD640Przebiegi& operator*() const { return *m_list; }

private:
    RunKeys m_keys;
    OneUseWindow<TFormZQD640Przebiegi> m_list;
};
