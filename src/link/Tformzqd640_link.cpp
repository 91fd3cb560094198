// The main window's side of the scanner connection (LinkUi).
#include "app/Tformzqd640.h"

#include "app/Tformzqd640_start.h"
#include "core/Getfileversion.h"
#include "core/LineBreaks.h"
#include "core/StatusTextPanel.h"
#include "core/Tformo.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/Comportlist.h"
#include "link/Comportmenu.h"
#include "link/DeviceTree.h"
#include "link/ScannerLink.h"
#include "link/Tcomport.h"
#include "link/Tformlaczenie.h"
#include "link/Tformzqd640queries.h"
#include "link/Tformzqd640serwis.h"
#include "link/Tusbportmonitor.h"
#include "link/Udevbridges.h"
#include "link/UsbPortChooser.h"
#include "platform/WindowRelease.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// The scanner connection's commands and what the connection asks of the
// window. The connection itself is ScannerLink; the window holds the
// controls, the trees and the small windows it shows.

void TFormZQD640::MenuItemPolaczClick(QObject* sender) {
    using Sender = ScannerLink::Sender;
    FLink->MenuItemPolaczClick(!sender                    ? Sender::None
                               : sender == MenuItemSerwis ? Sender::ServiceCommand
                                                          : Sender::Command);
}

void TFormZQD640::MenuItemSerwisClick() {
    MenuItemPolaczClick(MenuItemSerwis);
}

void TFormZQD640::MenuItemCOMClick(QObject* sender) {
    const TComPortChoice choice = ComPortMenuClick(sender, MenuItemUSB, MenuItemCOM);
    if (!choice.made)
        return;
    FComName = choice.comName;
}

void TFormZQD640::PostSendNext() {
    FLink->PostSendNext();
}

quint32 TFormZQD640::readTimeout() const {
    return FLink->ReadTimeout();
}

bool TFormZQD640::portOpen() const {
    return FLink && FLink->Port() != nullptr;
}

TFormLaczenie* TFormZQD640::connectingWindow() const {
    return FConnectingWindow;
}

TFormZQD640Queries* TFormZQD640::busyWindow() const {
    return FBusyWindow;
}

// --- ports ------------------------------------------------------------------

bool TFormZQD640::BuildComPortMenu(QMenu* parent) {
    return BuildComPortMenuItems(parent, ComGroup,
                                 [this](QAction* item) { MenuItemCOMClick(item); });
}

void TFormZQD640::RemoveComPortMenuItems(QMenu* parent) {
    RemoveComPortItems(parent);
}

void TFormZQD640::SetUpPortChoice() {
    // The bridges and ports were listed while the window was built.
    StartReadAhead::Ports& ports = FReadAhead->ports.get();
    std::optional<QList<UsbBridgeInfo>> firstScan;
    if (ports.usb.source)
        firstScan = std::move(ports.usb.present);
    UseUsbMonitor(std::make_unique<TUSBPortMonitor>(QStringLiteral("ZQD640"),
                                                    std::move(ports.usb.source), firstScan));
    connect(MenuItemUSB, &QAction::triggered, this, [this] { MenuItemCOMClick(MenuItemUSB); });
    UseComPorts(std::move(ports.list));
    N7->setVisible(BuildComPortMenu(MenuItemCOM));
    MenuItemUSB->setEnabled(FUsbPortMonitor->FTDIAvailable());
    MenuItemCOMClick(nullptr);
}

void TFormZQD640::ReleaseComPorts() {
    RemoveComPortMenuItems(MenuItemCOM);
    FreeComPorts();
}

void TFormZQD640::UseUsbMonitor(std::unique_ptr<TUSBPortMonitor> monitor) {
    ReleaseUsbMonitor();
    FUsbPortMonitor = monitor.release();
    FUsbPortMonitor->SetOnArrival(
        [this](const QString& path, const QString& description, const QString& serial) {
            USBDeviceArrived(path, description, serial);
        });
    FUsbPortMonitor->SetOnRemoval(
        [this](const QString& path, const QString& description, const QString& serial) {
            USBDeviceRemoved(path, description, serial);
        });
    FLink->UseUsbBridges(FUsbPortMonitor);
}

void TFormZQD640::ReleaseUsbMonitor() {
    if (FLink)
        FLink->UseUsbBridges(nullptr);
    delete FUsbPortMonitor;
    FUsbPortMonitor = nullptr;
}

// A bridge that is plugged in is looked up when the user connects.
void TFormZQD640::USBDeviceArrived(const QString&, const QString&, const QString&) {}

// Only the bridge of the open port matters; the port names it by its serial
// number.
void TFormZQD640::USBDeviceRemoved(const QString&, const QString&, const QString& serial) {
    if (!FLink->Port() || FLink->Port()->Port() != serial)
        return;
    FLink->PortGone();
    activateWindow();
}

QString TFormZQD640::SelectPort() {
    if (FComName != QLatin1String("USB"))
        return FComName;
    const int count = FUsbPortMonitor ? FUsbPortMonitor->Count() : 0;
    if (count == 0) {
        msgbox::show(this, Msg(QStringLiteral("WARNING")), MsgShown(QStringLiteral("NOUSBINFO")),
                     msgbox::Icon::Warning);
        return QString();
    }
    if (count == 1)
        return FUsbPortMonitor->GetItemField(0, TUSBPortMonitor::Field::Serial);

    QList<UsbPortChooser::Device> devices;
    for (int i = 0; i < count; ++i)
        devices.append({FUsbPortMonitor->GetItemField(i, TUSBPortMonitor::Field::Description),
                        FUsbPortMonitor->GetItemField(i, TUSBPortMonitor::Field::Serial)});
    const OneUseWindow<UsbPortChooser> chooser(
        nullptr, this, devices, MsgShown(QStringLiteral("WYBORUSB")),
        MsgShown(QStringLiteral("LABEL_OK")), MsgShown(QStringLiteral("LABEL_CANCEL")));
    return chooser->Run();
}

// --- what the connection asks of the window -----------------------------------

QString TFormZQD640::LinkText(const QString& key) const {
    return MsgShown(key);
}

msgbox::Result TFormZQD640::LinkAsk(BoxOwner owner, const QString& caption, const QString& text,
                                    msgbox::Icon icon, msgbox::Buttons buttons) {
    QWidget* parent = this;
    const bool busyShown = FBusyWindow && FBusyWindow->isVisible();
    if (owner == BoxOwner::Reply && busyShown)
        parent = FBusyWindow;
    else if (owner != BoxOwner::Main && ShownServiceWindow())
        parent = ShownServiceWindow();
    msgbox::Request request{parent, caption, text, icon, buttons};
    if (!busyShown)
        return msgbox::show(request);
    // The busy window's text says what the question is about: the box goes
    // beside it, and its "Przerwij", which cannot act while the box is up,
    // is greyed out meanwhile.
    request.beside = FBusyWindow;
    const QPointer<TFormZQD640Queries> busy = FBusyWindow;
    busy->HoldAbort(true);
    const msgbox::Result answer = msgbox::show(request);
    if (busy)
        busy->HoldAbort(false);
    return answer;
}

void TFormZQD640::ConnectCommandsBusy() {
    for (QObject* c :
         {static_cast<QObject*>(MenuItemPolacz), static_cast<QObject*>(ToolButtonPolacz),
          static_cast<QObject*>(MenuItemZQD640->menuAction()),
          static_cast<QObject*>(ToolButtonZQD640), static_cast<QObject*>(MenuItemSerwis)})
        setCommandEnabled(c, false);
}

void TFormZQD640::ComPortAfterOpen() {
    const bool service = FLink->ServiceMode();
    if (!service)
        FDeviceRoot->setImageIndex(8);
    // The program is not left while a port is open (the close box is
    // refused in closeEvent).
    setCommandEnabled(MenuItemKoniec, false);
    setCommandEnabled(ToolButtonKoniec, false);
    if (!service) {
        ShowConnectCaptions(true);
        setCommandEnabled(MenuItemPolacz, true);
        setCommandEnabled(ToolButtonPolacz, true);
    }
    if (!FConnectingWindow) {
        FConnectingWindow = new TFormLaczenie(this);
        FConnectingWindow->SetOnAbort(
            [this](TFormLaczenie* sender) { ConnectingCancelled(sender); });
        FConnectingWindow->show();
        // Its Abort answers Enter: it takes the keyboard, also where no
        // window manager hands it over.
        FConnectingWindow->activateWindow();
        FConnectLock.lock(this);
    }
}

void TFormZQD640::ShowConnectCaptions(bool connected) {
    MenuItemPolacz->setText(connected ? FDisconnectCaption : FConnectCaption);
    ToolButtonPolacz->setText(connected ? FDisconnectButtonCaption : FConnectButtonCaption);
}

void TFormZQD640::ComPortAfterClose() {
    Timer->stop();
    // An import the connection ended (the bridge pulled out, a line that
    // failed) leaves no progress behind.
    SetProgress(0);
    ShowConnectCaptions(false);
    for (QObject* c :
         {static_cast<QObject*>(MenuItemPolacz), static_cast<QObject*>(ToolButtonPolacz),
          static_cast<QObject*>(MenuItemKoniec), static_cast<QObject*>(ToolButtonKoniec),
          static_cast<QObject*>(MenuItemSerwis)})
        setCommandEnabled(c, true);
    if (FDeviceRoot) {
        if (MeasurementDocument* doc = FDeviceRoot->document())
            doc->clear();
        FDeviceRoot->setImageIndex(7);
    }
    FSelectedNode = nullptr;
    FShownNode = nullptr;
    // The node the tree highlights is the one shown again: a document that
    // was selected through the connection stays on show.
    TreeViewChange(nullptr);
    // An attempt that ends before START was answered (its "Przerwij" came
    // before START went out) takes its connecting window with it: a hidden
    // one left behind would stand in for the next attempt's, unseen.
    ReleaseConnectingWindow();
    EnableMainWindow();
}

void TFormZQD640::ComPortError(const QString& portName, const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    msgbox::show(owner ? owner : this, QStringLiteral("ComPort ") + portName,
                 UnescapeLineBreaks(text), msgbox::Icon::Information);
}

void TFormZQD640::EmptyDeviceBranch() {
    if (!FDeviceRoot)
        return;
    if (FDeviceRoot->isExpanded())
        FDeviceRoot->setExpanded(false);
    TreeView->setUpdatesEnabled(false);
    while (FDeviceRoot->childCount() > 0)
        FDocuments.DeleteNodeRecursive(FDeviceRoot->child(FDeviceRoot->childCount() - 1));
    TreeView->setUpdatesEnabled(true);
    // The entry on show may have gone with the branch.
    TreeViewChange(nullptr);
}

void TFormZQD640::SetLinkStatusText(const QString& text) {
    SetStatusText(text);
}

bool TFormZQD640::ConnectingWindowExists() const {
    return FConnectingWindow != nullptr;
}

bool TFormZQD640::ConnectingWindowShown() const {
    return FConnectingWindow && FConnectingWindow->isVisible();
}

void TFormZQD640::FreeConnectingWindow() {
    EnableMainWindow();
    ReleaseConnectingWindow();
}

// A closed link window is hidden at once and freed once no box or dialog of
// its own runs its loop over it any more: what closes it may be an event of
// that very loop (the bridge pulled out under a question).
void TFormZQD640::ReleaseConnectingWindow() {
    if (!FConnectingWindow)
        return;
    const bool hadKeyboard = FConnectingWindow->isActiveWindow();
    FConnectingWindow->FormClose();
    releaseWindow(FConnectingWindow);
    FConnectingWindow = nullptr;
    // The keyboard comes back here (the connection listens for the scanner
    // while this window is the active one).
    if (hadKeyboard)
        activateWindow();
    KeepKeyboardInTree();
}

void TFormZQD640::EnableMainWindow() {
    FConnectLock.release();
}

void TFormZQD640::ConnectingCancelled(TFormLaczenie* sender) {
    if (sender == FConnectingWindow)
        FLink->ConnectingCancelled();
}

void TFormZQD640::QueriesCancelled(TFormZQD640Queries* sender) {
    if (sender != FBusyWindow)
        return;
    FLink->QueriesCancelled();
    // "Przerwij" ends an import: its progress goes with it.
    SetProgress(0);
}

void TFormZQD640::ShowBusy(const QString& text, bool abortable) {
    if (!FBusyWindow) {
        // On a service connection the service window is what it holds.
        QWidget* owner = this;
        if (FLink->ServiceMode() && FormZQD640Serwis)
            owner = FormZQD640Serwis;
        FBusyWindow = new TFormZQD640Queries(owner);
        FBusyWindow->SetOnAbort([this](TFormZQD640Queries* sender) { QueriesCancelled(sender); });
    }
    if (!FBusyWindow->isVisible()) {
        FBusyWindow->show();
        FBusyWindow->repaint();
    }
    FBusyWindow->SetStatus(text, abortable);
}

void TFormZQD640::UpdateBusy(const QString& text, bool abortable) {
    if (FBusyWindow && FBusyWindow->isVisible())
        FBusyWindow->SetStatus(text, abortable);
}

void TFormZQD640::CloseBusy() {
    FDocuments.EndImportProgress();
    if (!FBusyWindow)
        return;
    FBusyWindow->FormClose();
    releaseWindow(FBusyWindow);
    FBusyWindow = nullptr;
    KeepKeyboardInTree();
}

void TFormZQD640::CloseLinkWindow() {
    if (FConnectingWindow && FConnectingWindow->isVisible())
        ReleaseConnectingWindow();
    else if (FBusyWindow && FBusyWindow->isVisible())
        CloseBusy();
    // The service window goes too, even behind the busy window: a transfer
    // it began cannot end any more, and it would stay up for good.
    CloseServiceWindow();
}

bool TFormZQD640::LinkWindowActive() const {
    const QWidget* window = ShownServiceWindow();
    return QApplication::activeWindow() == (window ? window : this);
}

void TFormZQD640::RefreshDeviceRoot() {
    if (!FDeviceRoot || TreeView->currentItem() != FDeviceRoot)
        return;
    FSelectedNode = nullptr;
    FShownNode = nullptr;
    TreeViewChange(FDeviceRoot);
    if (!FDeviceRoot->isExpanded())
        TreeView->expandRecursively(TreeView->indexFromItem(FDeviceRoot));
}

QString TFormZQD640::ProgramTitle() const {
    QString title = AboutTitle();
    const QString suffix = QStringLiteral(" v ") + GetProductVersion();
    if (title.endsWith(suffix))
        title.chop(suffix.size());
    return title;
}

// --- the scanner's tree ---------------------------------------------------------

DeviceTree TFormZQD640::deviceTree() const {
    DeviceTree tree(ImageList.get(), [this](const QString& key) { return Msg(key); });
    tree.SetRoot(FDeviceRoot);
    return tree;
}

TreeNode* TFormZQD640::FindDeviceNode(const QString& ident) const {
    return deviceTree().FindDeviceNode(ident);
}

void TFormZQD640::HandleTreeReply(const QString& reply) {
    TStringList requests;
    deviceTree().HandleTreeReply(reply, requests);
    FLink->QueueRequests(requests.toStringList());
}

void TFormZQD640::HandleIdnReply(const QString& reply) {
    // The device's own blocks are not for a service connection, and the
    // image blocks only for its window.
    if (FLink->ServiceMode()) {
        ShowServiceImage(reply);
        return;
    }
    deviceTree().HandleIdnReply(reply);
}
