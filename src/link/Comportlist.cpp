// The serial ports the system knows of, from udev or sysfs.
#include "link/Comportlist.h"

#include "link/Udevbridges.h"
#include "platform/CodePage.h"
#include "platform/Loaddll.h"
#include "platform/SysfsDevices.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

namespace {

// A serial-core port reports its UART type; 0 means none is there.
bool phantomUart(const QString& type) {
    // Only the exact text 0 counts; a port whose type is empty is kept.
    return type == QStringLiteral("0");
}

// Product "USB Serial" on ttyUSB0 gives the name "USB Serial (ttyUSB0)". Without a description the
// name is /dev/ttyUSB0, and the manufacturer is left out even when it is known.
TPortInfo record(const QString& port, const QString& description, const QString& manufacturer) {
    TPortInfo info;
    info.Port = port;
    if (description.isEmpty()) {
        info.Name = ComPortDevicePath(port);
    } else {
        info.Name = description + QStringLiteral(" (") + port + QLatin1Char(')');
        info.Details = manufacturer;
    }
    return info;
}

QString text(const char* value) {
    // libudev returns null for an attribute the device lacks; it becomes an empty text here.
    return value ? trimAnsi(QString::fromUtf8(value)) : QString();
}

} // namespace

QString ComPortDevicePath(const QString& port) {
    // An empty name stays empty instead of becoming "/dev/": the port menu uses it for "no port
    // chosen".
    if (port.isEmpty() || port.startsWith(QLatin1Char('/')))
        return port;
    return QStringLiteral("/dev/") + port;
}

SysfsSerialPorts::SysfsSerialPorts(const QString& classDirectory) : m_directory(classDirectory) {}

QList<TPortInfo> SysfsSerialPorts::Ports() {
    QList<TPortInfo> out;
    const QDir dir(m_directory);
    QStringList names = sysfs::ttysWithDevice(m_directory);
    // Gives a repeatable order by text, in which ttyS10 precedes ttyS2; ListComPortsFrom later
    // puts them in order of number.
    names.sort();
    for (const QString& name : names) {
        const QString entry = dir.filePath(name);
        const QString device = sysfs::resolvedPath(entry + QStringLiteral("/device"));
        if (device.isEmpty())
            continue;
        if (phantomUart(sysfs::attribute(entry, "type")))
            continue;
        // The USB device that the port belongs to, if any, names it.
        const QString usb = sysfs::usbDeviceAbove(device);
        if (usb.isEmpty())
            out.append(record(name, QString(), QString()));
        else
            out.append(record(name, sysfs::attribute(usb, "product"),
                              sysfs::attribute(usb, "manufacturer")));
    }
    return out;
}

UdevSerialPorts::UdevSerialPorts(const QString& sysfsRoot) : m_sysfsRoot(sysfsRoot) {}

QList<TPortInfo> UdevSerialPorts::Ports() {
    QList<TPortInfo> out;
    udev* context = LdUdevNew();
    if (!context)
        return out;
    ForEachTtyWithDevice(context, m_sysfsRoot, [&out](udev_device* device) {
        const QString port = text(LdUdevDeviceGetSysname(device));
        // Returning here skips this one device; the listing goes on with the next.
        if (!LdUdevDeviceGetParent(device) || port.isEmpty() ||
            phantomUart(text(LdUdevDeviceGetSysattrValue(device, "type"))))
            return;
        QString description, manufacturer;
        // The parent found belongs to the child device in libudev, so it is not released here.
        if (udev_device* usb =
                LdUdevDeviceGetParentWithSubsystemDevtype(device, "usb", "usb_device")) {
            description = text(LdUdevDeviceGetSysattrValue(usb, "product"));
            manufacturer = text(LdUdevDeviceGetSysattrValue(usb, "manufacturer"));
        }
        out.append(record(port, description, manufacturer));
    });
    // The records hold their own copies of the texts, so nothing in the result depends on the
    // context.
    LdUdevUnref(context);
    return out;
}

QList<TPortInfo> SystemSerialPorts::Ports() {
    if (LdCanNotifyDevices())
        return UdevSerialPorts().Ports();
    return SysfsSerialPorts().Ports();
}

QList<TPortInfo> ListComPortsFrom(SerialPortSource& source, const QString& extraPort) {
    QList<TPortInfo> ports = source.Ports();
    const QString extra = trimAnsi(extraPort);
    if (!extra.isEmpty()) {
        // Compared as paths, so that "ttyUSB0" and "/dev/ttyUSB0" count as the same port and are
        // not listed twice.
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const TPortInfo& p) {
            return ComPortDevicePath(p.Port) == ComPortDevicePath(extra);
        });
        // Port keeps the text as given, so a path such as /dev/pts/3 is sorted by its number 3.
        if (!listed)
            ports.append(TPortInfo{extra, ComPortDevicePath(extra), QString()});
    }
    std::stable_sort(ports.begin(), ports.end(), [](const TPortInfo& a, const TPortInfo& b) {
        return ComPortNumberCompare(a, b) < 0;
    });
    return ports;
}

ComPortList::ComPortList(std::shared_ptr<SerialPortSource> source)
    : m_source(source ? std::move(source) : std::make_shared<SystemSerialPorts>()) {}

void ComPortList::EnumComPorts(const QString& extraPort) {
    // An empty list counts as built too: the source is asked again only after FreeComPorts. An
    // extraPort passed to a later call has no effect.
    if (!m_ports)
        m_ports = ListComPortsFrom(*m_source, extraPort);
}

void ComPortList::UseComPorts(QList<TPortInfo> ports) {
    if (!m_ports)
        m_ports = std::move(ports);
}

int ComPortList::ComPortCount() const {
    return m_ports ? static_cast<int>(m_ports->size()) : 0;
}

// The pointer leads into the list itself and is valid until FreeComPorts.
const TPortInfo* ComPortList::ComPortItem(int index) const {
    if (!m_ports || index < 0 || index >= m_ports->size())
        return nullptr;
    return &m_ports->at(index);
}

void ComPortList::FreeComPorts() {
    // Returns to "not built" rather than to an empty list, so that the next EnumComPorts asks the
    // source again. Menu items that carry records must be gone by then.
    m_ports.reset();
}

// Everything from the first digit on must be a number: ttyUSB12 gives 12, but tty1a0 gives -1, as
// does a number too large for an int.
int ComPortNumber(const QString& port) {
    qsizetype i = 0;
    while (i < port.size() && !port.at(i).isDigit())
        ++i;
    if (i == port.size())
        return -1;
    bool ok = false;
    const int n = port.mid(i).toInt(&ok, 10);
    return ok ? n : -1;
}

// ttyS2 comes before ttyS10, ttyACM0 before ttyUSB0, and names without a number come first. The
// result is 0 only for equal port names.
int ComPortNumberCompare(const TPortInfo& a, const TPortInfo& b) {
    const int na = ComPortNumber(a.Port);
    const int nb = ComPortNumber(b.Port);
    if (na != nb)
        return na < nb ? -1 : 1;
    return QString::compare(a.Port, b.Port);
}
