// Every window's texts looked up in the loaded language file when it is made.
#include "core/WindowTranslation.h"

#include "core/Tlanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace {

// Qt names some of its own helper objects; they are not the window's.
bool isOwnComponent(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The object's name is the key, looked up in the section TranslateWindow selected; without an
// entry the text comes back unchanged.
QString translated(const QObject* object, const QString& current) {
    return L->Text(object->objectName(), current);
}

// The first matching kind decides which text is replaced; objects of other kinds are left alone.
void translateObject(QObject* object) {
    if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(translated(label, label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(translated(button, button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(translated(group, group->title()));
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(translated(menu, menu->title()));
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        if (!action->isSeparator())
            action->setText(translated(action, action->text()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        // A page's caption is its tab's text.
        for (int i = 0; i < tabs->count(); ++i) {
            // Pages have no text of their own to set, so the tab widget does it for them, with the
            // page's name as the key. Unnamed pages keep their tab text.
            if (QWidget* page = tabs->widget(i); page && isOwnComponent(page))
                tabs->setTabText(i, translated(page, tabs->tabText(i)));
        }
    }
}

} // namespace

void TranslateWindow(QWidget* window) {
    if (window)
        TranslateWindow(window, window->objectName());
}

void TranslateWindow(QWidget* window, const QString& sectionName) {
    // The selection is shared by the whole program and remains in force after this call. Without a
    // matching section the window keeps its texts.
    if (!window || !L->SelectSection(sectionName))
        return;
    // The caption's key is the window's own name even when the section has another one.
    window->setWindowTitle(L->Text(window->objectName(), window->windowTitle()));
    // The search goes through all levels below the window, so menus and actions are reached only
    // if they are owned somewhere inside it.
    for (QObject* child : window->findChildren<QObject*>()) {
        if (isOwnComponent(child))
            translateObject(child);
    }
}
