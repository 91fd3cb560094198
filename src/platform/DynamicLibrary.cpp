// A shared library opened by name at run time, closed when the object goes.
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace {

QString lastLoaderError() {
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

DynamicLibrary::DynamicLibrary(const QByteArray& fileName) {
    if (fileName.isEmpty()) {
        m_error = QStringLiteral("empty library name");
        return;
    }
    dlerror();
    m_handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = lastLoaderError();
}

DynamicLibrary::~DynamicLibrary() {
    unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void* DynamicLibrary::symbol(const char* name) {
    if (!m_handle || !name)
        return nullptr;
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address)
        m_error = lastLoaderError();
    return address;
}

void DynamicLibrary::unload() {
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}
