#include "app/Tcrypt.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::uint8_t rotl(std::uint8_t x, std::uint8_t n) {
    n &= 7;
    return n == 0 ? x : static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::uint8_t rotr(std::uint8_t x, std::uint8_t n) {
    n &= 7;
    return n == 0 ? x : static_cast<std::uint8_t>((x >> n) | (x << (8 - n)));
}

// The value that one byte of a block contributes to mixing its neighbours.
constexpr std::uint8_t mix(std::uint8_t x) {
    return rotl(static_cast<std::uint8_t>(x * (2 * x + 1)), 3);
}

constexpr std::uint8_t add(std::uint8_t x, int d) {
    return static_cast<std::uint8_t>(x + d);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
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
    std::array<char, 9> digits{};
    for (qsizetype k = 0; k < blocks; ++k) {
        std::array<std::uint8_t, 4> block;
        for (qsizetype j = 0; j < 4; ++j) {
            const qsizetype at = k * 4 + j;
            block[j] = static_cast<std::uint8_t>(at < text.size() ? text[at] : m_pad);
        }
        EncodeBlock(block, digits);
        std::copy_n(digits.data(), 8, hex.data() + k * 8);
    }
    return hex;
}

QByteArray TCrypt::Decode(QByteArrayView hex) {
    const qsizetype n = hex.size() / 2 / 4 * 4;
    if (n == 0)
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    auto* raw = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (qsizetype i = 0; i < n; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return {};
        raw[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    for (qsizetype k = 0; k < n; k += 4)
        decodeBlock(raw + k);
    return trimAnsi(bytes);
}

QString TCrypt::EncodeText(const QString& text, int codePage) const {
    return QString::fromLatin1(Encode(codepage::encode(text, codePage)));
}

QString TCrypt::DecodeText(const QString& hex, int codePage) {
    // Characters beyond Latin-1 turn into '?', which is no hex digit, so a
    // line holding one fails as a whole like any other stray character.
    return codepage::decode(Decode(hex.toLatin1()), codePage);
}
