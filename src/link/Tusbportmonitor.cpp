// The list of plugged-in USB bridges, kept up to date as they come and go.
#include "link/Tusbportmonitor.h"

#include <QSocketNotifier>

// Without a scan passed in, the first list is read from the source itself.
TUSBPortMonitor::TUSBPortMonitor(const QString& filter, std::unique_ptr<UsbDeviceSource> source)
    : TUSBPortMonitor(filter, std::move(source), std::nullopt) {}

TUSBPortMonitor::TUSBPortMonitor(const QString& filter, std::unique_ptr<UsbDeviceSource> source,
                                 const std::optional<QList<UsbBridgeInfo>>& firstScan) {
    // With no source or an empty filter the monitor stays inactive and its list empty. An empty
    // prefix would match every description.
    if (!source || filter.isEmpty())
        return;
    m_filter = filter;
    m_source = std::move(source);
    m_active = true;
    const int fd = m_source->NotifierFd();
    // With a negative descriptor nothing triggers a rescan by itself; the list then changes only
    // when Rescan or Update is called.
    if (fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            // Drained before the scan: unread notifications would keep the descriptor readable and
            // fire the notifier again, while a change arriving during the scan still triggers
            // another.
            m_source->DrainNotifications();
            Rescan();
        });
    }
    // A callback set after construction is not told of the bridges found here.
    if (firstScan)
        Update(*firstScan);
    else
        Rescan();
}

TUSBPortMonitor::~TUSBPortMonitor() {
    // Nobody hears of the bridges that vanish with the monitor.
    m_onArrival = nullptr;
    m_onRemoval = nullptr;
    m_notifier.reset();
    Clear();
}

QString TUSBPortMonitor::GetItemField(int index, Field field) const {
    if (index < 0 || index >= m_entries.size())
        return QString();
    const Entry& e = m_entries.at(index);
    switch (field) {
    case Field::Path:
        return e.path;
    case Field::Description:
        return e.description;
    case Field::Serial:
        return e.serial;
    case Field::TtyNode:
        return e.ttyNode;
    }
    return QString();
}

void TUSBPortMonitor::Rescan() {
    if (m_active)
        Update(m_source->Bridges());
}

// Mark and sweep: every entry is marked "0", those found again lose the mark, and what still
// carries it is removed. A bridge whose description no longer matches the filter goes too.
void TUSBPortMonitor::Update(const QList<UsbBridgeInfo>& present) {
    for (Entry& e : m_entries)
        e.presence = QStringLiteral("0");
    for (const UsbBridgeInfo& bridge : present) {
        if (bridge.description.isEmpty() || !bridge.description.startsWith(m_filter))
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.path == bridge.path; });
        if (it == m_entries.end()) {
            AddDevice(bridge);
        } else {
            it->presence = QStringLiteral("1");
            // The tty node appears a moment after the USB device itself.
            it->ttyNode = bridge.ttyNode;
        }
    }
    // Backwards, because a removal shifts the later entries down.
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries.at(i).presence == QStringLiteral("0"))
            RemoveDevice(i);
    }
}

void TUSBPortMonitor::AddDevice(const UsbBridgeInfo& bridge) {
    // The last value is the new count, "1" for the first entry and "3" for the third; never "0",
    // so the sweep in Update spares a bridge just added.
    m_entries.append(Entry{bridge.path, bridge.description, bridge.serial, bridge.ttyNode,
                           QString::number(m_entries.size() + 1)});
    if (m_onArrival)
        m_onArrival(bridge.path, bridge.description, bridge.serial);
}

void TUSBPortMonitor::RemoveDevice(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    // A copy, so the strings outlast the entry. The callback runs while the entry is still listed.
    const Entry e = m_entries.at(index);
    if (m_onRemoval)
        m_onRemoval(e.path, e.description, e.serial);
    m_entries.removeAt(index);
}

void TUSBPortMonitor::Clear() {
    while (!m_entries.isEmpty())
        RemoveDevice(static_cast<int>(m_entries.size()) - 1);
}
