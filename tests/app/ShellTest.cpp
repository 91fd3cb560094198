#include "app/StatusTextPanel.h"
#include "app/WindowMetrics.h"
#include "app/Zasoby.h"

#include <QBitmap>
#include <QImage>

#include <gtest/gtest.h>

TEST(Shell, MinimumWindowSizeFollowsTheToolBar) {
    // Eight buttons of 52, three drop-down buttons of 65 and two separators
    // of 8 make 627; with a frame 8 pixels wider than the client area the
    // window is 643 x 482.
    EXPECT_EQ(MinimumWindowSize(8 * 52 + 3 * 65 + 2 * 8, 8), QSize(643, 482));
    EXPECT_EQ(MinimumWindowSize(627, 0), QSize(635, 476));
    EXPECT_EQ(MinimumWindowSize(1, 0), QSize(9, 6)) << "three quarters, rounded down";
}

TEST(Shell, StatusTextTurnsRedAndBoldFromEightyPercentOfMemory) {
    const struct {
        const char* text;
        const char* usedMemory;
        bool drawn;
        bool warning;
    } cases[] = {
        {"Połączono", "80", true, true},  {"Połączono", "100", true, true},
        {"Połączono", "79", true, false}, {"Połączono", "abc", true, false},
        {"Połączono", "", true, false},   {"Połączono", "80.5", true, false},
        {"", "95", false, false},
    };
    for (const auto& c : cases) {
        const StatusTextStyle s = StatusTextStyleFor(QString::fromUtf8(c.text), c.usedMemory);
        EXPECT_EQ(s.drawn, c.drawn) << c.text << " / " << c.usedMemory;
        EXPECT_EQ(s.warning, c.warning) << c.text << " / " << c.usedMemory;
    }
}

TEST(Shell, BitmapsAreMaskedByTheirTopLeftPixel) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 255));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(0, 1, qRgb(255, 0, 255));
    image.setPixel(1, 1, qRgb(10, 20, 30));
    const QImage masked = MaskedByTopLeftPixel(image).toImage();
    ASSERT_TRUE(masked.hasAlphaChannel());
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(0, 1)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(masked.pixel(1, 1)), 255);
    EXPECT_TRUE(MaskedByTopLeftPixel(QImage()).isNull());
}

TEST(Shell, ResourcesHoldTheNamedImagesAndTheStringTable) {
    EXPECT_EQ(LoadResourceString(1), "ZQD 640");
    EXPECT_EQ(LoadResourceString(2), "");
    EXPECT_EQ(LoadResourceString(0), "");
    QPixmap logo;
    LoadBitmapResource("FORMO_LOGO", &logo);
    EXPECT_FALSE(logo.isNull());
    QPixmap untouched;
    LoadBitmapResource("", &untouched);
    EXPECT_TRUE(untouched.isNull());
    LoadBitmapResource("FORMO_LOGO", nullptr); // must not crash
}
