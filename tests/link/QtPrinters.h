/*
 * Overloads GoogleTest's PrintTo in the types' own global namespace, so failures show quoted text
 * or hex bytes.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << "bytes[" << b.toHex(' ').toStdString() << ']';
}
