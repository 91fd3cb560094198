// The vendor's USB-bridge library, bound by name at run time.
#include "platform/D2xxLibrary.h"

#include <QFile>
#include <QStringList>

namespace {

template <typename F> bool bind(DynamicLibrary& library, const char* name, F*& fn) {
    return library.resolve(name, fn);
}

} // namespace

D2xxLibrary::D2xxLibrary(const QString& path) : m_path(path) {}

D2xxLibrary::~D2xxLibrary() {
    Unbind();
}

bool D2xxLibrary::Load() {
    Unbind();
    const QString& configured = m_path;
    const QStringList names = configured.isEmpty() ? QStringList{QStringLiteral("libftd2xx.so"),
                                                                 QStringLiteral("libftd2xx.so.1")}
                                                   : QStringList{configured};
    for (const QString& name : names) {
        m_library = DynamicLibrary(QFile::encodeName(name));
        if (m_library.isLoaded())
            break;
    }
    if (!m_library.isLoaded())
        return false;
    bool all = true;
    all &= bind(m_library, "FT_W32_CreateFile", CreateFile);
    all &= bind(m_library, "FT_W32_CloseHandle", CloseHandle);
    all &= bind(m_library, "FT_W32_GetCommState", GetCommState);
    all &= bind(m_library, "FT_W32_SetCommState", SetCommState);
    all &= bind(m_library, "FT_W32_SetCommTimeouts", SetCommTimeouts);
    all &= bind(m_library, "FT_W32_SetupComm", SetupComm);
    all &= bind(m_library, "FT_W32_ClearCommError", ClearCommError);
    all &= bind(m_library, "FT_W32_PurgeComm", PurgeComm);
    all &= bind(m_library, "FT_W32_WriteFile", WriteFile);
    all &= bind(m_library, "FT_W32_ReadFile", ReadFile);
    all &= bind(m_library, "FT_W32_GetLastError", GetLastError);
    all &= bind(m_library, "FT_GetLatencyTimer", GetLatencyTimer);
    all &= bind(m_library, "FT_SetLatencyTimer", SetLatencyTimer);
    bind(m_library, "FT_ListDevices", ListDevices); // looked up only
    if (!all) {
        Unbind();
        return false;
    }
    m_complete = true;
    return true;
}

void D2xxLibrary::Unbind() {
    CreateFile = nullptr;
    CloseHandle = nullptr;
    GetCommState = nullptr;
    SetCommState = nullptr;
    SetCommTimeouts = nullptr;
    SetupComm = nullptr;
    ClearCommError = nullptr;
    PurgeComm = nullptr;
    WriteFile = nullptr;
    ReadFile = nullptr;
    GetLastError = nullptr;
    GetLatencyTimer = nullptr;
    SetLatencyTimer = nullptr;
    ListDevices = nullptr;
    m_complete = false;
    m_library.unload();
}
