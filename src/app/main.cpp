// The program's entry point: the application, the main window and its start.
#include "app/Tformzqd640.h"
#include "platform/Application.h"

#include <QSettings>

#include <exception>
#include <memory>

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("TARNELL"));
    Application::setApplicationName(QStringLiteral("ZQD640"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    try {
        auto window = std::make_unique<TFormZQD640>(QCoreApplication::arguments());
        window->show();
        // Where no window manager hands it over, the window takes the
        // keyboard itself.
        window->activateWindow();
        const int result = Application::exec();
        // The window is released while the application object still exists.
        window.reset();
        return result;
    } catch (const std::exception& e) {
        // Start-up failed: say why, and tell whoever started the program too.
        Application::showException(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
