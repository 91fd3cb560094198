#pragma once

#include <QByteArray>
#include <QString>

// A shared library opened by name at run time, closed when the object goes.
// Libraries that the program can do without are bound this way, never at
// link time, so that a machine without them still runs the program.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    // Opens the library with the dynamic loader's search rules; a name with a
    // slash is taken as a path. Symbols stay local to this library.
    explicit DynamicLibrary(const QByteArray& fileName);
    ~DynamicLibrary();

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    // The loader's text for the last failure to open or to find a symbol.
    QString errorString() const { return m_error; }

    // The address of an exported symbol, or null (also when not loaded).
    void* symbol(const char* name);

    // Looks a function up by name into fn; false (and fn null) when missing.
    template <typename F> bool resolve(const char* name, F*& fn) {
        void* address = symbol(name);
        // POSIX guarantees that a data pointer from dlsym converts to a
        // function pointer.
        fn = reinterpret_cast<F*>(address);
        return fn != nullptr;
    }

    void unload();

private:
    void* m_handle = nullptr;
    QString m_error;
};
