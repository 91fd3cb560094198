// A stand-in for the device manager library that records each call, so that
// tests can see which function a wrapper reached and with what. Built once
// complete and once without udev_monitor_get_fd.
#include <cstdint>
#include <string>
#include <type_traits>

// The five types are declared but never defined, so a pointer to one carries only its address
// here, and no function in this library can look inside an object it is given.
struct udev;
struct udev_enumerate;
struct udev_list_entry;
struct udev_device;
struct udev_monitor;

namespace {

// One record is kept, not a log: each library call overwrites the one before it, so a test has to
// read these values before it makes its next call.
std::string g_call;
std::string g_args;
const void* g_object = nullptr;
std::intptr_t g_result = 0;

// Distinct addresses to hand out as objects of each kind.
char g_objects[8];

// A string argument as recorded; null shows as "<null>".
const char* text(const char* s) {
    // Without this, a null argument would look like one that was not passed, because record()
    // leaves out a null pointer.
    return s ? s : "<null>";
}

// The pointer is made only to be compared and must never be dereferenced. The index has to stay
// within 0 to 7, the eight bytes of g_objects.
template <typename T> T* object(int i) {
    return reinterpret_cast<T*>(&g_objects[i]);
}

// Stores the call and hands back the result it was given, so each fake function is a single
// expression. For example, subsystem "usb" with a null devtype, both passed through text(), is
// recorded as "usb,<null>".
template <typename R>
R record(const char* call, const void* obj, R result, const char* a = nullptr,
         const char* b = nullptr) {
    g_call = call;
    g_object = obj;
    g_args.clear();
    if (a)
        g_args += a;
    if (b)
        g_args += std::string(",") + b;
    // The branch is chosen at compile time because neither conversion compiles for both kinds: a
    // pointer does not assign to an integer, and reinterpret_cast does not turn an int into a
    // std::intptr_t.
    if constexpr (std::is_pointer_v<R>)
        g_result = reinterpret_cast<std::intptr_t>(result);
    else
        g_result = result;
    return result;
}

} // namespace

// C linkage keeps the plain symbol names that a lookup by name needs, and default visibility
// exports them even if the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// The pointer leads into g_call, so it holds only until the next recorded call; copy the text to
// keep it longer.
FAKE_EXPORT const char* fake_udev_last_call() {
    return g_call.c_str();
}
FAKE_EXPORT const char* fake_udev_last_args() {
    return g_args.c_str();
}
FAKE_EXPORT const void* fake_udev_last_object() {
    return g_object;
}
FAKE_EXPORT std::intptr_t fake_udev_last_result() {
    return g_result;
}

FAKE_EXPORT udev* udev_new() {
    return record("udev_new", nullptr, object<udev>(0));
}
// Null is what is returned and recorded, so the last result reads 0 after it.
FAKE_EXPORT udev* udev_unref(udev* u) {
    return record("udev_unref", u, static_cast<udev*>(nullptr));
}

FAKE_EXPORT udev_enumerate* udev_enumerate_new(udev* u) {
    return record("udev_enumerate_new", u, object<udev_enumerate>(1));
}
// The integer functions return different numbers (11, 12, 21, 22, 23), so a result that came from
// the wrong function shows.
FAKE_EXPORT int udev_enumerate_add_match_subsystem(udev_enumerate* e, const char* subsystem) {
    return record("udev_enumerate_add_match_subsystem", e, 11, text(subsystem));
}
FAKE_EXPORT int udev_enumerate_scan_devices(udev_enumerate* e) {
    return record("udev_enumerate_scan_devices", e, 12);
}
FAKE_EXPORT udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* e) {
    return record("udev_enumerate_get_list_entry", e, object<udev_list_entry>(2));
}
FAKE_EXPORT udev_enumerate* udev_enumerate_unref(udev_enumerate* e) {
    return record("udev_enumerate_unref", e, static_cast<udev_enumerate*>(nullptr));
}
// The same non-null entry comes back for any argument, so a loop that walks the list until null
// does not end here.
FAKE_EXPORT udev_list_entry* udev_list_entry_get_next(udev_list_entry* l) {
    return record("udev_list_entry_get_next", l, object<udev_list_entry>(3));
}
FAKE_EXPORT const char* udev_list_entry_get_name(udev_list_entry* l) {
    return record("udev_list_entry_get_name", l, "/sys/devices/fake/ttyUSB0");
}

FAKE_EXPORT udev_device* udev_device_new_from_syspath(udev* u, const char* syspath) {
    return record("udev_device_new_from_syspath", u, object<udev_device>(4), text(syspath));
}
FAKE_EXPORT const char* udev_device_get_devnode(udev_device* d) {
    return record("udev_device_get_devnode", d, "/dev/ttyUSB0");
}
FAKE_EXPORT const char* udev_device_get_sysname(udev_device* d) {
    return record("udev_device_get_sysname", d, "ttyUSB0");
}
FAKE_EXPORT const char* udev_device_get_syspath(udev_device* d) {
    return record("udev_device_get_syspath", d, "/sys/devices/fake");
}
FAKE_EXPORT const char* udev_device_get_subsystem(udev_device* d) {
    return record("udev_device_get_subsystem", d, "tty");
}
FAKE_EXPORT const char* udev_device_get_devtype(udev_device* d) {
    return record("udev_device_get_devtype", d, "usb_device");
}
FAKE_EXPORT udev_device* udev_device_get_parent(udev_device* d) {
    return record("udev_device_get_parent", d, object<udev_device>(5));
}
FAKE_EXPORT udev_device* udev_device_get_parent_with_subsystem_devtype(udev_device* d,
                                                                       const char* subsystem,
                                                                       const char* devtype) {
    return record("udev_device_get_parent_with_subsystem_devtype", d, object<udev_device>(6),
                  text(subsystem), text(devtype));
}
FAKE_EXPORT const char* udev_device_get_sysattr_value(udev_device* d, const char* sysattr) {
    return record("udev_device_get_sysattr_value", d, "ZQD640 bridge", text(sysattr));
}
FAKE_EXPORT const char* udev_device_get_property_value(udev_device* d, const char* key) {
    return record("udev_device_get_property_value", d, "property", text(key));
}
FAKE_EXPORT const char* udev_device_get_action(udev_device* d) {
    return record("udev_device_get_action", d, "add");
}
FAKE_EXPORT udev_device* udev_device_unref(udev_device* d) {
    return record("udev_device_unref", d, static_cast<udev_device*>(nullptr));
}

FAKE_EXPORT udev_monitor* udev_monitor_new_from_netlink(udev* u, const char* name) {
    return record("udev_monitor_new_from_netlink", u, object<udev_monitor>(7), text(name));
}
FAKE_EXPORT int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor* m,
                                                                const char* subsystem,
                                                                const char* devtype) {
    return record("udev_monitor_filter_add_match_subsystem_devtype", m, 21, text(subsystem),
                  text(devtype));
}
FAKE_EXPORT int udev_monitor_enable_receiving(udev_monitor* m) {
    return record("udev_monitor_enable_receiving", m, 22);
}
#ifndef FAKE_UDEV_OMIT_MONITOR_GET_FD
// When FAKE_UDEV_OMIT_MONITOR_GET_FD is defined the symbol does not exist at all, so looking it up
// by name fails.
FAKE_EXPORT int udev_monitor_get_fd(udev_monitor* m) {
    return record("udev_monitor_get_fd", m, 23);
}
#endif
// This is the same address that udev_device_new_from_syspath returns; only the recorded call name
// tells the two apart.
FAKE_EXPORT udev_device* udev_monitor_receive_device(udev_monitor* m) {
    return record("udev_monitor_receive_device", m, object<udev_device>(4));
}
FAKE_EXPORT udev_monitor* udev_monitor_unref(udev_monitor* m) {
    return record("udev_monitor_unref", m, static_cast<udev_monitor*>(nullptr));
}
