/*
 * Pins the mapping from a language to its ANSI and OEM code pages and its character set, and the
 * conversions between UTF-16 text and code page bytes. Expected values are written out as
 * literals, so a change in a table shows up as a failing case. The tests share no state and can
 * run in any order.
 */
#include "print/richtext/Langs.h"

#include <gtest/gtest.h>

using namespace Langs;

TEST(Langs, CodePagesAndCharacterSetsOfLanguages) {
    struct Case {
        TLanguage language;
        int ansi;
        int oem;
        int charSet;
    };
    const Case cases[] = {
        {1045, 1250, 852, 238},   // Polish
        {0x0405, 1250, 852, 238}, // Czech
        {0x0409, 1252, 437, 0},   // English (United States)
        {0x0407, 1252, 850, 0},   // German
        {0x0419, 1251, 866, 204}, // Russian
        {0x0408, 1253, 737, 161}, // Greek
        {0x7777, 1250, 852, 238}, // unknown: the program's own code page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(CodePageFromLocale(c.language), c.ansi);
        EXPECT_EQ(OEMCodePageFromLocale(c.language), c.oem);
        EXPECT_EQ(CharSetFromLocale(c.language), c.charSet);
    }
    EXPECT_EQ(CodePageFromCharSet(238), 1250);
    // A lookup without an answer gives -1, not a fallback code page, unlike the unknown language
    // in the table above.
    EXPECT_EQ(CodePageFromCharSet(kDefaultCharset), -1);
    EXPECT_EQ(CharSetFromCodePage(12345), -1);
}

TEST(Langs, LanguageNames) {
    EXPECT_EQ(LanguageName(1045), QStringLiteral("Polski"));
    EXPECT_TRUE(LanguageName(0x7777).isEmpty());
}

TEST(Langs, ConversionsBetweenCodePages) {
    const QString polish = QString::fromUtf8("Zażółć gęślą jaźń");
    const QByteArray cp1250 = WideToChar(polish, 1250);
    // Equal sizes mean one byte for each character, accented letters included.
    EXPECT_EQ(cp1250.size(), polish.size());
    EXPECT_EQ(CharToWide(cp1250, 1250), polish);
    // What the target code page cannot hold becomes a question mark, one
    // per character, also outside the basic plane.
    EXPECT_EQ(WideToChar(QString::fromUtf8("Ж€\U0001F600"), 1250), QByteArray("?\x80?"));
    EXPECT_EQ(CharToChar("\xB9\xE9", 1250, 1252), QByteArray("?\xE9")); // ą, é
    EXPECT_TRUE(CharToWide(QByteArray(), 1250).isEmpty());
    EXPECT_TRUE(CanEncode(QChar(u'ą'), 1250));
    EXPECT_FALSE(CanEncode(QChar(u'ą'), 1252));
    EXPECT_FALSE(CanEncode(QChar(0x0416), 1250));
}

TEST(Langs, LengthStopsAtTheFirstZeroByte) {
    // The explicit length 7 carries the view past the zero byte, so the result 3 counts a, b and
    // B9 and leaves out xyz.
    EXPECT_EQ(LengthEx(QByteArrayView("ab\xB9\0xyz", 7), 1250), 3);
    EXPECT_EQ(LengthEx("", 1250), 0);
}
