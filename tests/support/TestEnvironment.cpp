/*
 * Keeps one set of handlers for the test at hand and turns it into environments for the
 * application. Each setter changes that shared state and then builds a new environment from a copy
 * of it; the newest one is handed to the application object if there is one, and is what a later
 * application gets at its construction. Modal windows are the exception to the copying: their
 * handler and class runners are looked up again whenever a window is to be shown.
 */
#include "support/TestEnvironment.h"

#include "support/ScriptedBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMap>

#include <vector>

namespace testenv {

namespace {

struct Handlers {
    Environment environment;
    QString programDirectory;
    modal::DialogHandler dialogs;
    QMap<QByteArray, std::function<int(QDialog&)>> runners;
};

Handlers& handlers() {
    static Handlers h;
    return h;
}

// Every environment given stays alive: a handler may set another while the
// program is still inside a call of the one it replaces.
std::vector<std::shared_ptr<const Environment>>& given() {
    static std::vector<std::shared_ptr<const Environment>> all;
    return all;
}

// The application gets the environment as the handlers now make it up.
void give() {
    Handlers& h = handlers();
    auto environment = std::make_shared<Environment>(h.environment);
    if (!h.programDirectory.isEmpty()) {
        const QString directory = h.programDirectory;
        // Captured by value, so an environment given earlier keeps the directory it was made with.
        environment->programDirectory = [directory] { return directory; };
    }
    if (!h.runners.isEmpty() || h.dialogs) {
        environment->dialogs = [](QDialog& dialog) {
            const Handlers& now = handlers();
            // The map is sorted by class name, and inherits() also accepts base classes. With
            // runners for both QDialog and a class "AboutBox" derived from it, an AboutBox goes to
            // its own runner, because 'A' sorts before 'Q'; a derived "Settings" would go to the
            // QDialog runner.
            for (auto it = now.runners.cbegin(); it != now.runners.cend(); ++it) {
                if (dialog.inherits(it.key().constData()))
                    return it.value()(dialog);
            }
            return now.dialogs ? now.dialogs(dialog) : dialog.exec();
        };
    }
    given().push_back(environment);
    // Before the application object exists the environment is only stored; main() passes it to the
    // constructor through current().
    if (QCoreApplication* app = QCoreApplication::instance())
        giveEnvironment(app, environment);
}

} // namespace

std::shared_ptr<const Environment> current() {
    // With no setter called yet, this builds one from empty handlers, so back() has an element to
    // return.
    if (given().empty())
        give();
    return given().back();
}

void setBoxHandler(msgbox::Handler handler) {
    handlers().environment.boxes = std::move(handler);
    give();
}

void setDialogHandler(modal::DialogHandler handler) {
    handlers().dialogs = std::move(handler);
    give();
}

void setDirectoryHandler(modal::DirectoryHandler handler) {
    handlers().environment.directories = std::move(handler);
    give();
}

void setFileDialogHandler(filedialog::Handler handler) {
    handlers().environment.files = std::move(handler);
    give();
}

void setUrlOpener(std::function<void(const QUrl&)> opener) {
    handlers().environment.openUrl = std::move(opener);
    give();
}

void setProgramDirectory(const QString& directory) {
    handlers().programDirectory = directory;
    give();
}

void setUserLocale(std::optional<QLocale> locale) {
    handlers().environment.userLocale = {};
    if (locale)
        handlers().environment.userLocale = [given = *locale] { return given; };
    give();
}

void setPrintDevice(PageDevice* device) {
    handlers().environment.printDevice = device;
    give();
}

void setSystemLibraries(TLoadDLLs* libraries) {
    handlers().environment.systemLibraries = libraries;
    give();
}

void setClassRunner(const char* className, std::function<int(QDialog&)> runner) {
    if (runner)
        handlers().runners.insert(QByteArray(className), std::move(runner));
    else
        handlers().runners.remove(QByteArray(className));
    give();
}

void reset() {
    Handlers& h = handlers();
    h = Handlers{};
    ScriptedBoxes::instance().install();
    // A window no test scripted is never shown: no test may wait on a
    // window that nobody will close.
    h.dialogs = [](QDialog&) { return int(QDialog::Rejected); };
    h.environment.directories = [](QWidget*, const QString&, const QString&) { return QString(); };
    give();
}

} // namespace testenv
