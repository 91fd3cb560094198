// The Windows single-byte code pages, where bytes cross the program's edge.
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The upper half of a code page ordered by character, for a binary search
// instead of a walk over all 128 characters for every Polish letter.
struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 128> entries;
};

const Reverse& reverseOf(const char16_t* table) {
    static const std::array<const char16_t*, 8> tables = {kCp1250, kCp1251, kCp1252, kCp1253,
                                                          kCp1254, kCp1255, kCp1256, kCp1257};
    static const std::array<Reverse, 8> reverses = [] {
        std::array<Reverse, 8> r{};
        for (std::size_t t = 0; t < tables.size(); ++t) {
            for (int i = 0; i < 128; ++i)
                r[t].entries[static_cast<std::size_t>(i)] = {tables[t][i],
                                                             static_cast<unsigned char>(0x80 + i)};
            // Equal characters keep their order: the first byte wins.
            std::stable_sort(r[t].entries.begin(), r[t].entries.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        return r;
    }();
    const auto at = std::find(tables.begin(), tables.end(), table);
    return reverses[static_cast<std::size_t>(at - tables.begin())];
}

char reverseLookup(const char16_t* table, char16_t ch) {
    const auto& entries = reverseOf(table).entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), ch,
                                     [](const auto& e, char16_t c) { return e.first < c; });
    return at != entries.end() && at->first == ch ? static_cast<char>(at->second) : '?';
}

// The byte of the character at i, or of the pair of surrogates there: the
// characters taken (1 or 2).
inline qsizetype encodeOne(QStringView text, qsizetype i, char& byte, const char16_t* table) {
    const char16_t u = text[i].unicode();
    if (u < 0x80) {
        byte = static_cast<char>(u);
        return 1;
    }
    // A character outside the basic plane is one character to the user: it
    // becomes one '?', not two.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        byte = '?';
        return 2;
    }
    byte = reverseLookup(table, u);
    return 1;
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
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(encodeInto(text, out.data(), codePage));
    return out;
}

void decodeInto(QByteArrayView bytes, QChar* out, int codePage) {
    const char16_t* table = tableOrProgram(codePage);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    auto* wide = reinterpret_cast<char16_t*>(out);
    qsizetype i = 0;
    // Runs of ASCII, which every code page shares, are only widened, sixteen
    // bytes at a time.
    for (; i + 16 <= n; i += 16) {
#if defined(__SSE2__)
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(chunk) == 0) {
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + i), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + i + 8),
                             _mm_unpackhi_epi8(chunk, zero));
            continue;
        }
#else
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, in + i, 8);
        std::memcpy(&second, in + i + 8, 8);
        if (((first | second) & 0x8080808080808080ull) == 0) {
            for (int k = 0; k < 16; ++k)
                wide[i + k] = in[i + k];
            continue;
        }
#endif
        for (int k = 0; k < 16; ++k) {
            const unsigned char b = in[i + k];
            wide[i + k] = b < 0x80 ? char16_t(b) : table[b - 0x80];
        }
    }
    for (; i < n; ++i) {
        const unsigned char b = in[i];
        wide[i] = b < 0x80 ? char16_t(b) : table[b - 0x80];
    }
}

qsizetype encodeInto(QStringView text, char* bytes, int codePage) {
    const char16_t* table = tableOrProgram(codePage);
    const qsizetype size = text.size();
    qsizetype n = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Runs of ASCII are only narrowed, sixteen characters at a time.
    const auto* wide = reinterpret_cast<const char16_t*>(text.data());
    const __m128i beyondAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (i + 16 <= size) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + i + 8));
        const __m128i high = _mm_and_si128(_mm_or_si128(first, second), beyondAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + n),
                             _mm_packus_epi16(first, second));
            n += 16;
            i += 16;
            continue;
        }
        for (const qsizetype end = i + 16; i < end;)
            i += encodeOne(text, i, bytes[n++], table);
    }
#endif
    while (i < size)
        i += encodeOne(text, i, bytes[n++], table);
    return n;
}

} // namespace codepage

QStringView trimAnsiView(QStringView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.sliced(b, e - b);
}

QString trimAnsi(const QString& text) {
    return trimAnsiView(text).toString();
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
