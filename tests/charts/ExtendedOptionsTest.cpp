/*
 * Checks the series palette, the chart options dialog and its preview painter by comparing exact
 * values. The palette and brightness tests run tables of inputs through static or free functions.
 * The dialog tests build a TFormWykresOpcje without a parent, drive it through setters or
 * simulated clicks, then read back widgets and getters. Colour pickers are answered by a handler
 * installed before the click that opens them. The preview test paints into an image and counts
 * pixels of a given colour.
 */
#include "charts/SeriesColor.h"
#include "charts/Tformwykresopcje.h"
#include "core/Myutils.h"
#include "core/Rejestr.h"
#include "platform/ModalDialogs.h"
#include "support/TestEnvironment.h"

#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SeriesColor, SpreadsTheHuesFromRedAtTheBrightnessGiven) {
    // TColor keeps red in the low byte and blue in the high one. Hue is i/n of the circle: 1 of 8
    // is 45 degrees, giving red 255 and green 191.25, cut to 191, hence 0x00BFFF. The edge rows
    // expect i equal to n to wrap back to red, n of zero to give red, and brightness above 1 to be
    // held at 1.
    const struct {
        int i, n;
        double brightness;
        TColor color;
    } cases[] = {
        {0, 1, 1.0, 0x0000FF}, {1, 2, 1.0, 0xFFFF00}, {1, 3, 1.0, 0x00FF00}, {2, 3, 1.0, 0xFF0000},
        {0, 1, 0.5, 0x00007F}, {0, 8, 1.0, 0x0000FF}, {1, 8, 1.0, 0x00BFFF}, {3, 8, 1.0, 0x3FFF00},
        {5, 8, 1.0, 0xFF3F00}, {7, 8, 1.0, 0xBF00FF}, {1, 4, 1.0, 0x00FF7F}, {2, 2, 1.0, 0x0000FF},
        {0, 0, 1.0, 0x0000FF}, {0, 1, 2.0, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << " of " << c.n << " at " << c.brightness);
        EXPECT_EQ(SeriesColor(c.i, c.n, c.brightness), c.color);
    }
    // Equal colours collapse in a set, so its size reaches eight only if no two series share a
    // colour.
    QSet<TColor> eight;
    for (int i = 0; i < 8; ++i)
        eight.insert(SeriesColor(i, 8, 1.0));
    EXPECT_EQ(eight.size(), 8) << "eight series, eight colours";
    EXPECT_EQ(ColorOfTColor(0x800000), QColor(0, 0, 128)) << "blue in the high byte";
    EXPECT_EQ(TColorOfColor(QColor(0, 255, 255)), 0xFFFF00);
}

TEST(ExtendedOptions, BrightnessTrackPositions) {
    const struct {
        double brightness;
        // The track runs from 128 to 255. 0.75 * 255 = 191.25 gives 191, while 0.2 gives 51 and is
        // raised to 128, and 3.0 is lowered to 255.
        int position;
    } cases[] = {{1.0, 255}, {0.5, 128}, {0.75, 191}, {192 / 255.0, 192}, {0.2, 128}, {3.0, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(TFormWykresOpcje::BrightnessPosition(c.brightness), c.position) << c.brightness;
    EXPECT_EQ(TFormWykresOpcje::BrightnessOfPosition(255), 1.0) << "read back exactly";
}

TEST(ExtendedOptions, TheDialogsOwnDefaultsLeaveDomyslnieDisabled) {
    TFormWykresOpcje dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Opcje");
    EXPECT_EQ(dialog.LabelMIN->text(), "0.1");
    EXPECT_EQ(dialog.LabelMAX->text(), "500");
    // The track position is not the time itself: position 12 is shown as 3.
    EXPECT_EQ(dialog.TrackBarCzasPrzerwy->value(), 12);
    EXPECT_EQ(dialog.LabelCzasPrzerwyWartosc->text(), "3");
    EXPECT_EQ(dialog.TrackBarBrightness->minimum(), 128);
    EXPECT_EQ(dialog.TrackBarBrightness->maximum(), 255);
    EXPECT_FALSE(dialog.ButtonDomyslnie->isEnabled());

    const struct {
        const char* what;
        std::function<void(TFormWykresOpcje&)> change;
    } changes[] = {
        {"break time", [](TFormWykresOpcje& d) { d.SetCzasPrzerwy(0.3); }},
        {"background", [](TFormWykresOpcje& d) { d.SetBackgroundColor(0x000000); }},
        {"brightness", [](TFormWykresOpcje& d) { d.SetBrightness(1.0); }},
    };
    // Each change gets a fresh dialog, so a single differing setting has to be enough to enable
    // the button.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        TFormWykresOpcje changed(nullptr);
        c.change(changed);
        EXPECT_TRUE(changed.ButtonDomyslnie->isEnabled());
    }
    dialog.SetCzasPrzerwy(0.3);
    EXPECT_EQ(dialog.LabelCzasPrzerwyWartosc->text(), "0.3");
    dialog.SetCzasPrzerwy(40);
    EXPECT_EQ(dialog.LabelCzasPrzerwyWartosc->text(), "40");
    EXPECT_DOUBLE_EQ(dialog.GetCzasPrzerwy(), 40);
}

// The settings a user who never chose has differ from the dialog's own.
TEST(ExtendedOptions, DomyslnieRestoresTheDialogsDefaultsNotTheStoredOnes) {
    // These values stand in for a dialog opened with stored settings; they must differ from the
    // defaults somewhere, or the button would already be disabled before the click.
    TGraphSettings stored;
    ReadGraphSettings(stored);
    TFormWykresOpcje dialog(nullptr);
    dialog.SetCzasPrzerwy(stored.DeltaTime);
    dialog.SetBrightness(stored.Brightness);
    dialog.SetBackgroundColor(stored.BackgroundColor);
    dialog.SetAxisColor(stored.AxisColor);
    dialog.SetAddLineColor(stored.AddLineColor);
    dialog.SetBrightness(stored.Brightness);
    EXPECT_TRUE(dialog.ButtonDomyslnie->isEnabled());
    EXPECT_EQ(dialog.TrackBarBrightness->value(), 255);

    QTest::mouseClick(dialog.ButtonDomyslnie, Qt::LeftButton);
    EXPECT_EQ(dialog.GetBackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(dialog.GetAxisColor(), 0x000000);
    EXPECT_EQ(dialog.GetAddLineColor(), 0x800000);
    EXPECT_EQ(dialog.TrackBarBrightness->value(), 192);
    EXPECT_DOUBLE_EQ(dialog.GetCzasPrzerwy(), 3.0);
    EXPECT_EQ(dialog.LabelCzasPrzerwyWartosc->text(), "3");
    EXPECT_FALSE(dialog.ButtonDomyslnie->isEnabled());

    dialog.SetBrightness(0.5);
    EXPECT_EQ(dialog.TrackBarBrightness->value(), 128) << "127 is below the track";
    // The getter reports the track position, not the number passed in: 0.5 lands on 128 and reads
    // back as about 0.502.
    EXPECT_DOUBLE_EQ(dialog.GetBrightness(), 128 / 255.0);
}

TEST(ExtendedOptions, TheColourButtonsTakeAColourChosenInTheColourDialog) {
    TFormWykresOpcje dialog(nullptr);
    QColor offered;
    // The handler holds offered by reference, so that variable must outlive every click made while
    // this handler is installed.
    testenv::setDialogHandler([&offered](QDialog& d) {
        auto* colours = qobject_cast<QColorDialog*>(&d);
        EXPECT_NE(colours, nullptr);
        // EXPECT_NE records a failure but carries on, so this return keeps the null pointer from
        // being used below.
        if (!colours)
            return int(QDialog::Rejected);
        offered = colours->currentColor();
        colours->setCurrentColor(QColor(255, 0, 255));
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(dialog.ButtonAxis, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(0, 0, 0)) << "opened at the axis colour";
    EXPECT_EQ(dialog.GetAxisColor(), 0xFF00FF);
    EXPECT_TRUE(dialog.ButtonDomyslnie->isEnabled());
    // Magenta is 0xFF00FF in either byte order, so the order is proved by the colour offered:
    // 0x800000 must reach the picker as blue 128.
    QTest::mouseClick(dialog.ButtonAddLine, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(0, 0, 128));
    EXPECT_EQ(dialog.GetAddLineColor(), 0xFF00FF);
    QTest::mouseClick(dialog.ButtonBackground, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(255, 255, 255));
    EXPECT_EQ(dialog.GetBackgroundColor(), 0xFF00FF);
    EXPECT_EQ(dialog.PanelBackground->palette().color(QPalette::Window), QColor(255, 0, 255));

    // Green is selected but the dialog is rejected, so the axis must keep the magenta from the
    // earlier click.
    testenv::setDialogHandler([](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(Qt::green);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(dialog.ButtonAxis, Qt::LeftButton);
    EXPECT_EQ(dialog.GetAxisColor(), 0xFF00FF) << "cancelled";
}

// The preview: the eight columns of series colours at the right, the axes
// and the cursor line in their colours, over the background.
TEST(ExtendedOptions, ThePreviewShowsEveryColourChosen) {
    QImage image(256, 105, QImage::Format_RGB32);
    // Gray is none of the colours passed to the painter, so any gray left over marks a pixel that
    // was not painted.
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        PaintOptionsPreview(painter, image.size(), 0xFFFFFF, 0x000000, 0x800000, 1.0);
    }
    // QRect's bottom and right are inclusive, hence the <=. The image is captured by reference, so
    // a later assignment to it changes what is counted.
    const auto count = [&image](const QRect& area, const QColor& color) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += QColor(image.pixel(x, y)) == color ? 1 : 0;
        return n;
    };
    const QRect all = image.rect();
    EXPECT_EQ(count(all, Qt::gray), 0) << "the background fills the preview";
    EXPECT_GT(count(QRect(0, 104, 100, 1), Qt::black), 90) << "the time axis along the bottom";
    EXPECT_EQ(count(QRect(0, 0, 1, 105), Qt::black), 105) << "the value axis up the left edge";
    EXPECT_GT(count(QRect(128, 0, 128, 20), QColor(255, 0, 0)), 0) << "series 1 of each count";
    EXPECT_GT(count(QRect(128, 0, 128, 105), QColor(0, 255, 255)), 0) << "series 2 of 2, aqua";
    // Eight rows in 105 pixels leave at most 13 per row, as 8 * 13 = 104. A 20 pixel font must
    // therefore shrink, but at height 400 each row has 50 and the font stays as it was.
    const QFontMetrics metrics(OptionsPreviewFont(QGuiApplication::font(), 105));
    EXPECT_LE(8 * metrics.height(), 105) << "the eight rows of series fit, none cut";
    QFont large = QGuiApplication::font();
    large.setPixelSize(20);
    EXPECT_LE(8 * QFontMetrics(OptionsPreviewFont(large, 105)).height(), 105)
        << "whatever the system's font";
    EXPECT_EQ(OptionsPreviewFont(large, 400), large) << "a font that fits is kept";
    // The eight columns are each as wide as "DD" and end at x = 255, so x0 is their left edge and
    // the cursor stands halfway to it. Being dotted, it covers only part of the 105 rows.
    const int x0 = 255 - 8 * metrics.horizontalAdvance("DD");
    EXPECT_GT(count(QRect(x0 / 2, 0, 1, 105), QColor(0, 0, 128)), 30) << "the dotted cursor";

    // Half the brightness halves the series colours.
    QImage dim(256, 105, QImage::Format_RGB32);
    {
        QPainter painter(&dim);
        PaintOptionsPreview(painter, dim.size(), 0x000000, 0x00FFFF, 0xFFFF00, 0.5);
    }
    // Lets count read the second picture. Its axes are yellow and its cursor aqua, so full red
    // could come only from an undimmed series; at 0.5 red is 127.5, cut to 127.
    image = dim;
    EXPECT_EQ(count(QRect(128, 0, 128, 105), QColor(255, 0, 0)), 0);
    EXPECT_GT(count(QRect(128, 0, 128, 105), QColor(127, 0, 0)), 0);
    EXPECT_GT(count(QRect(0, 104, 100, 1), QColor(255, 255, 0)), 90) << "yellow axes";
}

} // namespace
