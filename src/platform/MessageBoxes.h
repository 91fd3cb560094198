#pragma once

#include "platform/MessageBoxKinds.h"

#include <QString>

#include <functional>

class QWidget;

// Every message box and question of the program goes through here, so that
// tests can answer them without a box ever blocking (through the
// Environment of the box's owner).
namespace msgbox {

struct Request {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // What Enter answers a question: No where Yes deletes or loses data.
    Result defaultAnswer = Result::Yes;
    // A window the box is put beside rather than over, so that what it
    // shows stays readable while the box is up; null: the usual place.
    QWidget* beside = nullptr;
};

Result show(const Request& request);

inline Result show(QWidget* owner, const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok) {
    return show(Request{owner, caption, text, icon, buttons});
}

// A Yes/No question; true only on Yes.
inline bool ask(QWidget* owner, const QString& caption, const QString& text,
                Icon icon = Icon::Question) {
    return show(Request{owner, caption, text, icon, Buttons::YesNo}) == Result::Yes;
}

// A question whose Yes deletes or loses data: Enter answers No. True only
// on Yes.
inline bool askBeforeLoss(QWidget* owner, const QString& caption, const QString& text,
                          Icon icon = Icon::Question) {
    return show(Request{owner, caption, text, icon, Buttons::YesNo, Result::No}) == Result::Yes;
}

// What answers the boxes in place of the real ones (tests).
using Handler = std::function<Result(const Request&)>;

} // namespace msgbox
