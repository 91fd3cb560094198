#pragma once

// Working the program's real widgets as a user does: clicks on the menu a
// user opens and the item a user picks, on tool buttons, and answers to the
// real message boxes and dialogs, which run their own event loops. Tests
// that go through here see what the user sees: an item in a disabled menu,
// a box whose owner went away, a button that stays enabled after its menu
// item was disabled.

#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;
class QWidget;

namespace real {

// A part of a window by its objectName: a menu, a menu item, a tool button
// or another widget of the window's own, never one of a dialog or another
// window it owns. Null, and a failure of the test, when there is none of
// that name and class.
QObject* findPart(const QObject& window, const QString& name, const QMetaObject& type);
void partMissing(const QObject& window, const char* name);
template <typename T> T* part(const QObject& window, const char* name) {
    T* found = static_cast<T*>(findPart(window, QString::fromLatin1(name), T::staticMetaObject));
    if (!found)
        partMissing(window, name);
    return found;
}

// An item as the user finds it in its menu: shown and enabled, and every
// menu on the way to it enabled too, as a widget and as the parent menu's
// item that opens it. An item of no menu counts as not usable.
bool menuItemUsable(const QAction* item);
// A tool button as the user finds it: shown, and enabled together with
// everything it sits on.
bool toolButtonUsable(const QToolButton* button);

// Runs a command of the window as its menu item or shortcut does: the
// action of that name triggered. A failure of the test, and nothing run
// (false), when the window has no such action or the user could not trigger
// it now (it is disabled).
bool trigger(const QObject& window, const char* name);

// A press and a release of the mouse button at the point (the middle when
// none is given), as one click of the user.
void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1));
// Clicks the drop-down arrow of a tool button. Its menu runs its own loop:
// the next step of a ModalSteps gets it.
void clickToolButtonArrow(QToolButton* button);

// Opens a menu of the window's menu bar with a click on its title; the menu
// when it opened, else null.
QMenu* openMenuBarMenu(QMainWindow& window, QMenu* menu);
// Opens a submenu with a click on its item in the open parent menu; the
// submenu when it opened, else null.
QMenu* openSubmenu(QMenu* parent, QMenu* submenu);
// Clicks an item of an open menu. What the item runs may open a box or a
// dialog, which the steps of a ModalSteps answer. False when the menu is not
// shown or does not hold the item.
bool clickMenuItem(QMenu* menu, QAction* item);
// The same with the keyboard: the arrow keys down to the item, then Return.
bool chooseMenuItemByKeys(QMenu* menu, QAction* item);

// The windows that run an event loop of their own (message boxes, the
// program's dialogs, a tool button's menu), worked from a timer while they
// are up, one step each, in order. While it exists the program shows real
// boxes and real dialogs: the scripted ones of the other tests are put back
// when it goes. A window that comes up with no step left for it is closed
// and fails the test, so that no test hangs on it.
class ModalSteps : public QObject {
public:
    ModalSteps();
    ~ModalSteps() override;
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    // The next message box is answered with one of its buttons.
    ModalSteps& answer(QMessageBox::StandardButton button);
    // The next message box gets Enter where the keyboard is in it, as from
    // a user who answers without reading.
    ModalSteps& pressEnter();
    // The next menu that runs its own loop gets a click on the item.
    ModalSteps& choose(QAction* item);
    // The next modal window (of the class, when one is named) is handed to
    // the action while it is up; the action may close it or leave it up for
    // a later step.
    ModalSteps& then(std::function<void(QWidget* window)> action, const char* className = nullptr);

    // The boxes seen so far: their titles and texts.
    struct Box {
        QString title;
        QString text;
    };
    const QVector<Box>& boxes() const { return m_boxes; }
    int pending() const { return static_cast<int>(m_steps.size()); }
    // Runs the event loop until every step has been taken; false when that
    // did not happen in time.
    bool finish(int ms = 10000);

private:
    struct Step {
        QString what;
        // Whether the window shown is the one the step is for.
        std::function<bool(QWidget*)> applies;
        std::function<void(QWidget*)> act;
    };
    void tick();

    QQueue<Step> m_steps;
    QVector<Box> m_boxes;
    QVector<QPointer<QWidget>> m_recorded;
    QTimer m_timer;
    int m_idleTicks = 0;
    bool m_acting = false;
    int m_running = 0;
};

} // namespace real
