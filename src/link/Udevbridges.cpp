// The USB bridges as the udev database describes them, and its change notices.
#include "link/Udevbridges.h"

#include "platform/CodePage.h"
#include "platform/Loaddll.h"
#include "platform/SysfsDevices.h"

#include <QFile>

#include <QHash>

namespace {

// Presents the USB devices of the udev database as bridges and gives notice when devices change.
// The constructor opens the context and then a monitor that may be missing; the other methods rest
// on these two pointers and check them first. A scan collects the USB devices, indexes them by
// syspath, then walks the ttys to give a served bridge its node. The free functions at the end
// build a source and can make its first scan ahead of the monitor object that takes it over.
QString text(const char* value) {
    return value ? trimAnsi(QString::fromUtf8(value)) : QString();
}

// Calls fn with every device of a subsystem.
template <typename F> void forEachDevice(udev* context, const char* subsystem, F fn) {
    udev_enumerate* enumerate = LdUdevEnumerateNew(context);
    if (!enumerate)
        return;
    if (LdUdevEnumerateAddMatchSubsystem(enumerate, subsystem) >= 0 &&
        LdUdevEnumerateScanDevices(enumerate) >= 0) {
        for (udev_list_entry* e = LdUdevEnumerateGetListEntry(enumerate); e;
             e = LdUdevListEntryGetNext(e)) {
            // A device that vanished since the scan gives null here and is skipped. The reference
            // is dropped as soon as fn returns, so fn must copy what it wants to keep.
            if (udev_device* device =
                    LdUdevDeviceNewFromSyspath(context, LdUdevListEntryGetName(e))) {
                fn(device);
                LdUdevDeviceUnref(device);
            }
        }
    }
    // Reached also when the match or the scan failed, so the enumerator is released on every path
    // past its creation.
    LdUdevEnumerateUnref(enumerate);
}

} // namespace

UdevUsbBridges::UdevUsbBridges(const QString& sysfsRoot)
    : m_context(LdUdevNew()), m_sysfsRoot(sysfsRoot) {
    if (!m_context)
        return;
    // The "udev" source delivers events after the udev daemon has handled them, so a rescan finds
    // the database already up to date.
    m_monitor = LdUdevMonitorNewFromNetlink(m_context, "udev");
    if (m_monitor) {
        // Both filters are set before receiving starts, so that unrelated events are not queued
        // first. They are alternatives: an event passes when either one matches.
        LdUdevMonitorFilterAddMatchSubsystemDevtype(m_monitor, "usb", "usb_device");
        LdUdevMonitorFilterAddMatchSubsystemDevtype(m_monitor, "tty", nullptr);
        // Without a working monitor the source still lists bridges; NotifierFd() then answers -1.
        if (LdUdevMonitorEnableReceiving(m_monitor) < 0) {
            LdUdevMonitorUnref(m_monitor);
            m_monitor = nullptr;
        }
    }
}

UdevUsbBridges::~UdevUsbBridges() {
    if (m_monitor)
        LdUdevMonitorUnref(m_monitor);
    if (m_context)
        LdUdevUnref(m_context);
}

QList<UsbBridgeInfo> UdevUsbBridges::Bridges() {
    QList<UsbBridgeInfo> out;
    if (!m_context)
        return out;
    // Maps a syspath to its position in out. The positions stay right because out is only appended
    // to.
    QHash<QString, qsizetype> byPath;
    forEachDevice(m_context, "usb", [&](udev_device* device) {
        // The usb subsystem also holds the interfaces of each device, which are no bridges
        // themselves.
        if (text(LdUdevDeviceGetDevtype(device)) != QStringLiteral("usb_device"))
            return;
        UsbBridgeInfo info;
        info.path = text(LdUdevDeviceGetSyspath(device));
        info.description = text(LdUdevDeviceGetSysattrValue(device, "product"));
        info.serial = text(LdUdevDeviceGetSysattrValue(device, "serial"));
        if (info.path.isEmpty())
            return;
        byPath.insert(info.path, out.size());
        out.append(info);
    });
    // A bridge that a kernel driver serves has a tty below it. Without any
    // USB device no tty can belong to one, and the ttys are not looked at.
    if (out.isEmpty())
        return out;
    ForEachTtyWithDevice(m_context, m_sysfsRoot, [&](udev_device* device) {
        // The parent belongs to the tty device and is freed with it, so it gets no unref of its
        // own.
        udev_device* usb = LdUdevDeviceGetParentWithSubsystemDevtype(device, "usb", "usb_device");
        if (!usb)
            return;
        const auto it = byPath.constFind(text(LdUdevDeviceGetSyspath(usb)));
        // The first tty wins when a bridge has several. They come sorted as text, so ttyUSB10 is
        // taken before ttyUSB2.
        if (it != byPath.cend() && out[*it].ttyNode.isEmpty())
            out[*it].ttyNode = text(LdUdevDeviceGetDevnode(device));
    });
    return out;
}

int UdevUsbBridges::NotifierFd() const {
    return m_monitor ? LdUdevMonitorGetFd(m_monitor) : -1;
}

void UdevUsbBridges::DrainNotifications() {
    if (!m_monitor)
        return;
    // Reads until nothing is left: one event still queued would keep the descriptor readable and
    // wake the caller again.
    while (udev_device* device = LdUdevMonitorReceiveDevice(m_monitor))
        LdUdevDeviceUnref(device);
}

void ForEachTtyWithDevice(udev* context, const QString& sysfsRoot,
                          const std::function<void(udev_device*)>& fn) {
    if (!context)
        return;
    const QString classDirectory = sysfsRoot + QStringLiteral("/class/tty");
    QStringList names = sysfs::ttysWithDevice(classDirectory);
    names.sort();
    for (const QString& name : names) {
        const QByteArray syspath = QFile::encodeName(classDirectory + QLatin1Char('/') + name);
        if (udev_device* device = LdUdevDeviceNewFromSyspath(context, syspath.constData())) {
            fn(device);
            LdUdevDeviceUnref(device);
        }
    }
}

std::unique_ptr<UsbDeviceSource> CreateUsbDeviceSource() {
    if (!LdCanNotifyDevices())
        return nullptr;
    auto source = std::make_unique<UdevUsbBridges>();
    // Without a context the source could only ever give an empty list, so callers get null
    // instead.
    if (!source->Valid())
        return nullptr;
    return source;
}

UsbBridgesAhead ScanUsbBridgesAhead() {
    UsbBridgesAhead ahead;
    ahead.source = CreateUsbDeviceSource();
    if (ahead.source)
        ahead.present = ahead.source->Bridges();
    return ahead;
}
