// Firmware image files: what counts as an image, the header's fields, the
// size, the file form on disk, and the header of an image read back.
#include "support/QtPrinters.h"

#include "link/PrgImage.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Lets a failed comparison print a word instead of a number. With no default in the switch,
// compilers can warn when an enumerator has no case; the "?" after it serves values outside the
// list.
const char* faultName(prg::Fault f) {
    switch (f) {
    case prg::Fault::None:
        return "None";
    case prg::Fault::TooFewLines:
        return "TooFewLines";
    case prg::Fault::HeaderLength:
        return "HeaderLength";
    case prg::Fault::HeaderType:
        return "HeaderType";
    case prg::Fault::HeaderDate:
        return "HeaderDate";
    case prg::Fault::HeaderVersion:
        return "HeaderVersion";
    case prg::Fault::DataLine:
        return "DataLine";
    case prg::Fault::BlockTooLong:
        return "BlockTooLong";
    }
    return "?";
}

// A header of the given type and date with the version padded to 24.
QString header(const QString& type = "1", const QString& date = "15032024",
               const QString& version = "3.10") {
    // With the defaults this gives 1 + 8 + 24 = 33 characters. leftJustified pads but does not
    // cut, so a version above 24 characters would make the header too long.
    return type + date + version.leftJustified(24, QLatin1Char(' '));
}

// A file that fails to open is recorded as a failure but does not stop the caller, which goes on
// with an empty array. ASSERT_TRUE cannot be used here because it needs a function returning void.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(ZQD_TEST_DATA_DIR "/prg/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

TEST(PrgImage, WhatCountsAsAnImage) {
    struct Case {
        const char* what;
        QString text;
        prg::Fault fault;
    };
    const QString h = header();
    // Each case departs from a valid image in one respect, so the expected fault has a single
    // cause. Dates are read as two digits of day, two of month and four of year: "15-12024" splits
    // into 15, -1 and 2024. Two digits make a byte, so 500 digits are a block of 250 bytes, the
    // longest accepted, and 502 are one byte too many.
    const Case cases[] = {
        {"header and two data lines", h + "\r\n00\r\n11\r\n", prg::Fault::None},
        {"header and one data line", h + "\r\n00\r\n", prg::Fault::TooFewLines},
        {"header only", h + "\r\n", prg::Fault::TooFewLines},
        {"nothing", "", prg::Fault::TooFewLines},
        {"no line break at the end", h + "\r\n00\r\n11", prg::Fault::None},
        {"LF line ends", h + "\n00\n11\n", prg::Fault::None},
        {"CR line ends", h + "\r00\r11\r", prg::Fault::None},
        {"lower-case digits", h + "\r\nab\r\ncdef01\r\n", prg::Fault::None},
        {"header of 32", h.left(32) + "\r\n00\r\n11\r\n", prg::Fault::HeaderLength},
        {"header of 34", h + " \r\n00\r\n11\r\n", prg::Fault::HeaderLength},
        {"type 0", header("0") + "\r\n00\r\n11\r\n", prg::Fault::HeaderType},
        {"type 4", header("4") + "\r\n00\r\n11\r\n", prg::Fault::HeaderType},
        {"loader type", header("3") + "\r\n00\r\n11\r\n", prg::Fault::None},
        {"31 February 2005", header("1", "31022005") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"29 February 2005", header("1", "29022005") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"29 February 2004", header("1", "29022004") + "\r\n00\r\n11\r\n", prg::Fault::None},
        {"day 0", header("1", "00032024") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"month 13", header("1", "15132024") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"year 0", header("1", "15030000") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"unreadable day", header("1", "x5032024") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"negative month", header("1", "15-12024") + "\r\n00\r\n11\r\n", prg::Fault::HeaderDate},
        {"day with a leading blank", header("1", " 5032024") + "\r\n00\r\n11\r\n",
         prg::Fault::None},
        {"blank version", header("1", "15032024", "") + "\r\n00\r\n11\r\n",
         prg::Fault::HeaderVersion},
        {"odd number of digits", h + "\r\n000\r\n11\r\n", prg::Fault::DataLine},
        {"a letter that is no digit", h + "\r\n0G\r\n11\r\n", prg::Fault::DataLine},
        {"a blank in a line", h + "\r\n00 11\r\n11\r\n", prg::Fault::DataLine},
        {"an empty line in the middle", h + "\r\n00\r\n\r\n11\r\n", prg::Fault::DataLine},
        {"an empty line at the end", h + "\r\n00\r\n11\r\n\r\n", prg::Fault::DataLine},
        {"a block of 250 bytes", h + "\r\n" + QString(500, 'A') + "\r\n11\r\n", prg::Fault::None},
        {"a block of 251 bytes", h + "\r\n" + QString(502, 'A') + "\r\n11\r\n",
         prg::Fault::BlockTooLong},
    };
    for (const Case& c : cases) {
        TStringList lines;
        lines.setText(c.text);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's
        // description tells which one failed.
        EXPECT_STREQ(faultName(prg::CheckImage(lines)), faultName(c.fault)) << c.what;
    }
}

TEST(PrgImage, HeaderFields) {
    prg::Header h;
    // The version here has blanks on both sides, two in front and the padding behind, so trimming
    // at either end is covered. 05062023 also shows that the day comes first: 5 June, not 6 May.
    ASSERT_EQ(prg::ParseHeader(QStringLiteral("3") + "05062023" +
                                   QString::fromUtf8("  wersja łódzka").leftJustified(24, ' '),
                               h),
              prg::Fault::None);
    EXPECT_EQ(h.type, 3);
    EXPECT_EQ(h.date, QDate(2023, 6, 5));
    EXPECT_EQ(h.version, QString::fromUtf8("wersja łódzka")) << "shown without blanks around it";

    // A refused file leaves the caller's header alone.
    TStringList lines;
    // Type 2 is valid and stands before the bad date, so a parser that stored fields as it went
    // would have changed h.type from 3 to 2.
    lines.setText(header("2", "31022005") + "\r\n00\r\n11\r\n");
    EXPECT_EQ(prg::CheckImage(lines, &h), prg::Fault::HeaderDate);
    EXPECT_EQ(h.type, 3);
}

TEST(PrgImage, SizeIsHalfTheDigitsAfterTheHeader) {
    TStringList lines;
    lines.setText(header() + "\r\n0011\r\naabbcc\r\nFF\r\n");
    EXPECT_EQ(prg::ImageSize(lines), 2 + 3 + 1);
    // With no header line to skip, the size is 0 and not a negative count.
    EXPECT_EQ(prg::ImageSize(TStringList()), 0);
}

TEST(PrgImage, FileOnDiskRoundTrip) {
    const QByteArray golden = fixture("program.prg");
    const TStringList lines = prg::LinesFromBytes(golden);
    prg::Header h;
    ASSERT_EQ(prg::CheckImage(lines, &h), prg::Fault::None);
    EXPECT_EQ(h.version, QString::fromUtf8("3.10 łódź")) << "the header is in the code page";
    EXPECT_EQ(h.date, QDate(2024, 3, 15));
    EXPECT_EQ(lines.count(), 5);
    // Index 0 is the header, so this is the second data line. Its lower-case digits must survive,
    // or the byte comparison with the fixture below would fail.
    EXPECT_EQ(lines.at(2), "a0b1c2d3") << "data lines are kept as they stand";
    // One term for each of the four data lines, 63 bytes in all; the header adds nothing.
    EXPECT_EQ(prg::ImageSize(lines), 8 + 4 + 1 + 50);
    EXPECT_EQ(prg::BytesFromLines(lines), golden) << "CR LF after every line, code page bytes";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("copy.prg");
    int writeError = 0;
    ASSERT_TRUE(prg::WriteFile(path, lines, writeError)) << writeError;
    // Reading the copy with QFile checks the written bytes independently of ReadFile, so matching
    // mistakes in the reader and the writer cannot hide each other.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), golden);
    TStringList again;
    int error = 0;
    ASSERT_TRUE(prg::ReadFile(path, again, error)) << error;
    EXPECT_EQ(again.toStringList(), lines.toStringList());
}

TEST(PrgImage, FilesThatCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TStringList lines;
    // A marker line: the count staying at 1 after a failed read shows that the caller's list was
    // neither cleared nor extended.
    lines.add("keep");
    int error = 0;
    EXPECT_FALSE(prg::ReadFile(dir.filePath("missing.prg"), lines, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(lines.count(), 1) << "nothing is read";
    EXPECT_FALSE(prg::ReadFile(dir.path(), lines, error));
    EXPECT_EQ(error, EISDIR);

    // Larger than any image: refused without being read into memory.
    QFile huge(dir.filePath("huge.prg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused. resize sets the length
    // without the test having to build the contents.
    ASSERT_TRUE(huge.resize(prg::kMaxFileBytes + 1));
    huge.close();
    EXPECT_FALSE(prg::ReadFile(huge.fileName(), lines, error));
    // error still held EISDIR from the directory case, so 0 here proves that ReadFile resets it.
    EXPECT_EQ(error, 0) << "readable, but no image";
    EXPECT_EQ(lines.count(), 1);

    int writeError = 0;
    EXPECT_FALSE(prg::WriteFile(dir.filePath("no/such/dir/x.prg"), lines, writeError));
    // WriteFile does not create missing parent directories.
    EXPECT_EQ(writeError, ENOENT);
}

TEST(PrgImage, HeaderOfAnImageReadBack) {
    struct Case {
        QByteArray data;
        QString header;
    };
    const QByteArray full = codepage::encode(header("2", "01022024", QString::fromUtf8("2.1 ż")));
    // Text after a full header of 33 characters is cut off. A shorter one ends at a 00 or FF byte
    // and comes back unpadded: "1150120241.0" is type 1, date 15012024 and version 1.0. The
    // explicit length 17 counts 12 characters, the NUL and "rest"; without it QByteArray would
    // stop at the NUL.
    const Case cases[] = {
        {full, header("2", "01022024", QString::fromUtf8("2.1 ż"))},
        {full + "TAIL", header("2", "01022024", QString::fromUtf8("2.1 ż"))},
        {QByteArray("1150120241.0\0rest", 17), "1150120241.0"},
        {QByteArray("1150120241.0\xFFrest"), "1150120241.0"},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prg::HeaderFromReadData(QString::fromLatin1(c.data.toHex().toUpper())), c.header)
            << c.data.toStdString();
}
