/*
 * Tests how the keys of a recorded measurement become samples, bounds, addresses and list entries,
 * and how the ticks of a run picker behave. The run model tests are mostly tables whose rows go in
 * as bare text or as a document built by documentOf. In such a document a run's key ends in its
 * number, counted from 1, and sample lines are parted by the two characters backslash and n. The
 * RunChecks tests push one object through ticks and unticks, so there the order of the calls
 * decides the result.
 */
#include "charts/RunModel.h"
#include "charts/RunChecks.h"
#include "documents/MeasurementDocument.h"
#include "support/DocumentOf.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A line is four hex digits of time in tenths, then a value field set by the type: eight digits
// holding a single's bits for 1, two digits for 4 and 5, four for 6 and 7, with 5 and 7 signed. So
// 0014FF is 0x14 = 20 tenths, 2.0 s, and FF is 255 under type 4 but -1 under type 5.
TEST(RunModel, SampleLinesDecodeByTheRunsType) {
    const struct {
        const char* line;
        int type;
        double seconds;
        double value;
    } cases[] = {
        {"000A3F800000", 1, 1.0, 1.0},
        {"0000C0A00000", 1, 0.0, -5.0},
        {"0014FF", 4, 2.0, 255},
        {"0014FF", 5, 2.0, -1},
        {"001480", 5, 2.0, -128},
        {"0001FFFF", 6, 0.1, 65535},
        {"0001FFFF", 7, 0.1, -1},
        {"00017FFF", 7, 0.1, 32767},
        {"FFFF01", 4, 6553.5, 1},
        // Every type's extremes.
        {"00017F7FFFFF", 1, 0.1, 3.4028234663852886e38},
        {"0001FF7FFFFF", 1, 0.1, -3.4028234663852886e38},
        {"000100000001", 1, 0.1, 1.401298464324817e-45},
        {"000100", 4, 0.1, 0},
        {"00017F", 5, 0.1, 127},
        {"00010000", 6, 0.1, 0},
        {"00018000", 7, 0.1, -32768},
        // Characters after the value field are ignored.
        {"00140AFFFF", 4, 2.0, 10},
        // A short field that is hex gives the value of the digits present.
        {"0014F", 4, 2.0, 15},
        {"001", 4, 0.1, 0},
        // Anything that is no hex digit makes the field 0.
        {"00G4FF", 4, 0.0, 255},
        {"0014F-", 4, 2.0, 0},
        {"0014 1", 4, 2.0, 0},
        // Types without samples give 0.
        {"0014FF", 3, 2.0, 0},
        {"0014FF", 0, 2.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " type " + std::to_string(c.type));
        const RunSample s = DecodeSampleLine(u(c.line), c.type);
        // Compared as singles because the seconds come from a single-precision product: 0.1f
        // widened to double is not the double 0.1.
        EXPECT_FLOAT_EQ(static_cast<float>(s.seconds), static_cast<float>(c.seconds));
        EXPECT_DOUBLE_EQ(s.value, c.value);
    }
}

TEST(RunModel, EveryTenthOfTheTimeRangeIsKeptWholeAndInSeconds) {
    for (int tenths = 0; tenths <= 0xFFFF; ++tenths) {
        const QString line = QStringLiteral("%1").arg(tenths, 4, 16, QLatin1Char('0'));
        const RunSample sample = DecodeSampleLine(line, 4);
        ASSERT_EQ(sample.tenths, tenths);
        // Equality is exact, so the product must be formed in single precision and widened
        // afterwards. ASSERT ends the loop at the first wrong tenth.
        ASSERT_EQ(sample.seconds, static_cast<double>(static_cast<float>(tenths) * 0.1f)) << tenths;
    }
    EXPECT_EQ(DecodeSampleLine(u("FFFF"), 6).tenths, 65535);
    EXPECT_EQ(DecodeSampleLine(u("ZZZZ01"), 4).tenths, 0);
    EXPECT_EQ(DecodeSampleLine(u("A"), 4).tenths, 10);
}

// FF comes out as -1 because run 1 is read with TYPE1, a signed byte. Run 2 holds one empty line
// and run 3 has no keys; both give an empty vector.
TEST(RunModel, ARunsSamplesAreReadByItsOwnType) {
    const MeasurementDocument doc = documentOf(
        {"06COUNT=2", "06TYPE1=5", "06DATA1=000AFF\\n00147F\\n", "06TYPE2=7", "06DATA2=\\n"});
    const std::vector<RunSample> first = ReadRunSamples(doc, RunKeys::standard(), 1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].tenths, 10);
    EXPECT_EQ(first[0].value, -1);
    EXPECT_EQ(first[1].tenths, 20);
    EXPECT_EQ(first[1].value, 127);
    EXPECT_TRUE(ReadRunSamples(doc, RunKeys::standard(), 2).empty()) << "no data, no sample";
    EXPECT_TRUE(ReadRunSamples(doc, RunKeys::standard(), 3).empty()) << "no such run";
}

// SplitSampleLines keeps an empty line but adds none after a closing line end, while
// DecodeRunSamples passes over empty lines. A lone line end thus splits into one line and decodes
// to no sample.
TEST(RunModel, EmptySampleLinesHoldNoSample) {
    const struct {
        const char* data;
        QStringList lines;
        int samples;
    } cases[] = {
        {"", {}, 0},
        {"\\n", {""}, 0},
        {"00010A\\n\\n00020B", {"00010A", "", "00020B"}, 2},
        {"00010A\\n", {"00010A"}, 1},
        {"00010A\\n00020B", {"00010A", "00020B"}, 2},
        // A backslash before anything but "n" is no escape.
        {"0001\\t0A", {"0001\\t0A"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(SplitSampleLines(u(c.data)), c.lines);
        const std::vector<RunSample> samples = DecodeRunSamples(u(c.data), 4);
        ASSERT_EQ(static_cast<int>(samples.size()), c.samples);
    }
    const std::vector<RunSample> s = DecodeRunSamples(u("00010A\\n\\n00020B"), 4);
    EXPECT_DOUBLE_EQ(s[1].value, 11) << "the sample after the empty line is the second";
}

// A text that is not exactly eight characters long reads as 0, even with seven good digits. Within
// the right length a bad character does not void the rest: 3F80ZZ00 reads like 3F800000, which is
// 1.0.
TEST(RunModel, BoundsAreEightHexDigitsOfASingle) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"3F800000", 1.0},
                 {"C0A00000", -5.0},
                 {"3F80000", 0.0},
                 {"3F8000000", 0.0},
                 {"", 0.0},
                 {"3F80ZZ00", 1.0},
                 {"40490FDB", 3.14159274101257324}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadRunBound(u(c.text)), c.value);
    }
}

// The margin is a tenth of the span on both sides, so 0 to 10 becomes -1 to 11. Without a span it
// is a tenth of the value's size, 0.5 for 5 or -5, and 1 at zero.
TEST(RunModel, TheRecordWidensItsRangeAndCleansItsUnit) {
    const struct {
        double min, max;
        double wideMin, wideMax;
    } ranges[] = {{0, 10, -1, 11}, {5, 5, 4.5, 5.5}, {-5, -5, -5.5, -4.5}, {0, 0, -1, 1}};
    for (const auto& r : ranges) {
        const TPrzebiegInfo info(1, -1, r.min, r.max, "", "", "");
        EXPECT_DOUBLE_EQ(info.Minimum, r.wideMin) << r.min << " " << r.max;
        EXPECT_DOUBLE_EQ(info.Maximum, r.wideMax) << r.min << " " << r.max;
    }
    // A bracket goes if it is the very first or last character, with or without its partner. Outer
    // blanks are trimmed after that, so brackets standing behind blanks stay.
    const struct {
        const char* stored;
        const char* clean;
    } units[] = {{"[km/h]", "km/h"}, {"[%", "%"},    {"rpm]", "rpm"}, {" [ V ] ", "[ V ]"},
                 {"[]", ""},         {"kPa", "kPa"}, {"", ""},        {"[°C]", "°C"}};
    for (const auto& c : units) {
        EXPECT_EQ(TPrzebiegInfo(1, -1, 0, 0, "", "", u(c.stored)).Unit, u(c.clean)) << c.stored;
    }
}

// -1 stands for no address, which keeps 0 usable as a real one. A prefix, a sign or an inner blank
// spoils the whole text.
TEST(RunModel, AddressesAreBareHexDigits) {
    const struct {
        const char* text;
        int address;
    } cases[] = {{"10", 0x10}, {"7E8", 0x7E8}, {"0", 0},   {"", -1},
                 {"ZZ", -1},   {"0x10", -1},   {"-1", -1}, {"1 0", -1}};
    for (const auto& c : cases) {
        const MeasurementDocument doc = documentOf({"06COUNT=1"});
        MeasurementDocument withAddress = doc;
        withAddress.add(u("06ADDRESS1=") + u(c.text));
        EXPECT_EQ(ReadRunAddress(withAddress, RunKeys::standard(), 1), c.address) << c.text;
    }
}

struct ListedRun {
    int run;
    const char* caption;
    bool checked;
};

// The size ASSERT guards the indexing below. It leaves this helper but not the calling test, which
// goes on to its next list.
void expectListed(const std::vector<RunListItem>& items,
                  std::initializer_list<ListedRun> expected) {
    ASSERT_EQ(items.size(), expected.size());
    int i = 0;
    for (const ListedRun& e : expected) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].info->RunNumber, e.run);
        EXPECT_EQ(items[i].caption, u(e.caption));
        EXPECT_EQ(items[i].info->Description, u(e.caption));
        EXPECT_EQ(items[i].checked, e.checked);
        ++i;
    }
}

// Types 3 and 0 have no samples and drop out of the chart list, while the remaining runs keep
// their own numbers, 1 and 3.
TEST(RunModel, TheChartListShowsChartableRunsAndThePickerEveryRun) {
    const MeasurementDocument doc = documentOf(
        {"[DATA]", "TYPE=6", "06COUNT=4", "06TYPE1=1", "06DESCRIPTION1=A", "06TYPE2=3",
         "06DESCRIPTION2=B", "06TYPE3=5", "06DESCRIPTION3=C", "06TYPE4=0", "06DESCRIPTION4=D"});
    expectListed(ListRuns(doc, RunKeys::standard(), true), {{1, "A", true}, {3, "C", true}});
    expectListed(ListRuns(doc, RunKeys::standard(), false),
                 {{1, "A", true}, {2, "B", true}, {3, "C", true}, {4, "D", true}});

    // The chart list starts with its first two entries ticked and the third not, whereas the
    // picker list above has four ticks. A missing description gives an empty caption.
    const MeasurementDocument three =
        documentOf({"06COUNT=3", "06TYPE1=4", "06TYPE2=6", "06TYPE3=7", "06DESCRIPTION3=Z"});
    expectListed(ListRuns(three, RunKeys::standard(), true),
                 {{1, "", true}, {2, "", true}, {3, "Z", false}});
}

TEST(RunModel, NoRunCountListsNothing) {
    for (const char* count : {"", "06COUNT=0", "06COUNT=x", "06COUNT=-3"}) {
        const MeasurementDocument doc = documentOf({"06TYPE1=1", count});
        EXPECT_TRUE(ListRuns(doc, RunKeys::standard(), false).empty()) << count;
    }
}

// The count comes from the document, so it is limited before a list of that length is built. Runs
// up to the limit are listed although just run 1 has a key.
TEST(RunModel, AHugeRunCountIsCutToWhatARecordCanHold) {
    const MeasurementDocument doc = documentOf({"06COUNT=2000000000", "06TYPE1=1"});
    EXPECT_EQ(ReadRunCount(doc, RunKeys::standard()), kMaxRecordedRuns);
    EXPECT_EQ(ListRuns(doc, RunKeys::standard(), false).size(), std::size_t(kMaxRecordedRuns));
    EXPECT_EQ(ReadRunCount(documentOf({"06COUNT=300"}), RunKeys::standard()), kMaxRecordedRuns);
    EXPECT_EQ(ReadRunCount(documentOf({"06COUNT=7"}), RunKeys::standard()), 7);
}

// Addresses are compared among the listed runs: in the third case run 1 has address 11 but cannot
// be charted, so the other two agree and get no prefix. A missing address counts as different, yet
// its run gets no prefix.
TEST(RunModel, TheChartListNamesTheControlModuleOnlyWhenTheAddressesDiffer) {
    const struct {
        const char* what;
        std::initializer_list<const char*> lines;
        std::initializer_list<ListedRun> chart;
    } cases[] = {
        {"10, 10, 11",
         {"06COUNT=3", "06TYPE1=1", "06TYPE2=1", "06TYPE3=1", "06ADDRESS1=10", "06ADDRESS2=10",
          "06ADDRESS3=11", "06DESCRIPTION1=A", "06DESCRIPTION2=B", "06DESCRIPTION3=C"},
         {{1, "10: A", true}, {2, "10: B", true}, {3, "11: C", false}}},
        {"10, 10, 10",
         {"06COUNT=3", "06TYPE1=1", "06TYPE2=1", "06TYPE3=1", "06ADDRESS1=10", "06ADDRESS2=10",
          "06ADDRESS3=10", "06DESCRIPTION1=A", "06DESCRIPTION2=B", "06DESCRIPTION3=C"},
         {{1, "A", true}, {2, "B", true}, {3, "C", false}}},
        {"run 1 not listable",
         {"06COUNT=3", "06TYPE1=3", "06TYPE2=1", "06TYPE3=1", "06ADDRESS1=11", "06ADDRESS2=10",
          "06ADDRESS3=10", "06DESCRIPTION2=B", "06DESCRIPTION3=C"},
         {{2, "B", true}, {3, "C", true}}},
        {"10 and empty",
         {"06COUNT=2", "06TYPE1=1", "06TYPE2=1", "06ADDRESS1=10", "06DESCRIPTION1=A",
          "06DESCRIPTION2=B"},
         {{1, "10: A", true}, {2, "B", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasurementDocument doc = documentOf(c.lines);
        expectListed(ListRuns(doc, RunKeys::standard(), true), c.chart);
        for (const RunListItem& item : ListRuns(doc, RunKeys::standard(), false))
            EXPECT_FALSE(item.caption.contains(QLatin1Char(':'))) << "the picker names no module";
    }
}

// 42C80000 is the single 100, so the range 0 to 100 grows by a tenth of its span to -10 and 110. A
// lone run has no second address to differ from.
TEST(RunModel, ListedRunsCarryTheirKeysAsStoredAndTheRecordTheCleanedUnit) {
    const MeasurementDocument doc = documentOf(
        {"06COUNT=1", "06TYPE1=1", "06DESCRIPTION1=Prędkość", "06SHORTNAME1=VSS", "06UNIT1=[km/h]",
         "06ADDRESS1=7E8", "06DATAMIN1=00000000", "06DATAMAX1=42C80000"});
    const std::vector<RunListItem> items = ListRuns(doc, RunKeys::standard(), true);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].shortName, "VSS");
    EXPECT_EQ(items[0].unit, "[km/h]");
    EXPECT_EQ(items[0].info->Unit, "km/h");
    EXPECT_EQ(items[0].info->Address, 0x7E8);
    EXPECT_DOUBLE_EQ(items[0].info->Minimum, -10.0);
    EXPECT_DOUBLE_EQ(items[0].info->Maximum, 110.0);
    EXPECT_EQ(items[0].caption, u("Prędkość"));
}

// RunChecks is built from run ids and starting ticks, but setChecked and checkOrder work with
// positions counted from 0. okEnabled needs at least one tick, allEnabled at least one run without
// a tick.
TEST(RunChecks, ThePickersButtonsFollowTheTicks) {
    RunChecks checks({1, 2, 3}, {true, true, true});
    EXPECT_TRUE(checks.okEnabled());
    EXPECT_FALSE(checks.allEnabled()) << "everything is ticked already";

    checks.setChecked(1, false);
    EXPECT_EQ(checks.checkedRunId(0), 1);
    EXPECT_EQ(checks.checkedRunId(1), -1);
    EXPECT_EQ(checks.checkedRunId(2), 3);
    EXPECT_TRUE(checks.allEnabled());

    checks.setChecked(0, false);
    checks.setChecked(2, false);
    EXPECT_FALSE(checks.okEnabled()) << "nothing to export";

    checks.checkAll();
    EXPECT_EQ(checks.checkOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(checks.allEnabled());

    checks.setChecked(1, false);
    checks.invert();
    EXPECT_EQ(checks.checkOrder(), (std::vector<int>{1}));
    EXPECT_EQ(checks.checkedRunId(1), 2);

    for (const int outside : {-1, 3, 100})
        EXPECT_EQ(checks.checkedRunId(outside), -1) << outside;
}

// checkOrder runs from the oldest tick to the newest. keepNewest unticks from the old end until
// the given number is left and returns the positions it unticked.
TEST(RunChecks, KeepingTheNewestUnticksTheOldest) {
    // Check A, B, then C: A gives way.
    RunChecks abc({1, 2, 3}, {});
    abc.setChecked(0, true);
    abc.setChecked(1, true);
    abc.setChecked(2, true);
    EXPECT_EQ(abc.keepNewest(2), (std::vector<int>{0}));
    EXPECT_EQ(abc.checkOrder(), (std::vector<int>{1, 2}));

    // Check A, B, untick B, check C: A and C stay, A first.
    RunChecks acb({1, 2, 3}, {});
    acb.setChecked(0, true);
    acb.setChecked(1, true);
    // Unticking takes position 1 out of the order, so the next tick makes two and nothing has to
    // give way.
    acb.setChecked(1, false);
    acb.setChecked(2, true);
    EXPECT_TRUE(acb.keepNewest(2).empty());
    EXPECT_EQ(acb.checkOrder(), (std::vector<int>{0, 2}));

    // The ticks given at the start enter in list order.
    RunChecks start({5, 6, 7, 8}, {true, false, true, true});
    EXPECT_EQ(start.keepNewest(2), (std::vector<int>{0}));
    EXPECT_EQ(start.checkedRunId(2), 7);
    EXPECT_EQ(start.checkedRunId(3), 8);
}

} // namespace
