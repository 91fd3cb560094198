// The simulated scanner is what the link is tested against, so it is tested
// first, on its own, with the sample frames of the protocol.
#include "support/Simulator.h"
#include "RawLine.h"
#include "support/QtPrinters.h"
#include "support/RecordBuilders.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sim::Bytes;
using sim::Frame;

namespace {

// Turns frames written as spaced hex into bytes. The blanks are taken out while it is still text,
// so 00 bytes in the result cause no trouble.
QByteArray hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Starts a simulator for each test and opens its line. The scanner must run first, because the
// path to open comes from it. The line is declared last, so it is closed before the scanner goes.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
        line = std::make_unique<RawLine>(scanner.SlavePath());
        ASSERT_TRUE(line->ok());
    }
    // One request, one reply frame. Tests that expect broken or missing replies write and read on
    // the line directly instead.
    QByteArray exchange(const QByteArray& request) {
        line->write(request);
        return line->readFrame();
    }
    sim::Simulator scanner;
    std::unique_ptr<RawLine> line;
};

} // namespace

// A frame starts with its own length, counting the length byte and the checksum, and its bytes add
// up to 0 modulo 256. For 03 05 F8 that is three bytes and 3 + 5 + F8 = 100 hex.
TEST(SimulatorFrame, OwnBuilderMatchesTheSampleFrames) {
    struct Case {
        QByteArray payload;
        const char* frame;
    };
    const Case cases[] = {
        {Bytes({0x50, 0x00, 0x25, 0x00}), "06 50 00 25 00 85"},
        {Bytes({0x42, 0x00, 1, 0, 0, 0, 2}), "09 42 00 01 00 00 00 02 B2"},
        {Bytes({0x05, 0x00}), "04 05 00 F7"},
        {Bytes({0x45, 0x00}), "04 45 00 B7"},
        {Bytes({0x51, 0x01, 0x85}), "05 51 01 85 24"},
        {Bytes({0x4F, 0xC2, 0x00}), "05 4F C2 00 EA"},
        {Bytes({0x05}), "03 05 F8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Frame(c.payload), hex(c.frame)) << c.frame;
        EXPECT_TRUE(sim::FrameOk(hex(c.frame)));
    }
    EXPECT_FALSE(sim::FrameOk(hex("04 05 00 F6")));
    // The checksum is right here, as 05 + 05 + 00 + F6 makes 100 hex, but the length says five
    // bytes and there are four. The line before has the right length and a wrong sum.
    EXPECT_FALSE(sim::FrameOk(hex("05 05 00 F6")));
}

TEST_F(SimulatorTest, AnswersEveryCommandOfTheTable) {
    const QByteArray dir = scanner.AddDirectory(sim::Ident(0), "POMIARY");
    ASSERT_EQ(dir, sim::Ident(1));
    const QByteArray content = QByteArray(5, '\xAA') + QByteArray(3, '\xBB');
    // The 8 bytes of content therefore go out as a chunk of 5 and a chunk of 3, and asking for
    // chunk 2 gets no data.
    scanner.SetChunkSize(5);
    const QByteArray file = scanner.AddFile(dir, "TEST1", 3, content);
    ASSERT_EQ(file, sim::Ident(1, 1));
    scanner.SetFreePercent(37);

    struct Case {
        const char* what;
        QByteArray request;
        QByteArray reply;
    };
    // The rows run in this order against one scanner and build on each other: the tree is listed
    // before the rename and the new directory change it, and block 0 is written before the end
    // block and the program command. In the file replies one byte gives the progress out of 255:
    // after 5 of 8 bytes it is 5 * 255 / 8 = 159, and at the end 255.
    const Case cases[] = {
        {"START", hex("05 01 00 01 F9"), hex("05 41 00 00 BA")},
        {"IDN device", hex("08 04 00 00 00 00 00 F4"), QByteArray()},
        {"STAT", hex("04 10 00 EC"), hex("06 50 00 25 00 85")},
        {"TREE count root", hex("08 02 00 00 00 00 00 F6"), hex("09 42 00 00 00 00 00 01 B4")},
        {"TREE item 0 root", hex("09 02 00 00 00 00 00 00 F5"),
         hex("23 42 00 01 00 00 00 00 50 4F 4D 49 41 52 59") + QByteArray(17, '\0') +
             hex("00 00 79")},
        {"TREE count dir", hex("08 02 00 01 00 00 00 F5"), hex("09 42 00 01 00 00 00 01 B3")},
        {"TREE item 0 dir", Frame(Bytes({0x02, 0x00, 1, 0, 0, 0, 0})),
         Frame(Bytes({0x42, 0x00, 1, 1, 0, 0, 3}) + records::Text("TEST1", 24) + Bytes({0, 2}))},
        {"FILE chunk 0", Frame(Bytes({0x03, 0x00, 1, 1, 0, 0, 0, 0})),
         Frame(Bytes({0x43, 0x00, 1, 1, 0, 0, 5 * 255 / 8, 0}) + QByteArray(5, '\xAA'))},
        {"FILE chunk 1", Frame(Bytes({0x03, 0x00, 1, 1, 0, 0, 0, 1})),
         Frame(Bytes({0x43, 0x00, 1, 1, 0, 0, 255, 0}) + QByteArray(3, '\xBB'))},
        {"FILE end", Frame(Bytes({0x03, 0x00, 1, 1, 0, 0, 0, 2})),
         Frame(Bytes({0x43, 0x00, 1, 1, 0, 0, 255, 0}))},
        {"FUN tidy", hex("04 11 03 E8"), Frame(Bytes({0x51, 0x03, 0x01}))},
        {"FUN rename", Frame(Bytes({0x11, 0x04, 1, 1, 0, 0}) + "NOWA"),
         Frame(Bytes({0x51, 0x04, 0x01}))},
        {"FUN make dir", hex("0B 11 05 00 00 00 00 4B 41 54 FF"), Frame(Bytes({0x51, 0x05, 0x01}))},
        {"FUN delete missing", Frame(Bytes({0x11, 0x01, 3, 0, 0, 0})), hex("05 51 01 00 A9")},
        {"IDN program image", hex("08 04 0A 00 00 00 00 EA"), QByteArray()},
        {"ACT read program 0", hex("05 0F 10 00 DC"), QByteArray()},
        {"ACT write block 0", hex("07 0F 00 00 01 02 E7"), hex("05 4F 00 00 AC")},
        {"ACT write end", Frame(Bytes({0x0F, 0x00, 0x01})), Frame(Bytes({0x4F, 0x00, 0x01}))},
        {"ACT program", hex("05 0F 01 00 EB"), hex("05 4F 01 00 AB")},
        {"END", hex("04 05 00 F7"), hex("04 45 00 B7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray reply = exchange(c.request);
        EXPECT_TRUE(sim::FrameOk(reply)) << reply.toHex(' ').toStdString();
        ASSERT_GE(reply.size(), 2);
        // A reply carries the command of its request plus 40 hex, so 10 is answered by 50.
        EXPECT_EQ(static_cast<unsigned char>(reply[1]),
                  static_cast<unsigned char>(c.request[1]) + 0x40);
        // Rows with an empty reply have only their frame and command checked, since their content
        // is tested elsewhere.
        if (!c.reply.isEmpty()) {
            EXPECT_EQ(reply, c.reply);
        }
    }
    EXPECT_EQ(scanner.Received().size(), std::size(cases));
    EXPECT_EQ(scanner.Received().first(), hex("05 01 00 01 F9"));
    EXPECT_EQ(scanner.EntryOf(file).name, QByteArray("NOWA"));
    EXPECT_TRUE(scanner.HasEntry(sim::Ident(2))); // KAT, the root's second entry
    // The empty block that ended the write is not kept as part of the image.
    EXPECT_EQ(scanner.WrittenImage(), QList<QByteArray>{Bytes({1, 2})});
    EXPECT_TRUE(scanner.Programmed());
}

TEST_F(SimulatorTest, IdentificationBlocksHaveTheirLengths) {
    const QByteArray dir = scanner.AddDirectory(sim::Ident(0), "D");
    const QByteArray file = scanner.AddFile(sim::Ident(0), "F", 8, "x");
    // The sizes are those of whole frames, with length byte and checksum. As the length is a
    // single byte, 255 is the most a frame can have.
    EXPECT_EQ(exchange(hex("08 04 00 00 00 00 00 F4")).size(), 0x7C);
    EXPECT_EQ(exchange(Frame(Bytes({0x04, 0x02}) + file)).size(), 0xB8);
    const QByteArray dirBlock = exchange(Frame(Bytes({0x04, 0x02}) + dir));
    ASSERT_EQ(dirBlock.size(), 0xB8);
    EXPECT_EQ(dirBlock[7 + 24 + 10 + 5], '\0'); // a directory has type 0
    EXPECT_EQ(exchange(hex("08 04 0B 00 00 00 00 E9")).size(), 0x23);
    EXPECT_EQ(exchange(hex("08 04 01 00 00 00 00 F3")).size(), 255); // cut to what fits
}

TEST_F(SimulatorTest, StartCarriesTheLanguageAndServiceBit) {
    scanner.SetStartResult(2);
    EXPECT_EQ(exchange(hex("05 01 95 01 64")), hex("05 41 00 02 B8"));
    // The byte is kept as it was sent, high bit included. That bit is what ServiceMode reports: 95
    // hex sets it, and 15 hex, the same byte without it, does not.
    EXPECT_EQ(scanner.LanguageByte(), 0x95);
    EXPECT_TRUE(scanner.ServiceMode());
    // A result of -1 leaves the result byte out of the reply, which then ends after the status.
    scanner.SetStartResult(-1);
    EXPECT_EQ(exchange(hex("05 01 15 01 E4")), Frame(Bytes({0x41, 0x00})));
    EXPECT_FALSE(scanner.ServiceMode());
}

TEST_F(SimulatorTest, EntriesFollowTheIdentRule) {
    const QByteArray a = scanner.AddDirectory(sim::Ident(0), "A");
    const QByteArray b = scanner.AddDirectory(a, "B");
    const QByteArray c = scanner.AddDirectory(b, "C");
    const QByteArray d = scanner.AddDirectory(c, "D");
    EXPECT_EQ(a, sim::Ident(1));
    // An entry's own number comes first and the parent's ident follows, so the first entry of
    // directory 1 is 1, 1. Directories and files share the numbering, which is why the file added
    // to A below, after B, becomes 2, 1.
    EXPECT_EQ(b, sim::Ident(1, 1));
    EXPECT_EQ(c, sim::Ident(1, 1, 1));
    EXPECT_EQ(d, sim::Ident(1, 1, 1, 1));
    // An ident has four places and D already uses them all, so nothing can be added below it and
    // an empty ident comes back.
    EXPECT_TRUE(scanner.AddFile(d, "too deep", 3, "x").isEmpty());
    EXPECT_EQ(scanner.AddFile(a, "F", 3, "x"), sim::Ident(2, 1));
}

TEST_F(SimulatorTest, ReadsBackImagesBlockByBlock) {
    sim::Image img;
    // The header is the type digit, eight digits of date and a version of 24, together 33
    // characters. Text pads with zero bytes, which are turned into the blanks an image header has.
    img.header = "215012024" + records::Text("2.00", 24).replace('\0', ' ');
    img.blocks = {"one", "two"};
    scanner.SetImage(1, img);
    // Block 0 is the header and the data blocks count from 1. The first four bytes of a reply are
    // its length, command, image and block number, so the data starts at offset 4.
    EXPECT_EQ(exchange(hex("05 0F 20 00 CC")).mid(4, 33), img.header);
    EXPECT_EQ(exchange(hex("05 0F 20 01 CB")).mid(4, 3), QByteArray("one"));
    EXPECT_EQ(exchange(hex("05 0F 20 02 CA")).mid(4, 3), QByteArray("two"));
    EXPECT_EQ(exchange(hex("05 0F 20 03 C9")), hex("05 4F 20 03 89")); // no data: the end
}

TEST_F(SimulatorTest, WritesImagesWhoseBlockNumbersWrap) {
    auto write = [&](int number, const QByteArray& data) {
        return exchange(Frame(Bytes({0x0F, 0x00, number & 0xFF}) + data));
    };
    // Three hundred lines go out as blocks 0 to 255, then 0 to 43, then the
    // end block 44.
    QList<QByteArray> image;
    for (int i = 0; i < 300; ++i) {
        // The data holds the full number in two bytes. Block 256 is sent as number 0 but contains
        // 01 00, so one that overwrote the first block after the wrap would be noticed.
        image << Bytes({i >> 8, i & 0xFF});
        ASSERT_EQ(write(i, image.last()), Frame(Bytes({0x4F, 0x00, i & 0xFF})));
    }
    write(300, QByteArray());
    EXPECT_EQ(scanner.WrittenImage(), image);

    // A write that breaks off is forgotten when the next one starts.
    write(0, "old");
    write(1, "old");
    // Number 0 means two things: after 255 it continues the image, as above, but after block 1 it
    // starts a new one and drops what came before.
    write(0, "new");
    write(1, QByteArray());
    EXPECT_EQ(scanner.WrittenImage(), QList<QByteArray>{"new"});
}

TEST_F(SimulatorTest, ReadsAnImageAgainWhateverItsLength) {
    // The lengths lie around the point where the one-byte number wraps. With 254 blocks the end is
    // asked for as 255, with 255 blocks as 0, and with 256 blocks the last data block is 0 and the
    // end is 1.
    for (int blocks : {2, 254, 255, 256}) {
        SCOPED_TRACE(blocks);
        sim::Image img;
        img.header = "115012024" + records::Text("1.00", 24).replace('\0', ' ');
        for (int b = 0; b < blocks; ++b)
            img.blocks << Bytes({b >> 8, b & 0xFF});
        scanner.SetImage(0, img);
        // The second pass starts with number 0 again and must get the header. With 255 blocks the
        // first pass also ended on number 0, so the simulator has to know that the image was
        // finished.
        for (int pass = 0; pass < 2; ++pass) {
            QList<QByteArray> read;
            for (int index = 0; index <= blocks + 1; ++index) {
                const QByteArray reply = exchange(Frame(Bytes({0x0F, 0x10, index & 0xFF})));
                ASSERT_GE(reply.size(), 5);
                // Cuts off the four leading bytes and the checksum. A reply of just five bytes
                // leaves an empty array, which marks the end.
                read << reply.mid(4, reply.size() - 5);
            }
            ASSERT_EQ(read.size(), blocks + 2);
            EXPECT_EQ(read.first(), img.header) << "pass " << pass;
            EXPECT_EQ(read.mid(1, blocks), img.blocks) << "pass " << pass;
            EXPECT_EQ(read.last(), QByteArray()) << "pass " << pass;
        }
    }
}

TEST_F(SimulatorTest, Faults) {
    using sim::FaultKind;
    const QByteArray stat = hex("04 10 00 EC");
    // A freshly started simulator reports 75 percent free, so this is its normal answer to the
    // status request.
    const QByteArray good = Frame(Bytes({0x50, 0x00, 75, 0}));
    struct Case {
        sim::Fault fault;
        QByteArray expected;
    };
    QByteArray badSum = good;
    badSum[badSum.size() - 1] = static_cast<char>(badSum.back() + 1);
    const Case cases[] = {
        {{FaultKind::NoReply, 0x10}, QByteArray()},
        {{FaultKind::WrongChecksum, 0x10}, badSum},
        {{FaultKind::ShortFrame, 0x10, 1, 0, 3}, good.left(3)},
        {{FaultKind::ZeroLength, 0x10}, Bytes({0})},
        {{FaultKind::LengthOne, 0x10}, Bytes({1})},
        {{FaultKind::ErrorStatus, 0x10, 1, 0x81}, hex("04 50 81 2B")},
        {{FaultKind::ErrorStatus, 0x10, 1, 0x85}, hex("04 50 85 27")},
        {{FaultKind::UnsolicitedEnd, 0x10}, hex("04 05 00 F7")},
        {{FaultKind::SplitReply, 0x10, 1, 0, 2, 50}, good},
        {{FaultKind::DelayReply, 0x10, 1, 0, 0, 50}, good},
        {{FaultKind::NoReply, 0x02}, good}, // a fault of another command
    };
    for (const Case& c : cases) {
        scanner.AddFault(c.fault);
        line->write(stat);
        // Asks for two bytes more than the good frame has, so that anything sent after the reply
        // would show up in the comparison.
        const QByteArray got = line->read(static_cast<int>(good.size()) + 2, 150);
        EXPECT_EQ(got, c.expected) << static_cast<int>(c.fault.kind);
        // The last fault waits for a command this test does not send, so it would stay in place if
        // it were not cleared.
        scanner.ClearFaults();
    }
    // A request is recorded even when a fault garbles or withholds its reply.
    EXPECT_EQ(scanner.Received().size(), std::size(cases));
}

TEST_F(SimulatorTest, ErrorStatusOfFunAndActSitsWhereTheProgramLooks) {
    scanner.AddFault({sim::FaultKind::ErrorStatus, 0x11, 1, 0x85});
    // The status is not at the same place in the two replies. Here it follows the function number,
    // while in the reply to a write it comes right after the command, before the block number.
    EXPECT_EQ(exchange(hex("08 11 01 02 00 00 00 E4")), hex("05 51 01 85 24"));
    scanner.AddFault({sim::FaultKind::ErrorStatus, 0x0F, 1, 0xC2});
    EXPECT_EQ(exchange(hex("07 0F 00 00 01 02 E7")), hex("05 4F C2 00 EA"));
    EXPECT_TRUE(scanner.WrittenImage().isEmpty()); // refused: nothing kept
}

TEST_F(SimulatorTest, FaultsCountDownAndLastForEver) {
    scanner.AddFault({sim::FaultKind::ErrorStatus, 0x10, 2, 0x85});
    const QByteArray busy = hex("04 50 85 27");
    EXPECT_EQ(exchange(hex("04 10 00 EC")), busy);
    EXPECT_EQ(exchange(hex("04 10 00 EC")), busy);
    // The fault was set for two replies, so the third request is answered normally.
    EXPECT_NE(exchange(hex("04 10 00 EC")), busy);
    // A command of -1 matches any request and a count of -1 does not run out, so the same fault
    // also hits a command other than the status request.
    scanner.AddFault({sim::FaultKind::ErrorStatus, -1, -1, 0x81});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(exchange(hex("04 11 03 E8")), Frame(Bytes({0x51, 0x03, 0x81})));
}

TEST_F(SimulatorTest, ResynchronisesAfterGarbage) {
    // Each of the four stray bytes could be taken for a length, and FF would announce 255 bytes
    // that do not come. The simulator must not wait for them, or it would swallow the real request
    // that follows.
    line->write(hex("00 01 FF 07 04 10 00 EC"));
    EXPECT_EQ(line->readFrame(), Frame(Bytes({0x50, 0x00, 75, 0})));
    ASSERT_TRUE(scanner.WaitForReceived(1, 1000));
    EXPECT_EQ(scanner.Received(), QList<QByteArray>{hex("04 10 00 EC")});
}

TEST_F(SimulatorTest, UnsolicitedEndAndHangUp) {
    scanner.SendUnsolicitedEnd();
    EXPECT_EQ(line->readFrame(), hex("04 05 00 F7"));
    scanner.AddFault({sim::FaultKind::HangUpMidReply, 0x10, 1, 0, 3});
    line->write(hex("04 10 00 EC"));
    const QByteArray partial = line->read(6, 1000);
    // The line breaks after 3 of the 6 bytes of the reply. What was sent before that must still
    // arrive.
    EXPECT_EQ(partial, Frame(Bytes({0x50, 0x00, 75, 0})).left(3));
    EXPECT_TRUE(scanner.HungUp());
}

TEST_F(SimulatorTest, RepliesPacedToALineRateArriveWhole) {
    // A file reply has ten bytes besides its data, so a chunk of 245 gives a frame of 255, the
    // longest there is. The content of 300 bytes is enough to fill the first chunk.
    scanner.SetChunkSize(245);
    QByteArray content;
    // Multiplying by 7 makes neighbouring bytes differ, so lost or swapped bytes would change the
    // frame.
    for (int i = 0; i < 300; ++i)
        content.append(static_cast<char>(i * 7));
    const QByteArray file = scanner.AddFile(sim::Ident(0), "F", 6, content);
    const QByteArray request = Frame(Bytes({0x03, 0x00}) + file + Bytes({0, 0}));
    const QByteArray unpaced = exchange(request);
    ASSERT_EQ(unpaced.size(), 255);
    for (int rate : {921600, 115200}) {
        SCOPED_TRACE(rate);
        scanner.SetLineRate(rate);
        EXPECT_EQ(exchange(request), unpaced);
        EXPECT_EQ(exchange(hex("04 10 00 EC")), Frame(Bytes({0x50, 0x00, 75, 0})));
    }
}

TEST(SimulatorCommand, PrintsItsLineAndEveryFrameItHears) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("ZQD640-sim");
    QProcess tool;
    tool.setProgram(QStringLiteral(ZQD_SIM_EXE));
    tool.setArguments({"--empty", "--rate", "115200", "--link", link});
    tool.start();
    ASSERT_TRUE(tool.waitForStarted(5000));
    QByteArray out;
    // Reads until both lines are complete, since they may arrive in pieces. It gives up when
    // nothing new comes for five seconds.
    while (out.count('\n') < 2 && tool.waitForReadyRead(5000))
        out += tool.readAllStandardOutput();
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 2) << out.toStdString();
    const QString path = QString::fromLocal8Bit(lines.at(0));
    EXPECT_EQ(path, link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // What the README says it prints.
    EXPECT_EQ(lines.at(1), "Run the program with: scripts/run COMPORT=" + link.toLocal8Bit());

    {
        // The line lives only in this block, so it is closed before the tool is told to stop.
        RawLine line(path);
        ASSERT_TRUE(line.ok());
        line.write(hex("08 02 00 00 00 00 00 F6"));
        EXPECT_EQ(line.readFrame(), hex("09 42 00 00 00 00 00 00 B5")); // an empty memory
        line.write(hex("04 10 00 EC"));
        EXPECT_EQ(line.readFrame(), Frame(Bytes({0x50, 0x00, 100, 0}))) << "and all of it free";
    }
    // The frames are printed after they were received, so the output may lag behind the replies.
    // Waiting for the second frame means that the first has been printed as well.
    while (!out.contains("<< 04 10 00 EC") && tool.waitForReadyRead(5000))
        out += tool.readAllStandardOutput();
    EXPECT_TRUE(out.contains("<< 08 02 00 00 00 00 00 F6\n")) << out.toStdString();

    // Asks the tool to end instead of killing it. A normal exit with code 0 shows that it handled
    // the request itself and had the chance to remove its link.
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(link)) << "the link goes with the simulator";
}

// The simulated scanner keeps its books as a scanner does: what is stored
// uses memory, erasing frees it, and a programmed image is the scanner's
// image of its type from then on, with the version its header names.
TEST_F(SimulatorTest, MemoryUseFollowsWhatIsStored) {
    // A negative value makes the figure follow what is stored. A set value such as 37 below is
    // reported as it is, whatever the memory holds.
    scanner.SetFreePercent(-1);
    EXPECT_EQ(scanner.FreePercent(), 100) << "empty";
    const QByteArray dir = scanner.AddDirectory(sim::Ident(0), "POMIARY");
    scanner.AddFile(dir, "DUZY", 6, QByteArray(200 * 1024, 'x'));
    const int free = scanner.FreePercent();
    EXPECT_LT(free, 80);
    EXPECT_GT(free, 0);
    EXPECT_EQ(exchange(hex("04 10 00 EC")), Frame(Bytes({0x50, 0x00, free, 0x00})));
    EXPECT_EQ(exchange(hex("04 11 02 E9")), Frame(Bytes({0x51, 0x02, 0x01}))) << "erase all";
    EXPECT_EQ(exchange(hex("04 10 00 EC")), Frame(Bytes({0x50, 0x00, 100, 0x00})));
    scanner.SetFreePercent(37);
    EXPECT_EQ(exchange(hex("04 10 00 EC")), hex("06 50 00 25 00 85")) << "as a test sets it";
}

TEST_F(SimulatorTest, AProgrammedImageNamedInItsFirstBlockTakesItsTypesPlace) {
    // Takes the 24 bytes of the version out of an identification reply, where they start at offset
    // 8.
    const auto version = [&](const char* idn) { return exchange(hex(idn)).mid(8, 24); };
    const auto write = [&](const QList<QByteArray>& blocks) {
        // Runs one step past the last block. There value(i) returns an empty array, and that is
        // the block that ends the write; the command after it programs the image.
        for (int i = 0; i <= blocks.size(); ++i)
            exchange(Frame(Bytes({0x0F, 0x00, i & 0xFF}) + blocks.value(i)));
        exchange(hex("05 0F 01 00 EB"));
    };
    const QByteArray systemBefore = version("08 04 0B 00 00 00 00 E9");
    EXPECT_TRUE(systemBefore.startsWith("2.1.0")) << systemBefore.toStdString();

    // Read back, the scanner's own image names itself in its first block.
    const QByteArray header = exchange(hex("05 0F 20 00 CC")).mid(4, 33);
    EXPECT_TRUE(exchange(hex("05 0F 20 01 CB")).mid(4).startsWith(header));

    const QByteArray newHeader = "215032024" + records::Text("2.2.0", 24).replace('\0', ' ');
    // The first block has 33 + 100 bytes and ten more have 200 each, 2133 in all. That is more
    // than 2 KiB, so the size rounded up is 3.
    QList<QByteArray> image{newHeader + QByteArray(100, 'a')};
    for (int i = 0; i < 10; ++i)
        image << QByteArray(200, 'b');
    write(image);
    EXPECT_EQ(version("08 04 0B 00 00 00 00 E9"), records::Text("2.2.0", 24));
    // The size follows the version directly, at offset 8 + 24 = 32.
    EXPECT_EQ(exchange(hex("08 04 0B 00 00 00 00 E9")).mid(32, 2), records::U16(3))
        << "2133 bytes take 3 KiB";
    // The type digit 2 at the start of the header selects image 1, so image 0, the program, keeps
    // its version.
    EXPECT_EQ(scanner.ImageOf(1).header, newHeader);
    EXPECT_TRUE(version("08 04 0A 00 00 00 00 EA").startsWith("3.9.20")) << "the program stays";

    // An image that does not name itself is written and programmed, and
    // replaces none.
    write({QByteArray(10, 'c')});
    EXPECT_TRUE(scanner.Programmed());
    EXPECT_EQ(version("08 04 0B 00 00 00 00 E9"), records::Text("2.2.0", 24));
    EXPECT_TRUE(version("08 04 0A 00 00 00 00 EA").startsWith("3.9.20"));
}
