#include "platform/MessageBoxes.h"

#include "platform/Environment.h"
#include "platform/ModalDialogs.h"

#include <QMessageBox>
#include <QPointer>

namespace msgbox {

namespace {

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Result show(const Request& request) {
    const Environment* environment = environmentOf(request.owner);
    if (environment && environment->boxes)
        return environment->boxes(request);
    // On the heap and watched: the owner may go while the box runs its loop
    // (a device pulled out under a question), and it takes its child boxes
    // with it. Such a box ends as if the user had said No.
    QPointer<QMessageBox> box = new QMessageBox(
        qtIcon(request.icon), request.caption, request.text,
        request.buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
        request.owner);
    if (request.buttons == Buttons::YesNo)
        box->setDefaultButton(QMessageBox::Yes);
    const QPointer<QWidget> owner = request.owner;
    const int r = box->exec();
    delete box.data();
    modal::returnKeyboard(owner);
    if (request.buttons == Buttons::Ok)
        return Result::Ok;
    return r == QMessageBox::Yes ? Result::Yes : Result::No;
}

} // namespace msgbox
