#include "platform/ModalDialogs.h"

#include "platform/Environment.h"

#include <QDialog>
#include <QFileDialog>

namespace modal {

int run(QDialog& dialog) {
    const Environment* environment = environmentOf(&dialog);
    if (environment && environment->dialogs)
        return environment->dialogs(dialog);
    return dialog.exec();
}

QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDirectory) {
    const Environment* environment = environmentOf(owner);
    if (environment && environment->directories)
        return environment->directories(owner, title, startDirectory);
    return QFileDialog::getExistingDirectory(owner, title, startDirectory,
                                             QFileDialog::ShowDirsOnly);
}

} // namespace modal
