#pragma once

#include <QChar>
#include <QStringView>

// Hexadecimal digits as the scanner's data and the program's files carry
// them, in either letter case.

// The value of one digit; -1 for anything that is no hex digit.
inline int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The value of a run of digits; 0 when it is empty, holds anything that is
// no hex digit, or has more digits than the type can hold.
template <typename T> T HexDigitsValue(QStringView digits) {
    if (digits.isEmpty() || digits.size() > static_cast<qsizetype>(2 * sizeof(T)))
        return 0;
    T value = 0;
    for (const QChar c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return 0;
        value = static_cast<T>(value << 4 | static_cast<T>(d));
    }
    return value;
}
