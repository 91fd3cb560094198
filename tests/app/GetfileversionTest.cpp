/*
 * Checks the version and build texts, first composed from fixed values and then as compiled into
 * the program. The second test cannot know the numbers, so it takes them from the file version and
 * expects the other texts to agree with them.
 */
#include "core/Getfileversion.h"
#include "core/Builddate.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(Getfileversion, BuildTextIsTheBuildNumberWithSpecialTextAndStamp) {
    struct Case {
        const char* fileVersion;
        const char* specialBuild;
        bool preRelease;
        const char* text;
    };
    const Case cases[] = {
        {"1.2.3.4", "", false, "4 (STAMP)"},
        {"1.2.3.4", "", true, "4 (RELEASE CANDIDATE)"},
        {"1.2.3.4", "beta", false, "4 beta (STAMP)"},
        {"1.2.3.4", "beta", true, "4 beta (RELEASE CANDIDATE)"},
        {"3.9.20.178", "", false, "178 (STAMP)"},
        {"178", "", false, "178 (STAMP)"}, // no point: the whole version
        {"3.9.", "", false, " (STAMP)"},
        {"", "", false, " (STAMP)"}, // no version at all
    };
    for (const Case& c : cases) {
        VersionInfo info;
        info.fileVersion = QString::fromLatin1(c.fileVersion);
        info.specialBuild = QString::fromLatin1(c.specialBuild);
        info.preRelease = c.preRelease;
        EXPECT_EQ(ComposeBuildText(info, QStringLiteral("STAMP")), QLatin1String(c.text))
            << c.fileVersion << " " << c.specialBuild << " " << c.preRelease;
    }
}

TEST(Getfileversion, CompiledInVersionHasFourNumbersAndAProductVersionOfTwo) {
    const VersionInfo info = ReadVersionInfo();
    const auto match = QRegularExpression(QStringLiteral("^(\\d+\\.\\d+)\\.\\d+\\.(\\d+)$"))
                           .match(info.fileVersion);
    ASSERT_TRUE(match.hasMatch()) << info.fileVersion.toStdString();
    EXPECT_EQ(GetProductVersion(), match.captured(1));
    EXPECT_EQ(info.productVersion, match.captured(1));

    const QString buildText = GetBuildText();
    EXPECT_TRUE(buildText.startsWith(match.captured(2) + QLatin1Char(' ')))
        << buildText.toStdString();
    if (info.preRelease)
        EXPECT_TRUE(buildText.endsWith(QStringLiteral(" (RELEASE CANDIDATE)")));
    else
        EXPECT_TRUE(
            buildText.endsWith(QStringLiteral(" (") + Builddate::BuildDate() + QLatin1Char(')')))
            << buildText.toStdString();
}

} // namespace
