// What sysfs tells of serial lines and the USB devices behind them.
#include "platform/SysfsDevices.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace sysfs {

QString resolvedPath(const QString& path) {
    // The system's own resolution, as a file's canonical path is found,
    // without a file object for every look.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString out = QFile::decodeName(resolved);
    ::free(resolved);
    return out;
}

namespace {

QString deviceDirectoryOf(const QString& root, dev_t device) {
    return resolvedPath(root +
                        QStringLiteral("/dev/char/%1:%2").arg(major(device)).arg(minor(device)));
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0;
}

bool isDirectory(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QStringList ttysWithDevice(const QString& classDirectory) {
    QStringList out;
    const QByteArray native = QFile::encodeName(classDirectory);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // A class entry links to the device's own directory; the virtual
        // terminals all live under devices/virtual.
        char target[4096];
        const QByteArray path = native + '/' + name;
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArrayView(target, n).contains("/devices/virtual/"))
            continue;
        out.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return out;
}

QString charDeviceDirectory(const QString& root, const QString& nodePath) {
    struct stat st {};
    if (::stat(QFile::encodeName(nodePath).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return QString();
    return deviceDirectoryOf(root, st.st_rdev);
}

QString charDeviceDirectory(const QString& root, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return QString();
    return deviceDirectoryOf(root, st.st_rdev);
}

QString usbDeviceAbove(const QString& deviceDirectory) {
    if (deviceDirectory.isEmpty())
        return QString();
    // The levels above are taken from the path, which the callers resolved;
    // a level that is gone (a device unplugged meanwhile) ends the search,
    // so that it cannot reach the hub above.
    // Looked at through the system's calls on the path's bytes: the walk
    // runs for every port listed.
    QByteArray directory = QFile::encodeName(QDir::cleanPath(deviceDirectory));
    QByteArray vendor;
    for (int depth = 0; depth < 8 && directory != "/"; ++depth) {
        vendor.resize(0);
        vendor.append(QByteArrayView(directory)).append("/idVendor");
        if (exists(vendor))
            return QFile::decodeName(directory);
        const qsizetype slash = directory.lastIndexOf('/');
        if (slash < 0)
            break;
        directory.truncate(slash == 0 ? 1 : slash);
        if (!isDirectory(directory))
            break;
    }
    return QString();
}

QString attribute(const QString& directory, const char* name) {
    // A few bytes read straight from the file: a file object and its buffer
    // would cost more than the read, for every attribute of every port.
    QByteArray path = QFile::encodeName(directory);
    path.append('/').append(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    char bytes[4096];
    qsizetype got = 0;
    while (got < qsizetype(sizeof bytes)) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - std::size_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return trimAnsi(QString::fromUtf8(bytes, got));
}

UsbIdentity usbIdentityOfTty(const QString& root, const QString& nodePath) {
    UsbIdentity identity;
    const QString usb = usbDeviceAbove(charDeviceDirectory(root, nodePath));
    if (usb.isEmpty())
        return identity;
    identity.product = attribute(usb, "product");
    identity.manufacturer = attribute(usb, "manufacturer");
    identity.serial = attribute(usb, "serial");
    return identity;
}

} // namespace sysfs
