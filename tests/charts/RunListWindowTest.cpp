#include "charts/Tformzqd640przebiegi.h"
#include "documents/MeasurementDocument.h"
#include "support/DocumentOf.h"

#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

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

std::vector<int> checkedRuns(const TFormZQD640Przebiegi& list) {
    std::vector<int> runs;
    for (int i = 0; i < list.RunCount(); ++i)
        runs.push_back(list.CheckedRunId(i));
    return runs;
}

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
    EXPECT_TRUE(list->PanelRadioButtons->isHidden());
    EXPECT_FALSE(list->ToolButtonZamien->isHidden());
    EXPECT_TRUE(list->ToolButtonOK->isEnabled());
    EXPECT_FALSE(list->ToolButtonWszystko->isEnabled());
    EXPECT_EQ(list->windowTitle(), "Zarejestrowane dane");
}

TEST(RunListWindow, ThePickersButtonsFollowTheUsersTicks) {
    auto list = listOf(kFourRuns, false);
    tick(*list, 1, false);
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, -1, 3, 4}));
    EXPECT_TRUE(list->ToolButtonWszystko->isEnabled());

    for (int i : {0, 2, 3})
        tick(*list, i, false);
    EXPECT_FALSE(list->ToolButtonOK->isEnabled()) << "nothing ticked, nothing to confirm";

    list->ToolButtonWszystko->click();
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(list->ToolButtonWszystko->isEnabled());
    EXPECT_TRUE(list->ToolButtonOK->isEnabled());

    tick(*list, 0, false);
    list->ToolButtonZamien->click();
    EXPECT_EQ(checkedRuns(*list), (std::vector<int>{1, -1, -1, -1}));
    EXPECT_EQ(list->ListView->topLevelItem(2)->checkState(0), Qt::Unchecked)
        << "the check boxes show the inverted ticks";
    EXPECT_EQ(list->CheckedRunId(4), -1);
    EXPECT_EQ(list->CheckedRunId(-1), -1);
}

TEST(RunListWindow, ThePickerEndsWithOneOnOkAndTwoOnItsSecondButton) {
    const struct {
        const char* what;
        QToolButton* TFormZQD640Przebiegi::*button;
        int result;
    } cases[] = {{"OK", &TFormZQD640Przebiegi::ToolButtonOK, 1},
                 {"second button", &TFormZQD640Przebiegi::ToolButtonAnuluj, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = listOf(kFourRuns, false);
        TFormZQD640Przebiegi::setModalRunner([&c](TFormZQD640Przebiegi& shown) {
            (shown.*c.button)->click();
            return shown.result();
        });
        EXPECT_EQ(list->ShowModal(), c.result);
        TFormZQD640Przebiegi::setModalRunner({});
    }
}

TEST(RunListWindow, TheChartListShowsChartableRunsTheFirstTwoTicked) {
    auto list = listOf(kFourRuns, true);
    ASSERT_EQ(list->RunCount(), 2);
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
    EXPECT_EQ(checkedRuns(*chart), (std::vector<int>{-1, 2, 3}));
    EXPECT_EQ(chart->ListView->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(chart->ToolButtonOK->text(), u("&Powrót"));
}

TEST(RunListWindow, ADocumentWithoutRunsGivesAnEmptyList) {
    for (const char* count : {"06COUNT=0", "06COUNT=", "P_NAME=X"}) {
        const MeasurementDocument doc = documentOf({"[DATA]", "TYPE=6", count});
        EXPECT_EQ(listOf(doc, false)->RunCount(), 0) << count;
        EXPECT_EQ(listOf(doc, true)->RunCount(), 0) << count;
    }
}

} // namespace
