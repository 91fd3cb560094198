// Locks an owner window's controls while a modeless window of its own is up.
#include "platform/OwnerLock.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

void OwnerLock::lock(QWidget* owner) {
    // Must come before any state is read: locking the same owner twice would otherwise record its
    // widgets as disabled, and release() would leave them so. A null owner thus just unlocks.
    release();
    if (!owner)
        return;
    QVector<QWidget*> targets;
    if (auto* main = qobject_cast<QMainWindow*>(owner)) {
        if (main->centralWidget())
            targets.append(main->centralWidget());
        if (main->menuWidget())
            targets.append(main->menuWidget());
        for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            targets.append(bar);
    } else {
        for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Child dialogs are windows, so the modeless one stays usable.
            if (!child->isWindow())
                targets.append(child);
        }
    }
    for (QWidget* w : targets) {
        m_widgets.append({w, w->isEnabled()});
        w->setEnabled(false);
    }
}

void OwnerLock::release() {
    for (const Entry& e : m_widgets) {
        // Null when the widget was destroyed during the lock.
        if (e.widget)
            e.widget->setEnabled(e.wasEnabled);
    }
    m_widgets.clear();
}
