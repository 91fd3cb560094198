/*
 * Builds a port list from a fake sysfs tree, checks its order, names, lifetime and ownership, then
 * builds menu items on that list and follows clicks through to the stored settings. The tree is
 * filled first, the list is enumerated from it, and the menu is built last, because the menu takes
 * its items from an enumerated list. The menu tests share the stored communication settings, so
 * they write a known value before they read one back. A few tests use no fixture: they check the
 * port-name helpers, or compare the device library with sysfs on the machine that runs them.
 */
#include "link/Comportlist.h"
#include "core/Rejestr.h"
#include "link/Comportmenu.h"
#include "platform/Loaddll.h"
#include "platform/SysfsDevices.h"
#include "support/FakeDeviceTree.h"
#include "support/LoadDllsGuard.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Keeps the list's own order, so comparing the result with a literal checks the sorting as well as
// the content.
QStringList ports(const ComPortList& list) {
    QStringList out;
    for (int i = 0; i < list.ComPortCount(); ++i)
        out << list.ComPortItem(i)->Port;
    return out;
}

// A machine with a bridge, a modem, two working and one absent UART and the
// usual virtual terminals.
class PortListTest : public ::testing::Test {
protected:
    // The ports go in out of number order, so a sorted result cannot come from the order of
    // insertion. ttyS1 gets 0 where the working UARTs get 4, which makes it the absent one.
    // ttyUSB3 has no texts, to exercise the fallback name.
    void SetUp() override {
        ASSERT_TRUE(tree.ok());
        tree.AddPlatformSerial("ttyS10", 4);
        tree.AddUsbSerial("ttyUSB0", "ZQD640 USB", "TARNELL", "ZQD640-0001");
        tree.AddPlatformSerial("ttyS1", 0);
        tree.AddAcm("ttyACM1", "Modem", "Maker");
        tree.AddPlatformSerial("ttyS0", 4);
        tree.AddUsbSerial("ttyUSB3", "", "");
        tree.AddVirtual("tty0");
        tree.AddVirtual("ptmx");
    }
    // Must stay declared before the list, whose initializer asks the tree for its directory.
    // Members are built in order of declaration.
    FakeDeviceTree tree;
    // The machine's ports as a list of their own.
    ComPortList list{std::make_shared<SysfsSerialPorts>(tree.ClassTtyDir())};
};

} // namespace

TEST_F(PortListTest, ListsPortsWithADeviceSortedByNumber) {
    // The argument is an extra port that sysfs does not show. It is sorted in by its number like
    // the rest: 0, 0, 1, 3, 7, 10. A plain text sort would put ttyS10 right after ttyS0. The
    // absent ttyS1 is left out.
    list.EnumComPorts("/dev/pts/7");
    EXPECT_EQ(ports(list),
              (QStringList{"ttyS0", "ttyUSB0", "ttyACM1", "ttyUSB3", "/dev/pts/7", "ttyS10"}));

    struct Expect {
        const char* port;
        const char* name;
        const char* details;
    };
    // Same order as the list, since the loop below pairs the two by index. A port with a
    // description is named "description (port)"; one without shows its device path.
    const Expect expected[] = {
        {"ttyS0", "/dev/ttyS0", ""},
        {"ttyUSB0", "ZQD640 USB (ttyUSB0)", "TARNELL"},
        {"ttyACM1", "Modem (ttyACM1)", "Maker"},
        {"ttyUSB3", "/dev/ttyUSB3", ""},
        {"/dev/pts/7", "/dev/pts/7", ""},
        {"ttyS10", "/dev/ttyS10", ""},
    };
    for (int i = 0; i < list.ComPortCount(); ++i) {
        EXPECT_EQ(list.ComPortItem(i)->Port, expected[i].port);
        EXPECT_EQ(list.ComPortItem(i)->Name, expected[i].name);
        EXPECT_EQ(list.ComPortItem(i)->Details, expected[i].details);
    }
    // One past the end and -1 both give null, so a caller may test the result instead of the
    // index.
    EXPECT_EQ(list.ComPortItem(list.ComPortCount()), nullptr);
    EXPECT_EQ(list.ComPortItem(-1), nullptr);
}

// Only the class directory's links are read to tell the virtual terminals
// apart: a machine holds thousands of them, and start-up must not open
// their directories one by one.
TEST_F(PortListTest, VirtualTerminalsAreToldApartByTheirLinksAlone) {
    for (int i = 0; i < 50; ++i)
        tree.AddVirtual(QString("pts%1").arg(i));
    QStringList names = sysfs::ttysWithDevice(tree.ClassTtyDir());
    // Sorted here because the directory's own order is of no interest to this test.
    names.sort();
    // ttyS1 is still present: this step tells ports with a device from virtual ones, and the
    // absent UART is dropped later, when the list is made.
    EXPECT_EQ(names, (QStringList{"ttyACM1", "ttyS0", "ttyS1", "ttyS10", "ttyUSB0", "ttyUSB3"}));
}

TEST_F(PortListTest, IsBuiltOnceAndFreed) {
    list.EnumComPorts();
    // Five here: six ports have a device, and the absent ttyS1 is not listed.
    const int count = list.ComPortCount();
    tree.AddPlatformSerial("ttyS2", 4);
    list.EnumComPorts("/dev/pts/9"); // the list does not follow later changes
    EXPECT_EQ(list.ComPortCount(), count);
    // Nor does a list made apart (as at the start, beside the window) replace it.
    const QList<TPortInfo> madeApart = ListComPortsFrom(*list.source(), "/dev/pts/9");
    // Seven: the five from before, ttyS2 added since, and the port passed as an argument.
    EXPECT_EQ(madeApart.size(), count + 2);
    EXPECT_EQ(list.ComPortCount(), count) << "making a list apart leaves the list alone";
    // A list that is already built ignores a ready-made one. It has to be freed first, as the next
    // lines do, and then takes over the seven entries.
    list.UseComPorts(madeApart);
    EXPECT_EQ(list.ComPortCount(), count);
    list.FreeComPorts();
    list.UseComPorts(madeApart);
    EXPECT_EQ(list.ComPortCount(), count + 2);
    EXPECT_TRUE(ports(list).contains("/dev/pts/9"));
    EXPECT_TRUE(ports(list).contains("ttyS2"));
    list.FreeComPorts();
    EXPECT_EQ(list.ComPortCount(), 0);
    // After freeing, index 0 is out of range like any other, and gives null.
    EXPECT_EQ(list.ComPortItem(0), nullptr);
}

// Each owner's list is its own: one machine's ports do not show in a list
// of another's, and freeing one leaves the other whole.
TEST_F(PortListTest, EachListIsItsOwnersAlone) {
    FakeDeviceTree other;
    ASSERT_TRUE(other.ok());
    other.AddUsbSerial("ttyUSB7", "Other", "Maker", "0007");
    ComPortList otherList(std::make_shared<SysfsSerialPorts>(other.ClassTtyDir()));

    list.EnumComPorts();
    otherList.EnumComPorts("/dev/pts/3");
    EXPECT_EQ(ports(otherList), (QStringList{"/dev/pts/3", "ttyUSB7"}));
    EXPECT_FALSE(ports(list).contains("ttyUSB7"));
    EXPECT_FALSE(ports(list).contains("/dev/pts/3"));

    // Taken before the other list is freed, so the last check compares whole contents and not just
    // a count.
    const QStringList before = ports(list);
    otherList.FreeComPorts();
    EXPECT_EQ(otherList.ComPortCount(), 0);
    EXPECT_EQ(ports(list), before);
}

TEST_F(PortListTest, CommandLinePortIsNotListedTwice) {
    // The extra port is given by its path, while sysfs lists it by its bare name. Both mean the
    // same device, so the listed entry stays and no second one is added.
    list.EnumComPorts("/dev/ttyUSB0");
    EXPECT_EQ(ports(list).count("ttyUSB0"), 1);
    EXPECT_FALSE(ports(list).contains("/dev/ttyUSB0"));
}

TEST(PortList, NumberOrder) {
    struct Case {
        const char* port;
        int number;
    };
    // The number is the run of digits at the very end of the name. "tty12x" ends in a letter and
    // gives -1, as do names without digits; leading zeros do not count, so "ttyACM007" gives 7.
    const Case cases[] = {{"COM10", 10},  {"COM2", 2},       {"ttyUSB0", 0}, {"LPT", -1},
                          {"tty12x", -1}, {"/dev/pts/3", 3}, {"", -1},       {"ttyACM007", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ComPortNumber(c.port), c.number) << c.port;

    // As text, COM10 would come before COM2; by number the order is 1, 2, 10.
    QList<TPortInfo> list{{"COM10", "", ""}, {"COM2", "", ""}, {"COM1", "", ""}};
    std::sort(list.begin(), list.end(), [](const TPortInfo& a, const TPortInfo& b) {
        return ComPortNumberCompare(a, b) < 0;
    });
    EXPECT_EQ(list[0].Port, "COM1");
    EXPECT_EQ(list[1].Port, "COM2");
    EXPECT_EQ(list[2].Port, "COM10");
    // Both numbers are 0, yet the result is not 0: ties are settled by something other than the
    // number. Without that, their order after std::sort, which is not stable, would be open.
    EXPECT_LT(ComPortNumberCompare({"ttyS0", "", ""}, {"ttyUSB0", "", ""}), 0);
}

TEST(PortList, DevicePaths) {
    // A bare name gets "/dev/" in front, a full path is left as it is, and an empty name stays
    // empty instead of turning into "/dev/".
    EXPECT_EQ(ComPortDevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(ComPortDevicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(ComPortDevicePath(""), "");
}

TEST(PortList, UdevAndSysfsAgreeOnThisMachine) {
    // The udev source gives an empty list without the library, so the comparison would fail on a
    // machine that has ports.
    if (!LdCanNotifyDevices())
        GTEST_SKIP() << "no device library here";
    auto names = [](const QList<TPortInfo>& list) {
        QStringList out;
        for (const TPortInfo& p : list) {
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a lambda that
            // returns a value.
            EXPECT_FALSE(p.Name.isEmpty());
            out << p.Port;
        }
        out.sort();
        return out;
    };
    EXPECT_EQ(names(UdevSerialPorts().Ports()), names(SysfsSerialPorts().Ports()));
}

// The system's ports come from the device database where its library is
// bound, and from sysfs where it is not.
TEST(PortList, TheSystemsPortsFollowTheDeviceLibrary) {
    // Joins the three fields of a port, so a difference in name or details shows up too, not just
    // a missing port.
    const auto names = [](const QList<TPortInfo>& list) {
        QStringList out;
        for (const TPortInfo& p : list)
            out << p.Port + '|' + p.Name + '|' + p.Details;
        out.sort();
        return out;
    };
    if (LdCanNotifyDevices()) {
        EXPECT_EQ(names(SystemSerialPorts().Ports()), names(UdevSerialPorts().Ports()));
    }
    // A library name that cannot be found stands for a machine without the device library. The
    // guard is declared after the object it refers to, and so is destroyed before it.
    TLoadDLLs missing("libzqd640-no-such-library.so.1");
    LoadDllsGuard guard(missing);
    EXPECT_EQ(names(SystemSerialPorts().Ports()), names(SysfsSerialPorts().Ports()));
}

TEST(PortList, WithoutTheDeviceLibraryTheUdevListIsEmpty) {
    TLoadDLLs missing("libzqd640-no-such-library.so.1");
    LoadDllsGuard guard(missing);
    EXPECT_FALSE(LdCanNotifyDevices());
    // The udev source has no fallback of its own; turning to sysfs is the work of
    // SystemSerialPorts.
    EXPECT_TRUE(UdevSerialPorts().Ports().isEmpty());
}

namespace {

// Adds a menu laid out as the USB item, a separator and the port items, on top of the machine and
// list of the base fixture. The list is a base member and so outlives the menu built from it.
class PortMenuTest : public PortListTest {
protected:
    void SetUp() override {
        // Has to come first: it fills the tree that the enumeration on the next line reads.
        PortListTest::SetUp();
        list.EnumComPorts("/dev/pts/7");
        usb = new QAction("USB", &menu);
        usb->setCheckable(true);
        // Sharing one group with the port items makes USB and the ports exclude one another.
        group.addAction(usb);
        menu.addAction(usb);
        separator = menu.addSeparator();
        ASSERT_TRUE(
            BuildComPortMenuItems(list, &menu, &group, [this](QAction* a) { clicked << a; }));
    }
    // Searches by the port record behind an action, not by its text, which may be a description.
    // The USB item and the separator have no record and are passed over. Null when the port is not
    // in the menu.
    QAction* item(const QString& port) {
        for (QAction* a : menu.actions()) {
            if (const TPortInfo* r = ComPortMenuRecord(a); r && r->Port == port)
                return a;
        }
        return nullptr;
    }
    QAction* checked() const { return group.checkedAction(); }
    // Reads the settings, changes two fields and writes them back, so the others keep their
    // values.
    void store(const QString& name, int baud = 57600) {
        TComSettings s = ReadComSettings();
        s.Name = name;
        s.BaudRate = baud;
        WriteComSettings(s);
    }

    QMenu menu;
    QActionGroup group{nullptr};
    QAction* usb = nullptr;
    QAction* separator = nullptr;
    QList<QAction*> clicked;
};

} // namespace

TEST_F(PortMenuTest, OneRadioItemPerPortAfterUsb) {
    const QList<QAction*> actions = menu.actions();
    // The 2 stands for the USB item and the separator, so port i of the list is action 2 + i. With
    // six ports the menu holds eight actions.
    ASSERT_EQ(actions.size(), 2 + list.ComPortCount());
    EXPECT_EQ(actions[0], usb);
    for (int i = 0; i < list.ComPortCount(); ++i) {
        QAction* a = actions[2 + i];
        EXPECT_EQ(a->text(), list.ComPortItem(i)->Name);
        // Compares addresses: the item leads to the list's own entry and not to a copy of it.
        EXPECT_EQ(ComPortMenuRecord(a), list.ComPortItem(i));
        EXPECT_TRUE(a->isCheckable());
        EXPECT_EQ(a->actionGroup(), &group);
    }
    EXPECT_EQ(ComPortMenuRecord(usb), nullptr);
    item("ttyACM1")->trigger();
    EXPECT_EQ(clicked, QList<QAction*>{item("ttyACM1")});
}

TEST_F(PortMenuTest, StartUpRestoresTheStoredChoice) {
    struct Case {
        const char* stored;
        const char* comName;
        const char* checkedPort; // "USB" for the USB item, "" for none
    };
    const Case cases[] = {
        {"USB", "USB", "USB"},
        {"ttyACM1", "/dev/ttyACM1", "ttyACM1"},
        {"TTYacm1", "/dev/ttyACM1", "ttyACM1"}, // matched regardless of case
        {"/dev/pts/7", "/dev/pts/7", "/dev/pts/7"},
        {"ttyS7", "", ""}, // no longer there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Clears the choice of the previous case, which could otherwise pass for this one's.
        // Unlike a click, setChecked(false) also unchecks the current action of an exclusive
        // group.
        for (QAction* a : menu.actions())
            a->setChecked(false);
        // 19200 differs from the default of store(), so finding it in the choice shows that the
        // settings were read back.
        store(c.stored, 19200);
        // A null sender means start-up: the choice comes from the stored name, not from an action.
        const TComPortChoice choice = ComPortMenuClick(nullptr, usb, &menu);
        // Holds for the vanished ttyS7 as well. The choice then has an empty comName and no item
        // is checked, but the stored settings are still passed on.
        EXPECT_TRUE(choice.made);
        EXPECT_EQ(choice.comName, c.comName);
        // The settings keep the spelling that was stored, "TTYacm1", while comName follows the
        // port in the list.
        EXPECT_EQ(choice.settings.Name, c.stored);
        EXPECT_EQ(choice.settings.BaudRate, 19200);
        const QString want = c.checkedPort;
        EXPECT_EQ(checked(), want.isEmpty() ? nullptr : (want == "USB" ? usb : item(want)));
        EXPECT_EQ(ReadComSettings().Name, c.stored); // restoring writes nothing
    }
}

TEST_F(PortMenuTest, ClickStoresTheChoiceAndKeepsTheOtherValues) {
    store("USB", 19200);
    TComPortChoice choice = ComPortMenuClick(item("ttyUSB0"), usb, &menu);
    EXPECT_TRUE(choice.made);
    // The choice carries the device path to open, whereas the store keeps the bare port name. For
    // /dev/pts/7 the two are the same.
    EXPECT_EQ(choice.comName, "/dev/ttyUSB0");
    EXPECT_EQ(checked(), item("ttyUSB0"));
    EXPECT_EQ(ReadComSettings().Name, "ttyUSB0");
    EXPECT_EQ(ReadComSettings().BaudRate, 19200);
    EXPECT_EQ(choice.settings.BaudRate, 19200);

    choice = ComPortMenuClick(usb, usb, &menu);
    EXPECT_EQ(choice.comName, "USB");
    EXPECT_EQ(checked(), usb);
    EXPECT_EQ(ReadComSettings().Name, "USB");

    choice = ComPortMenuClick(item("/dev/pts/7"), usb, &menu);
    EXPECT_EQ(choice.comName, "/dev/pts/7");
    EXPECT_EQ(ReadComSettings().Name, "/dev/pts/7");

    // Anything else chooses nothing.
    choice = ComPortMenuClick(separator, usb, &menu);
    // The separator is an action, but it is neither the USB item nor one with a port record. The
    // menu, tried next, is not an action at all.
    EXPECT_FALSE(choice.made);
    choice = ComPortMenuClick(&menu, usb, &menu);
    EXPECT_FALSE(choice.made);
    EXPECT_EQ(ReadComSettings().Name, "/dev/pts/7");
}

TEST_F(PortMenuTest, RemovingTakesOutOnlyThePortItems) {
    QPointer<QAction> one = item("ttyS0");
    RemoveComPortItems(&menu);
    EXPECT_EQ(menu.actions(), (QList<QAction*>{usb, separator}));
    // The pointer clears itself when its object is destroyed, so this shows that the item was
    // deleted and not just taken off the menu.
    EXPECT_TRUE(one.isNull());
    EXPECT_EQ(group.actions(), QList<QAction*>{usb});
}

TEST(PortMenu, NothingToAddWithoutPorts) {
    const ComPortList notListed;
    QMenu menu;
    // The list was not enumerated and has no ports. False tells the caller that nothing was added;
    // the null group and callback do not matter, as there is no item to give them to.
    EXPECT_FALSE(BuildComPortMenuItems(notListed, &menu, nullptr, nullptr));
    EXPECT_TRUE(menu.actions().isEmpty());
}
