#pragma once

#include <QApplication>

#include <memory>

struct Environment;

// The application object. An exception that leaves an event handler is
// shown in an error box and the program goes on, instead of unwinding
// through Qt's event loop. Its environment (none: the real one) is that of
// every window that was given none of its own.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv, std::shared_ptr<const Environment> environment = {});

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard error box for an exception that reached the event loop.
    static void showException(const QString& what);
};
