#pragma once

#include "core/MessageTable.h"
#include "link/Comportlist.h"
#include "link/LinkUi.h"
#include "link/Udevbridges.h"
#include "platform/OwnerLock.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QObject;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class DeviceTree;
class DocumentCommands;
class ScannerLink;
class SessionNode;
class SessionTreeView;
class TFormLaczenie;
class TFormZQD640Queries;
class TUSBPortMonitor;

// What the scanner connection's commands ask of the window that holds them:
// its widgets, the left tree it shares with the documents, the status bar,
// and the document commands a reply leads to.
class LinkHost {
public:
    // The window the connection's windows, boxes and dialogs belong to.
    virtual QWidget* LinkOwner() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual QString StatusText() const = 0;
    virtual void SetProgress(int percent) = 0;
    // A command's menu item or tool button enabled or disabled as the
    // window does it for every command.
    virtual void setCommandEnabled(QObject* control, bool enabled) = 0;
    // The tree has the keyboard again after a command that held the window.
    virtual void KeepKeyboardInTree() = 0;

    // The left tree, which shows the session, the scanner's root node in it
    // and the node whose entry the commands act on.
    virtual SessionTreeView& sessionView() = 0;
    virtual SessionNode* scannerRoot() const = 0;
    virtual SessionNode* selectedNode() const = 0;
    // The selected and the shown node are forgotten, so that the next change
    // of the tree shows its node afresh.
    virtual void ForgetShownNode() = 0;
    // The tree's current node changed, or what it holds did: the commands
    // and the data view follow.
    virtual void ShowCurrentNode() = 0;

    // The documents' side of an import: a chunk of the file, the end of a
    // file that stopped short, and the end of the import's progress.
    virtual void ReceiveFileChunk(const ReplyFrame& reply) = 0;
    virtual void KeepPartialFile(const ReplyFrame& endOfFile) = 0;
    virtual void EndImportProgress() = 0;
    // The document commands, which delete the scanner's entries from the
    // session and show the box of a file that could not be opened or saved.
    virtual DocumentCommands& documentCommands() = 0;

protected:
    ~LinkHost() = default;
};

// The window's controls of the scanner connection, as the window built them.
struct ScannerControls {
    QAction* MenuItemPolacz = nullptr;
    QToolButton* ToolButtonPolacz = nullptr;
    QMenu* MenuItemZQD640 = nullptr;
    QToolButton* ToolButtonZQD640 = nullptr;
    QAction* MenuItemSerwis = nullptr;
    QAction* MenuItemKoniec = nullptr;
    QToolButton* ToolButtonKoniec = nullptr;
    QAction* MenuItem0x01 = nullptr;
    QAction* MenuItem0x02 = nullptr;
    QAction* MenuItem0x03 = nullptr;
    QAction* MenuItem0x04 = nullptr;
    QAction* MenuItem0x05 = nullptr;
    QAction* MenuItem0x06 = nullptr;
    QMenu* MenuItemCOM = nullptr;
    QAction* MenuItemUSB = nullptr;
    QActionGroup* ComGroup = nullptr;
    QAction* N7 = nullptr;
};

// The texts of the connect command while disconnected and while connected,
// on its menu item and on its tool button, in the chosen language.
struct ConnectCaptions {
    QString connect;
    QString disconnect;
    QString connectButton;
    QString disconnectButton;
};

// The main window's scanner connection: connecting and disconnecting, the
// port menu, the commands on the scanner's memory, the service connection
// for firmware images, and everything the connection (ScannerLink) asks of
// the windows around it. It owns the connection, the USB monitor and the
// connection's small windows, and reaches the main window through LinkHost.
class ScannerCommands : public LinkUi {
public:
    // The commands read their texts through the message table's reader.
    ScannerCommands(LinkHost& host, const MessageReader& messages);
    ~ScannerCommands() override;
    ScannerCommands(const ScannerCommands&) = delete;
    ScannerCommands& operator=(const ScannerCommands&) = delete;

    // The window's controls: the commands are connected to them, and their
    // state follows the connection's.
    void UseControls(const ScannerControls& controls);
    // The port menu and the USB monitor at start-up, from the bridges and
    // ports listed ahead; their release at shut-down.
    void SetUpPortChoice(UsbBridgesAhead usb, QList<TPortInfo> ports);
    void ReleaseComPorts();
    // The serial ports the port menu shows, and the source they are listed
    // from (also ahead, at the start).
    const ComPortList& comPorts() const { return FComPorts; }
    void ReleaseUsbMonitor();
    // The texts of the connect command in the language now chosen, shown at
    // once; the memory figure on the status bar is said again in it.
    void UseConnectCaptions(const ConnectCaptions& captions);
    void RetranslateMemoryUse();

    // The tree's keys for the memory commands: Insert makes a directory,
    // Delete deletes the entry.
    void MakeDirectoryKey() { MenuItem0x05Click(); }
    void DeleteEntryKey() { MenuItem0x01Click(); }

    // Whether the memory commands may act: a scanner connection is open and
    // its commands are free.
    bool MemoryCommandsAvailable() const;
    // The scanner entry with the identifier ("00000000" is the root), or null.
    SessionNode* FindDeviceNode(const QString& ident) const;
    void USBDeviceArrived(const QString& path, const QString& description, const QString& serial);
    void USBDeviceRemoved(const QString& path, const QString& description, const QString& serial);
    void QueriesCancelled(TFormZQD640Queries* sender);
    // The monitor of the USB bridges plugged in; null before start-up and
    // after shut-down.
    const TUSBPortMonitor* usbPortMonitor() const { return FUsbPortMonitor; }
    // Puts the monitor in place of the window's own: the port choice and the
    // connection use its bridges from now on.
    void UseUsbMonitor(std::unique_ptr<TUSBPortMonitor> monitor);
    // The connection to the scanner.
    ScannerLink& link() { return *FLink; }
    const ScannerLink& link() const { return *FLink; }
    // The scanner's branch of the left tree, for the replies that build it.
    DeviceTree deviceTree() const;
    TFormLaczenie* connectingWindow() const;
    // The busy window from its showing until the exchanges it stood for
    // have ended (or its "Przerwij" was answered), else null.
    TFormZQD640Queries* busyWindow() const;
    quint32 readTimeout() const;
    const QString& comName() const { return FComName; }
    bool portOpen() const;

    // What the scanner connection asks of the windows around it.
    QString LinkText(const QString& key) const override;
    msgbox::Result LinkAsk(BoxOwner owner, const QString& caption, const QString& text,
                           msgbox::Icon icon, msgbox::Buttons buttons) override;
    QString SelectPort() override;
    void ConnectCommandsBusy() override;
    void ComPortAfterOpen() override;
    void ComPortAfterClose() override;
    void ComPortError(const QString& portName, const QString& text) override;
    void EmptyDeviceBranch() override;
    void SetLinkStatusText(const QString& text) override;
    bool ConnectingWindowExists() const override;
    bool ConnectingWindowShown() const override;
    void FreeConnectingWindow() override;
    void EnableMainWindow() override;
    void ShowBusy(const QString& text, bool abortable) override;
    void UpdateBusy(const QString& text, bool abortable) override;
    void CloseBusy() override;
    void CloseLinkWindow() override;
    bool LinkWindowActive() const override;
    void RefreshDeviceRoot() override;
    void HandleTreeReply(const ReplyFrame& reply) override;
    void HandleIdnReply(const ReplyFrame& reply) override;
    void ReceiveFileChunk(const ReplyFrame& reply) override;
    void KeepPartialFile(const ReplyFrame& endOfFile) override;
    void HandleStatReply(const ReplyFrame& reply) override;
    void HandleFunReply(const ReplyFrame& reply) override;
    void HandleActReply(const ReplyFrame& reply, const QString& request) override;
    void OpenServiceWindow() override;
    bool ServiceWindowShown() const override;
    bool ServiceReading() const override;
    void ServiceConnectionEnded() override;
    void ServiceEndTransfer() override;
    int ServiceRemainingMs() override;
    int SystemImageBytes() const override;
    QString ProgramTitle() const override;

private:
    // Frees the kept busy window.
    void ReleaseBusyWindow();
    // The commands, as their controls run them (UseControls connects them).
    void MenuItemPolaczClick(QObject* sender = nullptr);
    void MenuItemSerwisClick();
    void MenuItemCOMClick(QObject* sender = nullptr);
    void MenuItem0x01Click();
    void MenuItem0x02Click();
    void MenuItem0x03Click();
    void MenuItem0x04Click();
    void MenuItem0x05Click();
    void MenuItem0x06Click();

    QString Msg(const QString& key) const { return m_messages.Msg(key); }
    QString MsgShown(const QString& key) const { return m_messages.MsgShown(key); }
    void SetStatusText(const QString& text) { m_host.SetStatusText(text); }

    // "Połącz" or, while a scanner connection stands, "Rozłącz" on the
    // command's menu item and tool button.
    void ShowConnectCaptions(bool connected);
    // The scanner's directories below the source node, copied under the
    // target node of the folder picker's tree (its top level when null).
    void CopyFolderTree(QTreeWidget* tree, QTreeWidgetItem* target, const SessionNode* source);
    void WMOpenService();
    // The service window's request callback; the sender names the action.
    void ServiceFormAction(QObject* sender);
    bool BuildComPortMenu(QMenu* parent);
    void RemoveComPortMenuItems(QMenu* parent);
    void ConnectingCancelled(TFormLaczenie* sender);
    void PostSendNext();
    // The memory commands' confirmation ("Yes" only), the queueing of their
    // request, and the start of sending.
    bool ConfirmMemoryFunction(const QString& key);
    void QueueMemoryFunction(const QString& frame);
    // The service window while it is shown on a service connection, else
    // null: it owns the connection's questions then.
    QWidget* ShownServiceWindow() const;
    // An identification block of the scanner's images, for the service
    // window's rows.
    void ShowServiceImage(const ReplyFrame& reply);
    // The service connection's device went: its window goes too.
    void CloseServiceWindow();
    // Closes the connecting window for good.
    void ReleaseConnectingWindow();

    LinkHost& m_host;
    const MessageReader& m_messages;
    ScannerControls m_controls;
    QString FComName;
    ConnectCaptions FCaptions;
    // The connection to the scanner: the request queue, the port, the
    // exchange in flight and what its replies mean.
    std::unique_ptr<ScannerLink> FLink;
    // Owned; made at start-up, freed by ReleaseUsbMonitor.
    TUSBPortMonitor* FUsbPortMonitor = nullptr;
    // The records the port menu's items point at; freed after the items.
    ComPortList FComPorts;
    QPointer<TFormLaczenie> FConnectingWindow;
    // Made once and kept, hidden between exchanges, for as long as its
    // owner and the language stay the same.
    QPointer<TFormZQD640Queries> FBusyWindow;
    QString FBusyWindowLanguage;
    // Shown for exchanges that have not ended yet.
    bool FBusyOpen = false;
    // Holds the main window while the connecting window is up.
    OwnerLock FConnectLock;
};
