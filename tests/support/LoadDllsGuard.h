#pragma once

#include "platform/Loaddll.h"

// Puts an instance of TLoadDLLs behind the free Ld functions for the life
// of the guard.
class LoadDllsGuard {
public:
    explicit LoadDllsGuard(TLoadDLLs& instance) : m_previous(ReplaceLoadDLLs(&instance)) {}
    ~LoadDllsGuard() { ReplaceLoadDLLs(m_previous); }
    LoadDllsGuard(const LoadDllsGuard&) = delete;
    LoadDllsGuard& operator=(const LoadDllsGuard&) = delete;

private:
    TLoadDLLs* m_previous;
};

// A library name that the loader will not find.
inline constexpr const char* kMissingUdevLibrary = "libzqd640-test-no-such-library.so.1";
