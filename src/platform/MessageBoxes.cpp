// The program's message boxes and questions, answerable by tests.
#include "platform/MessageBoxes.h"

#include "platform/Environment.h"
#include "platform/ModalDialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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

// Below the window, else above, right or left of it: the first place where
// the whole box fits on the window's screen. Where none does, the box goes
// where it would anyway.
void placeBeside(QMessageBox& box, const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // Room for the frame the window manager puts around the box.
    constexpr int kGap = 12;
    const QRect area = screen->availableGeometry();
    const QRect avoid = window.frameGeometry();
    // The box takes its size when it is shown; before, its layout's.
    const QSize size = box.isVisible() ? box.frameGeometry().size() : box.sizeHint();
    const int w = size.width() + kGap;
    const int h = size.height() + kGap;
    const QPoint places[] = {
        {avoid.center().x() - w / 2, avoid.bottom() + kGap},
        {avoid.center().x() - w / 2, avoid.top() - kGap - h},
        {avoid.right() + kGap, avoid.center().y() - h / 2},
        {avoid.left() - kGap - w, avoid.center().y() - h / 2},
    };
    for (QPoint place : places) {
        // Along the window's side the box may move to fit the screen.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - w)));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - h)));
        const QRect at(place, QSize(w, h));
        if (area.contains(at) && !at.intersects(avoid)) {
            box.move(place);
            return;
        }
    }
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
        box->setDefaultButton(request.defaultAnswer == Result::No ? QMessageBox::No
                                                                  : QMessageBox::Yes);
    if (request.beside && request.beside->isVisible()) {
        placeBeside(*box, *request.beside);
        // Again once it is shown, at its final size.
        const QPointer<QWidget> beside = request.beside;
        QTimer::singleShot(0, box, [box, beside] {
            if (box && beside && beside->isVisible())
                placeBeside(*box, *beside);
        });
    }
    const QPointer<QWidget> owner = request.owner;
    const int r = box->exec();
    delete box.data();
    modal::returnKeyboard(owner);
    if (request.buttons == Buttons::Ok)
        return Result::Ok;
    return r == QMessageBox::Yes ? Result::Yes : Result::No;
}

} // namespace msgbox
