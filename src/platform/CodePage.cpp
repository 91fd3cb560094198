#include "platform/CodePage.h"

#include <cstdint>
#include <cstring>

namespace {

#include "platform/CodePageTables.inc"

const char16_t* tableFor(int codePage) {
    switch (codePage) {
    case 1250:
        return kCp1250;
    case 1251:
        return kCp1251;
    case 1252:
        return kCp1252;
    case 1253:
        return kCp1253;
    case 1254:
        return kCp1254;
    case 1255:
        return kCp1255;
    case 1256:
        return kCp1256;
    case 1257:
        return kCp1257;
    default:
        return nullptr;
    }
}

const char16_t* tableOrProgram(int codePage) {
    const char16_t* t = tableFor(codePage);
    return t ? t : kCp1250;
}

bool isAscii(QByteArrayView bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t high = 0;
    for (; end - p >= 32; p += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, sizeof w);
        high |= w[0] | w[1] | w[2] | w[3];
    }
    for (; p < end; ++p)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

char reverseLookup(const char16_t* table, char16_t ch) {
    for (int i = 0; i < 128; ++i) {
        if (table[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

namespace codepage {

bool isSupported(int codePage) {
    return tableFor(codePage) != nullptr;
}

QChar toChar(unsigned char byte, int codePage) {
    if (byte < 0x80)
        return QChar(byte);
    return QChar(tableOrProgram(codePage)[byte - 0x80]);
}

char fromChar(QChar ch, int codePage) {
    const char16_t u = ch.unicode();
    if (u < 0x80)
        return static_cast<char>(u);
    return reverseLookup(tableOrProgram(codePage), u);
}

QString decode(QByteArrayView bytes, int codePage) {
    // Most text is ASCII, which every code page shares; Qt converts that in
    // bulk.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    const char16_t* table = tableOrProgram(codePage);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = b < 0x80 ? QChar(b) : QChar(table[b - 0x80]);
    }
    return out;
}

QByteArray encode(QStringView text, int codePage) {
    char16_t wide = 0;
    for (const QChar c : text)
        wide |= c.unicode();
    if (wide < 0x80)
        return text.toLatin1();
    const char16_t* table = tableOrProgram(codePage);
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is one character to the user:
        // it becomes one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out[n++] = '?';
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        out[n++] = u < 0x80 ? static_cast<char>(u) : reverseLookup(table, u);
    }
    out.truncate(n);
    return out;
}

} // namespace codepage

QString trimAnsi(const QString& text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QByteArray trimAnsi(const QByteArray& bytes) {
    qsizetype b = 0;
    qsizetype e = bytes.size();
    while (b < e && static_cast<unsigned char>(bytes[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(bytes[e - 1]) <= 32)
        --e;
    return bytes.mid(b, e - b);
}
