// The list of a document's recorded runs, to chart them or to pick them for export.
#include "charts/Tformzqd640przebiegi.h"

#include "platform/ModalDialogs.h"

#include "charts/Tformwykres.h"
#include "charts/Tformwykresmanager.h"
#include "charts/Tformwykresopcje.h"
#include "charts/Tformzqd640wykres.h"
#include "core/Rejestr.h"
#include "core/Tlanguage.h"
#include "core/WindowTranslation.h"
#include "core/Zasoby.h"
#include "documents/MeasurementDocument.h"

#include <QAction>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormZQD640Przebiegi* FormZQD640Przebiegi = nullptr;

RunListScope::RunListScope(QWidget* owner, const MeasurementDocument* document, bool chartMode)
    : m_keys(RunKeys::standard()),
      m_list(&FormZQD640Przebiegi, owner, document, m_keys.count, m_keys.data, m_keys.type,
             m_keys.description, m_keys.shortName, m_keys.unit, m_keys.address, m_keys.dataMin,
             m_keys.dataMax, chartMode) {}

RunListScope::~RunListScope() = default;

TFormZQD640Przebiegi::TFormZQD640Przebiegi(QWidget* owner, const MeasurementDocument* document,
                                           const QString& keyCount, const QString& keyData,
                                           const QString& keyType, const QString& keyDescription,
                                           const QString& keyShortName, const QString& keyUnit,
                                           const QString& keyAddress, const QString& keyDataMin,
                                           const QString& keyDataMax, bool chartMode)
    : QDialog(owner), FKeys{keyCount, keyData,    keyType,    keyDescription, keyShortName,
                            keyUnit,  keyAddress, keyDataMin, keyDataMax},
      FChartMode(chartMode), FDocument(document), FCreated(QDateTime::currentMSecsSinceEpoch()) {
    setObjectName(QStringLiteral("FormZQD640Przebiegi"));
    buildMenu();
    buildWindow();
    FormCreate();
}

TFormZQD640Przebiegi::~TFormZQD640Przebiegi() {
    // The chart windows belong to the list: they close and go with it.
    for (auto run = FRuns.rbegin(); run != FRuns.rend(); ++run) {
        if (QPointer<TFormWykres> window = (*run)->Window) {
            if (window->isVisible())
                window->close();
            freeWindow(window);
            (*run)->Window = nullptr;
        }
    }
}

int TFormZQD640Przebiegi::ShowModal() {
    // Window-modal: chart windows the list opens while it is up stay usable.
    setWindowModality(Qt::WindowModal);
    return modal::run(*this);
}

void TFormZQD640Przebiegi::buildWindow() {
    setWindowTitle(QStringLiteral("Zarejestrowane dane"));
    resize(457, 325);

    // A plain strip rather than a QToolBar: the mode hides some of its
    // controls, which a tool bar only allows through its actions.
    ToolBar = new QFrame(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    const auto addButton = [this, bar](const char* name, const QString& caption) {
        auto* button = new QToolButton(ToolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        // Text alone on a flat button reads as a label.
        button->setAutoRaise(false);
        button->setMinimumSize(59, 36);
        bar->addWidget(button);
        return button;
    };
    ToolButtonOK = addButton("ToolButtonOK", QStringLiteral("&OK"));
    ToolButtonAnuluj = addButton("ToolButtonAnuluj", QStringLiteral("&Wykres"));

    PanelRadioButtons = new QFrame(ToolBar);
    PanelRadioButtons->setObjectName(QStringLiteral("PanelRadioButtons"));
    auto* radios = new QVBoxLayout(PanelRadioButtons);
    radios->setContentsMargins(4, 4, 4, 4);
    RadioButtonFormZQD640Wykres =
        new QRadioButton(QStringLiteral("Standardowy"), PanelRadioButtons);
    RadioButtonFormZQD640Wykres->setObjectName(QStringLiteral("RadioButtonFormZQD640Wykres"));
    RadioButtonFormWykres = new QRadioButton(QStringLiteral("Tryb rozszerzony"), PanelRadioButtons);
    RadioButtonFormWykres->setObjectName(QStringLiteral("RadioButtonFormWykres"));
    radios->addWidget(RadioButtonFormZQD640Wykres);
    radios->addWidget(RadioButtonFormWykres);
    bar->addWidget(PanelRadioButtons);

    PanelSeparator = new QFrame(ToolBar);
    PanelSeparator->setObjectName(QStringLiteral("PanelSeparator"));
    PanelSeparator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    PanelSeparator->setFixedWidth(6);
    bar->addWidget(PanelSeparator);
    ToolButtonZamien = addButton("ToolButtonZamien", QStringLiteral("&Zamien"));
    ToolButtonWszystko = addButton("ToolButtonWszystko", QStringLiteral("&Wszystko"));
    bar->addStretch(1);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ListView = new QTreeWidget(Panel);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(3);
    ListView->setHeaderLabels(
        {QStringLiteral("Opis"), QStringLiteral("Skrót"), QStringLiteral("Jednostka")});
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setFrameShape(QFrame::NoFrame);
    ListView->header()->setSectionsClickable(false);
    ListView->header()->setStretchLastSection(false);
    ListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView->setColumnWidth(1, 125);
    ListView->setColumnWidth(2, 75);
    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ListView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Panel, 1);

    connect(ToolButtonOK, &QToolButton::clicked, this, [this] { ToolButtonOKClick(); });
    connect(ToolButtonAnuluj, &QToolButton::clicked, this, [this] { ToolButtonAnulujClick(); });
    connect(ToolButtonZamien, &QToolButton::clicked, this, [this] { ToolButtonZamienClick(); });
    connect(ToolButtonWszystko, &QToolButton::clicked, this, [this] { ToolButtonWszystkoClick(); });
    connect(ListView, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { ListViewItemChanged(item); });
    connect(RadioButtonFormZQD640Wykres, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButtonFormZQD640WykresClick();
    });
    connect(RadioButtonFormWykres, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButtonFormWykresClick();
    });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewSelectionChange(); });
}

void TFormZQD640Przebiegi::buildMenu() {
    // The menu bar stays hidden: the items are reached through the drop-down
    // of "Wykres" and their shortcuts.
    MenuItemWykres = new QMenu(QStringLiteral("&Wykres"), this);
    MenuItemWykres->setObjectName(QStringLiteral("MenuItemWykres"));
    const auto item = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        MenuItemWykres->addAction(action);
        return action;
    };
    MenuItemGraph = item("MenuItemGraph", QStringLiteral("&Wykres"));
    MenuItemGraph->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(MenuItemGraph);
    MenuItemGraphOption = item("MenuItemGraphOption", QStringLiteral("&Opcje"));
    MenuItemGraphReplaceing =
        item("MenuItemGraphReplaceing", QString::fromUtf8("&Szereguj okna wykresów"));
    MenuItemGraphReplaceing->setEnabled(false);
    MenuItemGraphCloseAll =
        item("MenuItemGraphCloseAll", QString::fromUtf8("&Zamknij okna wykresów"));
    MenuItemGraphCloseAll->setEnabled(false);
    connect(MenuItemGraph, &QAction::triggered, this,
            [this] { MenuItemGraphClick(MenuItemGraph); });
    connect(MenuItemGraphOption, &QAction::triggered, this, [this] { MenuItemGraphOptionClick(); });
    connect(MenuItemGraphReplaceing, &QAction::triggered, this,
            [this] { MenuItemGraphReplaceingClick(); });
    connect(MenuItemGraphCloseAll, &QAction::triggered, this,
            [this] { MenuItemGraphCloseAllClick(); });
}

void TFormZQD640Przebiegi::FormCreate() {
    TranslateWindow(this);
    if (FChartMode) {
        // In the chart list the two buttons are "back" and "chart", not the
        // picker's "OK" and "cancel": they have keys of their own.
        ToolButtonOK->setText(
            L->Text(QStringLiteral("ToolButtonPowrot"), QStringLiteral("&Powrót")));
        ToolButtonAnuluj->setText(
            L->Text(QStringLiteral("ToolButtonWykres"), QStringLiteral("&Wykres")));
        MenuItemWykres->setTitle(ToolButtonAnuluj->text());
        // Only the chart list's buttons carry pictures; the picker's are
        // captions alone.
        const auto picture = [](QToolButton* button, const char* name) {
            button->setIcon(QIcon(MaskedPixmap(ReadMaskedResource(QString::fromLatin1(name)))));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        };
        picture(ToolButtonOK, "B16X16X256_EXIT");
        picture(ToolButtonAnuluj, "B16X16X256_GRAPH");
        MenuItemWykres->setIcon(ToolButtonAnuluj->icon());
        MenuItemGraph->setIcon(ToolButtonAnuluj->icon());
    }
    // The columns have no names of their own: they go by the list's name
    // and their number.
    QTreeWidgetItem* header = ListView->headerItem();
    for (int column = 0; column < ListView->columnCount(); ++column) {
        header->setText(column, L->Text(ListView->objectName() + QString::number(column),
                                        header->text(column)));
    }
    if (FChartMode) {
        ToolButtonZamien->setEnabled(false);
        ToolButtonZamien->setVisible(false);
        ToolButtonWszystko->setEnabled(false);
        ToolButtonWszystko->setVisible(false);
        PanelSeparator->setEnabled(false);
        PanelSeparator->setVisible(false);
        RadioButtonFormZQD640Wykres->setChecked(true);
    } else {
        PanelRadioButtons->setEnabled(false);
        PanelRadioButtons->setVisible(false);
    }

    std::vector<int> runNumbers;
    std::vector<bool> ticked;
    if (FDocument) {
        std::vector<RunListItem> items = ListRuns(*FDocument, FKeys, FChartMode);
        const QSignalBlocker block(ListView);
        for (RunListItem& listed : items) {
            auto* item = new QTreeWidgetItem(
                ListView, QStringList{listed.caption, listed.shortName, listed.unit});
            item->setTextAlignment(1, Qt::AlignCenter);
            item->setTextAlignment(2, Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            runNumbers.push_back(listed.info->RunNumber);
            ticked.push_back(listed.checked);
            FRuns.push_back(std::move(listed.info));
        }
    }
    FChecks = std::make_unique<RunChecks>(std::move(runNumbers), ticked);
    ListViewChange();
    ListViewSelectionChange();

    const int dpi = logicalDpiX();
    setMinimumSize(4 * dpi, 3 * logicalDpiY());
}

int TFormZQD640Przebiegi::RunCount() const {
    return ListView->topLevelItemCount();
}

int TFormZQD640Przebiegi::CheckedRunId(int index) const {
    return FChecks->checkedRunId(index);
}

const TPrzebiegInfo* TFormZQD640Przebiegi::runInfo(int index) const {
    return index >= 0 && index < static_cast<int>(FRuns.size()) ? FRuns[index].get() : nullptr;
}

bool TFormZQD640Przebiegi::standardChartMode() const {
    return FChartMode && RadioButtonFormZQD640Wykres->isChecked();
}

bool TFormZQD640Przebiegi::extendedChartMode() const {
    return FChartMode && RadioButtonFormWykres->isChecked();
}

void TFormZQD640Przebiegi::ListViewItemChanged(QTreeWidgetItem* item) {
    if (FSyncing || !item)
        return;
    const int index = ListView->indexOfTopLevelItem(item);
    FChecks->setChecked(index, item->checkState(0) == Qt::Checked);
    ListViewChange();
}

void TFormZQD640Przebiegi::ListViewChange() {
    if (!FChecks)
        return;
    // In the standard chart only two runs fit: the one ticked longest ago
    // gives way.
    if (standardChartMode())
        FChecks->keepNewest(2);
    FSyncing = true;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView->topLevelItem(i);
        const Qt::CheckState state = FChecks->isChecked(i) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState(0) != state || !item->data(0, Qt::CheckStateRole).isValid())
            item->setCheckState(0, state);
    }
    FSyncing = false;
    if (standardChartMode()) {
        ToolButtonAnuluj->setEnabled(FChecks->okEnabled());
    } else if (FChartMode) {
        // "Powrót" is the chart list's way out whatever is ticked: the
        // picker's rule for its OK left the list without one once no run was
        // ticked. "Wykres" is usable too, whatever the standard mode left it
        // at: its menu holds the chart windows' commands, and with nothing
        // ticked it opens nothing.
        if (!ToolButtonAnuluj->isEnabled())
            ToolButtonAnuluj->setEnabled(true);
        ToolButtonWszystko->setEnabled(FChecks->allEnabled());
    } else {
        ToolButtonOK->setEnabled(FChecks->okEnabled());
        ToolButtonWszystko->setEnabled(FChecks->allEnabled());
    }
}

void TFormZQD640Przebiegi::ToolButtonOKClick() {
    done(FChartMode ? ResultCancel : ResultOk);
}

void TFormZQD640Przebiegi::ToolButtonAnulujClick() {
    if (!FChartMode) {
        done(ResultCancel);
        return;
    }
    if (extendedChartMode()) {
        MenuItemGraphClick(nullptr);
        return;
    }
    if (!standardChartMode() || FChecks->checkOrder().empty())
        return;
    const std::vector<int> order = FChecks->checkOrder();
    const OneUseWindow<TFormZQD640Wykres> chart(&FormZQD640Wykres, this);
    chart->ClearSeries();
    LoadRun(*chart, true, order[0]);
    if (order.size() == 2)
        LoadRun(*chart, false, order[1]);
    chart->MenuItemSearchClick(nullptr);
    chart->DataLoaded();
    modal::run(*chart);
}

void TFormZQD640Przebiegi::LoadRun(TFormZQD640Wykres& chart, bool left, int index) {
    const QTreeWidgetItem* item = ListView->topLevelItem(index);
    if (!item)
        return;
    // Short name - description unit, the unit as stored.
    chart.SetSeriesName(left, item->text(1) + QStringLiteral(" - ") + item->text(0) +
                                  QLatin1Char(' ') + item->text(2));
    const TPrzebiegInfo* info = runInfo(index);
    if (!info || !FDocument)
        return;
    for (const RunSample& sample : ReadRunSamples(*FDocument, FKeys, info->RunNumber))
        chart.AddSample(left, sample.tenths, sample.value);
}

void TFormZQD640Przebiegi::showEvent(QShowEvent* event) {
    if (FChartMode && !RadioButtonFormZQD640Wykres->isChecked())
        RadioButtonFormZQD640Wykres->setChecked(true);
    QDialog::showEvent(event);
}

void TFormZQD640Przebiegi::RadioButtonFormZQD640WykresClick() {
    ToolButtonAnuluj->setMenu(nullptr);
    ToolButtonAnuluj->setPopupMode(QToolButton::DelayedPopup);
    ListViewChange();
}

void TFormZQD640Przebiegi::RadioButtonFormWykresClick() {
    ToolButtonAnuluj->setMenu(MenuItemWykres);
    ToolButtonAnuluj->setPopupMode(QToolButton::MenuButtonPopup);
    // The extended mode's enabling at once, not at the next tick.
    ListViewChange();
}

void TFormZQD640Przebiegi::ListViewSelectionChange() {
    const bool selected = !ListView->selectedItems().isEmpty();
    if (MenuItemGraph->isEnabled() != selected)
        MenuItemGraph->setEnabled(selected);
}

void TFormZQD640Przebiegi::ToolButtonZamienClick() {
    FChecks->invert();
    ListViewChange();
}

void TFormZQD640Przebiegi::ToolButtonWszystkoClick() {
    FChecks->checkAll();
    ListViewChange();
}

// --- the extended mode ----------------------------------------------------------------------

TFormWykres* TFormZQD640Przebiegi::chartWindow(int index) const {
    const TPrzebiegInfo* info = runInfo(index);
    return info ? info->Window.data() : nullptr;
}

int TFormZQD640Przebiegi::indexOfRecord(const void* record) const {
    for (int i = 0; i < static_cast<int>(FRuns.size()); ++i) {
        if (FRuns[i].get() == record)
            return i;
    }
    return -1;
}

int TFormZQD640Przebiegi::selectedIndex() const {
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    return selected.isEmpty() ? -1 : ListView->indexOfTopLevelItem(selected.first());
}

void TFormZQD640Przebiegi::MenuItemGraphClick(QObject* sender) {
    if (!extendedChartMode())
        return;
    if (sender) {
        if (const int index = selectedIndex(); index >= 0)
            OpenExtendedChart(index);
        return;
    }
    for (int i = 0; i < RunCount(); ++i) {
        if (FChecks->isChecked(i))
            OpenExtendedChart(i);
    }
}

void TFormZQD640Przebiegi::OpenExtendedChart(int index) {
    TPrzebiegInfo* info =
        index >= 0 && index < static_cast<int>(FRuns.size()) ? FRuns[index].get() : nullptr;
    if (!info)
        return;
    if (!info->Window) {
        // The next number after the highest of the open windows.
        int highest = 0;
        for (const auto& run : FRuns) {
            if (run->Window && run->Window->Tag > highest)
                highest = run->Window->Tag;
        }
        std::vector<RunSample> samples;
        if (FDocument)
            samples = ReadRunSamples(*FDocument, FKeys, info->RunNumber);
        // A run stored without its range (an integer run) takes it from its
        // samples: the value zoom's limits and a flat run's place come from
        // it.
        if (!info->BoundsStored && !samples.empty()) {
            const auto [low, high] = std::minmax_element(
                samples.begin(), samples.end(),
                [](const RunSample& a, const RunSample& b) { return a.value < b.value; });
            info->TakeRange(low->value, high->value);
        }
        auto* window = new TFormWykres(this, QString(), QString(), QString(), QString(), info,
                                       false, info->Description, info->ShortName, info->Unit,
                                       info->Minimum, info->Maximum, QStringLiteral("0.000"));
        window->Tag = highest + 1;
        window->OnChartActivate = [this](void* record) { ChartWindowActivated(record); };
        window->OnChartClose = [this](void* record) { ChartWindowClosed(record); };
        window->OnChartOther = nullptr;
        window->SetStartStop(false, false);
        info->Window = window;
        LoadRun(*window, samples, *info);
    }
    if (TFormWykres* window = info->Window) {
        for (const auto& run : FRuns) {
            if (run->Window && run->Window != window) {
                run->Window->show();
                run->Window->raise();
            }
        }
        window->show();
        window->raise();
        window->activateWindow();
    }
    setExtendedWindowsOpen(true);
}

void TFormZQD640Przebiegi::LoadRun(TFormWykres& chart, const std::vector<RunSample>& samples,
                                   const TPrzebiegInfo& info) {
    // The time stamps are made from whole tenths: a sample at tenth n is at
    // tenth n in every window.
    for (const RunSample& sample : samples)
        chart.AddSample(info.Address, false, FCreated + qint64(sample.tenths) * 100, sample.value);
}

void TFormZQD640Przebiegi::setExtendedWindowsOpen(bool open) {
    for (QWidget* w : {static_cast<QWidget*>(RadioButtonFormZQD640Wykres),
                       static_cast<QWidget*>(RadioButtonFormWykres)}) {
        if (w->isEnabled() == open)
            w->setEnabled(!open);
    }
    for (QAction* a : {MenuItemGraphReplaceing, MenuItemGraphCloseAll}) {
        if (a->isEnabled() != open)
            a->setEnabled(open);
    }
}

void TFormZQD640Przebiegi::ChartWindowActivated(void* record) {
    const int index = indexOfRecord(record);
    if (index < 0 || index == selectedIndex())
        return;
    ListView->setCurrentItem(ListView->topLevelItem(index));
}

void TFormZQD640Przebiegi::ChartWindowClosed(void* record) {
    const int index = indexOfRecord(record);
    if (index < 0)
        return;
    FRuns[index]->Window = nullptr;
    const bool anyOpen = std::any_of(FRuns.begin(), FRuns.end(),
                                     [](const auto& run) { return !run->Window.isNull(); });
    if (!anyOpen)
        setExtendedWindowsOpen(false);
}

void TFormZQD640Przebiegi::MenuItemGraphOptionClick() {
    if (!extendedChartMode())
        return;
    const OneUseWindow<TFormWykresOpcje> dialog(&FormWykresOpcje, this);
    TGraphSettings settings;
    ReadGraphSettings(settings);
    dialog->SetCzasPrzerwy(settings.DeltaTime);
    dialog->SetBrightness(settings.Brightness);
    dialog->SetBackgroundColor(settings.BackgroundColor);
    dialog->SetAxisColor(settings.AxisColor);
    dialog->SetAddLineColor(settings.AddLineColor);
    const bool ok = modal::run(*dialog) == QDialog::Accepted;
    if (!ok || !dialog)
        return;
    settings.DeltaTime = dialog->GetCzasPrzerwy();
    settings.Brightness = dialog->GetBrightness();
    settings.BackgroundColor = dialog->GetBackgroundColor();
    settings.AxisColor = dialog->GetAxisColor();
    settings.AddLineColor = dialog->GetAddLineColor();
    WriteGraphSettings(settings);
    for (const auto& run : FRuns) {
        if (run->Window)
            run->Window->ApplyOptions();
    }
}

void TFormZQD640Przebiegi::MenuItemGraphReplaceingClick() {
    if (!extendedChartMode())
        return;
    WykresTileAll();
    // Once tiled, the selected run's window comes to the front.
    if (chartWindow(selectedIndex()))
        QMetaObject::invokeMethod(MenuItemGraph, &QAction::trigger, Qt::QueuedConnection);
}

void TFormZQD640Przebiegi::MenuItemGraphCloseAllClick() {
    if (!extendedChartMode())
        return;
    for (const auto& run : FRuns) {
        if (run->Window)
            QMetaObject::invokeMethod(run->Window.data(), &QWidget::close, Qt::QueuedConnection);
    }
}
