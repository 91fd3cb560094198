/*
 * Drives the chart's gap-time and find dialogs without opening them modally: each test builds a
 * dialog with no parent, clicks or types into its widgets and reads the result back from the same
 * object. The gap-time tests check that a time and a slider position agree both ways. The find
 * tests check when OK becomes available and what the last valid number was. Number input follows
 * process-wide regional settings, so the find fixture resets them after each test.
 */
#include "charts/ChartWidgets.h"
#include "charts/Tformzqd640wykresopcje.h"
#include "charts/Tformzqd640wykresznajdz.h"
#include "core/Myutils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(GapTimeDialog, OpensAtTheSeriesGapTimeAndShowsTheScalesEnds) {
    TFormZQD640WykresOpcje dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Opcje");
    EXPECT_EQ(dialog.LabelMIN->text(), "0.1");
    EXPECT_EQ(dialog.LabelMAX->text(), "500");
    // The time kept is that of the slider position, not the one passed in: 0 goes to position 1
    // and comes back as 0.1, and 750 goes to position 32 and comes back as 500.
    const struct {
        float seconds;
        int position;
        const char* shown;
        float kept;
    } cases[] = {{10.0f, 19, "10", 10.0f},    {30.0f, 21, "30", 30.0f},   {60.0f, 24, "60", 60.0f},
                 {100.0f, 28, "100", 100.0f}, {1.0f, 10, "1", 1.0f},      {0.0f, 1, "0.1", 0.1f},
                 {0.5f, 5, "0.5", 0.5f},      {750.0f, 32, "500", 500.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        dialog.SetCzasPrzerwy(c.seconds);
        EXPECT_EQ(dialog.TrackBarCzasPrzerwy->value(), c.position);
        EXPECT_EQ(dialog.LabelCzasPrzerwyWartosc->text(), c.shown);
        EXPECT_FLOAT_EQ(dialog.GetCzasPrzerwy(), c.kept);
    }
}

TEST(GapTimeDialog, DefaultGoesBackToOneSecondAndIsOfferedOnlyAwayFromIt) {
    TFormZQD640WykresOpcje dialog(nullptr);
    // Positions 1 to 32 are the whole scale. Position 10 is 1 s, because 0.1 to 0.9 take the first
    // nine.
    for (int p = 1; p <= 32; ++p) {
        dialog.TrackBarCzasPrzerwy->setValue(p);
        EXPECT_EQ(dialog.ButtonDomyslnie->isEnabled(), p != 10) << p;
    }
    QTest::mouseClick(dialog.ButtonDomyslnie, Qt::LeftButton);
    EXPECT_EQ(dialog.TrackBarCzasPrzerwy->value(), 10);
    EXPECT_FLOAT_EQ(dialog.GetCzasPrzerwy(), 1.0f);
    EXPECT_FALSE(dialog.ButtonDomyslnie->isEnabled());

    // The user's keys move the scale a step at a time.
    dialog.TrackBarCzasPrzerwy->setFocus();
    // Two steps from position 10 lead over 2 s at 11 to 3 s at 12.
    QTest::keyClick(dialog.TrackBarCzasPrzerwy, Qt::Key_Right);
    QTest::keyClick(dialog.TrackBarCzasPrzerwy, Qt::Key_Right);
    EXPECT_FLOAT_EQ(dialog.GetCzasPrzerwy(), 3.0f);
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class FindDialog : public ::testing::Test {
protected:
    void TearDown() override { Myutils::ResetRegionalSettings(); }
    void type(const QString& text) {
        // keyClicks types into what is already there, so the old text has to go first.
        dialog.EditValue->clear();
        QTest::keyClicks(dialog.EditValue, text);
    }
    TFormZQD640WykresZnajdz dialog{nullptr};
};

TEST_F(FindDialog, OffersOkOnlyForANumberInTheRegionalFormat) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish));
    EXPECT_FALSE(dialog.ButtonOK->isEnabled()) << "an empty value";
    type("1,5");
    EXPECT_TRUE(dialog.ButtonOK->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.FValue, 1.5);
    // "1.5" fails here because Polish writes a decimal comma. Rejected text disables OK but leaves
    // FValue alone, so each pass still finds 1.5.
    for (const char* text : {"abc", "1.5", "", "1,5,5", "nan"}) {
        dialog.EditValue->setText(QString::fromUtf8(text));
        EXPECT_FALSE(dialog.ButtonOK->isEnabled()) << text;
        EXPECT_DOUBLE_EQ(dialog.FValue, 1.5) << "the last number is kept: " << text;
    }
    type("-2,25");
    EXPECT_DOUBLE_EQ(dialog.FValue, -2.25);

    Myutils::OverrideRegionalSettings(QLocale(QLocale::English));
    type("1,500");
    EXPECT_FALSE(dialog.ButtonOK->isEnabled()) << "no thousands separators";
    type("1e3");
    EXPECT_DOUBLE_EQ(dialog.FValue, 1000);
}

TEST_F(FindDialog, ChoosesKindDirectionAndOfTwoSeriesOne) {
    EXPECT_EQ(dialog.ChartIndex(), -1);
    dialog.AddChartName("RPM - Obroty [1/min]");
    EXPECT_EQ(dialog.ChartIndex(), 0);
    EXPECT_TRUE(dialog.RadioGroupWykres->isHidden()) << "one series is no choice";
    // Measured while the series choice is hidden, to show below that the dialog grows once a
    // second name makes it visible.
    const int shortHeight = dialog.sizeHint().height();

    dialog.AddChartName("VSS - Prędkość [km/h]");
    EXPECT_FALSE(dialog.RadioGroupWykres->isHidden());
    EXPECT_GT(dialog.sizeHint().height(), shortHeight);
    EXPECT_EQ(dialog.ChartIndex(), 0);
    QTest::mouseClick(dialog.RadioGroupWykres->Item(1), Qt::LeftButton);
    EXPECT_EQ(dialog.ChartIndex(), 1);

    EXPECT_FALSE(dialog.SearchSmaller());
    EXPECT_FALSE(dialog.SearchBackward());
    QTest::mouseClick(dialog.RadioGroupSearchKind->Item(1), Qt::LeftButton);
    QTest::mouseClick(dialog.RadioGroupSearchDirection->Item(1), Qt::LeftButton);
    EXPECT_TRUE(dialog.SearchSmaller());
    EXPECT_TRUE(dialog.SearchBackward());
    EXPECT_EQ(dialog.RadioGroupSearchKind->Item(1)->text(), QString::fromUtf8("mniejszą"));
    EXPECT_EQ(dialog.RadioGroupSearchDirection->Item(0)->objectName(),
              "RadioGroupSearchDirection0");
}

} // namespace
