#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

// The settings file of a scope, where the program's settings go in tests.
inline QString SettingsFileOf(QSettings::Scope scope) {
    return QSettings(QSettings::IniFormat, scope, QStringLiteral("TARNELL"),
                     QStringLiteral("ZQD640"))
        .fileName();
}

// Puts a regular file where the user's settings directory should be: no
// one, not even the superuser, can create a settings file below it. False
// when the file could not be made.
inline bool BlockUserSettings() {
    const QString settingsDir = QFileInfo(SettingsFileOf(QSettings::UserScope)).absolutePath();
    if (!QDir().mkpath(settingsDir))
        return false;
    const QString blocker = settingsDir + QStringLiteral("/blocker");
    QFile file(blocker);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       blocker + QStringLiteral("/user"));
    return true;
}
