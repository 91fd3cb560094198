#pragma once

#include "link/Tusbportmonitor.h"
#include "platform/SysfsDevices.h"

#include <memory>

#include <functional>

struct udev;
struct udev_device;
struct udev_monitor;

// The USB devices of the udev database as bridges: the device's product
// string is its description, its serial attribute its serial number, and its
// tty child (when a kernel driver serves it) its node. Changes come through a
// udev monitor on USB devices and ttys.
class UdevUsbBridges : public UsbDeviceSource {
public:
    // The ttys are listed from the tree at the root (the system's own, or a test's).
    explicit UdevUsbBridges(const QString& sysfsRoot = sysfs::kSystemRoot);
    ~UdevUsbBridges() override;
    UdevUsbBridges(const UdevUsbBridges&) = delete;
    UdevUsbBridges& operator=(const UdevUsbBridges&) = delete;

    bool Valid() const { return m_context != nullptr; }
    QList<UsbBridgeInfo> Bridges() override;
    int NotifierFd() const override;
    void DrainNotifications() override;

private:
    udev* m_context = nullptr;
    udev_monitor* m_monitor = nullptr;
    QString m_sysfsRoot;
};

// Calls fn with every tty that has a device behind it, as the device library
// describes it; the many virtual terminals are never looked at.
void ForEachTtyWithDevice(udev* context, const QString& sysfsRoot,
                          const std::function<void(udev_device*)>& fn);

// The program's source of bridges: udev when the device library is bound,
// else none (the monitor then stays inactive and USB is not offered).
std::unique_ptr<UsbDeviceSource> CreateUsbDeviceSource();

// The program's source of bridges, made and scanned once without touching
// anything else, so that it may run on any thread while the program starts.
// The source watches for changes before it scans, so none made after the
// scan is missed by the monitor that takes both over.
struct UsbBridgesAhead {
    std::unique_ptr<UsbDeviceSource> source; // null where bridges cannot be listed
    QList<UsbBridgeInfo> present;
};
UsbBridgesAhead ScanUsbBridgesAhead();
