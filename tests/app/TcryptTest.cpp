#include "core/Tcrypt.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

std::string show(const QByteArray& b) {
    return b.toHex(' ').toStdString();
}

struct Vector {
    QByteArray plain;   // the bytes given to Encode
    QByteArray hex;     // what Encode must give
    QByteArray decoded; // what Decode of that hex must give
};

// Worked by hand and with an independent model of the transform; the first
// three are the format's published examples.
const Vector kVectors[] = {
    {"", "", ""},
    {"abc", "24EAA8C8", "abc"},
    {"abcd", "1666E4FB", "abcd"},
    {" x ", "6717087F", "x"},
    {"abcde", "1666E4FB3907FBD8", "abcde"},
    {"    ", "39D18554", ""},
    {bytes({0, 0, 0, 0}), "5B6923AD", ""},
    {bytes({0xFF, 0xFF, 0xFF, 0xFF}), "F24B0AEF", bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    {bytes({0xB9}), "392E54AC", bytes({0xB9})}, // ą: a high last byte is not trimmed
    {bytes({0x42, 0xB3, 0xB9}), "451BD448", bytes({0x42, 0xB3, 0xB9})},
    {bytes({0x5A, 0x61, 0xBF, 0xF3, 0xB3, 0xE6}), "0FB18F18679606E9",
     bytes({0x5A, 0x61, 0xBF, 0xF3, 0xB3, 0xE6})},
    {"TYPE=3", "AEC03366D0894AC2", "TYPE=3"},
    {"[PROPERTIES]", "F7B4877235C92FF8D038A93F", "[PROPERTIES]"},
    {"[FormZQD640]", "840B6CB830C35B0789E2928A", "[FormZQD640]"},
    {"[FormO]", "840B6CB83BDBEA7E", "[FormO]"},
    {"FormZQD640=ZQD 640", "0A06C3716BDF9CD37ADD68FD3AB96850C3D362FF", "FormZQD640=ZQD 640"},
    {"MenuItemPlik=&Plik", "DF76432A52ED59CE2C6D5ED8F246C57822DD2545", "MenuItemPlik=&Plik"},
    {"1045\tPolski", "886EB65F98ABD5D48EE43996", "1045\tPolski"},
    {"CLOSE_INFO1=a\\r\\nb", "22A7FA1E6993246BF7EA1EFAAB23FBF2C31B8E66", "CLOSE_INFO1=a\\r\\nb"},
    // lengths 1, 2, 7 and 9: padded to the next whole block
    {"a", "396F03EE", "a"},
    {"ab", "C3CFA8B5", "ab"},
    {"1234567", "57A89971A466023E", "1234567"},
    {"123456789", "57A89971D33CCA19397F53EE", "123456789"},
    // NUL bytes: kept inside a line, trimmed at its ends like the pad
    {QByteArray("a\0b", 3), "3E4DFDEC", QByteArray("a\0b", 3)},
    {QByteArray("\0a", 2), "96F7B13F", "a"},
    {QByteArray("a\0", 2), "7CEEFD22", "a"},
    {QByteArray("x\0\0\0\0y", 6), "5B736B56675337D0", QByteArray("x\0\0\0\0y", 6)},
    // controls at the ends go, inner ones stay
    {"\x01"
     "abc\x1F",
     "E1BC5DE139330FAC", "abc"},
    {"a\tb", "D782FA69", "a\tb"},
    {"!  !", "BC3C9275", "!  !"},
    // high bytes, including the no-break space and the first C1 codes
    {bytes({0x80, 0x81, 0xFE}), "054AB4B1", bytes({0x80, 0x81, 0xFE})},
    {bytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}), "FED5A5A1029BF084",
     bytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87})},
    {bytes({0xA0}), "39C88654", bytes({0xA0})},
    {bytes({0x7F}), "3973CFEE", bytes({0x7F})},
    {bytes({0xFF}), "3912D0D8", bytes({0xFF})},
};

TEST(TCrypt, EncodesAndDecodesTheKnownVectors) {
    const TCrypt crypt(' ');
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(show(v.plain));
        EXPECT_EQ(crypt.Encode(v.plain), v.hex);
        EXPECT_EQ(TCrypt::Decode(v.hex), v.decoded);
        EXPECT_EQ(TCrypt::Decode(v.hex.toLower()), v.decoded);
    }
}

TEST(TCrypt, TextVariantsGoThroughTheCodePage) {
    struct Case {
        const char* utf8;
        const char* hex;
        int codePage;
    };
    const Case cases[] = {
        {"ą", "392E54AC", 1250},
        {"Błą", "451BD448", 1250},
        {"Zażółć", "0FB18F18679606E9", 1250},
        {"ERROR=Błąd", "A81AD1570841178E7CE20DC1", 1250},
        {"ERR80=Błąd 80", "971CD1C308254B9D3FA81B5539B1657F", 1250},
        {"ĄĆĘŁŃÓŚŹŻ", "EB5CBE441458A8CA39B2707F", 1250},
        {"ąćęłńóśźż", "00BC0942903CADBB39925042", 1250},
        {"Zażółć gęślą jaźń", "0FB18F182ACDEA2A113DD48A294FA84C39BEE47F", 1250},
        // the same bytes read in another code page are other letters
        {"№", "392E54AC", 1251},
    };
    const TCrypt crypt;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(crypt.EncodeText(text, c.codePage), QLatin1String(c.hex));
        EXPECT_EQ(TCrypt::DecodeText(QLatin1String(c.hex), c.codePage), text);
    }
}

TEST(TCrypt, UnmappableCharactersAreScrambledAsQuestionMarks) {
    const TCrypt crypt;
    const QString hex = crypt.EncodeText(QString::fromUtf8("aЖb"));
    EXPECT_EQ(hex, crypt.EncodeText(QStringLiteral("a?b")));
    EXPECT_EQ(TCrypt::DecodeText(hex), QStringLiteral("a?b"));
}

TEST(TCrypt, MalformedHexGivesNothingOrOnlyWholeBlocks) {
    struct Case {
        QByteArray hex;
        QByteArray decoded;
    };
    const Case cases[] = {
        {"24EAA8C", ""},                  // 7 digits: less than one block
        {"2", ""},                        //
        {"24EAA8C81", "abc"},             // odd length: the last digit is ignored
        {"24EAA8C81666E4F", "abc"},       // 15 digits: the short last group is ignored
        {"24EAA8C81666E4FB", "abc abcd"}, // blocks are independent; the inner pad stays
        {"24eaa8c8", "abc"},
        {"24eAa8C8", "abc"},
        {"G4EAA8C8", ""}, // any non-digit inside a counted block kills the line
        {"24EAA8CG", ""},
        {"24EA A8C", ""},
        {"24EAA8C8 ", "abc"},      // ... but not outside the counted digits
        {"24EAA8C8        ", ""},  // 8 blanks form a second, bad block
        {"24EAA8C8GGGGGGGG", ""},  // nothing partial: the good first block is lost too
        {"24EAA8C8-1666E4FB", ""}, // shifts every later pair
        {"+4EAA8C8", ""},
        {"0x24EAA8", ""},
        {QByteArray("24EA\0A8C8", 9), ""},
        {"\xA4"
         "4EAA8C8",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex.toStdString());
        EXPECT_EQ(TCrypt::Decode(c.hex), c.decoded);
        EXPECT_EQ(TCrypt::DecodeText(QString::fromLatin1(c.hex)), QString::fromLatin1(c.decoded));
    }
}

// Long lines' digits are read many at a time, by every way: a stray
// character anywhere among the counted digits fails the line, and digits
// of either case read alike.
TEST(TCrypt, StrayCharactersFailLongLinesByEveryWay) {
    std::mt19937 random(1250);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray line(4 * 40, '\0');
    for (char& c : line)
        c = static_cast<char>(byte(random));
    const QByteArray hex = TCrypt(' ').Encode(line);
    const QByteArray lower = hex.toLower();
    // Just outside the digits and letters, and bytes from 0x80 on.
    const char strays[] = {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\x80', '\xC1', '\xE6', '\xFF'};
    for (const TCrypt::BlockPath path : TCrypt::BlockPaths()) {
        SCOPED_TRACE(static_cast<int>(path));
        QByteArray out(line.size(), '\0');
        ASSERT_EQ(TCrypt::DecodeTo(lower, out.data(), path), line.size());
        ASSERT_EQ(out, line);
        for (qsizetype at = 0; at < hex.size(); ++at) {
            for (const char stray : strays) {
                QByteArray broken = (at % 2 ? lower : hex);
                broken[at] = stray;
                ASSERT_EQ(TCrypt::DecodeTo(broken, out.data(), path), -1)
                    << at << " " << int(static_cast<unsigned char>(stray));
            }
        }
    }
}

TEST(TCrypt, NonLatinCharactersInHexTextFailTheLine) {
    // A character whose low byte is a hex digit must not pass for that digit.
    const QString hex = QStringLiteral("24EAA8C8");
    for (const char16_t bad : {u'\u0132', u'\u0441', u'\uFF14'}) {
        QString broken = hex;
        broken[3] = QChar(bad);
        EXPECT_EQ(TCrypt::DecodeText(broken), QString()) << int(bad);
    }
}

TEST(TCrypt, EveryByteSurvivesInEveryPositionOfABlock) {
    const TCrypt crypt;
    // Markers keep the byte away from the trimmed ends of the line; the
    // positions 4 to 7 are the four positions of the second block.
    for (int position = 1; position <= 8; ++position) {
        for (int value = 0; value < 256; ++value) {
            QByteArray text = "<........>";
            text[position] = static_cast<char>(value);
            const QByteArray hex = crypt.Encode(text);
            ASSERT_EQ(hex.size(), 24);
            ASSERT_EQ(TCrypt::Decode(hex), text) << position << " " << value;
        }
    }
}

TEST(TCrypt, RandomBlocksRoundTripAndEncodeIndependently) {
    std::mt19937 random(1250);
    std::uniform_int_distribution<int> byte(0, 255);
    const TCrypt crypt;
    for (int i = 0; i < 20000; ++i) {
        QByteArray first(4, '\0');
        QByteArray second(4, '\0');
        for (char& c : first)
            c = static_cast<char>(byte(random));
        for (char& c : second)
            c = static_cast<char>(byte(random));
        const QByteArray line = "#" + first + second + "#";
        ASSERT_EQ(TCrypt::Decode(crypt.Encode(line)), line) << show(line);
        // no state links one block to the next
        ASSERT_EQ(crypt.Encode(first + second), crypt.Encode(first) + crypt.Encode(second))
            << show(first + second);
    }
}

// Four lines, one for each position of a block: block b holds the value
// b / 16 there, so that every value comes in each of the sixteen blocks a
// step of the widest way takes; the other bytes are random.
std::vector<QByteArray> everyValueInEveryBlock(std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<QByteArray> lines;
    for (int position = 0; position < 4; ++position) {
        QByteArray line(4 * 256 * 16, '\0');
        for (int b = 0; b < 256 * 16; ++b) {
            for (int k = 0; k < 4; ++k)
                line[4 * b + k] = static_cast<char>(k == position ? b / 16 : byte(random));
        }
        lines.push_back(line);
    }
    return lines;
}

// Long lines are decoded many blocks at a time, by whichever way the
// processor offers: each block of them decodes exactly as it does alone,
// for every byte value in every position of a block and in every block of
// a step, by every way, and for lines ending anywhere around the width of
// such a step.
TEST(TCrypt, BlocksOfLongLinesDecodeAsEachAloneByEveryWay) {
    std::mt19937 random(1250);
    std::uniform_int_distribution<int> byte(0, 255);
    const TCrypt crypt;
    std::vector<QByteArray> lines = everyValueInEveryBlock(random);
    for (const int blocks : {1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 47, 63, 64, 65}) {
        QByteArray line(4 * blocks, '\0');
        for (char& c : line)
            c = static_cast<char>(byte(random));
        lines.push_back(line);
    }
    const std::vector<TCrypt::BlockPath> paths = TCrypt::BlockPaths();
    ASSERT_EQ(paths.front(), TCrypt::BlockPath::OneByOne);
#if defined(__x86_64__)
    ASSERT_GE(paths.size(), 2u) << "every x86-64 decodes eight blocks at once";
#endif
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.size());
        const QByteArray hex = crypt.Encode(line);
        QByteArray whole(line.size(), '\0');
        ASSERT_EQ(TCrypt::DecodeTo(hex, whole.data()), line.size());
        EXPECT_EQ(whole, line);
        for (qsizetype b = 0; b < line.size() / 4; ++b) {
            char alone[4];
            ASSERT_EQ(TCrypt::DecodeTo(QByteArrayView(hex).sliced(8 * b, 8), alone), 4);
            ASSERT_EQ(QByteArray(alone, 4), whole.sliced(4 * b, 4)) << b;
        }
        for (const TCrypt::BlockPath path : paths) {
            SCOPED_TRACE(static_cast<int>(path));
            QByteArray byPath(line.size(), '\0');
            ASSERT_EQ(TCrypt::DecodeTo(hex, byPath.data(), path), line.size());
            ASSERT_EQ(byPath, line);
        }
    }
}

// Long lines are encoded many blocks at a time too: each block of them
// encodes exactly as it does alone, for every byte value in every position
// of a block and in every block of a step, by every way, and for lines of
// any number of blocks around the width of a step, with any short tail.
TEST(TCrypt, BlocksOfLongLinesEncodeAsEachAloneByEveryWay) {
    std::mt19937 random(1251);
    std::uniform_int_distribution<int> byte(0, 255);
    const TCrypt crypt('*');
    std::vector<QByteArray> lines = everyValueInEveryBlock(random);
    for (int blocks = 1; blocks <= 33; ++blocks) {
        for (int tail = 0; tail < 4; ++tail) {
            QByteArray line(4 * blocks + tail, '\0');
            for (char& c : line)
                c = static_cast<char>(byte(random));
            lines.push_back(line);
        }
    }
    for (const int blocks : {47, 48, 63, 64, 65, 127, 128, 129})
        lines.push_back(QByteArray(4 * blocks + 3, '\0').fill('\xA5'));
    const std::vector<TCrypt::BlockPath> paths = TCrypt::BlockPaths();
    ASSERT_EQ(paths.front(), TCrypt::BlockPath::OneByOne);
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.size());
        // Block after block by the one-block encoder, the tail padded.
        QByteArray expected;
        for (qsizetype b = 0; b < line.size(); b += 4) {
            std::array<std::uint8_t, 4> block;
            block.fill('*');
            for (qsizetype k = b; k < std::min(b + 4, line.size()); ++k)
                block[k - b] = static_cast<std::uint8_t>(line[k]);
            std::array<char, 9> hex;
            TCrypt::EncodeBlock(block, hex);
            expected.append(hex.data(), 8);
        }
        ASSERT_EQ(crypt.Encode(line), expected);
        for (const TCrypt::BlockPath path : paths) {
            SCOPED_TRACE(static_cast<int>(path));
            // One character more shows a write past the end; the text
            // starts off the alignment of its array.
            const QByteArray shifted = "#" + line;
            QByteArray byPath(TCrypt::EncodedSize(line.size()) + 1, '!');
            char* const end =
                crypt.EncodeTo(QByteArrayView(shifted).sliced(1), byPath.data(), path);
            ASSERT_EQ(end - byPath.data(), expected.size());
            ASSERT_EQ(byPath.back(), '!');
            byPath.chop(1);
            ASSERT_EQ(byPath, expected);
        }
    }
}

TEST(TCrypt, PadCharacterFillsTheLastBlockAndOnlyBlanksAreTrimmed) {
    const TCrypt star('*');
    EXPECT_EQ(star.PadChar(), '*');
    EXPECT_EQ(star.Encode("ab"), "2FC9469D");
    EXPECT_EQ(star.Encode("ab**"), "2FC9469D");
    EXPECT_EQ(TCrypt::Decode("2FC9469D"), "ab**");
    EXPECT_EQ(star.Encode("abcd"), TCrypt(' ').Encode("abcd"));
}

TEST(TCrypt, BlockAndByteHelpers) {
    struct Case {
        std::array<std::uint8_t, 4> block;
        const char* hex;
    };
    const Case cases[] = {
        {{0x61, 0x62, 0x63, 0x20}, "24EAA8C8"},
        {{0x61, 0x62, 0x63, 0x64}, "1666E4FB"},
        {{0x00, 0x00, 0x00, 0x00}, "5B6923AD"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "F24B0AEF"},
    };
    for (const Case& c : cases) {
        std::array<char, 9> out;
        out.fill('#');
        TCrypt::EncodeBlock(c.block, out);
        EXPECT_STREQ(out.data(), c.hex);
    }
    const std::pair<std::uint8_t, const char*> bytes[] = {{0x00, "00"}, {0x09, "09"}, {0x0A, "0A"},
                                                          {0xA0, "A0"}, {0x5F, "5F"}, {0xFF, "FF"}};
    for (const auto& [value, hex] : bytes) {
        std::array<char, 2> out{};
        TCrypt::ByteToHex(value, out);
        EXPECT_EQ(std::string(out.data(), 2), hex);
    }
}

TEST(TCrypt, ScramblingALongTextLetsNothingElseRunMeanwhile) {
    // Whatever waits in the event queue (a command of the user, a timer)
    // must not act on the text while its file is being written.
    QObject context;
    int ran = 0;
    QMetaObject::invokeMethod(
        &context, [&ran] { ++ran; }, Qt::QueuedConnection);
    const TCrypt crypt;
    const QByteArray text(256 * 1024, 'x');
    const QByteArray hex = crypt.Encode(text);
    EXPECT_EQ(TCrypt::Decode(hex), text);
    EXPECT_EQ(ran, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

} // namespace
