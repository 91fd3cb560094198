#include "core/StatusTextPanel.h"
#include "core/WindowMetrics.h"
#include "core/Zasoby.h"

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

TEST(Shell, BitmapsAreMaskedByTheColourOfTheirCornerPixel) {
    // Magenta down the left, black and dark blue on the right; the bottom
    // left corner differs only where the picture's own rule takes it.
    QImage image(2, 3, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 255));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(0, 1, qRgb(255, 0, 255));
    image.setPixel(1, 1, qRgb(10, 20, 30));
    image.setPixel(0, 2, qRgb(10, 20, 30));
    image.setPixel(1, 2, qRgb(0, 0, 0));
    const struct {
        const char* what;
        QPixmap (*mask)(const QImage&);
        int seeThrough[2][3]; // by x, then y
    } cases[] = {
        {"top-left, the tool bar's images", MaskedByTopLeftPixel, {{1, 1, 0}, {0, 0, 0}}},
        {"bottom-left, a transparent picture", TransparentPicture, {{0, 0, 1}, {0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage masked = c.mask(image).toImage();
        ASSERT_TRUE(masked.hasAlphaChannel());
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(qAlpha(masked.pixel(x, y)), c.seeThrough[x][y] ? 0 : 255)
                    << x << "," << y;
        EXPECT_TRUE(c.mask(QImage()).isNull());
    }
}

// The program's icon (its windows, the distributors window) shows without
// the colour it is drawn on.
TEST(Shell, TheProgramIconsBackgroundIsTransparent) {
    const QImage icon = ProgramIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255) << "the picture itself stays";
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
