// A measurement document: its lines, sections and key=value look-ups.
#include "documents/MeasurementDocument.h"

#include "platform/TextLines.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace {

// Whether the line's key (the text before its first "=") is the key in any
// letter case. Letters compared without regard to case match one for one, so
// only a line with an "=" right after as many characters as the key has can
// match: most lines are passed over by that one look, without a search for
// their "=" or a comparison of their letters.
bool keyMatches(QStringView line, QStringView key) {
    const qsizetype n = key.size();
    if (line.size() <= n || line[n] != QLatin1Char('='))
        return false;
    // An "=" of the key's own would end the line's key before it.
    return !key.contains(QLatin1Char('=')) && line.first(n).compare(key, Qt::CaseInsensitive) == 0;
}

// Below this many unused characters the buffer is never written anew.
constexpr qsizetype kMinimumWaste = 64 * 1024;

// The look-ups of a document left as it is after which its keys are
// indexed: the index costs about what as many look-ups through every line
// cost.
constexpr int kLookupsBeforeIndex = 8;

// A hash of a key of ASCII characters in small letters (FNV-1a); none for
// a key holding any other character.
std::optional<quint32> asciiKeyHash(QStringView key) {
    quint32 h = 2166136261u;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return std::nullopt;
        h = (h ^ (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u)) * 16777619u;
    }
    return h;
}

} // namespace

QStringView KeyViewOfLine(QStringView line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView() : line.left(eq);
}

QStringView ValueViewOfLine(QStringView line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView() : line.mid(eq + 1);
}

QString KeyOfLine(QStringView line) {
    return KeyViewOfLine(line).toString();
}

QString ValueOfLine(QStringView line) {
    return ValueViewOfLine(line).toString();
}

QString KeyLine(QStringView key, QStringView value) {
    QString line;
    line.reserve(key.size() + 1 + value.size());
    line += key;
    line += QLatin1Char('=');
    line += value;
    return line;
}

MeasurementDocument::MeasurementDocument(QString characters, std::vector<Span> lines)
    : m_chars(std::move(characters)), m_lines(std::move(lines)) {
    qsizetype used = 0;
    for (const Span& s : m_lines)
        used += s.size;
    m_unused = std::max<qsizetype>(0, m_chars.size() - used);
}

qsizetype MeasurementDocument::store(QStringView text) {
    const qsizetype start = m_chars.size();
    // A line of this very document: its characters move when the buffer
    // grows, so they are copied out first.
    const QChar* begin = m_chars.constData();
    if (!text.isEmpty() && text.data() >= begin && text.data() < begin + m_chars.size()) {
        const QString copy = text.toString();
        m_chars.append(copy);
    } else {
        m_chars.append(text);
    }
    return start;
}

void MeasurementDocument::compactIfWasteful() {
    if (m_unused < kMinimumWaste || m_unused < m_chars.size() - m_unused)
        return;
    QString chars;
    chars.reserve(m_chars.size() - m_unused);
    for (Span& s : m_lines) {
        const qsizetype start = chars.size();
        chars.append(QStringView(m_chars.constData() + s.start, s.size));
        s.start = start;
    }
    m_chars = std::move(chars);
    m_unused = 0;
}

void MeasurementDocument::set(int index, QStringView text) {
    changed();
    Span& s = m_lines.at(static_cast<std::size_t>(index));
    if (text.size() <= s.size) {
        // In place: memmove copes with a text that is part of this buffer.
        QChar* at = m_chars.data() + s.start;
        std::memmove(static_cast<void*>(at), text.data(),
                     static_cast<std::size_t>(text.size()) * sizeof(QChar));
        m_unused += s.size - text.size();
        s.size = text.size();
    } else {
        const qsizetype start = store(text);
        Span& grown = m_lines[static_cast<std::size_t>(index)];
        m_unused += grown.size;
        grown = {start, text.size()};
    }
    compactIfWasteful();
}

int MeasurementDocument::add(QStringView text) {
    changed();
    const qsizetype start = store(text);
    m_lines.push_back({start, text.size()});
    return count() - 1;
}

void MeasurementDocument::insert(int index, QStringView text) {
    changed();
    const qsizetype start = store(text);
    m_lines.insert(m_lines.begin() + index, Span{start, text.size()});
}

void MeasurementDocument::removeAt(int index) {
    changed();
    const auto at = m_lines.begin() + index;
    // The characters at the end of the buffer are given back at once: lines
    // removed from the last one added backwards (the chunks of an import)
    // would otherwise have the rest moved again and again.
    if (at->start + at->size == m_chars.size())
        m_chars.truncate(at->start);
    else
        m_unused += at->size;
    m_lines.erase(at);
    compactIfWasteful();
}

void MeasurementDocument::clear() {
    changed();
    m_lines.clear();
    m_chars.clear();
    m_unused = 0;
}

void MeasurementDocument::reserve(int lines, qsizetype characters) {
    m_lines.reserve(m_lines.size() + static_cast<std::size_t>(std::max(lines, 0)));
    m_chars.reserve(m_chars.size() + std::max<qsizetype>(characters, 0));
}

QString MeasurementDocument::text() const {
    QString out;
    out.reserve(characters() + 2 * count());
    for (int i = 0; i < count(); ++i) {
        out += line(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

void MeasurementDocument::setText(QStringView text) {
    clear();
    // Counted first, the lines and their characters take one allocation
    // each instead of one for every doubling of the buffers.
    qsizetype lines = 0;
    qsizetype characters = 0;
    ForEachLine(text, [&](QStringView line) {
        ++lines;
        characters += line.size();
    });
    reserve(static_cast<int>(std::min<qsizetype>(lines, INT_MAX)), characters);
    ForEachLine(text, [this](QStringView line) { add(line); });
}

QStringList MeasurementDocument::toStringList() const {
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(at(i));
    return out;
}

int MeasurementDocument::scanForKey(QStringView key) const {
    // Taken straight from the buffer, and the cheap look at the key's end
    // first.
    const QChar* const chars = m_chars.constData();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const QStringView l(chars + m_lines[i].start, m_lines[i].size);
        if (keyMatches(l, key) && !isSectionLine(l))
            return static_cast<int>(i);
    }
    return -1;
}

void MeasurementDocument::buildKeyIndex() const {
    m_keyIndex.clear();
    m_otherKeyLines.clear();
    const QChar* const chars = m_chars.constData();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const QStringView l(chars + m_lines[i].start, m_lines[i].size);
        if (isSectionLine(l))
            continue;
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const std::optional<quint32> hash = asciiKeyHash(l.first(eq));
        if (hash)
            m_keyIndex.push_back({*hash, static_cast<int>(i)});
        else
            m_otherKeyLines.push_back(static_cast<int>(i));
    }
    std::sort(m_keyIndex.begin(), m_keyIndex.end(), [](const KeyEntry& a, const KeyEntry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
    });
    m_keyIndexReady = true;
}

int MeasurementDocument::indexOfKey(const QString& key) const {
    // A key holding "=" is never a line's key (that ends at its first "=").
    if (key.contains(QLatin1Char('=')))
        return -1;
    if (!m_keyIndexReady) {
        if (m_lookupsSinceChange < kLookupsBeforeIndex) {
            ++m_lookupsSinceChange;
            return scanForKey(key);
        }
        buildKeyIndex();
    }
    const std::optional<quint32> hash = asciiKeyHash(key);
    if (!hash)
        return scanForKey(key);
    int found = -1;
    const auto byHash = [](const KeyEntry& e, quint32 h) { return e.hash < h; };
    for (auto it = std::lower_bound(m_keyIndex.begin(), m_keyIndex.end(), *hash, byHash);
         it != m_keyIndex.end() && it->hash == *hash; ++it) {
        if (keyMatches(line(it->line), key)) {
            found = it->line;
            break;
        }
    }
    for (const int i : m_otherKeyLines) {
        if (found >= 0 && i > found)
            break;
        if (keyMatches(line(i), key))
            return i;
    }
    return found;
}

QString MeasurementDocument::value(const QString& key) const {
    const int i = indexOfKey(key);
    return i < 0 ? QString() : ValueOfLine(line(i));
}

void MeasurementDocument::setValue(const QString& key, const QString& value) {
    const int i = indexOfKey(key);
    if (!value.isEmpty()) {
        if (i < 0)
            add(KeyLine(key, value));
        else
            set(i, KeyLine(key, value));
    } else if (i >= 0) {
        removeAt(i);
    }
}

int MeasurementDocument::indexOf(const QString& text) const {
    for (int i = 0; i < count(); ++i) {
        if (line(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MeasurementDocument::indexOfSection(const QString& name) const {
    for (int i = 0; i < count(); ++i) {
        const QStringView l = line(i);
        if (l.size() == name.size() + 2 && l.front() == QLatin1Char('[') &&
            l.back() == QLatin1Char(']') && l.mid(1, name.size()) == QStringView(name))
            return i;
    }
    return -1;
}

int MeasurementDocument::sectionEnd(int sectionLine) const {
    int i = sectionLine + 1;
    while (i < count() && !isSectionLine(line(i)))
        ++i;
    return i;
}

int MeasurementDocument::indexOfKeyInSection(const QString& section, const QString& key) const {
    const int start = indexOfSection(section);
    if (start < 0)
        return -1;
    const int end = sectionEnd(start);
    for (int i = start + 1; i < end; ++i) {
        if (keyMatches(line(i), key))
            return i;
    }
    return -1;
}

QString MeasurementDocument::sectionValue(const QString& section, const QString& key) const {
    const int i = indexOfKeyInSection(section, key);
    return i < 0 ? QString() : ValueOfLine(line(i));
}

bool MeasurementDocument::valueIs(const QString& key, const QString& code) const {
    const int i = indexOfKey(key);
    return ValueViewOfLine(i < 0 ? QStringView() : line(i)) == QStringView(code);
}
