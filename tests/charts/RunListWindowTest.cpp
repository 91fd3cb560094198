/*
 * Checks the list of recorded runs in its two forms, the picker that confirms a choice and the
 * chart list that draws it, together with the standard chart it opens. Small documents are built
 * from key lines, a list is made over them, and the tests tick rows and press buttons as a user
 * would. Ticks are read back as run numbers of the document, so an expected vector shows the
 * choice and its place in the list. Modal windows are met by handlers installed beforehand, which
 * inspect them, press a button and return the result. The last test goes the whole way from the
 * main window.
 */
#include "app/Tformzqd640.h"
#include "charts/Tformzqd640przebiegi.h"
#include "charts/Tformzqd640wykres.h"
#include "core/Myutils.h"
#include "core/Tlanguage.h"
#include "documents/MeasurementDocument.h"
#include "platform/FileDialogs.h"
#include "platform/ModalDialogs.h"
#include "support/DocumentOf.h"
#include "support/RealWidgets.h"
#include "support/ShippedLanguage.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The list is given the address of `doc`, so the document has to outlive it; a temporary would be
// accepted here and be gone after the statement. `chartMode` chooses the chart list when true and
// the picker when false.
std::unique_ptr<TFormZQD640Przebiegi> listOf(const MeasurementDocument& doc, bool chartMode) {
    const RunKeys k = RunKeys::standard();
    return std::make_unique<TFormZQD640Przebiegi>(nullptr, &doc, k.count, k.data, k.type,
                                                  k.description, k.shortName, k.unit, k.address,
                                                  k.dataMin, k.dataMax, chartMode);
}

// The user's click on an item's check box.
void tick(TFormZQD640Przebiegi& list, int index, bool on) {
    list.ListView->topLevelItem(index)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// One entry for each row: the run's number in the document, counted from 1, or -1 if it is not
// ticked. Row and run number drift apart where the list leaves runs out.
std::vector<int> checkedRuns(const TFormZQD640Przebiegi& list) {
    std::vector<int> runs;
    for (int i = 0; i < list.RunCount(); ++i)
        runs.push_back(list.CheckedRunId(i));
    return runs;
}

// The types 1, 3, 5 and 0 are mixed on purpose: the picker lists all four runs, while the chart
// list keeps just the first and the third.
const MeasurementDocument kFourRuns =
    documentOf({"[DATA]", "TYPE=6", "06COUNT=4", "06TYPE1=1", "06DESCRIPTION1=Obroty",
                "06SHORTNAME1=RPM", "06UNIT1=[1/min]", "06TYPE2=3", "06DESCRIPTION2=Tekst",
                "06TYPE3=5", "06DESCRIPTION3=Temperatura", "06TYPE4=0", "06DESCRIPTION4=Inny"});

TEST(RunListWindow, ThePickerListsEveryRunTicked) {
    auto list = listOf(kFourRuns, false);
    ASSERT_EQ(list->RunCount(), 4);
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, 2, 3, 4}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->ListView->topLevelItem(i)->checkState(0), Qt::Checked) << i;
    const QTreeWidgetItem* first = list->ListView->topLevelItem(0);
    EXPECT_EQ(first->text(0), "Obroty");
    EXPECT_EQ(first->text(1), "RPM");
    EXPECT_EQ(first->text(2), "[1/min]") << "the list shows the unit as stored";
    // The choice of chart mode belongs to the chart list and the invert button to the picker, so
    // one is hidden where the other shows.
    EXPECT_TRUE(list->PanelRadioButtons->isHidden());
    EXPECT_FALSE(list->ToolButtonZamien->isHidden());
    EXPECT_TRUE(list->ToolButtonOK->isEnabled());
    // With everything ticked already there is nothing left for this button to do.
    EXPECT_FALSE(list->ToolButtonWszystko->isEnabled());
    EXPECT_EQ(list->windowTitle(), "Zarejestrowane dane");
}

// The picker's second button cancels; its design caption is that of the
// chart list ("Wykres"), so the shipped Polish names it.
TEST(RunListWindow, TheShippedPolishNamesThePickersButtons) {
    const LoadedLanguage language(QStringLiteral(ZQD_BUILT_DATA "/Polski/zqd640.lng"));
    // Stops here if no texts were loaded, which would otherwise surface as a row of puzzling
    // caption mismatches.
    ASSERT_GT(L->TextCount(), 0);
    auto list = listOf(kFourRuns, false);
    EXPECT_EQ(list->ToolButtonOK->text(), "&OK");
    EXPECT_EQ(list->ToolButtonAnuluj->text(), "&Anuluj");
    EXPECT_EQ(list->ToolButtonZamien->text(), u("&Zamień"));
    EXPECT_EQ(list->ToolButtonWszystko->text(), "&Wszystko");
}

TEST(RunListWindow, ThePickersButtonsFollowTheUsersTicks) {
    auto list = listOf(kFourRuns, false);
    // Row 1 is run 2, so its place in the vector turns to -1 while the others keep theirs.
    tick(*list, 1, false);
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, -1, 3, 4}));
    EXPECT_TRUE(list->ToolButtonWszystko->isEnabled());

    for (int i : {0, 2, 3})
        tick(*list, i, false);
    EXPECT_FALSE(list->ToolButtonOK->isEnabled()) << "nothing ticked, nothing to confirm";

    // The button is enabled at this point because ticks are missing; click() on a disabled button
    // would do nothing.
    list->ToolButtonWszystko->click();
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(list->ToolButtonWszystko->isEnabled());
    EXPECT_TRUE(list->ToolButtonOK->isEnabled());

    // Unticking run 1 leaves -1, 2, 3, 4, so the inversion has to give 1, -1, -1, -1. Starting
    // from a mixed state shows that both directions are turned.
    tick(*list, 0, false);
    list->ToolButtonZamien->click();
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, -1, -1, -1}));
    EXPECT_EQ(list->ListView->topLevelItem(2)->checkState(0), Qt::Unchecked)
        << "the check boxes show the inverted ticks";
    // Rows run from 0 to 3. An index just outside either end gives the same -1 as an unticked row,
    // so -1 alone does not tell the two apart.
    EXPECT_EQ(list->CheckedRunId(4), -1);
    EXPECT_EQ(list->CheckedRunId(-1), -1);
}

TEST(RunListWindow, ThePickerEndsWithOneOnOkAndTwoOnItsSecondButton) {
    const struct {
        const char* what;
        // A pointer to the member lets one loop press a different button in each case.
        QToolButton* TFormZQD640Przebiegi::*button;
        int result;
    } cases[] = {{"OK", &TFormZQD640Przebiegi::ToolButtonOK, 1},
                 {"second button", &TFormZQD640Przebiegi::ToolButtonAnuluj, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = listOf(kFourRuns, false);
        // The runner stands in for the modal loop: it presses the button and hands back the result
        // that the press has set, which ShowModal() then returns.
        testenv::setWindowRunner<TFormZQD640Przebiegi>([&c](TFormZQD640Przebiegi& shown) {
            (shown.*c.button)->click();
            return shown.result();
        });
        EXPECT_EQ(list->ShowModal(), c.result);
        // The runner refers to the table of cases, which ends with this test, so it is taken out
        // before another window could call it.
        testenv::setWindowRunner<TFormZQD640Przebiegi>({});
    }
}

TEST(RunListWindow, TheChartListShowsChartableRunsTheFirstTwoTicked) {
    auto list = listOf(kFourRuns, true);
    ASSERT_EQ(list->RunCount(), 2);
    // The second row stands for run 3, because run 2 is not chartable and has no row: the numbers
    // remain those of the document.
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, 3}));
    EXPECT_TRUE(list->ToolButtonZamien->isHidden());
    EXPECT_TRUE(list->ToolButtonWszystko->isHidden());
    EXPECT_TRUE(list->RadioButtonFormZQD640Wykres->isChecked());

    const MeasurementDocument three =
        documentOf({"06COUNT=3", "06TYPE1=1", "06TYPE2=4", "06TYPE3=7"});
    auto chart = listOf(three, true);
    EXPECT_EQ(checkedRuns(*chart), (std::vector<int>{1, 2, -1}));
    // The standard chart holds two runs: ticking a third unticks the oldest.
    tick(*chart, 2, true);
    // Runs 1 and 2 were ticked at the start in that order, so run 1 is the oldest and gives way to
    // run 3.
    EXPECT_EQ(checkedRuns(*chart), (std::vector<int>{-1, 2, 3}));
    // The check box has to follow as well, or the list would show three ticks while holding two.
    EXPECT_EQ(chart->ListView->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(chart->ToolButtonOK->text(), u("&Powrót"));
    EXPECT_FALSE(chart->ToolButtonOK->icon().isNull());
    EXPECT_FALSE(chart->ToolButtonAnuluj->icon().isNull());
    EXPECT_TRUE(listOf(kFourRuns, false)->ToolButtonOK->icon().isNull())
        << "the picker's buttons have captions alone";
}

// In the chart list "Powrót" is the way out whatever is ticked; the
// standard chart's "Wykres" needs a run, the extended mode's keeps its menu.
TEST(RunListWindow, PowrotStaysWhateverIsTicked) {
    const MeasurementDocument three =
        documentOf({"06COUNT=3", "06TYPE1=1", "06TYPE2=4", "06TYPE3=7"});
    auto chart = listOf(three, true);
    // The two initial ticks survive the switch, which is why both are removed by hand next.
    QTest::mouseClick(chart->RadioButtonFormWykres, Qt::LeftButton);
    ASSERT_TRUE(chart->RadioButtonFormWykres->isChecked());
    tick(*chart, 0, false);
    tick(*chart, 1, false);
    ASSERT_EQ(checkedRuns(*chart), (std::vector<int>{-1, -1, -1}));
    EXPECT_TRUE(chart->ToolButtonOK->isEnabled()) << "extended mode, nothing ticked";
    EXPECT_TRUE(chart->ToolButtonAnuluj->isEnabled()) << "the chart windows' menu";

    QTest::mouseClick(chart->RadioButtonFormZQD640Wykres, Qt::LeftButton);
    // One tick is enough to bring the standard mode's button back, and removing it again greys the
    // button while the way out stays open.
    tick(*chart, 1, true);
    EXPECT_TRUE(chart->ToolButtonOK->isEnabled()) << "back in the standard mode";
    EXPECT_TRUE(chart->ToolButtonAnuluj->isEnabled());
    tick(*chart, 1, false);
    EXPECT_TRUE(chart->ToolButtonOK->isEnabled()) << "standard mode, nothing ticked";
    EXPECT_FALSE(chart->ToolButtonAnuluj->isEnabled());
}

// The standard mode greys "Wykres" with nothing ticked; the extended mode's
// "Wykres" and its menu are usable from the moment the mode is chosen, and
// each switch of mode applies that mode's rule at once.
TEST(RunListWindow, EachModeSwitchAppliesItsWykresRuleAtOnce) {
    const MeasurementDocument three =
        documentOf({"06COUNT=3", "06TYPE1=1", "06TYPE2=4", "06TYPE3=7"});
    auto list = listOf(three, true);
    // The list is shown before a mode is chosen, because showing it puts it back into the standard
    // mode.
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    tick(*list, 0, false);
    tick(*list, 1, false);
    ASSERT_EQ(checkedRuns(*list), (std::vector<int>{-1, -1, -1}));
    EXPECT_FALSE(list->ToolButtonAnuluj->isEnabled()) << "standard mode, nothing ticked";

    QTest::mouseClick(list->RadioButtonFormWykres, Qt::LeftButton);
    ASSERT_TRUE(list->RadioButtonFormWykres->isChecked());
    EXPECT_TRUE(list->ToolButtonAnuluj->isEnabled()) << "at once, before any tick";

    // The user opens the drop-down: the chart menu comes up.
    QWidget* shown = nullptr;
    // Opening the drop-down by a click does not return until the menu closes, so the timer is set
    // first and fires while the menu is up. It notes the menu and closes it, which lets the click
    // return; `shown` stays null if none came up.
    QTimer::singleShot(0, list.get(), [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    QToolButton* button = list->ToolButtonAnuluj;
    // Three pixels from the right edge lies the arrow part of the button, which opens the menu; a
    // click in the middle would open the charts instead.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(button->width() - 3, button->height() / 2));
    EXPECT_EQ(shown, list->MenuItemWykres);

    tick(*list, 2, true);
    EXPECT_TRUE(list->ToolButtonAnuluj->isEnabled());
    tick(*list, 2, false);
    EXPECT_TRUE(list->ToolButtonAnuluj->isEnabled()) << "extended mode, nothing ticked";

    // The last tick has been removed, so the switch alone has to grey the button, with no further
    // tick to prompt it.
    QTest::mouseClick(list->RadioButtonFormZQD640Wykres, Qt::LeftButton);
    EXPECT_FALSE(list->ToolButtonAnuluj->isEnabled()) << "back in the standard mode, at once";
    list->hide();
}

// Three ways to have no runs: a count of zero, a count with no value, and no count key at all,
// where an unrelated key takes its place. Both forms of the list have to cope with each.
TEST(RunListWindow, ADocumentWithoutRunsGivesAnEmptyList) {
    for (const char* count : {"06COUNT=0", "06COUNT=", "P_NAME=X"}) {
        const MeasurementDocument doc = documentOf({"[DATA]", "TYPE=6", count});
        EXPECT_EQ(listOf(doc, false)->RunCount(), 0) << count;
        EXPECT_EQ(listOf(doc, true)->RunCount(), 0) << count;
    }
}

// What the standard chart got from the list, seen when it comes up.
struct ShownChart {
    // Counts the showings over the whole test, while the other fields describe the latest one.
    int shown = 0;
    QString leftName;
    QString rightName;
    // Pairs of the sample's time in tenths and its value, in the order of the series.
    std::vector<std::pair<int, double>> left;
    int rightCount = 0;
    bool searchOffered = false;
    bool rightStripShown = false;
};

// Answers the chart with "Powrót" once it has looked at it; the run list, if
// it comes up through the modal loop, gets `onList`.
void whenChartShown(ShownChart& seen, std::function<int(TFormZQD640Przebiegi&)> onList = nullptr) {
    testenv::setDialogHandler([&seen, onList](QDialog& d) {
        // Both windows arrive through the same handler, so it tells them apart by type. A chart
        // opened while `onList` is still running enters this handler a second time.
        if (auto* list = qobject_cast<TFormZQD640Przebiegi*>(&d))
            return onList ? onList(*list) : int(QDialog::Rejected);
        auto* chart = qobject_cast<TFormZQD640Wykres*>(&d);
        EXPECT_NE(chart, nullptr);
        if (!chart)
            return int(QDialog::Rejected);
        EXPECT_EQ(FormZQD640Wykres, chart);
        ++seen.shown;
        seen.leftName = chart->LeftSeries().Name();
        seen.rightName = chart->RightSeries().Name();
        // One handler serves several showings, so the samples of the last one have to go first.
        seen.left.clear();
        for (int i = 0; i < chart->LeftSeries().Count(); ++i)
            seen.left.emplace_back(chart->LeftSeries().TenthAt(i), chart->LeftSeries().ValueAt(i));
        seen.rightCount = chart->RightSeries().Count();
        seen.searchOffered = chart->MenuItemSearch->isEnabled();
        // The handler takes the place of the modal loop, so the chart is not on screen yet.
        // isVisible() would be false for any panel of a window that is not shown.
        chart->show();
        seen.rightStripShown = chart->PanelOsPrawaTlo->isVisible();
        QTest::mouseClick(chart->ToolButtonPowrot, Qt::LeftButton);
        return chart->result();
    });
}

// The data cover the different cases of sample text: two plain samples, one sample at time 0, and
// a run with an empty line between its samples and a separator at its end.
const MeasurementDocument kThreeRuns =
    documentOf({"06COUNT=3", "06TYPE1=4", "06SHORTNAME1=A", "06DESCRIPTION1=Pierwszy",
                "06UNIT1=[%]", "06DATA1=000101\\n000203", "06TYPE2=6", "06SHORTNAME2=B",
                "06DESCRIPTION2=Drugi", "06DATA2=0000FFFF", "06TYPE3=7", "06SHORTNAME3=C",
                "06DESCRIPTION3=Trzeci", "06UNIT3=V", "06DATA3=0005FFFF\\n\\n0006000A\\n"});

TEST(RunListWindow, WykresChartsTheTwoRunsTickedLastTheOlderOnTheLeft) {
    ShownChart seen;
    whenChartShown(seen);
    auto list = listOf(kThreeRuns, true);
    // Check A, B, then C: A gives way; B goes left, C right.
    tick(*list, 2, true);
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(FormZQD640Wykres, nullptr) << "the chart is gone with its showing";
    // The name is made of short name, description and unit. This run has no unit, so the space
    // before it is left at the end.
    EXPECT_EQ(seen.leftName, "B - Drugi ");
    EXPECT_EQ(seen.rightName, "C - Trzeci V");
    // "0000FFFF" is the time 0 followed by FFFF, which is 65535 for this type.
    EXPECT_EQ(seen.left, (std::vector<std::pair<int, double>>{{0, 65535}}));
    EXPECT_EQ(seen.rightCount, 2) << "the empty line between the samples holds none";
    EXPECT_TRUE(seen.searchOffered);
    EXPECT_TRUE(seen.rightStripShown);

    // Check A, B, untick B, check C: A left, C right.
    auto again = listOf(kThreeRuns, true);
    tick(*again, 1, false);
    tick(*again, 2, true);
    QTest::mouseClick(again->ToolButtonAnuluj, Qt::LeftButton);
    EXPECT_EQ(seen.shown, 2);
    EXPECT_EQ(seen.leftName, "A - Pierwszy [%]") << "the unit as stored";
    // "000101" splits into the time 0001 and the value 01, "000203" into 0002 and 03.
    EXPECT_EQ(seen.left, (std::vector<std::pair<int, double>>{{1, 1}, {2, 3}}));

    // One run: the chart's right side stays empty and hidden.
    tick(*again, 2, false);
    QTest::mouseClick(again->ToolButtonAnuluj, Qt::LeftButton);
    EXPECT_EQ(seen.shown, 3);
    EXPECT_EQ(seen.rightCount, 0);
    EXPECT_EQ(seen.rightName, "");
    EXPECT_FALSE(seen.rightStripShown);

    tick(*again, 0, false);
    EXPECT_FALSE(again->ToolButtonAnuluj->isEnabled()) << "nothing ticked, nothing to chart";
}

// One run holds nothing but a separator and the other an empty value. Both are ticked from the
// start, and neither may turn into a sample at time 0.
TEST(RunListWindow, ARunWithoutSamplesIsChartedEmptyNotAsAMadeUpSample) {
    const MeasurementDocument doc = documentOf(
        {"06COUNT=2", "06TYPE1=6", "06DATA1=\\n", "06TYPE2=4", "06DATA2=", "06SHORTNAME2=X"});
    ShownChart seen;
    whenChartShown(seen);
    auto list = listOf(doc, true);
    QTest::mouseClick(list->ToolButtonAnuluj, Qt::LeftButton);
    ASSERT_EQ(seen.shown, 1);
    EXPECT_TRUE(seen.left.empty());
    EXPECT_EQ(seen.rightCount, 0);
    EXPECT_FALSE(seen.searchOffered) << "nothing to search";
}

TEST(RunListWindow, TheExtendedModeDropsDownTheChartMenuAndTakesAnyNumberOfRuns) {
    auto list = listOf(kThreeRuns, true);
    EXPECT_EQ(list->ToolButtonAnuluj->menu(), nullptr) << "a plain button in the standard mode";
    EXPECT_FALSE(list->MenuItemGraph->isEnabled()) << "no run selected";
    EXPECT_EQ(list->MenuItemGraph->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_FALSE(list->MenuItemGraphReplaceing->isEnabled());
    EXPECT_FALSE(list->MenuItemGraphCloseAll->isEnabled());
    // Comparing the whole list of actions fixes their order in the menu as well as their number.
    EXPECT_EQ(list->MenuItemWykres->actions(),
              (QList<QAction*>{list->MenuItemGraph, list->MenuItemGraphOption,
                               list->MenuItemGraphReplaceing, list->MenuItemGraphCloseAll}));
    EXPECT_EQ(list->MenuItemWykres->title(), "&Wykres");

    QTest::mouseClick(list->RadioButtonFormWykres, Qt::LeftButton);
    ASSERT_TRUE(list->RadioButtonFormWykres->isChecked());
    EXPECT_EQ(list->ToolButtonAnuluj->menu(), list->MenuItemWykres);
    EXPECT_EQ(list->ToolButtonAnuluj->popupMode(), QToolButton::MenuButtonPopup);
    tick(*list, 2, true);
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, 2, 3})) << "no limit of two";
    // The chart command follows the selected row, so it becomes usable here although runs were
    // ticked before.
    list->ListView->setCurrentItem(list->ListView->topLevelItem(1));
    EXPECT_TRUE(list->MenuItemGraph->isEnabled());

    // Back in the standard mode the two ticked last stay.
    QTest::mouseClick(list->RadioButtonFormZQD640Wykres, Qt::LeftButton);
    // The ticks were made in the order 1, 2, 3; going back to two, the oldest one, run 1, is
    // dropped.
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{-1, 2, 3}));
    EXPECT_EQ(list->ToolButtonAnuluj->menu(), nullptr);

    // Every showing starts in the standard mode.
    QTest::mouseClick(list->RadioButtonFormWykres, Qt::LeftButton);
    list->show();
    EXPECT_TRUE(list->RadioButtonFormZQD640Wykres->isChecked());
    list->hide();
}

// The whole road: a saved recorded-run document opened in the main window,
// its chart command, the run list and the chart.
TEST(RunListWindow, TheChartCommandOfTheMainWindowChartsASavedDocumentsRuns) {
    // Overridden here by hand, as this test has no fixture to do it, and reset at its end once the
    // window is gone.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::English));
    QTemporaryDir dir;
    // The test opens a copy in a temporary directory, so the shared test data stay as they are
    // whatever the program writes.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZQD_TEST_DATA_DIR "/runs/four-runs.zqd"),
                            dir.filePath("PRZEJAZD.zqd")));
    auto window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    // Answers the open command with the copied file in place of a user's choice. It refers to
    // `dir` and is taken out as soon as the document is open.
    testenv::setFileDialogHandler([&dir](const filedialog::Request&) {
        return filedialog::Result{true, dir.filePath("PRZEJAZD.zqd"), 1};
    });
    real::trigger(*window, "MenuItemOtworz");
    testenv::setFileDialogHandler({});
    // The chart button is enabled once a document with recorded runs is open; stopping here keeps
    // a failed loading from looking like a chart fault.
    ASSERT_TRUE(real::part<QToolButton>(*window, "ToolButtonWykres")->isEnabled());

    ShownChart seen;
    int listed = 0;
    whenChartShown(seen, [&listed](TFormZQD640Przebiegi& list) {
        listed = list.RunCount();
        // The run of the manifold pressure holds no sample; it replaces the
        // engine speed, ticked longest ago.
        tick(list, 2, true);
        // The click opens the chart from within the list's handler. The chart is looked at and
        // closed before this call returns, and only then is the list itself rejected.
        QTest::mouseClick(list.ToolButtonAnuluj, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(real::part<QToolButton>(*window, "ToolButtonWykres"), Qt::LeftButton);
    EXPECT_EQ(listed, 3) << "the VIN run is no chartable run";
    ASSERT_EQ(seen.shown, 1);
    // Of the two runs left ticked the temperature is the older, so it takes the left side, and the
    // run without samples leaves the right side with none.
    EXPECT_EQ(seen.leftName, QString::fromUtf8("ECT - Temperatura płynu chłodzącego [°C]"));
    EXPECT_EQ(seen.left, (std::vector<std::pair<int, double>>{
                             {100, -1}, {200, 10}, {300, -128}, {400, 0}, {500, 127}}));
    EXPECT_EQ(seen.rightCount, 0);
    // The pointer to the list is null again once the command has finished.
    EXPECT_EQ(FormZQD640Przebiegi, nullptr);
    // The window is destroyed before the regional settings are put back, so it lives under the
    // same settings from beginning to end.
    window.reset();
    Myutils::ResetRegionalSettings();
}

} // namespace
