/*
 * Checks how the hex text of recorded runs and reports becomes document lines. Most tests fill a
 * RecordedRun, let BuildRecordedRun turn it into bytes and hand their hex digits to
 * RunRecordDecoder, together with an entry that supplies the TYPE line. The decoder writes its
 * keys parameter by parameter, gathering for each one its samples from a single shared stream.
 * Damaged lengths, cut files and the progress values are covered as well, and the last test does
 * the same for ReportRecordDecoder.
 */
#include "support/QtPrinters.h"

#include "DecoderTestSupport.h"

#include "documents/MeasurementDocument.h"
#include "documents/ReportRecordDecoder.h"
#include "documents/RunRecordDecoder.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <limits>

using namespace decodertest;
using records::RecordedRun;
using records::RunParameter;
using records::RunSample;

namespace {

// The TYPE line is passed whole, so a test can choose its spelling. It is the one line of the
// entry that turns up in the decoded documents; IDENT, P_NAME and CHUNKS must not leak into them.
MeasurementDocument entryOfType(const char* typeLine) {
    MeasurementDocument entry;
    entry.add("IDENT=0000002A");
    entry.add(QString::fromLatin1(typeLine));
    entry.add("P_NAME=PLIK");
    entry.add("CHUNKS=1");
    return entry;
}

// The decoder gets a callback in any case; without a list the progress values are simply dropped.
// The document starts empty, so its lines are exactly what the decoder added.
MeasurementDocument decodeRun(const QByteArray& file, QList<int>* progress = nullptr) {
    MeasurementDocument doc;
    RunRecordDecoder::Decode(hexOf(file), doc, entryOfType("TYPE=6"), [&](int p) {
        if (progress)
            progress->append(p);
    });
    return doc;
}

// The id ties samples to the parameter and the value type decides which of them are accepted. All
// else stays at the builder's defaults.
RunParameter parameter(int id, int valueType, const char* shortName = "P") {
    RunParameter p;
    p.id = id;
    p.valueType = valueType;
    p.shortName = shortName;
    return p;
}

QByteArray single(float v) {
    return records::Single(v);
}

// One record of the sample stream, as it stands on it.
QByteArray record(int length, int id, int tenths, const QByteArray& value) {
    // The length counts the whole record, itself included: 1 byte of length, 1 of id, 2 of time
    // and then the value. One value byte therefore makes 5 and two make 6. The length is not
    // derived from the value, so that a test can state a wrong one.
    QByteArray r;
    r.append(static_cast<char>(length));
    r.append(static_cast<char>(id));
    r.append(records::U16(tenths));
    r.append(value);
    return r;
}

TEST(RunDecoder, KeysComeInTheirOrderParameterByParameter) {
    RecordedRun run;
    run.headerText = cp("Przejazd próbny – Łódź");
    RunParameter speed = parameter(0x0C, 1, "RPM");
    speed.description = cp("Prędkość obrotowa silnika");
    speed.unit = "1/min";
    speed.address = 0x10;
    RunParameter load = parameter(0x04, 4, "LOAD");
    load.description = "Engine load";
    load.unit = "%";
    load.address = 0x7E;
    run.parameters = {speed, load};
    run.samples = {{0x0C, 10, single(1.0f)}, {0x04, 11, QByteArray("\x2A", 1)}};
    const MeasurementDocument doc = decodeRun(records::BuildRecordedRun(run));
    // Each sample is four hex digits of time followed by its value bytes: 10 tenths and 1.0f give
    // 000A3F800000, 11 tenths and 2A give 000B2A. Only the parameter of type 1 gets the DATAMIN
    // and DATAMAX lines. The whole list is compared, so an added or moved key fails too.
    const QStringList expected = {
        "[DATA]",
        "TYPE=6",
        QString::fromUtf8("06HEADER=Przejazd próbny – Łódź"),
        "06COUNT=2",
        "06ID1=0C",
        QString::fromUtf8("06DESCRIPTION1=Prędkość obrotowa silnika"),
        "06SHORTNAME1=RPM",
        "06UNIT1=1/min",
        "06TYPE1=1",
        "06ADDRESS1=10",
        "06DATACOUNT1=1",
        "06DATA1=000A3F800000\\n",
        "06DATAMIN1=3F800000",
        "06DATAMAX1=3F800000",
        "06ID2=04",
        "06DESCRIPTION2=Engine load",
        "06SHORTNAME2=LOAD",
        "06UNIT2=%",
        "06TYPE2=4",
        "06ADDRESS2=7E",
        "06DATACOUNT2=1",
        "06DATA2=000B2A\\n",
    };
    EXPECT_EQ(doc.toStringList(), expected);
}

TEST(RunDecoder, FloatSamplesKeepTheirExtremesAndDropNonNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        QList<float> values;
        const char *count, *min, *max;
    };
    // Extremes are compared as numbers but stored as bit patterns. In the first case NaN is
    // dropped, three samples stay, and 1.0 (3F800000) and 2.0 (40000000) are the extremes. The two
    // zeros are equal as numbers, so only the pattern, 00000000 or 80000000, shows which sample
    // was kept. With no sample left there are no extreme keys at all.
    const QList<Case> cases = {
        {"2, NaN, 1, 2", {2.0f, nan, 1.0f, 2.0f}, "3", "3F800000", "40000000"},
        {"ties keep the earlier sample", {0.0f, -0.0f}, "2", "00000000", "00000000"},
        {"ties keep the earlier sample, other way", {-0.0f, 0.0f}, "2", "80000000", "80000000"},
        {"infinities dropped", {inf, -1.5f, -inf}, "1", "BFC00000", "BFC00000"},
        {"only NaN", {nan}, "0", "<none>", "<none>"},
        {"falling", {3.0f, 2.0f, 1.0f}, "3", "3F800000", "40400000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedRun run;
        run.parameters = {parameter(1, 1)};
        int t = 0;
        for (float v : c.values)
            run.samples.append(RunSample{1, ++t, single(v)});
        const MeasurementDocument doc = decodeRun(records::BuildRecordedRun(run));
        EXPECT_EQ(doc.value("06DATACOUNT1"), c.count);
        EXPECT_EQ(valueOr(doc, "06DATAMIN1"), c.min);
        EXPECT_EQ(valueOr(doc, "06DATAMAX1"), c.max);
        // One piece per sample and an empty one after the last; backslash-n
        // alone when there is none.
        const int samples = QString::fromLatin1(c.count).toInt();
        const QStringList pieces = doc.value("06DATA1").split(QStringLiteral("\\n"));
        EXPECT_EQ(pieces.size(), samples == 0 ? 2 : samples + 1);
        EXPECT_EQ(pieces.last(), "");
        if (samples == 0) {
            EXPECT_EQ(doc.value("06DATA1"), "\\n");
        }
    }
}

TEST(RunDecoder, SamplesAreAcceptedByTheValueTypeOfTheirParameter) {
    struct Case {
        int valueType;
        QByteArray value;
        bool accepted;
    };
    // Types 4 and 5 take exactly one byte, 6 and 7 exactly two. Type 1 needs at least four and
    // keeps what follows them, so eight bytes are accepted and all stored. Type 2 and the unknown
    // types 0 and 9 take what comes, even nothing.
    const QList<Case> cases = {
        {4, QByteArray(1, '\x05'), true},  {4, QByteArray(2, '\x05'), false},
        {4, QByteArray(), false},          {5, QByteArray(1, '\xFF'), true},
        {5, QByteArray(2, '\x01'), false}, {6, QByteArray(2, '\x01'), true},
        {6, QByteArray(1, '\x01'), false}, {6, QByteArray(3, '\x01'), false},
        {7, QByteArray(2, '\x80'), true},  {7, QByteArray(4, '\x80'), false},
        {1, single(1.5f).left(3), false},  {1, single(1.5f), true},
        {1, single(1.5f) + "ABCD", true},  {2, QByteArray("tekst"), true},
        {2, QByteArray(), true},           {2, QByteArray(40, 'x'), true},
        {0, QByteArray(3, '\x01'), true},  {9, QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.valueType << ", " << c.value.size() << " value bytes");
        RecordedRun run;
        run.parameters = {parameter(7, c.valueType)};
        // The two bytes of the time differ, so 0102 in the expected text would show a swapped byte
        // order.
        run.samples = {{7, 0x0102, c.value}};
        const MeasurementDocument doc = decodeRun(records::BuildRecordedRun(run));
        EXPECT_EQ(doc.value("06DATACOUNT1"), c.accepted ? "1" : "0");
        EXPECT_EQ(doc.value("06DATA1"),
                  c.accepted ? QStringLiteral("0102") + hexOf(c.value) + QStringLiteral("\\n")
                             : QStringLiteral("\\n"));
        // The extremes exist only when a type 1 sample was accepted; a rejected one must not leave
        // a trace in them.
        EXPECT_EQ(doc.hasKey("06DATAMIN1"), c.accepted && c.valueType == 1);
    }
}

TEST(RunDecoder, TheStreamIsWalkedRecordByRecord) {
    const QByteArray a = record(5, 1, 1, "\x11");
    const QByteArray b = record(5, 1, 2, "\x22");
    struct Case {
        const char* name;
        QByteArray stream;
        int valueType;
        const char* data; // 06DATA1
    };
    // The walk moves on by the length byte, whatever the record holds. A record of length 1 is its
    // own length byte, so the next one starts right after it. Lengths 2 and 3 leave no room for a
    // full time and give no sample, while 4 gives the time 0005 with no value. In the case cut to
    // two value bytes the type is 1, so both it and the one-byte sample before it are too short.
    const QList<Case> cases = {
        {"other parameters between", a + record(6, 2, 9, "\x01\x02") + record(5, 3, 9, "\x03") + b,
         4, "000111\\n000222\\n"},
        {"a length of 0 ends the stream", a + QByteArray(1, '\0') + b, 4, "000111\\n"},
        {"a last record cut short is stepped over", a + record(8, 1, 3, "\x3F\x80"), 1, "\\n"},
        {"a last record cut short keeps what is there", a + record(12, 1, 3, "abc"), 2,
         "000111\\n0003616263\\n"},
        {"a record of 1 byte is stepped over", a + QByteArray("\x01", 1) + b, 2,
         "000111\\n000222\\n"},
        {"a record of 2 bytes carries no sample", a + QByteArray("\x02\x01", 2) + b, 2,
         "000111\\n000222\\n"},
        {"a record of 3 bytes carries no sample", a + QByteArray("\x03\x01\x00", 3) + b, 2,
         "000111\\n000222\\n"},
        {"a record of 4 bytes is a sample without value", a + record(4, 1, 5, {}) + b, 2,
         "000111\\n0005\\n000222\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedRun run;
        run.parameters = {parameter(1, c.valueType)};
        // The stream is given as raw bytes because wrong lengths and torn records cannot be put
        // into the samples list.
        run.rawStream = c.stream;
        const MeasurementDocument doc = decodeRun(records::BuildRecordedRun(run));
        EXPECT_EQ(doc.value("06DATA1"), QString::fromLatin1(c.data));
    }
}

TEST(RunDecoder, TheHeaderLengthDecidesWhereTheSamplesBegin) {
    RecordedRun base;
    base.parameters = {parameter(1, 4, "A"), parameter(2, 6, "B")};
    base.samples = {{1, 1, QByteArray(1, '\x01')}, {2, 2, QByteArray(2, '\x02')}};

    {
        SCOPED_TRACE("length 0: no header, no parameters");
        RecordedRun run = base;
        // The samples are still in the file, but with a header length of 0 they must not be
        // mistaken for header text or parameters.
        run.headerLength = 0;
        const MeasurementDocument doc = decodeRun(records::BuildRecordedRun(run));
        EXPECT_EQ(doc.toStringList(), QStringList({"[DATA]", "TYPE=6", "06HEADER=", "06COUNT=0"}));
    }
    {
        SCOPED_TRACE("length beyond the file: no samples");
        RecordedRun run = base;
        // The parameters are read although the stated length, 65535, lies far past the end of the
        // file. Only the stream has no start then, so each parameter gets a count of 0 and a lone
        // backslash-n.
        run.headerLength = 0xFFFF;
        const MeasurementDocument doc = decodeRun(records::BuildRecordedRun(run));
        EXPECT_EQ(doc.value("06COUNT"), "2");
        EXPECT_EQ(doc.value("06SHORTNAME2"), "B");
        for (const char* n : {"1", "2"}) {
            EXPECT_EQ(doc.value(QStringLiteral("06DATACOUNT") + n), "0");
            EXPECT_EQ(doc.value(QStringLiteral("06DATA") + n), "\\n");
        }
    }
    {
        SCOPED_TRACE("two leading 00 bytes");
        // The length (file bytes 102 and 103) then shares its last byte with
        // the parameter count: 257 bytes of header for one parameter.
        RecordedRun run;
        run.headerText = "Naglowek";
        run.parameters = {parameter(1, 4, "A")};
        run.samples = {{1, 1, QByteArray(1, '\x01')}};
        run.leadingZeros = 2;
        // The padding comes to 51 bytes and brings the header to 257, which is 0101 in hex. Both
        // bytes are needed: the low one has to be 01 as it is read once more as the count. The
        // assertion below guards this layout, since the test would prove nothing if the builder
        // moved those bytes.
        run.headerPadding = 257 - 2 - 120 - 84;
        const QByteArray file = records::BuildRecordedRun(run);
        ASSERT_EQ(file.mid(102, 2), QByteArray("\x01\x01", 2));
        const MeasurementDocument doc = decodeRun(file);
        EXPECT_EQ(doc.value("06HEADER"), "Naglowek");
        EXPECT_EQ(doc.value("06COUNT"), "1");
        EXPECT_EQ(doc.value("06SHORTNAME1"), "A");
        EXPECT_EQ(doc.value("06DATA1"), "000101\\n");
    }
    {
        SCOPED_TRACE("a header of 00 bytes only");
        // Nothing but zeros follows, so a search for the first byte that is not 00 finds none. It
        // has to end with an empty header and a count of 0, not run on past the data.
        QByteArray file(104, '\0');
        file[103] = 5; // five 00 bytes of header, then a stream that ends at once
        MeasurementDocument doc = decodeRun(file);
        EXPECT_EQ(doc.value("06HEADER"), "");
        EXPECT_EQ(doc.value("06COUNT"), "0");
    }
}

TEST(RunDecoder, ShortAndDamagedFilesAreDecodedAsFarAsTheyGo) {
    RecordedRun run;
    run.parameters = {parameter(1, 1), parameter(2, 2), parameter(3, 7)};
    run.samples = {{1, 1, single(4.0f)}, {2, 2, "abc"}, {3, 3, QByteArray(2, '\x80')}};
    const QString hex = hexOf(records::BuildRecordedRun(run));
    QList<QString> files;
    // Seven digits is an odd step, so the cuts fall in turn inside a byte's pair of digits and
    // between two bytes. The first one is the empty file.
    for (int cut = 0; cut <= hex.size(); cut += 7)
        files << hex.left(cut);
    // Z is no hex digit, so this file has the right size but unreadable pairs all over it.
    files << QString(hex).replace(QLatin1Char('1'), QLatin1Char('Z'));
    files << QStringLiteral("FFFF") + QString(600, QLatin1Char('F'));
    for (const QString& file : files) {
        SCOPED_TRACE(file.size());
        MeasurementDocument doc;
        QList<int> progress;
        RunRecordDecoder::Decode(file, doc, entryOfType("TYPE=6"),
                                 [&](int p) { progress.append(p); });
        const int count = doc.value("06COUNT").toInt();
        EXPECT_EQ(doc.toStringList().mid(0, 2), QStringList({"[DATA]", "TYPE=6"}));
        // However little of the file is left, every parameter announced by 06COUNT must have its
        // own block of keys. A missing 06COUNT would read as 0 here.
        EXPECT_EQ(countKeys(doc, "06DATACOUNT"), count);
        for (int p : progress) {
            EXPECT_GE(p, 40);
            EXPECT_LE(p, 100);
        }
    }
}

TEST(RunDecoder, ProgressRisesFrom40To100OverTheParameters) {
    RecordedRun run;
    run.parameters = {parameter(1, 4), parameter(2, 4)};
    // The ids alternate between 1 and 2, so each parameter gets 25 of the 50 samples.
    for (int i = 0; i < 50; ++i)
        run.samples.append(RunSample{1 + i % 2, i, QByteArray(1, '\x01')});
    QList<int> progress;
    decodeRun(records::BuildRecordedRun(run), &progress);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(progress.first(), 40);
    EXPECT_LT(progress.first(), 45);
    // Two parameters share the 60 points from 40 to 100, 30 each, so the first ends at 40 + 30 =
    // 70. Equal values in a row are allowed, a step back is not.
    EXPECT_TRUE(progress.contains(70)) << "the end of the first of two parameters";
    EXPECT_EQ(progress.last(), 100);
}

TEST(ReportDecoder, TheFileIsKeptWholeTwice) {
    struct Case {
        const char* name;
        QByteArray file;
        const char* typeLine;
        QStringList expected;
    };
    // The bytes appear as hex digits under both keys without being looked into, so an empty file
    // or a 00 byte is kept as it is. The lower-case type=9 shows that the line is copied from the
    // entry and not written anew. The value with the 00 byte needs its explicit length.
    const QList<Case> cases = {
        {"three bytes",
         "\x7B\x5C\x72",
         "TYPE=9",
         {"[DATA]", "TYPE=9", "RTF_ORYGINAL=7B5C72", "RTF_USER=7B5C72"}},
        {"empty", {}, "TYPE=9", {"[DATA]", "TYPE=9", "RTF_ORYGINAL=", "RTF_USER="}},
        {"the TYPE line is copied as it stands",
         QByteArray("\x00\xFF", 2),
         "type=9",
         {"[DATA]", "type=9", "RTF_ORYGINAL=00FF", "RTF_USER=00FF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementDocument doc;
        ReportRecordDecoder::Decode(hexOf(c.file), doc, entryOfType(c.typeLine));
        EXPECT_EQ(doc.toStringList(), c.expected);
    }
}

} // namespace
