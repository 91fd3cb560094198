#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A small sysfs of its own in a temporary directory: the tty class
// directory with its entries and the devices they link to, shaped as the
// kernel shapes them for USB-serial bridges, modems, on-board UARTs and
// virtual terminals.
class FakeDeviceTree {
public:
    FakeDeviceTree();
    bool ok() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    // What the port list reads in place of /sys/class/tty.
    QString ClassTtyDir() const;

    // A bridge served by a USB-serial driver: the tty hangs below a port
    // device, below the USB interface, below the USB device.
    void AddUsbSerial(const QString& name, const QString& product, const QString& manufacturer,
                      const QString& serial = QString(), const QString& vendor = "0403");
    // A modem class device: the tty hangs below the interface itself.
    void AddAcm(const QString& name, const QString& product, const QString& manufacturer);
    // An on-board UART; type 0 means no UART answers at that address.
    void AddPlatformSerial(const QString& name, int uartType);
    // A virtual terminal: no device behind it.
    void AddVirtual(const QString& name);

    // Makes a character device node (a pseudo-terminal in tests) stand for
    // the tty `name` added before: its device number leads to that tty.
    bool LinkNode(const QString& name, const QString& nodePath);
    // The latency timer of the bridge behind the tty `name`; -1 makes it a
    // directory, which cannot be written.
    void SetLatencyTimer(const QString& name, int ms);
    int LatencyTimer(const QString& name) const;

private:
    void addClassEntry(const QString& name, const QString& ttyDir, const QString& deviceDir);
    QString makeDir(const QString& relative);
    void writeFile(const QString& relative, const QString& text);
    QTemporaryDir m_dir;
    int m_usbDevices = 0;
    QMap<QString, QString> m_ttyDirs; // tty name -> its directory, relative
};
