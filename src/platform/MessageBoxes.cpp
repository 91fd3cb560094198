#include "platform/MessageBoxes.h"

#include <QMessageBox>
#include <QPointer>

namespace msgbox {

namespace {

Handler& handler() {
    static Handler h;
    return h;
}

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

void setHandler(Handler h) {
    handler() = std::move(h);
}

Result show(const Request& request) {
    if (handler())
        return handler()(request);
    // On the heap and watched: the owner may go while the box runs its loop
    // (a device pulled out under a question), and it takes its child boxes
    // with it. Such a box ends as if the user had said No.
    QPointer<QMessageBox> box = new QMessageBox(
        qtIcon(request.icon), request.caption, request.text,
        request.buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
        request.owner);
    if (request.buttons == Buttons::YesNo)
        box->setDefaultButton(QMessageBox::Yes);
    const int r = box->exec();
    delete box.data();
    if (request.buttons == Buttons::Ok)
        return Result::Ok;
    return r == QMessageBox::Yes ? Result::Yes : Result::No;
}

} // namespace msgbox
