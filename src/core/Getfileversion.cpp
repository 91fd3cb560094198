// The program's version as it was compiled in.
#include "core/Getfileversion.h"

#include "core/Builddate.h"

#include "BuildInfo.h"

// Supplies the version texts from constants compiled into the program. GetProductVersion and
// GetBuildText each read them afresh through ReadVersionInfo, and ComposeBuildText works only on
// what it is handed.
VersionInfo ReadVersionInfo() {
    VersionInfo info;
    info.fileVersion = QString::fromUtf8(buildinfo::kFileVersion);
    info.productVersion = QString::fromUtf8(buildinfo::kProductVersion);
    info.specialBuild = QString::fromUtf8(buildinfo::kSpecialBuild);
    info.preRelease = buildinfo::kPreRelease;
    return info;
}

QString GetProductVersion() {
    return ReadVersionInfo().productVersion;
}

QString GetBuildText() {
    const VersionInfo info = ReadVersionInfo();
    return ComposeBuildText(info, info.preRelease ? QString() : Builddate::BuildDate());
}

QString ComposeBuildText(const VersionInfo& info, const QString& buildStamp) {
    QString text = info.fileVersion.mid(info.fileVersion.lastIndexOf(QLatin1Char('.')) + 1);
    if (!info.specialBuild.isEmpty())
        text += QLatin1Char(' ') + info.specialBuild;
    if (info.preRelease)
        text += QStringLiteral(" (RELEASE CANDIDATE)");
    else
        text += QStringLiteral(" (") + buildStamp + QLatin1Char(')');
    return text;
}
