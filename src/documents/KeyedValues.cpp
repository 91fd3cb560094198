// A document's values of the keys with one prefix, found in one pass over its lines.
#include "documents/KeyedValues.h"

#include "documents/MeasurementDocument.h"

#include <QVarLengthArray>

#include <charconv>

bool FoldedKey::operator==(const FoldedKey& other) const {
    return text.compare(other.text, Qt::CaseInsensitive) == 0;
}

size_t qHash(const FoldedKey& key, size_t seed) noexcept {
    // Keys equal in any letter case hash alike: each character is folded
    // as the comparison folds it (ASCII letters without the table: keys are
    // mostly ASCII, and looked up by the thousand).
    const char16_t* text = key.text.utf16();
    const qsizetype size = key.text.size();
    size_t h = seed;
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
    for (int i = 0; i < doc.count(); ++i) {
        const QStringView line = doc.line(i);
        if (MeasurementDocument::isSectionLine(line))
            continue;
        const QStringView key = KeyViewOfLine(line);
        if (key.isNull() || !key.startsWith(m_prefix, Qt::CaseInsensitive))
            continue;
        if (!m_lines.contains(FoldedKey{key}))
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
