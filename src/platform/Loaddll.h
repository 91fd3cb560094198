#pragma once

#include "platform/DynamicLibrary.h"

#include <QByteArray>

// Opaque objects of the device manager library; only pointers pass through.
struct udev;
struct udev_enumerate;
struct udev_list_entry;
struct udev_device;
struct udev_monitor;

// What the system offers that the program may do without, found out once:
// the device manager library (USB hot-plug monitoring and the serial-port
// list) is bound by name at run time, all of its functions or none. Every
// forwarding operation returns the failure result of the function it stands
// for when the library is not bound, so callers need no second test.
class TLoadDLLs {
public:
    static constexpr const char* kUdevLibrary = "libudev.so.1";

    explicit TLoadDLLs(const QByteArray& udevLibrary = kUdevLibrary);
    ~TLoadDLLs();
    TLoadDLLs(const TLoadDLLs&) = delete;
    TLoadDLLs& operator=(const TLoadDLLs&) = delete;

    // True when the device manager library is bound.
    bool CanNotifyDevices() const { return FCanNotifyDevices; }
    // Windows are always drawn by the style and always double-buffered by
    // the toolkit, so both of these hold on every system the program runs on.
    bool HasManifest() const { return FHasManifest; }
    bool IsXPOrLater() const { return FIsXPOrLater; }

    // Not bound: null, or the negative error code -ENOSYS for functions that
    // return an int. The unref operations return null, as the library does.
    udev* UdevNew();
    udev* UdevUnref(udev* context);

    udev_enumerate* UdevEnumerateNew(udev* context);
    int UdevEnumerateAddMatchSubsystem(udev_enumerate* enumerate, const char* subsystem);
    int UdevEnumerateScanDevices(udev_enumerate* enumerate);
    udev_list_entry* UdevEnumerateGetListEntry(udev_enumerate* enumerate);
    udev_enumerate* UdevEnumerateUnref(udev_enumerate* enumerate);
    udev_list_entry* UdevListEntryGetNext(udev_list_entry* entry);
    const char* UdevListEntryGetName(udev_list_entry* entry);

    udev_device* UdevDeviceNewFromSyspath(udev* context, const char* syspath);
    const char* UdevDeviceGetDevnode(udev_device* device);
    const char* UdevDeviceGetSysname(udev_device* device);
    const char* UdevDeviceGetSyspath(udev_device* device);
    const char* UdevDeviceGetSubsystem(udev_device* device);
    const char* UdevDeviceGetDevtype(udev_device* device);
    udev_device* UdevDeviceGetParent(udev_device* device);
    udev_device* UdevDeviceGetParentWithSubsystemDevtype(udev_device* device, const char* subsystem,
                                                         const char* devtype);
    const char* UdevDeviceGetSysattrValue(udev_device* device, const char* sysattr);
    const char* UdevDeviceGetPropertyValue(udev_device* device, const char* key);
    const char* UdevDeviceGetAction(udev_device* device);
    udev_device* UdevDeviceUnref(udev_device* device);

    udev_monitor* UdevMonitorNewFromNetlink(udev* context, const char* name);
    int UdevMonitorFilterAddMatchSubsystemDevtype(udev_monitor* monitor, const char* subsystem,
                                                  const char* devtype);
    int UdevMonitorEnableReceiving(udev_monitor* monitor);
    int UdevMonitorGetFd(udev_monitor* monitor);
    udev_device* UdevMonitorReceiveDevice(udev_monitor* monitor);
    udev_monitor* UdevMonitorUnref(udev_monitor* monitor);

private:
    struct UdevFunctions {
        udev* (*udev_new)();
        udev* (*udev_unref)(udev*);
        udev_enumerate* (*udev_enumerate_new)(udev*);
        int (*udev_enumerate_add_match_subsystem)(udev_enumerate*, const char*);
        int (*udev_enumerate_scan_devices)(udev_enumerate*);
        udev_list_entry* (*udev_enumerate_get_list_entry)(udev_enumerate*);
        udev_enumerate* (*udev_enumerate_unref)(udev_enumerate*);
        udev_list_entry* (*udev_list_entry_get_next)(udev_list_entry*);
        const char* (*udev_list_entry_get_name)(udev_list_entry*);
        udev_device* (*udev_device_new_from_syspath)(udev*, const char*);
        const char* (*udev_device_get_devnode)(udev_device*);
        const char* (*udev_device_get_sysname)(udev_device*);
        const char* (*udev_device_get_syspath)(udev_device*);
        const char* (*udev_device_get_subsystem)(udev_device*);
        const char* (*udev_device_get_devtype)(udev_device*);
        udev_device* (*udev_device_get_parent)(udev_device*);
        udev_device* (*udev_device_get_parent_with_subsystem_devtype)(udev_device*, const char*,
                                                                      const char*);
        const char* (*udev_device_get_sysattr_value)(udev_device*, const char*);
        const char* (*udev_device_get_property_value)(udev_device*, const char*);
        const char* (*udev_device_get_action)(udev_device*);
        udev_device* (*udev_device_unref)(udev_device*);
        udev_monitor* (*udev_monitor_new_from_netlink)(udev*, const char*);
        int (*udev_monitor_filter_add_match_subsystem_devtype)(udev_monitor*, const char*,
                                                               const char*);
        int (*udev_monitor_enable_receiving)(udev_monitor*);
        int (*udev_monitor_get_fd)(udev_monitor*);
        udev_device* (*udev_monitor_receive_device)(udev_monitor*);
        udev_monitor* (*udev_monitor_unref)(udev_monitor*);
    };

    bool BindUdev();

    bool FCanNotifyDevices = false;
    bool FHasManifest = true;
    bool FIsXPOrLater = true;
    DynamicLibrary FUdev;
    UdevFunctions FUdevFunctions{};
};

// The instance the free functions below use: the one the application's
// environment gives (see Environment.h), else the program's own, built on
// first use.
TLoadDLLs& LoadDLLs();

bool LdCanNotifyDevices();
bool LdHasManifest();
bool LdIsXPOrLater();

udev* LdUdevNew();
udev* LdUdevUnref(udev* context);

udev_enumerate* LdUdevEnumerateNew(udev* context);
int LdUdevEnumerateAddMatchSubsystem(udev_enumerate* enumerate, const char* subsystem);
int LdUdevEnumerateScanDevices(udev_enumerate* enumerate);
udev_list_entry* LdUdevEnumerateGetListEntry(udev_enumerate* enumerate);
udev_enumerate* LdUdevEnumerateUnref(udev_enumerate* enumerate);
udev_list_entry* LdUdevListEntryGetNext(udev_list_entry* entry);
const char* LdUdevListEntryGetName(udev_list_entry* entry);

udev_device* LdUdevDeviceNewFromSyspath(udev* context, const char* syspath);
const char* LdUdevDeviceGetDevnode(udev_device* device);
const char* LdUdevDeviceGetSysname(udev_device* device);
const char* LdUdevDeviceGetSyspath(udev_device* device);
const char* LdUdevDeviceGetSubsystem(udev_device* device);
const char* LdUdevDeviceGetDevtype(udev_device* device);
udev_device* LdUdevDeviceGetParent(udev_device* device);
udev_device* LdUdevDeviceGetParentWithSubsystemDevtype(udev_device* device, const char* subsystem,
                                                       const char* devtype);
const char* LdUdevDeviceGetSysattrValue(udev_device* device, const char* sysattr);
const char* LdUdevDeviceGetPropertyValue(udev_device* device, const char* key);
const char* LdUdevDeviceGetAction(udev_device* device);
udev_device* LdUdevDeviceUnref(udev_device* device);

udev_monitor* LdUdevMonitorNewFromNetlink(udev* context, const char* name);
int LdUdevMonitorFilterAddMatchSubsystemDevtype(udev_monitor* monitor, const char* subsystem,
                                                const char* devtype);
int LdUdevMonitorEnableReceiving(udev_monitor* monitor);
int LdUdevMonitorGetFd(udev_monitor* monitor);
udev_device* LdUdevMonitorReceiveDevice(udev_monitor* monitor);
udev_monitor* LdUdevMonitorUnref(udev_monitor* monitor);
