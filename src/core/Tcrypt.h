#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// Keyless, stateless scrambler of one line of text into upper-case hex and
// back, in blocks of 4 bytes. It works on the bytes of the text in a Windows
// code page; the Text variants convert from and to QString at that edge.
//
// Both directions run straight through without yielding to the event loop:
// a line takes microseconds, and letting the user act on a document while
// it is being written would be unsafe. Callers that want to show progress
// report it between lines.
class TCrypt {
public:
    // Every file format pads with the blank; Decode trims it again.
    explicit TCrypt(char padChar = ' ');

    char PadChar() const { return m_pad; }

    // Bytes to hex: padded to a multiple of 4 bytes, 8 hex digits per block.
    // The empty text gives the empty hex text.
    QByteArray Encode(QByteArrayView text) const;
    // The same into a buffer of EncodedSize(text.size()) characters; returns
    // the end of what was written. Large files are encoded straight into
    // their bytes this way, line after line.
    char* EncodeTo(QByteArrayView text, char* out) const;
    static constexpr qsizetype EncodedSize(qsizetype textBytes) { return (textBytes + 3) / 4 * 8; }

    // Hex back to bytes, trimmed of bytes <= 32 at both ends. Only the first
    // whole blocks of the hex text count (a trailing odd digit or a short
    // last group is ignored). Upper- and lower-case digits are accepted; any
    // other character among the counted ones, or a text shorter than one
    // block, gives the empty result, never part of a line.
    static QByteArray Decode(QByteArrayView hex);
    // The bytes of the whole blocks of the hex text, not trimmed, into a
    // buffer of at least hex.size() / 2 bytes: their number (0 for less than
    // one block), or -1 when a counted character is no hex digit.
    static qsizetype DecodeTo(QByteArrayView hex, char* out);

    // The ways of scrambling and unscrambling many blocks at once, all to
    // the same bytes: one block after another, eight at once in the vectors
    // every x86-64 has (unscrambling only: scrambling goes one by one
    // there), sixteen at once where the processor has the wider ones (and
    // then the digits read thirty-two at a time too).
    enum class BlockPath { OneByOne, Sse2, Avx2 };
    // The ways this processor offers, the fastest last: EncodeTo and
    // DecodeTo take it.
    static std::vector<BlockPath> BlockPaths();
    // EncodeTo and DecodeTo by the given way, one of BlockPaths().
    char* EncodeTo(QByteArrayView text, char* out, BlockPath path) const;
    static qsizetype DecodeTo(QByteArrayView hex, char* out, BlockPath path);

    // The same over text: characters the code page cannot hold become '?'.
    QString EncodeText(const QString& text, int codePage = codepage::kProgram) const;
    static QString DecodeText(const QString& hex, int codePage = codepage::kProgram);

    // One block of 4 bytes to its 8 hex digits and a terminating zero.
    static void EncodeBlock(std::span<const std::uint8_t, 4> block, std::span<char, 9> out);

    // One byte as two upper-case hex digits, high nibble first.
    static void ByteToHex(std::uint8_t byte, std::span<char, 2> out);

private:
    char m_pad;
};
