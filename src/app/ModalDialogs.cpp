/*
 * Runs modal dialogs and folder choices, letting a handler set beforehand answer in the user's
 * place. Without one, test mode gets the answer of a cancelled dialog at once, and otherwise a
 * real dialog opens and blocks.
 */
#include "app/ModalDialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

modal::DialogHandler& dialogHandler() {
    // Built on first use and empty until set, so run can test it at any time.
    static modal::DialogHandler handler;
    return handler;
}

modal::DirectoryHandler& directoryHandler() {
    static modal::DirectoryHandler handler;
    return handler;
}

} // namespace

namespace modal {

int run(QDialog& dialog) {
    if (dialogHandler())
        return dialogHandler()(dialog);
    if (QStandardPaths::isTestModeEnabled())
        return QDialog::Rejected;
    return dialog.exec();
}

QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDirectory) {
    if (directoryHandler())
        return directoryHandler()(owner, title, startDirectory);
    if (QStandardPaths::isTestModeEnabled())
        return QString();
    return QFileDialog::getExistingDirectory(owner, title, startDirectory,
                                             QFileDialog::ShowDirsOnly);
}

void setDialogHandler(DialogHandler handler) {
    dialogHandler() = std::move(handler);
}

void setDirectoryHandler(DirectoryHandler handler) {
    directoryHandler() = std::move(handler);
}

} // namespace modal
