#pragma once

#include <QString>

// The program's version as it was compiled in.
struct VersionInfo {
    QString fileVersion;    // four numbers, the last one the build number
    QString productVersion; // two numbers
    QString specialBuild;   // text of a special build, empty for a normal one
    bool preRelease = false;
};

VersionInfo ReadVersionInfo();

// "3.9"; empty when the program carries no version.
QString GetProductVersion();

// The build number, then the special build's text if any, then either
// "(RELEASE CANDIDATE)" or the build stamp in brackets: "178 (2005/03/09 20:10:49)".
QString GetBuildText();
QString ComposeBuildText(const VersionInfo& info, const QString& buildStamp);
