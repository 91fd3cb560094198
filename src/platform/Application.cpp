// The application object, which shows an exception from an event handler and goes on.
#include "platform/Application.h"

#include "platform/Environment.h"
#include "platform/MessageBoxes.h"
#include "platform/ScreenFit.h"

#include <QWidget>

#include <exception>

Application::Application(int& argc, char** argv, std::shared_ptr<const Environment> environment)
    : QApplication(argc, argv) {
    if (environment)
        giveEnvironment(this, std::move(environment));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        const bool handled = QApplication::notify(receiver, event);
        // Once a window has sized itself for showing, it is kept within
        // its screen.
        if (event->type() == QEvent::Show && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->isWindow())
            FitWindowToScreen(static_cast<QWidget*>(receiver));
        return handled;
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
