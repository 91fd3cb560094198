#include "app/Tcrypt.h"

#include "platform/HexDigits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The byte widens to int, so a shift by 8 is defined and a count of 0
// needs no branch of its own.
constexpr std::uint8_t rotl(std::uint8_t x, std::uint8_t n) {
    n &= 7;
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::uint8_t rotr(std::uint8_t x, std::uint8_t n) {
    n &= 7;
    return static_cast<std::uint8_t>((x >> n) | (x << (8 - n)));
}

// The value that one byte of a block contributes to mixing its neighbours.
constexpr std::uint8_t mixOf(std::uint8_t x) {
    return rotl(static_cast<std::uint8_t>(x * (2 * x + 1)), 3);
}

// Every line of a measurement file or a language file goes through these
// per byte; tables keep the work to a look-up each.
constexpr std::array<std::uint8_t, 256> kMix = [] {
    std::array<std::uint8_t, 256> t{};
    for (int x = 0; x < 256; ++x)
        t[x] = mixOf(static_cast<std::uint8_t>(x));
    return t;
}();

inline std::uint8_t mix(std::uint8_t x) {
    return kMix[x];
}

constexpr std::uint8_t add(std::uint8_t x, int d) {
    return static_cast<std::uint8_t>(x + d);
}

void decodeBlock(std::uint8_t* x) {
    x[0] = add(x[0], -7);
    x[1] = add(x[1], -6);
    x[2] = add(x[2], -8);
    x[3] = add(x[3], -5);

    std::uint8_t u = mix(x[2]);
    x[3] = rotr(x[3], u);
    std::uint8_t t = mix(x[0]);
    x[1] = rotr(x[1], t);
    x[1] ^= u;
    x[3] ^= t;

    x[0] = add(x[0], -4);
    x[2] = add(x[2], -3);

    u = mix(x[1]);
    x[2] = rotr(x[2], u);
    t = mix(x[3]);
    x[0] = rotr(x[0], t);
    x[0] ^= u;
    x[2] ^= t;

    x[1] = add(x[1], -2);
    x[3] = add(x[3], -1);

    std::swap(x[0], x[2]);
    std::swap(x[1], x[3]);
}

} // namespace

TCrypt::TCrypt(char padChar) : m_pad(padChar) {}

void TCrypt::ByteToHex(std::uint8_t byte, std::span<char, 2> out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out[0] = digits[byte >> 4];
    out[1] = digits[byte & 0x0F];
}

void TCrypt::EncodeBlock(std::span<const std::uint8_t, 4> block, std::span<char, 9> out) {
    std::uint8_t a = block[0];
    std::uint8_t b = add(block[1], 1);
    std::uint8_t c = block[2];
    std::uint8_t d = add(block[3], 2);

    for (int i = 1; i <= 2; ++i) {
        const std::uint8_t t = mix(b);
        const std::uint8_t u = mix(d);
        const std::uint8_t newA = add(rotl(a ^ t, u), 2 * i + 1);
        const std::uint8_t newC = add(rotl(c ^ u, t), 2 * i + 2);
        a = b;
        b = newC;
        c = d;
        d = newA;
    }
    a = add(a, 7);
    c = add(c, 8);

    ByteToHex(a, out.subspan<0, 2>());
    ByteToHex(b, out.subspan<2, 2>());
    ByteToHex(c, out.subspan<4, 2>());
    ByteToHex(d, out.subspan<6, 2>());
    out[8] = '\0';
}

QByteArray TCrypt::Encode(QByteArrayView text) const {
    const qsizetype blocks = (text.size() + 3) / 4;
    QByteArray hex(blocks * 8, Qt::Uninitialized);
    char* out = hex.data();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const qsizetype whole = text.size() / 4;
    std::array<char, 9> digits{};
    for (qsizetype k = 0; k < blocks; ++k, out += 8) {
        std::array<std::uint8_t, 4> block;
        if (k < whole) {
            std::memcpy(block.data(), bytes + 4 * k, 4);
        } else {
            for (qsizetype j = 0; j < 4; ++j) {
                const qsizetype at = k * 4 + j;
                block[j] = at < text.size() ? bytes[at] : static_cast<std::uint8_t>(m_pad);
            }
        }
        EncodeBlock(block, digits);
        std::memcpy(out, digits.data(), 8);
    }
    return hex;
}

QByteArray TCrypt::Decode(QByteArrayView hex) {
    const qsizetype n = hex.size() / 2 / 4 * 4;
    if (n == 0)
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    auto* raw = reinterpret_cast<std::uint8_t*>(bytes.data());
    const auto* digits = reinterpret_cast<const std::uint8_t*>(hex.data());
    // A stray character shows as a value with bits above the low byte.
    unsigned stray = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned high = kHexDigitValues[digits[2 * i]];
        const unsigned low = kHexDigitValues[digits[2 * i + 1]];
        stray |= (high | low) & 0xF0u;
        raw[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (stray != 0)
        return {};
    for (qsizetype k = 0; k < n; k += 4)
        decodeBlock(raw + k);
    // Trimmed in place: a line is decoded once and its copy would cost as
    // much again.
    qsizetype b = 0;
    qsizetype e = n;
    while (b < e && raw[b] <= 32)
        ++b;
    while (e > b && raw[e - 1] <= 32)
        --e;
    bytes.truncate(e);
    if (b > 0)
        bytes.remove(0, b);
    return bytes;
}

QString TCrypt::EncodeText(const QString& text, int codePage) const {
    return QString::fromLatin1(Encode(codepage::encode(text, codePage)));
}

QString TCrypt::DecodeText(const QString& hex, int codePage) {
    // Characters beyond Latin-1 turn into '?', which is no hex digit, so a
    // line holding one fails as a whole like any other stray character.
    return codepage::decode(Decode(hex.toLatin1()), codePage);
}
