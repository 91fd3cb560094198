#include "app/Tformzqd640.h"
#include "charts/ChartWidgets.h"
#include "charts/Tformwykres.h"
#include "charts/Tformwykresopcje.h"
#include "core/Myutils.h"
#include "core/Rejestr.h"
#include "core/Tlanguage.h"
#include "support/EventWait.h"
#include "support/ShippedLanguage.h"
#include "support/TextRecorder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

const qint64 kCreated = 1717171717123;

class ExtendedChartWindow : public ::testing::Test {
protected:
    void SetUp() override { Myutils::OverrideRegionalSettings(QLocale(QLocale::English)); }
    void TearDown() override {
        for (QPointer<TFormWykres>& w : windows)
            delete w.data();
        windows.clear();
        Myutils::ResetRegionalSettings();
    }

    // A window of a run whose value at tenth t (from `first` to `last`) is
    // value(t).
    TFormWykres* open(const QString& caption, const QString& shortName, const QString& unit,
                      int first, int last, const std::function<double(int)>& value,
                      bool enlarge = true) {
        auto* w = new TFormWykres(&owner, "", "", "", "", &owner, 0, caption, shortName, unit, 0,
                                  100, "0.000");
        windows.emplace_back(w);
        w->SetStartStop(false, false);
        for (int t = first; t <= last; ++t)
            w->AddSample(0x10, false, kCreated + qint64(t) * 100, value(t));
        // Tiled windows are small: the user makes this one larger.
        if (enlarge)
            w->resize(900, 420);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        settle([] { return false; }, 10);
        return w;
    }
    TFormWykres* ramp(const QString& caption, int first = 0, int last = 10000,
                      bool enlarge = true) {
        return open(
            caption, "RPM", "1/min", first, last, [](int t) { return t % 100; }, enlarge);
    }

    void mouse(TFormWykres* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), w->PaintBox->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(w->PaintBox, &event);
    }
    void drag(TFormWykres* w, QPoint from, QPoint to) {
        // The pointer comes from somewhere: a first move lets go of an item
        // marked before, the second marks the one under it.
        mouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // The lock item of `w` that locks it to `other`.
    QAction* lockItem(TFormWykres* w, TFormWykres* other) {
        for (const auto& [item, window] : w->LockItems()) {
            if (window == other)
                return item;
        }
        return nullptr;
    }
    QImage plot(TFormWykres* w) { return w->PaintBox->grab().toImage(); }

    QWidget owner;
    std::vector<QPointer<TFormWykres>> windows;
};

TEST_F(ExtendedChartWindow, ShowsItsRunFromItsFirstSampleInAWindowOfItsOwn) {
    TFormWykres* w = ramp("Obroty silnika", 300);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), nullptr) << "its own entry in the task bar";
    EXPECT_EQ(w->windowTitle(), "Obroty silnika");
    EXPECT_EQ(w->AxisTitleY(), "RPM [1/min]");
    EXPECT_EQ(w->TimeOrigin(), kCreated + 300 * 100) << "time counts from its first sample";
    EXPECT_EQ(w->TimeView().SpanTenths(), 9700u);
    EXPECT_EQ(w->ToolButtonOwnerForm->text(), "Lista [Ctrl+G]");
    EXPECT_EQ(w->ToolButtonLock->text(), "&Lock");
    EXPECT_FALSE(w->ToolButtonLock->isEnabled()) << "no other window to lock to";
    EXPECT_FALSE(w->PanelLegend->isVisible()) << "one series, no legend";

    const int width = w->PaintBox->width();
    EXPECT_GE(width, w->MinPlotSize());
    EXPECT_GE(w->PaintBox->height(), w->MinPlotSize());
    EXPECT_EQ(w->TimeView().Zoom(), 1u);
    EXPECT_FALSE(w->ButtonZoomInX->isEnabled());
    EXPECT_TRUE(w->ButtonZoomOutX->isEnabled());
    EXPECT_TRUE(w->ScrollBarX->isEnabled());
    EXPECT_EQ(w->ScrollBarX->maximum(), 9700 - (width - 1));
    EXPECT_EQ(w->ScrollBarX->value(), 0);
    // Level 0: the data (0 .. 99) with a twentieth to spare.
    EXPECT_DOUBLE_EQ(w->ValueView().Low(), -4.95);
    EXPECT_DOUBLE_EQ(w->ValueView().High(), 103.95);
    EXPECT_TRUE(w->ButtonZoomInY->isEnabled());
    EXPECT_TRUE(w->ButtonZoomOutY->isEnabled());

    // The stored options a user never chose: black, yellow axes, the red run.
    const QImage image = plot(w);
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        red += QColor(image.pixel(x, image.height() / 2)) == QColor(255, 0, 0) ? 1 : 0;
    EXPECT_GT(red, 0);
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 3)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() - 1)), QColor(255, 255, 0))
        << "the time axis along the bottom";
    EXPECT_EQ(QColor(image.pixel(0, image.height() / 3)), QColor(255, 255, 0))
        << "the value axis along the left edge";
}

TEST_F(ExtendedChartWindow, TheTimeZoomButtonsStepInPowersOfTwo) {
    TFormWykres* w = ramp("A");
    const quint32 largest = w->TimeView().MaxZoom();
    EXPECT_EQ(largest, MaxZoomX(10000, w->MinPlotSize()));
    int presses = 0;
    while (w->ButtonZoomOutX->isEnabled() && presses < 40) {
        QTest::mouseClick(w->ButtonZoomOutX, Qt::LeftButton);
        ++presses;
    }
    EXPECT_EQ(w->TimeView().Zoom(), largest);
    EXPECT_EQ(1u << presses, largest);
    EXPECT_FALSE(w->ScrollBarX->isEnabled()) << "the whole run fits";
    EXPECT_TRUE(w->ButtonZoomInX->isEnabled());
    QTest::mouseClick(w->ButtonZoomInX, Qt::LeftButton);
    EXPECT_EQ(w->TimeView().Zoom(), largest / 2);
    EXPECT_TRUE(w->ButtonZoomOutX->isEnabled());
}

TEST_F(ExtendedChartWindow, TheValueZoomHalvesRoundTheMiddleAndScrolls) {
    TFormWykres* w = ramp("A");
    QTest::mouseClick(w->ButtonZoomInY, Qt::LeftButton);
    EXPECT_EQ(w->ValueView().Level(), 1);
    EXPECT_DOUBLE_EQ(w->ValueView().High() - w->ValueView().Low(), 49.5);
    EXPECT_DOUBLE_EQ(w->ValueView().Low(), 49.5 - 24.75);
    ASSERT_TRUE(w->ScrollBarY->isEnabled());
    w->ScrollBarY->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_DOUBLE_EQ(w->ValueView().High(), 99) << "the top of the data";
    EXPECT_DOUBLE_EQ(w->ValueView().High() - w->ValueView().Low(), 49.5);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w->ButtonZoomOutY, Qt::LeftButton);
    EXPECT_EQ(w->ValueView().Level(), -2);
    EXPECT_FALSE(w->ScrollBarY->isEnabled()) << "the view holds the data";
}

TEST_F(ExtendedChartWindow, TheUserDragsTheCursorAndBothAxesAcrossThePlot) {
    TFormWykres* w = ramp("A");
    const int h = w->PaintBox->height();
    // The cursor and the value axis both stand in column 0: the cursor wins.
    mouse(w, QEvent::MouseMove, QPoint(1, h / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->PaintBox->cursor().shape(), Qt::SplitHCursor);
    drag(w, QPoint(1, h / 2), QPoint(250, h / 2));
    EXPECT_EQ(w->CursorColumn(), 250);
    EXPECT_EQ(w->AxisColumn(), 0);
    w->PaintBox->repaint();
    ASSERT_EQ(w->Readout().size(), 1u);
    EXPECT_EQ(w->Readout()[0].text, "50.000 ") << "tenth 250 holds 50";

    drag(w, QPoint(0, h / 2), QPoint(100, h / 2));
    EXPECT_EQ(w->AxisColumn(), 100) << "now the value axis";
    // The value axis stays marked for a move, then the time axis is found.
    mouse(w, QEvent::MouseMove, QPoint(300, h - 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->PaintBox->cursor().shape(), Qt::ArrowCursor);
    mouse(w, QEvent::MouseMove, QPoint(300, h - 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->PaintBox->cursor().shape(), Qt::SplitVCursor);
    drag(w, QPoint(300, h - 1), QPoint(300, -50));
    EXPECT_EQ(w->AxisRow(), 0) << "held at the plot's edge";
    mouse(w, QEvent::MouseMove, QPoint(400, h / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->PaintBox->cursor().shape(), Qt::ArrowCursor);

    // A double click puts the cursor where the mouse is.
    mouse(w, QEvent::MouseButtonDblClick, QPoint(37, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w->CursorColumn(), 37);
    w->PaintBox->repaint();
    ASSERT_EQ(w->Readout().size(), 1u);
    EXPECT_EQ(w->Readout()[0].text, "37.000 ");
}

// Three windows, two locked: scrolling one scrolls the other to the same
// time at its left edge, each keeping its zoom; closing one dissolves the
// group.
// A fast hand lets go before the last move reaches the window: the item
// still ends where the button was released.
TEST_F(ExtendedChartWindow, ReleasingTheButtonPutsTheDraggedItemWhereItIsLetGo) {
    TFormWykres* w = ramp("A");
    const int h = w->PaintBox->height();
    mouse(w, QEvent::MouseMove, QPoint(0, h / 2), Qt::NoButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonPress, QPoint(0, h / 2), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, QPoint(100, h / 2), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, QPoint(150, h / 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w->CursorColumn(), 150);

    mouse(w, QEvent::MouseMove, QPoint(300, h - 1), Qt::NoButton, Qt::NoButton);
    mouse(w, QEvent::MouseMove, QPoint(300, h - 1), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(w->PaintBox->cursor().shape(), Qt::SplitVCursor);
    mouse(w, QEvent::MouseButtonPress, QPoint(300, h - 1), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, QPoint(300, h - 20), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, QPoint(300, h / 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w->AxisRow(), h / 2) << "the time axis";
    EXPECT_EQ(w->CursorColumn(), 150) << "the cursor stays";
}

// Under the plot the time zoom buttons and the time scroll bar, ending where
// the tool bar beside the plot begins; under the tool bar a panel and the
// size grip's square.
TEST_F(ExtendedChartWindow, TheStatusBarsPanelsLieUnderThePlotAndUnderTheToolBar) {
    TFormWykres* w = ramp("A");
    for (const QSize size : {QSize(900, 420), w->minimumSize(), QSize(1300, 250)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        w->resize(size);
        settle([] { return false; }, 5);
        const std::array<QFrame*, 3>& panel = w->StatusPanels;
        const int bar = w->StatusBar->height();
        EXPECT_EQ(panel[2]->width(), bar);
        EXPECT_EQ(panel[1]->width(), w->PanelRight->width() - bar);
        EXPECT_EQ(panel[0]->width(), w->StatusBar->width() - panel[1]->width() - panel[2]->width());
        EXPECT_EQ(panel[0]->mapTo(w, QPoint(panel[0]->width(), 0)).x(), w->PanelRight->x())
            << "the scroll bar's panel ends where the tool bar begins";
        const auto left = [w](QWidget* part) { return part->mapTo(w->StatusBar, QPoint()).x(); };
        EXPECT_EQ(left(w->ButtonZoomOutX), 1);
        EXPECT_EQ(left(w->ButtonZoomInX), 18);
        EXPECT_EQ(left(w->ScrollBarX), 38);
        EXPECT_EQ(w->ScrollBarX->width(), panel[0]->width() - 38 - 1);
    }
}

// A screen reader finds a chart window among the program's windows, as a
// window named by its caption.
TEST_F(ExtendedChartWindow, AssistiveToolsFindAWindowNamedByItsCaption) {
    TFormWykres* a = ramp("Obroty silnika");
    TFormWykres* b = ramp("Temperatura");
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(a);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->role(), QAccessible::Window);
    EXPECT_EQ(chart->text(QAccessible::Name), "Obroty silnika");
    QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(program, nullptr);
    bool found = false;
    for (int i = 0; i < program->childCount(); ++i)
        found = found || program->child(i) == chart;
    EXPECT_TRUE(found) << "among the program's windows";
    lockItem(a, b)->trigger();
    EXPECT_EQ(chart->text(QAccessible::Name), "Obroty silnika [1]") << "the caption as it is";
}

// The start and data items serve a window of live data only. Recorded runs
// (and any window the main window makes) show none of them, and their keys
// do nothing.
TEST_F(ExtendedChartWindow, TheLiveItemsServeALiveWindowOnly) {
    TFormZQD640 main(QStringList{"zqd640"});
    const struct {
        const char* what;
        int liveMode;
        QWidget* owner;
        bool shown;
    } cases[] = {
        {"a recorded run", 0, &owner, false},
        {"live data of another window", 1, &owner, true},
        {"live data of the main window", 1, &main, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = new TFormWykres(c.owner, "", "", "", "", nullptr, c.liveMode, c.what, "RPM", "",
                                  0, 100, "0.000");
        windows.emplace_back(w);
        w->SetStartStop(false, false);
        for (int t = 0; t < 100; ++t)
            w->AddSample(1, false, kCreated + t * 100, t);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        for (QAction* item :
             {w->MenuItemStart, w->MenuItemData->menuAction(), w->MenuItemSave, w->MenuItemClear}) {
            EXPECT_EQ(item->isVisible(), c.shown) << item->objectName().toStdString();
            EXPECT_EQ(item->isEnabled(), c.shown) << item->objectName().toStdString();
        }
        for (QToolButton* button : {w->ToolButtonStart, w->ToolButtonData}) {
            EXPECT_EQ(button->isVisible(), c.shown) << button->objectName().toStdString();
            EXPECT_EQ(button->isEnabled(), c.shown) << button->objectName().toStdString();
        }
        QSignalSpy saved(w->MenuItemSave, &QAction::triggered);
        QSignalSpy cleared(w->MenuItemClear, &QAction::triggered);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(saved.count(), c.shown ? 1 : 0) << "Ctrl+S";
        EXPECT_EQ(cleared.count(), c.shown ? 1 : 0) << "Ctrl+C";
        delete w;
    }
}

// A live window: its creator starts and stops it; started it shows the
// newest data and offers nothing to save; "Start" shows whether it runs.
TEST_F(ExtendedChartWindow, ALiveWindowFollowsItsCreatorsStartAndStop) {
    auto* w =
        new TFormWykres(&owner, "", "", "", "", nullptr, 1, "Live", "RPM", "", 0, 100, "0.000");
    windows.emplace_back(w);
    w->SetStartStop(false, false);
    w->resize(900, 420);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->MenuItemStart->text(), "&Start");
    EXPECT_EQ(w->ToolButtonStart->text(), "&Start");
    EXPECT_EQ(w->ToolButtonData->text(), "&Data");
    EXPECT_EQ(w->MenuItemSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(w->MenuItemClear->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(w->ToolButtonData->menu(), w->MenuItemData);
    EXPECT_FALSE(w->MenuItemStart->isChecked());
    EXPECT_FALSE(w->ToolButtonData->isEnabled()) << "no data yet";
    for (int t = 0; t <= 10000; ++t)
        w->AddSample(1, false, kCreated + t * 100, t % 100);
    EXPECT_TRUE(w->ToolButtonData->isEnabled());
    EXPECT_TRUE(w->MenuItemSave->isEnabled());
    EXPECT_TRUE(w->MenuItemClear->isEnabled());

    w->SetStartStop(true, false);
    EXPECT_EQ(w->MenuItemStart->text(), "&Stop");
    EXPECT_EQ(w->ToolButtonStart->text(), "&Stop");
    EXPECT_TRUE(w->MenuItemStart->isChecked());
    EXPECT_TRUE(w->ToolButtonStart->isEnabled());
    EXPECT_FALSE(w->ToolButtonData->isEnabled()) << "nothing to save while it runs";
    EXPECT_FALSE(w->MenuItemClear->isEnabled());
    EXPECT_FALSE(w->ScrollBarX->isEnabled());
    EXPECT_EQ(w->TimeView().StartTenths(), w->TimeView().LastStart()) << "the newest data";
    EXPECT_DOUBLE_EQ(w->ValueView().Low(), w->ValueView().NominalLow());
    EXPECT_FALSE(w->ButtonZoomInY->isEnabled());

    // Its own "Start" does not stop it.
    QTest::mouseClick(w->ToolButtonStart, Qt::LeftButton);
    EXPECT_TRUE(w->MenuItemStart->isChecked());
    EXPECT_FALSE(w->ScrollBarX->isEnabled());

    w->SetStartStop(false, true);
    EXPECT_TRUE(w->MenuItemStart->isChecked()) << "forced: it runs";
    EXPECT_FALSE(w->MenuItemStart->isEnabled());
    EXPECT_FALSE(w->ToolButtonStart->isEnabled());

    w->SetStartStop(false, false);
    EXPECT_EQ(w->MenuItemStart->text(), "&Start");
    EXPECT_FALSE(w->MenuItemStart->isChecked());
    EXPECT_TRUE(w->ToolButtonStart->isEnabled());
    EXPECT_TRUE(w->ToolButtonData->isEnabled());
    EXPECT_TRUE(w->ScrollBarX->isEnabled()) << "stopped, it scrolls";
    EXPECT_TRUE(w->ButtonZoomInY->isEnabled());

    // The data button's face clears, as Ctrl+C does.
    QSignalSpy cleared(w->MenuItemClear, &QAction::triggered);
    QTest::mouseClick(w->ToolButtonData, Qt::LeftButton, {},
                      QPoint(4, w->ToolButtonData->height() / 2));
    EXPECT_TRUE(settle([&] { return cleared.count() == 1; }));
}

TEST_F(ExtendedChartWindow, LockedWindowsScrollTogetherAndClosingOneDissolvesTheGroup) {
    TFormWykres* a = ramp("Obroty", 0, 8000);
    TFormWykres* b = open("Temperatura", "ECT", "", 2000, 12000, [](int t) { return t % 50; });
    TFormWykres* c = ramp("Predkosc");
    ASSERT_NE(WykresManager, nullptr);
    EXPECT_EQ(WykresManager->Count(0), 3);
    for (TFormWykres* w : {a, b, c})
        EXPECT_TRUE(w->ToolButtonLock->isEnabled());
    QTest::mouseClick(b->ButtonZoomOutX, Qt::LeftButton);
    ASSERT_EQ(b->TimeView().Zoom(), 2u);

    // A's Lock menu, the item of B.
    QAction* item = lockItem(a, b);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "ECT") << "no unit, the short name alone";
    EXPECT_EQ(item->toolTip(), "Temperatura");
    EXPECT_EQ(lockItem(b, a)->text(), "RPM [1/min]");
    item->trigger();
    EXPECT_EQ(a->windowTitle(), "Obroty [1]");
    EXPECT_EQ(b->windowTitle(), "Temperatura [1]");
    EXPECT_EQ(c->windowTitle(), "Predkosc");
    EXPECT_TRUE(a->MenuItemUnlock->isEnabled());
    EXPECT_FALSE(lockItem(a, c)->isVisible()) << "a locked window locks no further";
    EXPECT_TRUE(a->ToolButtonLock->isEnabled()) << "its menu still offers Unlock";
    EXPECT_FALSE(c->MenuItemUnlock->isEnabled());

    // One time axis from the earliest to the latest sample of the two.
    EXPECT_EQ(a->TimeOrigin(), kCreated);
    EXPECT_EQ(b->TimeOrigin(), kCreated);
    EXPECT_EQ(a->TimeView().SpanTenths(), 12000u);
    EXPECT_EQ(b->TimeView().SpanTenths(), 12000u);
    EXPECT_EQ(c->TimeView().SpanTenths(), 10000u);

    a->ScrollBarX->setValue(3000);
    EXPECT_EQ(a->TimeView().StartTenths(), 3000);
    EXPECT_EQ(b->TimeView().StartTenths(), 3000) << "B follows";
    EXPECT_EQ(b->CurrentTime(), a->CurrentTime());
    EXPECT_EQ(b->ScrollBarX->value(), 3000);
    EXPECT_EQ(b->TimeView().Zoom(), 2u) << "each keeps its zoom";
    EXPECT_EQ(a->TimeView().Zoom(), 1u);
    EXPECT_EQ(c->TimeView().StartTenths(), 0) << "C is not in the group";
    b->ScrollBarX->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(a->TimeView().StartTenths(), 3001);

    // B's samples stand at their own tenths on the shared axis: its first
    // sample, recorded at tenth 2000, at tenth 2000.
    b->ScrollBarX->setValue(2000);
    EXPECT_EQ(a->TimeView().StartTenths(), 2000);
    b->PaintBox->repaint();
    EXPECT_EQ(b->Series().At(0).tenths.front(), 2000);

    a->close();
    EXPECT_EQ(b->windowTitle(), "Temperatura") << "a group of two dissolves";
    EXPECT_FALSE(b->MenuItemUnlock->isEnabled());
    EXPECT_EQ(b->TimeOrigin(), kCreated + 2000 * 100) << "back on its own data";
    EXPECT_EQ(b->TimeView().SpanTenths(), 10000u);
    b->PaintBox->repaint();
    EXPECT_EQ(b->Series().At(0).tenths.front(), 0);
    ASSERT_TRUE(settle([&] { return windows[0].isNull(); }));
    EXPECT_EQ(WykresManager->Count(0), 2);
    EXPECT_EQ(b->LockItems().size(), 1u) << "its item for the closed window is gone";
    EXPECT_TRUE(lockItem(b, c)->isVisible());
}

TEST_F(ExtendedChartWindow, AWindowDeletedWithoutClosingLeavesItsGroup) {
    TFormWykres* a = ramp("A");
    TFormWykres* b = ramp("B");
    TFormWykres* c = ramp("C");
    lockItem(a, b)->trigger();
    lockItem(c, a)->trigger();
    EXPECT_EQ(c->windowTitle(), "C [1]");
    EXPECT_EQ(WykresManager->Count(1), 3);
    delete a;
    EXPECT_EQ(WykresManager->Count(1), 2);
    EXPECT_EQ(b->windowTitle(), "B [1]");
    b->ScrollBarX->setValue(500);
    EXPECT_EQ(c->TimeView().StartTenths(), 500) << "the group goes on without it";
    delete b;
    EXPECT_EQ(c->windowTitle(), "C");
    EXPECT_EQ(WykresManager->Count(1), 0);
    delete c;
    EXPECT_EQ(WykresManager, nullptr) << "the last window takes the manager with it";
    TFormWykres* d = ramp("D");
    ASSERT_NE(WykresManager, nullptr);
    EXPECT_EQ(d->LockItems().size(), 0u);
}

TEST_F(ExtendedChartWindow, CtrlLUnlocksAndTheLockItemsComeBack) {
    TFormWykres* a = ramp("A");
    TFormWykres* b = ramp("B");
    TFormWykres* c = ramp("C");
    lockItem(b, a)->trigger();
    lockItem(c, a)->trigger();
    EXPECT_EQ(a->LockGroup(), 1);
    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    QTest::keyClick(b, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(b->LockGroup(), 0);
    EXPECT_EQ(b->windowTitle(), "B");
    EXPECT_TRUE(lockItem(b, c)->isVisible());
    EXPECT_TRUE(lockItem(b, c)->isEnabled());
    EXPECT_EQ(c->windowTitle(), "C [1]") << "two remain";
    EXPECT_EQ(lockItem(c, b)->objectName(), "MenuItemLock2");
}

TEST_F(ExtendedChartWindow, NewWindowsAreTiledFromTheTopRightCorner) {
    TFormWykres* a = ramp("A", 0, 100, false);
    TFormWykres* b = ramp("B", 0, 100, false);
    TFormWykres* c = ramp("C", 0, 100, false);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The first is twice as wide as its smallest frame, as high as it, and
    // its frame (not only its client area) stands in the corner.
    const QSize frame = a->frameGeometry().size() - a->size();
    EXPECT_EQ(a->frameGeometry().width(), 2 * (a->minimumWidth() + frame.width()));
    EXPECT_EQ(a->height(), a->minimumHeight());
    EXPECT_EQ(a->frameGeometry().top(), screen.top());
    EXPECT_EQ(a->frameGeometry().right(), screen.right());
    EXPECT_EQ(b->frameGeometry().left(), a->frameGeometry().left());
    EXPECT_EQ(b->frameGeometry().top(), a->frameGeometry().bottom() + 1);

    // Tiled again, with the frames the windows have now.
    a->setGeometry(10, 10, 700, 500);
    WykresTileAll();
    const QRect first = PlaceWindowRect(screen, a->MinimumFrameSize(), nullptr);
    EXPECT_EQ(a->frameGeometry(), first);
    const QRect second = PlaceWindowRect(screen, b->MinimumFrameSize(), &first);
    EXPECT_EQ(b->frameGeometry(), second);
    EXPECT_EQ(c->frameGeometry(), PlaceWindowRect(screen, c->MinimumFrameSize(), &second));
    EXPECT_EQ(a->PaintBox->height(), a->MinPlotSize()) << "the plot at its smallest";
}

TEST_F(ExtendedChartWindow, OptionsAreReadAgainOnRequest) {
    TFormWykres* w = ramp("A");
    EXPECT_EQ(w->BreakTime(), 3.0);
    WriteGraphSettings(TGraphSettings{0.5, 0.5, 0xFFFFFF, 0x000000, 0x800000});
    w->ApplyOptions();
    EXPECT_EQ(w->BreakTime(), 0.5);
    EXPECT_EQ(w->Brightness(), 0.5);
    const QImage image = plot(w);
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 3)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() - 1)), QColor(0, 0, 0));
    int dim = 0;
    for (int y = 0; y < image.height(); ++y)
        dim += QColor(image.pixel(image.width() / 2, y)) == QColor(127, 0, 0) ? 1 : 0;
    EXPECT_GT(dim, 0) << "the run at half brightness";
}

TEST_F(ExtendedChartWindow, ListaBringsTheOwnerForward) {
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TFormWykres* w = ramp("A");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::mouseClick(w->ToolButtonOwnerForm, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
    owner.hide();
}

// Every text of the plot reads whole, wherever the user drags the axes and
// whatever the run's values, in the largest window and the smallest: inside
// the plot, none over another, a number too wide for its room written
// shorter rather than cut.
TEST_F(ExtendedChartWindow, EveryTextOfThePlotIsReadable) {
    const struct {
        const char* what;
        std::function<double(int)> value;
    } runs[] = {
        {"0 to 2500", [](int t) { return std::min(t, 2500); }},
        {"beyond 1e38", [](int t) { return 1e38 * (1 + (t % 100) / 50.0); }},
        {"of many decimals", [](int t) { return (t % 100 + 1) / 7e9; }},
    };
    for (const auto& run : runs) {
        for (const bool smallest : {false, true}) {
            SCOPED_TRACE(testing::Message() << run.what << (smallest ? ", smallest" : ""));
            TFormWykres* w = open("Obroty", "RPM", "1/min", 0, 3000, run.value);
            if (smallest)
                w->resize(w->minimumSize());
            settle([] { return false; }, 5);
            EXPECT_DOUBLE_EQ(w->devicePixelRatioF(),
                             qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
            const int W = w->PaintBox->width();
            const int h = w->PaintBox->height();
            const auto expectReadable = [w, &run, smallest](const char* where) {
                SCOPED_TRACE(where);
                const std::vector<TextRecorder::Text> texts = TextRecorder::of(w->PaintBox);
                const QStringList faults =
                    TextRecorder::unreadable(texts, QRectF(w->PaintBox->rect()));
                EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
                ASSERT_EQ(w->Readout().size(), 1u) << "the cursor stands on the run";
                const QString readout = w->Readout()[0].text;
                if (run.value(0) >= 1e38) {
                    EXPECT_GE(QLocale::c().toDouble(readout.trimmed()), 1e38)
                        << "written shorter, not cut: " << readout.toStdString();
                }
                const auto shown = [&texts](const QString& text) {
                    return std::any_of(texts.begin(), texts.end(),
                                       [&text](const auto& t) { return t.text == text; });
                };
                EXPECT_TRUE(shown(readout));
                EXPECT_TRUE(shown("RPM [1/min]"));
                EXPECT_TRUE(shown("czas [s]"));
                EXPECT_GE(texts.size(), smallest ? 3u : 8u) << "labels on the axes";
            };
            drag(w, QPoint(1, h / 2), QPoint(W / 2, h / 2));
            expectReadable("as opened, the cursor in the middle");
            w->ScrollBarX->setValue(150);
            expectReadable("from 15 s");
            drag(w, QPoint(0, h / 3), QPoint(W - 1, h / 3));
            expectReadable("the value axis at the right edge");
            drag(w, QPoint(W / 4, h - 1), QPoint(W / 4, 0));
            expectReadable("the time axis at the top");
            drag(w, QPoint(W - 1, h / 3), QPoint(W / 3, h / 3));
            drag(w, QPoint(W / 4, 0), QPoint(W / 4, h / 2));
            expectReadable("both axes across the middle");
            delete w;
        }
    }
}

TEST_F(ExtendedChartWindow, SeveralSeriesShowALegendInTheirColours) {
    auto* w = new TFormWykres(&owner, "", "", "", "", nullptr, 0, "A", "X", "", -1, 1, "0.000");
    windows.emplace_back(w);
    for (int t = 0; t < 100; ++t) {
        w->AddSample(0x7E8, false, kCreated + t * 100, 1);
        w->AddSample(-1, false, kCreated + t * 100, 0);
    }
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->PanelLegend->isVisible());
    EXPECT_EQ(w->Labels[0]->text(), "7E8");
    EXPECT_EQ(w->Labels[1]->text(), "FFFFFFFF");
    EXPECT_FALSE(w->Labels[2]->isVisible());
    EXPECT_EQ(w->Labels[1]->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    w->PaintBox->repaint();
    ASSERT_EQ(w->Readout().size(), 2u);
    EXPECT_EQ(w->Readout()[1].index, 1);
    EXPECT_EQ(w->Readout()[1].color, QColor(0, 255, 255));
}

} // namespace

namespace {

// The extended chart and its options in the English the program ships.
TEST(ExtendedChartLanguage, TheShippedEnglishTranslatesTheWindowAndItsOptions) {
    const LoadedLanguage language(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    ASSERT_GT(L->TextCount(), 0);

    TFormWykres chart(nullptr, "", "", "", "", nullptr, 0, "Engine speed", "RPM", "", 0, 1,
                      "0.000");
    EXPECT_EQ(chart.windowTitle(), "Engine speed") << "the run's description";
    EXPECT_EQ(chart.ToolButtonOwnerForm->text(), "List [Ctrl+G]");
    EXPECT_EQ(chart.MenuItemLock->title(), "&Lock");
    EXPECT_EQ(chart.MenuItemUnlock->text(), "Unlock");
    EXPECT_EQ(chart.AxisNameX(), "time [s]");
    TFormWykres live(nullptr, "", "", "", "", nullptr, 1, "Engine speed", "RPM", "", 0, 1, "0.000");
    live.SetStartStop(false, false);
    EXPECT_EQ(live.MenuItemStart->text(), "&Start");
    EXPECT_EQ(live.MenuItemData->title(), "&Data");
    EXPECT_EQ(live.MenuItemSave->text(), "&Save");
    EXPECT_EQ(live.MenuItemClear->text(), "&Clear");
    live.SetStartStop(true, false);
    EXPECT_EQ(live.MenuItemStart->text(), "&Stop");

    TFormWykresOpcje options(nullptr);
    EXPECT_EQ(options.windowTitle(), "Options");
    EXPECT_EQ(options.LabelCzasPrzerwy->text(), "Break time [s]");
    EXPECT_EQ(options.ButtonAddLine->text(), "Additional &line");
    EXPECT_EQ(options.ButtonDomyslnie->text(), "&Default");
    EXPECT_EQ(options.LabelBrightness->text(), "Charts (brightness)");
}

// Polish is the design language, but a few design captions are not Polish;
// the shipped Polish file names them.
TEST(ExtendedChartLanguage, TheShippedPolishLeavesNoEnglishCaption) {
    const LoadedLanguage language(QStringLiteral(ZQD_BUILT_DATA "/Polski/zqd640.lng"));
    ASSERT_GT(L->TextCount(), 0);

    TFormWykres chart(nullptr, "", "", "", "", nullptr, 0, "Obroty silnika", "RPM", "", 0, 1,
                      "0.000");
    EXPECT_EQ(chart.MenuItemLock->title(), "&Zablokuj");
    EXPECT_EQ(chart.MenuItemUnlock->text(), "Odblokuj");
    TFormWykres live(nullptr, "", "", "", "", nullptr, 1, "Obroty silnika", "RPM", "", 0, 1,
                     "0.000");
    EXPECT_EQ(live.MenuItemData->title(), "&Dane");
    EXPECT_EQ(live.MenuItemSave->text(), "&Zapisz");
    EXPECT_EQ(live.MenuItemClear->text(), QString::fromUtf8("&Wyczyść"));
    TFormWykresOpcje options(nullptr);
    EXPECT_EQ(options.LabelCzasPrzerwy->text(), "Czas przerwy [s]");
}

} // namespace
