#pragma once

#include "platform/Loaddll.h"
#include "support/TestEnvironment.h"

// Puts an instance of TLoadDLLs behind the free Ld functions, through the
// application's environment, for the life of the guard.
class LoadDllsGuard {
public:
    explicit LoadDllsGuard(TLoadDLLs& instance) : m_previous(testenv::current()->systemLibraries) {
        testenv::setSystemLibraries(&instance);
    }
    ~LoadDllsGuard() { testenv::setSystemLibraries(m_previous); }
    LoadDllsGuard(const LoadDllsGuard&) = delete;
    LoadDllsGuard& operator=(const LoadDllsGuard&) = delete;

private:
    TLoadDLLs* m_previous;
};

// A library name that the loader will not find.
inline constexpr const char* kMissingUdevLibrary = "libzqd640-test-no-such-library.so.1";
