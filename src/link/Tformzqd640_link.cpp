#include "app/Tformzqd640.h"

#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/Comportlist.h"
#include "link/Comportmenu.h"
#include "link/Tusbportmonitor.h"
#include "link/Udevbridges.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

// The scanner connection's commands. The link itself (port, worker, replies)
// is added with the scanner link; until then the window has no port and the
// commands have nothing to act on.

void TFormZQD640::MenuItemPolaczClick(QObject*) {}
void TFormZQD640::MenuItemSerwisClick() {
    MenuItemPolaczClick(MenuItemSerwis);
}
void TFormZQD640::MenuItemCOMClick(QObject* sender) {
    const TComPortChoice choice = ComPortMenuClick(sender, MenuItemUSB, MenuItemCOM);
    if (!choice.made)
        return;
    FComName = choice.comName;
    FComBaudRate = choice.settings.BaudRate;
    FComParity = choice.settings.Parity;
    FComByteSize = choice.settings.ByteSize;
    FComStopBits = choice.settings.StopBits;
}
void TFormZQD640::MenuItem0x01Click() {}
void TFormZQD640::MenuItem0x02Click() {}
void TFormZQD640::MenuItem0x03Click() {}
void TFormZQD640::MenuItem0x04Click() {}
void TFormZQD640::MenuItem0x05Click() {}
void TFormZQD640::MenuItem0x06Click() {}
void TFormZQD640::TimerTimer() {
    if (!FPort)
        Timer->stop();
}
void TFormZQD640::WMOpenService() {}
void TFormZQD640::WMSendNext() {
    if (FRequestQueue && !FRequestQueue->isEmpty())
        SendRequest(FRequestQueue->at(0));
}
void TFormZQD640::WMReplyReady() {
    HandleReply();
}
void TFormZQD640::HandleReply() {}
void TFormZQD640::SendRequest(const QString&) {}
void TFormZQD640::ComPortAfterOpen(QObject*) {}
void TFormZQD640::ComPortAfterClose(QObject*) {}
void TFormZQD640::USBDeviceArrived(const QString&, const QString&, const QString&) {}
void TFormZQD640::USBDeviceRemoved(const QString&, const QString&, const QString&) {}
bool TFormZQD640::BuildComPortMenu(QMenu* parent) {
    return BuildComPortMenuItems(parent, ComGroup,
                                 [this](QAction* item) { MenuItemCOMClick(item); });
}

void TFormZQD640::RemoveComPortMenuItems(QMenu* parent) {
    RemoveComPortItems(parent);
}

void TFormZQD640::SetUpPortChoice() {
    USBPortMonitor = new TUSBPortMonitor(QStringLiteral("ZQD640"), CreateUsbDeviceSource());
    USBPortMonitor->SetOnArrival(
        [this](const QString& path, const QString& description, const QString& serial) {
            USBDeviceArrived(path, description, serial);
        });
    USBPortMonitor->SetOnRemoval(
        [this](const QString& path, const QString& description, const QString& serial) {
            USBDeviceRemoved(path, description, serial);
        });
    connect(MenuItemUSB, &QAction::triggered, this, [this] { MenuItemCOMClick(MenuItemUSB); });
    EnumComPorts(FExtraComPort);
    N7->setVisible(BuildComPortMenu(MenuItemCOM));
    MenuItemUSB->setEnabled(USBPortMonitor->FTDIAvailable());
    MenuItemCOMClick(nullptr);
}

void TFormZQD640::ReleaseComPorts() {
    RemoveComPortMenuItems(MenuItemCOM);
    FreeComPorts();
}

void TFormZQD640::ReleaseUsbMonitor() {
    delete USBPortMonitor;
    USBPortMonitor = nullptr;
}

void TFormZQD640::PostOpenService() {
    QMetaObject::invokeMethod(
        this, [this] { WMOpenService(); }, Qt::QueuedConnection);
}
void TFormZQD640::PostSendNext() {
    QMetaObject::invokeMethod(
        this, [this] { WMSendNext(); }, Qt::QueuedConnection);
}
void TFormZQD640::PostReplyReady() {
    QMetaObject::invokeMethod(
        this, [this] { WMReplyReady(); }, Qt::QueuedConnection);
}

TreeNode* TFormZQD640::FindDeviceNode(const QString& ident) const {
    if (ident == QLatin1String("00000000"))
        return FDeviceRoot;
    return FindDeviceNodeUnder(FDeviceRoot, ident);
}

TreeNode* TFormZQD640::FindDeviceNodeUnder(TreeNode* node, const QString& ident) const {
    if (!node)
        return nullptr;
    if (node->document() && node->document()->value(QStringLiteral("IDENT")) == ident)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (TreeNode* found = FindDeviceNodeUnder(node->childNode(i), ident))
            return found;
    return nullptr;
}
