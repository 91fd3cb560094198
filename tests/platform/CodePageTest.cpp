/*
 * Converts between QString and the single-byte Windows code pages 1250 to 1257 and checks the
 * result against known bytes, full round trips and a slow reference built character by character.
 * The whole-text functions must agree with the per-character ones, and what a code page cannot
 * hold becomes a question mark. The last test covers trimAnsi, which strips both ends of text or
 * bytes.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, PolishLettersRoundTripThroughCp1250) {
    const QString polish = QString::fromUtf8("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ");
    const QByteArray bytes = codepage::encode(polish);
    // Each of these letters is one UTF-16 unit and one byte, so the sizes match and bytes[2]
    // belongs to polish[2].
    EXPECT_EQ(bytes.size(), polish.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xBF); // ż
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0xF3); // ó
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0xB3); // ł
    EXPECT_EQ(codepage::decode(bytes), polish);
}

TEST(CodePage, EveryByteOfEveryTableRoundTrips) {
    for (int cp : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257}) {
        ASSERT_TRUE(codepage::isSupported(cp));
        QByteArray all;
        // The bytes include 0, so the conversion must go by length, and those a table leaves
        // undefined, such as 0x81 in 1252, must survive too.
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        EXPECT_EQ(codepage::encode(codepage::decode(all, cp), cp), all) << cp;
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        int codePage;
        QByteArray expected;
    };
    // The last text is split in two literals because a hex escape would otherwise take the
    // following b as another digit.
    const Case cases[] = {
        {"Ж", 1250, "?"},
        {"Ж", 1251, "\xC6"},
        {"€", 1252, "\x80"},
        {"ą€", 1252, "?\x80"},
        {"a\xF0\x9F\x98\x80"
         "b",
         1250, "a?b"}, // one character outside the basic plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(codepage::encode(QString::fromUtf8(c.utf8), c.codePage), c.expected) << c.utf8;
}

// Long texts go over runs of ASCII many characters at a time: a letter of
// the code page, one it cannot hold or a pair of surrogates anywhere in
// them, across the edge of such a run too, is written as it is alone.
TEST(CodePage, LongTextsAreConvertedCharacterByCharacter) {
    const QString odd[] = {QString::fromUtf8("ż"), QString::fromUtf8("€"), QString::fromUtf8("漢"),
                           QString::fromUtf8("😀")};
    for (const QString& special : odd) {
        for (int at = 0; at < 40; ++at) {
            QString text = QString(48, QLatin1Char('a'));
            text.insert(at, special);
            // The tilde goes in at or before the special character, so it moves that one place on
            // and never splits a surrogate pair: for at = 10 they end up at 5 and 11.
            text.insert(at / 2, QLatin1Char('~'));
            QByteArray expected;
            for (qsizetype i = 0; i < text.size(); ++i) {
                // fromChar takes one unit, so a pair is handled here: one question mark, and the
                // low half is skipped. The emoji text has 51 units and gives 50 bytes.
                if (text[i].isHighSurrogate()) {
                    expected += '?';
                    ++i;
                } else {
                    expected += codepage::fromChar(text[i]);
                }
            }
            // One byte per unit is the most these texts need; encodeInto returns how many it
            // wrote.
            QByteArray bytes(text.size(), '\0');
            bytes.truncate(codepage::encodeInto(text, bytes.data()));
            ASSERT_EQ(bytes, expected) << at << " " << special.toStdString();
            QString back(bytes.size(), QChar());
            codepage::decodeInto(bytes, back.data());
            QString expectedBack;
            for (const char c : bytes)
                expectedBack += codepage::toChar(static_cast<unsigned char>(c));
            ASSERT_EQ(back, expectedBack) << at << " " << special.toStdString();
        }
    }
}

TEST(CodePage, UnsupportedCodePageFallsBackToTheProgramsOwn) {
    EXPECT_FALSE(codepage::isSupported(932));
    EXPECT_EQ(codepage::decode("\xB9", 932), QString::fromUtf8("ą"));
}

TEST(TrimAnsi, DropsControlsAndBlanksButKeepsNoBreakSpaceAndHighBytes) {
    EXPECT_EQ(trimAnsi(QString::fromUtf8("\x01\t  a b \x1F\r\n")), "a b");
    EXPECT_EQ(trimAnsi(QString::fromUtf8("\u00A0x\u00A0")), QString::fromUtf8("\u00A0x\u00A0"));
    EXPECT_EQ(trimAnsi(QString()), "");
    EXPECT_EQ(trimAnsi(QString("   ")), "");
    // The explicit length of 5 keeps both zero bytes in the array.
    EXPECT_EQ(trimAnsi(QByteArray("\x00 \xB9 \x00", 5)), QByteArray("\xB9"));
    EXPECT_EQ(trimAnsi(QByteArray("\xA0"
                                  "x")),
              QByteArray("\xA0"
                         "x"));
}
