/*
 * Builds a sysfs-like tree from plain directories, one-line files and symbolic links below one
 * temporary directory. The Add functions lay out a device's directories and attribute files and go
 * through addClassEntry, which links the tty into the class directory. That step also records the
 * tty's directory under its name; LinkNode and the latency functions look it up there, so a tty
 * has to be added before they are used on it.
 */
#include "support/FakeDeviceTree.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

FakeDeviceTree::FakeDeviceTree() {
    makeDir("class/tty");
}

QString FakeDeviceTree::ClassTtyDir() const {
    return m_dir.filePath("class/tty");
}

QString FakeDeviceTree::makeDir(const QString& relative) {
    QDir().mkpath(m_dir.filePath(relative));
    return m_dir.filePath(relative);
}

void FakeDeviceTree::writeFile(const QString& relative, const QString& text) {
    QFile f(m_dir.filePath(relative));
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8() + "\n");
}

// Takes paths relative to the root and links their full forms. With an empty deviceDir the
// "device" link is left out, which is what marks a virtual terminal.
void FakeDeviceTree::addClassEntry(const QString& name, const QString& ttyDir,
                                   const QString& deviceDir) {
    m_ttyDirs[name] = ttyDir;
    makeDir(ttyDir);
    // The same text for every tty; LinkNode goes by the number of the real node instead.
    writeFile(ttyDir + "/dev", "188:0");
    if (!deviceDir.isEmpty())
        QFile::link(m_dir.filePath(deviceDir), m_dir.filePath(ttyDir + "/device"));
    QFile::link(m_dir.filePath(ttyDir), m_dir.filePath("class/tty/" + name));
}

void FakeDeviceTree::AddUsbSerial(const QString& name, const QString& product,
                                  const QString& manufacturer, const QString& serial,
                                  const QString& vendor) {
    // The counter is raised here and used again for the interface name, so the two agree. The
    // first bridge, ttyUSB0, gets its tty directory at usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0.
    const QString usb = QString("devices/pci0000:00/usb1/1-%1").arg(++m_usbDevices);
    makeDir(usb);
    writeFile(usb + "/idVendor", vendor);
    // An empty text leaves the file out altogether, as for a device that does not report that
    // string.
    if (!product.isEmpty())
        writeFile(usb + "/product", product);
    if (!manufacturer.isEmpty())
        writeFile(usb + "/manufacturer", manufacturer);
    if (!serial.isEmpty())
        writeFile(usb + "/serial", serial);
    const QString port = usb + QString("/1-%1:1.0/%2").arg(m_usbDevices).arg(name);
    makeDir(port);
    addClassEntry(name, port + "/tty/" + name, port);
}

void FakeDeviceTree::AddAcm(const QString& name, const QString& product,
                            const QString& manufacturer) {
    const QString usb = QString("devices/pci0000:00/usb1/1-%1").arg(++m_usbDevices);
    makeDir(usb);
    writeFile(usb + "/idVendor", "2341");
    writeFile(usb + "/product", product);
    writeFile(usb + "/manufacturer", manufacturer);
    const QString iface = usb + QString("/1-%1:1.0").arg(m_usbDevices);
    makeDir(iface);
    addClassEntry(name, iface + "/tty/" + name, iface);
}

void FakeDeviceTree::AddPlatformSerial(const QString& name, int uartType) {
    const QString platform = "devices/platform/serial8250";
    makeDir(platform);
    const QString tty = platform + "/tty/" + name;
    addClassEntry(name, tty, platform);
    // Has to follow addClassEntry, which creates the directory; writeFile does nothing when it
    // cannot open its file.
    writeFile(tty + "/type", QString::number(uartType));
}

void FakeDeviceTree::AddVirtual(const QString& name) {
    addClassEntry(name, "devices/virtual/tty/" + name, QString());
}

bool FakeDeviceTree::LinkNode(const QString& name, const QString& nodePath) {
    struct stat st {};
    // stat follows links, so a link to the node gives the number of the node itself.
    if (!m_ttyDirs.contains(name) || ::stat(QFile::encodeName(nodePath).constData(), &st) != 0)
        return false;
    makeDir("dev/char");
    return QFile::link(
        m_dir.filePath(m_ttyDirs[name]),
        m_dir.filePath(QString("dev/char/%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev))));
}

void FakeDeviceTree::SetLatencyTimer(const QString& name, int ms) {
    // The path runs through the "device" link, so the file ends up in the directory of the port. A
    // negative value needs the name to be still free: a directory cannot be made where a number
    // was written before.
    const QString port = m_ttyDirs[name] + "/device/latency_timer";
    if (ms < 0)
        makeDir(port);
    else
        writeFile(port, QString::number(ms));
}

int FakeDeviceTree::LatencyTimer(const QString& name) const {
    QFile f(m_dir.filePath(m_ttyDirs[name] + "/device/latency_timer"));
    // A missing timer and one that was made a directory both read as -1.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().trimmed().toInt();
}
