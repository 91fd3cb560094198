/*
 * Pins down how numbers are read from document text and written back for display. Reading is
 * checked through a fallback value that marks refused text. Writing runs once per regional
 * setting, which the fixture installs before each case and resets afterwards, so that the expected
 * texts differ only in their decimal separator.
 */
#include "support/QtPrinters.h"

#include "core/Myutils.h"
#include "documents/DocumentValues.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The second argument is the fallback, so -1 in the table means the text was refused. Leading
// spaces, zeros and a sign are accepted, a trailing space is not, and 2147483648, one past the
// largest int, falls back instead of wrapping round.
TEST(ReadInteger, TakesOnlyAWholeDecimalNumber) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"-7", -7},
        {"+68", 68},
        {"  5", 5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", -1},
        {"", -1},
        {"-", -1},
        {"5 ", -1},
        {"1.5", -1},
        {"0x10", -1},
        {"12a", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadInteger(QString::fromLatin1(c.text), -1), c.expected) << c.text;
}

class GeneralNumber : public ::testing::TestWithParam<QLocale> {
protected:
    // The separator comes from settings shared beyond this object, hence the reset in TearDown;
    // without it the next test would inherit this locale.
    void SetUp() override { Myutils::OverrideRegionalSettings(GetParam()); }
    void TearDown() override { Myutils::ResetRegionalSettings(); }
};

// The notation changes at both ends: 0.00001 and 999999999999999 are still fixed, while 9.99E-6
// and 1E15 are scientific. Floats widened to double show their own rounding error within fifteen
// digits, and negative zero loses its sign.
TEST_P(GeneralNumber, FifteenDigitsFixedOrScientificWithTheRegionalSeparator) {
    const struct {
        double value;
        const char* text; // "." stands for the regional separator
    } cases[] = {
        {static_cast<double>(0.45f), "0.449999988079071"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {static_cast<double>(1.0f), "1"},
        {100.0, "100"},
        {-0.5, "-0.5"},
        {1234.5, "1234.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {static_cast<double>(5e-5f), "0.0000499999987368938"},
        {1e-5, "0.00001"},
        {9.99e-6, "9.99E-6"},
        {static_cast<double>(1e-6f), "9.99999997475243E-7"},
        {-1e-7, "-1E-7"},
        {999999999999999.0, "999999999999999"},
        {123456789012345.6, "123456789012346"},
        {1e15, "1E15"},
        // An exact tie at the fifteenth digit goes away from zero, also
        // where the digit before it is even, and carries into the next.
        {1000000000000005.0, "1.00000000000001E15"},
        {-1000000000000025.0, "-1.00000000000003E15"},
        {123456789012344.5, "123456789012345"},
        {999999999999998.5, "999999999999999"},
        {9999999999999995.0, "1E16"},
        {2.5e20, "2.5E20"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    const QString separator = GetParam().decimalPoint();
    for (const auto& c : cases) {
        // Under the Polish locale "1234.5" becomes "1234,5"; texts without a point, such as "1E15"
        // or "NAN", are the same for both locales.
        const QString expected = QString::fromLatin1(c.text).replace(QLatin1Char('.'), separator);
        EXPECT_EQ(FormatGeneralNumber(c.value), expected) << c.text;
    }
}

// One locale writes a comma and the other a point, so a separator fixed in the code would fail one
// of the two runs.
INSTANTIATE_TEST_SUITE_P(Separators, GeneralNumber,
                         ::testing::Values(QLocale(QLocale::Polish, QLocale::Poland),
                                           QLocale(QLocale::English, QLocale::UnitedStates)));

} // namespace
