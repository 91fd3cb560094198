#pragma once

#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>

class PageDevice;
class QObject;
class QUrl;
class TLoadDLLs;

// What the program asks of the system around it: the user's answers in
// message boxes and in the program's own modal windows, the folder browser
// and the file dialogs, links opened in the user's browser or mail program,
// the directory the program is installed in, the user's locale, the printer
// that pages go to, and the system libraries bound at run time. An empty member is the real
// one. The application is given one when it is made, and a window (the main
// window) may be given its own; tests give others, so that nothing ever
// waits for a user.
struct Environment {
    msgbox::Handler boxes;
    modal::DialogHandler dialogs;
    modal::DirectoryHandler directories;
    filedialog::Handler files;
    std::function<void(const QUrl&)> openUrl;
    std::function<QString()> programDirectory;
    // The user's locale, which picks the language at the first start.
    std::function<QLocale()> userLocale;
    // Null: the program's own printer object (print/PrinterService.h).
    PageDevice* printDevice = nullptr;
    // The libraries the program may do without, as the application's
    // environment gives them; null: the program's own (platform/Loaddll.h).
    TLoadDLLs* systemLibraries = nullptr;
};

// Gives the object, and the windows and objects below it, the environment.
void giveEnvironment(QObject* object, std::shared_ptr<const Environment> environment);

// The environment of an object: the one given to it or to the nearest
// object above it, else the application's; null when none was given (the
// real one).
const Environment* environmentOf(const QObject* object);
