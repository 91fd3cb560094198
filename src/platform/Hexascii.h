#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// Hex text is how the program holds frames, file chunks and stored reports:
// two hexadecimal digits per byte, upper case when the program writes them.

// Reads 1 to 8 hexadecimal digits (either case) as an unsigned value. Empty
// text, any other character or more than 8 digits is "not hex".
bool ParseHexDigits(QStringView text, std::uint32_t& value);

// One or two digits read as a value, or the default when they are not hex.
int HexValue(QStringView digits, int defaultValue = 0);

// Bytes as upper-case hex text.
QString BytesToHex(QByteArrayView bytes);

// Every whole pair of the text as a byte; a pair that is not hex gives 00 and
// a last single digit is ignored.
QByteArray HexToBytes(QStringView hex);

// Value 0..255 as two upper-case digits.
QString HexByte(int value);

// Cuts the first 2n characters off the front of the hex text (all of them
// when it is shorter) and returns the bytes they hold, up to but not
// including the first 00, FF or pair that is not hex. A last lone digit is
// read on its own. The characters are removed even when the bytes end early,
// so successive calls walk along a reply field by field.
QByteArray TakeHexBytes(QString& hex, int count);

// The same, with the bytes read as characters of the scanner's code page.
void TakeHexText(QString& hex, int count, QString& text);
