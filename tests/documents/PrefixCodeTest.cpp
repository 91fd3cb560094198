#include "documents/PrefixCode.h"

#include <QRandomGenerator>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Code words by character, as a compressed file's table gives them.
using Words = std::map<unsigned char, std::string>;

// A code word for every length from 1 to `longest`, the halving chain 0,
// 10, 110, ..., and one more word of the longest length: a complete code,
// with words on both sides of every look-up width.
Words halvingCode(int longest) {
    Words words;
    std::string prefix;
    for (int length = 1; length < longest; ++length) {
        words[static_cast<unsigned char>('A' + length)] = prefix + '0';
        prefix += '1';
    }
    words['A'] = prefix + '0';
    words['~'] = prefix + '1';
    return words;
}

// Sixteen digits and the line break in words of 4 and 5 bits, as a
// scrambled file's characters are coded.
Words digitCode() {
    Words words;
    const std::string digits = "0123456789ABCDEF";
    for (int i = 0; i < 15; ++i) {
        std::string word;
        for (int bit = 3; bit >= 0; --bit)
            word += (i >> bit) & 1 ? '1' : '0';
        words[static_cast<unsigned char>(digits[i])] = word;
    }
    words['F'] = "11110";
    words['\n'] = "11111";
    return words;
}

// The bits of the characters' words, packed from the most significant bit.
QByteArray pack(const Words& words, const QByteArray& text) {
    QByteArray out;
    unsigned char byte = 0;
    int bits = 0;
    for (char c : text) {
        for (char bit : words.at(static_cast<unsigned char>(c))) {
            byte = static_cast<unsigned char>(byte << 1 | (bit == '1'));
            if (++bits == 8) {
                out += static_cast<char>(byte);
                byte = 0;
                bits = 0;
            }
        }
    }
    if (bits > 0)
        out += static_cast<char>(byte << (8 - bits));
    return out;
}

// `size` characters of the code's, drawn at random with equal chances: long
// words come as often as short ones.
QByteArray randomText(const Words& words, qsizetype size, quint32 seed) {
    std::vector<char> characters;
    for (const auto& [c, word] : words)
        characters.push_back(static_cast<char>(c));
    QRandomGenerator random(seed);
    QByteArray text(size, Qt::Uninitialized);
    for (char& c : text)
        c = characters[random.bounded(static_cast<quint32>(characters.size()))];
    return text;
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

struct Decoded {
    PrefixCode::Outcome outcome;
    QByteArray text;
};

// The stream decoded bit by bit, the shortest word that matches first, as
// the words stand in the table (an earlier equal word keeps its character).
Decoded referenceDecode(const std::vector<std::pair<std::string, unsigned char>>& table,
                        const QByteArray& stream, qint64 count) {
    std::map<std::string, unsigned char> words;
    std::set<std::string> prefixes;
    for (const auto& [word, c] : table) {
        words.emplace(word, c);
        for (std::size_t n = 1; n < word.size(); ++n)
            prefixes.insert(word.substr(0, n));
    }
    Decoded d{PrefixCode::Outcome::Complete, {}};
    std::string pending;
    const qint64 bits = stream.size() * 8;
    for (qint64 pos = 0; d.text.size() < count;) {
        if (pos == bits) {
            d.outcome = PrefixCode::Outcome::Ended;
            return d;
        }
        pending += (stream[pos >> 3] >> (7 - (pos & 7))) & 1 ? '1' : '0';
        ++pos;
        const auto match = words.find(pending);
        if (match != words.end()) {
            d.text += static_cast<char>(match->second);
            pending.clear();
        } else if (!prefixes.count(pending)) {
            d.outcome = PrefixCode::Outcome::Mismatch;
            return d;
        }
    }
    return d;
}

std::vector<std::pair<std::string, unsigned char>> tableOf(const Words& words) {
    std::vector<std::pair<std::string, unsigned char>> table;
    for (const auto& [c, word] : words)
        table.emplace_back(word, c);
    return table;
}

// A long stream is decoded in stretches side by side, and by threads in
// parts: every way gives what the bits give read one at a time, whatever
// the words' lengths against the look-up's width, wherever the stream or
// the count ends, and whatever the table (a code that is no prefix code,
// or one that leaves bits unmatched).
TEST(PrefixCode, EveryWayOfDecodingGivesWhatTheBitsGive) {
    const Words digits = digitCode();
    const Words boundary = halvingCode(13);
    const Words longest = halvingCode(31);
    // "0" also begins "01" and "011": the shorter word wins wherever it can.
    const std::vector<std::pair<std::string, unsigned char>> lying = {
        {"0", 'a'}, {"01", 'b'}, {"011", 'c'}, {"10", 'd'}, {"110", 'e'}, {"111", 'f'}};
    // No word begins with 1111: random bits meet a mismatch soon, and the
    // stretches guessed from the middle of the stream meet them too.
    const std::vector<std::pair<std::string, unsigned char>> incomplete = {
        {"00", 'a'}, {"01", 'b'}, {"10", 'c'}, {"110", 'd'}, {"1110", 'e'}};

    const QByteArray digitText = randomText(digits, 600'000, 1);
    const QByteArray digitStream = pack(digits, digitText);
    // One line break far into the stream, whose bits match no word once the
    // table lacks it.
    Words withoutBreak = digits;
    withoutBreak.erase('\n');
    const QByteArray oneBreak =
        randomText(withoutBreak, 400'000, 4) + '\n' + randomText(withoutBreak, 50'000, 5);
    const QByteArray boundaryText = randomText(boundary, 200'000, 2);
    const QByteArray longestText = randomText(longest, 60'000, 3);
    const QByteArray boundaryStream = pack(boundary, boundaryText);
    const QByteArray longestStream = pack(longest, longestText);

    const struct {
        const char* what;
        std::vector<std::pair<std::string, unsigned char>> table;
        QByteArray stream;
        qint64 count;
    } cases[] = {
        {"digits of 4 and 5 bits", tableOf(digits), digitStream, digitText.size()},
        {"words of 11, 12 and 13 bits among short ones", tableOf(boundary), boundaryStream,
         boundaryText.size()},
        {"words of up to 31 bits", tableOf(longest), longestStream, longestText.size()},
        {"the count ends before the stream", tableOf(digits), digitStream,
         digitText.size() - 77'777},
        {"the stream ends inside a word", tableOf(digits),
         digitStream.first(digitStream.size() / 2), digitText.size()},
        {"the stream of long words ends inside one", tableOf(longest),
         longestStream.first(longestStream.size() - 3), longestText.size()},
        {"a table without the word of a line break far into the stream", tableOf(withoutBreak),
         pack(digits, oneBreak), oneBreak.size()},
        {"a code that is no prefix code", lying, randomBytes(300'000, 6), 2'000'000},
        {"a code that leaves bits unmatched", incomplete, randomBytes(300'000, 7), 2'000'000},
        {"a code that leaves bits unmatched, over its own text", incomplete,
         pack(Words{{'a', "00"}, {'b', "01"}, {'c', "10"}, {'d', "110"}, {'e', "1110"}},
              QByteArray(900'000, 'a') + "e" + QByteArray(900'000, 'b')) +
             QByteArray("\xF0", 1),
         2'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrefixCode code;
        for (const auto& [word, character] : c.table)
            code.add(QByteArrayView(word.data(), static_cast<qsizetype>(word.size())), character);
        const Decoded expected = referenceDecode(c.table, c.stream, c.count);
        for (const bool sideBySide : {true, false}) {
            code.setSideBySide(sideBySide);
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "side by side " << sideBySide << ", threads " << threads);
                QByteArray text;
                const PrefixCode::Outcome outcome = code.decode(c.stream, c.count, text, threads);
                EXPECT_EQ(outcome, expected.outcome);
                ASSERT_EQ(text.size(), expected.text.size());
                if (text != expected.text) {
                    qsizetype at = 0;
                    while (text[at] == expected.text[at])
                        ++at;
                    FAIL() << "first difference at character " << at;
                }
            }
        }
    }
}

} // namespace
