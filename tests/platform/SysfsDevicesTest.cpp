/*
 * Builds small directory trees in a temporary directory and checks how the sysfs helpers climb
 * from a device to its USB parent, resolve links and read attribute files. The fixture makes ten
 * nested directories afresh for each test, and an empty idVendor file turns a level into a USB
 * device. Expected paths start from the same canonical base as the directories, so results can be
 * compared as exact text.
 */
#include "platform/SysfsDevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A chain of device directories l0/l1/.../l9, as a USB device's interface
// and tty lie below the device and its hubs.
class UsbDeviceAboveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(level(9)));
    }
    // The base is made canonical because the system's temporary directory may itself lie behind a
    // link, and a resolved result would then differ in text. level(2) gives the base plus
    // /l0/l1/l2.
    QString level(int n) const {
        QString path = QDir(dir.path()).canonicalPath();
        for (int i = 0; i <= n; ++i)
            path += QStringLiteral("/l%1").arg(i);
        return path;
    }
    void markUsb(int n) {
        QFile file(level(n) + QStringLiteral("/idVendor"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(UsbDeviceAboveTest, FindsTheNearestUsbDeviceWithinEightLevels) {
    struct Case {
        int usbLevel;    // -1: none
        int expectLevel; // -1: none found
    };
    // From l9: l9 is the first level looked at, l2 the eighth.
    const Case cases[] = {{9, 9}, {5, 5}, {2, 2}, {1, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usbLevel);
        // The cases share one tree, so the marker of the case before must go first; removing a
        // file that is not there just returns false.
        for (int i = 0; i <= 9; ++i)
            QFile::remove(level(i) + QStringLiteral("/idVendor"));
        if (c.usbLevel >= 0)
            markUsb(c.usbLevel);
        EXPECT_EQ(sysfs::usbDeviceAbove(level(9)),
                  c.expectLevel < 0 ? QString() : level(c.expectLevel));
    }
}

TEST_F(UsbDeviceAboveTest, NearerDevicesHideTheHubsAbove) {
    markUsb(4);
    markUsb(7);
    EXPECT_EQ(sysfs::usbDeviceAbove(level(9)), level(7));
    // From l6 the marker at l7 is out of reach, as the search only climbs.
    EXPECT_EQ(sysfs::usbDeviceAbove(level(6)), level(4));
    EXPECT_EQ(sysfs::usbDeviceAbove(QString()), QString());
}

// A device unplugged while its directory is looked at: the hub above it is
// not taken for it.
TEST_F(UsbDeviceAboveTest, AGoneLevelEndsTheSearch) {
    markUsb(8);
    EXPECT_EQ(sysfs::usbDeviceAbove(level(9) + QStringLiteral("/gone/tty")), QString());
    // Here only the start is missing; its parent l9 exists, so the climb goes on to l8. In the
    // call above the parent "gone" is missing as well, which ends it.
    EXPECT_EQ(sysfs::usbDeviceAbove(level(9) + QStringLiteral("/gone")), level(8));
}

TEST_F(UsbDeviceAboveTest, ResolvedPathsFollowEveryLinkAndLeadNowhereWhenOneIsBroken) {
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/urządzenie/tty")));
    ASSERT_TRUE(QFile::link(QStringLiteral("urządzenie"), base + QStringLiteral("/device")));
    // Resolving this one takes two links, since its target passes through "device", itself a link.
    ASSERT_TRUE(QFile::link(QStringLiteral("device/tty"), base + QStringLiteral("/chain")));
    ASSERT_TRUE(QFile::link(QStringLiteral("missing"), base + QStringLiteral("/broken")));
    struct Case {
        QString path, resolved;
    };
    const Case cases[] = {
        {base + QStringLiteral("/chain"), base + QStringLiteral("/urządzenie/tty")},
        {base + QStringLiteral("/device/../device/./tty/"),
         base + QStringLiteral("/urządzenie/tty")},
        {base + QStringLiteral("/urządzenie"), base + QStringLiteral("/urządzenie")},
        {base + QStringLiteral("/broken"), QString()},
        {base + QStringLiteral("/nothing/here"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sysfs::resolvedPath(c.path), c.resolved) << c.path.toStdString();
}

TEST_F(UsbDeviceAboveTest, AnAttributeIsTheTrimmedTextOfItsFirstFourKilobytes) {
    const QString device = level(2);
    ASSERT_TRUE(QDir().mkpath(device + QStringLiteral("/power")));
    struct Case {
        const char* name;
        QByteArray bytes; // null: no file
        QString text;
    };
    // 4090 + 9 = 4099 bytes, so the cut at 4096 keeps "bcdefg" and drops "hij".
    const QByteArray longText = QByteArray(4090, 'a') + "bcdefghij";
    const Case cases[] = {
        {"product", "ZQD640 Bridge\n", QStringLiteral("ZQD640 Bridge")},
        {"manufacturer", "  Łódź Elektronik \r\n", QStringLiteral("Łódź Elektronik")},
        {"serial", "", QString()},
        {"long", longText, QString::fromLatin1(longText.left(4096))},
        {"missing", QByteArray(), QString()},
        {"power", QByteArray(), QString()}, // a directory
    };
    for (const Case& c : cases) {
        // An empty literal is not null, so "serial" gets an empty file while "missing" gets none.
        if (!c.bytes.isNull()) {
            QFile file(device + QLatin1Char('/') + QLatin1String(c.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
    }
    for (const Case& c : cases)
        EXPECT_EQ(sysfs::attribute(device, c.name), c.text) << c.name;
}
