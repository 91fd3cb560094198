// The port's path through the vendor's bridge library, for a bridge without
// a kernel tty node, against a stand-in library whose devices are the
// simulated scanner's pseudo-terminals.
#include "link/Tcomport.h"
#include "link/Tthreadwaitforreply.h"
#include "link/Tusbportmonitor.h"
#include "platform/D2xxLibrary.h"
#include "platform/DynamicLibrary.h"
#include "support/QtPrinters.h"
#include "support/Simulator.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Reports the same bridges for its whole life. There is no descriptor to watch, hence -1, and
// nothing to drain, so no plug or unplug reaches the monitor from here.
class FakeBridgeSource : public UsbDeviceSource {
public:
    explicit FakeBridgeSource(QList<UsbBridgeInfo> b) : m_bridges(std::move(b)) {}
    QList<UsbBridgeInfo> Bridges() override { return m_bridges; }
    int NotifierFd() const override { return -1; }
    void DrainNotifications() override {}

private:
    QList<UsbBridgeInfo> m_bridges;
};

// The stand-in library's own controls.
struct FakeControls {
    // Opens the library by the same path as the port under test. The tests rely on both sharing
    // one state: what is set here affects the port, and the port's calls show up in calls().
    explicit FakeControls(const char* path) : library(QByteArray(path)) {
        library.resolve("FakeFtd2xx_Reset", reset);
        library.resolve("FakeFtd2xx_AddDevice", addDevice);
        library.resolve("FakeFtd2xx_FailNext", failNext);
        library.resolve("FakeFtd2xx_FailLatencyRead", failLatencyRead);
        library.resolve("FakeFtd2xx_Calls", callsInto);
        library.resolve("FakeFtd2xx_Latency", latency);
        library.resolve("FakeFtd2xx_Dcb", dcb);
        library.resolve("FakeFtd2xx_SetPendingOutput", setPendingOutput);
    }
    // The pointers start as null, so a control that was not found is noticed here, before a test
    // calls through it.
    bool ok() const {
        return reset && addDevice && failNext && failLatencyRead && callsInto && latency && dcb &&
               setPendingOutput;
    }
    // The log grows until reset(), so tests that look at one step compare it with a count or copy
    // taken before. The static buffer is overwritten by the next call, but the text has been
    // copied out of it by then.
    QStringList calls() const {
        static char buffer[65536];
        callsInto(buffer, sizeof buffer);
        return QString::fromLatin1(buffer).split('\n', Qt::SkipEmptyParts);
    }
    DynamicLibrary library;
    void (*reset)() = nullptr;
    void (*addDevice)(const char*, const char*, const char*, unsigned) = nullptr;
    void (*failNext)(const char*, unsigned) = nullptr;
    void (*failLatencyRead)(int) = nullptr;
    int (*callsInto)(char*, int) = nullptr;
    unsigned (*latency)(const char*) = nullptr;
    int (*dcb)(const char*, d2xx::FTDCB*) = nullptr;
    void (*setPendingOutput)(const char*, int) = nullptr;
};

// Runs on a port that is still closed. The values are kept in the port and reach the library on
// opening, where OpeningAppliesTheGroupsInOrder reads them back.
void configureForScanner(TComPort& port) {
    port.SetBaudRate(921600);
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

class BridgeLibraryTest : public ::testing::Test {
protected:
    // The order matters: the reset would forget a device added earlier, and the scanner must be
    // running before its pseudo-terminal path can be registered. The serial and description in the
    // monitor's bridge list match those given to the library, so a port can be named by either.
    // The 16 is the latency the device starts with.
    void SetUp() override {
        ASSERT_TRUE(fake.ok()) << ZQD_FAKE_FTD2XX;
        fake.reset();
        ASSERT_TRUE(scanner.Start());
        fake.addDevice("FTA1", "ZQD640 USB", scanner.SlavePath().toLocal8Bit().constData(), 16);
        monitor = std::make_unique<TUSBPortMonitor>(
            "ZQD640", std::make_unique<FakeBridgeSource>(
                          QList<UsbBridgeInfo>{{"/usb/1-1", "ZQD640 USB", "FTA1", QString()}}));
        port = std::make_unique<TComPort>("ZQD640", monitor.get(), nullptr, ZQD_FAKE_FTD2XX);
        port->SetOnError([this](TComPort*, const QString& text) { errors << text; });
        port->SetOnAfterOpen([this](TComPort*) { events << "open"; });
        configureForScanner(*port);
    }
    void TearDown() override {
        // The port goes first, so that it closes its handle while the library still knows the
        // device.
        port.reset();
        fake.reset();
    }
    // Matches the start of a logged line, which is the function name followed by its arguments, so
    // a caller can narrow the search by adding arguments to the prefix.
    QStringList callsNamed(const QString& prefix) const {
        QStringList out;
        for (const QString& c : fake.calls()) {
            if (c.startsWith(prefix))
                out << c;
        }
        return out;
    }

    FakeControls fake{ZQD_FAKE_FTD2XX};
    sim::Simulator scanner;
    std::unique_ptr<TUSBPortMonitor> monitor;
    QStringList errors;
    QStringList events;
    // Declared last and so destroyed first, ahead of the monitor it points to and the string lists
    // its callbacks write to.
    std::unique_ptr<TComPort> port;
};

} // namespace

TEST_F(BridgeLibraryTest, OpensBySerialOrDescription) {
    struct Case {
        const char* name;
        const char* flags;
    };
    // Read and write access, open existing; no overlapped flag, which the
    // library's Linux build does not support.
    const Case cases[] = {{"FTA1", "0xC0000000 3 0x81"}, {"ZQD640 USB", "0xC0000000 3 0x82"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port->Close(); // before the library forgets its devices
        // Empties the log as well, so the check below sees the opening of this case alone. The
        // device is forgotten with it and has to be added again.
        fake.reset();
        fake.addDevice("FTA1", "ZQD640 USB", scanner.SlavePath().toLocal8Bit().constData(), 16);
        port->SetPort(c.name);
        port->Open();
        ASSERT_TRUE(port->Connected()) << errors.join("|").toStdString();
        EXPECT_TRUE(port->FTDI());
        // The two cases differ in the low bits of the last value: 1 opens by serial number, 2 by
        // description. Comparing the whole list also shows that the handle was created once.
        EXPECT_EQ(callsNamed("FT_W32_CreateFile"),
                  QStringList{QString("FT_W32_CreateFile ") + c.name + " " + c.flags});
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BridgeLibraryTest, OpeningAppliesTheGroupsInOrder) {
    port->SetPort("FTA1");
    port->Open();
    ASSERT_TRUE(port->Connected());
    QStringList applied;
    for (const QString& c : fake.calls()) {
        if (c.startsWith("FT_W32_SetCommState") || c.startsWith("FT_W32_SetCommTimeouts") ||
            c.startsWith("FT_W32_SetupComm"))
            applied << c;
    }
    // One line per group, although the fixture called many setters: on a closed port they do not
    // reach the library, and opening sends each group once.
    EXPECT_EQ(applied, (QStringList{"FT_W32_SetCommState", "FT_W32_SetCommTimeouts",
                                    "FT_W32_SetupComm 1024 1024"}));
    EXPECT_EQ(events, QStringList{"open"});

    d2xx::FTDCB dcb{};
    ASSERT_TRUE(fake.dcb("FTA1", &dcb));
    EXPECT_EQ(dcb.BaudRate, 921600u);
    EXPECT_EQ(dcb.XonLim, 256);
    EXPECT_EQ(dcb.XoffLim, 256);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, 0);
    EXPECT_EQ(dcb.StopBits, 0);
    EXPECT_EQ(static_cast<unsigned char>(dcb.XonChar), 0x69);
    // The cast matters where char is signed: 0xF4 would then read as -12 and not equal the
    // expected value.
    EXPECT_EQ(static_cast<unsigned char>(dcb.EvtChar), 0xF4);
    // DTR control is a field of two bits, so the mask is 3 shifted into place. Zero means the line
    // is disabled, as set by SetControlDTR(0). RTS is checked the same way.
    EXPECT_EQ(dcb.Flags & (3u << d2xx::dcb::fDtrControlShift), 0u);
    EXPECT_EQ(dcb.Flags & (3u << d2xx::dcb::fRtsControlShift), 0u);
    // Members the port does not own stay as the library had them.
    EXPECT_TRUE(dcb.Flags & d2xx::dcb::fBinary);
    EXPECT_TRUE(dcb.Flags & d2xx::dcb::fAbortOnError);
    EXPECT_EQ(dcb.EofChar, 0x1A);
    EXPECT_EQ(dcb.DCBlength, sizeof(d2xx::FTDCB));
}

TEST_F(BridgeLibraryTest, LatencyTimerIsForcedDownToOneMillisecond) {
    struct Case {
        unsigned before;
        bool readFails;
        unsigned after;
        bool set;
    };
    // The timer is set to 1 when it was read and is above 1. So 16 becomes 1 with one call, 1 and
    // 0 are left alone, and after a failed read the 16 stays, since the port does not know what it
    // would change.
    const Case cases[] = {
        {16, false, 1, true}, {1, false, 1, false}, {0, false, 0, false}, {16, true, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The old port must be gone before the reset makes the library forget the device it holds
        // open.
        port.reset();
        fake.reset();
        fake.addDevice("FTA1", "ZQD640 USB", scanner.SlavePath().toLocal8Bit().constData(),
                       c.before);
        fake.failLatencyRead(c.readFails);
        port = std::make_unique<TComPort>("ZQD640", monitor.get(), nullptr, ZQD_FAKE_FTD2XX);
        port->SetPort("FTA1");
        port->Open();
        ASSERT_TRUE(port->Connected());
        EXPECT_EQ(fake.latency("FTA1"), c.after);
        EXPECT_EQ(callsNamed("FT_SetLatencyTimer").size(), c.set ? 1 : 0);
    }
}

TEST_F(BridgeLibraryTest, OneExchangeThroughTheLibrary) {
    port->SetPort("FTA1");
    port->Open();
    ASSERT_TRUE(port->Connected());
    TReplyWaiter waiter;
    // Connected before Start(), so that a quick completion is not missed.
    QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
    waiter.Start(port.get(), 1000, "041000EC");
    // Longer than the exchange's own limit of 1000 ms, so an exchange that times out still
    // completes and fails on its reply below, not here.
    ASSERT_TRUE(spy.wait(5000));
    const auto r = spy.takeFirst().at(0).value<TExchangeResult>();
    EXPECT_EQ(r.reply, "0650004B005F");
    EXPECT_FALSE(r.writeFailed);
    // The first purge aborts pending transfers in both directions (1 + 2), the second clears both
    // buffers (4 + 8).
    EXPECT_EQ(callsNamed("FT_W32_PurgeComm"),
              (QStringList{"FT_W32_PurgeComm 0x3", "FT_W32_PurgeComm 0xC"}));
    EXPECT_TRUE(callsNamed("FT_W32_ReadFile 1 overlapped").isEmpty());
    // Guards the line above, which would also pass if no read had been logged or the log had
    // another form. Together they show one-byte reads without the overlapped mark.
    EXPECT_FALSE(callsNamed("FT_W32_ReadFile 1").isEmpty());
}

// The bridge's input is purged before every request, its whole line only
// when something of the last exchange may be left on it; a byte that came
// by itself in between is not taken for the reply.
TEST_F(BridgeLibraryTest, ABridgesWholeLineIsPurgedOnlyWhenSomethingMayBeLeftOnIt) {
    port->SetPort("FTA1");
    port->Open();
    ASSERT_TRUE(port->Connected());
    TReplyWaiter waiter;
    // Gives the reply of one exchange, or an empty string if it did not complete, so a failure
    // shows in the caller's comparison.
    const auto exchange = [&waiter, this] {
        QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
        waiter.Start(port.get(), 1000, "041000EC");
        EXPECT_TRUE(spy.wait(5000));
        return spy.isEmpty() ? QString() : spy.takeFirst().at(0).value<TExchangeResult>().reply;
    };
    EXPECT_EQ(exchange(), "0650004B005F");
    // The first exchange on a fresh connection purges the whole line. These entries are the base
    // that the later checks add to.
    const QStringList first = callsNamed("FT_W32_PurgeComm");
    EXPECT_EQ(exchange(), "0650004B005F");
    // After an exchange that got its reply, one call with 0x8 is added, which clears the input
    // buffer alone.
    EXPECT_EQ(callsNamed("FT_W32_PurgeComm"), first + QStringList{"FT_W32_PurgeComm 0x8"});
    scanner.SendRaw(sim::Bytes({0x01}));
    // The byte has to be out before the next request starts. Sent later, it could land in the
    // middle of the reply and not ahead of the purge.
    ASSERT_TRUE(scanner.WaitForSent(5000));
    EXPECT_EQ(exchange(), "0650004B005F") << "the stray byte is not the reply";
    EXPECT_EQ(callsNamed("FT_W32_PurgeComm"),
              (first + QStringList{"FT_W32_PurgeComm 0x8", "FT_W32_PurgeComm 0x8"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(BridgeLibraryTest, WorkerWaitsAtMostThreeTimesForTheOutputToDrain) {
    port->SetPort("FTA1");
    port->Open();
    ASSERT_TRUE(port->Connected());
    struct Case {
        int pending;
        int queries;
    };
    // Asked once when nothing is left; with bytes that never go, asked
    // before each of the three waits and every millisecond of each of
    // them, and then given up on.
    const Case cases[] = {{-1, 1}, {0, 1}, {100, 3 + 3 * 50}};
    // With 100 bytes pending the count is 3 + 3 * 50 = 153: one query before each of three waits,
    // and fifty within each, a millisecond apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        fake.setPendingOutput("FTA1", c.pending);
        // The log also holds the queries of opening and of earlier cases, so the check below uses
        // the difference.
        const int before = callsNamed("FT_W32_ClearCommError").size();
        TReplyWaiter waiter;
        QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
        waiter.Start(port.get(), 1000, "041000EC");
        ASSERT_TRUE(spy.wait(5000));
        // The reply arrives even when the output count does not go down: giving up on the wait
        // does not fail the exchange.
        EXPECT_EQ(spy.takeFirst().at(0).value<TExchangeResult>().reply, "0650004B005F");
        EXPECT_EQ(callsNamed("FT_W32_ClearCommError").size() - before, c.queries);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// The library's read blocks inside the library; a stop (an unplug, a
// disconnect, the program's end) must not wait for the exchange's own
// time-out.
TEST_F(BridgeLibraryTest, AStopEndsAReadThroughTheLibraryAtOnce) {
    port->SetPort("FTA1");
    port->Open();
    ASSERT_TRUE(port->Connected());
    // 0x10 is the second byte of the request sent below. The scanner takes the request but does
    // not answer, which leaves the worker in its read.
    scanner.AddFault({sim::FaultKind::NoReply, 0x10});
    TReplyWaiter waiter;
    QSignalSpy spy(&waiter, &TReplyWaiter::Completed);
    // 600000 ms is ten minutes, far beyond the five seconds waited below, so a completion in that
    // time must come from the stop.
    waiter.Start(port.get(), 600000, "041000EC");
    // Makes sure that the request has gone out. A stop before that would end the exchange at an
    // earlier step and not test the read.
    ASSERT_TRUE(scanner.WaitForReceived(1, 5000));
    waiter.StopCurrent();
    ASSERT_TRUE(spy.wait(5000)) << "the read waits for its ten minutes";
    const auto r = spy.takeFirst().at(0).value<TExchangeResult>();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.reply, QString());
    EXPECT_TRUE(port->Connected());
    // The connection goes on: the next exchange gets its reply.
    waiter.Start(port.get(), 1000, "041000EC");
    // This reply also shows that the fault applied to one request and that the stop does not carry
    // over to the next exchange.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).value<TExchangeResult>().reply, "0650004B005F");
}

TEST_F(BridgeLibraryTest, ErrorFiveClosesTheBridgeAndSticks) {
    port->SetPort("FTA1");
    port->Open();
    // Keeps the read short should the planned failure not occur, since nothing is sent that would
    // bring a reply.
    port->Timeouts().SetReadTotalConstant(50);
    fake.failNext("FT_W32_ReadFile", 5);
    char buf[4];
    EXPECT_EQ(port->Read(buf, 4), 0);
    // The code is kept after the port has closed. The other errors, tested below, leave it at 0
    // and the port open.
    EXPECT_EQ(port->ErrorCode(), 5u);
    EXPECT_FALSE(port->Connected());
    EXPECT_FALSE(port->HandleValid());
    // Fatal, because first() must not be called on an empty list. One failure gives one report,
    // even though it also closes the handle.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QString::fromUtf8("FT_W32_ReadFile /TComPort::ReadAsync/\r\n"
                                                "Błąd systemowy: FT_INSUFFICIENT_RESOURCES"));
    EXPECT_EQ(callsNamed("FT_W32_CloseHandle").size(), 1);
    // Later transfers start nothing.
    const int before = fake.calls().size();
    // With the code still set, both transfers return 0 before they reach the library, so the log
    // does not grow.
    EXPECT_EQ(port->Write(buf, 4), 0);
    EXPECT_EQ(port->Read(buf, 4), 0);
    EXPECT_EQ(fake.calls().size(), before);
}

TEST_F(BridgeLibraryTest, OtherBridgeErrorsAreNamedAndLeaveThePortOpen) {
    port->SetPort("FTA1");
    port->Open();
    struct Case {
        const char* function;
        unsigned code;
        std::function<void()> call;
        QString text;
    };
    char buf[4] = {};
    // Each row pairs a library function with a port call that leads to it, and with the report
    // expected: library function, port method, then the error's name. The calls are stored as
    // lambdas because they must run after the failure has been set up.
    const Case cases[] = {
        {"FT_W32_WriteFile", 4, [&] { port->Write(buf, 4); },
         QString::fromUtf8(
             "FT_W32_WriteFile /TComPort::WriteAsync/\r\nBłąd systemowy: FT_IO_ERROR")},
        {"FT_W32_PurgeComm", 17, [&] { port->ClearBuffer(true, false); },
         QString::fromUtf8(
             "FT_W32_PurgeComm /TComPort::ClearBuffer/\r\nBłąd systemowy: FT_OTHER_ERROR")},
        {"FT_W32_SetCommState", 7, [&] { port->SetBaudRate(123); },
         QString::fromUtf8(
             "FT_W32_SetCommState /TComPort::ApplyDCB/\r\nBłąd systemowy: FT_INVALID_BAUD_RATE")},
        {"FT_W32_SetCommTimeouts", 1, [&] { port->Timeouts().SetReadTotalConstant(77); },
         QString::fromUtf8("FT_W32_SetCommTimeouts /TComPort::ApplyTimeouts/\r\nBłąd systemowy: "
                           "FT_INVALID_HANDLE")},
        {"FT_W32_ClearCommError", 4, [&] { EXPECT_EQ(port->OutputCount(), 0); },
         QString::fromUtf8(
             "FT_W32_ClearCommError /TComPort::OutputCount/\r\nBłąd systemowy: FT_IO_ERROR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Otherwise the report of the previous row would still be in the list and the comparison
        // for one text would fail.
        errors.clear();
        fake.failNext(c.function, c.code);
        c.call();
        EXPECT_EQ(errors, QStringList{c.text});
        // Zero means that the error does not stick: the port stays usable, and the next row works
        // on the same connection.
        EXPECT_EQ(port->ErrorCode(), 0u);
        EXPECT_TRUE(port->Connected());
    }
}

TEST_F(BridgeLibraryTest, AFailedOpenIsReportedWithoutEvents) {
    // Makes the opening itself fail. The text after the colon is left out of the comparison below,
    // which checks the function, the method and the port name.
    fake.failNext("FT_W32_CreateFile", 0);
    port->SetPort("FTA1");
    port->Open();
    EXPECT_FALSE(port->Connected());
    // The after-open callback must not run for a port that did not open; the failure is told
    // through the error callback alone.
    EXPECT_TRUE(events.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QString::fromUtf8(
        "FT_W32_CreateFile /TComPort::CreateHandle(\"FTA1\")/\r\nBłąd systemowy: ")))
        << errors.first().toStdString();
}

TEST_F(BridgeLibraryTest, ALibraryWithoutEveryEntryPointIsNeverCalled) {
    // A second library file with its own controls and its own log. The device is registered in it
    // as well, so a missing device cannot be the reason for the failed opening.
    FakeControls partial(ZQD_FAKE_FTD2XX_PARTIAL);
    // The controls must work, or the empty log checked below would prove nothing.
    ASSERT_TRUE(partial.ok());
    partial.reset();
    partial.addDevice("FTA1", "ZQD640 USB", scanner.SlavePath().toLocal8Bit().constData(), 16);
    TComPort other("ZQD640", monitor.get(), nullptr, ZQD_FAKE_FTD2XX_PARTIAL);
    QStringList otherErrors;
    other.SetOnError([&](TComPort*, const QString& t) { otherErrors << t; });
    other.SetPort("FTA1");
    other.Open();
    EXPECT_FALSE(other.Connected());
    // Not even the functions that the library does have are called. The error still names
    // FT_W32_CreateFile, the step at which opening gave up.
    EXPECT_TRUE(partial.calls().isEmpty());
    ASSERT_EQ(otherErrors.size(), 1);
    EXPECT_TRUE(
        otherErrors.first().startsWith("FT_W32_CreateFile /TComPort::CreateHandle(\"FTA1\")/"));
    // TearDown() resets the fixture's library, not this one, so its device is removed here.
    partial.reset();
}
