#pragma once

#include "link/LinkUi.h"
#include "link/ServiceTransfer.h"
#include "link/Tthreadwaitforreply.h"
#include "platform/SysfsDevices.h"
#include "platform/TStringList.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class ReplyFrame;
class TComPort;
class TUSBPortMonitor;

// One connection to the scanner at a time: opening and closing the port,
// the queue of request frames sent one at a time, the idle listening, and
// what every reply means. It asks the user and changes windows only
// through LinkUi.
class ScannerLink : public QObject {
    Q_OBJECT
public:
    // Who asked to connect or disconnect.
    enum class Sender {
        None,           // close at once, without END
        Command,        // the user's "Połącz"/"Rozłącz", or the link itself
        ServiceCommand, // the service connection's command
        ServiceWindow,  // the service window
    };

    explicit ScannerLink(LinkUi& ui, QObject* parent = nullptr);
    ~ScannerLink() override;

    // "Połącz" and "Rozłącz": connects when no port exists, else
    // disconnects.
    void MenuItemPolaczClick(Sender sender);

    // --- the queue of requests ---------------------------------------------------
    // Frames wait here and go out one at a time, head first: the next one
    // when the reply to the one before has been handled.
    void QueueRequest(const QString& frame);
    void QueueRequests(const QStringList& frames);
    // A command of the user begins: a "Przerwij" of an earlier one no longer
    // holds.
    void BeginCommand();
    // The head of the queue goes out now, when there is one.
    void WMSendNext();
    // The same, once the events waiting now have been handled.
    void PostSendNext();
    bool QueueEmpty() const { return FRequestQueue.isEmpty(); }
    QStringList QueuedRequests() const { return FRequestQueue.toStringList(); }
    // The request whose reply is awaited; "" when none is.
    const QString& CurrentRequest() const { return FCurrentRequest; }
    // The user's "Przerwij" holds: nothing more is sent for the command.
    bool Aborted() const { return FAbort; }

    // --- import of a file, chunk by chunk ----------------------------------------
    // Asks for the file's first chunk, its bytes counted from 0.
    void BeginImport(const QString& ident);
    // A chunk of the file came with its data as hex text; `previous` is the
    // number of the chunk before it, below 0 when it is the file's first. A
    // chunk with data asks for the next one; the empty chunk ends the file.
    void ImportChunkReceived(const QString& ident, int previous, const QString& data);
    // The bytes of the file received so far.
    std::int32_t FileBytes() const { return FFileBytes; }

    // --- the service connection --------------------------------------------------
    bool ServiceMode() const { return FServiceMode; }
    // The service window's actions: what they queue is ServiceTransfer's.
    void ServiceIdentify();
    void ServiceRead(ServiceImage image);
    // false (nothing queued) when the image holds no data block.
    bool ServiceWrite(const TStringList& programLines);
    void ServiceLeave();
    // A reply to the service command; `programLines` is the service window's
    // loaded image, null when the window is gone.
    ServiceTransfer::Outcome ServiceActReply(const ReplyFrame& reply, const QString& request,
                                             const TStringList* programLines);
    // The lines of the image being read, header first; taken, they leave
    // the link for the file they are saved to.
    const TStringList& ServiceReadLines() const { return FServiceLines; }
    TStringList TakeServiceReadLines();
    // The line of the image whose block is in flight; 0 when no write is
    // under way.
    std::int32_t ServiceStep() const { return FServiceStep; }
    // The service window went while a transfer ran: it will never end.
    void AbandonServiceTransfer() { FServiceStep = 0; }

    // --- replies and the idle line -------------------------------------------------
    // What the scanner answered to the request ("" for the idle listening).
    void HandleReply(const QString& request, const QString& reply);
    // Ends the connection; the reply is not examined.
    void HandleEndReply(const QString& reply);
    void TimerTimer();
    void RearmTimer();
    // The idle timer's ticks without an exchange, and whether the line is
    // being listened to now.
    std::uint32_t IdleTicks() const { return FIdleTicks; }
    bool IdleListening() const { return FIdlePoll; }
    void ConnectingCancelled();
    void QueriesCancelled();
    // The device under the open port has gone (its USB bridge was pulled
    // out, or the line hung up): the connection ends at once, without END.
    void PortGone();

    // The window goes: the exchange in flight ends and the port closes,
    // without telling the windows; nothing stays queued.
    void Shutdown();

    TComPort* Port() const { return m_port.get(); }
    // The USB bridges a port may be named after, for the ports opened from
    // now on (null: none); the monitor must outlive the connection.
    void UseUsbBridges(const TUSBPortMonitor* bridges) { m_bridges = bridges; }
    bool PortConnected() const;
    bool ExchangeRunning() const { return m_waiter.Running(); }
    QTimer* Timer() { return &m_timer; }
    // The START of a connection of this kind, with the table's language.
    QString StartRequest() const;

    // The base reply time-out ("READTIMEOUT=" of the command line).
    quint32 ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(quint32 ms) { FReadTimeout = ms; }
    // How long the scanner may go on answering "busy" to one request before
    // it counts as not answering.
    void SetBusyRetryLimit(int ms) { m_busyLimitMs = ms; }

    // The busy window's text for a frame: the texts of the message table,
    // the bytes of the file imported so far, the write's step and the
    // service window's remaining time (below 0 when it has none).
    static QString StatusText(const QString& frame,
                              const std::function<QString(const QString&)>& text,
                              std::int32_t fileBytes, std::int32_t serviceStep,
                              const std::function<int()>& remainingMs);
    // The reply time-out of a frame: the base plus what the frame's work
    // takes on the scanner.
    static qint64 RequestTimeout(const QString& frame, quint32 base, bool service,
                                 int systemImageBytes);
    // Milliseconds as hh:mm:ss, rounded to the nearest second.
    static QString FormatRemainingTime(qint64 ms);
    // The speed of a port: the scanner's own bridge runs at the higher one,
    // whether it is named by its serial number or by its tty (whose USB
    // product or serial number then names the model).
    static std::uint32_t PortSpeed(const QString& portName,
                                   const QString& sysfsRoot = sysfs::kSystemRoot);

    // The queue's mark of the root's identification after START.
    static constexpr TStringList::Object kRootIdentification = 1;

private:
    void Connect();
    void Disconnect(Sender sender);
    void ClosePortNow();
    void ThreadWaitForReplyTerminate(const TExchangeResult& result);
    void TakeIdleResult(const TExchangeResult& result);
    bool HandleStartReply(const ReplyFrame& reply);
    // false when the connection went away while the user was asked.
    // `cutShort`: the user kept the part of a file that came, and the reply
    // is the made-up end of that file.
    bool HandleMissingReply(const QString& request, ReplyFrame& reply, bool& cutShort);
    // Whether the request asks for a chunk of a file some of which has come.
    bool ImportHasData(const QString& request) const;
    // false when the reply must not be dispatched.
    bool HandleStatus(const QString& request, const ReplyFrame& reply, bool rootIdentification);
    void EndAfterError(bool scannerEnded);
    void Dispatch(const ReplyFrame& reply, const QString& request);
    void Finish(bool dequeued);
    void PortClosed();
    QString ErrorText(const QString& status) const;
    bool SameConnection(quint64 connection) const;
    void LogLine(const QString& text) const;
    void HandleReply();
    // Starts the exchange of one frame and returns at once.
    void SendRequest(const QString& frame);
    QString StatusText(const QString& frame);

    // The connection's state, named as the main window's fields it stands for.
    TStringList FRequestQueue;
    QString FCurrentRequest;
    QString FCurrentReply;
    bool FAbort = false;
    bool FServiceMode = false;
    bool FServiceReading = false;
    bool FIdlePoll = false;
    std::uint32_t FIdleTicks = 0;
    quint32 FReadTimeout = 1000;
    std::int32_t FFileBytes = 0;
    std::int32_t FServiceStep = 0;
    TStringList FServiceLines;
    ServiceTransfer m_service{FRequestQueue, FServiceStep, FServiceLines};

    LinkUi& m_ui;
    const TUSBPortMonitor* m_bridges = nullptr;
    std::unique_ptr<TComPort> m_port;
    // Declared after the port: it ends its exchange before the port goes.
    TReplyWaiter m_waiter;
    QTimer m_timer;
    // Asks a busy scanner again after a pause; one timer, restarted, so that
    // nothing of a retry outlives the connection's end.
    QTimer m_busyRetry;
    quint64 m_busyRetryConnection = 0;
    // Counts the connections, so that an answer given after its connection
    // went away does nothing to the next one.
    quint64 m_connection = 0;
    // The reply planted by the connecting window's abort.
    QString m_plantedReply;
    QString m_busyRequest;
    QElapsedTimer m_busySince;
    int m_busyLimitMs = 30000;
};
