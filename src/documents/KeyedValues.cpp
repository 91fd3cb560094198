// A document's values of the keys with one prefix, found in one pass over its lines.
#include "documents/KeyedValues.h"

#include "documents/MeasurementDocument.h"

#include <QVarLengthArray>

#include <array>
#include <charconv>

bool FoldedKey::operator==(const FoldedKey& other) const {
    return text.compare(other.text, Qt::CaseInsensitive) == 0;
}

namespace {

// ASCII in lower case, by its code.
constexpr std::array<char16_t, 128> kAsciiLower = [] {
    std::array<char16_t, 128> table{};
    for (char16_t c = 0; c < 128; ++c)
        table[c] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return table;
}();

} // namespace

size_t qHash(const FoldedKey& key, size_t seed) noexcept {
    // Keys equal in any letter case hash alike: each character is folded
    // as the comparison folds it. Keys are mostly ASCII, and looked up by
    // the thousand: a key of ASCII alone (found at once for the whole key)
    // is folded by a table, with no test of each character.
    const char16_t* text = key.text.utf16();
    const qsizetype size = key.text.size();
    size_t h = seed;
    if (QtPrivate::isAscii(key.text)) {
        for (qsizetype i = 0; i < size; ++i)
            h = h * 31 + kAsciiLower[text[i]];
        return h;
    }
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), text[++i]);
            c = QChar::toCaseFolded(c);
        }
        h = h * 31 + c;
    }
    return h;
}

KeyedValues::KeyedValues(const MeasurementDocument& doc, QStringView prefix)
    : m_doc(doc), m_prefix(prefix.toString()) {
    // From the last line to the first, each key's line replacing the one
    // found after it: the first line of a key is kept, with one look-up
    // for each line.
    for (int i = doc.count() - 1; i >= 0; --i) {
        const QStringView line = doc.line(i);
        if (MeasurementDocument::isSectionLine(line))
            continue;
        const QStringView key = KeyViewOfLine(line);
        if (key.isNull() || !key.startsWith(m_prefix, Qt::CaseInsensitive))
            continue;
        m_lines.insert(FoldedKey{key}, i);
    }
}

QString KeyedValues::valueOf(QStringView key) const {
    if (!key.startsWith(m_prefix, Qt::CaseInsensitive))
        return m_doc.value(key.toString());
    const int i = m_lines.value(FoldedKey{key}, -1);
    return i < 0 ? QString() : ValueOfLine(m_doc.line(i));
}

QString KeyedValues::value(const QString& key) const {
    return valueOf(key);
}

QString KeyedValues::value(QStringView key, int number) const {
    // Made on the stack: the runs' keys are looked up by the thousand.
    QVarLengthArray<char16_t, 64> name;
    name.append(key.utf16(), key.size());
    // No formatted print: reading its format and locale costs more than the
    // rest of the look-up.
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    for (const char* d = digits; d != end; ++d)
        name.append(char16_t(*d));
    return valueOf(QStringView(name.constData(), name.size()));
}
