#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// One USB-serial bridge as the system describes it now.
struct UsbBridgeInfo {
    QString path;        // the USB device's own path (stays while it is plugged in)
    QString description; // its USB product string
    QString serial;      // its USB serial number
    QString ttyNode;     // its kernel tty node (/dev/ttyUSBn); empty when it has none
};

// Where the monitor learns which bridges are plugged in, and when that may
// have changed. The program's source is the udev device database; tests give
// a fake one.
class UsbDeviceSource {
public:
    virtual ~UsbDeviceSource() = default;
    // The bridges present now, in the system's order.
    virtual QList<UsbBridgeInfo> Bridges() = 0;
    // A descriptor that becomes readable when devices come or go; -1 when
    // the source cannot tell.
    virtual int NotifierFd() const = 0;
    // Reads away what made the descriptor readable.
    virtual void DrainNotifications() = 0;
};

// The list of plugged-in bridges whose description begins with the filter,
// kept up to date as they are plugged in and out.
class TUSBPortMonitor {
public:
    using TUSBDeviceEvent =
        std::function<void(const QString& path, const QString& description, const QString& serial)>;

    // Without a source (no udev on this system) or with an empty filter the
    // monitor stays inactive: it lists nothing and never rescans.
    TUSBPortMonitor(const QString& filter, std::unique_ptr<UsbDeviceSource> source);
    // The same with the source's first scan made already (see
    // ScanUsbBridgesAhead): the source must have been watching for changes
    // before that scan, so that none made since is missed.
    TUSBPortMonitor(const QString& filter, std::unique_ptr<UsbDeviceSource> source,
                    const std::optional<QList<UsbBridgeInfo>>& firstScan);
    ~TUSBPortMonitor();
    TUSBPortMonitor(const TUSBPortMonitor&) = delete;
    TUSBPortMonitor& operator=(const TUSBPortMonitor&) = delete;

    // Whether bridges can be listed at all; the USB choice of the port menu
    // is offered only then.
    bool FTDIAvailable() const { return m_active; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The fields of a listed bridge, numbered as callers have always counted them.
    enum class Field { Path = 1, Description = 2, Serial = 3, TtyNode = 4 };
    // Empty for an index or field out of range.
    QString GetItemField(int index, Field field) const;

    void SetOnArrival(TUSBDeviceEvent event) { m_onArrival = std::move(event); }
    void SetOnRemoval(TUSBDeviceEvent event) { m_onRemoval = std::move(event); }

    // Brings the list in line with the bridges present: an arrival event for
    // every new path, a removal event for every vanished one.
    void Rescan();

private:
    struct Entry {
        QString path;
        QString description;
        QString serial;
        QString ttyNode;
        QString presence; // "0" not yet seen in this rescan, else seen
    };
    void Update(const QList<UsbBridgeInfo>& present);
    void AddDevice(const UsbBridgeInfo& bridge);
    void RemoveDevice(int index);
    void Clear();

    QString m_filter;
    std::unique_ptr<UsbDeviceSource> m_source;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Entry> m_entries;
    bool m_active = false;
    TUSBDeviceEvent m_onArrival;
    TUSBDeviceEvent m_onRemoval;
};
