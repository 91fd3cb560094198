#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text lives in memory as QString; the Windows single-byte code pages exist
// only where bytes cross the program's edge (files, the wire, the scrambler).
namespace codepage {

// The code page of the program's own files and of the scanner.
constexpr int kProgram = 1250;

bool isSupported(int codePage);

// Bytes to text. An unsupported code page is read as the program's own.
QString decode(QByteArrayView bytes, int codePage = kProgram);

// Text to bytes; a character the code page cannot hold becomes '?'.
QByteArray encode(QStringView text, int codePage = kProgram);

// The same into buffers of the caller's: `out` takes bytes.size()
// characters; `bytes` takes at most text.size() bytes, and their number is
// returned. Readers and writers of large files convert line by line this
// way, with no string made for each line.
void decodeInto(QByteArrayView bytes, QChar* out, int codePage = kProgram);
qsizetype encodeInto(QStringView text, char* bytes, int codePage = kProgram);

// One byte of a code page as a character, and back ('?' when unmappable).
QChar toChar(unsigned char byte, int codePage = kProgram);
char fromChar(QChar ch, int codePage = kProgram);

} // namespace codepage

// Drops leading and trailing characters with a code of 32 or less. Unlike
// QString::trimmed() it keeps U+00A0 and removes every control character.
QString trimAnsi(const QString& text);
QStringView trimAnsiView(QStringView text);
QByteArray trimAnsi(const QByteArray& bytes);
