// What sysfs tells of serial lines and the USB devices behind them.
#include "platform/SysfsDevices.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sysfs {

namespace {

QString deviceDirectoryOf(const QString& root, dev_t device) {
    const QString link =
        root + QStringLiteral("/dev/char/%1:%2").arg(major(device)).arg(minor(device));
    const QString resolved = QFileInfo(link).canonicalFilePath();
    return resolved;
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
    QString directory = QDir::cleanPath(deviceDirectory);
    for (int depth = 0; depth < 8 && directory != QLatin1String("/"); ++depth) {
        if (QFileInfo::exists(directory + QStringLiteral("/idVendor")))
            return directory;
        const qsizetype slash = directory.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        directory.truncate(slash == 0 ? 1 : slash);
        if (!QFileInfo(directory).isDir())
            break;
    }
    return QString();
}

QString attribute(const QString& directory, const char* name) {
    QFile f(directory + QLatin1Char('/') + QLatin1String(name));
    // One read of a few bytes: a buffer in between would only be filled and
    // thrown away.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    return trimAnsi(QString::fromUtf8(f.read(4096)));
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
