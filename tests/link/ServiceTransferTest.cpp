// The service connection's steps without a window or a port: the requests
// each action queues, and what each reply to the service command queues
// next. Replies are built here the way the scanner frames them.
#include "support/QtPrinters.h"

#include "link/PrgImage.h"
#include "link/ReplyFrame.h"
#include "link/ServiceTransfer.h"
#include "link/Zqd640protocol.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>

namespace {

// The scanner's acknowledgement of a request: its code + 0x40, its
// sub-code and block number, then data.
QString ackOf(const QString& request, const QString& data = QString()) {
    // Characters 4 to 7 of a frame are the sub-code and the block number, after the length and
    // code bytes. For 050F002CC0 they are 00 and 2C. The reply code is fixed, so even an
    // identification request gets an action reply here; it queues nothing more, which lets
    // runWrite finish.
    return BuildFrame(ZqdCode::Digits(ZqdCode::REPLY_ACT) + request.mid(4, 2) + request.mid(6, 2) +
                      data);
}

TStringList imageLines(int dataLines, QChar type = QLatin1Char('1')) {
    TStringList lines;
    lines.add(type + QStringLiteral("15032024") + QStringLiteral("3.10").leftJustified(24, ' '));
    for (int i = 0; i < dataLines; ++i)
        lines.add(QStringLiteral("%1%2").arg(i & 0xFF, 2, 16, QLatin1Char('0')).arg("ab"));
    return lines;
}

// The queue, step and read lines belong to the fixture, and the transfer under test works on them
// directly. A test can therefore set up a state, hand in one reply and see what changed without
// asking the transfer.
class ServiceSteps : public ::testing::Test {
protected:
    // Answers the head of the queue as the scanner does, until the queue is
    // empty; returns the requests in the order they went.
    QStringList runWrite(const TStringList& program) {
        QStringList sent;
        while (!queue.isEmpty()) {
            const QString request = queue.at(0);
            // The request leaves the queue before its reply is handled, because handling the reply
            // appends the next request. The copy taken above stays valid, as the handler needs it
            // too.
            queue.removeAt(0);
            sent << request;
            outcomes.append(
                steps.HandleActReply(ReplyFrame::Parse(ackOf(request)), request, &program, false));
        }
        return sent;
    }

    TStringList queue;
    std::int32_t step = 0;
    TStringList read;
    // Must stay below the three members it is built from, since members are initialised in the
    // order of their declaration.
    ServiceTransfer steps{queue, step, read};
    QList<ServiceTransfer::Outcome> outcomes;
};

} // namespace

TEST_F(ServiceSteps, IdentificationOfTheThreeImages) {
    // Any value but 0 will do; it makes the reset by Identify visible.
    step = 7;
    steps.Identify();
    EXPECT_EQ(step, 0);
    EXPECT_EQ(queue.toStringList(),
              QStringList({"08040A00000000EA", "08040B00000000E9", "08040C00000000E8"}));
}

TEST_F(ServiceSteps, AWriteSendsEveryLineThenAnEndBlockThenProgramming) {
    const QByteArray golden = [] {
        QFile f(QStringLiteral(ZQD_TEST_DATA_DIR "/prg/program.frames.txt"));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void, and this lambda returns the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const QStringList expected = QString::fromLatin1(golden).split('\n', Qt::SkipEmptyParts);
    QFile file(QStringLiteral(ZQD_TEST_DATA_DIR "/prg/program.prg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TStringList program = prg::LinesFromBytes(file.readAll());
    // A faulty image would make the comparison below meaningless, so the test stops here.
    ASSERT_EQ(prg::CheckImage(program), prg::Fault::None);

    ASSERT_TRUE(steps.Write(program));
    EXPECT_EQ(step, 1);
    const QStringList sent = runWrite(program);
    // Then the versions are read again.
    EXPECT_EQ(sent, expected + QStringList({"08040A00000000EA", "08040B00000000E9"}));
    EXPECT_EQ(step, 0);
}

TEST_F(ServiceSteps, BlockNumbersWrapAfter256Lines) {
    const TStringList program = imageLines(300);
    ASSERT_TRUE(steps.Write(program));
    const QStringList sent = runWrite(program);
    // The data blocks, the end block, the programming request and the two version requests.
    ASSERT_EQ(sent.size(), 300 + 1 + 1 + 2);
    for (int k = 0; k < 300; ++k) {
        ASSERT_EQ(FrameByte4(sent.at(k)), k % 256) << k;
        ASSERT_EQ(sent.at(k),
                  BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, k % 256, program.at(k + 1).toUpper()))
            << k;
    }
    // The end block takes the number after the last data block: 300 % 256 = 44, or 2C in hex. The
    // last byte brings the sum of the frame to a multiple of 256: 05 + 0F + 00 + 2C + C0 = 100
    // hex.
    EXPECT_EQ(sent.at(300), "050F002CC0") << "the end block 44, without data";
    EXPECT_EQ(sent.at(301), "050F0100EB");

    // The bytes of every block count; the estimate restarts after the
    // first two blocks only (the version check and the formatting).
    ASSERT_GE(outcomes.size(), 3);
    EXPECT_EQ(outcomes.at(0).acknowledgedBytes, 2);
    EXPECT_TRUE(outcomes.at(0).restartEstimate);
    EXPECT_TRUE(outcomes.at(1).restartEstimate);
    EXPECT_FALSE(outcomes.at(2).restartEstimate);
    int acknowledged = 0;
    for (const auto& o : outcomes)
        acknowledged += o.acknowledgedBytes;
    // 300 blocks of two bytes make 600. The end block, the programming and the version replies
    // must add nothing, or a progress count would overshoot the image.
    EXPECT_EQ(acknowledged, prg::ImageSize(program));
}

// What follows programming depends on the type in the first character of the image header, and so
// on the image still being there. Type 3 raises the loader notice in place of the version
// requests; without the image its type can't be told, and the versions are read as for the others.
TEST_F(ServiceSteps, ProgrammingEndsWithNewVersionsOrTheLoaderNotice) {
    struct Case {
        QChar type;
        bool window;
        QStringList queued;
        bool loader;
    };
    const QStringList versions{"08040A00000000EA", "08040B00000000E9"};
    const Case cases[] = {
        {QLatin1Char('1'), true, versions, false},
        {QLatin1Char('2'), true, versions, false},
        {QLatin1Char('3'), true, {}, true},
        {QLatin1Char('3'), false, versions, false},
    };
    for (const Case& c : cases) {
        queue.clear();
        const TStringList program = imageLines(2, c.type);
        const QString request = BuildActRequest(ZqdCode::ACT_PROGRAM, 0, QString());
        const auto outcome = steps.HandleActReply(ReplyFrame::Parse(ackOf(request)), request,
                                                  c.window ? &program : nullptr, false);
        EXPECT_EQ(queue.toStringList(), c.queued) << c.type.toLatin1() << c.window;
        EXPECT_EQ(outcome.loaderWritten, c.loader) << c.type.toLatin1() << c.window;
    }
}

TEST_F(ServiceSteps, AReadAsksBlockAfterBlockUntilOneComesEmpty) {
    // A leftover line shows that Read empties the list before it asks for block 0.
    read.add("left from before");
    steps.Read(ServiceImage::System);
    EXPECT_TRUE(read.isEmpty());
    ASSERT_EQ(queue.toStringList(), QStringList({"050F2000CC"}));
    // Type, date digits and padded version, 33 characters in all. The reply below carries them as
    // 66 hex digits plus two further bytes, FF00, which must not end up in the stored header.
    const QString header = QStringLiteral("2") + "01022024" + QString("2.1.0").leftJustified(24);
    // The first reply's data is the header text; then lines of data; an
    // empty reply ends the image.
    const QStringList data{QString::fromLatin1(header.toLatin1().toHex().toUpper()) + "FF00",
                           "0a0b0c", "FF", ""};
    QList<ServiceTransfer::Outcome> got;
    for (int i = 0; i < data.size(); ++i) {
        // Relies on the previous reply having queued exactly the next request; a read has one
        // request outstanding at a time.
        const QString request = queue.at(0);
        queue.removeAt(0);
        got << steps.HandleActReply(ReplyFrame::Parse(ackOf(request, data.at(i))), request, nullptr,
                                    true);
    }
    EXPECT_TRUE(queue.isEmpty()) << "nothing asked after the end";
    EXPECT_EQ(read.toStringList(), QStringList({header, "0A0B0C", "FF"}));
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got.at(0).readBytes, 0) << "the header is no part of the image";
    EXPECT_EQ(got.at(1).readBytes, 3);
    EXPECT_TRUE(got.at(1).updateEstimate);
    EXPECT_EQ(got.at(2).readBytes, 1);
    EXPECT_FALSE(got.at(2).imageComplete);
    EXPECT_TRUE(got.at(3).imageComplete);
    EXPECT_EQ(step, 0);
}

TEST_F(ServiceSteps, ReadBlockNumbersWrap) {
    // Stands for the header that block 0 would have left, so the reply is taken in the middle of a
    // read.
    read.add("header");
    const QString request = BuildActRequest(ZqdCode::ACT_READ_LOADER, 255, QString());
    steps.HandleActReply(ReplyFrame::Parse(ackOf(request, "01")), request, nullptr, true);
    EXPECT_EQ(queue.toStringList(),
              QStringList({BuildActRequest(ZqdCode::ACT_READ_LOADER, 0, QString())}));
}

TEST_F(ServiceSteps, RepliesThatAnswerNothingChangeNothing) {
    const TStringList program = imageLines(3);
    // The second data block: its number is 1 and its text is at index 2, after the header.
    const QString block2 = BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 1, program.at(2));
    struct Case {
        const char* what;
        QString reply;
        QString request;
        bool reading;
    };
    const Case cases[] = {
        {"an acknowledgement heard while listening", ackOf(block2), QString(), false},
        {"an end-block acknowledgement heard while listening", "054F0000AC", QString(), false},
        {"the scanner is busy", BuildFrame("4F8501"), block2, false},
        {"busy while reading", BuildFrame("4F8501"),
         BuildActRequest(ZqdCode::ACT_READ_PROGRAM, 1, QString()), true},
        {"a read reply to another request", BuildFrame("4F1001AA"),
         BuildStatRequest(ZqdCode::STAT_SUB), true},
        {"a read reply while writing", BuildFrame("4F1001AA"),
         BuildActRequest(ZqdCode::ACT_READ_PROGRAM, 1, ""), false},
        {"the acknowledgement of a decline", BuildFrame("4F0200"), BuildFrame("0F0200"), true},
    };
    for (const Case& c : cases) {
        queue.clear();
        read.clear();
        read.add("header");
        // Neither the 0 of a finished transfer nor a step forward would go unnoticed from here.
        // The state is set anew for every case, since they share one transfer.
        step = 2;
        const auto o =
            steps.HandleActReply(ReplyFrame::Parse(c.reply), c.request, &program, c.reading);
        EXPECT_TRUE(queue.isEmpty()) << c.what;
        EXPECT_EQ(step, 2) << c.what;
        EXPECT_EQ(read.count(), 1) << c.what;
        EXPECT_EQ(o.acknowledgedBytes + o.readBytes, 0) << c.what;
        EXPECT_FALSE(o.imageComplete) << c.what;
    }
}

TEST_F(ServiceSteps, AWriteStopsWhenItsImageIsGone) {
    const TStringList program = imageLines(5);
    ASSERT_TRUE(steps.Write(program));
    const QString first = queue.at(0);
    // Drops the request as if it had been sent, so that whatever is queued afterwards comes from
    // the reply.
    queue.clear();
    const auto o = steps.HandleActReply(ReplyFrame::Parse(ackOf(first)), first, nullptr, false);
    EXPECT_TRUE(queue.isEmpty()) << "no end block, so nothing is programmed";
    EXPECT_EQ(step, 0);
    EXPECT_EQ(o.acknowledgedBytes, 0);

    // Nor is anything sent for lines without data.
    TStringList headerOnly;
    headerOnly.add(program.at(0));
    EXPECT_FALSE(steps.Write(headerOnly));
    EXPECT_TRUE(queue.isEmpty());
}

// The product is divided and rounded to the nearest, halves away from zero: 10 * 3 / 4 = 7.5 gives
// 8, and -3.5 gives -4. A zero divisor or a result beyond int gives -1. Only the result has to
// fit: INT_MAX * 2 / 2 must survive a product wider than 32 bits.
TEST(ServiceArithmetic, MulDiv) {
    struct Case {
        int a, b, c, result;
    };
    const Case cases[] = {
        {10, 3, 4, 8},
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {7, -1, 2, -4},
        {-7, -1, 2, 4},
        {1, 1, 3, 0},
        {5, 1, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MAX, 2, 2, INT_MAX},
        {100000, 100000, 100000, 100000},
        {0, 5, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}

// Remaining is elapsed * (total - progress) / (progress - base). With 1000 ms, progress 30, total
// 110 and base 20 that is 1000 * 80 / 10 = 8000. Without progress beyond the base there is no rate
// to go by, and the answer is -1.
TEST(ServiceArithmetic, RemainingTime) {
    struct Case {
        std::int64_t elapsed;
        int progress, total, base, remaining;
    };
    const Case cases[] = {
        {5000, 0, 100, 0, -1},                                // nothing done yet: no estimate
        {5000, 10, 100, 10, -1},      {5000, 5, 100, 10, -1}, // went back
        {1000, 10, 110, 0, 10000},                            // 10 done in 1 s, 100 to go
        {1000, 30, 110, 20, 8000},                            // counted from where it started
        {3000, 4, 4, 2, 0},                                   // all done
        {INT_MAX, 1, 4194304, 0, -1},                         // does not fit: no estimate
        {-1, -1, -1, 0, -1},                                  // an empty bar while reading
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimate::RemainingMs(c.elapsed, c.progress, c.total, c.base), c.remaining)
            << c.elapsed << " " << c.progress << " " << c.total << " " << c.base;
    EXPECT_EQ(estimate::Elapsed(1000, 3500), 2500);
    EXPECT_EQ(estimate::Elapsed(4294967000u, 100), 100 + 4294967295LL - 4294967000LL)
        << "a tick count that wrapped";
}

// The cell counts fit (width - 1) / 2 times (height - 1) / 2 in whole numbers: 191 by 100 gives 95
// * 49, and a side under 3 gives none.
TEST(ServiceArithmetic, PictureCells) {
    EXPECT_EQ(picture::CellCount(0, 0), 0);
    EXPECT_EQ(picture::CellCount(2, 10), 0);
    EXPECT_EQ(picture::CellCount(3, 3), 1);
    EXPECT_EQ(picture::CellCount(4, 4), 1);
    EXPECT_EQ(picture::CellCount(5, 7), 2 * 3);
    EXPECT_EQ(picture::CellCount(191, 100), 95 * 49);
    EXPECT_EQ(picture::FilledCells(0, 100, 1000), 0);
    EXPECT_EQ(picture::FilledCells(500, 100, 1000), 50);
    // 5 * 100 / 1000 = 0.5 rounds up to one cell. Progress past the total stays at the full 100,
    // and a total of 0 fills nothing.
    EXPECT_EQ(picture::FilledCells(5, 100, 1000), 1) << "half a dot shows";
    EXPECT_EQ(picture::FilledCells(1000, 100, 1000), 100);
    EXPECT_EQ(picture::FilledCells(2000, 100, 1000), 100);
    EXPECT_EQ(picture::FilledCells(10, 100, 0), 0);
}

TEST(ServiceImages, TheirCodes) {
    ServiceImage image;
    // ASSERT, because the image has no value until the lookup succeeds and is read right after.
    ASSERT_TRUE(ImageOfIdnBlock(ZqdCode::SubCodeOf(u"2B"), image));
    EXPECT_EQ(image, ServiceImage::System);
    EXPECT_EQ(ZqdCode::Digits(CodesOf(image).readSubCode), "20");
    EXPECT_EQ(CodesOf(image).headerType, QLatin1Char('2'));
    ASSERT_TRUE(ImageOfIdnBlock(ZqdCode::SubCodeOf(u"2C"), image));
    EXPECT_EQ(ZqdCode::Digits(CodesOf(image).idnRequest), "0C");
    // 20 is the sub-code that reads the system image, not a block that identifies one, so the
    // lookup refuses it.
    EXPECT_FALSE(ImageOfIdnBlock(ZqdCode::SubCodeOf(u"20"), image));
    // Lower-case digits are no block code.
    EXPECT_FALSE(ImageOfIdnBlock(ZqdCode::SubCodeOf(u"2c"), image));
}
