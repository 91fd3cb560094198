#pragma once

#include "core/Rejestr.h"
#include "link/Comportlist.h"

#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QObject;

// The port items of the main window's COM submenu and the rules by which a
// port is chosen, stored and restored. The main window's BuildComPortMenu,
// RemoveComPortMenuItems and MenuItemCOMClick call these.

// Adds a radio item for every record of the port list, in list order, to the
// menu and the radio group of the USB item. Each item carries its record
// (which the list keeps until it is freed, after the items) and calls
// onClick when triggered. True when at least one item was added.
bool BuildComPortMenuItems(const ComPortList& ports, QMenu* parent, QActionGroup* group,
                           const std::function<void(QAction*)>& onClick);
// Takes every item that carries a record out of the menu and frees it.
void RemoveComPortItems(QMenu* parent);
// The record an item carries; null for any other item.
const TPortInfo* ComPortMenuRecord(const QAction* item);

struct TComPortChoice {
    bool made = false;     // false: the sender chose nothing and nothing changed
    QString comName;       // "USB", the device path of the chosen port, or empty
    TComSettings settings; // the stored settings as read (Name as stored)
};

// A click on the USB item or a port item stores the choice (only the values
// that differ) and checks the item. Without a sender (start-up) the stored
// choice is restored: the USB item, or the first port item whose name
// matches regardless of letter case; a stored port that is not listed leaves
// no item checked and no port chosen. A port is named by its device path.
TComPortChoice ComPortMenuClick(QObject* sender, QAction* usbItem, QMenu* parent);
