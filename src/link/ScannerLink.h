#pragma once

#include "link/LinkUi.h"
#include "link/Tthreadwaitforreply.h"
#include "platform/TStringList.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class TComPort;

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
    // Starts the exchange of one frame and returns at once.
    void SendRequest(const QString& frame);
    // The head of the queue goes out, when there is one.
    void WMSendNext();
    void PostSendNext();
    void HandleReply();
    // Ends the connection; the reply is not examined.
    void HandleEndReply(const QString& reply);
    void TimerTimer();
    void RearmTimer();
    void ConnectingCancelled();
    void QueriesCancelled();
    // The device under the open port has gone (its USB bridge was pulled
    // out, or the line hung up): the connection ends at once, without END.
    void PortGone();

    // The window goes: the exchange in flight ends and the port closes,
    // without telling the windows.
    void Shutdown();

    TComPort* Port() const { return m_port.get(); }
    bool PortConnected() const;
    bool ExchangeRunning() const { return m_waiter.Running(); }
    QTimer* Timer() { return &m_timer; }
    // The START of a connection of this kind, with the table's language.
    QString StartRequest() const;
    // The busy window's text for a frame.
    QString StatusText(const QString& frame);

    // The reply time-out of a frame: the base plus what the frame's work
    // takes on the scanner.
    static qint64 RequestTimeout(const QString& frame, quint32 base, bool service,
                                 int systemImageBytes);
    // Milliseconds as hh:mm:ss, rounded to the nearest second.
    static QString FormatRemainingTime(qint64 ms);
    // The speed of a port: the scanner's own bridge runs at the higher one,
    // whether it is named by its serial number or by its tty (whose USB
    // product or serial number then names the model).
    static std::uint32_t PortSpeed(const QString& portName);

    // How long the scanner may go on answering "busy" to one request before
    // it counts as not answering.
    void SetBusyRetryLimit(int ms) { m_busyLimitMs = ms; }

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

    // The queue's mark of the root's identification after START.
    static constexpr TStringList::Object kRootIdentification = 1;

private:
    void Connect();
    void Disconnect(Sender sender);
    void ClosePortNow();
    void ThreadWaitForReplyTerminate(const TExchangeResult& result);
    void TakeIdleResult(const TExchangeResult& result);
    bool HandleStartReply(const QString& reply);
    // false when the connection went away while the user was asked.
    bool HandleMissingReply(const QString& request, QString& reply);
    // false when the reply must not be dispatched.
    bool HandleStatus(const QString& request, QString& reply, bool rootIdentification);
    void EndAfterError(bool scannerEnded);
    void Dispatch(const QString& reply, const QString& request);
    void Finish(bool dequeued);
    void PortClosed();
    QString ErrorText(const QString& status) const;
    bool SameConnection(quint64 connection) const;
    void LogLine(const QString& text) const;

    LinkUi& m_ui;
    std::unique_ptr<TComPort> m_port;
    // Declared after the port: it ends its exchange before the port goes.
    TReplyWaiter m_waiter;
    QTimer m_timer;
    // Counts the connections, so that an answer given after its connection
    // went away does nothing to the next one.
    quint64 m_connection = 0;
    // The reply planted by the connecting window's abort.
    QString m_plantedReply;
    QString m_busyRequest;
    QElapsedTimer m_busySince;
    int m_busyLimitMs = 30000;
};
