#pragma once

#include "platform/Environment.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PageDevice;
class QDialog;
class QUrl;
class TLoadDLLs;

// The environment the tests give the application. Every box, modal window,
// folder browser, file dialog and link of the program (of every window that
// was given no environment of its own) goes to the handler set here for the
// test at hand; an empty handler lets the real one come up. Each test starts
// with the defaults (reset()).
namespace testenv {

// The environment as it is now set, for the application.
std::shared_ptr<const Environment> current();

void setBoxHandler(msgbox::Handler handler);
void setDialogHandler(modal::DialogHandler handler);
void setDirectoryHandler(modal::DirectoryHandler handler);
void setFileDialogHandler(filedialog::Handler handler);
void setUrlOpener(std::function<void(const QUrl&)> opener);
// The directory the program counts as its own; empty: the executable's.
void setProgramDirectory(const QString& directory);
// The user's locale as the program sees it; empty: the system's.
void setUserLocale(std::optional<QLocale> locale);
// The printer the program prints on; null: the program's own. The device
// must outlive its use.
void setPrintDevice(PageDevice* device);
// The system libraries the program binds at run time; null: the program's
// own. The instance must outlive its use.
void setSystemLibraries(TLoadDLLs* libraries);

// A runner for the modal windows of one class, asked before the dialog
// handler: it gets the window, may type and click, and returns the result.
// An empty one takes the class's runner away.
void setClassRunner(const char* className, std::function<int(QDialog&)> runner);
template <typename W> void setWindowRunner(std::function<int(W&)> runner) {
    if (!runner) {
        setClassRunner(W::staticMetaObject.className(), {});
        return;
    }
    setClassRunner(W::staticMetaObject.className(),
                   [runner](QDialog& dialog) { return runner(static_cast<W&>(dialog)); });
}

// Back to the defaults of a test's start: boxes answered from
// ScriptedBoxes, modal windows and the folder browser refused (no test may
// wait on a window nobody closes), real file dialogs and links, the
// executable's own directory, the system's locale, the program's printer, no
// class runners.
void reset();

} // namespace testenv
