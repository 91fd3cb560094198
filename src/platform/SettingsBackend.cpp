// Typed settings in INI files, named like registry paths.
#include "platform/SettingsBackend.h"

#include "platform/SettingsIni.h"

#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <type_traits>

namespace settings {

// One file as a key sees it: the values of the key's group.
class Layer {
public:
    virtual ~Layer() = default;
    // Whether the group holds a value or a subgroup.
    virtual bool hasContent() const = 0;
    virtual bool contains(const QString& name) const = 0;
    virtual QVariant value(const QString& name) const = 0;
    virtual bool isWritable() const = 0;
    virtual void setValue(const QString& name, const QString& text) = 0;
    virtual void remove(const QString& name) = 0;
    // Writes pending changes; false when the file could not be written.
    virtual bool sync() = 0;
};

struct MemoryFiles::File {
    ini::Map map;
    QByteArray text;
    bool changed = false;
};

namespace {

thread_local MemoryFiles* t_memoryFiles = nullptr;

class FileLayer final : public Layer {
public:
    FileLayer(QSettings::Scope scope, const QString& organisation, const QString& application,
              const QString& group)
        // The program's own reader of the files, never QSettings' one: that
        // decodes typed values, and a damaged or crafted one can exhaust
        // memory.
        : m_settings(ini::format(), scope, organisation, application) {
        m_settings.setFallbacksEnabled(false);
        if (!group.isEmpty())
            m_settings.beginGroup(group);
    }
    bool hasContent() const override {
        auto& settings = const_cast<QSettings&>(m_settings);
        return !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    }
    bool contains(const QString& name) const override { return m_settings.contains(name); }
    QVariant value(const QString& name) const override { return m_settings.value(name); }
    bool isWritable() const override { return m_settings.isWritable(); }
    void setValue(const QString& name, const QString& text) override {
        m_settings.setValue(name, text);
    }
    void remove(const QString& name) override { m_settings.remove(name); }
    bool sync() override {
        m_settings.sync();
        return m_settings.status() != QSettings::AccessError;
    }

private:
    QSettings m_settings;
};

// A file of MemoryFiles: its values are the map the file's text was read
// into, under "group/name" as QSettings names them.
class MemoryLayer final : public Layer {
public:
    MemoryLayer(MemoryFiles::File& file, const QString& group)
        : m_file(file), m_prefix(group.isEmpty() ? QString() : group + QLatin1Char('/')) {}
    bool hasContent() const override {
        const auto next = m_file.map.lowerBound(m_prefix);
        return next != m_file.map.cend() && next.key().startsWith(m_prefix);
    }
    bool contains(const QString& name) const override {
        return m_file.map.contains(m_prefix + name);
    }
    QVariant value(const QString& name) const override { return m_file.map.value(m_prefix + name); }
    bool isWritable() const override { return true; }
    void setValue(const QString& name, const QString& text) override {
        m_file.map.insert(m_prefix + name, text);
        m_file.changed = true;
    }
    void remove(const QString& name) override {
        m_file.changed |= m_file.map.remove(m_prefix + name) > 0;
    }
    bool sync() override {
        if (m_file.changed)
            m_file.text = ini::write(m_file.map);
        m_file.changed = false;
        return true;
    }

private:
    MemoryFiles::File& m_file;
    QString m_prefix;
};

struct KeyPath {
    QString organisation;
    QString application;
    QString group;
};

std::optional<KeyPath> parsePath(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (const QString& part : parts) {
        if (part.contains(QLatin1Char('/')))
            return std::nullopt;
    }
    return KeyPath{parts[1], parts[2], parts.mid(3).join(QLatin1Char('/'))};
}

// The file of the scope, in memory when `memory` holds it.
std::unique_ptr<Layer> openLayer(QSettings::Scope scope, const KeyPath& path,
                                 MemoryFiles::File* memory) {
    if (memory)
        return std::make_unique<MemoryLayer>(*memory, path.group);
    return std::make_unique<FileLayer>(scope, path.organisation, path.application, path.group);
}

bool validName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// What a stored value says as text. Numbers appear as such only when this
// process shares QSettings' cache with a writer that stored them typed;
// in the file they are text all the same. What the file holds in another
// form (ini::Unreadable) is never one of our types.
std::optional<QString> textOf(const QVariant& stored) {
    switch (stored.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return stored.toString();
    default:
        return std::nullopt;
    }
}

} // namespace

std::unique_ptr<Key> Key::open(Root root, const QString& path, Access access) {
    const std::optional<KeyPath> parsed = parsePath(path);
    if (!parsed)
        return nullptr;

    MemoryFiles* memory = t_memoryFiles;
    std::unique_ptr<Key> key(new Key);
    key->m_layers.push_back(
        openLayer(QSettings::UserScope, *parsed, memory ? memory->m_user.get() : nullptr));
    if (root == Root::Machine)
        key->m_layers.push_back(
            openLayer(QSettings::SystemScope, *parsed, memory ? memory->m_system.get() : nullptr));

    if (access == Access::ReadWrite) {
        if (!key->m_layers.front()->isWritable())
            return nullptr;
        key->m_writable = true;
        return key;
    }
    for (const auto& layer : key->m_layers) {
        if (layer->hasContent())
            return key;
    }
    return nullptr;
}

MemoryFiles::MemoryFiles(QByteArray userText, QByteArray systemText)
    : m_user(std::make_unique<File>()), m_system(std::make_unique<File>()),
      m_previous(t_memoryFiles) {
    m_user->map = ini::read(userText);
    m_user->text = std::move(userText);
    m_system->map = ini::read(systemText);
    m_system->text = std::move(systemText);
    t_memoryFiles = this;
}

MemoryFiles::~MemoryFiles() {
    t_memoryFiles = m_previous;
}

QByteArray MemoryFiles::userText() const {
    return m_user->text;
}

Key::Key() = default;

Key::~Key() {
    if (m_writable)
        m_layers.front()->sync();
}

bool Key::valueExists(const QString& name) const {
    if (!validName(name))
        return false;
    for (const auto& layer : m_layers) {
        if (layer->contains(name))
            return true;
    }
    return false;
}

template <typename T> Value<T> Key::read(const QString& name) const {
    Value<T> result;
    if (!validName(name))
        return result;
    for (const auto& layer : m_layers) {
        if (!layer->contains(name))
            continue;
        const std::optional<QString> text = textOf(layer->value(name));
        bool ok = text.has_value();
        if (ok) {
            if constexpr (std::is_same_v<T, QString>) {
                result.value = *text;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                result.value = text->toInt(&ok, 10);
            } else {
                result.value = QLocale::c().toDouble(*text, &ok);
            }
        }
        if (ok) {
            result.status = ValueStatus::Ok;
            return result;
        }
        // A wrong-typed user value hides nothing: the system-wide one may serve.
        result.status = ValueStatus::WrongType;
        result.value = T{};
    }
    return result;
}

Value<QString> Key::readString(const QString& name) const {
    return read<QString>(name);
}

Value<std::int32_t> Key::readInteger(const QString& name) const {
    return read<std::int32_t>(name);
}

Value<double> Key::readDouble(const QString& name) const {
    return read<double>(name);
}

bool Key::write(const QString& name, const QString& text) {
    if (!m_writable || !validName(name))
        return false;
    m_layers.front()->setValue(name, text);
    return true;
}

bool Key::writeString(const QString& name, const QString& value) {
    return write(name, value);
}

bool Key::writeInteger(const QString& name, std::int32_t value) {
    return write(name, QString::number(value));
}

bool Key::writeDouble(const QString& name, double value) {
    return write(name, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool Key::deleteValue(const QString& name) {
    // contains() is false for a group, so a value name never removes a subkey.
    if (!m_writable || !validName(name) || !m_layers.front()->contains(name))
        return false;
    m_layers.front()->remove(name);
    return true;
}

bool Key::flush() {
    if (!m_writable)
        return false;
    return m_layers.front()->sync();
}

} // namespace settings
