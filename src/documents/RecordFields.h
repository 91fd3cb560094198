#pragma once

#include <QString>
#include <QStringView>

// Fields of a scanner file held as hex text (two digits per byte). Offsets
// and sizes count bytes. A file may end anywhere, also inside a field, and
// may hold characters that are no hex digits: every reader here stays within
// the text and gives its default for what is not there.
namespace recordfields {

// The digits of the field that lie within the text; empty when the field
// lies wholly beyond its end.
QStringView Digits(QStringView hex, qsizetype offset, qsizetype size);

// An unsigned number of `size` bytes, most significant first, read from the
// digits that are there; `absent` when none is, or when they are no number.
int Number(QStringView hex, qsizetype offset, qsizetype size, int absent);

// A text of `size` bytes: the bytes before the first 00 or FF byte (or pair
// that is no hex), each one character of the scanner's code page.
QString Text(QStringView hex, qsizetype offset, qsizetype size);

// The digits of the field as they stand in the file.
inline QString Hex(QStringView hex, qsizetype offset, qsizetype size) {
    return Digits(hex, offset, size).toString();
}

// The value of one or two hex digits, or -1 when they are none.
int PairValue(QStringView pair);

} // namespace recordfields
