// The scrambler of a line of text into hex and back, as the measurement files store it.
#include "core/Tcrypt.h"

#include "platform/HexDigits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Paths for processors with more than the x86-64 baseline, chosen at run time.
#define ZQD_TCRYPT_AVX2 1
#endif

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

// Both digits of every byte value, high nibble first: one look-up a byte.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = {digits[b >> 4], digits[b & 0x0F]};
    return t;
}();

// The byte that two digits stand for, looked up by both characters at once
// (the first in the low byte of the index); 0x100 where either is no digit.
// Only the few hundred entries of digit pairs are ever touched. Built on
// first use rather than by the compiler: a table this size passes the
// evaluation limit some compilers set on constant expressions.
const std::array<std::uint16_t, 65536>& pairValues() {
    static const std::array<std::uint16_t, 65536> table = [] {
        std::array<std::uint16_t, 65536> t{};
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const std::uint8_t high = kHexDigitValues[first];
                const std::uint8_t low = kHexDigitValues[second];
                t[first | second << 8] = (high | low) > 0x0F
                                             ? std::uint16_t{0x100}
                                             : static_cast<std::uint16_t>(high << 4 | low);
            }
        }
        return t;
    }();
    return table;
}

inline void encodeBlock(const std::uint8_t* in, char* out) {
    std::uint8_t a = in[0];
    std::uint8_t b = add(in[1], 1);
    std::uint8_t c = in[2];
    std::uint8_t d = add(in[3], 2);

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

    std::memcpy(out, kHexPairs[a].data(), 2);
    std::memcpy(out + 2, kHexPairs[b].data(), 2);
    std::memcpy(out + 4, kHexPairs[c].data(), 2);
    std::memcpy(out + 6, kHexPairs[d].data(), 2);
}

inline void decodeBlock(std::uint8_t* x) {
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

#if defined(__SSE2__)
// The same steps over eight blocks at once, each byte of a block in a
// 16-bit lane of its own vector (the value in the low byte): a line of a
// large file is some thousands of blocks, and the per-byte look-ups and
// rotations by varying counts were most of what reading one cost.
inline __m128i lowBytes(__m128i x) {
    return _mm_and_si128(x, _mm_set1_epi16(0xFF));
}

inline __m128i minus(__m128i x, short d) {
    return lowBytes(_mm_sub_epi16(x, _mm_set1_epi16(d)));
}

inline __m128i mixLanes(__m128i x) {
    const __m128i twice = _mm_add_epi16(x, x);
    const __m128i m = lowBytes(_mm_mullo_epi16(x, _mm_add_epi16(twice, _mm_set1_epi16(1))));
    return lowBytes(_mm_or_si128(_mm_slli_epi16(m, 3), _mm_srli_epi16(m, 5)));
}

// Each byte rotated left by its count's low 3 bits: the lane shifted left
// by 1, 2 and 4 where the count has that bit holds the bits shifted out of
// the byte in its high byte, to be or'ed back into the low one.
inline __m128i rotlLanes(__m128i x, __m128i count) {
    __m128i p = x;
    const auto shiftWhere = [&count, &p](short bit, auto shifted) {
        const __m128i b = _mm_set1_epi16(bit);
        const __m128i where = _mm_cmpeq_epi16(_mm_and_si128(count, b), b);
        p = _mm_or_si128(_mm_andnot_si128(where, p), _mm_and_si128(where, shifted(p)));
    };
    shiftWhere(1, [](__m128i v) { return _mm_slli_epi16(v, 1); });
    shiftWhere(2, [](__m128i v) { return _mm_slli_epi16(v, 2); });
    shiftWhere(4, [](__m128i v) { return _mm_slli_epi16(v, 4); });
    return lowBytes(_mm_or_si128(p, _mm_srli_epi16(p, 8)));
}

// Right by n is left by the rest of 8.
inline __m128i rotrLanes(__m128i x, __m128i count) {
    return rotlLanes(x, _mm_sub_epi16(_mm_setzero_si128(), count));
}

// decodeBlock over the 32 bytes of eight blocks.
inline void decodeEightBlocks(std::uint8_t* x) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 16));
    const __m128i byte = _mm_set1_epi32(0xFF);
    const auto lane = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, shift), byte),
                               _mm_and_si128(_mm_srli_epi32(second, shift), byte));
    };
    __m128i x0 = minus(lane(0), 7);
    __m128i x1 = minus(lane(8), 6);
    __m128i x2 = minus(lane(16), 8);
    __m128i x3 = minus(lane(24), 5);

    __m128i u = mixLanes(x2);
    x3 = rotrLanes(x3, u);
    __m128i t = mixLanes(x0);
    x1 = _mm_xor_si128(rotrLanes(x1, t), u);
    x3 = _mm_xor_si128(x3, t);

    x0 = minus(x0, 4);
    x2 = minus(x2, 3);

    u = mixLanes(x1);
    x2 = rotrLanes(x2, u);
    t = mixLanes(x3);
    x0 = _mm_xor_si128(rotrLanes(x0, t), u);
    x2 = _mm_xor_si128(x2, t);

    x1 = minus(x1, 2);
    x3 = minus(x3, 1);

    // The halves swapped: x2 x3 x0 x1 is the block's order now.
    const __m128i low = _mm_or_si128(x2, _mm_slli_epi16(x3, 8));
    const __m128i high = _mm_or_si128(x0, _mm_slli_epi16(x1, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x + 16), _mm_unpackhi_epi16(low, high));
}
#endif

#if defined(ZQD_TCRYPT_AVX2)
// The steps over sixteen blocks at once in 256-bit vectors, each byte of a
// block in a 16-bit lane as above. A rotation by a varying count is a
// multiplication by the power of two that a byte shuffle looks up, the
// bits carried into the lane's high byte folded back: a few instructions
// where the baseline blends three shifts.
#define ZQD_AVX2 __attribute__((target("avx2")))

ZQD_AVX2 inline __m256i lowBytes256(__m256i x) {
    return _mm256_and_si256(x, _mm256_set1_epi16(0xFF));
}

ZQD_AVX2 inline __m256i minus256(__m256i x, short d) {
    return lowBytes256(_mm256_sub_epi16(x, _mm256_set1_epi16(d)));
}

// Bytes rotated left by the low 3 bits of the count, which the multiplier
// holds as its power of two: the low byte of the product is the shifted
// byte, the high one what was shifted out.
ZQD_AVX2 inline __m256i rotlByPower(__m256i x, __m256i power) {
    const __m256i p = _mm256_mullo_epi16(x, power);
    return lowBytes256(_mm256_or_si256(p, _mm256_srli_epi16(p, 8)));
}

ZQD_AVX2 inline __m256i mixLanes256(__m256i x) {
    const __m256i odd = _mm256_add_epi16(_mm256_add_epi16(x, x), _mm256_set1_epi16(1));
    return rotlByPower(lowBytes256(_mm256_mullo_epi16(x, odd)), _mm256_set1_epi16(8));
}

ZQD_AVX2 inline __m256i plus256(__m256i x, short d) {
    return lowBytes256(_mm256_add_epi16(x, _mm256_set1_epi16(d)));
}

// Left by the count's low 3 bits; the index's high byte, 0x80, shuffles in
// a zero.
ZQD_AVX2 inline __m256i rotlLanes256(__m256i x, __m256i count) {
    const __m256i powers = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                            2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i index = _mm256_or_si256(_mm256_and_si256(count, _mm256_set1_epi16(7)),
                                          _mm256_set1_epi16(static_cast<short>(0x8000)));
    return rotlByPower(x, _mm256_shuffle_epi8(powers, index));
}

// Right by n is left by the rest of 8.
ZQD_AVX2 inline __m256i rotrLanes256(__m256i x, __m256i count) {
    return rotlLanes256(x, _mm256_sub_epi16(_mm256_setzero_si256(), count));
}

// One byte of each of sixteen blocks, packed within each half of the
// vector: blocks 0-3, 8-11, 4-7, 12-15, an order that unpacking in the
// halves again undoes.
template <int Shift> ZQD_AVX2 inline __m256i byteLane256(__m256i first, __m256i second) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(first, Shift), byte),
                              _mm256_and_si256(_mm256_srli_epi32(second, Shift), byte));
}

// decodeBlock over the 64 bytes of each sixteen blocks of `count`.
ZQD_AVX2 void decodeSixteenBlocks(std::uint8_t* x, qsizetype count) {
    for (qsizetype k = 0; k + 64 <= count; k += 64, x += 64) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 32));
        __m256i x0 = minus256(byteLane256<0>(first, second), 7);
        __m256i x1 = minus256(byteLane256<8>(first, second), 6);
        __m256i x2 = minus256(byteLane256<16>(first, second), 8);
        __m256i x3 = minus256(byteLane256<24>(first, second), 5);

        __m256i u = mixLanes256(x2);
        x3 = rotrLanes256(x3, u);
        __m256i t = mixLanes256(x0);
        x1 = _mm256_xor_si256(rotrLanes256(x1, t), u);
        x3 = _mm256_xor_si256(x3, t);

        x0 = minus256(x0, 4);
        x2 = minus256(x2, 3);

        u = mixLanes256(x1);
        x2 = rotrLanes256(x2, u);
        t = mixLanes256(x3);
        x0 = _mm256_xor_si256(rotrLanes256(x0, t), u);
        x2 = _mm256_xor_si256(x2, t);

        x1 = minus256(x1, 2);
        x3 = minus256(x3, 1);

        const __m256i low = _mm256_or_si256(x2, _mm256_slli_epi16(x3, 8));
        const __m256i high = _mm256_or_si256(x0, _mm256_slli_epi16(x1, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x), _mm256_unpacklo_epi16(low, high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + 32), _mm256_unpackhi_epi16(low, high));
    }
}

// The upper-case hex digits of 32 bytes, high nibble first, at `out`.
ZQD_AVX2 inline void hexDigits256(__m256i bytes, char* out) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i digits = _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A',
                                            'B', 'C', 'D', 'E', 'F', '0', '1', '2', '3', '4', '5',
                                            '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const __m256i high =
        _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(bytes, nibble));
    // Unpacking stays within each half: bytes 0-7 and 16-23, then 8-15 and
    // 24-31.
    const __m256i first = _mm256_unpacklo_epi8(high, low);
    const __m256i second = _mm256_unpackhi_epi8(high, low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                        _mm256_permute2x128_si256(first, second, 0x31));
}

// encodeBlock over the 64 bytes of each sixteen blocks of `count`, their
// digits from `out` on.
ZQD_AVX2 void encodeSixteenBlocks(const std::uint8_t* in, qsizetype count, char* out) {
    for (qsizetype k = 0; k + 64 <= count; k += 64, in += 64, out += 128) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        __m256i a = byteLane256<0>(first, second);
        __m256i b = plus256(byteLane256<8>(first, second), 1);
        __m256i c = byteLane256<16>(first, second);
        __m256i d = plus256(byteLane256<24>(first, second), 2);

        for (short i = 1; i <= 2; ++i) {
            const __m256i t = mixLanes256(b);
            const __m256i u = mixLanes256(d);
            const __m256i newA =
                plus256(rotlLanes256(_mm256_xor_si256(a, t), u), static_cast<short>(2 * i + 1));
            const __m256i newC =
                plus256(rotlLanes256(_mm256_xor_si256(c, u), t), static_cast<short>(2 * i + 2));
            a = b;
            b = newC;
            c = d;
            d = newA;
        }
        a = plus256(a, 7);
        c = plus256(c, 8);

        // Back in the order of the blocks, as decodeSixteenBlocks stores them.
        const __m256i low = _mm256_or_si256(a, _mm256_slli_epi16(b, 8));
        const __m256i high = _mm256_or_si256(c, _mm256_slli_epi16(d, 8));
        hexDigits256(_mm256_unpacklo_epi16(low, high), out);
        hexDigits256(_mm256_unpackhi_epi16(low, high), out + 64);
    }
}
#endif

} // namespace

TCrypt::TCrypt(char padChar) : m_pad(padChar) {}

void TCrypt::ByteToHex(std::uint8_t byte, std::span<char, 2> out) {
    std::memcpy(out.data(), kHexPairs[byte].data(), 2);
}

void TCrypt::EncodeBlock(std::span<const std::uint8_t, 4> block, std::span<char, 9> out) {
    encodeBlock(block.data(), out.data());
    out[8] = '\0';
}

char* TCrypt::EncodeTo(QByteArrayView text, char* out) const {
    static const BlockPath best = BlockPaths().back();
    return EncodeTo(text, out, best);
}

char* TCrypt::EncodeTo(QByteArrayView text, char* out, BlockPath path) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const qsizetype whole = text.size() / 4 * 4;
    qsizetype k = 0;
#if defined(ZQD_TCRYPT_AVX2)
    if (path == BlockPath::Avx2) {
        encodeSixteenBlocks(bytes, whole, out);
        k = whole / 64 * 64;
    }
#else
    (void)path;
#endif
    // Eight blocks at a time in the baseline's vectors lost to this loop:
    // without a byte shuffle, the rotations by varying counts cost more
    // than the table look-ups they replace.
    for (; k < whole; k += 4)
        encodeBlock(bytes + k, out + 2 * k);
    out += 2 * whole;
    const qsizetype rest = text.size() - whole;
    if (rest > 0) {
        std::array<std::uint8_t, 4> last;
        last.fill(static_cast<std::uint8_t>(m_pad));
        std::memcpy(last.data(), bytes + whole, static_cast<std::size_t>(rest));
        encodeBlock(last.data(), out);
        out += 8;
    }
    return out;
}

QByteArray TCrypt::Encode(QByteArrayView text) const {
    QByteArray hex(EncodedSize(text.size()), Qt::Uninitialized);
    EncodeTo(text, hex.data());
    return hex;
}

namespace {

#if defined(ZQD_TCRYPT_AVX2)
// hexBytes thirty-two digits at a time, as far as they go: `i` is left at
// the first byte not made; false when any digit read is no digit.
ZQD_AVX2 bool hexBytesAvx2(const std::uint8_t* digits, qsizetype n, std::uint8_t* raw,
                           qsizetype& i) {
    const __m256i belowZero = _mm256_set1_epi8('0' - 1);
    const __m256i aboveNine = _mm256_set1_epi8('9' + 1);
    const __m256i belowA = _mm256_set1_epi8('a' - 1);
    const __m256i aboveF = _mm256_set1_epi8('f' + 1);
    const __m256i lowerCase = _mm256_set1_epi8(0x20);
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    __m256i good = _mm256_set1_epi8(-1);
    for (; i + 16 <= n; i += 16) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + 2 * i));
        // Bytes from 0x80 on are negative here and fall below both ranges.
        const __m256i lower = _mm256_or_si256(c, lowerCase);
        const __m256i digit =
            _mm256_and_si256(_mm256_cmpgt_epi8(c, belowZero), _mm256_cmpgt_epi8(aboveNine, c));
        const __m256i letter =
            _mm256_and_si256(_mm256_cmpgt_epi8(lower, belowA), _mm256_cmpgt_epi8(aboveF, lower));
        good = _mm256_and_si256(good, _mm256_or_si256(digit, letter));
        const __m256i value = _mm256_blendv_epi8(_mm256_sub_epi8(lower, _mm256_set1_epi8('a' - 10)),
                                                 _mm256_sub_epi8(c, _mm256_set1_epi8('0')), digit);
        // Each pair of digits is one 16-bit lane, the first digit low; the
        // bytes packed in each half of the vector are brought together.
        const __m256i bytes = _mm256_or_si256(
            _mm256_slli_epi16(_mm256_and_si256(value, lowByte), 4), _mm256_srli_epi16(value, 8));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(bytes, bytes), 0b1000);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(raw + i), _mm256_castsi256_si128(packed));
    }
    return _mm256_movemask_epi8(good) == -1;
}
#endif

// The bytes of the hex digits, two digits a byte; false when any of them is
// no digit. Sixteen digits at a time where the processor has the vectors
// for it (every x86-64 does), thirty-two on the way of the wider ones.
bool hexBytes(const std::uint8_t* digits, qsizetype n, std::uint8_t* raw, TCrypt::BlockPath path) {
    qsizetype i = 0;
    unsigned stray = 0;
#if defined(ZQD_TCRYPT_AVX2)
    if (path == TCrypt::BlockPath::Avx2 && !hexBytesAvx2(digits, n, raw, i))
        return false;
#else
    (void)path;
#endif
#if defined(__SSE2__)
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    const __m128i belowA = _mm_set1_epi8('a' - 1);
    const __m128i aboveF = _mm_set1_epi8('f' + 1);
    const __m128i lowerCase = _mm_set1_epi8(0x20);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    __m128i bad = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 2 * i));
        // Bytes from 0x80 on are negative here and fall below both ranges.
        const __m128i lower = _mm_or_si128(c, lowerCase);
        const __m128i digit =
            _mm_and_si128(_mm_cmpgt_epi8(c, belowZero), _mm_cmplt_epi8(c, aboveNine));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(lower, belowA), _mm_cmplt_epi8(lower, aboveF));
        bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_or_si128(digit, letter), _mm_set1_epi8(-1)));
        const __m128i value =
            _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                         _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
        // Each pair of digits is one 16-bit lane, the first digit low.
        const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, lowByte), 4),
                                           _mm_srli_epi16(value, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(raw + i), _mm_packus_epi16(bytes, bytes));
    }
    if (_mm_movemask_epi8(bad) != 0)
        return false;
#endif
    const std::array<std::uint16_t, 65536>& pairs = pairValues();
    for (; i < n; ++i) {
        const unsigned value = pairs[digits[2 * i] | digits[2 * i + 1] << 8];
        stray |= value;
        raw[i] = static_cast<std::uint8_t>(value);
    }
    return stray <= 0xFF;
}

} // namespace

std::vector<TCrypt::BlockPath> TCrypt::BlockPaths() {
    std::vector<BlockPath> paths{BlockPath::OneByOne};
#if defined(__SSE2__)
    paths.push_back(BlockPath::Sse2);
#endif
#if defined(ZQD_TCRYPT_AVX2)
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(BlockPath::Avx2);
#endif
    return paths;
}

qsizetype TCrypt::DecodeTo(QByteArrayView hex, char* out) {
    static const BlockPath best = BlockPaths().back();
    return DecodeTo(hex, out, best);
}

qsizetype TCrypt::DecodeTo(QByteArrayView hex, char* out, BlockPath path) {
    const qsizetype n = hex.size() / 2 / 4 * 4;
    auto* raw = reinterpret_cast<std::uint8_t*>(out);
    if (!hexBytes(reinterpret_cast<const std::uint8_t*>(hex.data()), n, raw, path))
        return -1;
    qsizetype k = 0;
#if defined(ZQD_TCRYPT_AVX2)
    if (path == BlockPath::Avx2) {
        decodeSixteenBlocks(raw, n);
        k = n / 64 * 64;
    }
#endif
#if defined(__SSE2__)
    if (path != BlockPath::OneByOne) {
        for (; k + 32 <= n; k += 32)
            decodeEightBlocks(raw + k);
    }
#endif
    for (; k < n; k += 4)
        decodeBlock(raw + k);
    return n;
}

QByteArray TCrypt::Decode(QByteArrayView hex) {
    const qsizetype n = hex.size() / 2 / 4 * 4;
    if (n == 0)
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    if (DecodeTo(hex, bytes.data()) < 0)
        return {};
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.constData());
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
