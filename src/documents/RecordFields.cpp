// Fields of a scanner file held as hex text, read without leaving the file.
#include "documents/RecordFields.h"

#include "platform/CodePage.h"
#include "platform/HexDigits.h"

#include <QByteArrayView>
#include <QVarLengthArray>

namespace recordfields {

QStringView Digits(QStringView hex, qsizetype offset, qsizetype size) {
    if (offset < 0 || size <= 0)
        return {};
    const qsizetype from = offset * 2;
    if (from >= hex.size())
        return {};
    return hex.mid(from, qMin(size * 2, hex.size() - from));
}

int PairValue(QStringView pair) {
    if (pair.isEmpty() || pair.size() > 2)
        return -1;
    int value = 0;
    for (QChar c : pair) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

int Number(QStringView hex, qsizetype offset, qsizetype size, int absent) {
    const QStringView digits = Digits(hex, offset, size);
    // Four bytes at most, and those only as far as an int holds them.
    if (digits.isEmpty() || digits.size() > 8)
        return absent;
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return absent;
        value = value * 16 + d;
    }
    return value > 0x7FFFFFFF ? absent : static_cast<int>(value);
}

QString Text(QStringView hex, qsizetype offset, qsizetype size) {
    const QStringView digits = Digits(hex, offset, size);
    // Fields are short: their bytes stay on the stack on their way to text,
    // and a field beyond the record's end costs no allocation at all.
    QVarLengthArray<char, 128> bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int v = PairValue(digits.mid(i, 2));
        if (v <= 0 || v == 0xFF)
            break;
        bytes.append(static_cast<char>(v));
    }
    return codepage::decode(QByteArrayView(bytes.constData(), bytes.size()));
}

} // namespace recordfields
