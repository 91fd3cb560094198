#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>

#include <array>
#include <cstdint>

// Hexadecimal digits as the scanner's data and the program's files carry
// them, in either letter case.

// The value of every byte read as a digit, 0xFF for any byte that is no
// digit: readers of long runs of digits (a scrambled line, a file's code
// table) look each byte up once.
inline constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9')
            t[c] = static_cast<std::uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            t[c] = static_cast<std::uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            t[c] = static_cast<std::uint8_t>(c - 'a' + 10);
        else
            t[c] = 0xFF;
    }
    return t;
}();

inline bool IsHexDigit(char c) {
    return kHexDigitValues[static_cast<unsigned char>(c)] != 0xFF;
}

// The value of one digit; -1 for anything that is no hex digit.
inline int HexDigitValue(char c) {
    const std::uint8_t v = kHexDigitValues[static_cast<unsigned char>(c)];
    return v == 0xFF ? -1 : v;
}

inline int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return -1;
    const std::uint8_t v = kHexDigitValues[u];
    return v == 0xFF ? -1 : v;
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

// The bytes that hex text holds, two digits each, up to but not including
// the first 00, FF or pair that is no hex; a last lone digit is left unread.
// Text fields of the scanner's records and stored reports end this way.
inline QByteArray HexTextBytes(QStringView hex) {
    QByteArray bytes;
    const qsizetype count = hex.size() / 2;
    bytes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int high = HexDigitValue(hex[2 * i]);
        const int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            break;
        const int byte = high << 4 | low;
        if (byte == 0x00 || byte == 0xFF)
            break;
        bytes.append(static_cast<char>(byte));
    }
    return bytes;
}
