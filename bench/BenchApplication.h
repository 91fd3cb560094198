#pragma once

#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// The application object of a benchmark that shows windows: offscreen
// unless a platform is given, the program's settings in a directory of the
// benchmark's own, and every modal window of the program closed at once.
inline QApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        auto* a = new QApplication(argc, argv);
        static QTemporaryDir settings;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(QSettings::IniFormat, scope, settings.path());
        modal::setDialogHandler([](QDialog&) { return 0; });
        return a;
    }();
    return *app;
}

// Runs the event loop, as the program does, until it is quit or a minute
// has gone.
inline void runLoop(QEventLoop& loop) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(60000);
    loop.exec();
}

// Runs the event loop until the condition holds (looked at every 5 ms).
inline void runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    runLoop(loop);
}
