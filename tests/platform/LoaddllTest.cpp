/*
 * Checks the free Ld... wrappers around the udev library and the TLoadDLLs instance they go
 * through. One table describes each wrapper's call and is run twice: against a missing library,
 * where each must return its failure value, and against a fake library that records the last call
 * it received. Further tests cover a library that lacks a function, the choice of the instance
 * and, where installed, the real library.
 */
#include "platform/Loaddll.h"

#include "support/LoadDllsGuard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// One free wrapper: what it should reach in the library, and how to call it
// with a marker object so that the call can be recognised.
struct WrapperCase {
    const char* function;
    // The arguments after the object as the fake library records them: joined by commas, with a
    // null string written as <null>.
    const char* args;
    // False for udev_new alone, which takes no object; the fake must then report a null one.
    bool passesObject;
    // What the wrapper returns when no library is bound.
    std::intptr_t failure;
    // Calls the wrapper with the marker as its object and widens the result, pointer or int, to
    // one integer type so that a single loop can compare them all.
    std::function<std::intptr_t(void*)> call;
};

// The udev types are opaque, so the marker's address can pass for any of them as long as nobody
// looks behind it.
template <typename T> T* as(void* marker) {
    return static_cast<T*>(marker);
}
template <typename P> std::intptr_t ptr(P* p) {
    return reinterpret_cast<std::intptr_t>(p);
}

// Wrappers that return a pointer fail with null, those that return an int with a negative errno
// value, as udev's own functions do.
const std::intptr_t kNull = 0;
const std::intptr_t kNoFunction = -ENOSYS;

// A new wrapper needs a row here, or neither the missing nor the fake library is tried with it.
// The strings in a row must match those its lambda passes: "usb" and "usb_device" in the call are
// "usb,usb_device" in the record.
std::vector<WrapperCase> wrapperCases() {
    return {
        {"udev_new", "", false, kNull, [](void*) { return ptr(LdUdevNew()); }},
        {"udev_unref", "", true, kNull, [](void* m) { return ptr(LdUdevUnref(as<udev>(m))); }},
        {"udev_enumerate_new", "", true, kNull,
         [](void* m) { return ptr(LdUdevEnumerateNew(as<udev>(m))); }},
        {"udev_enumerate_add_match_subsystem", "tty", true, kNoFunction,
         [](void* m) {
             return std::intptr_t{LdUdevEnumerateAddMatchSubsystem(as<udev_enumerate>(m), "tty")};
         }},
        {"udev_enumerate_scan_devices", "", true, kNoFunction,
         [](void* m) { return std::intptr_t{LdUdevEnumerateScanDevices(as<udev_enumerate>(m))}; }},
        {"udev_enumerate_get_list_entry", "", true, kNull,
         [](void* m) { return ptr(LdUdevEnumerateGetListEntry(as<udev_enumerate>(m))); }},
        {"udev_enumerate_unref", "", true, kNull,
         [](void* m) { return ptr(LdUdevEnumerateUnref(as<udev_enumerate>(m))); }},
        {"udev_list_entry_get_next", "", true, kNull,
         [](void* m) { return ptr(LdUdevListEntryGetNext(as<udev_list_entry>(m))); }},
        {"udev_list_entry_get_name", "", true, kNull,
         [](void* m) { return ptr(LdUdevListEntryGetName(as<udev_list_entry>(m))); }},
        {"udev_device_new_from_syspath", "/sys/devices/x", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceNewFromSyspath(as<udev>(m), "/sys/devices/x")); }},
        {"udev_device_get_devnode", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetDevnode(as<udev_device>(m))); }},
        {"udev_device_get_sysname", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetSysname(as<udev_device>(m))); }},
        {"udev_device_get_syspath", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetSyspath(as<udev_device>(m))); }},
        {"udev_device_get_subsystem", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetSubsystem(as<udev_device>(m))); }},
        {"udev_device_get_devtype", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetDevtype(as<udev_device>(m))); }},
        {"udev_device_get_parent", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetParent(as<udev_device>(m))); }},
        {"udev_device_get_parent_with_subsystem_devtype", "usb,usb_device", true, kNull,
         [](void* m) {
             return ptr(LdUdevDeviceGetParentWithSubsystemDevtype(as<udev_device>(m), "usb",
                                                                  "usb_device"));
         }},
        {"udev_device_get_sysattr_value", "serial", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetSysattrValue(as<udev_device>(m), "serial")); }},
        {"udev_device_get_property_value", "ID_MODEL", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetPropertyValue(as<udev_device>(m), "ID_MODEL")); }},
        {"udev_device_get_action", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceGetAction(as<udev_device>(m))); }},
        {"udev_device_unref", "", true, kNull,
         [](void* m) { return ptr(LdUdevDeviceUnref(as<udev_device>(m))); }},
        {"udev_monitor_new_from_netlink", "udev", true, kNull,
         [](void* m) { return ptr(LdUdevMonitorNewFromNetlink(as<udev>(m), "udev")); }},
        {"udev_monitor_filter_add_match_subsystem_devtype", "tty,<null>", true, kNoFunction,
         [](void* m) {
             return std::intptr_t{
                 LdUdevMonitorFilterAddMatchSubsystemDevtype(as<udev_monitor>(m), "tty", nullptr)};
         }},
        {"udev_monitor_enable_receiving", "", true, kNoFunction,
         [](void* m) { return std::intptr_t{LdUdevMonitorEnableReceiving(as<udev_monitor>(m))}; }},
        {"udev_monitor_get_fd", "", true, kNoFunction,
         [](void* m) { return std::intptr_t{LdUdevMonitorGetFd(as<udev_monitor>(m))}; }},
        {"udev_monitor_receive_device", "", true, kNull,
         [](void* m) { return ptr(LdUdevMonitorReceiveDevice(as<udev_monitor>(m))); }},
        {"udev_monitor_unref", "", true, kNull,
         [](void* m) { return ptr(LdUdevMonitorUnref(as<udev_monitor>(m))); }},
    };
}

// The fake library's record of its last call.
struct FakeRecord {
    // The results of resolve() are not looked at here: a function that is not found leaves its
    // pointer null, and ready() reports that. The tests must ask ready() before they call through
    // the pointers.
    explicit FakeRecord(const char* path) : library(path) {
        library.resolve("fake_udev_last_call", lastCall);
        library.resolve("fake_udev_last_args", lastArgs);
        library.resolve("fake_udev_last_object", lastObject);
        library.resolve("fake_udev_last_result", lastResult);
    }
    bool ready() const { return lastCall && lastArgs && lastObject && lastResult; }

    // Opening a path that is already loaded gives the same image again, so this second handle sees
    // the calls made through the wrappers. It must stay open for as long as the pointers below are
    // used.
    DynamicLibrary library;
    const char* (*lastCall)() = nullptr;
    const char* (*lastArgs)() = nullptr;
    const void* (*lastObject)() = nullptr;
    std::intptr_t (*lastResult)() = nullptr;
};

bool libraryIsHeld(const char* path) {
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process.
    // That handle counts as a reference of its own, which has to be closed again or the check
    // itself would keep the library in memory.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(TLoadDLLs, MissingLibraryMakesEveryWrapperFailSoftly) {
    TLoadDLLs missing(kMissingUdevLibrary);
    // Declared after the instance it refers to, so it is destroyed first.
    LoadDllsGuard guard(missing);

    EXPECT_FALSE(LdCanNotifyDevices());
    EXPECT_TRUE(LdHasManifest());
    EXPECT_TRUE(LdIsXPOrLater());

    // The marker is never dereferenced: nothing may be called.
    char marker = 0;
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.call(&marker), c.failure);
    }
}

TEST(TLoadDLLs, BoundLibraryForwardsEveryWrapperToItsFunction) {
    TLoadDLLs bound(ZQD_FAKE_UDEV_FULL);
    LoadDllsGuard guard(bound);
    // Stops here if binding failed, since the loop below would then compare failure values with a
    // record that nobody wrote.
    ASSERT_TRUE(LdCanNotifyDevices());
    EXPECT_TRUE(LdHasManifest());
    EXPECT_TRUE(LdIsXPOrLater());

    FakeRecord fake(ZQD_FAKE_UDEV_FULL);
    ASSERT_TRUE(fake.ready()) << fake.library.errorString().toStdString();

    char marker = 0;
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.function);
        const std::intptr_t result = c.call(&marker);
        EXPECT_STREQ(fake.lastCall(), c.function);
        EXPECT_STREQ(fake.lastArgs(), c.args);
        EXPECT_EQ(fake.lastObject(), c.passesObject ? &marker : nullptr);
        // The wrapper must hand back exactly what the function returned, whatever that is.
        EXPECT_EQ(result, fake.lastResult());
    }
}

TEST(TLoadDLLs, LibraryLackingOneFunctionIsNotBoundAtAll) {
    // Were the library already in the process, the same question after the constructor would say
    // nothing about whether the failed binding let go of it.
    ASSERT_FALSE(libraryIsHeld(ZQD_FAKE_UDEV_PARTIAL));
    TLoadDLLs partial(ZQD_FAKE_UDEV_PARTIAL);
    EXPECT_FALSE(partial.CanNotifyDevices());
    EXPECT_FALSE(libraryIsHeld(ZQD_FAKE_UDEV_PARTIAL));

    // udev_new exists in that library, yet it must not be reached.
    LoadDllsGuard guard(partial);
    EXPECT_EQ(LdUdevNew(), nullptr);
    EXPECT_EQ(LdUdevMonitorGetFd(nullptr), -ENOSYS);
}

TEST(TLoadDLLs, TheApplicationsEnvironmentChoosesTheInstance) {
    TLoadDLLs missing(kMissingUdevLibrary);
    // The address is taken before any override, to be compared again once a null pointer has put
    // the built-in instance back.
    TLoadDLLs* builtIn = &LoadDLLs();
    EXPECT_NE(builtIn, &missing);
    testenv::setSystemLibraries(&missing);
    EXPECT_EQ(&LoadDLLs(), &missing);
    testenv::setSystemLibraries(nullptr);
    EXPECT_EQ(&LoadDLLs(), builtIn);
}

TEST(TLoadDLLs, SystemLibraryBindsWhereInstalled) {
    // Asks by a separate route whether the library exists, so that a TLoadDLLs that fails to bind
    // an installed one fails the test instead of skipping it.
    DynamicLibrary probe(TLoadDLLs::kUdevLibrary);
    if (!probe.isLoaded())
        GTEST_SKIP() << "no device manager library on this system";
    TLoadDLLs system;
    ASSERT_TRUE(system.CanNotifyDevices());
    udev* context = system.UdevNew();
    ASSERT_NE(context, nullptr);
    udev_enumerate* enumerate = system.UdevEnumerateNew(context);
    ASSERT_NE(enumerate, nullptr);
    EXPECT_GE(system.UdevEnumerateAddMatchSubsystem(enumerate, "tty"), 0);
    EXPECT_GE(system.UdevEnumerateScanDevices(enumerate), 0);
    // The entries belong to the enumeration, so it may be released only after the walk. A system
    // without such devices gives a null first entry, and the loop does not run.
    for (udev_list_entry* e = system.UdevEnumerateGetListEntry(enumerate); e;
         e = system.UdevListEntryGetNext(e)) {
        const char* name = system.UdevListEntryGetName(e);
        ASSERT_NE(name, nullptr);
        // With a start position of 0, rfind can match only at the beginning, so this asks whether
        // the name starts with /sys/.
        EXPECT_EQ(std::string(name).rfind("/sys/", 0), 0u) << name;
    }
    // The unref functions of udev return null, which leaves the caller no pointer to go on using.
    // The enumeration goes before the context it was made from.
    EXPECT_EQ(system.UdevEnumerateUnref(enumerate), nullptr);
    EXPECT_EQ(system.UdevUnref(context), nullptr);
}
