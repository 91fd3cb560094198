/*
 * Checks how a build stamp becomes the date text shown to a user: first a given stamp rewritten
 * with a given separator, then the separator derived from a locale, then both together through the
 * regional settings. The last test overrides the program-wide regional settings and has to put
 * them back, since they outlive the test.
 */
#include "core/Builddate.h"
#include "core/Myutils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(Builddate, StampDateTakesTheGivenSeparator) {
    struct Case {
        const char* stamp;
        const char* separator;
        const char* text;
    };
    // Only a valid calendar date is rewritten, and its spacing and missing zeros are then made
    // regular: "  2005-3-9   20:10:49 " gives "2005/03/09 20:10:49". 2024-02-29 exists and
    // changes; 2023-02-29 does not and stays.
    const Case cases[] = {
        {"2005-03-09 20:10:49", "/", "2005/03/09 20:10:49"},
        {"2005-03-09 20:10:49", "-", "2005-03-09 20:10:49"},
        {"2005-03-09 20:10:49", ".", "2005.03.09 20:10:49"},
        {"  2005-3-9   20:10:49 ", "/", "2005/03/09 20:10:49"},
        {"2024-02-29 00:00:00", "/", "2024/02/29 00:00:00"},
        // no calendar date: the text stays as it was written
        {"2023-02-29 00:00:00", "/", "2023-02-29 00:00:00"},
        {"2005-02-30 20:10:49", "/", "2005-02-30 20:10:49"},
        {"2005-13-01 20:10:49", "/", "2005-13-01 20:10:49"},
        {"2005-00-09 20:10:49", "/", "2005-00-09 20:10:49"},
        {"0000-03-09 20:10:49", "/", "0000-03-09 20:10:49"},
        {"2005-Mar-09 20:10:49", "/", "2005-Mar-09 20:10:49"},
        {"20050309 20:10:49", "/", "20050309 20:10:49"},
        {"2005-03-09-01 20:10:49", "/", "2005-03-09-01 20:10:49"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Builddate::FormatBuildStamp(QString::fromLatin1(c.stamp),
                                              QString::fromLatin1(c.separator)),
                  QLatin1String(c.text))
            << c.stamp << " " << c.separator;
}

TEST(Builddate, SeparatorComesFromTheShortDateFormat) {
    struct Case {
        QLocale locale;
        const char* separator;
    };
    const Case cases[] = {
        {QLocale(QLocale::Polish, QLocale::Poland), "."},
        {QLocale(QLocale::English, QLocale::UnitedStates), "/"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "-"},
        {QLocale(QLocale::German, QLocale::Germany), "."},
        {QLocale::c(), "/"}, // "d MMM yyyy": none, so the default
    };
    for (const Case& c : cases)
        EXPECT_EQ(Builddate::DateSeparator(c.locale), QLatin1String(c.separator))
            << c.locale.name().toStdString();
}

TEST(Builddate, BuildDateUsesTheRegionalSettings) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QString swedish = Builddate::BuildDate();
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    const QString polish = Builddate::BuildDate();
    // Reset before the checks, so that the override is gone whatever they find.
    Myutils::ResetRegionalSettings();

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(swedish)
                    .hasMatch())
        << swedish.toStdString();
    // The moment of the build is not known here, so the Polish text is derived from the Swedish
    // one: in "2005-03-09" the separators stand at index 4 and 7, and the rest must be equal.
    QString expected = swedish;
    expected[4] = QLatin1Char('.');
    expected[7] = QLatin1Char('.');
    EXPECT_EQ(polish, expected);
}

} // namespace
