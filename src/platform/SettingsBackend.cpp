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

namespace {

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

std::unique_ptr<QSettings> openLayer(QSettings::Scope scope, const KeyPath& path) {
    // The program's own reader of the files, never QSettings' one: that
    // decodes typed values, and a damaged or crafted one can exhaust memory.
    auto layer =
        std::make_unique<QSettings>(ini::format(), scope, path.organisation, path.application);
    layer->setFallbacksEnabled(false);
    if (!path.group.isEmpty())
        layer->beginGroup(path.group);
    return layer;
}

bool groupHasContent(QSettings& layer) {
    return !layer.childKeys().isEmpty() || !layer.childGroups().isEmpty();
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

    std::unique_ptr<Key> key(new Key);
    key->m_layers.push_back(openLayer(QSettings::UserScope, *parsed));
    if (root == Root::Machine)
        key->m_layers.push_back(openLayer(QSettings::SystemScope, *parsed));

    if (access == Access::ReadWrite) {
        if (!key->m_layers.front()->isWritable())
            return nullptr;
        key->m_writable = true;
        return key;
    }
    for (const auto& layer : key->m_layers) {
        if (groupHasContent(*layer))
            return key;
    }
    return nullptr;
}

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
    QSettings& user = *m_layers.front();
    user.sync();
    return user.status() != QSettings::AccessError;
}

} // namespace settings
