#pragma once

#include "platform/MessageBoxKinds.h"

#include <QString>

class ReplyFrame;

// What the scanner connection needs of the windows around it. The main
// window implements it; tests give a scripted one, so that the whole
// connection runs against the simulated scanner without a window.
class LinkUi {
public:
    virtual ~LinkUi() = default;

    // Which window owns a question.
    enum class BoxOwner {
        Main,    // the main window
        Service, // the service window while it is shown on a service connection, else Main
        Reply,   // the busy window while it is shown, else as Service
    };

    // The message table's text of a key with its line breaks made real; ""
    // when the key is missing.
    virtual QString LinkText(const QString& key) const = 0;
    virtual msgbox::Result LinkAsk(BoxOwner owner, const QString& caption, const QString& text,
                                   msgbox::Icon icon, msgbox::Buttons buttons) = 0;

    // The port to open: a device path, or a USB bridge's serial number; ""
    // when there is none or the user chose none.
    virtual QString SelectPort() = 0;
    // Connecting or disconnecting has begun: its commands wait until the port
    // has opened or closed.
    virtual void ConnectCommandsBusy() = 0;
    // The port has opened: connected state, the connecting window is shown.
    virtual void ComPortAfterOpen() = 0;
    // The port has closed (or never opened): disconnected state.
    virtual void ComPortAfterClose() = 0;
    virtual void ComPortError(const QString& portName, const QString& text) = 0;
    // Removes every entry of the scanner from the left tree.
    virtual void EmptyDeviceBranch() = 0;
    virtual void SetLinkStatusText(const QString& text) = 0;

    // The connecting window.
    virtual bool ConnectingWindowExists() const = 0;
    virtual bool ConnectingWindowShown() const = 0;
    // Gives the main window back to the user, closes and frees the window.
    virtual void FreeConnectingWindow() = 0;
    virtual void EnableMainWindow() = 0;

    // The busy window: created and shown when needed, then given the text;
    // "Przerwij" is offered only when the exchange can be aborted.
    virtual void ShowBusy(const QString& text, bool abortable) = 0;
    // Shows the text only when the busy window is already up.
    virtual void UpdateBusy(const QString& text, bool abortable) = 0;
    virtual void CloseBusy() = 0;
    // The device has gone: the first of the connection's windows that shows
    // (connecting, busy, service) goes.
    virtual void CloseLinkWindow() = 0;

    // The window whose activity lets the idle listening run is active.
    virtual bool LinkWindowActive() const = 0;
    // The queue has run empty after a reply: the scanner's root, when it is
    // selected, shows what was learnt.
    virtual void RefreshDeviceRoot() = 0;

    // The handlers of the replies, by reply code, each given a frame that
    // passed its check.
    virtual void HandleTreeReply(const ReplyFrame& reply) = 0;
    virtual void HandleIdnReply(const ReplyFrame& reply) = 0;
    virtual void ReceiveFileChunk(const ReplyFrame& reply) = 0;
    // The user kept what came of a file whose import stopped (no reply, or
    // the device gone): the made-up last chunk ends it as the scanner's
    // would, and the user is to know that the document is incomplete.
    virtual void KeepPartialFile(const ReplyFrame& endOfFile) = 0;
    virtual void HandleStatReply(const ReplyFrame& reply) = 0;
    virtual void HandleFunReply(const ReplyFrame& reply) = 0;
    virtual void HandleActReply(const ReplyFrame& reply, const QString& request) = 0;

    // The service connection's window.
    virtual void OpenServiceWindow() = 0;
    virtual bool ServiceWindowShown() const = 0;
    virtual bool ServiceReading() const = 0;
    // The connection ended under the service window: it closes when it is
    // closing, else it ends its transfer and disables its controls.
    virtual void ServiceConnectionEnded() = 0;
    virtual void ServiceEndTransfer() = 0;
    // The service window's remaining time in ms; below 0 when it has none.
    virtual int ServiceRemainingMs() = 0;
    // The size in bytes of the scanner's system image, as last identified.
    virtual int SystemImageBytes() const = 0;

    // The program's title as the about window shows it, without its version.
    virtual QString ProgramTitle() const = 0;
};
