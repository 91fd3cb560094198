#include "link/Tthreadwaitforreply.h"
#include "link/Zqd640protocol.h"
#include "support/QtPrinters.h"
#include "support/Simulator.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using sim::FaultKind;

namespace {

const QString kStart = "05010001F9";
const QString kStartReply = "05410000BA";
const QString kStat = "041000EC";
const QString kStatReply = "0650004B005F";

// A generous bound for an exchange that must not wait out its own time-out.
constexpr int kPromptly = 5000;

// The system's own line, with its purges counted: of the input alone, and
// of both queues.
class CountedPurges : public TermiosSystem {
public:
    int flush(int fd, int queues) override {
        ++(queues == TCIFLUSH ? inputPurges : fullPurges);
        return TermiosSystem::flush(fd, queues);
    }
    std::atomic<int> inputPurges{0};
    std::atomic<int> fullPurges{0};
};

class WorkerTest : public ::testing::Test {
protected:
    WorkerTest() : port(QString(), nullptr, &line) {}
    void SetUp() override {
        ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
        port.SetPort(scanner.SlavePath());
        port.SetBaudRate(921600);
        port.Open();
        ASSERT_TRUE(port.Connected());
        waiter.SetLog([this](const QString& line) {
            std::lock_guard lock(logMutex);
            log << line;
        });
    }

    // Runs one exchange to its completion in this (the GUI) thread.
    TExchangeResult exchange(const QString& request, int timeoutMs, int waitMs = kPromptly,
                             bool followUp = false) {
        QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
        const quint64 number = waiter.Start(&port, timeoutMs, request, followUp);
        EXPECT_NE(number, 0u);
        EXPECT_TRUE(spy.count() == 1 || spy.wait(waitMs)) << "no completion";
        if (spy.count() != 1)
            return {};
        const auto result = spy.takeFirst().at(0).value<TExchangeResult>();
        EXPECT_EQ(result.exchange, number);
        return result;
    }

    QStringList logLines() {
        std::lock_guard lock(logMutex);
        return log;
    }

    sim::Simulator scanner;
    CountedPurges line;
    TComPort port;
    std::mutex logMutex;
    QStringList log;
    TReplyWaiter waiter; // freed first: it ends a running worker, which logs and uses the port
};

} // namespace

TEST_F(WorkerTest, OneExchange) {
    const TExchangeResult r = exchange(kStart, 1000);
    EXPECT_EQ(r.request, kStart);
    EXPECT_EQ(r.reply, kStartReply);
    EXPECT_FALSE(r.writeFailed);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(scanner.Received(), QList<QByteArray>{QByteArray::fromHex(kStart.toLatin1())});
    EXPECT_EQ(logLines(), (QStringList{"    TIMEOUT (write) = 250", "    TIMEOUT (read) = 1000",
                                       ">>'" + kStart + "'"}));
    EXPECT_EQ(port.Timeouts().WriteTotalMultiplier(), 1u);
    EXPECT_EQ(port.Timeouts().ReadTotalConstant(), 1000u);
    EXPECT_FALSE(waiter.Running());
}

TEST_F(WorkerTest, CompletionArrivesInTheGuiThreadWithItsNumber) {
    QThread* seenIn = nullptr;
    quint64 seenNumber = 0;
    QObject::connect(&waiter, &TReplyWaiter::Completed, &waiter, [&](const TExchangeResult& r) {
        seenIn = QThread::currentThread();
        seenNumber = r.exchange;
    });
    const quint64 first = waiter.Start(&port, 1000, kStat);
    EXPECT_EQ(waiter.Start(&port, 1000, kStat), 0u); // one exchange at a time
    QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
    ASSERT_TRUE(spy.wait(kPromptly));
    EXPECT_EQ(seenIn, QCoreApplication::instance()->thread());
    EXPECT_EQ(seenNumber, first);
    const quint64 second = waiter.Start(&port, 1000, kStat);
    EXPECT_GT(second, first);
}

TEST_F(WorkerTest, RepliesAsTheyArrive) {
    struct Case {
        const char* what;
        sim::Fault fault;
        int timeout;
        QString reply;
    };
    const Case cases[] = {
        {"no reply", {FaultKind::NoReply, 0x10}, 100, ""},
        {"length byte 00", {FaultKind::ZeroLength, 0x10}, 100, ""},
        {"length byte 01", {FaultKind::LengthOne, 0x10}, 100, "01"},
        {"reply in pieces", {FaultKind::SplitReply, 0x10, 1, 0, 2, 150}, 1000, kStatReply},
        {"late first byte", {FaultKind::DelayReply, 0x10, 1, 0, 0, 150}, 1000, kStatReply},
        {"truncated", {FaultKind::ShortFrame, 0x10, 1, 0, 3}, 100, kStatReply.left(6)},
        {"wrong checksum is the caller's business",
         {FaultKind::WrongChecksum, 0x10},
         1000,
         kStatReply.left(10) + "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scanner.ClearFaults();
        scanner.AddFault(c.fault);
        const TExchangeResult r = exchange(kStat, c.timeout);
        EXPECT_EQ(r.reply, c.reply);
        EXPECT_FALSE(r.writeFailed);
    }
}

TEST_F(WorkerTest, OddRequestSendsItsWholePairs) {
    const TExchangeResult r = exchange(kStat + "7", 1000);
    EXPECT_EQ(r.reply, kStatReply);
    EXPECT_EQ(scanner.Received(), QList<QByteArray>{QByteArray::fromHex("041000EC")});
    EXPECT_TRUE(logLines().contains(">>'" + kStat + "'"));
}

TEST_F(WorkerTest, ListenOnlyWritesNothingAndHearsTheScanner) {
    scanner.SendUnsolicitedEnd();
    ASSERT_TRUE(scanner.WaitForSent(5000));
    const TExchangeResult r = exchange(QString(), 500);
    EXPECT_EQ(r.reply, "040500F7");
    EXPECT_TRUE(scanner.Received().isEmpty());
    EXPECT_EQ(logLines().size(), 2); // the two time-out lines, no ">>"
    EXPECT_EQ(exchange(QString(), 50).reply, QString());
}

TEST_F(WorkerTest, LeftoversAreDroppedBeforeTheRequest) {
    scanner.SendRaw(sim::Bytes({0x01, 0x09, 0x09}));
    ASSERT_TRUE(scanner.WaitForSent(5000));
    EXPECT_EQ(exchange(kStat, 1000).reply, kStatReply);
}

// Nothing but the reply may be read as the reply: the input is purged
// before every request, and the whole line (both queues, with whatever is
// under way) whenever something of the last exchange may be left on it.
TEST_F(WorkerTest, TheWholeLineIsPurgedBeforeARequestWhenSomethingMayBeLeftOnIt) {
    struct Case {
        const char* what;
        std::function<void()> before; // what happens ahead of the exchange
        bool wholeLine;
    };
    const Case cases[] = {
        {"a port new to the worker", [] {}, true},
        {"a line left settled by a whole reply", [] {}, false},
        {"a byte the scanner sent by itself",
         [this] {
             // 01 would be a whole reply of its own.
             scanner.SendRaw(sim::Bytes({0x01}));
             ASSERT_TRUE(scanner.WaitForSent(kPromptly));
         },
         false},
        {"a reply that did not come",
         [this] {
             scanner.AddFault({FaultKind::NoReply, 0x10});
             EXPECT_EQ(exchange(kStat, 50).reply, QString());
             scanner.ClearFaults();
         },
         true},
        {"a reply cut short",
         [this] {
             scanner.AddFault({FaultKind::ShortFrame, 0x10, 1, 0, 3});
             EXPECT_EQ(exchange(kStat, 50).reply, kStatReply.left(6));
             scanner.ClearFaults();
         },
         true},
        {"a stopped exchange",
         [this] {
             scanner.AddFault({FaultKind::NoReply, 0x10});
             QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
             waiter.Start(&port, 30000, kStat);
             ASSERT_TRUE(scanner.WaitForReceived(scanner.Received().size() + 1, kPromptly));
             waiter.StopCurrent();
             ASSERT_TRUE(spy.wait(kPromptly));
             scanner.ClearFaults();
         },
         true},
        {"a port that went and came back", [this] { waiter.Halt(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const int input = line.inputPurges;
        const int whole = line.fullPurges;
        EXPECT_EQ(exchange(kStat, 1000).reply, kStatReply);
        EXPECT_EQ(line.fullPurges - whole, c.wholeLine ? 1 : 0);
        EXPECT_EQ(line.inputPurges - input, c.wholeLine ? 0 : 1);
    }
}

TEST_F(WorkerTest, HangUpMidReplyEndsTheExchangeWithTheDeviceError) {
    scanner.AddFault({FaultKind::HangUpMidReply, 0x10, 1, 0, 2});
    // Its own time-out is far longer than the test waits for it.
    const TExchangeResult r = exchange(kStat, 30000, kPromptly);
    EXPECT_TRUE(kStatReply.startsWith(r.reply)) << r.reply.toStdString();
    EXPECT_NE(port.ErrorCode(), 0u);
    EXPECT_FALSE(port.Connected());
}

TEST_F(WorkerTest, WriteToAHungUpLineFails) {
    scanner.HangUp();
    const TExchangeResult r = exchange(kStat, 30000, kPromptly);
    EXPECT_TRUE(r.writeFailed);
    EXPECT_EQ(r.reply, QString());
    // The port's complaint during the write went to the log, not to its owner.
    const QStringList lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith("TThreadWaitForReply::FailedComPort:\r\nwrite /TComPort::WriteAsync/");
    })) << lines.join("|").toStdString();
}

TEST_F(WorkerTest, OwnersErrorHandlerIsRestoredAfterTheWrite) {
    int ownerErrors = 0;
    port.SetOnError([&](TComPort*, const QString&) { ++ownerErrors; });
    exchange(kStat, 1000);
    ASSERT_TRUE(static_cast<bool>(port.OnError()));
    port.OnError()(&port, "x");
    EXPECT_EQ(ownerErrors, 1);
}

TEST_F(WorkerTest, StopEndsAWaitAtOnce) {
    scanner.AddFault({FaultKind::NoReply, 0x10});
    QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
    waiter.Start(&port, 30000, kStat);
    ASSERT_TRUE(scanner.WaitForReceived(1, kPromptly));
    waiter.StopCurrent();
    ASSERT_TRUE(spy.wait(kPromptly));
    const auto r = spy.takeFirst().at(0).value<TExchangeResult>();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.reply, QString());
    EXPECT_TRUE(port.Connected());
}

TEST_F(WorkerTest, DiscardedListenOnlyCompletionIsDropped) {
    // A listen-only exchange is running when a request has to go out: the
    // sender waits for it and must never see its completion.
    QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
    scanner.SendUnsolicitedEnd(); // the idle exchange hears something
    ASSERT_TRUE(scanner.WaitForSent(5000));
    const quint64 idle = waiter.Start(&port, 300, QString());
    waiter.WaitAndDiscard();
    EXPECT_FALSE(waiter.Running());
    const quint64 request = waiter.Start(&port, 1000, kStat);
    ASSERT_TRUE(spy.wait(kPromptly));
    QCoreApplication::processEvents(); // a stale call, were it delivered, would come now
    ASSERT_EQ(spy.count(), 1);
    const auto r = spy.takeFirst().at(0).value<TExchangeResult>();
    EXPECT_EQ(r.exchange, request);
    EXPECT_NE(r.exchange, idle);
    EXPECT_EQ(r.request, kStat);
    EXPECT_EQ(r.reply, kStatReply);
}

TEST_F(WorkerTest, FreeingTheWaiterEndsARunningExchange) {
    scanner.AddFault({FaultKind::NoReply, 0x10});
    auto early = std::make_unique<TReplyWaiter>();
    early->Start(&port, 30000, kStat);
    ASSERT_TRUE(scanner.WaitForReceived(1, kPromptly));
    early.reset(); // returns once the worker has ended; the port outlives it
    EXPECT_TRUE(port.Connected());
}

TEST(WorkerWithoutPort, EndsAtOnceWithAnEmptyReply) {
    TThreadWaitForReply worker;
    QSignalSpy spy(&worker, &TThreadWaitForReply::Completed);
    ASSERT_TRUE(worker.Begin(nullptr, 1000, kStat, 7));
    EXPECT_FALSE(worker.Begin(nullptr, 1000, kStat, 8)) << "one exchange in hand at a time";
    ASSERT_TRUE(spy.count() == 1 || spy.wait(kPromptly));
    EXPECT_EQ(spy.first().at(0).value<quint64>(), 7u);
    TExchangeResult r;
    ASSERT_TRUE(worker.WaitAndTake(r));
    EXPECT_EQ(r.exchange, 7u);
    EXPECT_EQ(r.request, kStat);
    EXPECT_EQ(r.reply, QString());
    EXPECT_FALSE(r.writeFailed);
    EXPECT_FALSE(worker.WaitAndTake(r)) << "taken once";
}

// The worker carries the exchanges of a connection one after another; a
// stop given to one exchange does not end the next.
TEST_F(WorkerTest, ExchangesFollowOneAnotherAndAStopEndsOnlyItsOwn) {
    quint64 last = 0;
    for (int i = 0; i < 5; ++i) {
        scanner.ClearFaults();
        if (i == 2)
            scanner.AddFault({FaultKind::NoReply, 0x10});
        QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
        waiter.Start(&port, 30000, kStat);
        if (i == 2) {
            ASSERT_TRUE(scanner.WaitForReceived(3, kPromptly));
            waiter.StopCurrent();
        }
        ASSERT_TRUE(spy.wait(kPromptly));
        const auto r = spy.takeFirst().at(0).value<TExchangeResult>();
        EXPECT_EQ(r.stopped, i == 2);
        EXPECT_EQ(r.reply, i == 2 ? QString() : kStatReply);
        EXPECT_GT(r.exchange, last);
        last = r.exchange;
    }
    EXPECT_EQ(scanner.Received().size(), 5);
}

// During an import the next chunk's request goes out as soon as a chunk with
// data has come; the next exchange takes up its reply instead of asking
// again, and any other exchange first reads and drops it, so that it cannot
// be taken for the answer to its own request.
TEST_F(WorkerTest, AChunkWithDataHasTheNextRequestSentAhead) {
    scanner.SetChunkSize(20);
    // At line speed the reply to a request sent ahead is still on its way
    // when the next request goes: it cannot be flushed before it.
    scanner.SetLineRate(115200);
    const QByteArray id = scanner.AddFile(sim::Ident(0), "PRZEBIEG", 9, QByteArray(50, 'x'));
    const QString ident = QString::fromLatin1(id.toHex()).toUpper();
    const auto chunk = [&ident](int n) { return BuildFileChunkRequest(ident, n); };
    const auto onWire = [](const QStringList& frames) {
        QList<QByteArray> bytes;
        for (const QString& f : frames)
            bytes << QByteArray::fromHex(f.toLatin1());
        return bytes;
    };

    TExchangeResult r = exchange(chunk(0), 1000, kPromptly, true);
    EXPECT_EQ(r.reply.size(), 20 + 40);
    EXPECT_EQ(waiter.SentAhead(), chunk(1));
    ASSERT_TRUE(scanner.WaitForReceived(2, kPromptly));
    const int purges = line.fullPurges;

    r = exchange(chunk(1), 1000, kPromptly, true);
    EXPECT_EQ(r.request, chunk(1));
    EXPECT_EQ(r.reply.size(), 20 + 40);
    EXPECT_EQ(waiter.SentAhead(), chunk(2));
    ASSERT_TRUE(scanner.WaitForReceived(3, kPromptly));
    EXPECT_EQ(scanner.Received(), onWire({chunk(0), chunk(1), chunk(2)})) << "each asked once";
    EXPECT_EQ(line.fullPurges, purges) << "each chunk came whole: only the input is purged";

    // The import ends (as after "Przerwij"); the chunk's reply still comes.
    r = exchange(kStat, 1000);
    EXPECT_EQ(r.reply, kStatReply);
    EXPECT_EQ(waiter.SentAhead(), "");
    EXPECT_EQ(scanner.Received(), onWire({chunk(0), chunk(1), chunk(2), kStat}));
    EXPECT_TRUE(logLines().contains(">>'" + chunk(2) + "' (sent ahead)"));

    // The last chunk and the empty one send nothing ahead; neither does an
    // exchange not asked to.
    r = exchange(chunk(2), 1000, kPromptly, true);
    EXPECT_EQ(r.reply.size(), 20 + 20);
    EXPECT_EQ(waiter.SentAhead(), chunk(3));
    r = exchange(chunk(3), 1000, kPromptly, true);
    EXPECT_EQ(r.reply.size(), 20);
    EXPECT_EQ(waiter.SentAhead(), "");
    r = exchange(chunk(0), 1000);
    EXPECT_EQ(waiter.SentAhead(), "");
    EXPECT_EQ(scanner.Received().size(), 7);

    // A port that goes takes the request sent ahead with it.
    exchange(chunk(0), 1000, kPromptly, true);
    EXPECT_EQ(waiter.SentAhead(), chunk(1));
    waiter.Halt();
    EXPECT_EQ(waiter.SentAhead(), "");
}
