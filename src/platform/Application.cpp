#include "platform/Application.h"

#include "platform/MessageBoxes.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QStringLiteral("Unknown exception"));
    }
    return false;
}

void Application::showException(const QString& what) {
    msgbox::show(activeWindow(), applicationDisplayName(), what, msgbox::Icon::Error);
}
