#pragma once

#include <QString>
#include <QStringList>

// What the kernel's device directory (sysfs) tells of serial lines: which
// ttys have a device behind them, the USB device a tty belongs to, and a
// USB bridge's latency timer. Whoever asks names the tree's root: the
// system's own, or a test's tree.
namespace sysfs {

// The system's own tree.
inline const QString kSystemRoot = QStringLiteral("/sys");

// The path with every link followed, "." and ".." resolved; empty when it
// leads nowhere.
QString resolvedPath(const QString& path);

// The names of the entries of the tty class directory that are not virtual
// terminals, in directory order. Only the links are read: a machine holds
// thousands of virtual ttys and pseudo-terminals, and nothing of them is
// opened.
QStringList ttysWithDevice(const QString& classDirectory);

// The device directory of a character device node (its major and minor
// number looked up under the root's dev/char), resolved; empty when there is
// none.
QString charDeviceDirectory(const QString& root, const QString& nodePath);
QString charDeviceDirectory(const QString& root, int fd);

// The directory of the USB device at or above a device directory (the one
// holding idVendor), at most eight levels up; empty when there is none or a
// level on the way is gone. The directory is an absolute, resolved path.
QString usbDeviceAbove(const QString& deviceDirectory);

// One attribute file's text, trimmed; empty when it cannot be read.
QString attribute(const QString& directory, const char* name);

// The USB identity of the device behind a tty node: its product string and
// serial number; both empty when the tty is no USB device.
struct UsbIdentity {
    QString product;
    QString manufacturer;
    QString serial;
};
UsbIdentity usbIdentityOfTty(const QString& root, const QString& nodePath);

} // namespace sysfs
