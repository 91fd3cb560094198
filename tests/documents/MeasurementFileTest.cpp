#include "support/QtPrinters.h"

#include "ViewDump.h"
#include "ZqdCompressor.h"

#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "core/Tcrypt.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementFile.h"
#include "documents/SectionWriters.h"
#include "platform/CodePage.h"
#include "support/DocumentOf.h"

#include <QLocale>
#include <QRandomGenerator>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using MeasurementFile::Form;

QByteArray bytes(const char* text, qsizetype size = -1) {
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

// A compressed file from its table text, count and bit-stream bytes.
QByteArray compressedFile(const QByteArray& table, quint32 count, const QByteArray& stream) {
    QByteArray file("H");
    file += static_cast<char>(table.size());
    file += table;
    for (int shift = 0; shift < 32; shift += 8)
        file += static_cast<char>((count >> shift) & 0xFF);
    return file + stream;
}

TEST(MeasurementFileRead, FormIsToldByTheStartOfTheFile) {
    const struct {
        const char* what;
        QByteArray file;
        Form form;
        QStringList lines;
        int dropped; // lines with content the document does not hold
    } cases[] = {
        {"plain keeps its blanks", bytes("[DATA]\r\n  TYPE=3  \r\nX=a=b"), Form::Plain,
         linesOf({"[DATA]", "  TYPE=3  ", "X=a=b"}), 0},
        {"scrambled", bytes("24EAA8C8\r\n\r\n1666E4FB\r\n6717087F\r\n"), Form::Scrambled,
         linesOf({"abc", "", "abcd", "x"}), 0},
        {"lower-case hex and a tail after whole blocks", bytes("24eaa8c8 \r\n24EAA8C8F"),
         Form::Scrambled, linesOf({"abc", "abc"}), 0},
        {"a blank before the section line makes it scrambled", bytes(" [DATA]\r\nTYPE=3\r\n"),
         Form::Scrambled, linesOf({"", ""}), 2},
        {"an empty first line makes it scrambled", bytes("\r\n[DATA]\r\n"), Form::Scrambled,
         linesOf({"", ""}), 1},
        {"blank lines are no damage", bytes("24EAA8C8\r\n   \r\n"), Form::Scrambled,
         linesOf({"abc", ""}), 0},
        {"an empty file is an empty document", QByteArray(), Form::Scrambled, {}, 0},
        {"a zero byte ends the text, and what follows is counted", bytes("[A]\r\nB=1\0\r\nC=2", 13),
         Form::Plain, linesOf({"[A]", "B=1"}), 1},
        {"the rest of the zero's own line counts too", bytes("[A]\r\nB=1\0X\r\n\r\nC=2", 16),
         Form::Plain, linesOf({"[A]", "B=1"}), 2},
        {"zeros and blanks after the zero lose nothing", bytes("24EAA8C8\r\n\0\0\r\n \0\r\n", 16),
         Form::Scrambled, linesOf({"abc"}), 0},
        {"a zero in a scrambled file", bytes("24EAA8C8\r\n1666\0E4FB\r\n6717087F\r\n", 32),
         Form::Scrambled, linesOf({"abc", ""}), 2},
        {"hex digits too few for a block hold no text", bytes("24EAA8C8\r\n0\r\n 01 \r\nABC"),
         Form::Scrambled, linesOf({"abc", "", "", ""}), 0},
        {"text in a scrambled file is dropped", bytes("24EAA8C8\r\nHello\r\n24EAA8C8 24EAA8C8"),
         Form::Scrambled, linesOf({"abc", "", ""}), 2},
        {"CR, LF and CR LF all end lines", bytes("[A]\rB=1\nC=2\r\nD=3\n\nE"), Form::Plain,
         linesOf({"[A]", "B=1", "C=2", "D=3", "", "E"}), 0},
        {"Polish letters in code page 1250", bytes("[P]\r\nP_CAR=\xAF\xF3\xB3w \xB9\xE6"),
         Form::Plain, linesOf({"[P]", "P_CAR=Żółw ąć"}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasurementFile::ReadResult r = MeasurementFile::read(c.file);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.form, c.form);
        EXPECT_EQ(r.document.toStringList(), c.lines);
        EXPECT_EQ(r.droppedLines, c.dropped);
    }
}

// The reader takes the bytes as a view, as an array it may give back, or in
// a room of its own in which it decodes the lines in place. Each way reads
// every file alike: lines at odd offsets (line feeds alone), a last line
// with no break whose characters reach past the file's last byte, lines it
// drops, a zero byte, every stored form, damage, and a file large enough to
// be decoded by several threads at once.
TEST(MeasurementFileRead, EveryWayOfHandingTheBytesReadsAlike) {
    MeasurementDocument large;
    QRandomGenerator random(5);
    for (int i = 0; i < 20'000; ++i) {
        QByteArray line(random.bounded(0, 300), Qt::Uninitialized);
        for (char& c : line)
            c = static_cast<char>(random.bounded(32, 127));
        large.add(QString::fromLatin1(line));
    }
    // Each line ended by CR LF, LF or CR in turn: lines begin at odd and
    // even bytes alike.
    QByteArray largeFile;
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < large.count(); ++i)
        largeFile += TCrypt(' ').Encode(codepage::encode(large.at(i))) + breaks[i % 3];
    ASSERT_GT(largeFile.size(), 4 * 1024 * 1024) << "large enough for threads";
    QStringList largeLines;
    for (int i = 0; i < large.count(); ++i)
        largeLines.append(trimAnsi(large.at(i)));

    const struct {
        const char* what;
        QByteArray file;
        QStringList lines;
        int dropped;
    } cases[] = {
        {"line feeds alone", bytes("24EAA8C8\n1666E4FB\n6717087F"), linesOf({"abc", "abcd", "x"}),
         0},
        {"the last line at an odd byte, without a break", bytes("\n1666E4FB"),
         linesOf({"", "abcd"}), 0},
        {"a lone CR before whole blocks", bytes("\r1666E4FB1666E4FB\r"), linesOf({"", "abcdabcd"}),
         0},
        {"dropped lines and a zero", bytes("24EAA8C8\nHello\n1666\0E4FB\n6717087F", 33),
         linesOf({"abc", "", ""}), 3},
        {"plain", bytes("[A]\nB=1\r\nC=2"), linesOf({"[A]", "B=1", "C=2"}), 0},
        {"compressed", zqdtest::Compress("24EAA8C8\n1666E4FB\r\n6717087F"),
         linesOf({"abc", "abcd", "x"}), 0},
        {"damaged", compressedFile("30=00\r\n31=01", 2, "\xC0"), {}, 0},
        {"large", largeFile, largeLines, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasurementFile::ReadResult view = MeasurementFile::read(QByteArrayView(c.file));
        MeasurementFile::ReadResult ways[2];
        ways[0] = MeasurementFile::read(QByteArray(c.file));
        MeasurementFile::FileBytes room(c.file.size());
        std::memcpy(room.data(), c.file.constData(), static_cast<std::size_t>(c.file.size()));
        const char* const roomStart = room.constData();
        ways[1] = MeasurementFile::read(std::move(room));
        EXPECT_EQ(view.document.toStringList(), c.lines);
        EXPECT_EQ(view.droppedLines, c.dropped);
        for (const MeasurementFile::ReadResult& r : ways) {
            EXPECT_EQ(r.ok, view.ok);
            EXPECT_EQ(r.form, view.form);
            EXPECT_EQ(r.problem, view.problem);
            EXPECT_EQ(r.droppedLines, view.droppedLines);
            EXPECT_EQ(r.document.toStringList(), c.lines);
        }
        // A scrambled file's document stays in the file's room: the two are
        // not held at once.
        if (view.form == Form::Scrambled) {
            const MeasurementDocument& inPlace = ways[1].document;
            for (int i = 0; i < inPlace.count(); ++i) {
                const auto* at = reinterpret_cast<const char*>(inPlace.line(i).data());
                EXPECT_TRUE(at >= roomStart && at <= roomStart + c.file.size() + 2) << i;
            }
        }
    }
}

// Lines of some thousands of characters are decoded in pieces: what stands
// at a piece's edge, blanks that fill whole pieces at a line's ends, a
// control character inside or among the trimmed blanks, and a stray
// character in a late piece read as in a short line, in the file's own
// room too, where the lines begin at odd and even bytes.
TEST(MeasurementFileRead, LongLinesReadAcrossTheirPieces) {
    constexpr int kPiece = 4096; // the bytes a piece of a line takes
    QRandomGenerator random(17);
    const auto text = [&random](int size) {
        QByteArray t(size, Qt::Uninitialized);
        for (char& c : t) {
            const int r = random.bounded(0, 100);
            c = static_cast<char>(r < 95 ? random.bounded(33, 127) : random.bounded(0xA0, 0x100));
        }
        return t;
    };
    const auto with = [](QByteArray line, int at, char c) {
        line[at] = c;
        return line;
    };
    const QByteArray plain = text(3 * kPiece + 1234);
    const QByteArray fill(kPiece + 100, ' ');
    const struct {
        const char* what;
        QByteArray bytes; // of the line, before it is scrambled
        bool held;        // read without the blanks and control characters at its ends
    } cases[] = {
        {"letters of both halves of the code page", plain, true},
        {"a control character first in a piece", with(plain, 2 * kPiece, '\x01'), false},
        {"a control character last in a piece", with(plain, kPiece - 1, '\x1f'), false},
        {"a tab first in a piece", with(plain, kPiece, '\t'), true},
        {"a blank last in a piece", with(plain, kPiece - 1, ' '), true},
        {"blanks that fill the first piece", fill + plain, true},
        {"blanks and a control character that fill the last piece", plain + fill + "\x02" + fill,
         true},
        {"blanks around a control character", fill + "\x03" + fill + plain + "\x04" + fill, true},
        {"a control character after a piece of blanks", plain + fill + "\x05" + fill + "x", false},
        {"blanks only", QByteArray(3 * kPiece, ' '), true},
    };
    const auto trimmed = [](QByteArray b) {
        while (!b.isEmpty() && static_cast<unsigned char>(b.back()) <= 32)
            b.chop(1);
        while (!b.isEmpty() && static_cast<unsigned char>(b.front()) <= 32)
            b.remove(0, 1);
        return b;
    };
    const TCrypt crypt(' ');
    QByteArray file;
    QStringList expected;
    int dropped = 0;
    for (const auto& c : cases) {
        // Each line ended by a lone LF: the next begins at the other kind of
        // byte.
        file += crypt.Encode(c.bytes) + (expected.size() % 2 ? "\r\n" : "\n");
        expected.append(c.held ? codepage::decode(trimmed(c.bytes)) : QString());
        dropped += c.held ? 0 : 1;
    }
    // A stray character in the third piece of a line's digits.
    QByteArray stray = crypt.Encode(plain);
    stray[2 * (2 * kPiece + 10)] = 'G';
    file += stray + "\n" + crypt.Encode("ostatni");
    expected << QString() << "ostatni";
    ++dropped;

    const MeasurementFile::ReadResult view = MeasurementFile::read(QByteArrayView(file));
    MeasurementFile::FileBytes room(file.size());
    std::memcpy(room.data(), file.constData(), static_cast<std::size_t>(file.size()));
    const MeasurementFile::ReadResult inPlace = MeasurementFile::read(std::move(room));
    for (const MeasurementFile::ReadResult* r : {&view, &inPlace}) {
        ASSERT_TRUE(r->ok);
        ASSERT_EQ(r->document.count(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(r->document.at(i), expected[i]) << cases[std::min<int>(i, 9)].what;
        EXPECT_EQ(r->droppedLines, dropped);
    }
}

// Lines a document cannot hold, in any stored form: control characters (a
// tab aside) and, in the sections of key lines, a line that is no key line.
// Each is counted and opens empty; the rest of the document opens.
TEST(MeasurementFileRead, LinesADocumentCannotHoldAreCountedAndOpenEmpty) {
    const QStringList lines =
        linesOf({"X Y",    "[PROPERTIES]", "P_NAME=A\tB", "P_CAR=\x01\x7f", "śmieci",
                 "",       "  ",           "P_VIN=1",     "[Inna]",         "bez klucza",
                 "[DATA]", "TYPE=3",       "TYP\x1b=3",   "a=b\x02",        "[DATA] ",
                 "nic",    "[DEVICE]",     "[OWNER]",     "O_SEAL=a\\nb",   "[data]",
                 "tekst"});
    const QStringList held = linesOf(
        {"X Y",      "[PROPERTIES]", "P_NAME=A\tB",  "",       "",     "",    "",       "P_VIN=1",
         "[Inna]",   "bez klucza",   "[DATA]",       "TYPE=3", "",     "a=b", "[DATA]", "",
         "[DEVICE]", "[OWNER]",      "O_SEAL=a\\nb", "[data]", "tekst"});
    MeasurementDocument doc;
    for (const QString& line : lines)
        doc.add(line);
    const QByteArray scrambled = MeasurementFile::encode(doc);
    QByteArray plain;
    for (const QString& line : lines)
        plain += codepage::encode(line) + "\r\n";
    const struct {
        const char* what;
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"scrambled", scrambled, held},
        {"compressed", zqdtest::Compress(scrambled), held},
        // The plain form keeps its lines as they stand, and judges each as
        // it reads once saved, without what stands at its ends: "[DATA] "
        // begins the section [DATA], "a=b" and a control character is held.
        {"plain", "[A]\r\n" + plain,
         QStringList{"[A]"} +
             [&] {
                 QStringList l = held;
                 l[6] = "  ";
                 l[13] = u"a=b\x02"_qs;
                 l[14] = "[DATA] ";
                 return l;
             }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasurementFile::ReadResult r = MeasurementFile::read(c.file);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.document.toStringList(), c.expected);
        EXPECT_EQ(r.droppedLines, 4);
        // Saved and read again, what was held stays, and nothing more goes.
        const MeasurementFile::ReadResult again =
            MeasurementFile::read(MeasurementFile::encode(r.document));
        EXPECT_EQ(again.droppedLines, 0);
        EXPECT_EQ(again.document.count(), r.document.count());
    }
}

// A document beyond the limits is refused before it is held: the bytes of
// the file, the character count of a compressed one and the lines are each
// looked at before anything of that size is made.
TEST(MeasurementFileRead, DocumentsBeyondTheLimitsAreRefused) {
    MeasurementDocument doc;
    for (int i = 0; i < 10; ++i)
        doc.add(QStringLiteral("KEY%1=%2").arg(i).arg(QString(30, QLatin1Char('x'))));
    const QByteArray scrambled = MeasurementFile::encode(doc);
    const QByteArray compressed = zqdtest::Compress(scrambled);
    const QByteArray plain = "[DATA]\r\n" + codepage::encode(doc.text());
    const MeasurementFile::Limits lines{10, 1'000'000};
    const MeasurementFile::Limits characters{1'000, 200};
    const struct {
        const char* what;
        QByteArray file;
        MeasurementFile::Limits limits;
        bool refused;
    } cases[] = {
        {"scrambled, lines at the limit", scrambled, lines, false},
        {"scrambled, a line more", scrambled + "\r\n", lines, true},
        {"plain, a line more", plain, lines, true},
        {"compressed, a line more", zqdtest::Compress(scrambled + "\r\n"), lines, true},
        {"scrambled, characters beyond", scrambled, characters, true},
        {"plain, characters beyond", plain, characters, true},
        {"compressed, characters beyond", compressed, characters, true},
        {"compressed, within", compressed, MeasurementFile::Limits{1'000, 400}, false},
        {"line feeds only", QByteArray(100'000, '\n'), MeasurementFile::Limits{}, false},
        {"line feeds beyond the lines", QByteArray(1'000'001, '\n'), MeasurementFile::Limits{},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasurementFile::ReadResult r = MeasurementFile::read(c.file, {}, c.limits);
        EXPECT_EQ(r.ok, !c.refused);
        EXPECT_EQ(r.tooLarge, c.refused);
        EXPECT_TRUE(r.error.isEmpty());
        if (c.refused) {
            EXPECT_EQ(r.document.count(), 0);
        }
    }
    EXPECT_TRUE(MeasurementFile::withinLimits(400 + 261, characters));
    EXPECT_FALSE(MeasurementFile::withinLimits(400 + 262, characters));
    // Damage told by the header is still damage, not size.
    const MeasurementFile::ReadResult damaged = MeasurementFile::read(
        compressedFile("30=0\r\n31=1", 0xFFFFFFFFu, QByteArray(2, '\0')), {}, characters);
    EXPECT_FALSE(damaged.ok);
    EXPECT_FALSE(damaged.tooLarge);
    EXPECT_FALSE(damaged.error.isEmpty());
}

TEST(MeasurementFileRead, WorkedExampleOfTheCompressedForm) {
    // Bits 0, 10, 110, 111, 0 and six padding zeros: "0", "1", CR, LF, "0";
    // the padding would decode to more "0"s beyond the count.
    const QByteArray file = compressedFile("30=0\r\n31=10\r\n0D=110\r\n0A=111", 5, "\x5B\x80");
    QByteArray text;
    QString error;
    ASSERT_TRUE(MeasurementFile::decompress(file, text, error)) << error.toStdString();
    EXPECT_EQ(text, QByteArray("01\r\n0"));

    // The order of the table's lines and the case of its digits do not matter.
    const QByteArray shuffled = compressedFile("0a=111\n31=10\n0d=110\n30=0\n", 5, "\x5B\x80");
    ASSERT_TRUE(MeasurementFile::decompress(shuffled, text, error));
    EXPECT_EQ(text, QByteArray("01\r\n0"));

    const MeasurementFile::ReadResult r = MeasurementFile::read(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.form, Form::Compressed);
    EXPECT_EQ(r.document.toStringList(), linesOf({"", ""})) << "01 and 0 are no scrambled lines";
    EXPECT_EQ(r.droppedLines, 0) << "but nothing of a document is lost with them";
}

// A character code is read as one number, whatever its number of digits, of
// which the low 8 bits count.
TEST(MeasurementFileRead, LongCharacterCodesOfTheCodeTable) {
    const QByteArray table = "0000000030=0\r\n1234567890ABCDEF31=10\r\n00000000000D=110\r\n"
                             "0000000000000000000000000000000A=111";
    const QByteArray file = compressedFile(table, 5, "\x5B\x80");
    QByteArray text;
    QString error;
    ASSERT_TRUE(MeasurementFile::decompress(file, text, error)) << error.toStdString();
    EXPECT_EQ(text, QByteArray("01\r\n0"));
    // A code that is no number still counts as 0.
    ASSERT_TRUE(
        MeasurementFile::decompress(compressedFile("0x41=0\r\n4G=1", 2, "\x40"), text, error));
    EXPECT_EQ(text, QByteArray(2, '\0'));
}

TEST(MeasurementFileRead, CodeWordsOfOneLengthAreToldApartByTheirText) {
    // 00 01 10 11 | 11 10 01 00 -> A B C D D C B A
    const QByteArray file = compressedFile("44=11\r\n41=00\r\n43=10\r\n42=01", 8, "\x1B\xE4");
    QByteArray text;
    QString error;
    ASSERT_TRUE(MeasurementFile::decompress(file, text, error));
    EXPECT_EQ(text, QByteArray("ABCDDCBA"));
}

TEST(MeasurementFileRead, DamagedCompressedFilesAreRefusedAtOnce) {
    const struct {
        const char* what;
        QByteArray file;
        const char* why;
    } cases[] = {
        {"no table length", QByteArray("H"), "brak nagłówka"},
        {"table longer than the file", QByteArray("Hx30=0"), "kończy się w nagłówku"},
        {"no count", QByteArray("H\x04") + "30=0" + QByteArray("\x01\x00", 2),
         "kończy się w nagłówku"},
        {"empty table", compressedFile("", 1, "\x00"), "jest pusta"},
        {"table of empty lines only", compressedFile("\r\n\r\n", 1, "\x00"), "jest pusta"},
        {"empty code word", compressedFile("30=\r\n31=1", 1, "\x80"), "pusty kod"},
        {"table line without =", compressedFile("30=0\r\n31", 1, "\x00"), "bez znaku"},
        {"no usable code word", compressedFile("30=2\r\n31=x", 1, "\x00"), "żadnego kodu"},
        {"count beyond what the stream can hold",
         compressedFile("30=0\r\n31=1", 0xFFFFFFFFu, QByteArray(2, '\0')),
         "zapowiada 4294967295 znaków"},
        {"count one more than the stream's bits",
         compressedFile("30=0\r\n31=1", 17, QByteArray(2, '\0')),
         "zapowiada 17 znaków, a dane mieszczą najwyżej 16"},
        {"stream ends early", compressedFile("30=00\r\n31=01\r\n32=1", 5, QByteArray(1, '\0')),
         "dane kończą się po 4 z 5 znaków"},
        {"bits that match no code word", compressedFile("30=00\r\n31=01", 2, "\xC0"),
         "nie odpowiadają tablicy kodów"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text;
        QString error;
        EXPECT_FALSE(MeasurementFile::decompress(c.file, text, error));
        EXPECT_TRUE(error.startsWith("Plik jest uszkodzony: ")) << error.toStdString();
        // What the user is told, in whatever language, is the same reason.
        MeasurementFile::Problem problem;
        EXPECT_FALSE(MeasurementFile::decompress(c.file, text, problem));
        EXPECT_TRUE(problem.key.startsWith("DAMAGED_")) << problem.key.toStdString();
        EXPECT_EQ(MeasurementFile::Describe(problem, DefaultMessageText), error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        EXPECT_TRUE(text.isEmpty());
        const MeasurementFile::ReadResult r = MeasurementFile::read(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.form, Form::Compressed);
        EXPECT_EQ(r.error, error);
        EXPECT_EQ(r.problem, problem);
        EXPECT_EQ(r.document.count(), 0);
    }
}

TEST(MeasurementFileRead, CompressedEdgeCasesThatAreNoDamage) {
    QByteArray text;
    QString error;
    // Nothing to decode.
    ASSERT_TRUE(MeasurementFile::decompress(compressedFile("30=0", 0, {}), text, error));
    EXPECT_TRUE(text.isEmpty());
    // A code that is no prefix code: the shortest word that matches wins.
    ASSERT_TRUE(MeasurementFile::decompress(compressedFile("31=01\r\n30=0\r\n32=1", 3, "\x60"),
                                            text, error));
    EXPECT_EQ(text, QByteArray("022"));
    // The same over a stream long enough to be decoded by look-ups of
    // several words at once, not bit by bit: every 0 bit is "0", every 1 "2".
    QByteArray stream;
    QByteArray expected;
    for (int i = 0; i < 64; ++i) {
        const auto byte = static_cast<unsigned char>(i * 37 + 11);
        stream += static_cast<char>(byte);
        for (int bit = 7; bit >= 0; --bit)
            expected += (byte >> bit) & 1 ? '2' : '0';
    }
    ASSERT_TRUE(MeasurementFile::decompress(
        compressedFile("31=01\r\n30=0\r\n32=1", static_cast<quint32>(expected.size()), stream),
        text, error));
    EXPECT_EQ(text, expected);
    // A word of other digits than 0 and 1 never matches and is no damage.
    ASSERT_TRUE(MeasurementFile::decompress(compressedFile("30=0\r\n31=1\r\n39=2", 2, "\x40"), text,
                                            error));
    EXPECT_EQ(text, QByteArray("01"));
    // A zero character ends the decompressed text.
    const MeasurementFile::ReadResult r = MeasurementFile::read(
        compressedFile("00=0\r\n0A=10\r\n41=11", 11, QByteArray("\xFF\xFF\xA0\x00", 4)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.document.count(), 2) << "AAAA, then the lines up to the zero";
    EXPECT_EQ(r.droppedLines, 0);
    // Text after the zero is counted as dropped.
    const MeasurementFile::ReadResult cut = MeasurementFile::read(
        compressedFile("00=0\r\n0A=10\r\n41=11", 12, QByteArray("\xFF\xFF\x9E\x00", 4)));
    ASSERT_TRUE(cut.ok) << cut.error.toStdString();
    EXPECT_EQ(cut.document.count(), 1);
    EXPECT_EQ(cut.droppedLines, 1);
}

// Large files show how far the reading has come.
TEST(MeasurementFileRead, ProgressRisesToAHundred) {
    MeasurementDocument doc;
    for (int i = 0; i < 500; ++i)
        doc.add(QStringLiteral("KEY%1=%2").arg(i).arg(QString(200, QLatin1Char('x'))));
    const QByteArray scrambled = MeasurementFile::encode(doc);
    for (const QByteArray& file : {scrambled, zqdtest::Compress(scrambled)}) {
        QList<int> seen;
        const MeasurementFile::ReadResult r =
            MeasurementFile::read(file, [&seen](int p) { seen.append(p); });
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.document.count(), doc.count());
        ASSERT_GE(seen.size(), 10);
        EXPECT_EQ(seen.first(), 0);
        EXPECT_EQ(seen.last(), 100);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
}

// Character counts halving from one character to the next give code words
// from 1 bit up to past the reader's look-up width; any such text reads back.
TEST(MeasurementFileRead, LongCodeWordsDecodeLikeShortOnes) {
    QByteArray text;
    const QByteArray alphabet = "0123456789ABCD";
    for (int i = 0; i < alphabet.size(); ++i)
        text += QByteArray(1 << (alphabet.size() - 1 - i), alphabet[i]) + '\n';
    QRandomGenerator random(7);
    for (qsizetype i = text.size() - 1; i > 0; --i)
        std::swap(text[i], text[random.bounded(i + 1)]);
    const auto code = zqdtest::BuildCode(text);
    ASSERT_GT(
        std::max_element(code.begin(), code.end(),
                         [](const QString& a, const QString& b) { return a.size() < b.size(); })
            ->size(),
        12);
    for (const QByteArray& sample : {text, text.left(5), text.left(13), text.left(200)}) {
        QByteArray back;
        QString error;
        ASSERT_TRUE(MeasurementFile::decompress(zqdtest::Compress(sample, code), back, error))
            << error.toStdString();
        EXPECT_EQ(back, sample);
    }
}

// A long stream is decoded in parts by several threads; joined, the parts
// give exactly what one pass gives, and so do damaged streams.
TEST(MeasurementFileRead, PartsDecodedApartJoinLikeOnePass) {
    MeasurementDocument doc;
    QRandomGenerator random(11);
    for (int i = 0; i < 3000; ++i) {
        QByteArray line(random.bounded(0, 400), Qt::Uninitialized);
        for (char& c : line)
            c = static_cast<char>(random.bounded(32, 127));
        doc.add(QString::fromLatin1(line));
    }
    const QByteArray file = zqdtest::Compress(MeasurementFile::encode(doc));
    QByteArray whole;
    QString error;
    ASSERT_TRUE(MeasurementFile::decompress(file, whole, error, 1)) << error.toStdString();

    QByteArray flipped = file;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    QByteArray cutCount = file; // the stream ends long before its count
    cutCount.truncate(file.size() * 99 / 100);
    const QByteArray mismatched = [&] {
        // A table missing the code of the line break: its bits match no word.
        QByteArray f = file;
        const qsizetype lf = f.indexOf("0A=");
        f[lf + 3] = 'x';
        return f;
    }();
    const struct {
        QByteArray file;
        const char* why; // empty: it reads
    } samples[] = {{file, ""},
                   {flipped, ""},
                   {cutCount, "dane kończą się po "},
                   {mismatched, "nie odpowiadają tablicy kodów"}};
    for (const auto& [sample, why] : samples) {
        SCOPED_TRACE(why);
        QByteArray one;
        QString oneError;
        const bool oneOk = MeasurementFile::decompress(sample, one, oneError, 1);
        EXPECT_EQ(oneOk, *why == 0);
        EXPECT_TRUE(oneError.contains(QString::fromUtf8(why))) << oneError.toStdString();
        for (int threads : {0, 2, 3, 7, 64}) {
            SCOPED_TRACE(threads);
            QByteArray parts;
            QString partsError;
            EXPECT_EQ(MeasurementFile::decompress(sample, parts, partsError, threads), oneOk);
            EXPECT_EQ(parts, one);
            EXPECT_EQ(partsError, oneError);
        }
    }
}

TEST(MeasurementFileRead, CompareLengthFirstOrdersTheCodeTable) {
    EXPECT_LT(MeasurementFile::CompareLengthFirst("1", "00"), 0);
    EXPECT_GT(MeasurementFile::CompareLengthFirst("000", "11"), 0);
    EXPECT_LT(MeasurementFile::CompareLengthFirst("01", "10"), 0);
    EXPECT_GT(MeasurementFile::CompareLengthFirst("11", "10"), 0);
    EXPECT_EQ(MeasurementFile::CompareLengthFirst("10", "10"), 0);
}

// Random documents, scrambled and compressed by the fixture compressor, read
// back line for line (blanks and control characters at the line ends go).
TEST(MeasurementFileRead, GeneratedCompressedDocumentsReadBack) {
    const QString alphabet =
        QString::fromUtf8("abcxyzABCXYZ0123456789 =[]\\\t.,;ąćęłńóśźżĄĆĘŁŃÓŚŹŻ–„”°");
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        MeasurementDocument doc;
        const int lines = random.bounded(1, 60);
        for (int i = 0; i < lines; ++i) {
            QString line;
            const int length = random.bounded(0, 120);
            for (int k = 0; k < length; ++k)
                line += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
            doc.add(line);
        }
        const QByteArray file = zqdtest::Compress(MeasurementFile::encode(doc));
        const MeasurementFile::ReadResult r = MeasurementFile::read(file);
        ASSERT_TRUE(r.ok) << "seed " << seed << ": " << r.error.toStdString();
        ASSERT_EQ(r.document.count(), doc.count()) << "seed " << seed;
        for (int i = 0; i < doc.count(); ++i)
            EXPECT_EQ(r.document.at(i), trimAnsi(doc.at(i))) << "seed " << seed << " line " << i;
    }
}

TEST(MeasurementFileWrite, ScrambledFormByteForByte) {
    MeasurementDocument doc;
    for (const char* line : {"abc", "", "abcd", " x "})
        doc.add(QString::fromLatin1(line));
    EXPECT_EQ(MeasurementFile::encode(doc), QByteArray("24EAA8C8\r\n\r\n1666E4FB\r\n6717087F\r\n"));
    EXPECT_EQ(MeasurementFile::encode(MeasurementDocument()), QByteArray());
}

TEST(MeasurementFileWrite, PolishLettersSurviveAndOthersBecomeQuestionMarks) {
    MeasurementDocument doc;
    doc.add("[PROPERTIES]");
    doc.add(QString::fromUtf8("P_CAR=Zażółć gęślą jaźń – „ŻÓŁW” 20°"));
    doc.add(QString::fromUtf8("P_DESCRIPTION=Ω≈"));
    const QByteArray file = MeasurementFile::encode(doc);
    EXPECT_FALSE(file.startsWith('[')) << "never the plain form";
    EXPECT_FALSE(file.startsWith('H')) << "never the compressed form";
    const MeasurementFile::ReadResult r = MeasurementFile::read(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.form, Form::Scrambled);
    EXPECT_EQ(
        r.document.toStringList(),
        linesOf({"[PROPERTIES]", "P_CAR=Zażółć gęślą jaźń – „ŻÓŁW” 20°", "P_DESCRIPTION=??"}));
}

// A character beyond the basic plane is two in memory and one '?' in the
// file; the lines after it close up behind it, also in a document large
// enough to be written by several threads.
TEST(MeasurementFileWrite, CharactersBeyondTheBasicPlaneTakeOneByte) {
    for (const int lines : {3, 40000}) {
        SCOPED_TRACE(lines);
        MeasurementDocument doc;
        QByteArray expected;
        const TCrypt crypt(' ');
        for (int i = 0; i < lines; ++i) {
            const QString line =
                i % 3 == 1 ? QString::fromUtf8("K%1=a😀b😀😀").arg(i)
                           : QStringLiteral("KEY%1=%2").arg(i).arg(QString(40, QLatin1Char('x')));
            doc.add(line);
            expected += crypt.Encode(codepage::encode(line)) + "\r\n";
        }
        const QByteArray file = MeasurementFile::encode(doc);
        ASSERT_EQ(file.size(), expected.size());
        EXPECT_TRUE(file == expected);
        EXPECT_EQ(MeasurementFile::read(file).document.at(1), QStringLiteral("K1=a?b??"));
    }
}

TEST(MeasurementFileWrite, ProgressRunsFromTenToNinetyOverTheLines) {
    const struct {
        int lines;
        QList<int> steps;
    } cases[] = {{0, {10}}, {1, {10, 10}}, {4, {10, 10, 30, 50, 70}}, {3, {10, 10, 36, 63}}};
    for (const auto& c : cases) {
        MeasurementDocument doc;
        for (int i = 0; i < c.lines; ++i)
            doc.add(QStringLiteral("K%1=%1").arg(i));
        QList<int> steps;
        MeasurementFile::encode(doc, [&steps](int percent) { steps.append(percent); });
        EXPECT_EQ(steps, c.steps) << c.lines << " lines";
    }
}

// A save writes the scrambled form in pieces of whole lines as it encodes:
// joined, they are the bytes encode gives, for lines far longer than a
// piece and for many short ones; a piece the file refuses ends the save.
TEST(MeasurementFileWrite, PiecesOfASaveJoinToTheWholeFile) {
    MeasurementDocument many;
    for (int i = 0; i < 60000; ++i)
        many.add(QString::fromUtf8("K%1=Łódź %1").arg(i));
    MeasurementDocument longLines;
    longLines.add("[DATA]");
    longLines.add("06DATA1=" + QString(700000, QLatin1Char('7')));
    longLines.add("");
    longLines.add("06DATA2=" + QString(1500000, QChar(0x0105)));
    longLines.add("K=1");
    MeasurementDocument empty;
    for (const MeasurementDocument* doc : {&many, &longLines, &empty}) {
        QByteArray joined;
        int pieces = 0;
        QList<int> steps;
        EXPECT_TRUE(MeasurementFile::encodeInPieces(
            *doc, [&steps](int percent) { steps.append(percent); },
            [&](QByteArrayView piece) {
                EXPECT_TRUE(piece.endsWith("\r\n"));
                joined += piece;
                ++pieces;
                return true;
            }));
        EXPECT_EQ(joined, MeasurementFile::encode(*doc));
        // 10, then 10 + i * 80 / n after line i, as a save in one go.
        const int n = doc->count();
        ASSERT_EQ(steps.size(), n + 1);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(steps[i + 1], 10 + qint64(i) * 80 / n) << i;
        EXPECT_EQ(pieces > 1, doc->count() > 1);
    }
    int calls = 0;
    EXPECT_FALSE(MeasurementFile::encodeInPieces(many, {}, [&calls](QByteArrayView) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

// Signal values are stored with the separator of the system that wrote them.
// The file keeps that text exactly wherever it is read; a comma system shows
// both spellings as its own numbers, a point system reads points only.
TEST(MeasurementFileWrite, AFileWrittenOnAPolishSystemReadsBackAnywhere) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto written = [](const QLocale& locale) {
        Myutils::OverrideRegionalSettings(locale);
        MeasurementDocument doc;
        WriteDataHeader(&doc, "3", "", "");
        WriteOxygenSensorCount(&doc, 1, 1);
        WriteOxygenSensorLocation(&doc, 1, "B1S1");
        WriteOxygenSensorMode(&doc, 1, 1, 1, 2);
        WriteOxygenSensorResults(&doc, 1, 1000, 2000, 1500, static_cast<double>(0.1f),
                                 static_cast<double>(0.9f), static_cast<double>(0.45f));
        return MeasurementFile::encode(doc);
    };
    const auto shownAverage = [](const QByteArray& file, const QLocale& locale) {
        Myutils::OverrideRegionalSettings(locale);
        const MeasurementFile::ReadResult r = MeasurementFile::read(file);
        EXPECT_TRUE(r.ok);
        TStringList messages;
        FillDefaultMessages(messages);
        for (const QString& row :
             DumpRows(DocumentViewRows(r.document, ViewNodeKind::Document, messages))) {
            if (row.contains(QString::fromUtf8("Wartość średnia sygnału: ")))
                return std::make_pair(r.document.value("O2SAVG1"), row.trimmed());
        }
        return std::make_pair(r.document.value("O2SAVG1"), QString());
    };

    const QByteArray polishFile = written(polish);
    const QByteArray englishFile = written(english);
    const auto polishOnEnglish = shownAverage(polishFile, english);
    const auto polishOnPolish = shownAverage(polishFile, polish);
    const auto englishOnPolish = shownAverage(englishFile, polish);
    Myutils::ResetRegionalSettings();

    EXPECT_EQ(polishOnEnglish.first, "0,449999988079071");
    EXPECT_EQ(polishOnEnglish.second,
              QString::fromUtf8("[24] Wartość średnia sygnału: 0,449999988079071"));
    EXPECT_EQ(polishOnPolish.second, QString::fromUtf8("[24] Wartość średnia sygnału: 0,45"));
    EXPECT_EQ(englishOnPolish.first, "0.449999988079071");
    EXPECT_EQ(englishOnPolish.second, QString::fromUtf8("[24] Wartość średnia sygnału: 0,45"));
}

} // namespace
