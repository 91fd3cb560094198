// One exchange with the scanner on a worker thread: the request written, the reply read.
#include "link/Tthreadwaitforreply.h"

#include "link/Zqd640protocol.h"
#include "platform/Hexascii.h"
#include "platform/TickCount.h"

#include <QElapsedTimer>

namespace {

constexpr std::uint32_t kWriteTotalMultiplier = 1;
constexpr std::uint32_t kWriteTotalConstant = 250;
constexpr int kDrainWaits = 3;
constexpr int kDrainWaitMs = 50;
constexpr qint64 kSpinNs = 300 * 1000;
// Late answers read past before an exchange gives up on its own.
constexpr int kStaleFrames = 4;

} // namespace

TThreadWaitForReply::TThreadWaitForReply(QObject* parent) : QThread(parent) {}

TThreadWaitForReply::~TThreadWaitForReply() {
    Stop();
    m_quitting = true;
    {
        QMutexLocker lock(&m_lock);
        m_quit = true;
        m_changed.wakeAll();
    }
    wait();
}

bool TThreadWaitForReply::Begin(TComPort* port, int timeoutMs, const QString& request,
                                quint64 exchange, bool followUp) {
    {
        QMutexLocker lock(&m_lock);
        if (m_state != State::Idle)
            return false;
        m_sentAhead = false;
        m_unwanted.clear();
        if (!m_ahead.isEmpty() && port == m_port) {
            m_sentAhead = request == m_ahead;
            if (!m_sentAhead) {
                m_unwanted = m_ahead;
                m_unwantedTimeout = m_aheadTimeout;
            }
        }
        m_ahead.clear();
        m_followUp = followUp;
        m_port = port;
        m_timeout = timeoutMs;
        m_request = request;
        m_reply.clear();
        m_writeFailed = false;
        m_exchange = exchange;
        // A stop meant for an earlier exchange must not end this one. The
        // event is cleared only when it was set: an import begins an
        // exchange for every chunk.
        if (m_stopped.exchange(false))
            m_stop.reset();
        m_state = State::Handed;
        m_handed = true;
        m_changed.wakeAll();
    }
    if (!isRunning())
        start();
    return true;
}

bool TThreadWaitForReply::WaitAndTake(TExchangeResult& result) {
    QMutexLocker lock(&m_lock);
    if (m_state == State::Idle)
        return false;
    while (m_state != State::Ended)
        m_changed.wait(&m_lock);
    result.exchange = m_exchange;
    result.request = m_request;
    result.reply = m_reply;
    result.writeFailed = m_writeFailed;
    result.stopped = m_stopped.load();
    m_state = State::Idle;
    return true;
}

void TThreadWaitForReply::Stop() {
    m_stopped = true;
    m_stop.set();
}

void TThreadWaitForReply::ForgetSentAhead() {
    QMutexLocker lock(&m_lock);
    if (m_state == State::Idle) {
        m_ahead.clear();
        m_settled = nullptr;
    }
}

QString TThreadWaitForReply::SentAhead() {
    QMutexLocker lock(&m_lock);
    return m_ahead;
}

void TThreadWaitForReply::Log(const QString& line) const {
    if (m_log)
        m_log(line);
}

void TThreadWaitForReply::FailedComPort(TComPort*, const QString& text) {
    Log(QStringLiteral("TThreadWaitForReply::FailedComPort:\r\n") + text);
}

void TThreadWaitForReply::run() {
    for (;;) {
        quint64 exchange = 0;
        // During an import the next exchange follows within a few tens of
        // microseconds: looking out for it a little while is quicker than
        // being woken, which would add to the time of every chunk.
        for (QElapsedTimer spin; !m_handed.load() && !m_quitting.load();) {
            if (!spin.isValid())
                spin.start();
            else if (spin.nsecsElapsed() > kSpinNs)
                break;
            QThread::yieldCurrentThread();
        }
        {
            QMutexLocker lock(&m_lock);
            while (m_state != State::Handed && !m_quit)
                m_changed.wait(&m_lock);
            m_handed = false;
            if (m_quit)
                return;
            m_state = State::Running;
            exchange = m_exchange;
        }
        QString ahead;
        try {
            Execute();
            if (m_followUp && !m_stopped.load() && !m_writeFailed && m_port &&
                m_port->ErrorCode() == 0) {
                ahead = NextFileChunkRequest(m_request, m_reply);
                // Logged when it is taken up, after the reply that let it go.
                if (!ahead.isEmpty() && !Send(ahead, false))
                    ahead.clear();
            }
        } catch (...) {
            Log(QString::fromUtf8(
                "TThreadWaitForReply::Execute(): catch(...) wystąpił jakiś błąd !!!"));
        }
        {
            QMutexLocker lock(&m_lock);
            m_ahead = ahead;
            m_aheadTimeout = m_timeout;
            m_state = State::Ended;
            m_changed.wakeAll();
        }
        emit Completed(exchange);
    }
}

void TThreadWaitForReply::Execute() {
    if (!m_port)
        return;
    TComTimeouts& timeouts = m_port->Timeouts();
    timeouts.SetWriteTotalMultiplier(kWriteTotalMultiplier);
    timeouts.SetWriteTotalConstant(kWriteTotalConstant);
    Log(QStringLiteral("    TIMEOUT (write) = ") + QString::number(timeouts.WriteTotalConstant()));
    Log(QStringLiteral("    TIMEOUT (read) = ") + QString::number(qMax(0, m_timeout)));

    if (!m_unwanted.isEmpty()) {
        // The scanner answers every request it was sent; left on the line,
        // that answer would be read as the reply to this exchange's request.
        const QString dropped = Receive(m_unwantedTimeout);
        Log(QStringLiteral(">>'") + m_unwanted + QStringLiteral("' (sent ahead)"));
        Log(QStringLiteral("<<'") + dropped + QStringLiteral("' (no longer wanted)"));
        m_unwanted.clear();
        if (m_stopped.load() || m_port->ErrorCode() != 0)
            return;
    }
    if (m_sentAhead) {
        Log(QStringLiteral(">>'") + m_request + QStringLiteral("' (sent ahead)"));
    } else if (!m_request.isEmpty() && !Send(m_request)) {
        m_writeFailed = true;
        return;
    }
    m_reply = Receive(m_timeout);
    // The answer to a request given up earlier (the scanner came back after
    // its time-out) may still arrive after this request went out. Taken for
    // this reply, it would put every later reply one request out of step.
    for (int stale = 0;
         stale < kStaleFrames && !m_request.isEmpty() && !m_stopped.load() &&
         m_port->ErrorCode() == 0 && !ReplyMayAnswer(m_request, m_reply) && VerifyFrame(m_reply);
         ++stale) {
        Log(QStringLiteral("<<'") + m_reply + QStringLiteral("' (answers another request)"));
        m_reply = Receive(m_timeout);
    }
    // Only listening, with nothing or a whole frame heard, the line stays
    // as the exchange found it.
    if (!LeavesLineSettled())
        m_settled = nullptr;
    else if (!m_request.isEmpty())
        m_settled = m_port;
}

bool TThreadWaitForReply::LeavesLineSettled() const {
    if (m_stopped.load() || m_port->ErrorCode() != 0)
        return false;
    if (m_request.isEmpty())
        return m_reply.isEmpty() || VerifyFrame(m_reply);
    return m_sentWhole && VerifyFrame(m_reply) && ReplyMayAnswer(m_request, m_reply);
}

bool TThreadWaitForReply::Send(const QString& request, bool log) {
    const QByteArray bytes = HexToBytes(request);
    const int n = static_cast<int>(bytes.size());
    const TComPort::TErrorEvent saved = m_port->OnError();
    m_port->SetOnError(
        [this](TComPort* sender, const QString& text) { FailedComPort(sender, text); });
    // Nothing left over may pass for this reply. Bytes that came by
    // themselves since the last exchange are dropped before every request
    // (the purge also drops those the driver has not handed over yet, which
    // no count of its queue would show). After an exchange that did not end
    // with its whole reply (a time-out, a stop, a failure, an answer to
    // another request) a request may also still be going out: whatever is
    // under way ends and the output is emptied too. An import's chunks
    // come whole, one after another, and need neither.
    if (m_settled != m_port) {
        m_port->AbortAllAsync();
        m_port->ClearBuffer(true, true);
    } else {
        m_port->ClearBuffer(true, false);
    }
    m_settled = nullptr; // until this request's reply has come whole
    if (log)
        Log(QStringLiteral(">>'") + request.left(2 * n) + QLatin1Char('\''));
    const int written = n > 0 ? m_port->Write(bytes.constData(), n) : 0;
    m_port->SetOnError(saved);
    // A USB bridge counts its bytes until they are on the wire; each
    // wait ends as soon as they are.
    int waits = 0;
    for (; waits < kDrainWaits && m_port->ErrorCode() == 0 && m_port->OutputCount() > 0; ++waits)
        m_port->WaitForOutput(kDrainWaitMs);
    // Waited out, the bytes may still be on their way.
    m_sentWhole = written >= n && waits < kDrainWaits;
    return written >= n;
}

QString TThreadWaitForReply::Receive(int timeoutMs) {
    m_port->Timeouts().SetReadTotalConstant(static_cast<std::uint32_t>(qMax(0, timeoutMs)));
    ReplyLine line;
    line.read = [this](char* into, int count) { return m_port->Read(into, count, &m_stop); };
    line.deviceFailed = [this] { return m_port->ErrorCode() != 0; };
    line.stopped = [this] { return m_stopped.load(); };
    line.nowMs = nowMs;
    return ReadReply(line, timeoutMs);
}

QString ReadReply(const ReplyLine& line, int timeoutMs) {
    unsigned char length = 0;
    const int got = line.read(reinterpret_cast<char*>(&length), 1);
    if (line.deviceFailed() || got != 1 || length == 0)
        return QString();
    QString reply = HexByte(length);
    if (length == 1)
        return reply;

    // The time-out bounds the wait for the first byte and, again, the wait
    // for the rest of the frame; each pass asks for all that is missing.
    const qint64 deadline = line.nowMs() + timeoutMs;
    int missing = length - 1;
    char buffer[256];
    while (missing > 0) {
        const int n = qMin(line.read(buffer, missing), missing);
        if (n > 0) {
            reply += BytesToHex(QByteArrayView(buffer, n));
            missing -= n;
        }
        if (line.deviceFailed() || line.stopped())
            break;
        if (n <= 0 && line.nowMs() > deadline)
            break;
    }
    return reply;
}

TReplyWaiter::TReplyWaiter(QObject* parent) : QObject(parent) {
    qRegisterMetaType<TExchangeResult>();
    connect(&m_worker, &TThreadWaitForReply::Completed, this, &TReplyWaiter::WorkerCompleted,
            Qt::QueuedConnection);
}

TReplyWaiter::~TReplyWaiter() = default;

quint64 TReplyWaiter::Start(TComPort* port, int timeoutMs, const QString& request, bool followUp) {
    if (m_current != 0 || !port)
        return 0;
    const quint64 exchange = ++m_lastExchange;
    if (!m_worker.Begin(port, timeoutMs, request, exchange, followUp))
        return 0;
    m_current = exchange;
    return exchange;
}

void TReplyWaiter::WaitAndDiscard() {
    TExchangeResult ignored;
    WaitAndTake(ignored);
}

bool TReplyWaiter::WaitAndTake(TExchangeResult& result) {
    if (m_current == 0)
        return false;
    // Its queued completion still arrives, but with a number nobody waits for.
    m_worker.WaitAndTake(result);
    m_current = 0;
    return true;
}

void TReplyWaiter::StopCurrent() {
    if (m_current != 0)
        m_worker.Stop();
}

void TReplyWaiter::Halt() {
    StopCurrent();
    WaitAndDiscard();
    m_worker.ForgetSentAhead();
}

void TReplyWaiter::WorkerCompleted(quint64 exchange) {
    if (m_current == 0 || m_current != exchange)
        return;
    TExchangeResult result;
    WaitAndTake(result);
    emit Completed(result);
}
