/*
 * Drives the run list in its extended mode, where each run is charted in a window of its own. A
 * document is put together in memory from run descriptions, the fixture builds the list over it,
 * and the tests click the list's own controls and then look the windows up by run index. The
 * windows, their shared manager and the stored graph settings outlast a single click, and closed
 * windows vanish some time after the close, so tests wait for that. Dialogs are answered by a
 * handler that has to be installed before the command that opens them.
 */
#include "charts/ChartWidgets.h"
#include "charts/Tformwykres.h"
#include "charts/Tformwykresopcje.h"
#include "charts/Tformzqd640przebiegi.h"
#include "core/Myutils.h"
#include "core/Rejestr.h"
#include "documents/MeasurementDocument.h"
#include "platform/ModalDialogs.h"
#include "support/EventWait.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One run to be written into a test document. `value` is called for t from 0 to `samples` - 1, and
// a bound left null is not written at all.
struct Run {
    int type;
    const char* shortName;
    const char* description;
    const char* unit;
    // The value field of a sample line (by the type) at tenth t.
    std::function<QString(int)> value;
    int samples;
    const char* dataMin = nullptr; // stored bounds, for singles
    const char* dataMax = nullptr;
};

// Keys are numbered from 1 while the vector counts from 0, so runs[0] becomes 06TYPE1, 06DATA1 and
// so on, and 06COUNT holds the number of runs.
MeasurementDocument documentOfRuns(const std::vector<Run>& runs) {
    MeasurementDocument doc;
    doc.add("[DATA]");
    doc.add("TYPE=6");
    doc.add("06COUNT=" + QString::number(runs.size()));
    for (int i = 0; i < int(runs.size()); ++i) {
        const Run& r = runs[i];
        const QString n = QString::number(i + 1);
        doc.add("06TYPE" + n + "=" + QString::number(r.type));
        doc.add("06ADDRESS" + n + "=10");
        doc.add("06SHORTNAME" + n + "=" + QString::fromUtf8(r.shortName));
        doc.add("06DESCRIPTION" + n + "=" + QString::fromUtf8(r.description));
        doc.add("06UNIT" + n + "=" + QString::fromUtf8(r.unit));
        // A missing bound means a missing key, not an empty one; the test of integer runs without
        // a stored range relies on that.
        if (r.dataMin)
            doc.add("06DATAMIN" + n + "=" + r.dataMin);
        if (r.dataMax)
            doc.add("06DATAMAX" + n + "=" + r.dataMax);
        // A sample is four hex digits of time followed by the value: a type 4 run with the value 5
        // at t = 10 gives "000A05". Four digits hold t up to 65535; a longer run would widen the
        // field and shift the value behind it.
        QStringList lines;
        for (int t = 0; t < r.samples; ++t)
            lines << QString::number(t, 16).toUpper().rightJustified(4, '0') + r.value(t);
        // The separator is a backslash and the letter n, two characters and no line break, so a
        // run's samples stay in one line of the document. The last sample is followed by a
        // separator too.
        doc.add("06DATA" + n + "=" + lines.join("\\n") + "\\n");
    }
    return doc;
}

// The mask keeps the result at two digits for whatever is passed: 5 gives "05", 256 gives "00" and
// -1 gives "FF".
QString hex2(int v) {
    return QString::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}
// The same with four digits: 90 gives "005A" and -1 gives "FFFF".
QString hex4(int v) {
    return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, '0');
}

// The tests refer to these runs by position, so a changed order or title breaks their
// expectations. The third has no unit on purpose of the axis title check, and the last carries
// stored bounds equal to its constant value.
const std::vector<Run> kFourRuns = {
    {4, "RPM", "Obroty", "[1/min]", [](int t) { return hex2(t % 200); }, 3000},
    {6, "VSS", "Predkosc", "[km/h]", [](int t) { return hex4(t / 10); }, 2000},
    {7, "ECT", "Temperatura", "", [](int t) { return hex4(90 - t % 7); }, 1000},
    {1, "MAP", "Cisnienie", "[kPa]", [](int) { return QString("42C80000"); }, 500, "42C80000",
     "42C80000"},
};

class RunListExtended : public ::testing::Test {
protected:
    // Fixed regional settings keep the results independent of the machine the tests run on.
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::English));
        doc = documentOfRuns(kFourRuns);
    }
    void TearDown() override {
        // The list goes first, so that it and its windows are taken down while the overridden
        // settings still hold.
        list.reset();
        Myutils::ResetRegionalSettings();
    }
    // No list exists until a test asks for it, which leaves time to replace `doc` beforehand. The
    // final `true` asks for the chart list instead of the picker.
    void makeList() {
        const RunKeys k = RunKeys::standard();
        list = std::make_unique<TFormZQD640Przebiegi>(nullptr, &doc, k.count, k.data, k.type,
                                                      k.description, k.shortName, k.unit, k.address,
                                                      k.dataMin, k.dataMax, true);
    }
    // The user switches to the extended mode and ticks every run.
    void extendedWithAllTicked() {
        makeList();
        // The mode has to change before the ticking: the standard mode holds two ticks and would
        // untick the oldest run at the third.
        QTest::mouseClick(list->RadioButtonFormWykres, Qt::LeftButton);
        for (int i = 0; i < list->RunCount(); ++i)
            list->ListView->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    // The windows come in run order with no entry for a run that has none, so an index into the
    // result equals the run index just as long as no earlier run lacks a window.
    std::vector<TFormWykres*> openWindows() const {
        std::vector<TFormWykres*> open;
        for (int i = 0; i < list->RunCount(); ++i)
            if (TFormWykres* w = list->chartWindow(i))
                open.push_back(w);
        return open;
    }
    // A closed window is destroyed later, from the event loop, so the wait is on a QPointer, which
    // turns null at the destruction; `w` must not be used afterwards. A failed ASSERT here leaves
    // this helper, not the test that called it.
    void closeAndWait(TFormWykres* w) {
        QPointer<TFormWykres> gone(w);
        w->close();
        ASSERT_TRUE(settle([&] { return gone.isNull(); }));
    }

    // The list is given the address of this member. It is declared before `list` so that it is
    // destroyed after it.
    MeasurementDocument doc;
    std::unique_ptr<TFormZQD640Przebiegi> list;
};

TEST_F(RunListExtended, WykresOpensAWindowPerTickedRunTheLastOnTop) {
    extendedWithAllTicked();
    EXPECT_TRUE(list->ToolButtonAnuluj->isEnabled());
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    std::vector<TFormWykres*> open = openWindows();
    ASSERT_EQ(open.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Tags count from 1 in the order of opening, which here is the order of the runs.
        EXPECT_EQ(open[i]->Tag, i + 1);
        EXPECT_TRUE(open[i]->isVisible());
        EXPECT_EQ(open[i]->Record(), list->runInfo(i));
    }
    EXPECT_EQ(open[0]->windowTitle(), "Obroty");
    EXPECT_EQ(open[0]->AxisTitleY(), "RPM [1/min]") << "the unit without its brackets";
    // The third run has an empty unit, so the title is the short name alone, with no empty
    // brackets behind it.
    EXPECT_EQ(open[2]->AxisTitleY(), "ECT");
    EXPECT_TRUE(QTest::qWaitForWindowActive(open[3])) << "the last one comes to the front";
    // The mode is locked as long as chart windows are open; another test checks that closing them
    // releases it.
    EXPECT_FALSE(list->RadioButtonFormZQD640Wykres->isEnabled());
    EXPECT_FALSE(list->RadioButtonFormWykres->isEnabled());
    EXPECT_TRUE(list->MenuItemGraphReplaceing->isEnabled());
    EXPECT_TRUE(list->MenuItemGraphCloseAll->isEnabled());
    // Each window has a lock item for every other.
    EXPECT_EQ(open[0]->LockItems().size(), 3u);

    // Again: the same windows, none more.
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    // Pointers are compared, so equality means the very same window objects and not merely as many
    // of them.
    EXPECT_EQ(openWindows(), open);
    EXPECT_EQ(WykresManager->Count(0), 4);

    // A closed window's run gets the next number after the highest open.
    closeAndWait(open[3]);
    EXPECT_EQ(list->chartWindow(3), nullptr);
    EXPECT_TRUE(list->MenuItemGraphCloseAll->isEnabled()) << "three remain";
    // The tags 1, 2 and 3 are still open, so the reopened run gets 4 again.
    list->OpenExtendedChart(3);
    EXPECT_EQ(list->chartWindow(3)->Tag, 4);
    closeAndWait(open[0]);
    // With tag 1 closed, 2, 3 and 4 remain and the next is 5: the numbering goes on from the
    // highest and does not fill the gap at 1.
    list->OpenExtendedChart(0);
    EXPECT_EQ(list->chartWindow(0)->Tag, 5);
}

TEST_F(RunListExtended, CtrlGOpensTheSelectedRunAndAWindowSelectsItsRunWhenActivated) {
    makeList();
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    QTest::mouseClick(list->RadioButtonFormWykres, Qt::LeftButton);
    list->ListView->setCurrentItem(list->ListView->topLevelItem(1));
    // Qt delivers a window's shortcuts while that window is active, so the list has to be active
    // before Ctrl+G is sent.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    QTest::keyClick(list.get(), Qt::Key_G, Qt::ControlModifier);
    // The chart list starts with its first two runs ticked, yet one window opens: this command
    // goes by the selected row and not by the ticks.
    ASSERT_EQ(openWindows().size(), 1u);
    TFormWykres* second = list->chartWindow(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), "Predkosc");

    list->ListView->setCurrentItem(list->ListView->topLevelItem(0));
    list->MenuItemGraph->trigger();
    TFormWykres* first = list->chartWindow(0);
    ASSERT_NE(first, nullptr);
    // Once the first window is known to be active, activating the second is a real change of
    // window, and that change is what has to move the selection from row 0 to row 1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));

    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    EXPECT_EQ(list->ListView->currentItem(), list->ListView->topLevelItem(1))
        << "the run of the window activated is selected";
    // The current item and the selected items are separate states of a Qt item view, so both are
    // checked.
    EXPECT_TRUE(list->ListView->topLevelItem(1)->isSelected());

    // Lista (Ctrl+G in the chart window) brings the list forward.
    QTest::keyClick(second, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitForWindowActive(list.get()));
    list->hide();
}

TEST_F(RunListExtended, ClosingEveryWindowLetsTheModeBeChosenAgain) {
    extendedWithAllTicked();
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    ASSERT_EQ(openWindows().size(), 4u);
    // "Zamknij okna wykresów" from the drop-down of "Wykres".
    ASSERT_EQ(list->ToolButtonAnuluj->menu(), list->MenuItemWykres);
    list->MenuItemGraphCloseAll->trigger();
    // The windows disappear through the event loop, so the lookup is repeated until it finds none
    // for any run.
    ASSERT_TRUE(settle([&] { return openWindows().empty(); }));
    // The manager goes with the last window, so whoever uses it has to reckon with null while no
    // chart is open.
    EXPECT_EQ(WykresManager, nullptr);
    EXPECT_TRUE(list->RadioButtonFormZQD640Wykres->isEnabled());
    EXPECT_TRUE(list->RadioButtonFormWykres->isEnabled());
    EXPECT_FALSE(list->MenuItemGraphReplaceing->isEnabled());
    EXPECT_FALSE(list->MenuItemGraphCloseAll->isEnabled());
}

TEST_F(RunListExtended, ClosingTheListClosesAndFreesItsWindows) {
    extendedWithAllTicked();
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    // Raw pointers would dangle once the list is destroyed; a QPointer can still be asked whether
    // its window is gone.
    std::vector<QPointer<TFormWykres>> open;
    for (TFormWykres* w : openWindows())
        open.emplace_back(w);
    ASSERT_EQ(open.size(), 4u);
    // Two of them locked, one hidden: all go with the list.
    open[0]->LockItems()[0].first->trigger();
    open[2]->hide();
    // No wait follows, so the windows have to be destroyed within the list's own destruction,
    // unlike a window closed by itself.
    list.reset();
    for (const QPointer<TFormWykres>& w : open)
        EXPECT_TRUE(w.isNull());
    EXPECT_EQ(WykresManager, nullptr);
    // The condition is never met, so this just lets pending events run for a short while, in which
    // an event still meant for a freed window would show itself.
    settle([] { return false; }, 20);
}

TEST_F(RunListExtended, SzeregujTilesTheWindowsAndBringsTheSelectedOneForward) {
    extendedWithAllTicked();
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    std::vector<TFormWykres*> open = openWindows();
    // The windows start on top of each other, so a command that moved nothing could not pass for a
    // tiling.
    for (TFormWykres* w : open)
        w->setGeometry(50, 50, 600, 400);
    list->ListView->setCurrentItem(list->ListView->topLevelItem(1));
    list->MenuItemGraphReplaceing->trigger();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The first window is placed without a predecessor, and each later one from the rectangle of
    // the window before it. A change in one placement therefore carries on through the rest of the
    // chain.
    QRect previous = PlaceWindowRect(screen, open[0]->MinimumFrameSize(), nullptr);
    // The frame geometry includes the title bar and borders, to match a rectangle computed from
    // the minimum frame size.
    EXPECT_EQ(open[0]->frameGeometry(), previous);
    for (int i = 1; i < 4; ++i) {
        previous = PlaceWindowRect(screen, open[i]->MinimumFrameSize(), &previous);
        EXPECT_EQ(open[i]->frameGeometry(), previous) << i;
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(open[1])) << "the selected run's window on top";
}

TEST_F(RunListExtended, OptionsOkStoresThemAndEveryWindowShowsThem) {
    extendedWithAllTicked();
    // Two windows remain, enough to show that the options reach more than the first.
    list->ListView->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    list->ListView->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    ASSERT_EQ(openWindows().size(), 2u);

    // The dialog opens at the stored values (here what a user who never
    // chose has); the user restores the dialog's defaults and confirms.
    int brightness = 0;
    bool defaultOffered = false;
    // The handler runs inside the trigger() below, so what it sees is carried out in captured
    // locals and checked after that call.
    testenv::setDialogHandler([&](QDialog& d) {
        auto* options = qobject_cast<TFormWykresOpcje*>(&d);
        EXPECT_NE(options, nullptr);
        if (!options)
            return int(QDialog::Rejected);
        EXPECT_EQ(FormWykresOpcje, options);
        brightness = options->TrackBarBrightness->value();
        defaultOffered = options->ButtonDomyslnie->isEnabled();
        QTest::mouseClick(options->ButtonDomyslnie, Qt::LeftButton);
        // This comes after the defaults button, which would put the break time back to 3.0. The
        // slider's position 1 is stored as 0.1.
        options->TrackBarCzasPrzerwy->setValue(1);
        QTest::mouseClick(options->ButtonOK, Qt::LeftButton);
        return options->result();
    });
    list->MenuItemGraphOption->trigger();
    EXPECT_EQ(FormWykresOpcje, nullptr);
    // With nothing chosen yet the brightness is the full 255, while the dialog's default is 192;
    // that difference is why the defaults button is enabled.
    EXPECT_EQ(brightness, 255);
    EXPECT_TRUE(defaultOffered);
    TGraphSettings stored;
    ASSERT_TRUE(ReadGraphSettings(stored));
    // Brightness is stored as a fraction of 255, so the slider's 192 becomes 192 / 255, about
    // 0.753.
    EXPECT_EQ(stored, (TGraphSettings{0.1, 192 / 255.0, 0xFFFFFF, 0x000000, 0x800000}));
    for (TFormWykres* w : openWindows()) {
        EXPECT_EQ(w->BackgroundColor(), 0xFFFFFF);
        EXPECT_EQ(w->AddLineColor(), 0x800000);
        EXPECT_DOUBLE_EQ(w->BreakTime(), 0.1);
    }

    // Cancelled: nothing is stored.
    testenv::setDialogHandler([](QDialog& d) {
        // The colour is changed before the rejection, since storing unchanged values by mistake
        // would go unnoticed.
        static_cast<TFormWykresOpcje&>(d).SetBackgroundColor(0x00FF00);
        return int(QDialog::Rejected);
    });
    list->MenuItemGraphOption->trigger();
    ReadGraphSettings(stored);
    EXPECT_EQ(stored.BackgroundColor, 0xFFFFFF);
    EXPECT_EQ(openWindows()[0]->BackgroundColor(), 0xFFFFFF);
}

// "Domyślnie" of the options opened from the list weighs all five stored
// values against the dialog's defaults, the two colours the list hands over
// past the other setters among them.
TEST_F(RunListExtended, OptionsOfferDomyslnieWhenAnyStoredValueDiffers) {
    // These have to agree with the dialog's own defaults: the first case expects the button to be
    // disabled and fails if one value drifts.
    const TGraphSettings dialogDefaults{3.0, 192 / 255.0, 0xFFFFFF, 0x000000, 0x800000};
    const struct {
        const char* what;
        std::function<void(TGraphSettings&)> change;
        bool offered;
    } cases[] = {
        {"all five at the dialog's defaults", [](TGraphSettings&) {}, false},
        {"axis colour", [](TGraphSettings& s) { s.AxisColor = 65535; }, true},
        {"cursor colour", [](TGraphSettings& s) { s.AddLineColor = 0xFFFF00; }, true},
        {"background", [](TGraphSettings& s) { s.BackgroundColor = 0x000000; }, true},
        {"brightness", [](TGraphSettings& s) { s.Brightness = 1.0; }, true},
        {"break time", [](TGraphSettings& s) { s.DeltaTime = 0.5; }, true},
    };
    extendedWithAllTicked();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a fresh copy keeps the cases apart, so at most one field differs from the
        // defaults.
        TGraphSettings stored = dialogDefaults;
        c.change(stored);
        WriteGraphSettings(stored);
        // -1 equals neither false nor true, so both checks fail if the handler did not get to run,
        // even where false is expected.
        int handedOver = -1;
        int shown = -1;
        testenv::setDialogHandler([&](QDialog& d) {
            auto* options = qobject_cast<TFormWykresOpcje*>(&d);
            if (!options)
                return int(QDialog::Rejected);
            // Read before exec(), when the list has set its values but the dialog has not come up
            // yet.
            handedOver = options->ButtonDomyslnie->isEnabled();
            // The timer is set before exec() and fires in its event loop, when the dialog is up.
            // The reject() then ends that loop; without it trigger() would not return.
            QTimer::singleShot(0, &d, [&shown, options] {
                shown = options->ButtonDomyslnie->isEnabled();
                options->reject();
            });
            return d.exec();
        });
        list->MenuItemGraphOption->trigger();
        EXPECT_EQ(handedOver, c.offered) << "as the list handed the values over";
        EXPECT_EQ(shown, c.offered) << "as the dialog shows";
    }
}

// The scanner stores no range with runs of integers: the window takes it from
// the samples, so that a flat run is drawn in the plot and "-" zooms out.
TEST_F(RunListExtended, AnIntegerRunWithoutAStoredRangeTakesItFromItsSamples) {
    // The document is replaced in place before the list is made, so the list reads these runs
    // through the same address.
    doc = documentOfRuns({
        {6, "FLAT", "Stala", "", [](int) { return hex4(50); }, 300},
        {4, "BYTE", "Bajt", "", [](int t) { return hex2(t % 256); }, 600},
        {1, "MAP", "Cisnienie", "", [](int) { return QString("42C80000"); }, 100, "00000000",
         "447A0000"},
    });
    extendedWithAllTicked();
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    std::vector<TFormWykres*> open = openWindows();
    ASSERT_EQ(open.size(), 3u);

    TFormWykres* flat = open[0];
    // A flat run at 50 is given 45 to 55, and a margin of 6 percent of that width, 0.6, is split
    // between both ends: 44.7 to 55.3.
    EXPECT_NEAR(flat->ValueView().NominalLow(), 44.7, 1e-9);
    EXPECT_NEAR(flat->ValueView().NominalHigh(), 55.3, 1e-9);
    EXPECT_FALSE(flat->ButtonZoomInY->isEnabled()) << "one value: no value zoom";
    flat->resize(600, 300);
    const QImage image = flat->PaintBox->grab().toImage();
    std::vector<int> redRows;
    // The middle column of the plot is searched for pure red, the colour of the trace. Since 50 is
    // the centre of 44.7 to 55.3, the line should lie at half the height, give or take a pixel of
    // rounding.
    for (int y = 0; y < image.height(); ++y) {
        if (QColor(image.pixel(image.width() / 2, y)) == QColor(255, 0, 0))
            redRows.push_back(y);
    }
    ASSERT_EQ(redRows.size(), 1u) << "the run is a line across the plot";
    EXPECT_NEAR(redRows[0], image.height() / 2, 1) << "in its middle";

    TFormWykres* bytes = open[1];
    // 600 samples pass through 0 to 255 more than twice, so the data span 255. Widened by a fifth
    // that is 306, and with the margin 324.36.
    EXPECT_NEAR(bytes->ValueView().NominalHigh() - bytes->ValueView().NominalLow(),
                255 * 1.2 * 1.06, 1e-9);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(bytes->ButtonZoomOutY, Qt::LeftButton);
    // The zoomed width is reckoned from the data, 8 * 255 = 2040, without the two factors of the
    // nominal view.
    EXPECT_DOUBLE_EQ(bytes->ValueView().High() - bytes->ValueView().Low(), 8 * 255)
        << "three steps out: eight times the data";

    TFormWykres* stored = open[2];
    // The stored bounds are 0 and 1000. A fifth more gives -100 to 1100, and half of 6 percent of
    // 1200 is 36, hence -136. The samples are all 100, so a range taken from them would lie
    // elsewhere.
    EXPECT_NEAR(stored->ValueView().NominalLow(), -100 - 36, 1e-9) << "a stored range is kept";
}

// The list is modal to the main window; its chart windows stay usable.
TEST_F(RunListExtended, TheModalListDoesNotBlockItsChartWindows) {
    QWidget main;
    auto* mainButton = new QPushButton("main", &main);
    int mainClicks = 0;
    QObject::connect(mainButton, &QPushButton::clicked, [&] { ++mainClicks; });
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const RunKeys k = RunKeys::standard();
    list = std::make_unique<TFormZQD640Przebiegi>(&main, &doc, k.count, k.data, k.type,
                                                  k.description, k.shortName, k.unit, k.address,
                                                  k.dataMin, k.dataMax, true);
    QPointer<TFormWykres> chart;
    quint32 zoomBefore = 0;
    quint32 zoomAfter = 0;
    testenv::setDialogHandler([&](QDialog& d) {
        // The clicks wait for the event loop of d.exec(), since the list blocks the main window
        // only once it is being shown modally.
        QTimer::singleShot(0, &d, [&] {
            QTest::mouseClick(list->RadioButtonFormWykres, Qt::LeftButton);
            // The first two runs are ticked from the start, so run 0 gets a window without further
            // ticking.
            QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
            chart = list->chartWindow(0);
            if (!chart || !QTest::qWaitForWindowExposed(chart.data())) {
                // Without a chart there is nothing to click, and the loop has to be ended here or
                // exec() would not return.
                d.reject();
                return;
            }
            // Clicks as the window system delivers them: the main window's
            // is blocked by the list, the chart window's is not.
            const auto click = [](QWidget* target) {
                QWindow* window = target->window()->windowHandle();
                // The click position has to be relative to the window, so the centre of the button
                // is taken through global coordinates.
                QTest::mouseClick(
                    window, Qt::LeftButton, {},
                    window->mapFromGlobal(target->mapToGlobal(target->rect().center())));
            };
            click(mainButton);
            zoomBefore = chart->TimeView().Zoom();
            click(chart->ButtonZoomOutX);
            zoomAfter = chart->TimeView().Zoom();
            QTest::mouseClick(list->ToolButtonOK, Qt::LeftButton);
        });
        return d.exec();
    });
    EXPECT_EQ(list->ShowModal(), TFormZQD640Przebiegi::ResultCancel) << "Powrót";
    EXPECT_EQ(mainClicks, 0) << "the list is modal";
    ASSERT_FALSE(chart.isNull()) << "the windows last as long as the list";
    EXPECT_EQ(zoomAfter, 2 * zoomBefore) << "a chart window takes the user's click";
    // The list, not the end of its modal showing, decides how long the chart lives. It is
    // destroyed here while `main`, which it was given, still exists.
    list.reset();
    EXPECT_TRUE(chart.isNull());
}

} // namespace
