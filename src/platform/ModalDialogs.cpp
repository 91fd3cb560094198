#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace {

modal::DialogHandler& dialogHandler() {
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
    return dialog.exec();
}

QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDirectory) {
    if (directoryHandler())
        return directoryHandler()(owner, title, startDirectory);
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
