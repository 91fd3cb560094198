#pragma once

#include "platform/SysfsDevices.h"

#include <QList>
#include <QString>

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

// The device path of a port name: a path stays as it is, a name is a node
// of /dev.
QString ComPortDevicePath(const QString& port);

// Builds the program's one port list when it does not exist yet; later calls
// do nothing. The udev database is asked when the device library is there,
// else sysfs. A device path given on the command line ("COMPORT=", such as a
// pseudo-terminal, which no list holds) is added to the list.
void EnumComPorts(const QString& extraPort = QString());
// The same from a given source (tests).
void EnumComPortsFrom(SerialPortSource& source, const QString& extraPort = QString());
// The list EnumComPorts builds, made and returned without touching the
// program's list, so that it may be made on any thread; UseComPorts then
// makes it the program's list when there is none yet.
QList<TPortInfo> ListComPorts(const QString& extraPort = QString());
QList<TPortInfo> ListComPortsFrom(SerialPortSource& source, const QString& extraPort = QString());
void UseComPorts(QList<TPortInfo> ports);
int ComPortCount();
// Null for an index out of range.
const TPortInfo* ComPortItem(int index);
void FreeComPorts();
// The order of the list: by the number that follows the first digit of the
// port's name (-1 without one), then by name.
int ComPortNumberCompare(const TPortInfo& a, const TPortInfo& b);
int ComPortNumber(const QString& port);
