#pragma once

#include "platform/SysfsDevices.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One serial port the system knows of.
struct TPortInfo {
    QString Port;    // the device's name, such as ttyUSB0, or the path given on the command line
    QString Name;    // what the menu shows: the device's product and name, else its path
    QString Details; // the manufacturer, when known
};

// Where the serial ports are learnt from.
class SerialPortSource {
public:
    virtual ~SerialPortSource() = default;
    virtual QList<TPortInfo> Ports() = 0;
};

// The tty class directory of sysfs: every entry with a "device" link is a
// port, except a serial-core port whose "type" says no UART answers there.
class SysfsSerialPorts : public SerialPortSource {
public:
    explicit SysfsSerialPorts(const QString& classDirectory = QStringLiteral("/sys/class/tty"));
    QList<TPortInfo> Ports() override;

private:
    QString m_directory;
};

// The udev device database (through the run-time bound device library): the
// tty devices that have a parent device, with the same exception.
class UdevSerialPorts : public SerialPortSource {
public:
    // The ttys are listed from the tree at the root (the system's own, or a test's).
    explicit UdevSerialPorts(const QString& sysfsRoot = sysfs::kSystemRoot);
    QList<TPortInfo> Ports() override;

private:
    QString m_sysfsRoot;
};

// The ports the system knows of: from the udev database when the device
// library is there (asked at each listing), else from sysfs.
class SystemSerialPorts : public SerialPortSource {
public:
    QList<TPortInfo> Ports() override;
};

// The device path of a port name: a path stays as it is, a name is a node
// of /dev.
QString ComPortDevicePath(const QString& port);

// The ports of the source with a device path given on the command line
// ("COMPORT=", such as a pseudo-terminal, which no list holds) added, in the
// order of ComPortNumberCompare. Touches no list, so that it may be made on
// any thread.
QList<TPortInfo> ListComPortsFrom(SerialPortSource& source, const QString& extraPort = QString());

// The list of serial ports of the object that shows them (the scanner
// commands' port menu), built at most once from its source: the menu's items
// point at its records, so it does not change until it is freed.
class ComPortList {
public:
    // Null: the system's ports.
    explicit ComPortList(std::shared_ptr<SerialPortSource> source = nullptr);

    // Where the list is learnt from; the start lists it ahead on a thread of
    // its own from the same source.
    const std::shared_ptr<SerialPortSource>& source() const { return m_source; }

    // Builds the list from the source when there is none yet; later calls
    // do nothing.
    void EnumComPorts(const QString& extraPort = QString());
    // A list made apart (ListComPortsFrom) becomes this list when there is
    // none yet.
    void UseComPorts(QList<TPortInfo> ports);
    int ComPortCount() const;
    // Null for an index out of range.
    const TPortInfo* ComPortItem(int index) const;
    void FreeComPorts();

private:
    std::shared_ptr<SerialPortSource> m_source;
    std::optional<QList<TPortInfo>> m_ports;
};

// The order of the list: by the number that follows the first digit of the
// port's name (-1 without one), then by name.
int ComPortNumberCompare(const TPortInfo& a, const TPortInfo& b);
int ComPortNumber(const QString& port);
