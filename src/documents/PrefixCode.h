#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// The prefix code of a compressed measurement file and the decoding of its
// bit stream, packed from the most significant bit of each byte. Reading
// the bits from the start of the stream, the first code word reached is
// the shortest one that matches, so a table that is no true prefix code
// still decodes one way.
class PrefixCode {
public:
    // Adds a code word of the digits 0 and 1; an earlier equal word keeps
    // its character.
    void add(QByteArrayView word, unsigned char character);
    bool isEmpty() const { return m_shortest == 0; }
    int shortest() const { return m_shortest; }
    int longest() const { return m_longest; }

    enum class Outcome {
        Complete, // count characters
        Mismatch, // bits that no code word begins with came first
        Ended,    // the stream ended first
    };
    // Decodes `count` characters; `text` holds those that came before a
    // failure. Long streams are decoded by several threads at once (0: as
    // many as the machine has, for streams of some megabytes; 1: this
    // thread alone; more: that many, whatever the length), always to the
    // same result.
    Outcome decode(QByteArrayView stream, qint64 count, QByteArray& text, int threads = 0) const;
    // The same into room of at least count + kOutputSlack bytes, where a
    // large file's text is to stay: `produced` tells how many came.
    Outcome decode(QByteArrayView stream, qint64 count, char* out, qint64& produced,
                   int threads = 0) const;
    // What the decoder may write past the last character.
    static constexpr qint64 kOutputSlack = 16;
    // Whether one thread decodes several stretches of a long stream side by
    // side (the default) or one after another; the text is the same.
    void setSideBySide(bool sideBySide) { m_sideBySide = sideBySide; }

private:
    struct Node {
        int next[2] = {-1, -1};
        int character = -1;
    };
    struct Stream;
    struct Run;
    struct Lanes;

    // The width of the look-up table for a stream of that many bytes.
    static int stepBitsFor(qint64 streamBytes);
    void buildSteps(int bits) const;
    int slowOne(const Stream& s, qint64& pos, char& character) const;
    void decodeLanes(const Stream& s, qint64& pos, char*& out, Lanes& lanes) const;
    void decodeRun(const Stream& s, qint64 pos, qint64 until, qint64 limit, int record, Run& run,
                   char* dst = nullptr) const;

    std::vector<Node> m_nodes{1};
    int m_shortest = 0;
    int m_longest = 0;
    mutable std::vector<std::uint32_t> m_steps;
    mutable int m_stepBits = 0;
    bool m_sideBySide = true;
};
