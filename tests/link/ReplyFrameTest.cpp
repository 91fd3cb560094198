#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QString spaced(const char* bytes) {
    return QString::fromLatin1(bytes).remove(QLatin1Char(' '));
}

// The frame rule itself: a text is a frame when rebuilding it from its
// inner characters gives it back, digit for digit.
bool rebuildsItself(const QString& text) {
    return text.size() >= 5 && BuildFrame(text.mid(2, text.size() - 4)) == text;
}

// A code read as a value, written back as its digits; "" for none.
template <typename Code> QString digitsOf(const std::optional<Code>& code) {
    return code ? ZqdCode::Digits(*code) : QString();
}

std::optional<int> valueOf(const std::optional<ZqdCode::Status>& status) {
    if (!status)
        return std::nullopt;
    return ZqdCode::ValueOf(*status);
}

} // namespace

// What the one parser makes of a reply: its verdict, code, sub-code and
// status, for the worked replies, each reply code and the ways a reply goes
// wrong on the line. The code and the sub-code are values when their digits
// are a code (`isCode`, `isSubCode`), and give the same digits back.
TEST(ReplyFrame, ParsesOnceWithTheVerdictsOfTheFrameRule) {
    struct Case {
        const char* what;
        const char* bytes;
        bool valid;
        const char* code;
        const char* subCode;
        const char* status;
        std::optional<int> statusValue;
        bool isCode = true;
        bool isSubCode = true;
    };
    const Case cases[] = {
        // The worked replies.
        {"START reply", "05 41 00 00 BA", true, "41", "00", "00", 0},
        {"TREE count reply, 3 entries", "09 42 00 00 00 00 00 03 B2", true, "42", "00", "00", 0},
        {"END reply", "04 45 00 B7", true, "45", "00", "00", 0},
        // Each reply code.
        {"FILE chunk", "0D 43 00 01 00 00 00 80 00 AA BB CC FE", true, "43", "00", "00", 0},
        {"IDN image block", "08 44 2A 00 00 00 00 8A", true, "44", "2A", "2A", 0x2A},
        {"ACT reply", "05 4F 00 00 AC", true, "4F", "00", "00", 0},
        {"STAT reply", "06 50 00 25 01 84", true, "50", "00", "00", 0},
        // FUN carries its status in byte 4, after the function's number.
        {"FUN done", "05 51 01 01 A8", true, "51", "01", "01", 1},
        {"FUN busy", "05 51 01 85 24", true, "51", "01", "85", 0x85},
        {"busy TREE reply", "04 42 85 35", true, "42", "85", "85", 0x85},
        {"error of an older version", "04 4F C2 EB", true, "4F", "C2", "C2", 0xC2},
        // The scanner's own END comes in place of any reply.
        {"the scanner's END", "04 05 00 F7", true, "05", "00", "00", 0},
        // Wrong on the line.
        {"wrong checksum", "04 45 00 B6", false, "45", "00", "00", 0},
        {"length byte that lies", "05 45 00 B7", false, "45", "00", "00", 0},
        {"length byte of a longer frame", "09 42 00 00 00 00 00 03", false, "42", "00", "00", 0},
        {"cut short", "0444", false, "", "", "", std::nullopt, false, false},
        {"cut in a byte", "04450", false, "45", "0", "0", 0, true, false},
        {"odd length", "04 45 00 B7 0", false, "45", "00", "00", 0},
        {"lower-case checksum", "05 41 00 00 ba", false, "41", "00", "00", 0},
        // Payload digits count as the builder counts them: kept as they came,
        // a pair that is not hex as 00. Such a frame holds, and its fields
        // are read as they came.
        {"status that is not hex", "04 42 ZZ BA", true, "42", "ZZ", "ZZ", std::nullopt, true,
         false},
        {"status with a sign", "04 42 -8 BA", true, "42", "-8", "-8", std::nullopt, true, false},
        // A code in lower case is no code: the frame goes to no handler. A
        // status is a number whatever its case, so an error still counts.
        {"lower-case code", "05 4f 00 00 AC", true, "4f", "00", "00", 0, false},
        {"lower-case error status", "04 42 8a 30", true, "42", "8a", "8a", 0x8A, true, false},
        {"no reply", "", false, "", "", "", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = spaced(c.bytes);
        const ReplyFrame frame = ReplyFrame::Parse(text);
        EXPECT_EQ(frame.Text(), text);
        EXPECT_EQ(frame.IsEmpty(), text.isEmpty());
        EXPECT_EQ(frame.IsValid(), c.valid);
        EXPECT_EQ(frame.IsValid(), rebuildsItself(text));
        EXPECT_EQ(frame.IsValid(), VerifyFrame(text));
        EXPECT_EQ(FrameCode(text), QString::fromLatin1(c.code));
        EXPECT_EQ(FrameSubCode(text), QString::fromLatin1(c.subCode));
        EXPECT_EQ(digitsOf(frame.Code()), c.isCode ? QString::fromLatin1(c.code) : QString());
        EXPECT_EQ(digitsOf(frame.SubCode()),
                  c.isSubCode ? QString::fromLatin1(c.subCode) : QString());
        EXPECT_EQ(frame.StatusText(), QString::fromLatin1(c.status));
        EXPECT_EQ(frame.StatusText(), ReplyStatusByte(text));
        EXPECT_EQ(valueOf(frame.Status()), c.statusValue);
        EXPECT_EQ(frame.IsBusy(), frame.StatusText() == QLatin1String("85"));
    }
}

// The check goes the builder's way on every length a frame can have and
// on one more: a frame of n bytes holds, its neighbours of a byte less or
// more do not, nor a frame of more bytes than the length byte can count.
TEST(ReplyFrame, CheckAgreesWithTheBuilderAtEveryLength) {
    for (int payload = 1; payload <= kMaxPayloadBytes; ++payload) {
        QString digits;
        for (int i = 0; i < payload; ++i)
            digits += QString::asprintf("%02X", (i * 37 + payload) & 0xFF);
        const QString frame = BuildFrame(digits);
        ASSERT_TRUE(ReplyFrame::Parse(frame).IsValid()) << payload;
        EXPECT_FALSE(ReplyFrame::Parse(frame.left(frame.size() - 2)).IsValid()) << payload;
        EXPECT_FALSE(ReplyFrame::Parse(frame + "00").IsValid()) << payload;
    }
    // 256 bytes, whose length byte and checksum hold modulo 256.
    const QString tooLong(2 * 256, QLatin1Char('0'));
    EXPECT_FALSE(ReplyFrame::Parse(tooLong).IsValid());
    EXPECT_FALSE(rebuildsItself(tooLong));
}

// Each reply's fields, read from the frame.
TEST(ReplyFrame, ReadsTheFieldsOfEachReply) {
    const ReplyFrame start = ReplyFrame::Parse(spaced("06 41 00 01 02 B6"));
    EXPECT_EQ(start.StartResult(), "0102");
    EXPECT_EQ(start.StartVersionCheck(), ZqdCode::START_VERSIONS_AGREE);

    const ReplyFrame count = ReplyFrame::Parse(spaced("09 42 00 01 00 00 00 02 B2"));
    int entries = -1;
    ASSERT_TRUE(count.TreeCount(entries));
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(count.Ident(), "01000000");
    int type = 256, chunks = 65536;
    QString name;
    EXPECT_FALSE(count.TreeItem(type, name, chunks));

    const ReplyFrame item =
        ReplyFrame::Parse(BuildFrame("4200"
                                     "02010000"
                                     "06"
                                     "5445535431" +
                                     QString(2 * 19, QLatin1Char('0')) + "0102"));
    ASSERT_TRUE(item.TreeItem(type, name, chunks));
    EXPECT_EQ(type, 6);
    EXPECT_EQ(name, "TEST1");
    EXPECT_EQ(chunks, 0x0102);
    EXPECT_EQ(item.Ident(), "02010000");
    EXPECT_FALSE(item.TreeCount(entries));

    int progress = -1, second = -1;
    QString data;
    ReplyFrame::Parse(spaced("0D 43 00 01 00 00 00 80 07 AA BB CC F7"))
        .FileChunk(progress, second, data);
    EXPECT_EQ(progress, 0x80);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(data, "AABBCC");
    ReplyFrame::Parse(spaced("0A 43 00 01 00 00 00 FF 00 B3")).FileChunk(progress, second, data);
    EXPECT_EQ(progress, 0xFF);
    EXPECT_EQ(data, QString()); // the end of the file

    int presence = -2, size = -1;
    QString version;
    ReplyFrame::Parse(BuildFrame("442A00000000"
                                 "01"
                                 "56312E30" +
                                 QString(2 * 20, QLatin1Char('0')) + "1200"))
        .IdnImage(presence, version, size);
    EXPECT_EQ(presence, 1);
    EXPECT_EQ(version, "V1.0");
    EXPECT_EQ(size, 4096 * 1024);

    const ReplyFrame act = ReplyFrame::Parse(BuildFrame("4F1003313233"));
    EXPECT_EQ(act.ActBlock(), 3);
    EXPECT_EQ(act.ActBlockText(), "03");
    EXPECT_EQ(act.ActData(), "313233");

    const ReplyFrame stat = ReplyFrame::Parse(spaced("06 50 00 25 01 84"));
    EXPECT_EQ(stat.UsedPercent(), 100 - 0x25);
    EXPECT_TRUE(stat.TidyFlag());
    EXPECT_FALSE(ReplyFrame::Parse(BuildFrame("50002511")).TidyFlag());

    EXPECT_EQ(ReplyFrame::Parse(spaced("05 51 01 00 A9")).FunResult(), "00");
    EXPECT_EQ(ReplyFrame::Parse(spaced("05 51 01 01 A8")).FunResult(), "01");
}
