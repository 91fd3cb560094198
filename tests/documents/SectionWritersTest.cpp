/*
 * Builds small documents of KEY=value lines in memory, runs one or more section writers or verdict
 * rules on them, and compares the resulting lines, their order included, with literal lists. The
 * document is the state the calls share: a writer may read what an earlier one stored, as the
 * signal rule does with the sensor mode, so the order of calls within a test matters. Rule tests
 * loop over tables of cases and build a fresh document for each row, so no row sees another's
 * lines. A lookup by key finds the first matching line, which several cases here depend on.
 */
#include "support/QtPrinters.h"

#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "documents/MeasurementDocument.h"
#include "documents/SectionWriters.h"
#include "support/DocumentOf.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

// ----- section replacers ---------------------------------------------------

TEST(SectionReplacers, ASectionWrittenAgainMovesToTheEndAndOnlyFirstLinesGo) {
    // The header is in lower case on purpose: it must still be recognised as the old section and
    // removed. The stray P_NAME after [DATA] checks that only the first line of each key goes.
    MeasurementDocument doc =
        documentOf({"[properties]", "P_NAME=OLD", "P_DATE=1", "[DATA]", "TYPE=3", "P_NAME=STRAY"});
    WritePropertiesSection(&doc, {.name = "NOWY",
                                  .date = "2024-01-02",
                                  .time = "12:00",
                                  .registration = "WZ 1",
                                  .manufacturer = "Kołowóz",
                                  .car = "Żuraw",
                                  .engine = "E1",
                                  .vin = "VIN1",
                                  .vinHash = "",
                                  .mileage = "1000",
                                  .description = "Opis"});
    // Three old lines survive, then come the header and eleven fields, fifteen lines in all. The
    // empty vinHash still gets its P_VINHASH= line.
    EXPECT_EQ(doc.toStringList(),
              linesOf({"[DATA]", "TYPE=3", "P_NAME=STRAY", "[PROPERTIES]", "P_NAME=NOWY",
                       "P_DATE=2024-01-02", "P_TIME=12:00", "P_REGISTRATION=WZ 1",
                       "P_MANUFACTURER=Kołowóz", "P_CAR=Żuraw", "P_ENGINE=E1", "P_VIN=VIN1",
                       "P_VINHASH=", "P_MILEAGE=1000", "P_DESCRIPTION=Opis"}));

    // Now the stray line is the first P_NAME and goes; the section's own
    // P_NAME line is left behind where it stood.
    DocumentProperties third;
    third.name = "TRZECI";
    third.vinHash = "1";
    WritePropertiesSection(&doc, third);
    // The count holds at 15: twelve lines go (the header, the stray P_NAME and the ten other
    // fields), three stay and twelve are added. Fields left unset in the struct are therefore
    // written as empty lines too.
    EXPECT_EQ(doc.count(), 15);
    EXPECT_EQ(doc.toStringList().mid(0, 4),
              linesOf({"[DATA]", "TYPE=3", "P_NAME=NOWY", "[PROPERTIES]"}));
    EXPECT_EQ(doc.at(4), "P_NAME=TRZECI");
    // The old empty P_VINHASH line must be gone, or the lookup would stop at it and return an
    // empty text.
    EXPECT_EQ(doc.value("P_VINHASH"), "1");
}

TEST(SectionReplacers, DeviceOwnerAndDiagnostician) {
    MeasurementDocument doc;
    // Empty arguments are not treated alike: version, ITS and serial number leave no line at all,
    // while D_VERPRG and D_DATETIME are kept with an empty value.
    WriteDeviceSection(&doc, "ZQD 640", "", "", "", "", "");
    EXPECT_EQ(doc.toStringList(),
              linesOf({"[DEVICE]", "D_NAME=ZQD 640", "D_VERPRG=", "D_DATETIME="}));
    // Writing again replaces the section rather than adding a second one, and the optional lines
    // appear in their fixed places between the others now that they have values.
    WriteDeviceSection(&doc, "ZQD 640", "2.1", "3.9", "2021", "ITS/1", "640-1");
    EXPECT_EQ(doc.toStringList(),
              linesOf({"[DEVICE]", "D_NAME=ZQD 640", "D_VERSION=2.1", "D_VERPRG=3.9",
                       "D_DATETIME=2021", "D_ITS=ITS/1", "D_SERIAL=640-1"}));

    // A document line cannot hold a line break, so each break is stored as the two characters
    // backslash and n. Outer blanks and breaks are trimmed first. A seal with nothing left, such
    // as three spaces, is stored as that two-character mark and not as an empty value.
    const struct {
        const char* seal;
        const char* stored;
    } seals[] = {
        {"A\r\nB", "O_SEAL=A\\nB"},
        {"   ", "O_SEAL=\\n"},
        {"", "O_SEAL=\\n"},
        {"\r\n Stacja „Źródło”\r\nul. Długa 1 \r\n", "O_SEAL=Stacja „Źródło”\\nul. Długa 1"}};
    for (const auto& s : seals) {
        // Starting from an old seal makes the comparison also prove replacement: two lines must
        // remain, with no trace of the old text.
        MeasurementDocument owner = documentOf({"[OWNER]", "O_SEAL=stara"});
        WriteOwnerSection(&owner, QString::fromUtf8(s.seal));
        EXPECT_EQ(owner.toStringList(), linesOf({"[OWNER]", s.stored})) << s.seal;
    }

    // The device section is still in the document, so this section has to land behind it. The
    // empty surname keeps its line, which makes four lines with the header, hence count() - 4
    // below.
    WriteDiagnosticianSection(&doc, "Łukasz", "", "D1");
    EXPECT_EQ(doc.value("DIAG_NAME"), "Łukasz");
    EXPECT_TRUE(doc.hasKey("DIAG_SURNAME"));
    EXPECT_EQ(doc.at(doc.count() - 4), "[DIAGNOSTICIAN]");
}

TEST(SectionReplacers, ANullDocumentIsLeftAlone) {
    // The writers return nothing to compare, so getting through these calls without a crash is the
    // check. The verdict function does return something, and for a null document it is the empty
    // text.
    WritePropertiesSection(nullptr, {});
    WriteOwnerSection(nullptr, "x");
    WriteOxygenSensorResults(nullptr, 1, 1, 2, 1, 0, 1, 0.5);
    WriteTestVerdict(nullptr, "", 0, "");
    EXPECT_EQ(MilTestVerdict(nullptr, false), "");
}

// ----- rule 1: engine temperature -----------------------------------------

TEST(PassFailRules, EngineTemperature) {
    // Status -1 asks the writer to judge: measured at or above nominal gives 1, so 80 against 80
    // passes and 79 fails. A given 0 or 1 is stored as it is, even against the figures, as with 85
    // against 90 and status 1. For 2 and 3 the two temperature lines are left out.
    const struct {
        int status, nominal, measured;
        // An initializer_list does not own its elements. The lists are good here because the
        // braces initialise the array in place and it outlives the loop; do not build such rows in
        // a helper and return them.
        std::initializer_list<const char*> lines;
    } cases[] = {
        {-1, 80, 80, {"ENGINETEMPNOM=80", "ENGINETEMPSMP=80", "ENGINETEMPSTATUS=1"}},
        {-1, 80, 81, {"ENGINETEMPNOM=80", "ENGINETEMPSMP=81", "ENGINETEMPSTATUS=1"}},
        {-1, 80, 79, {"ENGINETEMPNOM=80", "ENGINETEMPSMP=79", "ENGINETEMPSTATUS=0"}},
        {-1, 90, 85, {"ENGINETEMPNOM=90", "ENGINETEMPSMP=85", "ENGINETEMPSTATUS=0"}},
        {-1, -5, -4, {"ENGINETEMPNOM=-5", "ENGINETEMPSMP=-4", "ENGINETEMPSTATUS=1"}},
        {0, 80, 90, {"ENGINETEMPNOM=80", "ENGINETEMPSMP=90", "ENGINETEMPSTATUS=0"}},
        {1, 90, 85, {"ENGINETEMPNOM=90", "ENGINETEMPSMP=85", "ENGINETEMPSTATUS=1"}},
        {2, 80, 90, {"ENGINETEMPSTATUS=2"}},
        {3, 80, 90, {"ENGINETEMPSTATUS=3"}},
    };
    for (const auto& c : cases) {
        MeasurementDocument doc;
        WriteEngineTemperature(&doc, c.nominal, c.measured, c.status);
        EXPECT_EQ(doc.toStringList(), linesOf(c.lines))
            << c.status << " " << c.nominal << " " << c.measured;
    }
}

// ----- rule 2: engine speed of a sensor -------------------------------------

TEST(PassFailRules, EngineSpeed) {
    // Both limits are inclusive, so 1000 and 2000 pass while 999 and 2001 fail. Lying between the
    // limits is not enough for zero or negative figures: -5 between -10 and -1 still fails. Limits
    // given the wrong way round are not swapped, so 1500 fails for 2000..1000.
    const struct {
        int low, high, average;
        const char* status;
    } cases[] = {
        {1000, 2000, 2000, "1"}, {1000, 2000, 1000, "1"}, {1000, 2000, 1500, "1"},
        {1000, 2000, 2001, "0"}, {1000, 2000, 999, "0"},  {0, 0, 0, "0"},
        {-5, 5, 0, "0"},         {-10, -1, -5, "0"},      {1, 1, 1, "1"},
        {2000, 1000, 1500, "0"},
    };
    for (const auto& c : cases) {
        MeasurementDocument doc;
        WriteOxygenSensorResults(&doc, 4, c.low, c.high, c.average, 0.1, 0.9, 0.5);
        EXPECT_EQ(doc.value("O2SRPMSTATUS4"), c.status)
            << c.low << " " << c.high << " " << c.average;
        // The figures are stored whether the check passed or failed, under keys ending in the
        // sensor number passed in, even when the document holds no other sensor.
        EXPECT_EQ(doc.value("O2SRPMLOW4"), QString::number(c.low));
        EXPECT_EQ(doc.value("O2SRPMAVG4"), QString::number(c.average));
    }
}

// ----- rule 3: signal of a sensor ------------------------------------------

TEST(PassFailRules, Signal) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity needs a case of its own because, unlike NaN, it compares as true: 0.5 is below an
    // infinite maximum, and yet the reading must fail.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        // With 1 the average must lie within minimum and maximum, and the two must differ. With 0
        // only the minimum is held against the average: minimum 0.5, maximum 0.1, average 0.6
        // passes because 0.5 is not above 0.6. That is also why a NaN maximum passes there.
        int continuous;
        double min, max, average;
        int rpmAverage; // 1500 is in the speed range 1000..2000, 0 is not
        const char* status;
    } cases[] = {
        {1, 0.1, 0.9, 0.5, 1500, "1"},
        {1, 0.1, 0.9, 0.1, 1500, "1"}, // average at the minimum
        {1, 0.1, 0.9, 0.9, 1500, "1"}, // average at the maximum
        {1, 0.5, 0.5, 0.5, 1500, "0"}, // minimum equal to maximum
        {1, 0.6, 0.9, 0.5, 1500, "0"}, // minimum above the average
        {1, 0.1, 0.4, 0.5, 1500, "0"}, // average above the maximum
        {0, 0.5, 0.5, 0.5, 1500, "1"}, // a switching sensor may sit still
        {0, 0.5, 0.1, 0.6, 1500, "1"}, // and its maximum is not judged
        {0, 0.6, 0.9, 0.5, 1500, "0"},
        {1, 0.1, 0.9, 0.5, 0, "0"}, // out of the speed range never passes
        {0, 0.5, 0.5, 0.5, 0, "0"},
        // A reading that is no number must not pass, although no comparison
        // with it is true.
        {1, nan, 0.9, 0.5, 1500, "0"},
        {1, 0.1, nan, 0.5, 1500, "0"},
        {1, 0.1, 0.9, nan, 1500, "0"},
        {0, nan, 0.9, 0.5, 1500, "0"},
        {0, 0.1, 0.9, nan, 1500, "0"},
        {0, 0.1, nan, 0.5, 1500, "1"},
        {1, 0.1, inf, 0.5, 1500, "0"},
        {0, -inf, 0.9, 0.5, 1500, "0"},
    };
    for (const auto& c : cases) {
        MeasurementDocument doc;
        // The mode has to be written first: the results call has no argument for the continuous
        // flag and takes it from the line stored here.
        WriteOxygenSensorMode(&doc, 2, 1, c.continuous, 0);
        WriteOxygenSensorResults(&doc, 2, 1000, 2000, c.rpmAverage, c.min, c.max, c.average);
        EXPECT_EQ(doc.value("O2SSTATUS2"), c.status) << c.continuous << " " << c.min << " " << c.max
                                                     << " " << c.average << " " << c.rpmAverage;
    }
}

TEST(PassFailRules, SensorLinesAndNumbersFollowTheRegionalSeparator) {
    // Polish settings use a decimal comma, which makes the regional formatting visible in the
    // stored numbers.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    MeasurementDocument doc;
    WriteOxygenSensorLocation(&doc, 1, "B1S1");
    WriteOxygenSensorMode(&doc, 1, 1, 0, 2);
    // Units of 0 leave no O2SUNITS line, so this sensor gets two mode lines where sensor 1 gets
    // three.
    WriteOxygenSensorMode(&doc, 2, 0, 1, 0);
    // The floats widened to double show how many digits are kept. 0.045f becomes
    // 0,0450000017881393, which is fifteen significant digits, while 0.875 is exact in binary and
    // stays short.
    WriteOxygenSensorResults(&doc, 1, 2450, 2610, 2530, static_cast<double>(0.045f), 0.875,
                             static_cast<double>(0.45f));
    // The override lives outside the document, so it is undone here before it can affect later
    // tests. The lines are already text by now and do not change.
    Myutils::ResetRegionalSettings();
    EXPECT_EQ(doc.toStringList(),
              linesOf({"O2SLOCATION1=B1S1", "O2SSTAT1=1", "O2SCONTINOUS1=0", "O2SUNITS1=2",
                       "O2SSTAT2=0", "O2SCONTINOUS2=1", "O2SRPMLOW1=2450", "O2SRPMHIGH1=2610",
                       "O2SRPMAVG1=2530", "O2SRPMSTATUS1=1", "O2SMIN1=0,0450000017881393",
                       "O2SMAX1=0,875", "O2SAVG1=0,449999988079071", "O2SSTATUS1=1"}));
}

// ----- rule 4: monitors -----------------------------------------------------

TEST(PassFailRules, Monitors) {
    // The status is 1 when both texts are equal and at least one monitor is marked. Equal texts of
    // zeros or of nothing give 0. The comparison is exact: a difference in case or a trailing
    // blank is enough to fail.
    const struct {
        const char* supported;
        const char* completed;
        const char* status;
    } cases[] = {
        {"00000000000", "00000000000", "0"},
        {"00000000000", "11111111111", "0"},
        {"", "", "0"},
        {"10110101001", "10110101001", "1"},
        {"10110101001", "10110101000", "0"},
        {"1a", "1A", "0"},
        {"1", "1 ", "0"},
        {"01", "01", "1"},
    };
    for (const auto& c : cases) {
        // The old status stands between two other lines so that replacing it in place can be told
        // from removing it and adding it at the end.
        MeasurementDocument doc = documentOf({"[DATA]", "MONSTATUS=9", "TYPE=8"});
        WriteMonitors(&doc, c.supported, c.completed);
        EXPECT_EQ(doc.at(1), QStringLiteral("MONSTATUS=") + c.status)
            << "set in place: " << c.supported << " / " << c.completed;
        // Three lines to begin with and two more added; a status appended instead of replaced
        // would make six.
        EXPECT_EQ(doc.count(), 5);
    }
}

// ----- rule 5: the MIL verdict -------------------------------------------------

TEST(PassFailRules, MilVerdict) {
    // A stored result, unless empty or ignored, wins over the manual checks: 0, 1 and 2 become
    // TESTMILSTATUS names and 7 comes back as it is. Otherwise MANUAL2 must be OK for MILSTATUS 0
    // or NOK for 1, with MANUAL3 OK. One check not done gives MANUALSTATUSEMPTY, both give an
    // empty verdict. Matching is by exact case, so "ok" counts as not done.
    const struct {
        const char* manual2;
        const char* manual3;
        const char* mil;
        const char* stored; // nullptr: no TESTMILSTATUS line
        bool ignoreStored;
        const char* verdict;
    } cases[] = {
        {"OK", "OK", "0", nullptr, false, "MANUALSTATUSOK"},
        {"OK", "OK", "1", nullptr, false, "MANUALSTATUSNOK"},
        {"NOK", "OK", "1", nullptr, false, "MANUALSTATUSOK"},
        {"NOK", "OK", "0", nullptr, false, "MANUALSTATUSNOK"},
        {"OK", "NOK", "0", nullptr, false, "MANUALSTATUSNOK"},
        {"OK", "OK", "2", nullptr, false, "MANUALSTATUSNOK"},
        {"OK", "EMPTY", "0", nullptr, false, "MANUALSTATUSEMPTY"},
        {"EMPTY", "OK", "0", nullptr, false, "MANUALSTATUSEMPTY"},
        {"EMPTY", "EMPTY", "0", nullptr, false, ""},
        {nullptr, nullptr, "0", nullptr, false, ""},
        {"ok", "OK", "0", nullptr, false, "MANUALSTATUSEMPTY"},
        {"OK", "OK", "0", "1", false, "TESTMILSTATUS1"},
        {"EMPTY", "EMPTY", "0", "0", false, "TESTMILSTATUS0"},
        {"OK", "OK", "1", "2", false, "TESTMILSTATUS2"},
        {"OK", "OK", "0", "7", false, "7"},
        {"OK", "OK", "0", "", false, "MANUALSTATUSOK"},
        {"OK", "OK", "1", "1", true, "MANUALSTATUSNOK"},
    };
    for (const auto& c : cases) {
        MeasurementDocument doc;
        doc.add("MILSTATUS=" + QString::fromLatin1(c.mil));
        // A null pointer leaves the line out altogether, which is a different document from one
        // saying EMPTY, though the verdict must be the same.
        if (c.manual2)
            doc.add("MANUAL2=" + QString::fromLatin1(c.manual2));
        if (c.manual3)
            doc.add("MANUAL3=" + QString::fromLatin1(c.manual3));
        if (c.stored)
            doc.add("TESTMILSTATUS=" + QString::fromLatin1(c.stored));
        const QString verdict = MilTestVerdict(&doc, c.ignoreStored);
        EXPECT_EQ(verdict, c.verdict) << doc.toStringList().join(' ').toStdString();
    }
}

TEST(PassFailRules, MilVerdictTextComesFromTheMessageTable) {
    TStringList messages;
    // The verdict name serves as the key into this table, so it has to be filled before any text
    // is asked for.
    FillDefaultMessages(messages);
    EXPECT_EQ(MilVerdictText(documentOf({"MANUAL2=OK", "MANUAL3=OK", "MILSTATUS=0"}), messages),
              "POZYTYWNY");
    EXPECT_EQ(MilVerdictText(documentOf({"TESTMILSTATUS=2"}), messages), "NIEPRZEPROWADZONY");
    // With no manual checks the verdict is empty, and the text is then empty as well, not a key or
    // a default message.
    EXPECT_EQ(MilVerdictText(documentOf({"MILSTATUS=0"}), messages), "");
    // Changing one entry must show in the next call, which proves that the wording is not fixed in
    // the code.
    messages.setValue("MANUALSTATUSNOK", "FAILED");
    EXPECT_EQ(MilVerdictText(documentOf({"MANUAL2=NOK", "MANUAL3=OK", "MILSTATUS=0"}), messages),
              "FAILED");
}

TEST(PassFailRules, MilAndManualChecksAreCodedInOppositeSenses) {
    // For the first check 0 means OK and 1 means NOK; for the second it is the reverse. 2 is EMPTY
    // in both. A value outside 0..2 is taken like 0, so 5 gives OK in the first and -1 gives NOK
    // in the second.
    const struct {
        int manual2, manual3;
        const char* written2;
        const char* written3;
    } cases[] = {
        {0, 0, "OK", "NOK"}, {1, 1, "NOK", "OK"}, {2, 2, "EMPTY", "EMPTY"}, {5, -1, "OK", "NOK"}};
    for (const auto& c : cases) {
        MeasurementDocument doc;
        // The argument -1 leaves no line in the document, while the 0 after it is stored as
        // DTCMILSTATUS=0.
        WriteMilAndManualChecks(&doc, 1, c.manual2, c.manual3, -1, 0);
        // The joined strings are temporaries that live to the end of the full expression, so their
        // c_str() pointers are still good while linesOf reads them.
        EXPECT_EQ(doc.toStringList(),
                  linesOf({"MILSTATUS=1", ("MANUAL2=" + std::string(c.written2)).c_str(),
                           ("MANUAL3=" + std::string(c.written3)).c_str(), "DTCMILSTATUS=0"}));
    }
}

// ----- rule 6: the overall verdict -------------------------------------------

struct VerdictCase {
    const char* what;
    // Lines placed ahead of the passing ones, so each overrides the passing line with the same
    // key.
    std::initializer_list<const char*> record;
    // An empty mask writes no TESTPROBLEMS line, but "0" does and fails the test. 128 alone does
    // not fail it, nor does it rescue a record with a failed sensor.
    const char* mask;
    // 0 writes no TESTCONDITIONS line.
    int conditions;
    // The exact lines the verdict call must add, in order. USERDESCRIPTION is among them even when
    // empty.
    std::initializer_list<const char*> appended;
};

// A record whose every check passes; each case adds what breaks or keeps it.
const char* const kPassing[] = {"O2SCOUNT=1",  "O2SLOCATION1=B1S1", "O2SSTAT1=1", "O2SSTATUS1=1",
                                "MONSTATUS=0", "MILSTATUS=0",       "MANUAL2=OK", "MANUAL3=OK"};

// A sensor counts when its number is within O2SCOUNT and the fourth character of its location is
// 1, so B1S1 counts and B1S2 or B1S does not. With MONSTATUS=1, a sensor of state 1 or of empty
// state passes whatever its signal. In the last case the MIL verdict itself is good, as NOK fits
// MILSTATUS=1, yet the record fails because the lamp is commanded on.
TEST(PassFailRules, OverallVerdict) {
    const VerdictCase cases[] = {
        {"all pass, no mask", {}, "", 0, {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"all pass, mask 128",
         {},
         "128",
         0,
         {"TESTSTATUS=1", "TESTPROBLEMS=128", "USERDESCRIPTION="}},
        {"mask 0 is a problem", {}, "0", 0, {"TESTSTATUS=0", "TESTPROBLEMS=0", "USERDESCRIPTION="}},
        {"mask 4",
         {},
         "4",
         2,
         {"TESTSTATUS=0", "TESTPROBLEMS=4", "TESTCONDITIONS=2", "USERDESCRIPTION="}},
        {"counting sensor fails", {"O2SSTATUS1=0"}, "", 0, {"TESTSTATUS=0", "USERDESCRIPTION="}},
        {"counting sensor fails, mask 128",
         {"O2SSTATUS1=0"},
         "128",
         0,
         {"TESTSTATUS=0", "TESTPROBLEMS=128", "USERDESCRIPTION="}},
        {"sensor at position 2 does not count",
         {"O2SLOCATION1=B1S2", "O2SSTATUS1=0"},
         "",
         0,
         {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"short location does not count",
         {"O2SLOCATION1=B1S", "O2SSTATUS1=0"},
         "",
         0,
         {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"no sensors counted",
         {"O2SCOUNT=0", "O2SSTATUS1=0"},
         "",
         0,
         {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"monitors done: state 2 fails",
         {"MONSTATUS=1", "O2SSTAT1=2", "O2SSTATUS1=0"},
         "",
         0,
         {"TESTSTATUS=0", "USERDESCRIPTION="}},
        {"monitors done: state 1 passes whatever the signal",
         {"MONSTATUS=1", "O2SSTATUS1=0"},
         "",
         0,
         {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"monitors done: empty state passes",
         {"MONSTATUS=1", "O2SSTAT1=", "O2SSTATUS1=0"},
         "",
         0,
         {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"MIL seen on while commanded off",
         {"MANUAL2=NOK"},
         "",
         0,
         {"TESTSTATUS=0", "USERDESCRIPTION="}},
        {"MIL check not done", {"MANUAL3=EMPTY"}, "", 0, {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"stored MIL result not carried out",
         {"TESTMILSTATUS=2"},
         "",
         0,
         {"TESTSTATUS=0", "USERDESCRIPTION="}},
        {"stored MIL result passed",
         {"TESTMILSTATUS=1", "MANUAL2=NOK"},
         "",
         0,
         {"TESTSTATUS=1", "USERDESCRIPTION="}},
        {"lamp commanded on",
         {"MILSTATUS=1", "MANUAL2=NOK"},
         "",
         5,
         {"TESTSTATUS=0", "TESTCONDITIONS=5", "USERDESCRIPTION="}},
    };
    for (const VerdictCase& c : cases) {
        // Later lines of a case go first, so that they are the ones found.
        MeasurementDocument doc = documentOf(c.record);
        for (const char* line : kPassing)
            doc.add(QString::fromLatin1(line));
        // Taken before the call so that only the lines it appends are compared.
        const int before = doc.count();
        WriteTestVerdict(&doc, c.mask, c.conditions, "");
        EXPECT_EQ(doc.toStringList().mid(before), linesOf(c.appended)) << c.what;
    }
}

TEST(PassFailRules, AHugeSensorCountEndsAtTheDocument) {
    // The loop over sensors must stop when the document has no more of them and not run to the
    // stored count, or this test would take two thousand million steps. With no sensor found, none
    // can fail.
    MeasurementDocument doc = documentOf({"O2SCOUNT=2000000000", "MONSTATUS=0"});
    WriteTestVerdict(&doc, "", 0, "Uwagi – ąę");
    EXPECT_EQ(doc.value("TESTSTATUS"), "1");
    EXPECT_EQ(doc.value("USERDESCRIPTION"), "Uwagi – ąę");
}

TEST(Appenders, DataHeaderListsAndCounts) {
    MeasurementDocument doc;
    WriteDataHeader(&doc, "8", "ISO 9141-2", "EOBD");
    // Here -1 is stored as a plain value, unlike in the MIL checks, where it suppresses the line.
    WriteOxygenSensorCount(&doc, 2, -1);
    // Entries are numbered from 1, and the tabs inside them are kept as they are.
    WriteStoredDtcs(&doc, {"10\tP0420\tKatalizator", "18\tP0133\tSonda"});
    // These writers append and do not replace: the second call leaves the first ECMCOUNT=0 in the
    // document, where a lookup by key would find it before ECMCOUNT=2. An empty list still writes
    // its count.
    WriteEcmList(&doc, {});
    WriteEcmList(&doc, {"10", "7E"});
    EXPECT_EQ(
        doc.toStringList(),
        linesOf({"[DATA]", "TYPE=8", "STANDARD=ISO 9141-2", "STATUS=EOBD", "O2SCOUNT=2",
                 "O2STESTSTATUS=-1", "STOREDCOUNT=2", "STORED1=10\tP0420\tKatalizator",
                 "STORED2=18\tP0133\tSonda", "ECMCOUNT=0", "ECMCOUNT=2", "ECM1=10", "ECM2=7E"}));
}

} // namespace
