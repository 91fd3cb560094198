#pragma once

#include "link/Tcomport.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// One exchange with the scanner on a thread of its own: write one request
// frame and read the one frame that answers it, or, with an empty request,
// only listen for a frame the scanner sends by itself. It is the only code
// that turns hex text into bytes on the wire and back.
//
// The worker belongs to whoever created it (it does not delete itself).
// When its body has ended it emits Completed with its exchange number from
// its own thread; connect it queued (TReplyWaiter does) so that the
// completion is handled in the GUI thread.
class TThreadWaitForReply : public QThread {
    Q_OBJECT
public:
    using LogFunction = std::function<void(const QString& line)>;

    TThreadWaitForReply(TComPort* port, int timeoutMs, const QString& request, quint64 exchange = 0,
                        QObject* parent = nullptr);
    ~TThreadWaitForReply() override;

    // Debug log lines, only when set (before the thread starts).
    void SetLog(LogFunction log) { m_log = std::move(log); }

    quint64 Exchange() const { return m_exchange; }
    int Timeout() const { return m_timeout; }
    // Read only after Completed (or after the thread has finished).
    QString Request() const { return m_request; }
    QString Reply() const { return m_reply; }
    bool WriteFailed() const { return m_writeFailed; }

    // Asks a running exchange to end at once; a blocked read returns.
    void Stop();
    bool Stopped() const { return m_stopped.load(); }

    // The port's error handler while the worker writes: a log line only.
    void FailedComPort(TComPort* sender, const QString& text);

signals:
    void Completed(quint64 exchange);

protected:
    void run() override;

private:
    void Execute();
    void Log(const QString& line) const;

    TComPort* m_port;
    int m_timeout;
    QString m_request;
    QString m_reply;
    bool m_writeFailed = false;
    quint64 m_exchange;
    LogFunction m_log;
    std::atomic<bool> m_stopped{false};
    TComStopEvent m_stop;
};

// What one exchange brought back.
struct TExchangeResult {
    quint64 exchange = 0;
    QString request;
    QString reply;
    bool writeFailed = false;
    bool stopped = false;
};
Q_DECLARE_METATYPE(TExchangeResult)

// Runs the exchanges of one connection one at a time, and hands each
// completion to the GUI thread as a queued call that carries the exchange's
// number. A completion whose number is no longer current (its exchange was
// discarded while it ran) is dropped, so that it can never be taken for the
// reply to a later request.
class TReplyWaiter : public QObject {
    Q_OBJECT
public:
    explicit TReplyWaiter(QObject* parent = nullptr);
    ~TReplyWaiter() override;

    void SetLog(TThreadWaitForReply::LogFunction log) { m_log = std::move(log); }

    // Starts one exchange and returns its number (from 1 up); 0 when an
    // exchange is still running or there is no port.
    quint64 Start(TComPort* port, int timeoutMs, const QString& request);
    bool Running() const { return m_worker != nullptr; }
    // The number of the running exchange; 0 when none runs.
    quint64 Current() const { return m_worker ? m_worker->Exchange() : 0; }
    // Waits for the running exchange to end and drops its completion.
    void WaitAndDiscard();
    // The same, but hands over what the exchange brought back; false when
    // no exchange was running.
    bool WaitAndTake(TExchangeResult& result);
    // Sets the running exchange's stop flag: it ends at once, and its
    // completion still comes, marked stopped.
    void StopCurrent();

signals:
    // In the thread of this object, for the current exchange only.
    void Completed(const TExchangeResult& result);

private slots:
    void WorkerCompleted(quint64 exchange);

private:
    std::unique_ptr<TThreadWaitForReply> m_worker;
    quint64 m_lastExchange = 0;
    TThreadWaitForReply::LogFunction m_log;
};
