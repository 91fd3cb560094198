/*
 * Checks how Myutils turns numbers into text and text into numbers: rounding and trimming, the
 * decimal separator, typed text brought to a standard form, and hex digits read as
 * single-precision values. The separator comes from regional settings that Myutils keeps between
 * calls, so tests replace them through useLocale() and the fixture restores them afterwards. The
 * expectations stand largely in tables that the tests run through, some of them under several
 * locales.
 */
#include "core/Myutils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Fixed locales make the results independent of the machine's own settings. The three have
// different separators, the last being neither a comma nor a point.
const QLocale kPolish(QLocale::Polish, QLocale::Poland);         // ","
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates); // "."
const QLocale kArabic(QLocale::Arabic, QLocale::Egypt);          // U+066B

class MyutilsTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a replaced locale does not reach the next test.
    void TearDown() override { Myutils::ResetRegionalSettings(); }
    void useLocale(const QLocale& locale) { Myutils::OverrideRegionalSettings(locale); }
};

TEST_F(MyutilsTest, RegionalSettingsCanBeReplacedAndRestored) {
    useLocale(kPolish);
    EXPECT_EQ(Myutils::DecimalSeparator(), ",");
    useLocale(kEnglish);
    EXPECT_EQ(Myutils::DecimalSeparator(), ".");
    Myutils::ResetRegionalSettings();
    EXPECT_EQ(Myutils::RegionalSettings(), QLocale::system());
    EXPECT_EQ(Myutils::DecimalSeparator(), QLocale::system().decimalPoint());
}

struct FormatCase {
    // The most digits after the separator, not a fixed number: 1.5 with 3 decimals gives "1.5".
    int decimals;
    double value;
    const char* text; // with "." as the separator
};

// Rounding goes by the exact binary value, half away from zero: 0.125 is stored exactly and gives
// 0.13, while 0.35 is stored slightly too low and gives 0.3. Multiplying by a power of ten first
// could change such cases. 1e22 does not fit a 64-bit integer, so scaling into one would fail as
// well.
const FormatCase kFormatCases[] = {
    {3, 1.5, "1.5"},
    {3, 2.0, "2"},
    {3, 10.0, "10"},
    {2, 100.0, "100"}, // trimming stops at the separator
    {3, 0.0004, "0"},
    {3, 12.3456, "12.346"},
    {1, 0.25, "0.3"}, // exact binary halves round away from zero
    {0, 12.6, "13"},
    {0, 2.5, "3"},
    {0, 3.5, "4"},
    {2, 0.125, "0.13"},
    {0, -0.5, "-1"},
    {0, -2.5, "-3"},
    {2, -0.125, "-0.13"},
    {1, -1.25, "-1.3"},
    {3, -12.3456, "-12.346"},
    {1, 0.35, "0.3"},     // 0.35 is just below the half as a double
    {2, 2.675, "2.67"},   // likewise
    {3, 1.0005, "1"},     // the nearest double lies below the half
    {3, 0.0005, "0.001"}, // ... and this one above
    {2, -0.004, "0"},     // a negative value rounding to zero has no sign
    {0, -0.4, "0"},
    {3, -0.0004, "0"},
    {3, -0.0, "0"},
    {0, 0.0, "0"},
    {3, 1e-9, "0"},
    {3, 1234567.0, "1234567"}, // no thousands separators
    {1, 1e22, "10000000000000000000000"},
    {6, 0.1, "0.1"},
    {20, 0.1, "0.10000000000000000555"},
};

TEST_F(MyutilsTest, FormatFloatDecimalsRoundsAndTrims) {
    for (const QLocale& locale : {kPolish, kEnglish, kArabic}) {
        useLocale(locale);
        for (const FormatCase& c : kFormatCases) {
            QString expected = QString::fromLatin1(c.text);
            // Just the separator is exchanged, so the digits have to stay 0 to 9 under the Arabic
            // locale too.
            expected.replace(QLatin1Char('.'), locale.decimalPoint());
            EXPECT_EQ(Myutils::FormatFloatDecimals(c.decimals, c.value), expected)
                << locale.name().toStdString() << " " << c.decimals << " " << c.value;
        }
    }
}

TEST_F(MyutilsTest, FormatFloatDecimalsGivesNothingForWhatItCannotShow) {
    useLocale(kPolish);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Myutils::FormatFloatDecimals(3, nan), "");
    EXPECT_EQ(Myutils::FormatFloatDecimals(3, inf), "");
    EXPECT_EQ(Myutils::FormatFloatDecimals(3, -inf), "");
    EXPECT_EQ(Myutils::FormatFloatDecimals(-1, 1.5), "");
    EXPECT_EQ(Myutils::FormatFloatDecimals(Myutils::kMaxDecimals + 1, 1.5), "");
    // The upper limit itself is still allowed, one more is not.
    EXPECT_EQ(Myutils::FormatFloatDecimals(Myutils::kMaxDecimals, 1.5), "1,5");
}

TEST_F(MyutilsTest, FormatValueKeepsZerosUnlessAskedAndRejectsOtherPatterns) {
    useLocale(kPolish);
    struct Case {
        // A single 0, or 0 with a point and at least one more 0, where the zeros after the point
        // give the number of decimals. The point belongs to the pattern whatever the locale:
        // "0,00" is refused although the Polish result has a comma.
        const char* pattern;
        // A set of bits: kRemoveTrailingZeros joined with 1 must still trim, so 2.0 gives "2" and
        // not "2,000".
        int options;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0.000", 0, 2.0, "2,000"},
        {"0.000", 0, 1.5, "1,500"},
        {"0.000", Myutils::kRemoveTrailingZeros, 1.5, "1,5"},
        {"0.000", Myutils::kRemoveTrailingZeros | 1, 2.0, "2"},
        {"0.00", 0, -0.001, "0,00"},
        {"0", 0, 12.6, "13"},
        {"0", Myutils::kRemoveTrailingZeros, 100.0, "100"},
        {"", 0, 1.0, ""},
        {"0.", 0, 1.0, ""},
        {"#.##", 0, 1.0, ""},
        {"0,00", 0, 1.0, ""},
        {"0.0#", 0, 1.0, ""},
        {"00", 0, 1.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Myutils::FormatValue(QString::fromLatin1(c.pattern), c.options, c.value),
                  QString::fromLatin1(c.text))
            << c.pattern << " " << c.options << " " << c.value;
}

struct NormalizeCase {
    const char* text;
    int decimals;
    const char* polish;  // result with "," as the separator
    const char* english; // result with "."
};

// nullptr: the text comes back unchanged.
const NormalizeCase kNormalizeCases[] = {
    {"12.5", 3, "12,5", "12.5"},
    {"12,5", 3, "12,5", nullptr},
    {"12,3456", 3, "12,346", nullptr},
    {"12.3456", 3, "12,346", "12.346"},
    {" 7 ", 3, "7", "7"},
    {"   -7.25  ", 1, "-7,3", "-7.3"},
    {"+7", 3, "7", "7"},
    {"1e3", 3, "1000", "1000"},
    {"1E3", 3, "1000", "1000"},
    {"2.5e-1", 3, "0,25", "0,25"},
    {"-1,5E+2", 0, "-150", nullptr},
    {",", 3, "0", nullptr},
    {".", 3, "0", "0"},
    {".5", 3, "0,5", "0.5"},
    {"5.", 3, "5", "5"},
    {".e5", 3, "0", "0"},
    {"-0.0001", 3, "0", "0"},
    {"007", 0, "7", "7"},
    {"1e-400", 3, "0", "0"}, // too small for a double
    {"", 3, nullptr, nullptr},
    {"   ", 3, nullptr, nullptr},
    {"abc", 3, nullptr, nullptr},
    {"1,2,3", 3, nullptr, nullptr},
    {"1.2.3", 3, nullptr, nullptr},
    {"1.2,3", 3, nullptr, nullptr},
    {"1e", 3, nullptr, nullptr},
    {"1e+", 3, nullptr, nullptr},
    {"e5", 3, nullptr, nullptr},
    {"+", 3, nullptr, nullptr},
    {"-", 3, nullptr, nullptr},
    {"+-1", 3, nullptr, nullptr},
    {"- 1", 3, nullptr, nullptr},
    {"1 000", 3, nullptr, nullptr},
    {"1\xA0"
     "000",
     3, nullptr, nullptr},
    {"\t7", 3, nullptr, nullptr},
    {"7\n", 3, nullptr, nullptr},
    {"0x1A", 3, nullptr, nullptr},
    {"inf", 3, nullptr, nullptr},
    {"nan", 3, nullptr, nullptr},
    {"1e400", 3, nullptr, nullptr}, // beyond a double: no number
    {"1e999999999999999999999", 3, nullptr, nullptr},
    {"12.5kg", 3, nullptr, nullptr},
};

// A point is read under both settings, a comma just under the Polish ones: "12,5" stays as typed
// in English, while "12.5" becomes "12,5" in Polish.
TEST_F(MyutilsTest, NormalizeFloatStringReadsEitherSeparator) {
    for (const bool polish : {true, false}) {
        useLocale(polish ? kPolish : kEnglish);
        // Trying another separator must not leave the regional settings changed, which is checked
        // after the whole table has run.
        const QString before = Myutils::DecimalSeparator();
        for (const NormalizeCase& c : kNormalizeCases) {
            const QString text = QString::fromLatin1(c.text);
            const char* expected = polish ? c.polish : c.english;
            // A text that is no number is handed back exactly as it came, with its spaces and its
            // own separators.
            QString want = expected ? QString::fromLatin1(expected) : text;
            // The English column may hold a comma, as in "0,25"; it is turned into a point here.
            // Refused texts such as "1,2,3" are left alone, since they must come back untouched.
            if (expected && !polish)
                want.replace(QLatin1Char(','), QLatin1Char('.'));
            EXPECT_EQ(Myutils::NormalizeFloatString(text, c.decimals), want)
                << (polish ? "pl " : "en ") << c.text;
        }
        EXPECT_EQ(Myutils::DecimalSeparator(), before);
    }
}

TEST_F(MyutilsTest, NormalizeFloatStringOnAThirdSeparatorTriesAllThree) {
    useLocale(kArabic);
    const QString own = kArabic.decimalPoint();
    ASSERT_NE(own, ".");
    ASSERT_NE(own, ",");
    EXPECT_EQ(Myutils::NormalizeFloatString(QStringLiteral("12") + own + QStringLiteral("5"), 3),
              QStringLiteral("12") + own + QStringLiteral("5"));
    EXPECT_EQ(Myutils::NormalizeFloatString(QStringLiteral("12.5"), 3),
              QStringLiteral("12") + own + QStringLiteral("5"));
    EXPECT_EQ(Myutils::NormalizeFloatString(QStringLiteral("12,5"), 3),
              QStringLiteral("12") + own + QStringLiteral("5"));
    // Two different separators in one text make no number, whichever is tried.
    EXPECT_EQ(Myutils::NormalizeFloatString(QStringLiteral("1,2.5"), 3), "1,2.5");
}

// Two digits make a byte, the first pair being the highest. "3F8" splits into 3F and a lone 8,
// giving 3F 08 00 00. In "3F 80000" the second pair is a space and an 8, so it counts as 00 and
// the result is 3F 00 00 00.
TEST_F(MyutilsTest, HexToFloatReadsBigEndianSingles) {
    struct Case {
        const char* hex;
        std::uint32_t bits; // of the expected single
    };
    const Case cases[] = {
        {"3F800000", 0x3F800000}, // 1.0
        {"3f800000", 0x3F800000},
        {"C0400000", 0xC0400000}, // -3.0
        {"3DCCCCCD", 0x3DCCCCCD}, // 0.1
        {"00000001", 0x00000001}, // the smallest denormal
        {"7FC00000", 0x7FC00000}, // NaN, passed on as it is
        {"7F800000", 0x7F800000}, // +inf
        {"FF800000", 0xFF800000}, // -inf
        {"3F80", 0x3F800000},     // missing bytes are zero
        {"3F8", 0x3F080000},      // a lone last digit is a byte of its own
        {"", 0x00000000},
        {"3G800000", 0x00800000}, // a pair holding a non-digit is a zero byte
        {"3F8000G0", 0x3F800000},
        {"3F 80000", 0x3F000000},
        {"-1800000", 0x00800000},
        {"3F800000FFFF", 0x3F800000}, // only the first 8 digits count
    };
    for (const Case& c : cases) {
        const float value = Myutils::HexToFloat(QString::fromLatin1(c.hex));
        // Compares bits, because a NaN is not equal even to itself and would fail a comparison of
        // floats.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), c.bits) << c.hex;
    }
    // C0400000 has the sign bit set, exponent 128 - 127 = 1 and mantissa 1.5, which makes -3.0.
    EXPECT_EQ(Myutils::HexToFloat(QStringLiteral("C0400000")), -3.0f);
    EXPECT_TRUE(std::isnan(Myutils::HexToFloat(QStringLiteral("7FC00000"))));
}

} // namespace
