// The program's modal windows and folder browser, workable by tests without a modal loop.
#include "platform/ModalDialogs.h"

#include "platform/Environment.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace modal {

void returnKeyboard(QWidget* owner) {
    if (!owner)
        return;
    // A visible window of the program that is already active keeps the keyboard, whether or not it
    // belongs to this owner.
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible())
        return;
    QWidget* window = owner->window();
    if (window->isVisible())
        window->activateWindow();
}

int run(QDialog& dialog) {
    const Environment* environment = environmentOf(&dialog);
    // A handler's answer is returned as it is: exec() does not run, and no window is activated
    // afterwards.
    if (environment && environment->dialogs)
        return environment->dialogs(dialog);
    // The owner may be destroyed while exec() runs its event loop. The pointer then reads null,
    // and returnKeyboard() does nothing instead of touching a deleted widget.
    const QPointer<QWidget> owner = dialog.parentWidget();
    const int result = dialog.exec();
    returnKeyboard(owner);
    return result;
}

QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDirectory) {
    const Environment* environment = environmentOf(owner);
    if (environment && environment->directories)
        return environment->directories(owner, title, startDirectory);
    // Watched for the same reason as in run().
    const QPointer<QWidget> watched = owner;
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, title, startDirectory, QFileDialog::ShowDirsOnly);
    returnKeyboard(watched);
    return chosen;
}

} // namespace modal
