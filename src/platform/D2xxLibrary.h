#pragma once

#include "platform/D2xxTypes.h"
#include "platform/DynamicLibrary.h"

#include <QString>

// The library bound by name. Complete only when every entry point the port
// calls was found; an incomplete library is never called.
class D2xxLibrary {
public:
    // The file to open; empty: the library's usual names. Tests name a
    // stand-in library of their own.
    explicit D2xxLibrary(const QString& path = QString());
    ~D2xxLibrary();
    D2xxLibrary(const D2xxLibrary&) = delete;
    D2xxLibrary& operator=(const D2xxLibrary&) = delete;

    // Tries the file given, else the library's usual names.
    bool Load();
    bool Complete() const { return m_complete; }

    d2xx::CreateFileFn CreateFile = nullptr;
    d2xx::CloseHandleFn CloseHandle = nullptr;
    d2xx::GetCommStateFn GetCommState = nullptr;
    d2xx::SetCommStateFn SetCommState = nullptr;
    d2xx::SetCommTimeoutsFn SetCommTimeouts = nullptr;
    d2xx::SetupCommFn SetupComm = nullptr;
    d2xx::ClearCommErrorFn ClearCommError = nullptr;
    d2xx::PurgeCommFn PurgeComm = nullptr;
    d2xx::WriteFileFn WriteFile = nullptr;
    d2xx::ReadFileFn ReadFile = nullptr;
    d2xx::GetLastErrorFn GetLastError = nullptr;
    d2xx::GetLatencyTimerFn GetLatencyTimer = nullptr;
    d2xx::SetLatencyTimerFn SetLatencyTimer = nullptr;
    d2xx::ListDevicesFn ListDevices = nullptr;

private:
    void Unbind();
    QString m_path;
    DynamicLibrary m_library;
    bool m_complete = false;
};
