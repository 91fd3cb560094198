#pragma once

#include "platform/Application.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// What a benchmark does with the program's modal windows while they are up
// (empty: each is closed at once); it returns the window's result.
inline std::function<int(QDialog&)>& benchDialogs() {
    static std::function<int(QDialog&)> work;
    return work;
}

// The application object of a benchmark that shows windows: offscreen
// unless a platform is given, the program's settings in a directory of the
// benchmark's own, and every modal window of the program closed at once,
// unless benchDialogs() works it.
inline QApplication& benchApplication() {
    static const auto environment = [] {
        auto e = std::make_shared<Environment>();
        e->dialogs = [](QDialog& dialog) { return benchDialogs() ? benchDialogs()(dialog) : 0; };
        return e;
    }();
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        auto* a = new Application(argc, argv, environment);
        static QTemporaryDir settings;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(QSettings::IniFormat, scope, settings.path());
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
