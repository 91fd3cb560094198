// The placeholder shown for a picture the program cannot show: its box,
// its caption, and the placeholders kept for the next reading, which must
// be the very image a drawing of that size and caption gives.
#include "print/richtext/RichPictures.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

using richpictures::placeholder;

// The caption's pixels: every pixel that is neither the box's fill nor its
// frame.
int darkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            if (qGray(image.pixel(x, y)) < 0x80)
                ++dark;
        }
    }
    return dark;
}

TEST(RichPictures, PlaceholderIsAFramedBoxWithItsCaption) {
    const QImage box = placeholder(QSize(120, 40), QStringLiteral("OLE"));
    ASSERT_EQ(box.size(), QSize(120, 40));
    EXPECT_EQ(box.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(box.pixel(119, 39), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(box.pixel(3, 3), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_GT(darkPixels(box), 0);
    EXPECT_EQ(darkPixels(placeholder(QSize(120, 40), QString())), 0);
    // A huge claimed size is drawn small; a tiny one no smaller than 8.
    EXPECT_EQ(placeholder(QSize(4000, 90), QStringLiteral("x")).size(), QSize(400, 90));
    EXPECT_EQ(placeholder(QSize(1, 1), QStringLiteral("x")).size(), QSize(8, 8));
}

// Asked again, whether it is still kept or was drawn anew after others
// took its place, a placeholder is the same image; another caption or
// size is another image, however alike the captions are.
TEST(RichPictures, PlaceholderAskedAgainIsTheSameImage) {
    // Captions of one length that differ in one letter only, the last:
    // short ones, ones as long as a kept caption may be, and longer ones.
    const QString keptCaption(48, u'W');
    QString keptOther = keptCaption;
    keptOther[47] = u'M';
    const QString longCaption(60, u'W');
    QString longOther = longCaption;
    longOther[59] = u'M';
    const std::vector<std::pair<QSize, QString>> asked = {
        {QSize(120, 40), QStringLiteral("OLE")},
        {QSize(120, 40), QStringLiteral("OLEX")},
        {QSize(120, 40), QStringLiteral("OL")},
        {QSize(121, 40), QStringLiteral("OLE")},
        {QSize(120, 41), QStringLiteral("OLE")},
        {QSize(120, 40), QStringLiteral("Paint.Picture")},
        {QSize(300, 60), longCaption},
        {QSize(300, 60), longOther},
        {QSize(120, 40), QString()},
        {QSize(120, 40), QStringLiteral("OLF")},
        {QSize(300, 60), keptCaption},
        {QSize(300, 60), keptOther},
    };
    std::vector<QImage> first;
    for (const auto& [size, caption] : asked)
        first.push_back(placeholder(size, caption).copy());
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[0], first[2]);
    EXPECT_NE(first[0], first[8]);
    EXPECT_NE(first[6], first[7]);
    EXPECT_NE(first[0], first[9]);
    EXPECT_NE(first[10], first[11]);
    // Once right after, and once after twenty others were drawn.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const QImage again = placeholder(asked[i].first, asked[i].second);
            EXPECT_EQ(again.size(), asked[i].first.boundedTo(QSize(400, 400)));
            EXPECT_EQ(again, first[i]) << round << ": " << asked[i].second.toStdString();
        }
        for (int n = 0; n < 20; ++n)
            placeholder(QSize(50 + n, 30), QStringLiteral("PNG"));
    }
}

// What one holder of a placeholder paints on it is not seen by the next.
TEST(RichPictures, PlaceholderPaintedOnByOneIsNotChangedForTheNext) {
    QImage mine = placeholder(QSize(64, 32), QStringLiteral("WMF"));
    const QImage before = mine.copy();
    mine.fill(Qt::red);
    EXPECT_EQ(placeholder(QSize(64, 32), QStringLiteral("WMF")), before);
}

} // namespace
