/*
 * Works real widgets as a user would, with mouse clicks and key presses, and answers the modal
 * windows that come up meanwhile. The free functions find parts, judge whether they can be used,
 * and open or choose menu items. ModalSteps holds a queue of expected windows: a timer looks at
 * the front window, and when the first step fits, that step is posted to the event loop and run
 * there. Steps are queued before the action that opens the windows, since that action may not
 * return until they are closed.
 */
#include "support/RealWidgets.h"

#include "support/EventWait.h"
#include "support/ScriptedBoxes.h"

#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace real {

namespace {

// A window with no step for it is closed after this many ticks of the
// steps' timer (a guard against a hang only, never a measure of time).
constexpr int kTickMs = 10;
// At 10 ms a tick this is about ten seconds.
constexpr int kUnansweredTicks = 1000;

QMenu* menuHolding(const QAction* item) {
    for (QObject* o : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(o))
            return menu;
    }
    return nullptr;
}

QMenuBar* menuBarHolding(const QAction* item) {
    for (QObject* o : item->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(o))
            return bar;
    }
    return nullptr;
}

} // namespace

// The cast lets a namesake of another class pass, though its children are still searched. The
// window itself is never a match, and null means nothing was found.
QObject* findPart(const QObject& window, const QString& name, const QMetaObject& type) {
    // Breadth first, so that a part of the window comes before a namesake
    // deeper down; the windows it owns (but its menus) are not entered.
    QList<const QObject*> level{&window};
    while (!level.isEmpty()) {
        QList<const QObject*> next;
        for (const QObject* parent : level) {
            for (QObject* child : parent->children()) {
                const auto* widget = qobject_cast<const QWidget*>(child);
                if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
                    continue;
                if (child->objectName() == name && type.cast(child))
                    return child;
                next.append(child);
            }
        }
        level = next;
    }
    return nullptr;
}

void partMissing(const QObject& window, const char* name) {
    ADD_FAILURE() << window.objectName().toStdString() << " has no part " << name
                  << " of that class";
}

// Climbs from the item through the openers of its menus. For an item in a submenu of a menu bar's
// menu it checks the item, the submenu, the submenu's opener, the upper menu, that menu's title
// and at last the bar; one hidden or disabled opener is enough for false. A menu that hangs
// nowhere, such as a context menu, ends the climb with true.
bool menuItemUsable(const QAction* item) {
    if (!item || !item->isVisible() || !item->isEnabled())
        return false;
    if (QMenuBar* bar = menuBarHolding(item))
        return bar->isEnabled();
    QMenu* menu = menuHolding(item);
    if (!menu || !menu->isEnabled())
        return false;
    // A submenu is reached through its item in the menu above it.
    const QAction* opener = menu->menuAction();
    if (menuHolding(opener) || menuBarHolding(opener))
        return menuItemUsable(opener);
    return true;
}

bool toolButtonUsable(const QToolButton* button) {
    return button && button->isVisible() && button->isEnabled();
}

bool trigger(const QObject& window, const char* name) {
    QAction* item = part<QAction>(window, name);
    if (!item)
        return false;
    // QAction::trigger does nothing on a disabled action, so without this the test would go on as
    // if the command had run.
    if (!item->isEnabled()) {
        ADD_FAILURE() << name << " is disabled: the user cannot run it";
        return false;
    }
    item->trigger();
    return true;
}

void click(QWidget* widget, Qt::MouseButton button, QPoint at) {
    // The point (-1, -1) stands for the centre of the widget.
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    QTest::mouseClick(widget, button, {}, at);
}

void clickToolButtonArrow(QToolButton* button) {
    // Aims at the middle of the arrow strip on the right: with a width of 80 and an arrow of 16
    // the click lands at x = 72. At least 2 pixels are kept from the edge in case the style
    // reports a tiny arrow.
    const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    click(button, Qt::LeftButton,
          QPoint(button->width() - qMax(2, arrow / 2), button->height() / 2));
}

// Null means that the bar shows no such title, or that the menu was not visible within two seconds
// of the click.
QMenu* openMenuBarMenu(QMainWindow& window, QMenu* menu) {
    QMenuBar* bar = window.menuBar();
    const QRect title = bar->actionGeometry(menu->menuAction());
    if (!title.isValid())
        return nullptr;
    click(bar, Qt::LeftButton, title.center());
    return settle([menu] { return menu->isVisible(); }, 2000) ? menu : nullptr;
}

QMenu* openSubmenu(QMenu* parent, QMenu* submenu) {
    if (!parent->isVisible())
        return nullptr;
    const QRect item = parent->actionGeometry(submenu->menuAction());
    if (!item.isValid())
        return nullptr;
    click(parent, Qt::LeftButton, item.center());
    return settle([submenu] { return submenu->isVisible(); }, 2000) ? submenu : nullptr;
}

bool clickMenuItem(QMenu* menu, QAction* item) {
    // The membership check comes first because an item of another menu has no place here to click
    // on.
    if (!menu->isVisible() || !menu->actions().contains(item))
        return false;
    click(menu, Qt::LeftButton, menu->actionGeometry(item).center());
    return true;
}

bool chooseMenuItemByKeys(QMenu* menu, QAction* item) {
    if (!menu->isVisible() || !menu->actions().contains(item))
        return false;
    // One press more than there are actions is enough to go round the whole menu, so an item the
    // keys cannot reach ends the loop and gives false instead of hanging.
    for (int i = 0; i <= menu->actions().size() && menu->activeAction() != item; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    if (menu->activeAction() != item)
        return false;
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// Clears the box and dialog handlers so that real windows come up for the timer to find. The
// destructor installs the scripted boxes and the refusal again, whatever was in place before.
ModalSteps::ModalSteps() {
    testenv::setBoxHandler({});
    testenv::setDialogHandler({});
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
}

ModalSteps::~ModalSteps() {
    m_timer.stop();
    // A step still queued means that its window never came, which fails the test.
    for (const Step& step : m_steps)
        ADD_FAILURE() << "step not taken: " << step.what.toStdString();
    ScriptedBoxes::instance().install();
    RefuseUnscriptedWindows();
}

// A step has three parts: a text for failure messages, a check whether it fits the window, and the
// action. The check is what makes the static_cast in the action valid.
ModalSteps& ModalSteps::answer(QMessageBox::StandardButton button) {
    m_steps.enqueue({QStringLiteral("answer a message box"),
                     [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; },
                     [button](QWidget* window) {
                         auto* box = static_cast<QMessageBox*>(window);
                         if (QAbstractButton* b = box->button(button)) {
                             QTest::mouseClick(b, Qt::LeftButton);
                         } else {
                             ADD_FAILURE()
                                 << "the box has no such button: " << box->text().toStdString();
                             // The box still has to close, or the code that waits for its answer
                             // would never go on.
                             box->reject();
                         }
                     }});
    return *this;
}

ModalSteps& ModalSteps::pressEnter() {
    m_steps.enqueue({QStringLiteral("press Enter in a message box"),
                     [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; },
                     [](QWidget* window) {
                         // The key goes to the widget that has the focus, as from a keyboard, and
                         // to the window only when none has it.
                         QWidget* keyboard = window->focusWidget();
                         QTest::keyClick(keyboard ? keyboard : window, Qt::Key_Return);
                     }});
    return *this;
}

ModalSteps& ModalSteps::choose(QAction* item) {
    m_steps.enqueue({QStringLiteral("choose ") + item->text(),
                     [item](QWidget* window) {
                         auto* menu = qobject_cast<QMenu*>(window);
                         return menu && menu->actions().contains(item);
                     },
                     [item](QWidget* window) {
                         EXPECT_TRUE(clickMenuItem(static_cast<QMenu*>(window), item));
                     }});
    return *this;
}

// Open menus are left to choose(). A null className fits any other window; the pointer is kept
// until the step runs, so it must stay valid, as a literal does.
ModalSteps& ModalSteps::then(std::function<void(QWidget*)> action, const char* className) {
    m_steps.enqueue({QStringLiteral("act on a modal window ") + QString::fromLatin1(className),
                     [className](QWidget* window) {
                         return !qobject_cast<QMenu*>(window) &&
                                (!className || window->inherits(className));
                     },
                     std::move(action)});
    return *this;
}

// A step leaves the queue before it runs, so m_acting is checked as well. Each of the two waits
// may take up to ms.
bool ModalSteps::finish(int ms) {
    return settle([this] { return m_steps.isEmpty() && !m_acting; }, ms) &&
           settle([] { return !QApplication::activeModalWidget(); }, ms);
}

void ModalSteps::tick() {
    if (m_acting)
        return;
    // An open popup lies over the modal window and takes the input, so it is dealt with first.
    QWidget* shown = QApplication::activePopupWidget();
    if (!shown)
        shown = QApplication::activeModalWidget();
    if (!shown || !shown->isVisible()) {
        m_idleTicks = 0;
        return;
    }
    // The timer sees the same window many times; its title and text are recorded only once.
    if (!m_recorded.contains(shown)) {
        m_recorded.append(shown);
        m_idleTicks = 0;
        if (auto* box = qobject_cast<QMessageBox*>(shown))
            m_boxes.append({box->windowTitle(), box->text()});
    }
    // Only the first step is considered, so windows must come in the order of the steps. One that
    // does not fit is left to the idle count below.
    if (!m_steps.isEmpty() && m_steps.head().applies(shown)) {
        // The step may run a loop of its own (a menu item that asks a
        // question): it runs from the event loop, not inside this timer,
        // which must go on ticking for the windows that come up then.
        m_acting = true;
        m_idleTicks = 0;
        QPointer<QWidget> window(shown);
        QMetaObject::invokeMethod(
            this,
            [this, window, step = m_steps.dequeue()] {
                // Cleared before the action, so that the timer can take the next step for a window
                // which this one opens.
                m_acting = false;
                if (!window) {
                    ADD_FAILURE() << "the window went before the step: " << step.what.toStdString();
                    return;
                }
                // While the step works the window (and waits in it), the
                // window counts as answered.
                ++m_running;
                step.act(window);
                --m_running;
            },
            Qt::QueuedConnection);
        return;
    }
    // While a step is running the count stands still; otherwise the window is reported on the
    // 1000th tick.
    if (m_running > 0 || ++m_idleTicks < kUnansweredTicks)
        return;
    ADD_FAILURE() << "a window nobody answered: " << shown->metaObject()->className() << " "
                  << shown->windowTitle().toStdString();
    // Closing the window ends the loop that waits for it. The count starts afresh, so a window
    // that stays open is reported again after another full wait.
    m_idleTicks = 0;
    if (auto* dialog = qobject_cast<QDialog*>(shown))
        dialog->reject();
    else
        shown->close();
}

} // namespace real
