#include "link/Tcomport.h"
#include "core/Tlog.h"
#include "link/ScannerLink.h"
#include "link/Tthreadwaitforreply.h"
#include "platform/SysfsDevices.h"
#include "support/FakeDeviceTree.h"
#include "support/QtPrinters.h"
#include "support/Simulator.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using sim::Bytes;
using sim::Frame;

namespace {

// Records what the port tells its owner.
struct Events {
    QStringList log;
    QStringList errors;
    void attach(TComPort& port) {
        port.SetOnAfterOpen([this](TComPort*) { log << "open"; });
        port.SetOnAfterClose([this](TComPort*) { log << "close"; });
        port.SetOnError([this](TComPort*, const QString& text) {
            log << "error";
            errors << text;
        });
    }
};

// The line settings of every connection to the scanner.
void configureForScanner(TComPort& port, std::uint32_t baud) {
    port.SetBaudRate(baud);
    port.Parity().SetCheck(false);
    port.Parity().SetBits(0);
    port.SetDataBits(8);
    port.SetStopBits(0);
    port.FlowControl().SetControlDTR(0);
    port.FlowControl().SetControlRTS(0);
    port.Buffer().SetInputSize(1024);
    port.Buffer().SetOutputSize(1024);
    port.FlowControl().SetXonChar(0x69);
    port.SetEventChar(0xF4);
}

void setReadTimeout(TComPort& port, std::uint32_t ms) {
    port.Timeouts().SetWriteTotalMultiplier(1);
    port.Timeouts().SetWriteTotalConstant(250);
    port.Timeouts().SetReadTotalConstant(ms);
}

// Whether the thread sleeps in poll(). A read gets there only after it has
// taken note of the aborts before it, so from then on an abort is one the
// read must see; an abort sent earlier belongs to no transfer.
// A system that does not tell (no such file) gets a generous pause instead.
bool sleepsInPoll(pid_t thread) {
    std::ifstream state("/proc/self/task/" + std::to_string(thread) + "/syscall");
    if (!state.is_open()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }
    long call = -1;
    if (!(state >> call))
        return false; // "running"
#ifdef SYS_poll
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

QByteArray readUpTo(TComPort& port, int n) {
    QByteArray buf(n, '\0');
    const int got = port.Read(buf.data(), n);
    return buf.left(got);
}

class TComPortOnSimulator : public ::testing::Test {
protected:
    // The port's line calls go through the layer (null: the system's own).
    explicit TComPortOnSimulator(TermiosSystem* termios = nullptr)
        : port(QString(), nullptr, termios) {}
    void SetUp() override {
        ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
        events.attach(port);
        port.SetPort(scanner.SlavePath());
        configureForScanner(port, 921600);
    }
    sim::Simulator scanner;
    Events events; // outlives the port, which reports its close when freed
    TComPort port;
};

} // namespace

TEST_F(TComPortOnSimulator, OpensWithTheScannersLineSettings) {
    port.Open();
    ASSERT_TRUE(port.Connected());
    EXPECT_FALSE(port.FTDI());
    EXPECT_EQ(events.log, QStringList{"open"});
    const sim::LineState line = scanner.Line();
    EXPECT_EQ(line.speed, 921600u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_FALSE(line.parity);
    EXPECT_FALSE(line.twoStopBits);
    EXPECT_FALSE(line.rtsCts);
    EXPECT_FALSE(line.xonXoff);
    EXPECT_TRUE(line.raw);

    // A change while open is applied at once.
    port.SetBaudRate(115200);
    EXPECT_EQ(scanner.Line().speed, 115200u);
    port.SetStopBits(2);
    EXPECT_TRUE(scanner.Line().twoStopBits);
    EXPECT_TRUE(events.errors.isEmpty()) << events.errors.join("|").toStdString();
}

TEST_F(TComPortOnSimulator, ValuesSetWhileClosedWaitForTheOpen) {
    // (A pseudo-terminal keeps 8 data bits without parity whatever it is told.)
    port.SetBaudRate(115200);
    port.SetStopBits(2);
    port.FlowControl().SetOutCTSFlow(true);
    EXPECT_TRUE(events.log.isEmpty()); // nothing applied, nothing reported
    port.Open();
    const sim::LineState line = scanner.Line();
    EXPECT_EQ(line.speed, 115200u);
    EXPECT_TRUE(line.twoStopBits);
    EXPECT_TRUE(line.rtsCts);
}

TEST(TComPortSettings, OutOfRangeValuesChangeNothing) {
    TComPort port;
    int changes = 0;
    port.Parity().OnChange = [&](TComParity*) { ++changes; };
    port.FlowControl().OnChange = [&](TComFlowControl*) { ++changes; };
    port.SetDataBits(4);
    port.SetDataBits(9);
    port.SetStopBits(3);
    port.Parity().SetBits(5);
    port.FlowControl().SetControlDTR(3);
    port.FlowControl().SetControlRTS(4);
    port.FlowControl().SetControlDTR(0); // equal to the current value
    EXPECT_EQ(port.DataBits(), 8);
    EXPECT_EQ(port.StopBits(), 0);
    EXPECT_EQ(port.Parity().Bits(), 0);
    EXPECT_EQ(port.FlowControl().ControlDTR(), 0);
    EXPECT_EQ(port.FlowControl().ControlRTS(), 0);
    EXPECT_EQ(changes, 0);
    port.Parity().SetBits(4);
    port.FlowControl().SetControlRTS(3);
    EXPECT_EQ(changes, 2);

    // Initial values.
    EXPECT_EQ(port.BaudRate(), 9600u);
    EXPECT_EQ(port.Buffer().InputSize(), 1024);
    EXPECT_EQ(port.Timeouts().ReadInterval(), 0xFFFFFFFFu);
    EXPECT_EQ(port.Timeouts().WriteTotalMultiplier(), 100u);
    EXPECT_EQ(port.Timeouts().WriteTotalConstant(), 1000u);
    EXPECT_EQ(port.FlowControl().XonChar(), 17);
    EXPECT_EQ(port.FlowControl().XoffChar(), 19);
    EXPECT_FALSE(port.Connected());
}

TEST(TComPortSettings, AssignToCopiesWithoutApplying) {
    TComTimeouts a, b;
    int changes = 0;
    b.OnChange = [&](TComTimeouts*) { ++changes; };
    a.SetReadTotalConstant(1234);
    a.SetWriteTotalConstant(250);
    a.AssignTo(b);
    EXPECT_EQ(b.ReadTotalConstant(), 1234u);
    EXPECT_EQ(b.WriteTotalConstant(), 250u);
    EXPECT_EQ(changes, 0);
}

TEST_F(TComPortOnSimulator, WritesAndReadsOneExchange) {
    port.Open();
    setReadTimeout(port, 2000);
    const QByteArray stat = QByteArray::fromHex("041000EC");
    EXPECT_EQ(port.Write(stat.constData(), stat.size()), stat.size());
    const QByteArray reply = readUpTo(port, 6);
    EXPECT_EQ(reply, Frame(Bytes({0x50, 0x00, 75, 0})));
    ASSERT_TRUE(scanner.WaitForReceived(1, 1000));
    EXPECT_EQ(scanner.Received().first(), stat);
}

TEST_F(TComPortOnSimulator, ReadCollectsAReplyThatComesInPieces) {
    port.Open();
    setReadTimeout(port, 3000);
    scanner.AddFault({sim::FaultKind::SplitReply, 0x10, 1, 0, 2, 100});
    const QByteArray stat = QByteArray::fromHex("041000EC");
    port.Write(stat.constData(), stat.size());
    EXPECT_EQ(readUpTo(port, 6), Frame(Bytes({0x50, 0x00, 75, 0})));
}

TEST_F(TComPortOnSimulator, ReadTimeOutsEndWithWhatArrived) {
    port.Open();
    // Nothing comes: the read gives up with nothing.
    setReadTimeout(port, 50);
    EXPECT_EQ(readUpTo(port, 4), QByteArray());

    // Fewer bytes than asked for: the read ends with those.
    scanner.AddFault({sim::FaultKind::ShortFrame, 0x10, 1, 0, 3});
    const QByteArray stat = QByteArray::fromHex("041000EC");
    port.Write(stat.constData(), stat.size());
    setReadTimeout(port, 300);
    EXPECT_EQ(readUpTo(port, 6), Frame(Bytes({0x50, 0x00, 75, 0})).left(3));

    // All bits of the interval with no totals: return at once with what is there.
    port.Timeouts().SetReadTotalConstant(0);
    port.Timeouts().SetReadTotalMultiplier(0);
    EXPECT_EQ(readUpTo(port, 4), QByteArray());
    EXPECT_TRUE(events.errors.isEmpty()) << events.errors.join("|").toStdString();
}

TEST_F(TComPortOnSimulator, PurgeDropsWhatWaitsInTheInputQueue) {
    port.Open();
    setReadTimeout(port, 2000);
    scanner.SendRaw(Bytes({0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(readUpTo(port, 1), Bytes({0xAA})); // the bytes have arrived
    port.ClearBuffer(true, true);
    const QByteArray stat = QByteArray::fromHex("041000EC");
    port.Write(stat.constData(), stat.size());
    EXPECT_EQ(readUpTo(port, 6), Frame(Bytes({0x50, 0x00, 75, 0})));
    EXPECT_TRUE(events.errors.isEmpty()) << events.errors.join("|").toStdString();
}

TEST_F(TComPortOnSimulator, StopEventEndsATransferWithNothing) {
    port.Open();
    setReadTimeout(port, 0); // no limit: only the stop event ends it
    port.Timeouts().SetReadTotalConstant(0);
    port.Timeouts().SetReadInterval(0);
    TComStopEvent stop;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.set();
    });
    char buf[4];
    EXPECT_EQ(port.Read(buf, 4, &stop), 0);
    setter.join();
    EXPECT_EQ(port.Read(buf, 4, &stop), 0); // still set
    EXPECT_TRUE(port.Connected());
}

TEST_F(TComPortOnSimulator, AbortEndsAReadBlockedInAnotherThread) {
    port.Open();
    port.Timeouts().SetReadInterval(0);
    int got = -1;
    std::atomic<pid_t> readerThread{0};
    std::thread reader([&] {
        readerThread = static_cast<pid_t>(::syscall(SYS_gettid));
        char buf[4];
        got = port.Read(buf, 4);
    });
    // Abort only once the read is blocked: on a busy machine the thread may
    // not even have started yet.
    while (readerThread == 0 || !sleepsInPoll(readerThread))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    port.AbortAllAsync();
    reader.join();
    EXPECT_EQ(got, 0);
    // The abort is not held against the next transfer.
    setReadTimeout(port, 2000);
    const QByteArray stat = QByteArray::fromHex("041000EC");
    port.Write(stat.constData(), stat.size());
    EXPECT_EQ(readUpTo(port, 6).size(), 6);
}

TEST_F(TComPortOnSimulator, HungUpLineEndsTheReadWithTheDeviceError) {
    port.Open();
    setReadTimeout(port, 60000);
    scanner.AddFault({sim::FaultKind::HangUpMidReply, 0x10, 1, 0, 2});
    const QByteArray stat = QByteArray::fromHex("041000EC");
    port.Write(stat.constData(), stat.size());
    // The read does not wait out its minute, and it does not come back
    // empty-handed again and again: the device error stays.
    QByteArray got;
    char buf[8];
    for (int pass = 0; pass < 3 && port.ErrorCode() == 0; ++pass)
        got.append(buf, port.Read(buf, 6 - got.size()));
    EXPECT_NE(port.ErrorCode(), 0u);
    EXPECT_FALSE(port.Connected());
    EXPECT_TRUE(Frame(Bytes({0x50, 0x00, 75, 0})).startsWith(got));
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_EQ(events.errors.first(),
              QString::fromUtf8("read /TComPort::ReadAsync/\r\nBłąd systemowy: 5\r\n") +
                  QString::fromStdString(std::generic_category().message(5)));
    // Later transfers end at once without further reports.
    EXPECT_EQ(port.Read(buf, 4), 0);
    EXPECT_EQ(port.Write(buf, 4), 0);
    EXPECT_EQ(events.errors.size(), 1);
}

TEST_F(TComPortOnSimulator, WriteToAVanishedDeviceFails) {
    port.Open();
    setReadTimeout(port, 100);
    scanner.HangUp();
    const QByteArray stat = QByteArray::fromHex("041000EC");
    EXPECT_LT(port.Write(stat.constData(), stat.size()), stat.size());
    EXPECT_NE(port.ErrorCode(), 0u);
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_TRUE(events.errors.first().startsWith("write /TComPort::WriteAsync/\r\n"))
        << events.errors.first().toStdString();
}

TEST(TComPortErrors, MissingDeviceReportsTheOpenWithTheSystemsText) {
    Events events;
    TComPort port;
    events.attach(port);
    port.SetPort("/dev/ttyZQD640-missing");
    port.Open();
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(events.log, QStringList{"error"}); // neither open nor close
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_EQ(events.errors.first(),
              QString::fromUtf8("open /TComPort::CreateHandle(\"/dev/ttyZQD640-missing\")/\r\n"
                                "Błąd systemowy: 2\r\n") +
                  QString::fromStdString(std::generic_category().message(2)));
}

TEST(TComPortErrors, AFailingCallWithoutAHandlerIsQuiet) {
    TComPort port;
    port.SetPort("/dev/ttyZQD640-missing");
    port.Open();
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.ErrorCode(), 0u);
}

TEST_F(TComPortOnSimulator, LineSettingsTheDriverRefusesAreReported) {
    port.Open();
    port.SetBaudRate(12345);
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_TRUE(events.errors.first().startsWith(
        QString::fromUtf8("tcsetattr /TComPort::ApplyDCB/\r\nBłąd systemowy: 22")))
        << events.errors.first().toStdString();
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.ErrorCode(), 0u); // a plain failure keeps the port as it is
}

TEST_F(TComPortOnSimulator, TheLineIsNotShared) {
    port.Open();
    Events other;
    TComPort second;
    other.attach(second);
    second.SetPort(scanner.SlavePath());
    second.Open();
    EXPECT_FALSE(second.Connected());
    ASSERT_EQ(other.errors.size(), 1);
    EXPECT_TRUE(
        other.errors.first().contains("/TComPort::CreateHandle(\"" + scanner.SlavePath() + "\")/"));
}

TEST_F(TComPortOnSimulator, CloseFiresEvenOnAClosedPortAndMarkClosedFiresNothing) {
    port.Close();
    EXPECT_EQ(events.log, QStringList{"close"});
    events.log.clear();
    port.Open();
    port.MarkClosed(); // an unplugged device: no event, the descriptor stays
    EXPECT_FALSE(port.Connected());
    EXPECT_TRUE(port.HandleValid());
    EXPECT_EQ(events.log, QStringList{"open"});
}

TEST(TComPortEvents, FreeingAnOpenPortFiresCloseOnce) {
    sim::Simulator scanner;
    ASSERT_TRUE(scanner.Start());
    QStringList log;
    {
        TComPort port;
        port.SetOnAfterClose([&](TComPort*) { log << "close"; });
        port.SetPort(scanner.SlavePath());
        port.Open();
        ASSERT_TRUE(port.Connected());
    }
    EXPECT_EQ(log, QStringList{"close"});
}

TEST_F(TComPortOnSimulator, RenamingAnOpenPortClosesAndReopens) {
    sim::Simulator other;
    ASSERT_TRUE(other.Start());
    port.Open();
    events.log.clear();
    port.SetPort(other.SlavePath());
    EXPECT_EQ(events.log, (QStringList{"close", "open"}));
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(other.Line().speed, 921600u);
}

namespace {

// The line as a USB bridge's driver answers, over the simulator's
// pseudo-terminal: which settings it takes, its low-latency flag and its
// output queue are the test's to choose.
class BridgeDriver : public TermiosSystem {
public:
    std::uint32_t fastest = 0; // the fastest speed the UART runs at; 0: any
    bool keepsFrame = true;    // takes data bits, parity and stop bits
    bool serialLine = true;    // answers the serial settings at all
    int setSerialError = 0;    // the refusal of the low-latency flag
    bool dropsFlag = false;    // takes the call but not the flag
    int flags = 0;
    QList<int> queue; // the output queue's answers, one per question
    int queueQuestions = 0;
    QString sysfs; // the device tree the line is described in; empty: the system's

    QString sysfsRoot() const override {
        return sysfs.isEmpty() ? TermiosSystem::sysfsRoot() : sysfs;
    }

    int setAttributes(int fd, const termios& t) override {
        termios taken = t;
        if (fastest != 0 && TermiosBaudRate(::cfgetospeed(&t)) > fastest) {
            ::cfsetispeed(&taken, TermiosSpeed(fastest));
            ::cfsetospeed(&taken, TermiosSpeed(fastest));
        }
        return TermiosSystem::setAttributes(fd, taken);
    }
    int getAttributes(int fd, termios& t) override {
        const int r = TermiosSystem::getAttributes(fd, t);
        if (r == 0 && !keepsFrame)
            t.c_cflag = (t.c_cflag & ~(CSIZE | CSTOPB)) | CS7;
        return r;
    }
    int getSerial(int, serial_struct& s) override {
        if (!serialLine) {
            errno = ENOTTY;
            return -1;
        }
        s = serial_struct{};
        s.flags = flags;
        return 0;
    }
    int setSerial(int, const serial_struct& s) override {
        if (setSerialError != 0) {
            errno = setSerialError;
            return -1;
        }
        if (!dropsFlag)
            flags = s.flags;
        return 0;
    }
    int outputQueue(int, int& bytes) override {
        ++queueQuestions;
        bytes = queue.isEmpty() ? 0 : queue.takeFirst();
        return 0;
    }
};

// The scanner's bridge as the system shows it: a tty with a USB device
// above it, whose node is the simulator's pseudo-terminal.
class TComPortOnABridge : public TComPortOnSimulator {
protected:
    TComPortOnABridge() : TComPortOnSimulator(&driver) {}
    void SetUp() override {
        TComPortOnSimulator::SetUp();
        ASSERT_TRUE(tree.ok());
        tree.AddUsbSerial("ttyUSB0", "ZQD640 USB", "TARNELL", "A5XK3RJT");
        ASSERT_TRUE(tree.LinkNode("ttyUSB0", scanner.SlavePath()));
        tree.SetLatencyTimer("ttyUSB0", 16);
        driver.sysfs = tree.root();
    }
    void TearDown() override { port.Close(); }
    FakeDeviceTree tree;
    BridgeDriver driver;
};

} // namespace

// tcsetattr succeeds when any part of the settings applied: what the line
// really runs at is read back, and a speed it did not take is reported.
TEST_F(TComPortOnABridge, SettingsTheUartDidNotTakeAreReported) {
    driver.fastest = 115200;
    port.Open();
    ASSERT_TRUE(port.Connected());
    EXPECT_EQ(events.log, (QStringList{"error", "open"}));
    EXPECT_EQ(events.errors,
              QStringList{QString::fromUtf8("tcsetattr /TComPort::ApplyDCB/\r\nBłąd systemowy: "
                                            "linia pracuje z prędkością 115200 bit/s zamiast "
                                            "921600 bit/s")});
    EXPECT_EQ(scanner.Line().speed, 115200u);

    events.errors.clear();
    port.SetBaudRate(115200);
    EXPECT_TRUE(events.errors.isEmpty()) << events.errors.join("|").toStdString();

    driver.keepsFrame = false;
    port.SetStopBits(2);
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_TRUE(events.errors.first().contains(QString::fromUtf8("formatu znaku")))
        << events.errors.first().toStdString();
}

// Low latency: the driver's flag, and where it does not take, the bridge's
// own timer in sysfs when it can be written; the debug log says which.
TEST_F(TComPortOnABridge, LowLatencyFromTheFlagOrTheBridgesTimer) {
    struct Case {
        const char* what;
        bool serialLine;
        int flags;
        int refusal;
        bool dropsFlag;
        int timerBefore; // -1: a timer that cannot be written
        bool lowLatency;
        int timerAfter;
        bool logged;
    };
    const Case cases[] = {
        {"a pseudo-terminal has no such setting", false, 0, 0, false, 16, false, 16, false},
        {"the flag is taken", true, 0, 0, false, 16, true, 16, false},
        {"the flag was set already", true, ASYNC_LOW_LATENCY, EPERM, false, 16, true, 16, false},
        {"refused: the timer instead", true, 0, EPERM, false, 16, false, 1, true},
        {"taken and dropped: the timer instead", true, 0, 0, true, 16, false, 1, true},
        {"the timer at 1 already", true, 0, EINVAL, false, 1, false, 1, true},
        {"a timer that cannot be written", true, 0, EPERM, false, -1, false, -1, true},
    };
    QTemporaryDir logDir;
    TLog log(logDir.path());
    Log = &log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.Close();
        driver.serialLine = c.serialLine;
        driver.flags = c.flags;
        driver.setSerialError = c.refusal;
        driver.dropsFlag = c.dropsFlag;
        QDir(tree.root()).removeRecursively();
        tree.AddUsbSerial("ttyUSB0", "ZQD640 USB", "TARNELL", "A5XK3RJT");
        ASSERT_TRUE(tree.LinkNode("ttyUSB0", scanner.SlavePath()));
        tree.SetLatencyTimer("ttyUSB0", c.timerBefore);
        log.Start("ZQD640");
        port.Open();
        log.Stop();
        ASSERT_TRUE(port.Connected());
        EXPECT_EQ(port.Latency().lowLatency, c.lowLatency);
        EXPECT_EQ(tree.LatencyTimer("ttyUSB0"), c.timerAfter);
        const QFileInfoList files = QDir(logDir.path()).entryInfoList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        QFile file(files.first().filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_EQ(text.contains("ASYNC_LOW_LATENCY"), c.logged) << text.toStdString();
        if (c.logged && c.timerBefore == 16) {
            EXPECT_TRUE(text.contains("latency_timer: 16 -> 1")) << text.toStdString();
        }
        QFile::remove(file.fileName());
    }
    Log = nullptr;
}

// After a write the worker waits for the bridge to get its bytes out, at
// most three times, and no longer than until the queue is empty.
TEST_F(TComPortOnABridge, TheWorkerWaitsForTheOutputOnlyUntilItHasGone) {
    port.Open();
    ASSERT_TRUE(port.Connected());
    struct Case {
        QList<int> queue;
        int questions;
    };
    const Case cases[] = {
        {{}, 1},                     // gone at once
        {{200, 120, 40, 0}, 5},      // gone during the first wait
        {QList<int>(1000, 64), 153}, // never: asked before and every millisecond of three waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questions);
        driver.queue = c.queue;
        driver.queueQuestions = 0;
        TReplyWaiter waiter;
        QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
        waiter.Start(&port, 1000, "041000EC");
        ASSERT_TRUE(spy.wait(5000));
        EXPECT_EQ(spy.takeFirst().at(0).value<TExchangeResult>().reply, "0650004B005F");
        EXPECT_EQ(driver.queueQuestions, c.questions);
    }
}

// The scanner's bridge picked from the port list by its tty runs at the
// scanner's speed, as it does when picked as "USB".
TEST_F(TComPortOnABridge, TheSpeedFollowsTheBridgeBehindATty) {
    EXPECT_EQ(ScannerLink::PortSpeed(scanner.SlavePath(), tree.root()), 921600u);
    QDir(tree.root()).removeRecursively();
    tree.AddUsbSerial("ttyUSB0", "USB-Serial", "Other", "ZQD640-0001");
    ASSERT_TRUE(tree.LinkNode("ttyUSB0", scanner.SlavePath()));
    EXPECT_EQ(ScannerLink::PortSpeed(scanner.SlavePath(), tree.root()), 921600u)
        << "by its serial number";
    QDir(tree.root()).removeRecursively();
    tree.AddUsbSerial("ttyUSB0", "USB-Serial", "Other", "A5XK3RJT");
    ASSERT_TRUE(tree.LinkNode("ttyUSB0", scanner.SlavePath()));
    EXPECT_EQ(ScannerLink::PortSpeed(scanner.SlavePath(), tree.root()), 115200u);
}
