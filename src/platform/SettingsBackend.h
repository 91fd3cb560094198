#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Typed settings in INI files through QSettings, in place of a registry;
// the files' text is read and written by the program itself (SettingsIni.h).
// A key is named like a registry path, "\Software\<organisation>\<application>"
// followed by subkeys; the organisation and application name the file, the
// subkeys become groups in it. Both roots write to the user's own file; the
// machine-wide root reads a value from the system-wide file when the user's
// file holds none of the right type.
//
// Values are kept as text so that a file reads the same whether it was just
// written by this process or edited by hand; the type is whether the text
// reads as the type asked for. A value that does not counts as wrong-typed,
// and callers treat that as missing: a damaged file must never stop the
// program.
namespace settings {

enum class Root { Machine, User };
enum class Access { Read, ReadWrite };
enum class ValueStatus { Ok, Missing, WrongType };

template <typename T> struct Value {
    ValueStatus status = ValueStatus::Missing;
    T value{};
    bool ok() const { return status == ValueStatus::Ok; }
};

class Layer;

// The user's and the system-wide settings file held as text in memory
// instead of on disk, for a caller that reads and writes them many times
// over (the settings fuzz target): while one lives, every key this thread
// opens reads and writes these texts, through the same reader and writer
// as the files. The files are untouched.
class MemoryFiles {
public:
    explicit MemoryFiles(QByteArray userText, QByteArray systemText = {});
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // The user's file as a key last wrote it.
    QByteArray userText() const;

    struct File;

private:
    std::unique_ptr<File> m_user;
    std::unique_ptr<File> m_system;
    MemoryFiles* m_previous;
    friend class Key;
};

// One open key, used for the span of one read or write and then dropped;
// nothing is cached between keys beyond what QSettings shares per file.
class Key {
public:
    // Read access yields null when the key exists in no file; read-write
    // access yields null when the user's file cannot be written (the key is
    // created by the first value written). A malformed path yields null.
    static std::unique_ptr<Key> open(Root root, const QString& path, Access access);

    ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool valueExists(const QString& name) const;
    Value<QString> readString(const QString& name) const;
    Value<std::int32_t> readInteger(const QString& name) const;
    Value<double> readDouble(const QString& name) const;

    // Writes go to the user's file and are flushed when the key is dropped.
    // They are refused (false) on a key opened for reading and for a name
    // that is empty or holds a slash or backslash.
    bool writeString(const QString& name, const QString& value);
    bool writeInteger(const QString& name, std::int32_t value);
    bool writeDouble(const QString& name, double value);
    // Removes the value from the user's file; true when it was there.
    bool deleteValue(const QString& name);

    // Writes pending changes now; false when the file could not be written.
    bool flush();

private:
    Key();
    template <typename T> Value<T> read(const QString& name) const;
    bool write(const QString& name, const QString& text);

    // The files a read consults, the user's first; writes go to the first.
    std::vector<std::unique_ptr<Layer>> m_layers;
    bool m_writable = false;
};

} // namespace settings
