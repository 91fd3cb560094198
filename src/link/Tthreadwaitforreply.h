#pragma once

#include "link/Tcomport.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// What one exchange brought back.
struct TExchangeResult {
    quint64 exchange = 0;
    QString request;
    QString reply;
    bool writeFailed = false;
    bool stopped = false;
};
Q_DECLARE_METATYPE(TExchangeResult)

// The line as the reply is read from it: `read` asks for up to `count` bytes
// and returns how many came (0: none within the port's time-out).
struct ReplyLine {
    std::function<int(char* into, int count)> read;
    std::function<bool()> deviceFailed; // the device under the port has failed
    std::function<bool()> stopped;      // the exchange was asked to end
    std::function<qint64()> nowMs;      // a clock in milliseconds
};

// The reply read off the line, as upper-case hex: its length byte, then the
// bytes that it announces, in as few reads as they come; whatever arrived
// when the line failed, the exchange was stopped, or a read brought nothing
// after the time-out (counted again from the length byte). A length byte
// of 00, or none, gives an empty reply; 01 is a whole reply of its own.
QString ReadReply(const ReplyLine& line, int timeoutMs);

// The reply-wait worker of a connection: a thread that carries the
// connection's exchanges with the scanner one at a time. An exchange writes
// one request frame and reads the one frame that answers it, or, with an
// empty request, only listens for a frame the scanner sends by itself. It
// is the only code that turns hex text into bytes on the wire and back.
//
// The thread lives as long as the worker and waits between exchanges: an
// import is one exchange per chunk, and a thread made for each would cost
// more than the line's own time at the scanner's speed. When an exchange has
// ended the worker emits Completed with its number from its own thread;
// connect it queued (TReplyWaiter does) so that the completion is handled
// in the GUI thread.
class TThreadWaitForReply : public QThread {
    Q_OBJECT
public:
    using LogFunction = std::function<void(const QString& line)>;

    explicit TThreadWaitForReply(QObject* parent = nullptr);
    // Ends the exchange in hand at once, then the thread.
    ~TThreadWaitForReply() override;

    // Debug log lines, only when set; set it while no exchange is in hand.
    void SetLog(LogFunction log) { m_log = std::move(log); }

    // Hands the worker one exchange (the time-out bounds the wait for the
    // reply's first byte and again for the rest); false while another is
    // in hand, that is until its result has been taken.
    //
    // With `followUp`, a file chunk that comes with data has the next
    // chunk's request sent at once, before its own completion is handled:
    // at the scanner's speed, the line would otherwise stand idle while the
    // GUI thread takes the chunk in. Begun next with that same request, the
    // exchange only reads its reply; begun with anything else, the reply
    // to the request sent ahead is read and dropped first, so that it
    // cannot pass for the answer to another request.
    bool Begin(TComPort* port, int timeoutMs, const QString& request, quint64 exchange = 0,
               bool followUp = false);
    // Waits for the exchange in hand to end and hands over what it brought
    // back; false when no exchange is in hand.
    bool WaitAndTake(TExchangeResult& result);
    // Asks the exchange in hand to end at once; a blocked read returns.
    void Stop();
    // A request sent ahead is forgotten with its port: the port is going,
    // and its reply must never be read off another one. So is the state of
    // its line: the next port's is not known. Only while no exchange is in
    // hand.
    void ForgetSentAhead();
    // The request sent ahead whose reply nobody has read yet; "" when none.
    QString SentAhead();

    // The port's error handler while the worker writes: a log line only.
    void FailedComPort(TComPort* sender, const QString& text);

signals:
    void Completed(quint64 exchange);

protected:
    void run() override;

private:
    enum class State { Idle, Handed, Running, Ended };

    void Execute();
    // Writes a request frame; false when not all of it went out.
    bool Send(const QString& request, bool log = true);
    // Whether the exchange has left the line with nothing of its own on
    // it: its request wholly gone out and the whole frame that answers it
    // read (or, only listening, no part of a frame heard).
    bool LeavesLineSettled() const;
    QString Receive(int timeoutMs);
    void Log(const QString& line) const;

    // The exchange in hand: set by Begin, used by the thread while it runs,
    // read by WaitAndTake once it has ended.
    TComPort* m_port = nullptr;
    int m_timeout = 0;
    QString m_request;
    QString m_reply;
    bool m_writeFailed = false;
    quint64 m_exchange = 0;
    bool m_followUp = false;
    // The exchange's request went out ahead of it.
    bool m_sentAhead = false;
    // A request that went out ahead for nothing: its reply is read and
    // dropped before the exchange's own request goes.
    QString m_unwanted;
    int m_unwantedTimeout = 0;

    // Sent ahead by the last exchange, waiting to be taken up by the next.
    QString m_ahead;
    int m_aheadTimeout = 0;
    // The port whose last exchange left its line settled, null when none
    // did: only then may the next request go without its line purged first.
    // The worker's own, but for ForgetSentAhead while no exchange is in hand.
    TComPort* m_settled = nullptr;
    // The last request wholly written and, where a bridge counts its
    // output, gone out.
    bool m_sentWhole = false;

    LogFunction m_log;
    std::atomic<bool> m_stopped{false};
    TComStopEvent m_stop;

    QMutex m_lock;
    QWaitCondition m_changed;
    State m_state = State::Idle;
    bool m_quit = false;
    // The same two, for a look without the lock.
    std::atomic<bool> m_handed{false};
    std::atomic<bool> m_quitting{false};
};

// Runs the exchanges of one connection on its worker, and hands each
// completion to the GUI thread as a queued call that carries the exchange's
// number. A completion whose number is no longer current (its exchange was
// discarded while it ran) is dropped, so that it can never be taken for the
// reply to a later request.
class TReplyWaiter : public QObject {
    Q_OBJECT
public:
    explicit TReplyWaiter(QObject* parent = nullptr);
    ~TReplyWaiter() override;

    // Before the first exchange.
    void SetLog(TThreadWaitForReply::LogFunction log) { m_worker.SetLog(std::move(log)); }

    // Starts one exchange and returns its number (from 1 up); 0 when an
    // exchange is still running or there is no port.
    quint64 Start(TComPort* port, int timeoutMs, const QString& request, bool followUp = false);
    bool Running() const { return m_current != 0; }
    // The number of the running exchange; 0 when none runs.
    quint64 Current() const { return m_current; }
    // Waits for the running exchange to end and drops its completion.
    void WaitAndDiscard();
    // The same, but hands over what the exchange brought back; false when
    // no exchange was running.
    bool WaitAndTake(TExchangeResult& result);
    // Sets the running exchange's stop flag: it ends at once, and its
    // completion still comes, marked stopped.
    void StopCurrent();
    // Before the port goes: ends the running exchange and forgets a request
    // sent ahead on the port.
    void Halt();
    // The request sent ahead whose reply nobody has read yet; "" when none.
    QString SentAhead() { return m_worker.SentAhead(); }

signals:
    // In the thread of this object, for the current exchange only.
    void Completed(const TExchangeResult& result);

private slots:
    void WorkerCompleted(quint64 exchange);

private:
    TThreadWaitForReply m_worker;
    quint64 m_current = 0;
    quint64 m_lastExchange = 0;
};
