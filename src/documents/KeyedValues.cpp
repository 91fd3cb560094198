// A document's values of the keys with one prefix, found in one pass over its lines.
#include "documents/KeyedValues.h"

#include "documents/MeasurementDocument.h"

namespace {

// Keys equal in any letter case fold to the same text, character by
// character as the document compares them.
QString folded(QStringView key) {
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i].isHighSurrogate() && i + 1 < key.size() && key[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::toCaseFolded(QChar::surrogateToUcs4(key[i], key[i + 1]));
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
            ++i;
        } else {
            out += key[i].toCaseFolded();
        }
    }
    return out;
}

} // namespace

KeyedValues::KeyedValues(const MeasurementDocument& doc, QStringView prefix)
    : m_doc(doc), m_prefix(prefix.toString()) {
    for (int i = 0; i < doc.count(); ++i) {
        const QStringView line = doc.line(i);
        if (MeasurementDocument::isSectionLine(line))
            continue;
        const QStringView key = KeyViewOfLine(line);
        if (key.isNull() || !key.startsWith(m_prefix, Qt::CaseInsensitive))
            continue;
        const QString name = folded(key);
        if (!m_lines.contains(name))
            m_lines.insert(name, i);
    }
}

QString KeyedValues::value(const QString& key) const {
    if (!key.startsWith(m_prefix, Qt::CaseInsensitive))
        return m_doc.value(key);
    const int i = m_lines.value(folded(key), -1);
    return i < 0 ? QString() : ValueOfLine(m_doc.line(i));
}
