#include "support/QtPrinters.h"

#include "DecoderTestSupport.h"

#include "core/Myutils.h"
#include "documents/InspectionRecordDecoder.h"
#include "documents/MeasurementDocument.h"
#include "support/RecordBuilders.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace decodertest;
using records::InspectionRecord;
using records::SensorBlock;

namespace {

// Every test decodes through these helpers, so the regional settings and the count of editor
// openings are handled in one place. The settings are static on Myutils, which is why they are put
// back after each test.
class InspectionDecoder : public ::testing::Test {
protected:
    // The expected texts depend on this locale: numbers with a fraction are written with a decimal
    // comma, as in O2SMIN1=0,100000001490116.
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void TearDown() override { Myutils::ResetRegionalSettings(); }

    // Decodes the record (cut to `bytes` when not negative); the
    // diagnostician's manual checks are counted and may be scripted.
    MeasurementDocument decode(const InspectionRecord& record, int bytes = -1,
                               std::function<void(MeasurementDocument&)> diagnostician = {}) {
        QByteArray file = records::BuildInspectionRecord(record);
        // Zero is a real length and gives an empty file, so the mark for the whole file has to be
        // negative. A length beyond the end also leaves the file whole, because left() then
        // returns everything.
        if (bytes >= 0)
            file = file.left(bytes);
        return decodeHex(hexOf(file), std::move(diagnostician));
    }

    // Takes digits directly, so a test can also pass odd lengths and characters that are not hex,
    // which no built record would give.
    MeasurementDocument decodeHex(const QString& hex,
                                  std::function<void(MeasurementDocument&)> diagnostician = {}) {
        MeasurementDocument doc;
        // Table tests decode many times within one test, so the count starts again here and
        // describes the latest decode alone.
        editorOpened = 0;
        // The third argument comes out as the line TYPE=3. The callback works on the document
        // while it is still being decoded, so what it enters can affect lines that are settled
        // afterwards.
        InspectionRecordDecoder::Decode(hex, doc, QStringLiteral("3"), [&](MeasurementDocument& d) {
            ++editorOpened;
            // Calling an empty std::function throws, so a test that scripts nothing acts as a
            // diagnostician who closes the editor without entering a value.
            if (diagnostician)
                diagnostician(d);
        });
        return doc;
    }

    int editorOpened = 0;
};

// The low speed serves as a label: it is written to O2SRPMLOW and so shows which block a slot
// received, even when two blocks share a location.
SensorBlock sensorAt(const char* location, int rpmLow) {
    SensorBlock s;
    s.location = location;
    s.rpmLow = rpmLow;
    s.rpmHigh = 3000;
    return s;
}

// ----- sensor slots and sensor blocks ---------------------------------------

struct SlotCase {
    const char* name;
    QList<QByteArray> slotLocations;
    QList<SensorBlock> blocks;
    int bytes; // the file cut to this many bytes; -1: whole
    // O2SRPMLOW of sensors 1 to 8, which tells the block each one got; "-"
    // for a sensor without a block.
    QStringList rpmLow;
};

// Blocks are used up as slots claim them. In "same location twice", slots 1 and 2 take the blocks
// 1001 and 1002, slot 3 finds no B1S1 left and gets "-", and the blank slots 4 and 5 take the two
// blank blocks of the four, leaving slots 6 to 8 without one. Cut to 500 bytes, the file holds the
// first block alone, at bytes 250 to 499, so even blank slots get none.
TEST_F(InspectionDecoder, EachSlotTakesTheFirstUnusedBlockWithItsLocation) {
    // A slot of four 00 bytes matches a sensor block of 00 bytes, which the
    // builder leaves after the sensors it was given.
    const QList<SlotCase> cases = {
        {"in order",
         {"B1S1", "B1S2"},
         {sensorAt("B1S1", 1001), sensorAt("B1S2", 1002)},
         -1,
         {"1001", "1002", "0", "0", "-", "-", "-", "-"}},
        {"swapped",
         {"B1S2", "B1S1"},
         {sensorAt("B1S1", 1001), sensorAt("B1S2", 1002)},
         -1,
         {"1002", "1001", "0", "0", "-", "-", "-", "-"}},
        {"same location twice",
         {"B1S1", "B1S1", "B1S1"},
         {sensorAt("B1S1", 1001), sensorAt("B1S1", 1002)},
         -1,
         {"1001", "1002", "-", "0", "0", "-", "-", "-"}},
        {"every block used, last to first",
         {"AAAA", "BBBB", "CCCC", "DDDD"},
         {sensorAt("DDDD", 1001), sensorAt("CCCC", 1002), sensorAt("BBBB", 1003),
          sensorAt("AAAA", 1004)},
         -1,
         {"1004", "1003", "1002", "1001", "-", "-", "-", "-"}},
        {"a slot without its block",
         {"B1S1", "B2S1"},
         {sensorAt("B1S1", 1001)},
         -1,
         {"1001", "-", "0", "0", "0", "-", "-", "-"}},
        {"file ends after the first sensor block",
         {"B1S1"},
         {sensorAt("B1S1", 1001)},
         500,
         {"1001", "-", "-", "-", "-", "-", "-", "-"}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        InspectionRecord r;
        r.slotLocations = c.slotLocations;
        r.sensors = c.blocks;
        const MeasurementDocument doc = decode(r, c.bytes);
        QStringList got;
        for (int n = 1; n <= 8; ++n) {
            // Absence needs its own mark, because a blank block gives a real "0" that must not be
            // confused with a missing line.
            const QString v = valueOr(doc, QStringLiteral("O2SRPMLOW%1").arg(n));
            got << (v == QLatin1String("<none>") ? QStringLiteral("-") : v);
            // Every slot has its location line, whatever the sensor count.
            EXPECT_TRUE(doc.hasKey(QStringLiteral("O2SLOCATION%1").arg(n)));
            // A sensor without a block has no other line.
            EXPECT_EQ(doc.hasKey(QStringLiteral("O2SSTAT%1").arg(n)), got.last() != "-");
        }
        EXPECT_EQ(got, c.rpmLow);
        EXPECT_EQ(doc.value("O2SLOCATION1"), QString::fromLatin1(c.slotLocations.first()));
        // No case names more than four slots, so the eighth is blank. value() also returns an
        // empty text for a missing key, so this relies on the hasKey check in the loop to show
        // that the line exists.
        EXPECT_EQ(doc.value("O2SLOCATION8"), "");
    }
}

// ----- the scanner's stored verdicts ----------------------------------------

struct StoredVerdictCase {
    const char* name;
    // Applied to a default record, so each case states just what differs from it.
    std::function<void(InspectionRecord&)> change;
    int bytes;
    const char* key;
    const char* expected;
};

// Each change makes the stored verdict disagree with the one computed from the values, so the line
// in the document tells which of them was used. Were both equal, a decoder that ignored the stored
// byte would still pass.
TEST_F(InspectionDecoder, StoredVerdictsReplaceTheComputedOnesOnlyWhenTheRecordHoldsThem) {
    auto speedOutOfRange = [](InspectionRecord& r) {
        r.sensors[0].rpmAvg = 0; // computed: out of range
        r.sensors[0].rpmStatus = 1;
    };
    auto signalOutOfRange = [](InspectionRecord& r) {
        r.sensors[0].minimum = 0.8f; // computed: minimum above average
        r.sensors[0].average = 0.45f;
        r.sensors[0].status = 1;
    };
    auto monitorsIncomplete = [](InspectionRecord& r) {
        r.completedMonitors = "11111111110"; // computed: not all completed
        r.monitorStatus = 1;
    };
    // Measured 80 against nominal 90 computes to "0" while the record stores 1. One case reads
    // ENGINETEMPSMP to show that the stored verdict leaves the measured value alone.
    auto engineCold = [](InspectionRecord& r) {
        r.engineTempNominal = 90; // computed: too cold
        r.engineTempMeasured = 80;
        r.engineTempStatus = 1;
    };
    auto problemsButPassed = [](InspectionRecord& r) {
        r.testProblems = 0; // computed: fails for any mask but 128
        r.testStatus = 1;
    };
    auto passingButFailed = [](InspectionRecord& r) {
        r.testProblems = 128;
        r.testMilStatus = 1; // everything passes when computed
        r.testStatus = 0;
    };
    // The lengths stop right before the verdict byte. A sensor block starts at 250 and its speed
    // verdict is at offset 14, so 264 bytes keep the average speed but lose the verdict, and the
    // computed "0" remains. The overall verdict is byte 101, so a file of 101 bytes, numbered 0 to
    // 100, just misses it.
    const QList<StoredVerdictCase> cases = {
        {"speed, stored", speedOutOfRange, -1, "O2SRPMSTATUS1", "1"},
        {"speed, block ends before it", speedOutOfRange, 250 + 14, "O2SRPMSTATUS1", "0"},
        {"signal, stored", signalOutOfRange, -1, "O2SSTATUS1", "1"},
        {"signal, block ends before it", signalOutOfRange, 250 + 28, "O2SSTATUS1", "0"},
        {"monitors, stored", monitorsIncomplete, -1, "MONSTATUS", "1"},
        {"monitors, file ends before it", monitorsIncomplete, 96, "MONSTATUS", "0"},
        {"engine temperature, stored", engineCold, -1, "ENGINETEMPSTATUS", "1"},
        {"engine temperature, stored keeps both temperatures", engineCold, -1, "ENGINETEMPSMP",
         "80"},
        {"engine temperature, file ends before it", engineCold, 100, "ENGINETEMPSTATUS", "0"},
        {"overall, stored pass over a problem mask", problemsButPassed, -1, "TESTSTATUS", "1"},
        {"overall, the mask is still written", problemsButPassed, -1, "TESTPROBLEMS", "0"},
        {"overall, stored fail over a computed pass", passingButFailed, -1, "TESTSTATUS", "0"},
        {"overall, file ends before it", problemsButPassed, 101, "TESTSTATUS", "0"},
    };
    for (const StoredVerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        InspectionRecord r;
        c.change(r);
        const MeasurementDocument doc = decode(r, c.bytes);
        EXPECT_EQ(valueOr(doc, QString::fromLatin1(c.key)), QString::fromLatin1(c.expected));
    }
}

// Order matters as well as value: setting a key that is missing appends its line at the end of the
// document, so a verdict set too early or under another key would land after USERDESCRIPTION or
// appear twice.
TEST_F(InspectionDecoder, AStoredVerdictReplacesTheWritersLineInPlace) {
    InspectionRecord r;
    r.sensors[0].rpmAvg = 0;
    r.sensors[0].rpmStatus = 1;
    const MeasurementDocument doc = decode(r);
    const int speed = doc.indexOfKey("O2SRPMSTATUS1");
    // The lines next to it are read by index below, so a missing key has to end the test here.
    ASSERT_GE(speed, 0);
    EXPECT_EQ(doc.at(speed - 1), "O2SRPMAVG1=0");
    // The signal is a 32-bit float. Its nearest value to 0.1 shows the extra digits when written
    // with 15 significant digits.
    EXPECT_EQ(doc.at(speed + 1), "O2SMIN1=0,100000001490116");
    EXPECT_EQ(countKeys(doc, "O2SRPMSTATUS1"), 1);
    EXPECT_EQ(countKeys(doc, "TESTSTATUS"), 1);
    EXPECT_EQ(doc.at(doc.count() - 1), "USERDESCRIPTION=");
}

// ----- texts, trouble codes, control modules --------------------------------

struct FieldCase {
    const char* name;
    std::function<void(InspectionRecord&)> change;
    int bytes;
    const char* key;
    const char* expected; // UTF-8
};

// Covers how a field ends and what a cut one yields. Speeds have their high byte first: 0x0A0B cut
// after one byte reads as 0x0A, which is 10, and not as 0x0A00. A float is filled up with zeros
// instead: 1.0 is 3F 80 00 00, so losing its last two bytes changes nothing.
TEST_F(InspectionDecoder, FieldsAreReadWithTheirEndsAndDefaults) {
    const QList<FieldCase> cases = {
        {"text stops at FF",
         [](InspectionRecord& r) {
             // The literal is split because a hex escape takes every hex digit that follows, and
             // D, E and F would become part of \xFF.
             r.status = QByteArray("ABC\xFF"
                                   "DEF");
         },
         -1, "STATUS", "ABC"},
        {"text fills its field", [](InspectionRecord& r) { r.status = QByteArray(24, 'S'); }, -1,
         "STATUS", "SSSSSSSSSSSSSSSSSSSSSSSS"},
        {"code page 1250",
         [](InspectionRecord& r) { r.diagnosticianSurname = cp("Wójcik-Żak Łęcki"); }, -1,
         "DIAG_SURNAME", "Wójcik-Żak Łęcki"},
        {"first name does not run into the code",
         [](InspectionRecord& r) {
             // With no end mark in a full field, reading has to stop at the field's width, or
             // "XY-77" would be added to the name. The next case checks the same bytes from the
             // side of the code.
             r.diagnosticianName = "Aleksandra-Magdalenaaa"; // 22 bytes, no end mark
             r.diagnosticianCode = "XY-77";
         },
         -1, "DIAG_NAME", "Aleksandra-Magdalenaaa"},
        {"code after a full first name",
         [](InspectionRecord& r) {
             r.diagnosticianName = "Aleksandra-Magdalenaaa";
             r.diagnosticianCode = "XY-77";
         },
         -1, "DIAG_CODE", "XY-77"},
        {"text cut by the end of the file", [](InspectionRecord& r) { r.standard = "EOBD"; }, 121,
         "STANDARD", "EO"},
        {"unit 0 is not written", [](InspectionRecord& r) { r.sensors[0].units = 0; }, -1,
         "O2SUNITS1", "<none>"},
        {"speeds are two bytes",
         [](InspectionRecord& r) {
             // 0xFFFF has to come out as 65535, which a signed 16-bit reading would turn into -1.
             // The different low speed keeps a mix-up of the two fields from passing.
             r.sensors[0].rpmLow = 0x1234;
             r.sensors[0].rpmHigh = 0xFFFF;
         },
         -1, "O2SRPMHIGH1", "65535"},
        {"half a speed reads the byte that is there",
         [](InspectionRecord& r) { r.sensors[0].rpmAvg = 0x0A0B; }, 250 + 13, "O2SRPMAVG1", "10"},
        {"a cut signal value reads missing bytes as 0",
         [](InspectionRecord& r) { r.sensors[0].average = 1.0f; }, 250 + 26, "O2SAVG1", "1"},
        {"oxygen-sensor verdict absent", [](InspectionRecord&) {}, 102, "O2STESTSTATUS", "-1"},
        {"conditions are written unless 0", [](InspectionRecord& r) { r.testConditions = 1; }, -1,
         "TESTCONDITIONS", "1"},
        {"conditions default to 2", [](InspectionRecord&) {}, 110, "TESTCONDITIONS", "2"},
        {"values are taken without range checks", [](InspectionRecord& r) { r.testMilStatus = 7; },
         -1, "TESTMILSTATUS", "7"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        InspectionRecord r;
        c.change(r);
        const MeasurementDocument doc = decode(r, c.bytes);
        // Expected texts hold Polish letters, so they are read as UTF-8 here, while the plain
        // ASCII keys can go through Latin-1.
        EXPECT_EQ(valueOr(doc, QString::fromLatin1(c.key)), QString::fromUtf8(c.expected));
    }
}

struct ListCase {
    const char* name;
    std::function<void(InspectionRecord&)> change;
    int bytes;
    QStringList expected; // the lines of the list's keys, in order
};

// The count, the codes and the line after them are checked together, so a missing, extra or
// misplaced STORED line fails the case.
TEST_F(InspectionDecoder, StoredTroubleCodes) {
    // Differs from the default code in every field that is written, and its description has a
    // Polish letter, so swapped entries or a wrong code page would show.
    records::TroubleCode second;
    second.code = "P0171";
    second.module = 0xE8;
    second.description = cp("Mieszanka zbyt uboga (rząd 1)");
    const QList<ListCase> cases = {
        {"one code",
         [](InspectionRecord& r) { r.troubleCodes = {records::TroubleCode{}}; },
         -1,
         {"STOREDCOUNT=1", "STORED1=10h\tP0420\tCatalyst System Efficiency Below Threshold"}},
        {"two codes",
         [&](InspectionRecord& r) {
             r.troubleCodes = {records::TroubleCode{}, second};
         },
         -1,
         {"STOREDCOUNT=2", "STORED1=10h\tP0420\tCatalyst System Efficiency Below Threshold",
          QString::fromUtf8("STORED2=E8h\tP0171\tMieszanka zbyt uboga (rząd 1)")}},
        {"more codes counted than the file holds",
         [](InspectionRecord& r) {
             // The stored count is believed over the bytes present: STOREDCOUNT stays 2, and the
             // second line is written with an empty module, code and description, leaving "h" and
             // two tabs.
             r.troubleCodes = {records::TroubleCode{}};
             r.troubleCodeCount = 2;
         },
         -1,
         {"STOREDCOUNT=2", "STORED1=10h\tP0420\tCatalyst System Efficiency Below Threshold",
          "STORED2=h\t\t"}},
        {"codes not read (2) are not read",
         [&](InspectionRecord& r) {
             // Three codes are present in the file, so the count of 0 comes from the value 2 and
             // not from a lack of data.
             r.troubleCodes = {records::TroubleCode{}, second, second};
             r.dtcMilStatus = 2;
         },
         -1,
         {"STOREDCOUNT=0"}},
        {"no count in the file",
         [](InspectionRecord& r) { r.dtcMilStatus = 1; },
         97,
         {"STOREDCOUNT=0"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        InspectionRecord r;
        c.change(r);
        const MeasurementDocument doc = decode(r, c.bytes);
        const int first = doc.indexOfKey("STOREDCOUNT");
        ASSERT_GE(first, 0);
        EXPECT_EQ(doc.toStringList().mid(first, c.expected.size()), c.expected);
        // mid() compares just as many lines as are expected. Requiring MILSTATUS right after them
        // rules out a surplus STORED line.
        EXPECT_EQ(doc.at(first + c.expected.size()).left(10), "MILSTATUS=");
    }
}

// A count of zero and a missing count differ: the first writes ECMCOUNT=0, while a file of 143
// bytes, which ends before the count, gets no ECM line at all.
TEST_F(InspectionDecoder, ControlModules) {
    const QList<ListCase> cases = {
        {"two",
         [](InspectionRecord& r) {
             r.modules = {0x10, 0x7E};
         },
         -1,
         {"ECMCOUNT=2", "ECM1=10", "ECM2=7E"}},
        {"none", [](InspectionRecord& r) { r.modules = {}; }, -1, {"ECMCOUNT=0"}},
        {"at most eight",
         [](InspectionRecord& r) {
             // The count of 12 is lowered to 8 in the written line too. The last module breaks the
             // run of numbers, so ECM8=A7 shows that the eighth byte itself was read.
             r.modules = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xA7};
             r.moduleCount = 12;
         },
         -1,
         {"ECMCOUNT=8", "ECM1=10", "ECM2=11", "ECM3=12", "ECM4=13", "ECM5=14", "ECM6=15", "ECM7=16",
          "ECM8=A7"}},
        {"no count in the file", [](InspectionRecord&) {}, 143, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        InspectionRecord r;
        c.change(r);
        const MeasurementDocument doc = decode(r, c.bytes);
        // A missing key gives -1, and with 2 added that makes 1, which the next check catches by
        // asking for at least 2.
        const int first = doc.indexOfKey("TESTMILSTATUS") + 2; // after DTCMILSTATUS
        ASSERT_GE(first, 2);
        EXPECT_EQ(doc.toStringList().mid(first, c.expected.size()), c.expected);
        EXPECT_EQ(doc.at(first + c.expected.size()).left(11), "TESTSTATUS=");
    }
}

// ----- manual MIL checks ----------------------------------------------------

struct ManualCase {
    // The case names state the rule each row stands for; the numbers are raw record bytes and the
    // texts are document values.
    const char* name;
    // Bytes 104 to 108, 102 and 101 of the record.
    int milStatus, manual2, manual3, testMilStatus, dtcMilStatus, o2sTestStatus, storedVerdict;
    // What the diagnostician enters; no value leaves the line as it is.
    std::optional<const char*> enters2, enters3;
    bool editorOpens;
    const char* testMil;    // "<none>" when the line is gone
    const char* testStatus; // the document's final TESTSTATUS
};

// The editor opens when the commanded state is 0 or 1 and a check is still 2. Both answers then
// give a new MIL result: OK and OK pass for state 0, and so do NOK and OK for state 1, whereas NOK
// for state 0 fails. The overall verdict is recomputed when the new result differs from the stored
// one; otherwise the stored verdict stays. With one check open the result is 2, and that row's
// stored 0 becomes 1. With both open the result's line is deleted and the stored verdict stays.
TEST_F(InspectionDecoder, MissingManualChecksAreAskedForAndSettleTheMilResult) {
    const QList<ManualCase> cases = {
        {"commanded state unknown: not asked", 2, 2, 2, 0, 0, 1, 0, "OK", "OK", false, "0", "0"},
        {"both done: not asked, stored result stays", 0, 0, 1, 0, 0, 1, 1, {}, {}, false, "0", "1"},
        {"lamp not seen, then OK and OK: passed, result recomputed", 0, 2, 1, 0, 0, 1, 0, "OK",
         "OK", true, "1", "1"},
        {"recomputed result needs the oxygen-sensor test", 0, 2, 1, 0, 0, 0, 1, "OK", "OK", true,
         "1", "0"},
        {"recomputed result needs no emission codes", 0, 2, 1, 0, 1, 1, 1, "OK", "OK", true, "1",
         "0"},
        {"both left undone: line deleted, scanner decides",
         0,
         2,
         2,
         0,
         0,
         1,
         1,
         {},
         {},
         true,
         "<none>",
         "1"},
        {"both left undone, scanner failed", 0, 2, 2, 1, 0, 1, 0, {}, {}, true, "<none>", "0"},
        {"same result as stored: scanner decides", 1, 2, 1, 1, 0, 1, 0, "NOK", "OK", true, "1",
         "0"},
        {"ignition check failed: not passed", 0, 0, 2, 2, 0, 1, 1, {}, "NOK", true, "0", "0"},
        {"one check left undone: not carried out", 0, 2, 2, 0, 0, 1, 0, "OK", {}, true, "2", "1"},
        {"lamp seen on while commanded off", 0, 2, 2, 1, 0, 1, 1, "NOK", "OK", true, "0", "0"},
    };
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.name);
        InspectionRecord r;
        r.milStatus = c.milStatus;
        r.manual2 = c.manual2;
        r.manual3 = c.manual3;
        r.testMilStatus = c.testMilStatus;
        r.dtcMilStatus = c.dtcMilStatus;
        r.o2sTestStatus = c.o2sTestStatus;
        r.testStatus = c.storedVerdict;
        // The callback runs inside the decode call, so capturing the loop's case by reference is
        // sound. Where the editor stays closed, the values it would enter are never set.
        const MeasurementDocument doc = decode(r, -1, [&](MeasurementDocument& d) {
            // The editor sees the record's checks and its whole DATA section.
            EXPECT_TRUE(d.hasKey("DTCMILSTATUS"));
            if (c.enters2)
                d.setValue("MANUAL2", QString::fromLatin1(*c.enters2));
            if (c.enters3)
                d.setValue("MANUAL3", QString::fromLatin1(*c.enters3));
        });
        // Checks for exactly one opening, so asking again after an answer would fail as well.
        EXPECT_EQ(editorOpened, c.editorOpens ? 1 : 0);
        EXPECT_EQ(valueOr(doc, "TESTMILSTATUS"), QString::fromLatin1(c.testMil));
        EXPECT_EQ(valueOr(doc, "TESTSTATUS"), QString::fromLatin1(c.testStatus));
    }
}

// ----- short and damaged files ----------------------------------------------

TEST_F(InspectionDecoder, AnEmptyFileGivesEveryDefault) {
    // Even without a byte of input, both section lines and the defaults are written. The editor
    // opens but nothing is entered, so TESTMILSTATUS is missing from the list below, and with no
    // module count there is no ECMCOUNT either.
    const MeasurementDocument doc = decodeHex(QString());
    EXPECT_EQ(editorOpened, 1) << "the commanded state defaults to 0, the checks to 2";
    QStringList expected = {
        "[DIAGNOSTICIAN]", "DIAG_NAME=",      "DIAG_SURNAME=",      "DIAG_CODE=",
        "[DATA]",          "TYPE=3",          "STANDARD=",          "STATUS=",
        "ENGINETEMPNOM=0", "ENGINETEMPSMP=0", "ENGINETEMPSTATUS=1", "O2SCOUNT=0",
        "O2STESTSTATUS=-1"};
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("O2SLOCATION%1=").arg(n);
    expected << QStringList{"SUPPMON=",       "CMPLMON=",         "MONSTATUS=0",
                            "STOREDCOUNT=0",  "MILSTATUS=0",      "MANUAL2=EMPTY",
                            "MANUAL3=EMPTY",  "DTCMILSTATUS=2",   "TESTSTATUS=0",
                            "TESTPROBLEMS=0", "TESTCONDITIONS=2", "USERDESCRIPTION="};
    // Comparing the whole list checks the order of the lines and the absence of others along with
    // the values.
    EXPECT_EQ(doc.toStringList(), expected);
}

// The cut falls inside the STANDARD text, which starts at byte 119, so one letter is left. What
// lies before it is read as usual: the slot keeps B1S1 and O2SCOUNT is 1, but no sensor block is
// left to supply speed or signal lines. TESTCONDITIONS is missing because its stored value 0 is
// not written, unlike the default 2 of an empty file.
TEST_F(InspectionDecoder, AFileOf120BytesKeepsWhatItHolds) {
    const MeasurementDocument doc = decode(InspectionRecord{}, 120);
    EXPECT_EQ(editorOpened, 0);
    QStringList expected = {
        "[DIAGNOSTICIAN]",  "DIAG_NAME=",       "DIAG_SURNAME=",      "DIAG_CODE=",
        "[DATA]",           "TYPE=3",           "STANDARD=E",         "STATUS=ISO 15765-4",
        "ENGINETEMPNOM=80", "ENGINETEMPSMP=90", "ENGINETEMPSTATUS=1", "O2SCOUNT=1",
        "O2STESTSTATUS=1",  "O2SLOCATION1=B1S1"};
    for (int n = 2; n <= 8; ++n)
        expected << QStringLiteral("O2SLOCATION%1=").arg(n);
    expected << QStringList{"SUPPMON=11111111111", "CMPLMON=11111111111", "MONSTATUS=1",
                            "STOREDCOUNT=0",       "MILSTATUS=0",         "MANUAL2=OK",
                            "MANUAL3=OK",          "TESTMILSTATUS=0",     "DTCMILSTATUS=0",
                            "TESTSTATUS=1",        "TESTPROBLEMS=0",      "USERDESCRIPTION="};
    EXPECT_EQ(doc.toStringList(), expected);
}

// Looks for crashes and lost lines and not for exact values: whatever the input, the document has
// to run from its first section line to USERDESCRIPTION.
TEST_F(InspectionDecoder, AnyLengthAndAnyCharactersAreDecodedToTheEnd) {
    // Four sensors and two codes fill the later parts of the record, so that the longer cuts fall
    // inside real data.
    InspectionRecord full;
    full.sensors = {sensorAt("B1S1", 1), sensorAt("B1S2", 2), sensorAt("B2S1", 3),
                    sensorAt("B2S2", 4)};
    full.troubleCodes = {records::TroubleCode{}, records::TroubleCode{}};
    const QString hex = hexOf(records::BuildInspectionRecord(full));
    QList<QString> files;
    // Several lengths lie on both sides of a boundary. The blocks cover bytes 250 to 1249, so 249,
    // 250 and 251 test their start and 1249, 1250 and 1251 their end. Each byte is two digits,
    // hence the doubling.
    for (int bytes : {1,   14,  39,  40,  41,  72,  96,  97,   107,  143,  144,  151,  201,
                      225, 249, 250, 251, 264, 499, 500, 1249, 1250, 1251, 1352, 1453, 1454})
        files << hex.left(2 * bytes);
    // 301 digits are 150 whole bytes and half of another, and 2501 are 1250 and a half, which puts
    // the lone digit right after the last sensor block.
    files << hex.left(301) << hex.left(2501);                          // a lone last digit
    files << QString(hex).replace(QLatin1Char('0'), QLatin1Char('G')); // no hex at all
    // U+0141 lies outside Latin-1, so these characters have no single-byte form. The length of
    // 2600 still reaches past every sensor block, while "zz" stands for a single byte.
    files << QString(2600, QChar(0x0141)) << QStringLiteral("zz");
    for (const QString& file : files) {
        SCOPED_TRACE(file.size());
        const MeasurementDocument doc = decodeHex(file);
        EXPECT_EQ(doc.at(0), "[DIAGNOSTICIAN]");
        // The eight are O2SLOCATION1 to O2SLOCATION8, which are written even when the file ends
        // before the slots.
        EXPECT_EQ(countKeys(doc, "O2SLOCATION"), 8);
        EXPECT_EQ(countKeys(doc, "TESTSTATUS"), 1);
        EXPECT_EQ(doc.at(doc.count() - 1), "USERDESCRIPTION=");
    }
}

} // namespace
