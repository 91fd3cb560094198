/*
 * Runs the USB bridge monitor against a fake device source whose bridge list the test edits. A
 * change reaches the monitor either by a direct Rescan or by a notification on the source's
 * descriptor, served by the event loop; the reports come back through callbacks that are recorded
 * as strings and compared. The monitor owns its source, so tests keep a raw pointer to go on
 * editing it. The last group puts a monitor between a simulated scanner and a TComPort, so that a
 * bridge's serial number or description can serve as the port name.
 */
#include "link/Tusbportmonitor.h"
#include "link/Tcomport.h"
#include "link/Udevbridges.h"
#include "platform/Loaddll.h"
#include "support/LoadDllsGuard.h"
#include "support/QtPrinters.h"
#include "support/Simulator.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Field = TUSBPortMonitor::Field;

// The bridges "plugged in", and a descriptor that says when that changed.
class FakeUsbSource : public UsbDeviceSource {
public:
    // What the next Bridges() call returns. Editing it tells the monitor nothing by itself: a test
    // follows it with Rescan() or notify().
    QList<UsbBridgeInfo> present;
    int drained = 0;
    int scans = 0;
    QList<UsbBridgeInfo> Bridges() override {
        ++scans;
        return present;
    }
    int NotifierFd() const override { return m_event.fd(); }
    // Resets the event that notify() sets, so one notification does not keep the descriptor
    // signalled. The counter lets a test see that the monitor drained it.
    void DrainNotifications() override {
        ++drained;
        m_event.reset();
    }
    void notify() { m_event.set(); }

private:
    PollEvent m_event;
};

// Leaving out tty gives a bridge that has no tty node.
UsbBridgeInfo bridge(const QString& path, const QString& description, const QString& serial,
                     const QString& tty = QString()) {
    return UsbBridgeInfo{path, description, serial, tty};
}

// Writes an arrival as "+path|description|serial" and a removal with "-", so order and content
// compare in one step. The callbacks capture this: the recorder must be alive whenever the monitor
// reports. Where it is declared after the monitor it is destroyed first, which holds because
// freeing a monitor reports nothing.
struct Recorder {
    QStringList events;
    void attach(TUSBPortMonitor& m) {
        m.SetOnArrival([this](const QString& p, const QString& d, const QString& s) {
            events << "+" + p + "|" + d + "|" + s;
        });
        m.SetOnRemoval([this](const QString& p, const QString& d, const QString& s) {
            events << "-" + p + "|" + d + "|" + s;
        });
    }
};

} // namespace

// The monitor keeps its list from step to step, so a step's events are the difference from the
// step before it, and the order of the steps matters.
TEST(TUSBPortMonitor, RescanReportsEachChangeOnce) {
    auto owned = std::make_unique<FakeUsbSource>();
    FakeUsbSource* source = owned.get();
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1")};
    Recorder r;
    TUSBPortMonitor monitor("ZQD640", std::move(owned));
    r.attach(monitor); // set after construction: the first scan is not reported
    EXPECT_TRUE(monitor.FTDIAvailable());
    ASSERT_EQ(monitor.Count(), 1);

    struct Step {
        const char* what;
        QList<UsbBridgeInfo> present;
        QStringList events;
        int count;
    };
    // The filter has to match the start of the description, in the same case. With "ZQD640", both
    // "ZQD640 USB" and "ZQD640-B" are listed, while "USB ZQD640", "zqd640 lower" and an empty
    // description are not, so the count stays at 1 in that step.
    const Step steps[] = {
        {"nothing changed", {bridge("/usb/1-1", "ZQD640 USB", "A1")}, {}, 1},
        {"a second bridge",
         {bridge("/usb/1-1", "ZQD640 USB", "A1"), bridge("/usb/1-2", "ZQD640-B", "B2")},
         {"+/usb/1-2|ZQD640-B|B2"},
         2},
        {"the same again",
         {bridge("/usb/1-1", "ZQD640 USB", "A1"), bridge("/usb/1-2", "ZQD640-B", "B2")},
         {},
         2},
        {"the first one unplugged",
         {bridge("/usb/1-2", "ZQD640-B", "B2")},
         {"-/usb/1-1|ZQD640 USB|A1"},
         1},
        {"other devices are not listed",
         {bridge("/usb/1-2", "ZQD640-B", "B2"), bridge("/usb/1-3", "USB ZQD640", "C"),
          bridge("/usb/1-4", "zqd640 lower", "D"), bridge("/usb/1-5", "", "E"),
          bridge("/usb/1-6", "FT232R USB UART", "F")},
         {},
         1},
        {"all gone", {}, {"-/usb/1-2|ZQD640-B|B2"}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        r.events.clear();
        source->present = s.present;
        monitor.Rescan();
        EXPECT_EQ(r.events, s.events);
        EXPECT_EQ(monitor.Count(), s.count);
    }
}

TEST(TUSBPortMonitor, FieldsOfAnEntry) {
    auto source = std::make_unique<FakeUsbSource>();
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1", "/dev/ttyUSB0"),
                       bridge("/usb/1-2", "ZQD640 USB", "B2")};
    TUSBPortMonitor monitor("ZQD640", std::move(source));
    EXPECT_EQ(monitor.GetItemField(0, Field::Path), "/usb/1-1");
    EXPECT_EQ(monitor.GetItemField(0, Field::Description), "ZQD640 USB");
    EXPECT_EQ(monitor.GetItemField(0, Field::Serial), "A1");
    EXPECT_EQ(monitor.GetItemField(0, Field::TtyNode), "/dev/ttyUSB0");
    EXPECT_EQ(monitor.GetItemField(1, Field::TtyNode), "");
    // Field values 0 and 5 read as an empty string, and so do the indexes 2 and -1 on a list of
    // two: a bad request gives no error.
    EXPECT_EQ(monitor.GetItemField(0, static_cast<Field>(0)), "");
    EXPECT_EQ(monitor.GetItemField(0, static_cast<Field>(5)), "");
    EXPECT_EQ(monitor.GetItemField(2, Field::Path), "");
    EXPECT_EQ(monitor.GetItemField(-1, Field::Path), "");
}

// The path is what identifies a bridge here. The same path with a new tty node updates the entry
// silently, so a node created after the plug-in is not reported as a second arrival.
TEST(TUSBPortMonitor, TtyNodeThatAppearsLaterIsTakenWithoutANewArrival) {
    auto owned = std::make_unique<FakeUsbSource>();
    FakeUsbSource* source = owned.get();
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1")};
    TUSBPortMonitor monitor("ZQD640", std::move(owned));
    Recorder r;
    r.attach(monitor);
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1", "/dev/ttyUSB0")};
    monitor.Rescan();
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(monitor.GetItemField(0, Field::TtyNode), "/dev/ttyUSB0");
}

TEST(TUSBPortMonitor, PlugAndUnplugArriveThroughTheEventLoop) {
    auto owned = std::make_unique<FakeUsbSource>();
    FakeUsbSource* source = owned.get();
    TUSBPortMonitor monitor("ZQD640", std::move(owned));
    Recorder r;
    r.attach(monitor);
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1", "/dev/ttyUSB0")};
    source->notify();
    // Rescan is not called: the notification alone has to bring the change. The loop gives up
    // after 50 rounds of at most 20 ms each, about a second, so a lost notification fails the test
    // instead of hanging it.
    for (int i = 0; i < 50 && r.events.isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(r.events, QStringList{"+/usb/1-1|ZQD640 USB|A1"});
    // At least one, because the number of times the monitor drains for one notification is not
    // fixed.
    EXPECT_GE(source->drained, 1);

    r.events.clear();
    source->present.clear();
    source->notify();
    for (int i = 0; i < 50 && r.events.isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(r.events, QStringList{"-/usb/1-1|ZQD640 USB|A1"});
}

// At the start the bridges are scanned while the window is built; a bridge
// plugged in after that scan, before the monitor listens, still arrives.
TEST(TUSBPortMonitor, AScanMadeAheadIsTheFirstScanAndLaterChangesStillArrive) {
    auto owned = std::make_unique<FakeUsbSource>();
    FakeUsbSource* source = owned.get();
    // The list handed over holds one bridge while the source already holds two. The difference is
    // the plug-in that the pending notification must bring out.
    const QList<UsbBridgeInfo> scannedAhead = {bridge("/usb/1-1", "ZQD640 USB", "A1")};
    source->present = scannedAhead;
    source->present.append(bridge("/usb/1-2", "ZQD640-B", "B2", "/dev/ttyUSB1"));
    source->notify(); // the plug-in after the scan, not yet read

    TUSBPortMonitor monitor("ZQD640", std::move(owned), scannedAhead);
    Recorder r;
    r.attach(monitor);
    EXPECT_EQ(source->scans, 0) << "the scan made ahead is not made again";
    EXPECT_TRUE(monitor.FTDIAvailable());
    ASSERT_EQ(monitor.Count(), 1);
    EXPECT_EQ(monitor.GetItemField(0, Field::Serial), "A1");

    for (int i = 0; i < 50 && r.events.isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A1 belongs to the scan made ahead and is the starting point, so B2 alone is reported.
    EXPECT_EQ(r.events, QStringList{"+/usb/1-2|ZQD640-B|B2"});
    ASSERT_EQ(monitor.Count(), 2);
    EXPECT_EQ(monitor.GetItemField(1, Field::TtyNode), "/dev/ttyUSB1");

    // Without a source nothing is listed, whatever was scanned.
    TUSBPortMonitor none("ZQD640", nullptr, scannedAhead);
    EXPECT_FALSE(none.FTDIAvailable());
    EXPECT_EQ(none.Count(), 0);
}

TEST(TUSBPortMonitor, FreeingTheMonitorReportsNothing) {
    auto source = std::make_unique<FakeUsbSource>();
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1")};
    // Declared outside the block so that it outlives the monitor and could still record a removal
    // sent from its destructor.
    Recorder r;
    {
        TUSBPortMonitor monitor("ZQD640", std::move(source));
        r.attach(monitor);
        ASSERT_EQ(monitor.Count(), 1);
    }
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(TUSBPortMonitor, InactiveWithoutASourceOrAFilter) {
    TUSBPortMonitor none("ZQD640", nullptr);
    EXPECT_FALSE(none.FTDIAvailable());
    EXPECT_EQ(none.Count(), 0);
    none.Rescan();
    EXPECT_EQ(none.Count(), 0);

    // An empty filter is a prefix of any description. The monitor goes inactive instead of listing
    // everything, even with a bridge present.
    auto source = std::make_unique<FakeUsbSource>();
    source->present = {bridge("/usb/1-1", "ZQD640 USB", "A1")};
    TUSBPortMonitor unfiltered("", std::move(source));
    EXPECT_FALSE(unfiltered.FTDIAvailable());
    EXPECT_EQ(unfiltered.Count(), 0);
}

TEST(TUSBPortMonitor, WithoutTheDeviceLibraryThereIsNoSource) {
    TLoadDLLs missing("libzqd640-no-such-library.so.1");
    // CreateUsbDeviceSource() takes no argument, so the missing library reaches it through this
    // guard. Declared after the loader, the guard is destroyed before it.
    LoadDllsGuard guard(missing);
    EXPECT_EQ(CreateUsbDeviceSource(), nullptr);
    TUSBPortMonitor monitor("ZQD640", CreateUsbDeviceSource());
    EXPECT_FALSE(monitor.FTDIAvailable());
}

TEST(TUSBPortMonitor, UdevSourceOnThisMachine) {
    if (!LdCanNotifyDevices())
        GTEST_SKIP() << "no device library here";
    auto source = CreateUsbDeviceSource();
    ASSERT_NE(source, nullptr);
    // May run zero times: a machine with no bridges passes too.
    for (const UsbBridgeInfo& b : source->Bridges())
        EXPECT_TRUE(b.path.startsWith("/sys/")) << b.path.toStdString();
    source->DrainNotifications(); // nothing waiting: returns at once
    TUSBPortMonitor monitor("ZQD640", std::move(source));
    EXPECT_TRUE(monitor.FTDIAvailable());
}

namespace {

// A port whose name is a bridge's serial number or description opens the
// bridge's tty node: here the simulated scanner's pseudo-terminal.
class PortOnMonitoredBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scanner.Start());
        // Set after Start() because the pseudo-terminal's path is needed. The three entries are a
        // node that is not there, the live scanner, and a bridge without a node.
        source->present = {bridge("/usb/1-1", "ZQD640 USB", "FT0001", "/dev/zqd-not-this-one"),
                           bridge("/usb/1-2", "ZQD640 Two", "ZQD640-0002", scanner.SlavePath()),
                           bridge("/usb/1-3", "ZQD640 USB", "FT0003")};
        // The monitor was built with the fixture's members, while the source was still empty, so
        // it has to scan again.
        monitor->Rescan();
        port.SetOnError([this](TComPort*, const QString& t) { errors << t; });
    }

    sim::Simulator scanner;
    FakeUsbSource* source = new FakeUsbSource; // the monitor's
    std::unique_ptr<TUSBPortMonitor> monitor =
        std::make_unique<TUSBPortMonitor>("ZQD640", std::unique_ptr<UsbDeviceSource>(source));
    QStringList errors;
    // Holds a plain pointer to the monitor. As the last member it is destroyed first, before the
    // monitor goes.
    TComPort port{"ZQD640", monitor.get()};
};

} // namespace

TEST_F(PortOnMonitoredBridge, SerialNumberOpensTheBridgesTty) {
    port.SetPort("ZQD640-0002");
    port.Open();
    ASSERT_TRUE(port.Connected()) << errors.join("|").toStdString();
    EXPECT_FALSE(port.FTDI());
    // The first byte, 04, equals the length in bytes, and the last makes the sum 04+10+00+EC = 100
    // hex, zero in the low byte.
    const QByteArray stat = QByteArray::fromHex("041000EC");
    port.Timeouts().SetReadTotalConstant(2000);
    EXPECT_EQ(port.Write(stat.constData(), 4), 4);
    char reply[6];
    EXPECT_EQ(port.Read(reply, 6), 6);
}

TEST_F(PortOnMonitoredBridge, DescriptionOpensTheBridgesTty) {
    port.SetPort("ZQD640 Two");
    port.Open();
    EXPECT_TRUE(port.Connected()) << errors.join("|").toStdString();
}

TEST_F(PortOnMonitoredBridge, FirstMatchingEntryDecides) {
    // The first entry's description equals the name: its (missing) node is
    // tried, not the third entry's.
    port.SetPort("ZQD640 USB");
    port.Open();
    EXPECT_FALSE(port.Connected());
    ASSERT_EQ(errors.size(), 1);
    // The text begins with "open", so the tty node was tried and not the vendor library, whose
    // failure begins with "FT_W32_CreateFile".
    EXPECT_TRUE(errors.first().startsWith("open /TComPort::CreateHandle(\"ZQD640 USB\")/"))
        << errors.first().toStdString();
}

TEST_F(PortOnMonitoredBridge, BridgeWithoutTtyNeedsTheVendorLibrary) {
    // Hides the fixture's port: this one is given a vendor library path that cannot be loaded, so
    // the test gives the same result on a machine where the real library is installed.
    TComPort port{"ZQD640", monitor.get(), nullptr, "/nonexistent/libzqd640-no-vendor-library.so"};
    port.SetOnError([this](TComPort*, const QString& t) { errors << t; });
    port.SetPort("FT0003");
    port.Open();
    EXPECT_FALSE(port.Connected());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QString::fromUtf8(
        "FT_W32_CreateFile /TComPort::CreateHandle(\"FT0003\")/\r\nBłąd systemowy: ")))
        << errors.first().toStdString();
}
