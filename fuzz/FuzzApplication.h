#pragma once

#include <QCoreApplication>

// The application a target without windows runs in, made on first use
// unless one is there (the corpus replay has its own): the program always
// has one, and without it every look at the program directory warns.
inline QCoreApplication* fuzzCoreApplication(const char* targetName) {
    if (QCoreApplication* app = QCoreApplication::instance())
        return app;
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(targetName), nullptr};
    return new QCoreApplication(argc, argv);
}
