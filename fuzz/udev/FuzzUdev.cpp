// A device manager library whose devices a fuzz target describes: the USB
// devices it enumerates and the ttys found by their sysfs paths, each field
// any bytes or missing. The target hands the description over through
// fuzz_udev_describe and then lets the program bind this library as it
// binds the real one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct udev;
struct udev_enumerate;
struct udev_list_entry;
struct udev_device;
struct udev_monitor;

namespace {

using Field = std::optional<std::string>;

struct Device {
    Field syspath, sysname, devtype, devnode, product, serial, manufacturer, type;
    int usbParent = -1;  // a tty's USB device, by its place in the USB list
    bool parent = false; // whether a tty has any parent device
};

std::vector<Device> g_usb;
std::vector<Device> g_tty;

// The input read field by field: a length byte and that many bytes, 255 for
// a field that is missing.
struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
    unsigned byte() { return at < size ? data[at++] : 0; }
    Field field() {
        if (at >= size)
            return std::nullopt;
        const unsigned n = data[at++];
        if (n == 255)
            return std::nullopt;
        const std::size_t take = n < size - at ? n : size - at;
        std::string s(reinterpret_cast<const char*>(data + at), take);
        at += take;
        return s;
    }
};

const char* c(const Field& f) {
    return f ? f->c_str() : nullptr;
}

Device* asDevice(udev_device* d) {
    return reinterpret_cast<Device*>(d);
}

// List entries are the USB devices' places, from 1.
udev_list_entry* entry(std::size_t index) {
    return index < g_usb.size() ? reinterpret_cast<udev_list_entry*>(index + 1) : nullptr;
}
std::size_t indexOf(udev_list_entry* e) {
    return reinterpret_cast<std::uintptr_t>(e) - 1;
}

char g_context;
char g_enumerate;

} // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// The devices: a count of USB devices (at most 4) with their syspath,
// devtype, product, serial and manufacturer; then each tty of `ttyPaths`
// (their sysfs paths, as the program finds them) with its sysname, devnode,
// "type", a parent flag and the place of its USB device (255: none).
FAKE_EXPORT void fuzz_udev_describe(const unsigned char* data, std::size_t size,
                                    const char* const* ttyPaths, int ttyCount) {
    Reader in{data, size};
    g_usb.clear();
    g_tty.clear();
    const unsigned usbCount = in.byte() % 5;
    for (unsigned i = 0; i < usbCount; ++i) {
        Device d;
        d.syspath = in.field();
        d.devtype = in.field();
        d.product = in.field();
        d.serial = in.field();
        d.manufacturer = in.field();
        g_usb.push_back(d);
    }
    for (int i = 0; i < ttyCount; ++i) {
        Device d;
        d.syspath = std::string(ttyPaths[i]);
        d.sysname = in.field();
        d.devnode = in.field();
        d.type = in.field();
        const unsigned flags = in.byte();
        d.parent = flags & 1;
        const unsigned usb = in.byte();
        d.usbParent = usb < g_usb.size() ? int(usb) : -1;
        g_tty.push_back(d);
    }
}

// Lets go of the devices described, room and all, when the target's input
// ends.
FAKE_EXPORT void fuzz_udev_forget() {
    std::vector<Device>().swap(g_usb);
    std::vector<Device>().swap(g_tty);
}

FAKE_EXPORT udev* udev_new() {
    return reinterpret_cast<udev*>(&g_context);
}
FAKE_EXPORT udev* udev_unref(udev*) {
    return nullptr;
}

FAKE_EXPORT udev_enumerate* udev_enumerate_new(udev*) {
    return reinterpret_cast<udev_enumerate*>(&g_enumerate);
}
FAKE_EXPORT int udev_enumerate_add_match_subsystem(udev_enumerate*, const char*) {
    return 0;
}
FAKE_EXPORT int udev_enumerate_scan_devices(udev_enumerate*) {
    return 0;
}
FAKE_EXPORT udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate*) {
    return entry(0);
}
FAKE_EXPORT udev_enumerate* udev_enumerate_unref(udev_enumerate*) {
    return nullptr;
}
FAKE_EXPORT udev_list_entry* udev_list_entry_get_next(udev_list_entry* e) {
    return entry(indexOf(e) + 1);
}
FAKE_EXPORT const char* udev_list_entry_get_name(udev_list_entry* e) {
    return c(g_usb[indexOf(e)].syspath);
}

FAKE_EXPORT udev_device* udev_device_new_from_syspath(udev*, const char* syspath) {
    if (!syspath)
        return nullptr;
    for (std::vector<Device>* list : {&g_usb, &g_tty}) {
        for (Device& d : *list) {
            if (d.syspath && *d.syspath == syspath)
                return reinterpret_cast<udev_device*>(&d);
        }
    }
    return nullptr;
}
FAKE_EXPORT const char* udev_device_get_devnode(udev_device* d) {
    return c(asDevice(d)->devnode);
}
FAKE_EXPORT const char* udev_device_get_sysname(udev_device* d) {
    return c(asDevice(d)->sysname);
}
FAKE_EXPORT const char* udev_device_get_syspath(udev_device* d) {
    return c(asDevice(d)->syspath);
}
FAKE_EXPORT const char* udev_device_get_subsystem(udev_device*) {
    return nullptr;
}
FAKE_EXPORT const char* udev_device_get_devtype(udev_device* d) {
    return c(asDevice(d)->devtype);
}
FAKE_EXPORT udev_device* udev_device_get_parent(udev_device* d) {
    return asDevice(d)->parent ? d : nullptr;
}
FAKE_EXPORT udev_device* udev_device_get_parent_with_subsystem_devtype(udev_device* d, const char*,
                                                                       const char*) {
    const int usb = asDevice(d)->usbParent;
    return usb >= 0 ? reinterpret_cast<udev_device*>(&g_usb[std::size_t(usb)]) : nullptr;
}
FAKE_EXPORT const char* udev_device_get_sysattr_value(udev_device* d, const char* name) {
    const Device& device = *asDevice(d);
    const std::string n = name ? name : "";
    if (n == "product")
        return c(device.product);
    if (n == "serial")
        return c(device.serial);
    if (n == "manufacturer")
        return c(device.manufacturer);
    if (n == "type")
        return c(device.type);
    return nullptr;
}
FAKE_EXPORT const char* udev_device_get_property_value(udev_device*, const char*) {
    return nullptr;
}
FAKE_EXPORT const char* udev_device_get_action(udev_device*) {
    return nullptr;
}
FAKE_EXPORT udev_device* udev_device_unref(udev_device*) {
    return nullptr;
}

// No monitor: the program then lists bridges without following changes.
FAKE_EXPORT udev_monitor* udev_monitor_new_from_netlink(udev*, const char*) {
    return nullptr;
}
FAKE_EXPORT int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor*, const char*,
                                                                const char*) {
    return -1;
}
FAKE_EXPORT int udev_monitor_enable_receiving(udev_monitor*) {
    return -1;
}
FAKE_EXPORT int udev_monitor_get_fd(udev_monitor*) {
    return -1;
}
FAKE_EXPORT udev_device* udev_monitor_receive_device(udev_monitor*) {
    return nullptr;
}
FAKE_EXPORT udev_monitor* udev_monitor_unref(udev_monitor*) {
    return nullptr;
}
