// The main window's scanner connection: its commands and its side of LinkUi.
#include "link/ScannerCommands.h"

#include "core/Getfileversion.h"
#include "core/LineBreaks.h"
#include "core/Tlanguage.h"
#include "core/Tformo.h"
#include "documents/DocumentCommands.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionTreeView.h"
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
#include "platform/MessageBoxes.h"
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
// controls and the trees, this object the small windows it shows.

ScannerCommands::ScannerCommands(LinkHost& host, const MessageReader& messages)
    : m_host(host), m_messages(messages), FLink(std::make_unique<ScannerLink>(*this)) {}

ScannerCommands::~ScannerCommands() = default;

void ScannerCommands::UseControls(const ScannerControls& controls) {
    m_controls = controls;
    const auto onTrigger = [](QAction* action, auto handler) {
        QObject::connect(action, &QAction::triggered, action, handler);
    };
    QObject::connect(controls.ToolButtonPolacz, &QToolButton::clicked, controls.ToolButtonPolacz,
                     [this] { MenuItemPolaczClick(m_controls.ToolButtonPolacz); });
    onTrigger(controls.MenuItemPolacz, [this] { MenuItemPolaczClick(m_controls.MenuItemPolacz); });
    onTrigger(controls.MenuItem0x01, [this] { MenuItem0x01Click(); });
    onTrigger(controls.MenuItem0x02, [this] { MenuItem0x02Click(); });
    onTrigger(controls.MenuItem0x03, [this] { MenuItem0x03Click(); });
    onTrigger(controls.MenuItem0x04, [this] { MenuItem0x04Click(); });
    onTrigger(controls.MenuItem0x05, [this] { MenuItem0x05Click(); });
    onTrigger(controls.MenuItem0x06, [this] { MenuItem0x06Click(); });
    onTrigger(controls.MenuItemSerwis, [this] { MenuItemSerwisClick(); });
}

void ScannerCommands::MenuItemPolaczClick(QObject* sender) {
    using Sender = ScannerLink::Sender;
    FLink->MenuItemPolaczClick(!sender                               ? Sender::None
                               : sender == m_controls.MenuItemSerwis ? Sender::ServiceCommand
                                                                     : Sender::Command);
}

void ScannerCommands::MenuItemSerwisClick() {
    MenuItemPolaczClick(m_controls.MenuItemSerwis);
}

void ScannerCommands::MenuItemCOMClick(QObject* sender) {
    const TComPortChoice choice =
        ComPortMenuClick(sender, m_controls.MenuItemUSB, m_controls.MenuItemCOM);
    if (!choice.made)
        return;
    FComName = choice.comName;
}

void ScannerCommands::PostSendNext() {
    FLink->PostSendNext();
}

quint32 ScannerCommands::readTimeout() const {
    return FLink->ReadTimeout();
}

bool ScannerCommands::portOpen() const {
    return FLink && FLink->Port() != nullptr;
}

TFormLaczenie* ScannerCommands::connectingWindow() const {
    return FConnectingWindow;
}

TFormZQD640Queries* ScannerCommands::busyWindow() const {
    return FBusyOpen ? FBusyWindow.data() : nullptr;
}

// --- ports ------------------------------------------------------------------

bool ScannerCommands::BuildComPortMenu(QMenu* parent) {
    return BuildComPortMenuItems(FComPorts, parent, m_controls.ComGroup,
                                 [this](QAction* item) { MenuItemCOMClick(item); });
}

void ScannerCommands::RemoveComPortMenuItems(QMenu* parent) {
    RemoveComPortItems(parent);
}

void ScannerCommands::SetUpPortChoice(UsbBridgesAhead usb, QList<TPortInfo> ports) {
    std::optional<QList<UsbBridgeInfo>> firstScan;
    if (usb.source)
        firstScan = std::move(usb.present);
    UseUsbMonitor(std::make_unique<TUSBPortMonitor>(QStringLiteral("ZQD640"), std::move(usb.source),
                                                    firstScan));
    QObject::connect(m_controls.MenuItemUSB, &QAction::triggered, m_controls.MenuItemUSB,
                     [this] { MenuItemCOMClick(m_controls.MenuItemUSB); });
    FComPorts.UseComPorts(std::move(ports));
    m_controls.N7->setVisible(BuildComPortMenu(m_controls.MenuItemCOM));
    m_controls.MenuItemUSB->setEnabled(FUsbPortMonitor->FTDIAvailable());
    MenuItemCOMClick(nullptr);
}

void ScannerCommands::ReleaseComPorts() {
    RemoveComPortMenuItems(m_controls.MenuItemCOM);
    FComPorts.FreeComPorts();
}

void ScannerCommands::UseUsbMonitor(std::unique_ptr<TUSBPortMonitor> monitor) {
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

void ScannerCommands::ReleaseUsbMonitor() {
    if (FLink)
        FLink->UseUsbBridges(nullptr);
    delete FUsbPortMonitor;
    FUsbPortMonitor = nullptr;
}

// A bridge that is plugged in is looked up when the user connects.
void ScannerCommands::USBDeviceArrived(const QString&, const QString&, const QString&) {}

// Only the bridge of the open port matters; the port names it by its serial
// number.
void ScannerCommands::USBDeviceRemoved(const QString&, const QString&, const QString& serial) {
    if (!FLink->Port() || FLink->Port()->Port() != serial)
        return;
    FLink->PortGone();
    m_host.LinkOwner()->activateWindow();
}

QString ScannerCommands::SelectPort() {
    if (FComName != kUsbPortName)
        return FComName;
    const int count = FUsbPortMonitor ? FUsbPortMonitor->Count() : 0;
    if (count == 0) {
        msgbox::show(m_host.LinkOwner(), Msg(QStringLiteral("WARNING")),
                     MsgShown(QStringLiteral("NOUSBINFO")), msgbox::Icon::Warning);
        return QString();
    }
    if (count == 1)
        return FUsbPortMonitor->GetItemField(0, TUSBPortMonitor::Field::Serial);

    QList<UsbPortChooser::Device> devices;
    for (int i = 0; i < count; ++i)
        devices.append({FUsbPortMonitor->GetItemField(i, TUSBPortMonitor::Field::Description),
                        FUsbPortMonitor->GetItemField(i, TUSBPortMonitor::Field::Serial)});
    const OneUseWindow<UsbPortChooser> chooser(
        nullptr, m_host.LinkOwner(), devices, MsgShown(QStringLiteral("WYBORUSB")),
        MsgShown(QStringLiteral("LABEL_OK")), MsgShown(QStringLiteral("LABEL_CANCEL")));
    return chooser->Run();
}

// --- what the connection asks of the window -----------------------------------

QString ScannerCommands::LinkText(const QString& key) const {
    return MsgShown(key);
}

msgbox::Result ScannerCommands::LinkAsk(BoxOwner owner, const QString& caption, const QString& text,
                                        msgbox::Icon icon, msgbox::Buttons buttons) {
    QWidget* parent = m_host.LinkOwner();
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

void ScannerCommands::ConnectCommandsBusy() {
    for (QObject* c : {static_cast<QObject*>(m_controls.MenuItemPolacz),
                       static_cast<QObject*>(m_controls.ToolButtonPolacz),
                       static_cast<QObject*>(m_controls.MenuItemZQD640->menuAction()),
                       static_cast<QObject*>(m_controls.ToolButtonZQD640),
                       static_cast<QObject*>(m_controls.MenuItemSerwis)})
        m_host.setCommandEnabled(c, false);
}

void ScannerCommands::ComPortAfterOpen() {
    const bool service = FLink->ServiceMode();
    if (!service)
        m_host.scannerRoot()->setConnected(true);
    // The program is not left while a port is open (the close box is
    // refused in closeEvent).
    m_host.setCommandEnabled(m_controls.MenuItemKoniec, false);
    m_host.setCommandEnabled(m_controls.ToolButtonKoniec, false);
    if (!service) {
        ShowConnectCaptions(true);
        m_host.setCommandEnabled(m_controls.MenuItemPolacz, true);
        m_host.setCommandEnabled(m_controls.ToolButtonPolacz, true);
    }
    if (!FConnectingWindow) {
        FConnectingWindow = new TFormLaczenie(m_host.LinkOwner());
        FConnectingWindow->SetOnAbort(
            [this](TFormLaczenie* sender) { ConnectingCancelled(sender); });
        FConnectingWindow->show();
        // Its Abort answers Enter: it takes the keyboard, also where no
        // window manager hands it over.
        FConnectingWindow->activateWindow();
        FConnectLock.lock(m_host.LinkOwner());
    }
}

void ScannerCommands::ShowConnectCaptions(bool connected) {
    m_controls.MenuItemPolacz->setText(connected ? FCaptions.disconnect : FCaptions.connect);
    m_controls.ToolButtonPolacz->setText(connected ? FCaptions.disconnectButton
                                                   : FCaptions.connectButton);
}

void ScannerCommands::UseConnectCaptions(const ConnectCaptions& captions) {
    FCaptions = captions;
    // Chosen while connected: the command still disconnects, and says so.
    ShowConnectCaptions(FLink->Port() && !FLink->ServiceMode());
    RetranslateMemoryUse();
}

void ScannerCommands::ComPortAfterClose() {
    FLink->Timer()->stop();
    // One still up for exchanges that have not ended goes when they have.
    if (!FBusyOpen)
        ReleaseBusyWindow();
    // An import the connection ended (the bridge pulled out, a line that
    // failed) leaves no progress behind.
    m_host.SetProgress(0);
    ShowConnectCaptions(false);
    for (QObject* c : {static_cast<QObject*>(m_controls.MenuItemPolacz),
                       static_cast<QObject*>(m_controls.ToolButtonPolacz),
                       static_cast<QObject*>(m_controls.MenuItemKoniec),
                       static_cast<QObject*>(m_controls.ToolButtonKoniec),
                       static_cast<QObject*>(m_controls.MenuItemSerwis)})
        m_host.setCommandEnabled(c, true);
    if (SessionNode* root = m_host.scannerRoot()) {
        if (MeasurementDocument* doc = root->document())
            doc->clear();
        root->setConnected(false);
    }
    m_host.ForgetShownNode();
    // The node the tree highlights is the one shown again: a document that
    // was selected through the connection stays on show.
    m_host.ShowCurrentNode();
    // An attempt that ends before START was answered (its "Przerwij" came
    // before START went out) takes its connecting window with it: a hidden
    // one left behind would stand in for the next attempt's, unseen.
    ReleaseConnectingWindow();
    EnableMainWindow();
}

void ScannerCommands::ComPortError(const QString& portName, const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    msgbox::show(owner ? owner : m_host.LinkOwner(), QStringLiteral("ComPort ") + portName,
                 UnescapeLineBreaks(text), msgbox::Icon::Information);
}

void ScannerCommands::EmptyDeviceBranch() {
    SessionNode* root = m_host.scannerRoot();
    if (!root)
        return;
    SessionTreeView& view = m_host.sessionView();
    view.collapse(root);
    view.tree()->setUpdatesEnabled(false);
    while (root->childCount() > 0)
        m_host.documentCommands().DeleteNodeRecursive(root->child(root->childCount() - 1));
    view.tree()->setUpdatesEnabled(true);
    // The entry on show may have gone with the branch.
    m_host.ShowCurrentNode();
}

void ScannerCommands::SetLinkStatusText(const QString& text) {
    SetStatusText(text);
}

bool ScannerCommands::ConnectingWindowExists() const {
    return FConnectingWindow != nullptr;
}

bool ScannerCommands::ConnectingWindowShown() const {
    return FConnectingWindow && FConnectingWindow->isVisible();
}

void ScannerCommands::FreeConnectingWindow() {
    EnableMainWindow();
    ReleaseConnectingWindow();
}

// A closed link window is hidden at once and freed once no box or dialog of
// its own runs its loop over it any more: what closes it may be an event of
// that very loop (the bridge pulled out under a question).
void ScannerCommands::ReleaseConnectingWindow() {
    if (!FConnectingWindow)
        return;
    const bool hadKeyboard = FConnectingWindow->isActiveWindow();
    FConnectingWindow->FormClose();
    releaseWindow(FConnectingWindow);
    FConnectingWindow = nullptr;
    // The keyboard comes back here (the connection listens for the scanner
    // while this window is the active one).
    if (hadKeyboard)
        m_host.LinkOwner()->activateWindow();
    m_host.KeepKeyboardInTree();
}

void ScannerCommands::EnableMainWindow() {
    FConnectLock.release();
}

void ScannerCommands::ConnectingCancelled(TFormLaczenie* sender) {
    if (sender == FConnectingWindow)
        FLink->ConnectingCancelled();
}

void ScannerCommands::QueriesCancelled(TFormZQD640Queries* sender) {
    if (sender != FBusyWindow)
        return;
    FLink->QueriesCancelled();
    // "Przerwij" ends an import: its progress goes with it.
    m_host.SetProgress(0);
}

void ScannerCommands::ShowBusy(const QString& text, bool abortable) {
    // On a service connection the service window is what it holds.
    QWidget* owner = m_host.LinkOwner();
    if (FLink->ServiceMode() && FormZQD640Serwis)
        owner = FormZQD640Serwis;
    // A hidden window is taken up again: made anew (and, under an X
    // server, mapped for the first time) at the start of every import, it
    // held up the line for several chunks. One made for another owner or
    // in another language is not.
    if (FBusyWindow && !FBusyWindow->isVisible() &&
        (FBusyWindow->parentWidget() != owner || FBusyWindowLanguage != L->Directory()))
        ReleaseBusyWindow();
    if (!FBusyWindow) {
        FBusyWindow = new TFormZQD640Queries(owner);
        FBusyWindow->SetOnAbort([this](TFormZQD640Queries* sender) { QueriesCancelled(sender); });
        FBusyWindowLanguage = L->Directory();
    }
    FBusyOpen = true;
    if (!FBusyWindow->isVisible()) {
        // The text goes in first: the window comes up with it, not with
        // the last exchange's.
        FBusyWindow->ClearStatus();
        FBusyWindow->SetStatus(text, abortable);
        FBusyWindow->CenterOnOwner();
        FBusyWindow->show();
        FBusyWindow->repaint();
        return;
    }
    FBusyWindow->SetStatus(text, abortable);
}

void ScannerCommands::UpdateBusy(const QString& text, bool abortable) {
    if (FBusyWindow && FBusyWindow->isVisible())
        FBusyWindow->SetStatus(text, abortable);
}

void ScannerCommands::CloseBusy() {
    // An import whose chain ended without its last chunk (a reply that never
    // came, neither kept nor ended on) leaves no progress behind; a bar that
    // shows something else (a save's) is left alone.
    m_host.EndImportProgress();
    if (!FBusyOpen)
        return;
    FBusyOpen = false;
    if (!FBusyWindow)
        return;
    FBusyWindow->FormClose();
    // Kept for the next exchange of this connection only.
    if (!FLink->Port())
        ReleaseBusyWindow();
    m_host.KeepKeyboardInTree();
}

void ScannerCommands::ReleaseBusyWindow() {
    if (!FBusyWindow)
        return;
    releaseWindow(FBusyWindow);
    FBusyWindow = nullptr;
}

void ScannerCommands::CloseLinkWindow() {
    if (FConnectingWindow && FConnectingWindow->isVisible())
        ReleaseConnectingWindow();
    else if (FBusyWindow && FBusyWindow->isVisible())
        CloseBusy();
    // The service window goes too, even behind the busy window: a transfer
    // it began cannot end any more, and it would stay up for good.
    CloseServiceWindow();
}

bool ScannerCommands::LinkWindowActive() const {
    const QWidget* window = ShownServiceWindow();
    return QApplication::activeWindow() == (window ? window : m_host.LinkOwner());
}

void ScannerCommands::RefreshDeviceRoot() {
    SessionNode* root = m_host.scannerRoot();
    if (!root || m_host.sessionView().current() != root)
        return;
    m_host.ForgetShownNode();
    m_host.ShowCurrentNode();
    m_host.sessionView().expandBranch(root);
}

QString ScannerCommands::ProgramTitle() const {
    QString title = AboutTitle();
    const QString suffix = QStringLiteral(" v ") + GetProductVersion();
    if (title.endsWith(suffix))
        title.chop(suffix.size());
    return title;
}

// --- the scanner's tree ---------------------------------------------------------

DeviceTree ScannerCommands::deviceTree() const {
    DeviceTree tree([this](const QString& key) { return Msg(key); });
    tree.SetRoot(m_host.scannerRoot());
    return tree;
}

SessionNode* ScannerCommands::FindDeviceNode(const QString& ident) const {
    return deviceTree().FindDeviceNode(ident);
}

void ScannerCommands::HandleTreeReply(const ReplyFrame& reply) {
    TStringList requests;
    deviceTree().HandleTreeReply(reply, requests);
    FLink->QueueRequests(requests.toStringList());
}

void ScannerCommands::HandleIdnReply(const ReplyFrame& reply) {
    // The device's own blocks are not for a service connection, and the
    // image blocks only for its window.
    if (FLink->ServiceMode()) {
        ShowServiceImage(reply);
        return;
    }
    deviceTree().HandleIdnReply(reply);
}

// A file's chunks become a document on the documents' side.
void ScannerCommands::ReceiveFileChunk(const ReplyFrame& reply) {
    m_host.ReceiveFileChunk(reply);
}

void ScannerCommands::KeepPartialFile(const ReplyFrame& endOfFile) {
    m_host.KeepPartialFile(endOfFile);
}
