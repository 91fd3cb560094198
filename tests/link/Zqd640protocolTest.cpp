/*
 * Pins down the text form of the link's frames by comparing builders, checks and readers with
 * fixed hex strings. A frame is a QString of hex digits: a length byte counting the whole frame,
 * the payload, and a checksum that brings the byte sum to 0 mod 256. The tests go from building
 * and verifying, through the helpers that consume a text from its front, to the reply parsers and
 * the functions that match a reply to its request. Tests share no state; within one, variables are
 * often carried from call to call to show what a parser overwrites or leaves alone.
 */
#include "link/Zqd640protocol.h"
#include "platform/Hexascii.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The blanks have to go before a frame is compared or checked, since VerifyFrame refuses a text
// that holds one.
QString spaced(const char* bytes) {
    return QString::fromLatin1(bytes).remove(QLatin1Char(' '));
}

} // namespace

// Every worked frame: built by its builder (or BuildFrame for replies),
// accepted by the check, and read back field by field.
TEST(Zqd640Protocol, WorkedFramesBuildCheckAndParse) {
    // The fields that the frame's own reader finds in it, as text.
    using Fields = std::function<QString(const QString&)>;
    const Fields ident = [](const QString& f) { return TreeReplyIdent(f); };
    // The builder is kept as a function so that it runs inside the loop, under its own case's
    // trace. The last two members have defaults, so rows whose further fields are not read back
    // can omit them.
    struct Case {
        const char* what;
        std::function<QString()> build;
        const char* bytes;
        const char* code;
        const char* status;
        Fields fields = nullptr;
        const char* expectedFields = "";
    };
    // END shows the sum: 04 + 05 + 00 = 09, and F7 completes it to 100. Where a frame carries an
    // identifier it takes digits 6 to 13, counted from 0, so an item index or chunk number after
    // it starts at digit 14.
    const Case cases[] = {
        {"START language 00", [] { return BuildStartRequest("00", false); }, "05 01 00 01 F9", "01",
         "00"},
        {"START service", [] { return BuildStartRequest("00", true); }, "05 01 80 01 79", "01",
         "80"},
        {"END", [] { return BuildEndRequest(); }, "04 05 00 F7", "05", "00"},
        {"STAT", [] { return BuildStatRequest(ZqdCode::STAT_SUB); }, "04 10 00 EC", "10", "00"},
        {"TREE count root", [] { return BuildTreeCountRequest(ZqdCode::ROOT_IDENT); },
         "08 02 00 00 00 00 00 F6", "02", "00", ident, "00000000"},
        {"TREE item 0 root", [] { return BuildTreeItemRequest(0, ZqdCode::ROOT_IDENT); },
         "09 02 00 00 00 00 00 00 F5", "02", "00",
         [](const QString& f) { return TreeReplyIdent(f) + " " + f.mid(14, 2); }, "00000000 00"},
        {"IDN device root",
         [] { return BuildIdnRequest(ZqdCode::IDN_DEVICE, ZqdCode::ROOT_IDENT); },
         "08 04 00 00 00 00 00 F4", "04", "00", ident, "00000000"},
        {"IDN file", [] { return BuildIdnRequest(ZqdCode::IDN_FILE, "01000000"); },
         "08 04 02 01 00 00 00 F1", "04", "02", ident, "01000000"},
        {"IDN program image",
         [] { return BuildIdnRequest(ZqdCode::IDN_PROGRAM, ZqdCode::ROOT_IDENT); },
         "08 04 0A 00 00 00 00 EA", "04", "0A"},
        {"FILE chunk 0", [] { return BuildFileChunkRequest("01000000", 0); },
         "0A 03 00 01 00 00 00 00 00 F2", "03", "00",
         [](const QString& f) { return FileReplyIdent(f) + " " + f.mid(14, 4); }, "01000000 0000"},
        {"FUN erase", [] { return BuildFunEraseMemory(); }, "04 11 02 E9", "11", "02"},
        {"FUN move", [] { return BuildFunMove("02000000", "01000000"); },
         "0C 11 06 02 00 00 00 01 00 00 00 DA", "11", "06",
         [](const QString& f) { return f.mid(6, 8) + " " + f.mid(14, 8); }, "02000000 01000000"},
        {"ACT program block 0", [] { return BuildActRequest(ZqdCode::ACT_PROGRAM, 0, ""); },
         "05 0F 01 00 EB", "0F", "01",
         [](const QString& f) { return QString::number(FrameByte4(f)) + ActReplyData(f); }, "0"},
        {"START reply", [] { return BuildFrame("410000"); }, "05 41 00 00 BA", "41", "00",
         [](const QString& f) { return StartReplyResult(f); }, "00"},
        {"TREE count reply", [] { return BuildFrame("42000000000003"); },
         "09 42 00 00 00 00 00 03 B2", "42", "00",
         [](const QString& f) {
             // Starts at -1, so accepting the frame without storing a count cannot pass for
             // reading 3.
             int count = -1;
             return ParseTreeCount(f, count) ? TreeReplyIdent(f) + " " + QString::number(count)
                                             : QString("rejected");
         },
         "00000000 3"},
        {"END reply", [] { return BuildFrame("4500"); }, "04 45 00 B7", "45", "00"},
        // Further frames of the same rule, from the sample exchanges.
        {"START language 15", [] { return BuildStartRequest("15", false); }, "05 01 15 01 E4", "01",
         "15"},
        {"FUN delete", [] { return BuildFunDelete("02000000"); }, "08 11 01 02 00 00 00 E4", "11",
         "01"},
        {"FUN rename", [] { return BuildFunRename("02000000", "NOWA"); },
         "0C 11 04 02 00 00 00 4E 4F 57 41 A8", "11", "04"},
        {"FUN make dir", [] { return BuildFunMakeDir(ZqdCode::ROOT_IDENT, "KAT"); },
         "0B 11 05 00 00 00 00 4B 41 54 FF", "11", "05"},
        {"FUN tidy", [] { return BuildFunTidyMemory(); }, "04 11 03 E8", "11", "03"},
        {"ACT write block 0", [] { return BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, "0102"); },
         "07 0F 00 00 01 02 E7", "0F", "00"},
        {"ACT read system 1", [] { return BuildActRequest(ZqdCode::ACT_READ_SYSTEM, 1, ""); },
         "05 0F 20 01 CB", "0F", "20"},
        {"TREE item 1 of 01000000", [] { return BuildTreeItemRequest(1, "01000000"); },
         "09 02 00 01 00 00 00 01 F3", "02", "00"},
        {"FUN reply uses byte 4", [] { return BuildFrame("510201"); }, "05 51 02 01 A7", "51", "01",
         [](const QString& f) { return FrameSubCode(f) + " " + FunReplyResult(f); }, "02 01"},
        {"busy TREE reply", [] { return BuildFrame("4285"); }, "04 42 85 35", "42", "85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected = spaced(c.bytes);
        const QString built = c.build();
        EXPECT_EQ(built, expected);
        EXPECT_TRUE(VerifyFrame(built));
        EXPECT_EQ(FrameCode(built), c.code);
        EXPECT_EQ(ReplyCode(built), c.code);
        // The status is the third byte here except for code 51, where it is the fourth: 05 51 02
        // 01 A7 gives 01, while FrameSubCode still gives 02.
        EXPECT_EQ(ReplyStatusByte(built), c.status);
        // The length byte counts itself and the checksum too: 0C on FUN move means 12 bytes, or 24
        // digits.
        EXPECT_EQ(HexToBytes(built).size(), HexValue(built.left(2)));
        // A row without a reader holds an empty std::function; calling it would throw
        // std::bad_function_call.
        if (c.fields) {
            EXPECT_EQ(c.fields(built), QString::fromLatin1(c.expectedFields));
        }
    }
}

TEST(Zqd640Protocol, BuildFrameRule) {
    struct Case {
        const char* payload;
        const char* frame;
    };
    // The length is the payload's whole bytes plus 2. In 0ZZ1 the pairs are 0Z and Z1, both
    // counted as 00, so the sum is 04 and the checksum FC. For ab it is 03 + AB = AE, completed by
    // 52.
    const Case cases[] = {
        {"05", "0305F8"},  // length byte counts every byte of the frame
        {"050", "0305F8"}, // a trailing odd digit is dropped
        {"0500", "040500F7"},
        {"05000", "040500F7"},
        {"FD", "03FD00"}, // sum already 0 mod 256: checksum 00
        {"", "02FE"},
        {"0ZZ1", "040ZZ1FC"}, // a pair that is not hex counts as 00 but is kept
        {"ab", "03ab52"},     // payload digits are passed through as given
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildFrame(c.payload), QString::fromLatin1(c.frame)) << c.payload;
}

TEST(Zqd640Protocol, PayloadTooLongForTheLengthByteIsRefused) {
    // The length byte ends at FF = 255, and length and checksum use two of those bytes, which
    // leaves 253 for the payload.
    const QString max(2 * kMaxPayloadBytes, QLatin1Char('0'));
    const QString frame = BuildFrame(max);
    ASSERT_EQ(frame.size(), 2 * 255);
    EXPECT_EQ(frame.left(2), "FF");
    EXPECT_TRUE(VerifyFrame(frame));
    // One byte more would need a length of 256, so the builder returns an empty string instead of
    // a frame with a wrapped length. Callers have to check for that.
    EXPECT_EQ(BuildFrame(max + "00"), QString());
    // An ACT payload spends three bytes on code, sub-code and block number: 251 data bytes make
    // 254 and are refused, 250 make exactly 253 and pass.
    EXPECT_EQ(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, QString(2 * 251, QLatin1Char('A'))),
              QString());
    EXPECT_FALSE(
        BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, QString(2 * 250, QLatin1Char('A'))).isEmpty());
}

TEST(Zqd640Protocol, VerifyFrameRejects) {
    // Some texts break one rule alone: 0505F6 adds up to 100 and fails on its length byte, and
    // 05010001f9 has the right sum and fails on its lower-case digit.
    const char* bad[] = {
        "",           "0401",
        "040500F",    // odd length
        "050500F7",   // LL does not match the length
        "040500F6",   // wrong checksum
        "05010001f9", // lower-case checksum
        "0401F0F0",   // too long for its length byte... and wrong sum
        "0505F6",     // LL 05 on a three-byte frame
        "03 05F8",    // a blank is not a digit
    };
    for (const char* text : bad)
        EXPECT_FALSE(VerifyFrame(QString::fromLatin1(text))) << text;
    // A good frame at the end, so that a check refusing everything would not pass.
    EXPECT_TRUE(VerifyFrame("0305F8"));
}

TEST(Zqd640Protocol, FrameFieldsOfShortOrOddTexts) {
    // Having the code's own two digits is not enough: 0405 gives an empty string, and one digit
    // more makes the code readable. These readers go by position and do not ask for a valid frame.
    EXPECT_EQ(FrameCode("0405"), QString());
    EXPECT_EQ(FrameCode("04051"), "05");
    EXPECT_EQ(FrameSubCode("040500F7"), "00");
    // Byte 4 is digits 6 and 7 read as a number. Digits that are not hex give 0, so the result
    // cannot tell XX from a real 00.
    EXPECT_EQ(FrameByte4("0A03000100000000F2"), 1);
    EXPECT_EQ(FrameByte4("050FZZXXEB"), 0);
    EXPECT_EQ(ReplyStatusByte("0551"), QString());
    // This text ends inside the identifier, and nothing is returned rather than a part of it.
    EXPECT_EQ(TreeReplyIdent("0942000100"), QString());
    EXPECT_EQ(FileReplyIdent("0D43000100000080"), "01000000");
}

TEST(Zqd640Protocol, StartLanguageByte) {
    struct Case {
        const char* code;
        bool service;
        int byte;
    };
    // The code is read as hex and the service flag sets bit 0x80: 15 becomes 95, 9A already has
    // the bit, and an empty code leaves 80. Of 115 just the low byte, 15, is kept.
    const Case cases[] = {{"00", false, 0x00}, {"15", false, 0x15}, {"15", true, 0x95},
                          {"9A", true, 0x9A},  {"xx", false, 0x00}, {"", true, 0x80},
                          {"115", false, 0x15}};
    for (const Case& c : cases) {
        const QString frame = BuildStartRequest(c.code, c.service);
        EXPECT_TRUE(VerifyFrame(frame));
        EXPECT_EQ(HexValue(FrameSubCode(frame)), c.byte) << c.code;
        EXPECT_EQ(frame.mid(6, 2), "01");
    }
}

TEST(Zqd640Protocol, NumbersOfRequestsKeepTheirLowBits) {
    // Numbers wider than their field are cut without an error. Block 300 is 0x12C and goes out as
    // 2C, the same byte as block 44.
    EXPECT_EQ(BuildTreeItemRequest(0x1FF, "01000000").mid(14, 2), "FF");
    EXPECT_EQ(BuildFileChunkRequest("01000000", 0x12345).mid(14, 4), "2345");
    // 258 is 0x0102, sent high byte first.
    EXPECT_EQ(BuildFileChunkRequest("01000000", 258).mid(14, 4), "0102");
    EXPECT_EQ(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 300, "").mid(6, 2), "2C");
}

TEST(Zqd640Protocol, RenameSendsAtMost24CharactersInTheScannersCodePage) {
    const QString thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    const QString frame = BuildFunRename("02000000", thirty);
    // Length and checksum, code and sub-code, four identifier bytes and 24 name bytes make 32, or
    // 20 in hex: the name is cut, not refused.
    EXPECT_EQ(frame.left(2), HexByte(2 + 2 + 4 + 24));
    // The name starts after seven bytes, at digit 14; taking 16 off the size leaves out the two
    // checksum digits as well.
    EXPECT_EQ(HexToBytes(frame.mid(14, frame.size() - 16)), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX"));

    // Polish letters go out as single CP1250 bytes, not as UTF-8.
    const QString dir = BuildFunMakeDir("01000000", QString::fromUtf8("Łódź"));
    // Ł is A3, ó is F3, d is 64 and ź is 9F: four bytes, where UTF-8 would need seven.
    EXPECT_EQ(dir.mid(14, 8), "A3F3649F");
    EXPECT_TRUE(VerifyFrame(dir));
}

TEST(Zqd640Protocol, TakeHexText) {
    // The 00 ends the text at AB, yet all four bytes leave s. Removal follows the width asked for,
    // not the length of the text, which keeps the next field aligned.
    QString s = "41420043";
    QString t = "old";
    TakeHexText(s, 4, t);
    EXPECT_EQ(t, "AB");
    EXPECT_EQ(s, "");

    s = "414243";
    TakeHexText(s, 10, t); // more asked than there is: takes the whole text
    EXPECT_EQ(t, "ABC");
    EXPECT_EQ(s, "");

    s = "41FF4243"
        "4445";
    TakeHexText(s, 3, t); // stops at FF, but removes all it took
    EXPECT_EQ(t, "A");
    EXPECT_EQ(s, "434445");
    TakeHexText(s, 2, t); // walks on along the text
    EXPECT_EQ(t, "CD");
    EXPECT_EQ(s, "45");

    s = "41ZZ42";
    TakeHexText(s, 3, t); // a pair that is not hex ends the text
    EXPECT_EQ(t, "A");

    s = "41424";
    TakeHexText(s, 3, t); // a last lone digit is read on its own
    // The single 4 becomes the character with value 4, not the digit 4.
    EXPECT_EQ(t, QString("AB") + QChar(4));

    s = "B9E6";
    TakeHexText(s, 2, t);
    EXPECT_EQ(t, QString::fromUtf8("ąć"));

    s = "4142";
    // Taking zero bytes still clears t but leaves s alone.
    TakeHexText(s, 0, t);
    EXPECT_EQ(t, "");
    EXPECT_EQ(s, "4142");
}

TEST(Zqd640Protocol, TakeHexBytesKeepsReportBytesUnchanged) {
    // Unlike TakeHexText this returns raw bytes and uses no code page; decoding as CP1250 would
    // turn 80 into the euro sign.
    QString s = "7B5C727466317D0D0A80";
    EXPECT_EQ(TakeHexBytes(s, 10), QByteArray("{\\rtf1}\r\n\x80"));
    // The explicit length is needed because QByteArray would otherwise measure the literal up to
    // its first 00.
    EXPECT_EQ(BytesToHex(QByteArray("\x00\x7F\xFF", 3)), "007FFF");
    // The pair zZ becomes 00, and the last single digit is dropped, whereas TakeHexText reads a
    // lone digit.
    EXPECT_EQ(HexToBytes(u"0AzZ0"), QByteArray("\x0A\x00", 2));
}

TEST(Zqd640Protocol, StartReplyResult) {
    // The result is what lies between the third byte and the checksum, so it can be empty or
    // longer than one byte.
    EXPECT_EQ(StartReplyResult("05410001B9"), "01");
    EXPECT_EQ(StartReplyResult("044100BB"), QString());
    EXPECT_EQ(StartReplyResult("0641000102B6"), "0102");
}

TEST(Zqd640Protocol, TreeCountReply) {
    int count = 7;
    EXPECT_TRUE(ParseTreeCount(spaced("09 42 00 00 00 00 00 03 B2"), count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(TreeReplyIdent(spaced("09 42 00 01 00 00 00 02 B2")), "01000000");

    count = 7;
    // True says that the text has the expected 18 digits, not that a count was read. A caller that
    // must know sets count beforehand to a value it can recognise.
    EXPECT_TRUE(ParseTreeCount("094200000000005ZB2", count)); // byte 8 not hex: unchanged
    EXPECT_EQ(count, 7);
    EXPECT_FALSE(ParseTreeCount("0942000000000003B", count));
    EXPECT_FALSE(ParseTreeCount("0942000000000003B200", count));
    EXPECT_EQ(count, 7);
}

TEST(Zqd640Protocol, TreeItemReply) {
    // An item is 35 bytes, 23 in hex: length, code, status, four identifier bytes, type, 24 name
    // bytes, two chunk-count bytes, checksum. POMIARY fills 7 of the 24, hence 34 zero digits for
    // the other 17.
    const QString dir = spaced("23 42 00 01 00 00 00 00 50 4F 4D 49 41 52 59") +
                        QString(34, QLatin1Char('0')) + "0000" + "79";
    ASSERT_EQ(dir.size(), 70);
    EXPECT_TRUE(VerifyFrame(dir));
    // One above what a byte and two bytes can hold, so a value left alone cannot be mistaken for
    // one that was read.
    int type = 256, chunks = 65536;
    QString name;
    ASSERT_TRUE(ParseTreeItem(dir, type, name, chunks));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(name, "POMIARY");
    EXPECT_EQ(chunks, 0);
    EXPECT_EQ(TreeReplyIdent(dir), "01000000");

    const QString file = spaced("23 42 00 02 00 00 00 03 54 45 53 54 31") +
                         QString(38, QLatin1Char('0')) + "0005" + "20";
    EXPECT_TRUE(VerifyFrame(file));
    ASSERT_TRUE(ParseTreeItem(file, type, name, chunks));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(name, "TEST1");
    EXPECT_EQ(chunks, 5);

    // 24 name bytes without 00, one of them FF: all 24 characters, FF kept.
    QString full = "2342000300000006";
    for (int i = 0; i < 23; ++i)
        full += "41";
    // The closing 00 is not the sum this frame needs, which would be B9. The parser goes by the
    // length; the checksum is VerifyFrame's task.
    full += "FF"
            "0102"
            "00";
    ASSERT_TRUE(ParseTreeItem(full, type, name, chunks));
    EXPECT_EQ(name.size(), 24);
    EXPECT_EQ(name.back(), QChar(0x02D9)); // FF in CP1250
    EXPECT_EQ(chunks, 0x102);

    // Type and chunk count not hex: left as they were.
    QString odd = full;
    // Digit 14 is the type, and digit 64 the chunk count, after 16 digits of head and 48 of name.
    odd.replace(14, 2, "G1");
    odd.replace(64, 4, "00X1");
    type = 256;
    chunks = 65536;
    ASSERT_TRUE(ParseTreeItem(odd, type, name, chunks));
    EXPECT_EQ(type, 256);
    EXPECT_EQ(chunks, 65536);

    EXPECT_FALSE(ParseTreeItem(full.left(68), type, name, chunks));
    EXPECT_FALSE(ParseTreeItem(full + "00", type, name, chunks));
}

namespace {

// Builds a fixed-width field as hex digits. The cut to width has to come before the padding, as it
// keeps the fill length from going negative.
QString textField(const QByteArray& text, int width, char pad = '\0') {
    QByteArray b = text.left(width);
    b.append(QByteArray(width - b.size(), pad));
    return BytesToHex(b);
}

} // namespace

TEST(Zqd640Protocol, IdnDeviceBlock) {
    // The fields take 116 bytes; code, sub-code, identifier, length and checksum bring that to
    // 124, or 7C. One field is padded with FF, since that ends a text as 00 does. The ITS literal
    // is split because the d would otherwise be read as part of the hex escape before it.
    const QString reply =
        BuildFrame("442000000000" + textField("ZQD640", 10) + textField("V1.2", 24, '\xFF') +
                   textField("P3.9", 24) + textField("2024-01-02", 10) +
                   textField("ITS \xA3\xF3"
                             "dz",
                             24) +
                   textField("SN123", 24));
    EXPECT_EQ(reply.left(2), "7C");
    ASSERT_TRUE(VerifyFrame(reply));
    EXPECT_EQ(IdnReplySubCode(reply), "20");
    EXPECT_EQ(IdnReplyIdent(reply), "00000000");
    IdnDeviceBlock b;
    ParseIdnDevice(reply, b);
    EXPECT_EQ(b.name, "ZQD640");
    EXPECT_EQ(b.version, "V1.2");
    EXPECT_EQ(b.programVersion, "P3.9");
    EXPECT_EQ(b.dateTime, "2024-01-02");
    EXPECT_EQ(b.its, QString::fromUtf8("ITS Łódz"));
    EXPECT_EQ(b.serial, "SN123");

    // A short reply leaves the missing fields empty; its checksum is no
    // character of the field it cuts short.
    IdnDeviceBlock s{"x", "x", "x", "x", "x", "x"};
    // The members start as x, so an empty one proves that the parser wrote it. 5631 is V1, two of
    // the version's 24 bytes.
    ParseIdnDevice(BuildFrame("442000000000" + textField("ZQD", 10) + "5631"), s);
    EXPECT_EQ(s.name, "ZQD");
    EXPECT_EQ(s.version, "V1");
    EXPECT_EQ(s.programVersion, "");
    EXPECT_EQ(s.serial, "");
}

TEST(Zqd640Protocol, IdnOwnerBlockTakesWhatFits) {
    // The fields add up to 247 bytes and the head to 6, which fills the 253 a payload can hold, so
    // nothing is left for field6.
    const QString reply =
        BuildFrame("442100000000" + textField("Stacja", 96) + textField("ul. Polna", 48) +
                   textField("Miasto", 72) + textField("12", 24) + textField("00-950", 7));
    ASSERT_TRUE(VerifyFrame(reply));
    IdnOwnerBlock b;
    ParseIdnOwner(reply, b);
    EXPECT_EQ(b.field1, "Stacja");
    EXPECT_EQ(b.field2, "ul. Polna");
    EXPECT_EQ(b.field3, "Miasto");
    EXPECT_EQ(b.field4, "12");
    EXPECT_EQ(b.field5.left(6), "00-950");
    EXPECT_EQ(b.field6, "");
}

TEST(Zqd640Protocol, IdnFileBlock) {
    // The widths add up to 176, and with head, length and checksum to 184, or B8. Three binary
    // numbers stand among the texts: the type, the VIN check and the four-byte mileage.
    const QString fields = textField("TEST1", 24) + textField("2024-03-05", 10) +
                           textField("12:34", 5) + "08" + textField("WA 12345", 12) +
                           textField("Skoda", 18) + textField("Octavia", 18) +
                           textField("1.9 TDI", 18) + textField("TMBAB41U012345678", 17) + "01" +
                           "FFFFFFFE" + textField("opis", 48);
    const QString reply = BuildFrame("442202000000" + fields);
    EXPECT_EQ(reply.left(2), "B8");
    ASSERT_TRUE(VerifyFrame(reply));
    IdnFileBlock b;
    ParseIdnFile(reply, b);
    EXPECT_EQ(b.name, "TEST1");
    EXPECT_EQ(b.date, "2024-03-05");
    EXPECT_EQ(b.time, "12:34");
    EXPECT_EQ(b.type, "8");
    EXPECT_EQ(b.registration, "WA 12345");
    EXPECT_EQ(b.manufacturer, "Skoda");
    EXPECT_EQ(b.car, "Octavia");
    EXPECT_EQ(b.engine, "1.9 TDI");
    EXPECT_EQ(b.vin, "TMBAB41U012345678");
    EXPECT_EQ(b.vinCheck, "1");
    // FFFFFFFE is read as a signed 32-bit number, high byte first.
    EXPECT_EQ(b.mileage, "-2");
    EXPECT_EQ(b.description, "opis");

    // The three numbers with their defaults when not hex.
    QString bad = fields;
    // The type follows 24 + 10 + 5 = 39 bytes, so it starts at digit 78. The VIN check comes 83
    // bytes after it, at digit 246, with the mileage right behind.
    bad.replace(78, 2, "ZZ");
    bad.replace(78 + 2 + 2 * (12 + 18 * 3 + 17), 2 + 8, "XX0000000Q");
    IdnFileBlock d;
    ParseIdnFile(BuildFrame("442202000000" + bad), d);
    EXPECT_EQ(d.type, "-1");
    EXPECT_EQ(d.vinCheck, "0");
    EXPECT_EQ(d.mileage, "0");
    // The replacements keep the widths, so the VIN between the bad numbers is still read whole.
    EXPECT_EQ(d.vin, "TMBAB41U012345678");

    IdnFileBlock e;
    // The length byte claims 184 bytes but the text ends after six; the parser goes by the text.
    ParseIdnFile("B84422020000", e); // nothing of the block at all
    EXPECT_EQ(e.type, "-1");
    EXPECT_EQ(e.mileage, "0");
    EXPECT_EQ(e.name, "");
}

TEST(Zqd640Protocol, IdnImageBlock) {
    struct Case {
        const char* presence;
        const char* size;
        int expectedPresence;
        int expectedSize;
    };
    // The size counts KiB in two bytes: 0200 is 512. Digits that are not hex give presence -1,
    // distinct from both 0 and 1, but size 0.
    const Case cases[] = {
        {"01", "0200", 1, 512 * 1024},
        {"00", "1000", 0, 4096 * 1024},
        {"01", "1200", 1, 4096 * 1024}, // 4608 KiB capped
        {"ZZ", "XXXX", -1, 0},
    };
    for (const Case& c : cases) {
        const QString reply =
            BuildFrame(QString("442A00000000") + c.presence + textField("1.23", 24) + c.size);
        // No case expects 9, so a value left unwritten fails.
        int presence = 9, size = 9;
        QString version;
        ParseIdnImage(reply, presence, version, size);
        EXPECT_EQ(presence, c.expectedPresence) << c.size;
        EXPECT_EQ(version, "1.23");
        EXPECT_EQ(size, c.expectedSize) << c.size;
    }
    EXPECT_EQ(BuildFrame(QString("442A0000000001") + textField("1.23", 24) + "0200"),
              spaced("23 44 2A 00 00 00 00 01 31 2E 32 33") + QString(40, QLatin1Char('0')) +
                  "0200A8");
}

TEST(Zqd640Protocol, FileChunkReply) {
    int progress = 5, second = 5;
    QString data = "x";
    // Digit 14 holds the progress and digit 16 the second byte; the data runs from digit 18 to the
    // checksum and is handed over as hex digits.
    ParseFileChunk(spaced("0D 43 00 01 00 00 00 80 00 AA BB CC FE"), progress, second, data);
    EXPECT_EQ(progress, 0x80);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(data, "AABBCC");

    // With nothing before the checksum, data must be cleared and not keep AABBCC.
    ParseFileChunk(spaced("0A 43 00 01 00 00 00 FF 00 B3"), progress, second, data);
    EXPECT_EQ(progress, 255);
    EXPECT_EQ(data, "");
    EXPECT_EQ(FileReplySubCode(spaced("0A 43 00 01 00 00 00 FF 00 B3")), "00");

    // The lone 1 is read as the second byte. Unlike ParseTreeItem, this parser overwrites a number
    // whose digits are not hex: progress goes from 255 to 0.
    ParseFileChunk("0A430001000000ZZ1", progress, second, data);
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(data, "");
}

// The next chunk is asked for ahead of the reply's handling only where the
// main window would ask for it too: a sound chunk of the same file, with data.
TEST(Zqd640Protocol, NextFileChunkRequest) {
    const QString ident = "01000000";
    const QString chunk = BuildFrame("4300" + ident + "8000AABBCC");
    // An empty next means that nothing is asked for ahead. The busy and error replies carry data
    // and a right checksum, so their status alone must rule them out.
    const struct {
        const char* name;
        QString request;
        QString reply;
        QString next;
    } cases[] = {
        {"a chunk with data", BuildFileChunkRequest(ident, 7), chunk,
         BuildFileChunkRequest(ident, 8)},
        {"the numbers wrap at 16 bits", BuildFileChunkRequest(ident, 0xFFFF), chunk,
         BuildFileChunkRequest(ident, 0)},
        {"the empty chunk ends the file", BuildFileChunkRequest(ident, 7),
         BuildFrame("4300" + ident + "FF00"), ""},
        {"another file's chunk", BuildFileChunkRequest("02000000", 7), chunk, ""},
        {"an error status", BuildFileChunkRequest(ident, 7),
         BuildFrame("4381" + ident + "8000AABBCC"), ""},
        {"busy", BuildFileChunkRequest(ident, 7), BuildFrame("4385" + ident + "8000AABBCC"), ""},
        {"a garbled chunk", BuildFileChunkRequest(ident, 7), chunk.left(chunk.size() - 2) + "00",
         ""},
        {"another reply", BuildFileChunkRequest(ident, 7), BuildFrame("5000AABBCCDDEEFF"), ""},
        {"no reply", BuildFileChunkRequest(ident, 7), "", ""},
        {"not a chunk request", BuildTreeCountRequest(ident), chunk, ""},
        {"a garbled request", BuildFileChunkRequest(ident, 7).left(18) + "00", chunk, ""},
    };
    // The number comes from the request: with the same reply, 7 leads to 8 and FFFF to 0000.
    for (const auto& c : cases)
        EXPECT_EQ(NextFileChunkRequest(c.request, c.reply), c.next) << c.name;
}

TEST(Zqd640Protocol, ReplyMayAnswer) {
    const QString stat = BuildStatRequest(ZqdCode::STAT_SUB);
    const QString tree = BuildTreeCountRequest("00000000");
    // An answer need not be a success: busy and error statuses count too. A chunk or
    // identification must name the identifier asked for, but an error reply such as 4381 carries
    // none and passes on its code.
    const struct {
        const char* name;
        QString request;
        QString reply;
        bool answers;
    } cases[] = {
        {"its own code", stat, BuildFrame("50004B00"), true},
        {"its own code with an error status", tree, BuildFrame("4281"), true},
        {"busy", tree, BuildFrame("4285"), true},
        {"the scanner's END in place of it", tree, "040500F7", true},
        {"another request's answer", tree, BuildFrame("50004B00"), false},
        {"a request, not an answer", tree, BuildStatRequest(ZqdCode::STAT_SUB), false},
        {"END's answer to END", BuildEndRequest(), "044500B7", true},
        {"a chunk of the file asked for", BuildFileChunkRequest("01000000", 3),
         BuildFrame("4300010000008000AABB"), true},
        {"a chunk of another file", BuildFileChunkRequest("01000000", 3),
         BuildFrame("4300020000008000AABB"), false},
        {"an error answer to a chunk", BuildFileChunkRequest("01000000", 3), BuildFrame("4381"),
         true},
        {"the identification asked for", BuildIdnRequest(ZqdCode::IDN_FILE, "01000000"),
         BuildFrame("442201000000414243"), true},
        {"another entry's identification", BuildIdnRequest(ZqdCode::IDN_FILE, "01000000"),
         BuildFrame("442202000000414243"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyMayAnswer(c.request, c.reply), c.answers) << c.name;
}

TEST(Zqd640Protocol, ActStatAndFunReplies) {
    EXPECT_EQ(ActReplySubCode("054F0000AC"), "00");
    EXPECT_EQ(ActReplyData("054F0000AC"), "");
    EXPECT_EQ(ActReplyData(BuildFrame("4F1000313233")), "313233");

    // The used share is 100 minus byte 4: 25 is 37, which gives 63.
    const QString stat = spaced("06 50 00 25 00 85");
    EXPECT_TRUE(VerifyFrame(stat));
    EXPECT_EQ(StatReplySubCode(stat), "00");
    EXPECT_EQ(StatReplyUsedPercent(stat), 63);
    EXPECT_FALSE(StatReplyTidyFlag(stat));
    EXPECT_TRUE(StatReplyTidyFlag(BuildFrame("50002501")));
    // The whole byte is compared: 11 has bit 0 set like 01, yet is not the flag.
    EXPECT_FALSE(StatReplyTidyFlag(BuildFrame("50002511")));
    // A missing byte 4 counts as 0, so the result is 100.
    EXPECT_EQ(StatReplyUsedPercent("0650"), 100);

    // Both replies have 01 as their third byte; the second gives 00, so the result comes from byte
    // 4.
    EXPECT_EQ(FunReplyResult(spaced("05 51 01 01 A8")), "01");
    EXPECT_EQ(FunReplyResult(spaced("05 51 01 00 A9")), "00");
    EXPECT_EQ(ReplyStatusByte(spaced("05 51 01 85 24")), "85");
    EXPECT_EQ(ReplyStatusByte(spaced("04 42 81 39")), "81");
}
