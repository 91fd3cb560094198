// The device manager library, bound by name at run time.
#include "platform/Loaddll.h"

#include "platform/Environment.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

// Forwards to fn when it is bound, else yields the failure result.
template <typename R, typename... Params, typename... Args>
R forward(R (*fn)(Params...), R failure, Args... args) {
    // R is deduced from both fn and failure, so the two must agree exactly; that is why callers
    // cast nullptr to the precise pointer type, a bare nullptr failing to compile. Args is a
    // separate pack from Params, so arguments convert as in an ordinary call.
    return fn ? fn(args...) : failure;
}

// Negative, like the error codes libudev itself returns, so a caller's single test for a result
// below zero covers both an unbound library and a failed call.
constexpr int kNotBound = -ENOSYS;

// The static is built on the first call, not at program start, and the language makes that safe
// when threads race. While the environment supplies an instance, this one is not built and the
// real library is not bound through it.
TLoadDLLs& builtIn() {
    static TLoadDLLs instance;
    return instance;
}

} // namespace

// Binding happens in the body because it needs FUdev and the emptied function table, and both are
// declared after FCanNotifyDevices. Calling BindUdev from that flag's initialiser would use
// members not yet constructed.
TLoadDLLs::TLoadDLLs(const QByteArray& udevLibrary) : FUdev(udevLibrary) {
    FCanNotifyDevices = BindUdev();
}

// Objects handed out by the operations are not tracked here; whoever obtained them must release
// them through the matching unref operation while the instance still exists.
TLoadDLLs::~TLoadDLLs() = default;

// Fills the function table and returns whether every name was found. A library that did not load
// leaves the table as the class initialises it, all null, so each operation yields its failure
// result.
bool TLoadDLLs::BindUdev() {
    if (!FUdev.isLoaded())
        return false;
    UdevFunctions& f = FUdevFunctions;
    bool all = true;
    // resolve stands to the left of && so that it runs for every name even after one has failed;
    // all then stays false whatever follows. The type of fn comes from the table's field, and a
    // lookup by name cannot check it, so the field must match the library's real signature.
    auto bind = [&](const char* name, auto*& fn) { all = FUdev.resolve(name, fn) && all; };
    // Each string must be the exact exported name. A new function needs its field in the table and
    // a line here: without the line its pointer stays null, and its operation reports failure even
    // though CanNotifyDevices is true.
    bind("udev_new", f.udev_new);
    bind("udev_unref", f.udev_unref);
    bind("udev_enumerate_new", f.udev_enumerate_new);
    bind("udev_enumerate_add_match_subsystem", f.udev_enumerate_add_match_subsystem);
    bind("udev_enumerate_scan_devices", f.udev_enumerate_scan_devices);
    bind("udev_enumerate_get_list_entry", f.udev_enumerate_get_list_entry);
    bind("udev_enumerate_unref", f.udev_enumerate_unref);
    bind("udev_list_entry_get_next", f.udev_list_entry_get_next);
    bind("udev_list_entry_get_name", f.udev_list_entry_get_name);
    bind("udev_device_new_from_syspath", f.udev_device_new_from_syspath);
    bind("udev_device_get_devnode", f.udev_device_get_devnode);
    bind("udev_device_get_sysname", f.udev_device_get_sysname);
    bind("udev_device_get_syspath", f.udev_device_get_syspath);
    bind("udev_device_get_subsystem", f.udev_device_get_subsystem);
    bind("udev_device_get_devtype", f.udev_device_get_devtype);
    bind("udev_device_get_parent", f.udev_device_get_parent);
    bind("udev_device_get_parent_with_subsystem_devtype",
         f.udev_device_get_parent_with_subsystem_devtype);
    bind("udev_device_get_sysattr_value", f.udev_device_get_sysattr_value);
    bind("udev_device_get_property_value", f.udev_device_get_property_value);
    bind("udev_device_get_action", f.udev_device_get_action);
    bind("udev_device_unref", f.udev_device_unref);
    bind("udev_monitor_new_from_netlink", f.udev_monitor_new_from_netlink);
    bind("udev_monitor_filter_add_match_subsystem_devtype",
         f.udev_monitor_filter_add_match_subsystem_devtype);
    bind("udev_monitor_enable_receiving", f.udev_monitor_enable_receiving);
    bind("udev_monitor_get_fd", f.udev_monitor_get_fd);
    bind("udev_monitor_receive_device", f.udev_monitor_receive_device);
    bind("udev_monitor_unref", f.udev_monitor_unref);
    if (!all) {
        // Half a library is no library: the program must not find some of
        // its functions working and others not.
        f = UdevFunctions{};
        // The table is emptied before the library is let go, so forward finds null pointers
        // instead of addresses in code that may no longer be mapped.
        FUdev.unload();
    }
    return all;
}

// A null result means either that the library is not bound or that it could not create a context.
// A context that is returned carries a reference, given back with UdevUnref.
udev* TLoadDLLs::UdevNew() {
    return forward(FUdevFunctions.udev_new, static_cast<udev*>(nullptr));
}

udev* TLoadDLLs::UdevUnref(udev* context) {
    return forward(FUdevFunctions.udev_unref, static_cast<udev*>(nullptr), context);
}

udev_enumerate* TLoadDLLs::UdevEnumerateNew(udev* context) {
    return forward(FUdevFunctions.udev_enumerate_new, static_cast<udev_enumerate*>(nullptr),
                   context);
}

// Matches must be added before UdevEnumerateScanDevices, since the scan applies them while it
// collects devices.
int TLoadDLLs::UdevEnumerateAddMatchSubsystem(udev_enumerate* enumerate, const char* subsystem) {
    return forward(FUdevFunctions.udev_enumerate_add_match_subsystem, kNotBound, enumerate,
                   subsystem);
}

int TLoadDLLs::UdevEnumerateScanDevices(udev_enumerate* enumerate) {
    return forward(FUdevFunctions.udev_enumerate_scan_devices, kNotBound, enumerate);
}

// Gives the head of the list the last scan built. It is null for an empty list as well as for an
// unbound library, so a loop over the entries simply does not run.
udev_list_entry* TLoadDLLs::UdevEnumerateGetListEntry(udev_enumerate* enumerate) {
    return forward(FUdevFunctions.udev_enumerate_get_list_entry,
                   static_cast<udev_list_entry*>(nullptr), enumerate);
}

// The list entries and their names belong to the enumeration, so they must not be used once its
// last reference is dropped.
udev_enumerate* TLoadDLLs::UdevEnumerateUnref(udev_enumerate* enumerate) {
    return forward(FUdevFunctions.udev_enumerate_unref, static_cast<udev_enumerate*>(nullptr),
                   enumerate);
}

udev_list_entry* TLoadDLLs::UdevListEntryGetNext(udev_list_entry* entry) {
    return forward(FUdevFunctions.udev_list_entry_get_next, static_cast<udev_list_entry*>(nullptr),
                   entry);
}

// For an enumeration's entries the name is the device's sysfs path, which is what
// UdevDeviceNewFromSyspath takes.
const char* TLoadDLLs::UdevListEntryGetName(udev_list_entry* entry) {
    return forward(FUdevFunctions.udev_list_entry_get_name, static_cast<const char*>(nullptr),
                   entry);
}

// The device comes with a reference that the caller drops with UdevDeviceUnref. Null is also an
// ordinary answer here, as a device can be unplugged between the scan and this call.
udev_device* TLoadDLLs::UdevDeviceNewFromSyspath(udev* context, const char* syspath) {
    return forward(FUdevFunctions.udev_device_new_from_syspath, static_cast<udev_device*>(nullptr),
                   context, syspath);
}

// The string belongs to the device, as with the other text getters below, so copy it before the
// device is released. Null is possible with a bound library too, for a device that has no node.
const char* TLoadDLLs::UdevDeviceGetDevnode(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_devnode, static_cast<const char*>(nullptr),
                   device);
}

const char* TLoadDLLs::UdevDeviceGetSysname(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_sysname, static_cast<const char*>(nullptr),
                   device);
}

const char* TLoadDLLs::UdevDeviceGetSyspath(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_syspath, static_cast<const char*>(nullptr),
                   device);
}

const char* TLoadDLLs::UdevDeviceGetSubsystem(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_subsystem, static_cast<const char*>(nullptr),
                   device);
}

const char* TLoadDLLs::UdevDeviceGetDevtype(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_devtype, static_cast<const char*>(nullptr),
                   device);
}

// The parent is owned by the child and carries no reference of its own: do not unref it, and do
// not use it after the child is released.
udev_device* TLoadDLLs::UdevDeviceGetParent(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_parent, static_cast<udev_device*>(nullptr),
                   device);
}

// Climbs until an ancestor matches, with the same ownership as UdevDeviceGetParent. A null devtype
// accepts any type within the subsystem.
udev_device* TLoadDLLs::UdevDeviceGetParentWithSubsystemDevtype(udev_device* device,
                                                                const char* subsystem,
                                                                const char* devtype) {
    return forward(FUdevFunctions.udev_device_get_parent_with_subsystem_devtype,
                   static_cast<udev_device*>(nullptr), device, subsystem, devtype);
}

const char* TLoadDLLs::UdevDeviceGetSysattrValue(udev_device* device, const char* sysattr) {
    return forward(FUdevFunctions.udev_device_get_sysattr_value, static_cast<const char*>(nullptr),
                   device, sysattr);
}

const char* TLoadDLLs::UdevDeviceGetPropertyValue(udev_device* device, const char* key) {
    return forward(FUdevFunctions.udev_device_get_property_value, static_cast<const char*>(nullptr),
                   device, key);
}

// Set for devices that arrive through a monitor; one made from a sysfs path has no action and
// gives null.
const char* TLoadDLLs::UdevDeviceGetAction(udev_device* device) {
    return forward(FUdevFunctions.udev_device_get_action, static_cast<const char*>(nullptr),
                   device);
}

udev_device* TLoadDLLs::UdevDeviceUnref(udev_device* device) {
    return forward(FUdevFunctions.udev_device_unref, static_cast<udev_device*>(nullptr), device);
}

udev_monitor* TLoadDLLs::UdevMonitorNewFromNetlink(udev* context, const char* name) {
    return forward(FUdevFunctions.udev_monitor_new_from_netlink,
                   static_cast<udev_monitor*>(nullptr), context, name);
}

// Belongs before UdevMonitorEnableReceiving, so that no unwanted event is queued before the filter
// is in place.
int TLoadDLLs::UdevMonitorFilterAddMatchSubsystemDevtype(udev_monitor* monitor,
                                                         const char* subsystem,
                                                         const char* devtype) {
    return forward(FUdevFunctions.udev_monitor_filter_add_match_subsystem_devtype, kNotBound,
                   monitor, subsystem, devtype);
}

int TLoadDLLs::UdevMonitorEnableReceiving(udev_monitor* monitor) {
    return forward(FUdevFunctions.udev_monitor_enable_receiving, kNotBound, monitor);
}

// Check for a negative value before waiting on the descriptor. It belongs to the monitor, which
// closes it when released, so callers must not close it themselves.
int TLoadDLLs::UdevMonitorGetFd(udev_monitor* monitor) {
    return forward(FUdevFunctions.udev_monitor_get_fd, kNotBound, monitor);
}

// Each device received carries its own reference and needs UdevDeviceUnref; null means there was
// none to take.
udev_device* TLoadDLLs::UdevMonitorReceiveDevice(udev_monitor* monitor) {
    return forward(FUdevFunctions.udev_monitor_receive_device, static_cast<udev_device*>(nullptr),
                   monitor);
}

udev_monitor* TLoadDLLs::UdevMonitorUnref(udev_monitor* monitor) {
    return forward(FUdevFunctions.udev_monitor_unref, static_cast<udev_monitor*>(nullptr), monitor);
}

// The choice is made anew on every call, so an instance given by the environment takes effect at
// once. Udev objects should go back to the instance they came from, so the environment's choice
// should not change while any are held.
TLoadDLLs& LoadDLLs() {
    const Environment* environment = environmentOf(QCoreApplication::instance());
    return environment && environment->systemLibraries ? *environment->systemLibraries : builtIn();
}

// False also when the library loaded but lacked a single function, because BindUdev then drops the
// whole binding.
bool LdCanNotifyDevices() {
    return LoadDLLs().CanNotifyDevices();
}
// The answer is a fixed member value, yet asking still goes through LoadDLLs, so this can be the
// call that first builds the built-in instance and tries to bind the library.
bool LdHasManifest() {
    return LoadDLLs().HasManifest();
}
bool LdIsXPOrLater() {
    return LoadDLLs().IsXPOrLater();
}

// From here on each function picks the current instance and passes its arguments on unchanged, so
// results, ownership and failure values are those of the member operation.
udev* LdUdevNew() {
    return LoadDLLs().UdevNew();
}
udev* LdUdevUnref(udev* context) {
    return LoadDLLs().UdevUnref(context);
}

udev_enumerate* LdUdevEnumerateNew(udev* context) {
    return LoadDLLs().UdevEnumerateNew(context);
}

int LdUdevEnumerateAddMatchSubsystem(udev_enumerate* enumerate, const char* subsystem) {
    return LoadDLLs().UdevEnumerateAddMatchSubsystem(enumerate, subsystem);
}

int LdUdevEnumerateScanDevices(udev_enumerate* enumerate) {
    return LoadDLLs().UdevEnumerateScanDevices(enumerate);
}

udev_list_entry* LdUdevEnumerateGetListEntry(udev_enumerate* enumerate) {
    return LoadDLLs().UdevEnumerateGetListEntry(enumerate);
}

udev_enumerate* LdUdevEnumerateUnref(udev_enumerate* enumerate) {
    return LoadDLLs().UdevEnumerateUnref(enumerate);
}

udev_list_entry* LdUdevListEntryGetNext(udev_list_entry* entry) {
    return LoadDLLs().UdevListEntryGetNext(entry);
}

const char* LdUdevListEntryGetName(udev_list_entry* entry) {
    return LoadDLLs().UdevListEntryGetName(entry);
}

udev_device* LdUdevDeviceNewFromSyspath(udev* context, const char* syspath) {
    return LoadDLLs().UdevDeviceNewFromSyspath(context, syspath);
}

const char* LdUdevDeviceGetDevnode(udev_device* device) {
    return LoadDLLs().UdevDeviceGetDevnode(device);
}

const char* LdUdevDeviceGetSysname(udev_device* device) {
    return LoadDLLs().UdevDeviceGetSysname(device);
}

const char* LdUdevDeviceGetSyspath(udev_device* device) {
    return LoadDLLs().UdevDeviceGetSyspath(device);
}

const char* LdUdevDeviceGetSubsystem(udev_device* device) {
    return LoadDLLs().UdevDeviceGetSubsystem(device);
}

const char* LdUdevDeviceGetDevtype(udev_device* device) {
    return LoadDLLs().UdevDeviceGetDevtype(device);
}

udev_device* LdUdevDeviceGetParent(udev_device* device) {
    return LoadDLLs().UdevDeviceGetParent(device);
}

udev_device* LdUdevDeviceGetParentWithSubsystemDevtype(udev_device* device, const char* subsystem,
                                                       const char* devtype) {
    return LoadDLLs().UdevDeviceGetParentWithSubsystemDevtype(device, subsystem, devtype);
}

const char* LdUdevDeviceGetSysattrValue(udev_device* device, const char* sysattr) {
    return LoadDLLs().UdevDeviceGetSysattrValue(device, sysattr);
}

const char* LdUdevDeviceGetPropertyValue(udev_device* device, const char* key) {
    return LoadDLLs().UdevDeviceGetPropertyValue(device, key);
}

const char* LdUdevDeviceGetAction(udev_device* device) {
    return LoadDLLs().UdevDeviceGetAction(device);
}

udev_device* LdUdevDeviceUnref(udev_device* device) {
    return LoadDLLs().UdevDeviceUnref(device);
}

udev_monitor* LdUdevMonitorNewFromNetlink(udev* context, const char* name) {
    return LoadDLLs().UdevMonitorNewFromNetlink(context, name);
}

int LdUdevMonitorFilterAddMatchSubsystemDevtype(udev_monitor* monitor, const char* subsystem,
                                                const char* devtype) {
    return LoadDLLs().UdevMonitorFilterAddMatchSubsystemDevtype(monitor, subsystem, devtype);
}

int LdUdevMonitorEnableReceiving(udev_monitor* monitor) {
    return LoadDLLs().UdevMonitorEnableReceiving(monitor);
}

int LdUdevMonitorGetFd(udev_monitor* monitor) {
    return LoadDLLs().UdevMonitorGetFd(monitor);
}

udev_device* LdUdevMonitorReceiveDevice(udev_monitor* monitor) {
    return LoadDLLs().UdevMonitorReceiveDevice(monitor);
}

// Teardown needs no test for a bound library: when it is absent, LdUdevMonitorNewFromNetlink gave
// null, and this call touches nothing and returns null again.
udev_monitor* LdUdevMonitorUnref(udev_monitor* monitor) {
    return LoadDLLs().UdevMonitorUnref(monitor);
}
