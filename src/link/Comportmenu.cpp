// The port items of the COM submenu and how a port is chosen, stored and restored.
#include "link/Comportmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// Ties menu items to the records of the port list by storing a record's address as a property of
// its action. That property is also what tells a port item from the menu's other items, both when
// items are removed and when a click or the stored choice is resolved. The addresses point into
// the ComPortList, so the items have to be removed before that list is freed. One function handles
// both directions of the choice: with a sender it stores the port, without one it restores it.
const char* const kRecordProperty = "zqdPortRecord";

} // namespace

const TPortInfo* ComPortMenuRecord(const QAction* item) {
    if (!item)
        return nullptr;
    const QVariant v = item->property(kRecordProperty);
    return v.isValid() ? reinterpret_cast<const TPortInfo*>(v.value<quintptr>()) : nullptr;
}

bool BuildComPortMenuItems(const ComPortList& ports, QMenu* parent, QActionGroup* group,
                           const std::function<void(QAction*)>& onClick) {
    bool added = false;
    for (int i = 0; i < ports.ComPortCount(); ++i) {
        const TPortInfo* info = ports.ComPortItem(i);
        auto* item = new QAction(info->Name, parent);
        item->setObjectName(QStringLiteral("MenuItemCOM_") + info->Port);
        item->setCheckable(true);
        item->setToolTip(info->Details);
        item->setProperty(kRecordProperty, QVariant::fromValue(reinterpret_cast<quintptr>(info)));
        if (group)
            group->addAction(item);
        // The item is also the context of the connection, which therefore ends when the item is
        // deleted.
        if (onClick)
            QObject::connect(item, &QAction::triggered, item, [onClick, item] { onClick(item); });
        parent->addAction(item);
        added = true;
    }
    return added;
}

void RemoveComPortItems(QMenu* parent) {
    if (!parent)
        return;
    // A copy of the menu's list, so that removing actions does not disturb the loop.
    const QList<QAction*> items = parent->actions();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        QAction* item = *it;
        if (!ComPortMenuRecord(item))
            continue;
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        parent->removeAction(item);
        if (QActionGroup* group = item->actionGroup())
            group->removeAction(item);
        // Removing an action from a menu does not free it, so it is deleted here, after it has
        // left both the menu and the group.
        delete item;
    }
}

TComPortChoice ComPortMenuClick(QObject* sender, QAction* usbItem, QMenu* parent) {
    TComPortChoice choice;
    QString name;
    if (sender) {
        auto* item = qobject_cast<QAction*>(sender);
        if (!item)
            return choice;
        // The USB item is tested by its address, because it carries no record.
        if (item == usbItem)
            name = kUsbPortName;
        else if (const TPortInfo* record = ComPortMenuRecord(item))
            name = record->Port;
        // An item that is neither the USB item nor a port item leaves the stored settings alone,
        // and made stays false.
        if (name.isEmpty())
            return choice;
        // Read before the new name is stored, so the caller gets the previous name in settings and
        // the new port in comName.
        choice.settings = ReadComSettings();
        TComSettings chosen = choice.settings;
        chosen.Name = name;
        WriteComSettings(chosen);
        item->setChecked(true);
    } else {
        choice.settings = ReadComSettings();
        name = choice.settings.Name;
        if (name == kUsbPortName) {
            if (usbItem)
                usbItem->setChecked(true);
        } else {
            const TPortInfo* match = nullptr;
            const QList<QAction*> items = parent ? parent->actions() : QList<QAction*>();
            // A stored "TTYUSB0" finds the item of ttyUSB0 and yields /dev/ttyUSB0; the stored
            // spelling itself is not rewritten.
            for (QAction* item : items) {
                const TPortInfo* record = ComPortMenuRecord(item);
                if (record && record->Port.compare(name, Qt::CaseInsensitive) == 0) {
                    item->setChecked(true);
                    match = record;
                    break;
                }
            }
            // Device names are case-sensitive here: the listed spelling is the
            // one that opens.
            name = match ? match->Port : QString();
        }
    }
    // Also set when a restored port is not listed; comName is then empty, which callers have to
    // tell apart from made being false.
    choice.made = true;
    choice.comName = name == kUsbPortName ? name : ComPortDevicePath(name);
    return choice;
}
