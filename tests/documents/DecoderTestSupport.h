#pragma once

#include "documents/MeasurementDocument.h"
#include "platform/CodePage.h"
#include "platform/Hexascii.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small helpers shared by the tests of the record decoders and the import.
namespace decodertest {

inline QString hexOf(const QByteArray& bytes) {
    return BytesToHex(bytes);
}

// Bytes of the scanner's code page for a text written in this source.
inline QByteArray cp(const char* utf8) {
    return codepage::encode(QString::fromUtf8(utf8));
}

// The value of the key, or "<none>" when the document has no line of it.
inline QString valueOr(const MeasurementDocument& doc, const QString& key) {
    return doc.hasKey(key) ? doc.value(key) : QStringLiteral("<none>");
}

// The lines from the section line "[name]" to the end of the document.
inline QStringList linesFrom(const MeasurementDocument& doc, const char* section) {
    const int at = doc.indexOfSection(QString::fromLatin1(section));
    return at < 0 ? QStringList() : doc.toStringList().mid(at);
}

inline int countKeys(const MeasurementDocument& doc, const QString& prefix) {
    int n = 0;
    for (int i = 0; i < doc.count(); ++i) {
        if (KeyOfLine(doc.at(i)).startsWith(prefix))
            ++n;
    }
    return n;
}

} // namespace decodertest
