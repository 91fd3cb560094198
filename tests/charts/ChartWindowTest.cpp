/*
 * Runs the chart window as a user would: samples are added, DataLoaded is called, the window is
 * shown, and then mouse, keys, buttons and menus act on it while the tests read back the view, the
 * series and the read-outs. Dialogs and message boxes are answered by handlers that must be set
 * before the action that opens them, since that action does not return until the dialog is done.
 * These handlers, the regional settings and the loaded language are shared by the whole process,
 * so the fixture puts back what its tests change. The last test loads the shipped English before
 * it builds any window and checks the texts shown.
 */
#include "charts/ChartWidgets.h"
#include "charts/Tformzqd640przebiegi.h"
#include "charts/Tformzqd640wykres.h"
#include "charts/Tformzqd640wykresopcje.h"
#include "charts/Tformzqd640wykresznajdz.h"
#include "core/Myutils.h"
#include "core/Tlanguage.h"
#include "platform/ModalDialogs.h"
#include "support/DocumentOf.h"
#include "support/EventWait.h"
#include "support/ScriptedBoxes.h"
#include "support/ShippedLanguage.h"
#include "support/TestEnvironment.h"
#include "support/TextRecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The chart of a left run rising by 1 every tenth from 0 s to 100 s (its
// value is its tenth) and, when asked for, a right run of 1, 7, 3, 9 at
// 0, 1, 2 and 3 s.
class ChartWindow : public ::testing::Test {
protected:
    // English settings fix the decimal point, which the expected read-outs such as "2.5" rely on.
    void SetUp() override { Myutils::OverrideRegionalSettings(QLocale(QLocale::English)); }
    void TearDown() override {
        // The window goes first, so it is never alive while the shared settings below change under
        // it.
        window.reset();
        Myutils::ResetRegionalSettings();
        testenv::setBoxHandler({});
        // One test takes the box handler away to get a real message box. Installing the scripted
        // boxes again keeps a later test from waiting on a box nobody answers.
        ScriptedBoxes::instance().install();
    }

    void open(bool withRight) {
        window = std::make_unique<TFormZQD640Wykres>(nullptr);
        window->ClearSeries();
        window->SetSeriesName(true, "RAMP - Rampa [1]");
        // Sample times are whole tenths of a second. The loop includes 1000, so there are 1001
        // samples and the last stands at 100 s.
        for (int t = 0; t <= 1000; ++t)
            window->AddSample(true, t, t);
        if (withRight) {
            window->SetSeriesName(false, "R - Prawy [V]");
            const double values[] = {1, 7, 3, 9};
            for (int i = 0; i < 4; ++i)
                window->AddSample(false, i * 10, values[i]);
        }
        window->MenuItemSearchClick(nullptr);
        window->DataLoaded();
        window->resize(900, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle([] { return false; }, 20);
    }

    int plotWidth() const { return window->PaintBoxWykres->width(); }
    int plotHeight() const { return window->PaintBoxWykres->height(); }

    // Paints what is pending and returns the left read-out.
    QString leftReadout() {
        // repaint paints before it returns, where update would only queue it, so the label below
        // already shows the current cursor position.
        window->PaintBoxWykres->repaint();
        return window->LabelOsLewaWartosci->text();
    }
    QString rightReadout() {
        window->PaintBoxWykres->repaint();
        return window->LabelOsPrawaWartosci->text();
    }

    // Sends the event straight to the plot, which also allows an x beyond its edge. The argument
    // button is the one that changed and held are those down afterwards: a release has the left
    // button in the first and none in the second. The height does not matter to the callers, so it
    // is the middle.
    void mouse(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF at(x, plotHeight() / 2);
        QMouseEvent event(type, at, window->PaintBoxWykres->mapToGlobal(at), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(window->PaintBoxWykres, &event);
    }
    // The user drags with the left button from one column to another.
    void drag(int from, int to) {
        // The plain move comes first because a press grabs the cursor line only when it is near
        // it; the drag must start where the line stands.
        mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int x = from; x != to; x += (to > from ? 1 : -1))
            mouse(QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
        // The loop stops one column short of the target, so this move delivers the target itself,
        // and is the only one when both columns are the same.
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // What the user does in the find dialog when it comes up.
    void whenFindDialog(const QString& value, bool smaller, bool backward, int series) {
        // The handler runs later, when the dialog opens and this function has long returned, so it
        // has to hold copies of the arguments.
        testenv::setDialogHandler([=](QDialog& d) {
            auto* find = qobject_cast<TFormZQD640WykresZnajdz*>(&d);
            // ASSERT_NE cannot be used in a function that returns a value, so the check is
            // followed by a return of its own to keep the null pointer from being used.
            EXPECT_NE(find, nullptr);
            if (!find)
                return int(QDialog::Rejected);
            // While the dialog is open the global pointer refers to it.
            EXPECT_EQ(FormZQD640WykresZnajdz, find);
            QTest::keyClicks(find->EditValue, value);
            if (smaller)
                QTest::mouseClick(find->RadioGroupSearchKind->Item(1), Qt::LeftButton);
            if (backward)
                QTest::mouseClick(find->RadioGroupSearchDirection->Item(1), Qt::LeftButton);
            // The first series is already chosen, and with a single run the group is hidden, so
            // only a later one is clicked.
            if (series > 0)
                QTest::mouseClick(find->RadioGroupWykres->Item(series), Qt::LeftButton);
            QTest::mouseClick(find->ButtonOK, Qt::LeftButton);
            // The result comes from the real OK button, so a value the dialog refuses does not
            // count as accepted.
            return find->result();
        });
    }

    void pressCtrlF() {
        window->activateWindow();
        // A shortcut fires only in the active window. A failed assertion here leaves just this
        // helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    }

    std::unique_ptr<TFormZQD640Wykres> window;
};

// The value strips are narrow: a value far wider than usual is written
// shorter in the read-out and on the axis, rather than running into the
// read-out's caption or losing its first digits, and a name longer than its
// strip ends in an ellipsis. Every text of the strips and of the time axis
// reads whole, in a large window and in the smallest.
TEST_F(ChartWindow, EveryTextOfTheStripsIsReadable) {
    // Runs from 1e38 up to 2.98e38 and starts over every ten seconds. That stays below the largest
    // single, about 3.4e38.
    const auto big = [](int t) { return 1e38 * (1 + (t % 100) / 50.0); };
    // From about 1.4e-10 to 1.4e-8, with sevenths that never end, so the texts would need many
    // decimals.
    const auto small = [](int t) { return (t % 100 + 1) / 7e9; };
    const auto ramp = [](int t) { return double(t); };
    const struct {
        const char* what;
        std::function<double(int)> left;
        std::function<double(int)> right;
    } cases[] = {
        {"beyond 1e38 and of many decimals", big, small},
        {"a ramp and beyond 1e38", ramp, big},
    };
    for (const auto& c : cases) {
        for (const bool smallest : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (smallest ? ", smallest" : ""));
            window = std::make_unique<TFormZQD640Wykres>(nullptr);
            window->ClearSeries();
            window->SetSeriesName(true,
                                  QString::fromUtf8("RPM - Obroty silnika wału korbowego [1/min]"));
            window->SetSeriesName(false, "MAP - Cisnienie [kPa]");
            for (int t = 0; t <= 1000; ++t) {
                window->AddSample(true, t, c.left(t));
                window->AddSample(false, t, c.right(t));
            }
            window->MenuItemSearchClick(nullptr);
            window->DataLoaded();
            window->resize(900, 600);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            if (smallest)
                window->resize(window->minimumSize());
            settle([] { return false; }, 10);
            // The test may be run under a scale factor set in the environment. This makes sure the
            // window really has it, as a plain run would otherwise pass in its place.
            EXPECT_DOUBLE_EQ(window->devicePixelRatioF(),
                             qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
            // Puts the cursor line in the middle of the plot, where both runs have samples, so
            // both read-outs have a value to show.
            mouse(QEvent::MouseButtonDblClick, plotWidth() / 2, Qt::LeftButton, Qt::LeftButton);
            window->PaintBoxWykres->repaint();

            // The three painted axes, and the panels that hold the read-out captions.
            for (QWidget* part :
                 {static_cast<QWidget*>(window->PaintBoxOsLewa),
                  static_cast<QWidget*>(window->PaintBoxOsPrawa),
                  static_cast<QWidget*>(window->PaintBoxOsCzasu),
                  window->LabelOsLewa->parentWidget(), window->LabelOsPrawa->parentWidget()}) {
                const std::vector<TextRecorder::Text> texts = TextRecorder::of(part, true);
                const QStringList faults = TextRecorder::unreadable(texts, QRectF(part->rect()));
                EXPECT_TRUE(faults.isEmpty()) << part->objectName().toStdString() << ":\n"
                                              << faults.join("\n").toStdString();
                // A part that drew nothing would have no unreadable text either, so at least two
                // texts are required.
                EXPECT_GE(texts.size(), 2u) << part->objectName().toStdString();
            }
            for (QLabel* readout : {window->LabelOsLewaWartosci, window->LabelOsPrawaWartosci}) {
                // A read-out is always two lines, the time and below it the value.
                const QStringList lines = readout->text().split('\n');
                ASSERT_EQ(lines.size(), 2);
                EXPECT_FALSE(lines[1].isEmpty()) << "the cursor stands on both runs";
                const QString value = lines[1];
                const double read = QLocale::c().toDouble(value);
                // Only the huge values are looked at; the ramp and the tiny ones fall below this
                // bound. Every huge sample is at least 1e38, a number of 39 digits, so one that
                // had lost two digits would read less than that.
                if (read >= 1e30) {
                    EXPECT_GE(read, 1e38) << "written shorter, not cut: " << value.toStdString();
                }
            }
            // Assigning a new window would build it before the old one is destroyed. Resetting
            // here keeps just one alive at a time.
            window.reset();
        }
    }
}

TEST_F(ChartWindow, LoadedItShowsTheRunsFromTheirStartWithTheZoomThatFits) {
    open(true);
    const ChartTimeView& view = window->TimeView();
    ASSERT_GT(plotWidth(), 100);
    // With 1000 columns or more the whole run would fit at level 1, and the zoom and scroll checks
    // below would have nothing to show.
    ASSERT_LT(plotWidth(), 1000) << "the run does not fit at a tenth a column";
    EXPECT_EQ(view.PlotWidth(), plotWidth());
    EXPECT_EQ(view.Start(), 0);
    EXPECT_EQ(view.Level(), 1);
    // The level is the number of tenths a column stands for. The largest is 1000 divided by the
    // columns after the first, rounded up: a plot of 501 columns gives 1499 / 500, which is 2, and
    // puts the last sample in column 500.
    EXPECT_EQ(view.MaxLevel(), (1000 + plotWidth() - 2) / (plotWidth() - 1));
    EXPECT_TRUE(window->ToolButtonPomniejsz->isEnabled());
    EXPECT_TRUE(window->ToolButtonCalyWykres->isEnabled());
    EXPECT_FALSE(window->ToolButtonPowieksz->isEnabled());
    EXPECT_FALSE(window->ToolButtonSzczegoly->isEnabled());
    EXPECT_TRUE(window->ScrollBarCzas->isEnabled());
    // At the end of the scroll range the last sample stands in the last column: with 501 columns
    // the start is then 500.
    EXPECT_EQ(window->ScrollBarCzas->maximum(), 1000 - (plotWidth() - 1));
    EXPECT_TRUE(window->TrackBar->isVisible());
    // The track bar runs against the level: level 1 is its right end.
    EXPECT_EQ(window->TrackBar->value(), window->TrackBar->maximum());
    for (QToolButton* b : {window->ToolButtonOsLewaPlus, window->ToolButtonOsLewaMinus,
                           window->ToolButtonOsLewaDomyslnie, window->ToolButtonOsPrawaPlus})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(window->PanelOsPrawaTlo->isVisible());
    EXPECT_EQ(window->PanelOsLewa->height(), window->PanelWykres->height())
        << "a value axis spans the plot";
    EXPECT_TRUE(window->MenuItemSearch->isEnabled());
    // Finding the next needs an earlier hit, and nothing has been searched for yet.
    EXPECT_FALSE(window->MenuItemSearchAgain->isEnabled());
    // The cursor stands at 0 s, on the first samples of both runs.
    EXPECT_EQ(leftReadout(), "0\n0");
    EXPECT_EQ(rightReadout(), "0\n1");
    EXPECT_EQ(window->LabelOsLewa->text(), "czas:\nwart.:");
}

TEST_F(ChartWindow, WithoutARightRunItsStripIsHidden) {
    open(false);
    EXPECT_FALSE(window->PanelOsPrawaTlo->isVisible());
    EXPECT_FALSE(window->ToolButtonOsPrawaPlus->isEnabled());
    // With no run to read, both lines are empty but the line break between them stays.
    EXPECT_EQ(rightReadout(), "\n");
}

TEST_F(ChartWindow, TheZoomButtonsAndTheTrackBarChangeTheVisibleWindow) {
    open(true);
    const ChartTimeView& view = window->TimeView();
    const int maxLevel = view.MaxLevel();
    // With one level only, none of the zoom buttons would have anything to do.
    ASSERT_GE(maxLevel, 2);

    QTest::mouseClick(window->ToolButtonCalyWykres, Qt::LeftButton);
    EXPECT_EQ(view.Level(), maxLevel);
    EXPECT_FALSE(window->ScrollBarCzas->isEnabled()) << "the whole run is shown";
    EXPECT_FALSE(window->ToolButtonCalyWykres->isEnabled());
    EXPECT_FALSE(window->ToolButtonPomniejsz->isEnabled());
    EXPECT_TRUE(window->ToolButtonPowieksz->isEnabled());
    EXPECT_TRUE(window->ToolButtonSzczegoly->isEnabled());
    EXPECT_EQ(window->TrackBar->value(), 1);
    EXPECT_LE(view.ColumnOf(1000), plotWidth() - 1);
    // What the plot shows: the run's line up to its last sample, no further.
    const QImage plot = window->PaintBoxWykres->grab().toImage();
    // Looks down one column of the picture for pure red, the colour of the left run and of the
    // cursor line. The cursor stands in column 0, so red further right can only come from the run.
    const auto red = [&plot](int x) {
        for (int y = 0; y < plot.height(); ++y) {
            if (QColor(plot.pixel(x, y)) == QColor(255, 0, 0))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(red(1)) << "the cursor line stands in column 0";
    EXPECT_TRUE(red(view.ColumnOf(1000)));
    EXPECT_FALSE(red(view.ColumnOf(1000) + 3));

    QTest::mouseClick(window->ToolButtonPowieksz, Qt::LeftButton);
    EXPECT_EQ(view.Level(), maxLevel - 1);
    QTest::mouseClick(window->ToolButtonSzczegoly, Qt::LeftButton);
    EXPECT_EQ(view.Level(), 1);
    // At level 1 the visible time in tenths equals the number of columns.
    EXPECT_DOUBLE_EQ(view.EndTenths() - view.StartTenths(), plotWidth());
    QTest::mouseClick(window->ToolButtonPomniejsz, Qt::LeftButton);
    EXPECT_EQ(view.Level(), 2);

    // The track bar: its left end is the whole run, its right end a tenth a column.
    window->TrackBar->setFocus();
    QTest::keyClick(window->TrackBar, Qt::Key_Home);
    EXPECT_EQ(view.Level(), maxLevel);
    QTest::keyClick(window->TrackBar, Qt::Key_End);
    EXPECT_EQ(view.Level(), 1);
    EXPECT_TRUE(window->ScrollBarCzas->isEnabled());
}

TEST_F(ChartWindow, TheTimeScrollBarReachesTheLastSample) {
    open(false);
    // triggerAction moves the bar the way a user's action does and so makes the window follow.
    window->ScrollBarCzas->triggerAction(QAbstractSlider::SliderToMaximum);
    const ChartTimeView& view = window->TimeView();
    EXPECT_EQ(view.Start(), 1000 - (plotWidth() - 1));
    // The cursor in the last column reads the last sample out.
    drag(0, plotWidth() + 50);
    EXPECT_EQ(window->CursorX(), plotWidth() - 1) << "held at the plot's last column";
    // The start is 1000 less the last column's number and the cursor adds that number again, which
    // gives tenth 1000 whatever the plot's width.
    EXPECT_EQ(leftReadout(), "100\n1000");

    // A click beside the thumb goes a tenth of the scroll range back.
    const int before = window->ScrollBarCzas->value();
    window->ScrollBarCzas->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(view.Start(), before - view.LargeStep());
    window->ScrollBarCzas->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view.Start(), 0);
}

TEST_F(ChartWindow, DraggingTheCursorLineMovesTheReadOut) {
    open(true);
    // Resting next to the line shows the splitter; three columns away not.
    mouse(QEvent::MouseMove, 1, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->PaintBoxWykres->cursor().shape(), Qt::SplitHCursor);
    mouse(QEvent::MouseMove, 3, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->PaintBoxWykres->cursor().shape(), Qt::ArrowCursor);
    mouse(QEvent::MouseButtonPress, 3, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 3, Qt::LeftButton, Qt::NoButton);
    // The press came three columns from the line, so it did not take hold of it.
    EXPECT_EQ(window->CursorX(), 0) << "a press away from the line leaves it";

    drag(1, 200);
    EXPECT_EQ(window->CursorX(), 200);
    // At level 1 and start 0, column 200 is tenth 200, which is 20 s, and the ramp's value there
    // is 200.
    EXPECT_EQ(leftReadout(), "20\n200");
    EXPECT_EQ(rightReadout(), "3\n9") << "a loaded run joins all: its last sample is nearest";

    // A double click puts the line where the mouse is.
    mouse(QEvent::MouseButtonDblClick, 25, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window->CursorX(), 25);
    EXPECT_EQ(leftReadout(), "2.5\n25");
    // 2.5 s lies exactly between the right run's samples at 2 s and 3 s; the earlier one is read.
    EXPECT_EQ(rightReadout(), "2\n3");
}

TEST_F(ChartWindow, EachValueAxisZoomsAndScrollsOnItsOwn) {
    open(true);
    const double leftSpan = window->LeftSeries().High() - window->LeftSeries().Low();
    const double rightSpan = window->RightSeries().High() - window->RightSeries().Low();
    EXPECT_FALSE(window->ScrollBarOsLewa->isEnabled());
    QTest::mouseClick(window->ToolButtonOsLewaPlus, Qt::LeftButton);
    // One press of plus halves the visible span of its own axis, and the right one keeps its span.
    EXPECT_DOUBLE_EQ(window->LeftSeries().High() - window->LeftSeries().Low(), leftSpan / 2);
    EXPECT_DOUBLE_EQ(window->RightSeries().High() - window->RightSeries().Low(), rightSpan);
    // The axis can be scrolled only once it shows less than its data.
    ASSERT_TRUE(window->ScrollBarOsLewa->isEnabled());
    EXPECT_FALSE(window->ScrollBarOsPrawa->isEnabled());

    window->ScrollBarOsLewa->triggerAction(QAbstractSlider::SliderToMinimum);
    // The low end of the vertical bar is its top, so the minimum shows the highest values.
    EXPECT_DOUBLE_EQ(window->LeftSeries().High(), window->LeftSeries().Max())
        << "the top of the data";
    EXPECT_DOUBLE_EQ(window->LeftSeries().High() - window->LeftSeries().Low(), leftSpan / 2);

    QTest::mouseClick(window->ToolButtonOsLewaDomyslnie, Qt::LeftButton);
    EXPECT_EQ(window->LeftSeries().Low(), window->LeftSeries().Min());
    EXPECT_FALSE(window->ScrollBarOsLewa->isEnabled());
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(window->ToolButtonOsPrawaMinus, Qt::LeftButton);
    // Six presses reach the widest span, where minus is switched off and plus remains as the way
    // back.
    EXPECT_FALSE(window->ToolButtonOsPrawaMinus->isEnabled()) << "held at twenty times the data";
    EXPECT_TRUE(window->ToolButtonOsPrawaPlus->isEnabled());
}

TEST_F(ChartWindow, CtrlFFindsTheValueCentresItAndF3FindsTheNext) {
    open(true);
    // Values above 950 in the left run, forward: 951 at 95.1 s.
    whenFindDialog("950", false, false, 0);
    pressCtrlF();
    const ChartTimeView& view = window->TimeView();
    // In the ramp a sample's index, its tenth and its value are the same number. 950 itself is no
    // hit, since the search wants a greater value.
    EXPECT_EQ(window->Search().index, 951);
    EXPECT_TRUE(view.ShowsTenth(951));
    // Centring tenth 951 would start the view at 951 less half the plot. In a plot wider than 100
    // columns that is past the last start, so it is held there.
    EXPECT_EQ(view.Start(), view.LastStart()) << "centred as far as the data's end allows";
    EXPECT_EQ(leftReadout(), "95.1\n951");
    EXPECT_TRUE(window->MenuItemSearchAgain->isEnabled());

    // F3 repeats the search without a dialog and goes on behind the last hit.
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(window->Search().index, 952);
    EXPECT_EQ(leftReadout(), "95.2\n952");

    // The right run: 1, 7, 3, 9 above 5 gives 7, then 9, then 7 again.
    whenFindDialog("5", false, false, 1);
    pressCtrlF();
    EXPECT_EQ(window->Search().series, 1);
    EXPECT_EQ(window->Search().index, 1) << "a new series starts at its own first sample";
    QTest::keyClick(window.get(), Qt::Key_F3);
    // The sample at index 2 is 3, not above 5, and is passed over. The next F3 runs past the end
    // and begins again at index 1.
    EXPECT_EQ(window->Search().index, 3);
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(window->Search().index, 1);
    // The first hit in the right run, at tenth 10, lay outside the view and brought it back to the
    // start. The later hits at tenths 30 and 10 were already in sight.
    EXPECT_EQ(view.Start(), 0) << "the hit lay in the window: nothing moved";
    EXPECT_EQ(rightReadout(), "1\n7");
}

TEST_F(ChartWindow, ASearchThatFindsNothingSaysSoInARealBox) {
    open(false);
    // The ramp starts at 0, so nothing in it is smaller than -1.
    whenFindDialog("-1", true, false, 0);
    // The real box comes up; the user answers it.
    testenv::setBoxHandler({});
    QString caption;
    QString text;
    // The message box holds up pressCtrlF until it is answered, so the answer has to come from a
    // timer that fires inside the box's own event loop.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // While no message box is up, the timer simply tries again at its next tick.
        if (!box)
            return;
        // The texts are taken before the click, which closes the box.
        caption = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        answer.stop();
        box->button(QMessageBox::Ok)->click();
    });
    // Started before the key press, which does not return while the box is open.
    answer.start(10);
    pressCtrlF();
    EXPECT_EQ(caption, "Informacja");
    EXPECT_EQ(text, QString::fromUtf8("Na wykresie brak jest próbki spełniającej parametry "
                                      "poszukiwań"));
    EXPECT_FALSE(window->MenuItemSearchAgain->isEnabled());
    EXPECT_EQ(window->TimeView().Start(), 0);
    EXPECT_EQ(window->CursorX(), 0) << "neither the window nor the cursor moved";

    // A cancelled search starts the next one afresh.
    testenv::setDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    pressCtrlF();
    // An index of -1 means that there is no hit to go on from.
    EXPECT_EQ(window->Search().index, -1);
}

TEST_F(ChartWindow, ThePopupOfAValueAxisOffersOnlyItsOwnSeries) {
    open(true);
    // The popup holds copies of the menu bar's items, and PopupCopyOf finds the copy that belongs
    // to an item.
    QAction* leftCopy = window->PopupCopyOf(window->MenuItemWykresLewy->menuAction());
    QAction* rightCopy = window->PopupCopyOf(window->MenuItemWykresPrawy->menuAction());
    ASSERT_NE(leftCopy, nullptr);
    ASSERT_NE(rightCopy, nullptr);
    EXPECT_EQ(leftCopy->text(), "Wykres lewy") << "the copies lose their accelerators";

    QTest::mousePress(window->PaintBoxOsLewa, Qt::RightButton);
    QTest::mouseRelease(window->PaintBoxOsLewa, Qt::RightButton);
    EXPECT_TRUE(leftCopy->isVisible());
    EXPECT_FALSE(rightCopy->isVisible());
    // Each popup is closed before the next press, so the next checks see only what that press
    // opened.
    window->PopupMenu->hide();

    QTest::mousePress(window->PaintBoxOsPrawa, Qt::RightButton);
    QTest::mouseRelease(window->PaintBoxOsPrawa, Qt::RightButton);
    EXPECT_FALSE(leftCopy->isVisible());
    EXPECT_TRUE(rightCopy->isVisible());
    window->PopupMenu->hide();

    mouse(QEvent::MouseButtonPress, 100, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 100, Qt::RightButton, Qt::NoButton);
    // The plot belongs to both runs, so its popup offers both.
    EXPECT_TRUE(leftCopy->isVisible());
    EXPECT_TRUE(rightCopy->isVisible());
    window->PopupMenu->hide();
    EXPECT_EQ(window->CursorX(), 0) << "a right press does not move the cursor line";

    // The grid: its copy keeps the same check mark.
    QAction* gridCopy = window->PopupCopyOf(window->MenuItemSiatka);
    EXPECT_TRUE(gridCopy->isChecked());
    // The check mark is carried both ways: first the copy is triggered and the menu item follows,
    // then the other way round.
    gridCopy->trigger();
    EXPECT_FALSE(window->MenuItemSiatka->isChecked());
    EXPECT_FALSE(gridCopy->isChecked());
    window->MenuItemSiatka->trigger();
    EXPECT_TRUE(gridCopy->isChecked());
}

TEST_F(ChartWindow, ColourAndGapTimeChangeOnlyTheirSeries) {
    open(true);
    testenv::setDialogHandler([](QDialog& d) {
        auto* colours = qobject_cast<QColorDialog*>(&d);
        EXPECT_NE(colours, nullptr);
        if (colours)
            colours->setCurrentColor(QColor(255, 255, 0));
        return int(QDialog::Accepted);
    });
    window->PopupCopyOf(window->MenuItemWykresPrawyKolor)->trigger();
    EXPECT_EQ(window->RightSeries().Color(), QColor(255, 255, 0));
    // Red is the left run's colour from the start, and the choice made for the right run must not
    // reach it.
    EXPECT_EQ(window->LeftSeries().Color(), QColor(255, 0, 0));

    QString title;
    // The title is captured by reference because the handler fills it while the menu item below is
    // being triggered.
    testenv::setDialogHandler([&title](QDialog& d) {
        auto* gap = qobject_cast<TFormZQD640WykresOpcje*>(&d);
        EXPECT_NE(gap, nullptr);
        if (!gap)
            return int(QDialog::Rejected);
        EXPECT_EQ(FormZQD640WykresOpcje, gap);
        title = gap->windowTitle();
        // A loaded run joins every sample: its gap time 0 shows as 0.1 s.
        EXPECT_EQ(gap->TrackBarCzasPrzerwy->value(), 1);
        gap->TrackBarCzasPrzerwy->setFocus();
        // Ten steps from position 1 lead to 11, which stands for 2 s.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(gap->TrackBarCzasPrzerwy, Qt::Key_Right);
        QTest::mouseClick(gap->ButtonOK, Qt::LeftButton);
        return gap->result();
    });
    window->MenuItemWykresPrawyCzasPrzerwy->trigger();
    EXPECT_EQ(title, "Wykres prawy - Opcje");
    // The global pointer is cleared when the dialog is gone, so it cannot be used to reach a
    // destroyed one.
    EXPECT_EQ(FormZQD640WykresOpcje, nullptr);
    EXPECT_FLOAT_EQ(window->RightSeries().CzasPrzerwy(), 2.0f);
    EXPECT_FLOAT_EQ(window->LeftSeries().CzasPrzerwy(), 0.0f);
    // The right run's samples are a second apart: a 2 s gap time still
    // joins them, and the cursor 20 s away reads nothing.
    drag(1, 200);
    // With a gap time above 0, a sample counts only when it is near enough. The nearest, at 3 s,
    // is 17 s away from the cursor, while the left run still has a gap time of 0 and a sample
    // right there.
    EXPECT_EQ(rightReadout(), "\n");
    EXPECT_EQ(leftReadout(), "20\n200");

    testenv::setDialogHandler([](QDialog& d) {
        // Position 30 would be 300 s. The slider is moved but the dialog rejected, so the series
        // must not take it over.
        static_cast<TFormZQD640WykresOpcje&>(d).TrackBarCzasPrzerwy->setValue(30);
        return int(QDialog::Rejected);
    });
    window->MenuItemWykresLewyCzasPrzerwy->trigger();
    EXPECT_FLOAT_EQ(window->LeftSeries().CzasPrzerwy(), 0.0f) << "cancelled";
}

TEST_F(ChartWindow, PowrotClosesTheWindow) {
    open(false);
    QTest::mouseClick(window->ToolButtonPowrot, Qt::LeftButton);
    // Closing only hides the window. The fixture still owns it, so it can be asked here and is
    // destroyed in TearDown.
    EXPECT_FALSE(window->isVisible());
}

} // namespace

namespace {

// The chart's windows in the English the program ships.
TEST(ChartLanguage, TheShippedEnglishTranslatesTheChartWindows) {
    // Declared first, so the language is in place before any window sets its texts and is the last
    // of the locals to be destroyed.
    const LoadedLanguage language(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    // Stops here if no texts were loaded, as each comparison below would then fail for that one
    // reason.
    ASSERT_GT(L->TextCount(), 0);

    TFormZQD640Wykres chart(nullptr);
    EXPECT_EQ(chart.windowTitle(), "Chart");
    EXPECT_EQ(chart.ToolButtonPowrot->text(), "&Back");
    EXPECT_EQ(chart.ToolButtonCalyWykres->text(), "&Whole chart");
    EXPECT_EQ(chart.LabelOsLewa->text(), "time:\nvalue:");
    EXPECT_EQ(chart.MenuItemWykresPrawyCzasPrzerwy->text(), "&Gap time");
    EXPECT_EQ(chart.PopupCopyOf(chart.MenuItemSearch)->text(), "Find")
        << "the popup copies the translated items";
    // A single sample of value 1, so the search for more than 5 below finds nothing and brings up
    // the message.
    chart.AddSample(true, 0, 1);
    chart.MenuItemSearchClick(nullptr);
    chart.DataLoaded();
    QString title;
    testenv::setDialogHandler([&title](QDialog& d) {
        auto& find = static_cast<TFormZQD640WykresZnajdz&>(d);
        // Three texts are joined by slashes so that one comparison outside the handler covers them
        // all.
        title = find.windowTitle() + "/" + find.RadioGroupSearchKind->Item(0)->text() + "/" +
                find.RadioGroupSearchDirection->title();
        find.EditValue->setText("5");
        return int(QDialog::Accepted);
    });
    chart.MenuItemSearch->trigger();
    EXPECT_EQ(title, "Find/greater/Search direction");
    // An assertion, because last() needs at least one box to have been shown.
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().caption, "Information");
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              "The chart holds no sample that meets the search");

    testenv::setDialogHandler([&title](QDialog& d) {
        auto& gap = static_cast<TFormZQD640WykresOpcje&>(d);
        title = gap.windowTitle() + "/" + gap.ButtonDomyslnie->text() + "/" +
                gap.LabelCzasPrzerwy->text();
        return int(QDialog::Rejected);
    });
    chart.MenuItemWykresLewyCzasPrzerwy->trigger();
    EXPECT_EQ(title, "Left chart - Options/Default/Gap time [s]");

    // The list is given the document's address, so the document is declared before it and outlives
    // it.
    const MeasurementDocument doc = documentOf({"06COUNT=1", "06TYPE1=4"});
    const RunKeys k = RunKeys::standard();
    TFormZQD640Przebiegi list(nullptr, &doc, k.count, k.data, k.type, k.description, k.shortName,
                              k.unit, k.address, k.dataMin, k.dataMax, true);
    EXPECT_EQ(list.MenuItemWykres->title(), "&Chart");
    EXPECT_EQ(list.MenuItemGraph->text(), "&Chart");
    EXPECT_EQ(list.MenuItemGraphCloseAll->text(), "&Close chart windows");
}

} // namespace
