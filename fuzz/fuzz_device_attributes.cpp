// What the system says of serial lines and USB bridges comes from devices
// (a USB device names itself, any bytes): sysfs attribute files and the
// device manager library. The port list, the bridges, the identity of a
// port's USB device and the line speed chosen by it must take anything,
// and a missing device or attribute too.
//
// Input: a byte choosing the directory above the tty that holds the USB
// device (6 and 7: none), the product, manufacturer and serial files of that
// device and the "type" file of a serial-core port (each a length byte, 255
// for a file that is missing, and its bytes), then the device manager
// library's devices (fuzz/udev/FuzzUdev.cpp).
#include "FuzzApplication.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "link/Comportlist.h"
#include "link/ScannerLink.h"
#include "link/Udevbridges.h"
#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/Loaddll.h"
#include "platform/SysfsDevices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

// The tty's device directory and the directories above it, nearest first,
// up to its bus (above which the other ports lie too).
const char* const kLevels[] = {
    "devices/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0",
    "devices/usb1/1-1/1-1:1.0/ttyUSB0/tty",
    "devices/usb1/1-1/1-1:1.0/ttyUSB0",
    "devices/usb1/1-1/1-1:1.0",
    "devices/usb1/1-1",
    "devices/usb1",
};
constexpr int kLevelCount = int(sizeof kLevels / sizeof kLevels[0]);

void link(const QString& target, const QString& name) {
    QDir().mkpath(QFileInfo(name).path());
    check(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) ==
          0);
}

void write(const QString& path, const std::optional<QByteArray>& bytes) {
    // A file that holds the bytes already is left as it is: most inputs
    // differ from the one before in one field.
    static QHash<QString, std::optional<QByteArray>> written;
    const auto last = written.constFind(path);
    if (last != written.cend() && *last == bytes)
        return;
    written.insert(path, bytes);
    if (!bytes) {
        QFile::remove(path);
        return;
    }
    // Written at once: a file's write buffer would cost more than the write.
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    check(file.write(*bytes) == bytes->size());
}

// A tree like /sys, made once: a USB serial bridge's tty, a serial-core
// port and a virtual terminal in the tty class, and the character device
// number of /dev/null standing for the bridge's tty node.
struct Tree {
    // Attribute files are written for every input.
    QTemporaryDir dir{fuzzScratchTemplate(QStringLiteral("fuzz_device_attributes"))};
    QString root = dir.path();
    QString classDir = root + QStringLiteral("/class/tty");
    QString ttyPaths[2] = {classDir + QStringLiteral("/ttyS0"),
                           classDir + QStringLiteral("/ttyUSB0")};
    Tree() {
        for (const char* d :
             {kLevels[0], "devices/platform/serial8250/tty/ttyS0", "devices/virtual/tty/tty0"})
            QDir(root).mkpath(QString::fromLatin1(d));
        link(QStringLiteral("../../") + QLatin1String(kLevels[0]),
             classDir + QStringLiteral("/ttyUSB0"));
        link(QStringLiteral("../../../ttyUSB0"),
             root + QLatin1Char('/') + QLatin1String(kLevels[0]) + QStringLiteral("/device"));
        link(QStringLiteral("../../devices/platform/serial8250/tty/ttyS0"),
             classDir + QStringLiteral("/ttyS0"));
        link(QStringLiteral("../.."),
             root + QStringLiteral("/devices/platform/serial8250/tty/ttyS0/device"));
        link(QStringLiteral("../../devices/virtual/tty/tty0"), classDir + QStringLiteral("/tty0"));
        struct stat st {};
        check(::stat("/dev/null", &st) == 0);
        link(QStringLiteral("../../") + QLatin1String(kLevels[0]),
             root +
                 QStringLiteral("/dev/char/%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev)));
    }
    QString level(int i) const { return root + QLatin1Char('/') + QLatin1String(kLevels[i]); }
};

Tree& tree() {
    static Tree* t = new Tree;
    return *t;
}

// The device manager library of fuzz/udev, bound as the program binds it.
struct FakeUdev {
    TLoadDLLs dlls{ZQD_FUZZ_UDEV};
    void* handle = dlopen(ZQD_FUZZ_UDEV, RTLD_NOW | RTLD_LOCAL);
    using Describe = void (*)(const unsigned char*, std::size_t, const char* const*, int);
    Describe describe =
        handle ? reinterpret_cast<Describe>(dlsym(handle, "fuzz_udev_describe")) : nullptr;
    using Forget = void (*)();
    Forget forget = handle ? reinterpret_cast<Forget>(dlsym(handle, "fuzz_udev_forget")) : nullptr;
};

FakeUdev& fakeUdev() {
    static FakeUdev* f = new FakeUdev;
    check(f->dlls.CanNotifyDevices() && f->describe && f->forget);
    return *f;
}

// The application's libraries are the fake device manager's while it lives:
// the program binds them through the application's environment.
class UsingLibraries {
public:
    explicit UsingLibraries(TLoadDLLs& libraries) {
        QCoreApplication* app = fuzzCoreApplication("fuzz_device_attributes");
        if (const Environment* previous = environmentOf(app))
            m_previous = std::make_shared<Environment>(*previous);
        auto mine = std::make_shared<Environment>(m_previous ? *m_previous : Environment{});
        mine->systemLibraries = &libraries;
        giveEnvironment(app, std::move(mine));
    }
    ~UsingLibraries() { giveEnvironment(QCoreApplication::instance(), m_previous); }
    UsingLibraries(const UsingLibraries&) = delete;
    UsingLibraries& operator=(const UsingLibraries&) = delete;

private:
    std::shared_ptr<const Environment> m_previous;
};

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::optional<QByteArray> file() {
        if (at >= size)
            return std::nullopt;
        const std::size_t n = data[at++];
        if (n == 255)
            return std::nullopt;
        const std::size_t take = std::min(n, size - at);
        QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(take));
        at += take;
        return bytes;
    }
};

QString attributeText(const std::optional<QByteArray>& bytes) {
    return bytes ? trimAnsi(QString::fromUtf8(bytes->left(4096))) : QString();
}

void checkTrimmed(const QString& text) {
    check(text == trimAnsi(text));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tree();
    fakeUdev();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Tree& t = tree();
    Input in{data, size, 1};
    const int level = data[0] % 8 < kLevelCount ? data[0] % 8 : -1;
    for (int i = 0; i < kLevelCount; ++i)
        write(t.level(i) + QStringLiteral("/idVendor"),
              i == level ? std::optional<QByteArray>("0403\n") : std::nullopt);
    const QString usb = t.level(level >= 0 ? level : 4);
    const std::optional<QByteArray> product = in.file();
    const std::optional<QByteArray> manufacturer = in.file();
    const std::optional<QByteArray> serial = in.file();
    const std::optional<QByteArray> type = in.file();
    write(usb + QStringLiteral("/product"), product);
    write(usb + QStringLiteral("/manufacturer"), manufacturer);
    write(usb + QStringLiteral("/serial"), serial);
    write(t.classDir + QStringLiteral("/ttyS0/type"), type);

    // The identity of the bridge behind a tty node, and the speed it gets.
    const sysfs::UsbIdentity identity =
        sysfs::usbIdentityOfTty(t.root, QStringLiteral("/dev/null"));
    const bool found = level >= 0;
    check(identity.product == (found ? attributeText(product) : QString()));
    check(identity.manufacturer == (found ? attributeText(manufacturer) : QString()));
    check(identity.serial == (found ? attributeText(serial) : QString()));
    const bool scanner = identity.product.contains(QLatin1String("ZQD640")) ||
                         identity.serial.contains(QLatin1String("ZQD640"));
    check((ScannerLink::PortSpeed(QStringLiteral("/dev/null"), t.root) == 921600) == scanner);

    // The port list from sysfs: the two ports with a device, the virtual
    // terminal never.
    QStringList ttys = sysfs::ttysWithDevice(t.classDir);
    ttys.sort();
    check(ttys == QStringList({QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}));
    SysfsSerialPorts sysfsPorts(t.classDir);
    const QList<TPortInfo> ports = sysfsPorts.Ports();
    const bool phantom = attributeText(type) == QLatin1String("0");
    check(ports.size() == (phantom ? 1 : 2));
    for (const TPortInfo& port : ports) {
        checkTrimmed(port.Details);
        // The list looks from the port's device upward, which lies above its
        // tty's own directories.
        if (port.Port == QLatin1String("ttyUSB0") && level >= 2 &&
            !attributeText(product).isEmpty())
            check(port.Name == attributeText(product) + QStringLiteral(" (ttyUSB0)"));
        else
            check(port.Name == ComPortDevicePath(port.Port));
    }

    // The same devices as the device manager library describes them.
    FakeUdev& fake = fakeUdev();
    QByteArray ttyPaths[2] = {QFile::encodeName(t.ttyPaths[0]), QFile::encodeName(t.ttyPaths[1])};
    const char* paths[2] = {ttyPaths[0].constData(), ttyPaths[1].constData()};
    fake.describe(data + in.at, size - in.at, paths, 2);
    {
        const UsingLibraries libraries(fake.dlls);
        UdevUsbBridges bridges(t.root);
        check(bridges.Valid());
        for (const UsbBridgeInfo& bridge : bridges.Bridges()) {
            check(!bridge.path.isEmpty());
            for (const QString& text :
                 {bridge.path, bridge.description, bridge.serial, bridge.ttyNode})
                checkTrimmed(text);
        }
        UdevSerialPorts udevPorts(t.root);
        for (const TPortInfo& port : udevPorts.Ports()) {
            check(!port.Port.isEmpty());
            checkTrimmed(port.Port);
            checkTrimmed(port.Details);
        }
        // A device given on the command line is offered whatever the list holds.
        const QList<TPortInfo> all = ListComPortsFrom(udevPorts, QStringLiteral(" /dev/pts/7 "));
        check(std::any_of(all.begin(), all.end(), [](const TPortInfo& p) {
            return ComPortDevicePath(p.Port) == QLatin1String("/dev/pts/7");
        }));
    }
    // The devices go with the input: an input that ends holding more than
    // it found is run again and the heap searched for leaks.
    fake.forget();
    return 0;
}
