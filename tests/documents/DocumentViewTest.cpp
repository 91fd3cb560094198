/*
 * Checks how the plain lines of a measurement document turn into the rows of the data view, and
 * how these rows reach a tree widget. Most tests build a document from a list of lines, let
 * BuildSectionRows or DocumentViewRows make the row tree, and compare a flat dump of it. In a
 * dump, indentation is the depth, the number in brackets is the styled length, and @ gives the
 * document line of an editable row. Locale and message table must be set up first, because
 * captions and decimal commas depend on them.
 */
#include "support/QtPrinters.h"

#include "ViewDump.h"

#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "documents/DataViewFiller.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementDocument.h"
#include "support/DocumentOf.h"

#include <QLocale>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Entry n of the list becomes line n of the document, so the line numbers expected by the tests
// can be counted in their lists, starting from 0 and including the section lines.
MeasurementDocument documentOf(const QStringList& lines) {
    MeasurementDocument doc;
    for (const QString& line : lines)
        doc.add(line);
    return doc;
}

class DocumentViewTest : public ::testing::Test {
protected:
    // The Polish locale is fixed here because the expected rows use its comma: a stored "0.450000"
    // has to appear as "0,45" whatever machine runs the tests.
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
        FillDefaultMessages(messages);
    }
    void TearDown() override { Myutils::ResetRegionalSettings(); }

    QStringList section(const char* name, std::initializer_list<const char*> lines) {
        return DumpRows(
            BuildSectionRows(QString::fromLatin1(name), documentOf(linesOf(lines)), messages));
    }
    // The rows of a DATA section, without its caption and type row.
    QStringList data(std::initializer_list<const char*> lines) {
        // The first two rows are dropped unseen, so the lines passed in must contain a TYPE;
        // without it there is no type row and a row under test would be cut off instead. Callers
        // that add mid(1) also drop the oxygen signal caption, which comes next when there are no
        // address or monitor rows.
        QStringList all = DumpRows(BuildSectionRows("DATA", documentOf(linesOf(lines)), messages));
        return all.mid(2);
    }
    // Unlike section(), this leaves the choice and order of sections to the node kind.
    QStringList view(const QStringList& lines, ViewNodeKind kind) {
        return DumpRows(DocumentViewRows(documentOf(lines), kind, messages));
    }

    TStringList messages;
};

TEST(DataNodeTag, StyledLengthAndSplit) {
    const struct {
        const char* label;
        int styled;
    } lengths[] = {{"", 0}, {"a", 2}, {"ab", 2}, {"Przebieg", 8}, {"Nr nadwozia VIN", 16}};
    // Expected lengths are even, an odd label being rounded up: "Nr nadwozia VIN" has 15
    // characters and gives 16, "a" gives 2. An even label such as "Przebieg" keeps its 8.
    for (const auto& c : lengths)
        EXPECT_EQ(StyledLength(QString::fromUtf8(c.label)), c.styled) << c.label;
    EXPECT_EQ(StyledLength(QString(254, 'x')), 254);
    EXPECT_EQ(StyledLength(QString(255, 'x')), 0) << "never 255, the mark of a caption";

    const struct {
        const char* text;
        int styled;
        const char* underlined;
        const char* rest;
    } splits[] = {{"Przebieg: 5", 8, "Przebieg", ": 5"},
                  {"Nr nadwozia VIN: X", 16, "Nr nadwozia VIN:", " X"},
                  {"Właściwości", 255, "Właściwości", ""},
                  {"10 - P0420: opis", 0, "", "10 - P0420: opis"},
                  {"3: opis", 20, "3: opis", ""}};
    // The effect of rounding up shows here: 16 on "Nr nadwozia VIN: X" underlines the label
    // together with its colon, while 8 on "Przebieg: 5" stops before it. A length of 255, or one
    // beyond the end such as 20 on "3: opis", takes the whole text, and 0 takes nothing.
    for (const auto& c : splits) {
        const StyledText parts = SplitStyledText(QString::fromUtf8(c.text), c.styled);
        EXPECT_EQ(parts.styled, QString::fromUtf8(c.underlined)) << c.text;
        EXPECT_EQ(parts.rest, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(DataNodeTag, LinesBeyondSixteenBitsAreNeverPacked) {
    EXPECT_EQ(MakeDataNodeTag(16, 8), 16u + 8u * 65536u);
    EXPECT_EQ(TagDocumentLine(MakeDataNodeTag(16, 8)), 8);
    EXPECT_EQ(TagStyledLength(MakeDataNodeTag(255, 0)), 255);
    // 32767 is the last line that fits; from 32768 on the upper half stays 0 and the tag holds the
    // styled length alone.
    EXPECT_EQ(MakeDataNodeTag(16, 32767) >> 16, 32767u);
    // A reader of the upper half as a signed number would take 32768 for a
    // negative line, and 65537 for line 1: such lines stay out of the tag.
    EXPECT_EQ(MakeDataNodeTag(16, 32768), 16u);
    EXPECT_EQ(MakeDataNodeTag(16, 65537), 16u);
}

// The document lists DATA first and PROPERTIES last, yet the view puts PROPERTIES first and DATA
// last: the order comes from the node kind, not from the file.
TEST_F(DocumentViewTest, SectionsByNodeAndInAFixedOrder) {
    const QStringList doc =
        linesOf({"IDENT=0001", "TYPE=3", "[DATA]", "TYPE=9", "[DIAGNOSTICIAN]", "DIAG_NAME=Jan",
                 "[OWNER]", "O_SEAL=Stacja", "[DEVICE]", "D_NAME=ZQD", "[PROPERTIES]", "P_NAME=A"});
    const auto captions = [](const QStringList& rows) {
        QStringList out;
        for (const QString& row : rows) {
            // Rows of a deeper level begin with spaces in the dump, so this test keeps top-level
            // captions and passes over captions nested inside a section.
            if (row.startsWith("[255"))
                out.append(row);
        }
        return out;
    };
    EXPECT_EQ(captions(view(doc, ViewNodeKind::Document)),
              linesOf({"[255*] Właściwości", "[255] Przyrząd", "[255] Właściciel",
                       "[255] Diagnosta", "[255] Dane"}));
    EXPECT_EQ(captions(view(doc, ViewNodeKind::DeviceRoot)),
              linesOf({"[255] Przyrząd", "[255] Właściciel"}));
    EXPECT_EQ(view(doc, ViewNodeKind::DeviceEntry),
              linesOf({"[255*] Właściwości", "  [20] Identyfikator pliku: A"}))
        << "the entry's own keys before any section are never shown";
}

// A section with no lines of its own gives no rows at all, not even a caption. In the third case
// P_NAME stands before the section line and therefore does not count as its content.
TEST_F(DocumentViewTest, MissingEmptyAndMisspeltSectionsShowNothing) {
    EXPECT_TRUE(section("DEVICE", {"[device]", "D_NAME=ZQD"}).isEmpty())
        << "section lines are exact";
    EXPECT_TRUE(section("DEVICE", {"[DEVICE]", "[OWNER]", "O_SEAL=x"}).isEmpty());
    EXPECT_TRUE(section("DEVICE", {"P_NAME=x", "[DEVICE]"}).isEmpty());
    EXPECT_TRUE(section("DEVICE", {"[OWNER]", "O_SEAL=x"}).isEmpty());
    EXPECT_EQ(section("DATA", {"[DATA]", "STANDARD=x"}), linesOf({"[255] Dane"}))
        << "a DATA section without TYPE shows its caption alone";
}

TEST_F(DocumentViewTest, CommonRows) {
    EXPECT_EQ(section("PROPERTIES", {"[PROPERTIES]", "P_CAR=Żuraw", "P_VINHASH=1", "P_CAR=Inny",
                                     "p_vin=ABC", "NIEZNANY=x", "", "P_MILEAGE="}),
              linesOf({"[255*] Właściwości", "  [20@1] Typ i model pojazdu: Żuraw",
                       "  [20@3] Typ i model pojazdu: Żuraw", "  [16@4] Nr nadwozia VIN: ABC",
                       "  [0] : x", "  [0] : ", "  [8@7] Przebieg: "}));
    EXPECT_EQ(
        section("DEVICE", {"[DEVICE]", "D_NAME=ZQD 640", "BEZ ZNAKU", "P_VINHASH=1"}),
        linesOf({"[255] Przyrząd", "  [18] Nazwa modelu i typ: ZQD 640", "  [0] : ", "  [0] : 1"}));
    // Diagnostician rows carry line numbers, as the labelled PROPERTIES rows above do; the DEVICE
    // rows have none and so cannot be edited.
    EXPECT_EQ(section("DIAGNOSTICIAN", {"[DIAGNOSTICIAN]", "DIAG_NAME=Łukasz", "DIAG_CODE=7"}),
              linesOf({"[255] Diagnosta", "  [4@1] Imię: Łukasz", "  [14@2] Kod diagnosty: 7"}));
}

// The doubled backslash in these literals puts a backslash and an n into the document, not a line
// break; the view splits the stamp at that pair. A pair at the end adds no further row, so "A\\n"
// gives one row, while "A\\n\\nB" keeps the empty row in the middle. An empty stamp still shows
// one empty row.
TEST_F(DocumentViewTest, StampLines) {
    const struct {
        const char* stamp;
        QStringList rows;
    } cases[] = {
        {"O_SEAL=Stacja\\nul. Długa 1",
         linesOf({"[255] Właściciel", "  [0] Stacja", "  [0] ul. Długa 1"})},
        {"O_SEAL=", linesOf({"[255] Właściciel", "  [0] "})},
        {"O_SEAL=\\n", linesOf({"[255] Właściciel", "  [0] "})},
        {"O_SEAL=A\\n", linesOf({"[255] Właściciel", "  [0] A"})},
        {"O_SEAL=A\\n\\nB", linesOf({"[255] Właściciel", "  [0] A", "  [0] ", "  [0] B"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(section("OWNER", {"[OWNER]", c.stamp}), c.rows) << c.stamp;
}

// The code is compared as text, not as a number: "9" is translated, but "09" and "9 " are shown as
// they stand, as are 0 and 5.
TEST_F(DocumentViewTest, TypeRowTranslatesOnlyItsCodes) {
    const struct {
        const char* type;
        QStringList rows;
    } cases[] = {
        {"TYPE=9", linesOf({"[255] Dane", "  [10] Typ danych: Zarejestrowany raport"})},
        {"TYPE=09", linesOf({"[255] Dane", "  [10] Typ danych: 09"})},
        {"TYPE=9 ", linesOf({"[255] Dane", "  [10] Typ danych: 9 "})},
        {"TYPE=0", linesOf({"[255] Dane", "  [10] Typ danych: 0"})},
        {"TYPE=5", linesOf({"[255] Dane", "  [10] Typ danych: 5"})},
        {"TYPE=", linesOf({"[255] Dane", "  [10] Typ danych: "})},
    };
    // RTF_USER and 06COUNT go along with each type to show that they add no rows here; 06COUNT has
    // an effect in the tests with TYPE=6.
    for (const auto& c : cases)
        EXPECT_EQ(section("DATA", {"[DATA]", c.type, "RTF_USER=7B", "06COUNT=1"}), c.rows)
            << c.type;
}

// ECMCOUNT decides, and MODULE is used when there is no ECMCOUNT: a count of 0 gives no row even
// with MODULE present. A count of 12 is cut to eight addresses, so ECM9 is dropped, and a count of
// 2 with ECM1 alone leaves an empty place after the comma. A count of 1 takes the singular label.
TEST_F(DocumentViewTest, ControlModuleAddresses) {
    const struct {
        std::initializer_list<const char*> lines;
        const char* row; // nullptr: no row
    } cases[] = {
        {{"ECMCOUNT=3", "ECM1=10", "ECM2=18", "ECM3=28"},
         "[26] Adresy modułów sterownika: 10, 18, 28"},
        {{"ECMCOUNT=12", "ECM1=1", "ECM2=2", "ECM3=3", "ECM4=4", "ECM5=5", "ECM6=6", "ECM7=7",
          "ECM8=8", "ECM9=9"},
         "[26] Adresy modułów sterownika: 1, 2, 3, 4, 5, 6, 7, 8"},
        {{"ECMCOUNT=2", "ECM1=10"}, "[26] Adresy modułów sterownika: 10, "},
        {{"ECMCOUNT=1", "ECM1=10"}, "[24] Adres modułu sterownika: 10"},
        {{"ECMCOUNT=0", "MODULE=7E8"}, nullptr},
        {{"ECMCOUNT=x", "ECM1=10"}, nullptr},
        {{"MODULE=7E8"}, "[24] Adres modułu sterownika: 7E8"},
        {{"ECM1=10"}, nullptr},
    };
    for (const auto& c : cases) {
        QStringList lines = linesOf({"[DATA]", "TYPE=3"});
        lines += QStringList(linesOf(c.lines));
        QStringList rows = DumpRows(BuildSectionRows("DATA", documentOf(lines), messages));
        // Caption, type row, then the address row or at once the signal caption.
        EXPECT_EQ(rows.value(2), c.row
                                     ? "  " + QString::fromUtf8(c.row)
                                     : QStringLiteral("  [255] Kontrola sygnału czujników tlenu:"))
            << lines.join(' ').toStdString();
    }
}

// A status of exactly "2" hides the nominal and sampled temperatures and is translated; " 2" is
// not recognised, so the nominal row appears and the status is shown raw. The signal caption
// follows the monitor group even when nothing stands under it.
TEST_F(DocumentViewTest, EngineTemperatureAndMonitors) {
    EXPECT_EQ(
        data({"[DATA]", "TYPE=8", "ENGINETEMPNOM=90", "ENGINETEMPSMP=85", "ENGINETEMPSTATUS=2"}),
        linesOf({"  [255] Kontrola sygnału czujników tlenu:", "    [255] Temperatura silnika [°C]",
                 "      [12] Wynik testu: test nie został przeprowadzony"}));
    EXPECT_EQ(
        data({"[DATA]", "TYPE=8", "ENGINETEMPNOM=90", "ENGINETEMPSTATUS= 2"}),
        linesOf({"  [255] Kontrola sygnału czujników tlenu:", "    [255] Temperatura silnika [°C]",
                 "      [10] Nominalna: 90", "      [12] Wynik testu:  2"}));
    EXPECT_EQ(
        data({"[DATA]", "TYPE=8", "MONSTATUS=1"}),
        linesOf({"  [255] Monitory pokładowe", "    [34] Wszystkie testy systemowe wykonane: TAK",
                 "  [255] Kontrola sygnału czujników tlenu:"}));
    // A key that is present but empty still gets its row, whereas the case above, without SUPPMON,
    // has none. An unknown monitor status such as 2 is shown as it stands.
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "SUPPMON=", "MONSTATUS=2"}),
              linesOf({"  [255] Monitory pokładowe",
                       "    [14] Zainstalowane: ", "    [34] Wszystkie testy systemowe wykonane: 2",
                       "  [255] Kontrola sygnału czujników tlenu:"}));
}

// Values that read as numbers are written anew with the regional separator, 1500.25 as "1500,25",
// and text such as "abc" passes through unchanged. The O2SCONTINOUS value of a sensor decides
// which of its values give way to a dash.
TEST_F(DocumentViewTest, OxygenSensors) {
    const char* const signal = "  [255] Kontrola sygnału czujników tlenu:";
    // With a count of 0 the sensor lines are ignored, though a location and a state are there.
    EXPECT_EQ(data({"[DATA]", "TYPE=3", "O2SCOUNT=0", "O2SLOCATION1=B1S1", "O2SSTAT1=1"}),
              linesOf({signal, "    [22] Ilość czujników tlenu: 0"}));
    // Sensors 3 and 5 appear although the count reads "1 x", so here it does not limit the sensor
    // numbers. B1S3 is spelled out as bank and sensor, B2 stays as it is, and A1S1 and the empty
    // location give no rows. The overall result is recognised despite the spaces around its 1.
    EXPECT_EQ(data({"[DATA]", "TYPE=3", "O2SCOUNT= 1 x", "O2SLOCATION3=B1S3", "O2SLOCATION5=B2",
                    "O2SLOCATION6=A1S1", "O2SLOCATION7=", "O2SSTAT3=0", "O2SCONTINOUS3=0",
                    "O2SRPMLOW3=1000", "O2STESTSTATUS= 1 "}),
              linesOf({signal, "    [22] Ilość czujników tlenu: 1 x",
                       "      [255] Czujnik tlenu B1S3 (bank 1 czujnik 3)",
                       "        [26] Status testu dla czujnika: test nie wykonany",
                       "        [16] Rodzaj czujnika: dwustanowy (przełączany)",
                       "      [255] Czujnik tlenu B2",
                       "    [28] Wynik testu czujników tlenu: POZYTYWNY"}));
    // A switching sensor: an unknown unit is volts, its maximum is not shown.
    EXPECT_EQ(
        data({"[DATA]", "TYPE=3", "O2SCOUNT=1", "O2SLOCATION1=B1S1", "O2SCONTINOUS1=0",
              "O2SUNITS1=4", "O2SMIN1=0.450000", "O2SMAX1=0,9", "O2SAVG1=abc", "O2SSTATUS1=0"}),
        linesOf({signal, "    [22] Ilość czujników tlenu: 1",
                 "      [255] Czujnik tlenu B1S1 (bank 1 czujnik 1)",
                 "        [16] Rodzaj czujnika: dwustanowy (przełączany)",
                 "        [10] Jednostka: V", "        [26] Wartość minimalna sygnału: 0,45",
                 "        [26] Wartość maksymalna sygnału: -",
                 "        [24] Wartość średnia sygnału: abc",
                 "        [12] Wynik testu: wartość poza przedziałem"}));
    // A continuous sensor out of the speed range: no average, test broken off.
    EXPECT_EQ(data({"[DATA]", "TYPE=3", "O2SCOUNT=1", "O2SLOCATION1=B1S1", "O2SCONTINOUS1=1",
                    "O2SRPMAVG1=1500.25", "O2SRPMSTATUS1=0", "O2SUNITS1=4", "O2SMAX1=1",
                    "O2SAVG1=0,5", "O2SSTATUS1=1"}),
              linesOf({signal, "    [22] Ilość czujników tlenu: 1",
                       "      [255] Czujnik tlenu B1S1 (bank 1 czujnik 1)",
                       "        [16] Rodzaj czujnika: ciągły (szerokopasmowy)",
                       "        [26] Średnia prędkość obrotowa: 1500,25",
                       "        [22] Wynik testu prędkości: wartość poza przedziałem",
                       "        [10] Jednostka: 4", "        [26] Wartość maksymalna sygnału: 1",
                       "        [24] Wartość średnia sygnału: -",
                       "        [12] Wynik testu: test przerwany"}));
}

TEST_F(DocumentViewTest, StoredTroubleCodes) {
    // DTCMILSTATUS=2 suppresses the heading as well as the codes, whatever the count says.
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "DTCMILSTATUS=2", "STOREDCOUNT=3", "STORED1=a"}).mid(1),
              QStringList());
    // A count that is not a number is shown as 0, and STORED1 is then not listed.
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "STOREDCOUNT=x", "STORED1=a"}).mid(1),
              linesOf({"  [22] Usterki zarejestrowane: 0"}));
    // Tabs separate module, code and description. Without a tab, or with one at the very start,
    // the whole text becomes the description. "18\tSonda" has a module and no code; in
    // "18\t\tSonda" the code is empty too and the second tab stays in the description. The count
    // of 6 with five stored lines adds an empty sixth row.
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "DTCMILSTATUS=1", "STOREDCOUNT=6",
                    "STORED1=10\tP0420\tKatalizator", "STORED2=bez pól", "STORED3=\tP0133\topis",
                    "STORED4=18\tSonda", "STORED5=18\t\tSonda"})
                  .mid(1),
              linesOf({"  [22] Usterki zarejestrowane: 6 (moduł - kod usterki: opis)",
                       "    [0] 10 - P0420: Katalizator", "    [0]  - : bez pól",
                       "    [0]  - : \tP0133\topis", "    [0] 18 - : Sonda",
                       "    [0] 18 - : \tSonda", "    [0]  - : "}));
}

// MILSTATUS is the requested state, MANUAL2 the observed one and MANUAL3 the check at ignition;
// the last two get a row when their key is present.
TEST_F(DocumentViewTest, MilChecks) {
    const QStringList group = linesOf({"  [255] Badanie sprawności kontrolki MIL:"});
    // Without a MILSTATUS of 0, 1 or 2 the whole group is missing, even though MANUAL3 has a
    // result. The third entry leaves MILSTATUS out altogether.
    for (const char* absent : {"MILSTATUS=3", "MILSTATUS=x", "MANUAL2=OK"}) {
        EXPECT_EQ(data({"[DATA]", "TYPE=8", "MANUAL3=OK", absent}).mid(1), QStringList()) << absent;
    }
    // NOK for the observed state reads as lit while the requested state is off. There is no
    // TESTMILSTATUS, so the verdict is undetermined rather than absent.
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "MILSTATUS=0", "MANUAL2=NOK", "MANUAL3=EMPTY"}).mid(1),
              group + linesOf({"    [50] Zachowanie kontrolki MIL podczas włączania zapłonu: nie "
                               "przeprowadzono testu",
                               "    [30] Rzeczywisty stan kontrolki MIL: WŁĄCZONA",
                               "    [26] Żądany stan kontrolki MIL: WYŁĄCZONA",
                               "    [12] Wynik testu: NIEOKREŚLONY"}));
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "MILSTATUS=2"}).mid(1),
              group + linesOf({"    [26] Żądany stan kontrolki MIL: NIEDOSTĘPNY"}))
        << "no manual check, no verdict";
    // The manual codes are matched exactly: lower-case "ok" is shown raw, while the other rows are
    // translated as usual.
    EXPECT_EQ(data({"[DATA]", "TYPE=8", "MILSTATUS=1", "MANUAL2=ok", "TESTMILSTATUS=2"}).mid(1),
              group + linesOf({"    [30] Rzeczywisty stan kontrolki MIL: ok",
                               "    [26] Żądany stan kontrolki MIL: WŁĄCZONA",
                               "    [12] Wynik testu: NIEPRZEPROWADZONY"}));
}

// TESTPROBLEMS is a sum of bits and is read only for a status of exactly "0". 64 alone and 192 =
// 128 + 64 have texts of their own on the heading row, but 68 = 64 + 4 lists just the text for 4.
// 63 sets six bits and lists five texts, because 2 has none, as its own case shows. 256 gives no
// heading, and spellings such as "007" or " 4" are shown unread.
TEST_F(DocumentViewTest, Problems) {
    const struct {
        const char* status;
        const char* problems;
        QStringList rows;
    } cases[] = {
        {"TESTSTATUS=1", "TESTPROBLEMS=4", linesOf({"  [12] Wynik testu: POZYTYWNY"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=0", linesOf({"  [12] Wynik testu: NEGATYWNY"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=256", linesOf({"  [12] Wynik testu: NEGATYWNY"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=192",
         linesOf({"  [12] Wynik testu: NEGATYWNY",
                  "  [8] Problemy: Wykonane wszystkie testy systemowe (monitory)"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=64",
         linesOf({"  [12] Wynik testu: NEGATYWNY", "  [8] Problemy: Testu nie przerowadzono"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=68",
         linesOf({"  [12] Wynik testu: NEGATYWNY", "  [8] Problemy:",
                  "    [0] Zarejestrowano kody usterek związane z emisją spalin"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=2",
         linesOf({"  [12] Wynik testu: NEGATYWNY", "  [8] Problemy:"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=63",
         linesOf({"  [12] Wynik testu: NEGATYWNY", "  [8] Problemy:",
                  "    [0] Nie można odczytać wartości ECT (temperatura silnika)",
                  "    [0] Zarejestrowano kody usterek związane z emisją spalin",
                  "    [0] Nie można odczytać informacji o monitorach czujnika tlenu i/lub "
                  "katalizatora",
                  "    [0] Brak informacji o czujnikach tlenu",
                  "    [0] Przerwanie testu przez diagnostę"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=007",
         linesOf({"  [12] Wynik testu: NEGATYWNY", "  [8] Problemy: 007"})},
        {"TESTSTATUS=0", "TESTPROBLEMS= 4",
         linesOf({"  [12] Wynik testu: NEGATYWNY", "  [8] Problemy:  4"})},
        {"TESTSTATUS=0", "TESTPROBLEMS=", linesOf({"  [12] Wynik testu: NEGATYWNY"})},
        {"TESTSTATUS=00", "TESTPROBLEMS=4", linesOf({"  [12] Wynik testu: 00"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data({"[DATA]", "TYPE=8", c.status, c.problems}).mid(1), c.rows) << c.problems;
}

TEST_F(DocumentViewTest, RemarkIsEditableAndCutTo250Characters) {
    // A letter that takes two bytes in UTF-8 shows that the limit counts characters and not bytes.
    const QString remark(300, QChar(0x0142)); // ł
    QStringList lines = linesOf({"[PROPERTIES]", "P_NAME=x", "[DATA]", "TYPE=3"});
    lines.append("USERDESCRIPTION=" + remark);
    // A second remark must not win: the row keeps the text of the first one and its line, 4.
    lines.append("USERDESCRIPTION=druga");
    const std::vector<ViewRow> rows = BuildSectionRows("DATA", documentOf(lines), messages);
    // The single top row is the section caption; the other rows are its children, with the remark
    // at the end.
    const ViewRow& last = rows.at(0).children.back();
    EXPECT_EQ(last.text.size(), 250);
    // The limit covers the label too: "Uwagi diagnosty: " takes 17 characters, which leaves 233 of
    // the 300.
    EXPECT_EQ(last.text, ("Uwagi diagnosty: " + remark).left(250));
    EXPECT_EQ(last.documentLine, 4);
    EXPECT_EQ(last.documentKey, "USERDESCRIPTION");
    // The label has 15 characters, rounded up to 16, and the line is 4, so the tag is 16 + 262144
    // = 262160.
    EXPECT_EQ(last.tag(), 16u + 4u * 65536u);
    EXPECT_EQ(rows.at(0).expand, ViewExpand::All);
}

// Each run shows its short name, unit and module address even when the keys are missing, but
// sample count and minimum appear only if stored. The minimum is shown as the stored text. Without
// 06COUNT the count row stays, empty, and no runs follow.
TEST_F(DocumentViewTest, RecordedRuns) {
    EXPECT_EQ(
        section("DATA", {"[DATA]", "TYPE=6", "06COUNT=2", "06DESCRIPTION1=Obroty",
                         "06SHORTNAME1=RPM", "06DATACOUNT1=0", "06DATAMIN1=3F800000",
                         "06DESCRIPTION2=Temperatura", "06UNIT2=°C"}),
        linesOf({"[255+] Dane", "  [10] Typ danych: Parametry bieżące (zarejestrowany przebieg)",
                 "  [18] Liczba parametrów: 2", "  [2] 1: Obroty", "    [14] Nazwa (skrót): RPM",
                 "    [10] Jednostka: ", "    [12] Adres modułu: ", "    [14] Liczba próbek: 0",
                 "    [18] Wartość minimalna: 3F800000", "  [2] 2: Temperatura",
                 "    [14] Nazwa (skrót): ", "    [10] Jednostka: °C", "    [12] Adres modułu: "}));
    EXPECT_EQ(
        section("DATA", {"[DATA]", "TYPE=6", "06HEADER=Nagłówek"}),
        linesOf({"[255+] Dane", "  [10] Typ danych: Parametry bieżące (zarejestrowany przebieg)",
                 "  [8] Nagłówek: Nagłówek", "  [18] Liczba parametrów: "}));

    // The run row styles its number, and the colon after a single digit.
    QStringList lines = linesOf({"[DATA]", "TYPE=6", "06COUNT=100"});
    // A single arg() call replaces both %1 marks, so line i reads "06DESCRIPTION3=p3" for i = 3.
    for (int i = 1; i <= 100; ++i)
        lines.append(QStringLiteral("06DESCRIPTION%1=p%1").arg(i));
    const std::vector<ViewRow> rows = BuildSectionRows("DATA", documentOf(lines), messages);
    const auto& runs = rows.at(0).children;
    // The type row and the count row come before the hundred runs, so run n is at index n + 1: run
    // 3 at 4, run 12 at 13, run 100 at 101.
    ASSERT_EQ(runs.size(), 102u);
    EXPECT_EQ(runs.at(4).text, "3: p3");
    EXPECT_EQ(runs.at(4).styledLength, 2);
    EXPECT_EQ(runs.at(13).text, "12: p12");
    EXPECT_EQ(runs.at(13).styledLength, 2);
    EXPECT_EQ(runs.at(101).text, "100: p100");
    // Three digits are rounded up to 4, so the colon is styled here as it is after a single digit.
    EXPECT_EQ(runs.at(101).styledLength, 4);
}

TEST_F(DocumentViewTest, CountsCannotMakeTheViewEndless) {
    const QStringList rows = section("DATA", {"[DATA]", "TYPE=6", "06COUNT=2000000000"});
    // Three rows are fixed: caption, type and count. The section has two lines below its header,
    // which allows two runs of four rows each: title, short name, unit and module address.
    EXPECT_EQ(rows.size(), 3 + 2 * 4) << "at most one run per line of the section";
    // The heading repeats the stored count in full; the bound applies to the code rows below it,
    // at most four after the signal caption and the heading.
    const QStringList codes = data({"[DATA]", "TYPE=8", "STOREDCOUNT=2147483647", "STORED1=a"});
    EXPECT_EQ(codes.value(1),
              "  [22] Usterki zarejestrowane: 2147483647 (moduł - kod usterki: opis)");
    EXPECT_LE(codes.size(), 2 + 4);
}

// A row's line stays right for a document of any length: the full number
// travels beside the tag, and an editor can check it still holds its key.
TEST_F(DocumentViewTest, EditableRowsOfALargeDocumentAddressTheirOwnLine) {
    MeasurementDocument doc;
    doc.add("[DATA]");
    // These lines push PROPERTIES far down: its section line is 70001, P_NAME is 70002 and P_VIN
    // is 70003.
    for (int i = 0; i < 70000; ++i)
        doc.add(QStringLiteral("06DATA%1=0000").arg(i));
    doc.add("[PROPERTIES]");
    doc.add("P_NAME=x");
    doc.add("P_VIN=ABC");
    const int vinLine = doc.count() - 1;
    // Guards the premise: at a lower line the number could not wrap in 16 bits and the tag check
    // below would prove little.
    ASSERT_GT(vinLine, 65536);

    const std::vector<ViewRow> rows = BuildSectionRows("PROPERTIES", doc, messages);
    const ViewRow& vin = rows.at(0).children.at(1);
    EXPECT_EQ(vin.documentLine, vinLine);
    EXPECT_EQ(vin.tag(), 16u) << "no wrapped line number in the tag";

    QTreeWidget view;
    DataView::append(&view, rows);
    QTreeWidgetItem* item = view.topLevelItem(0)->child(1);
    EXPECT_EQ(DataView::tagOf(item), 16u);
    // The tag has no line in it, so the number can only come from what append stored beside the
    // tag.
    EXPECT_EQ(DataView::editableLine(item, doc), vinLine);
    EXPECT_EQ(DataView::editableLine(view.topLevelItem(0)->child(0), doc), -1)
        << "P_NAME is not editable";
    EXPECT_EQ(DataView::editableLine(view.topLevelItem(0), doc), -1);
    // The insertion moves P_VIN to 70004 and leaves P_NAME on 70003. The stored key no longer
    // matches that line, so -1 is returned instead of a line whose change would overwrite P_NAME.
    doc.insert(1, "NOWY=1");
    EXPECT_EQ(DataView::editableLine(item, doc), -1) << "the line moved: the row no longer fits";
}

// The expected text is read back from the widget, not from the rows, so it also covers what append
// does with nesting, tags and expansion. The sections again appear in view order, with OWNER
// before DATA although the document has them the other way round.
TEST_F(DocumentViewTest, FillerPutsRowsTagsAndExpansionIntoTheTree) {
    QStringList lines = linesOf({"[PROPERTIES]", "P_VIN=ABC", "[DATA]", "TYPE=6", "06COUNT=1",
                                 "06DESCRIPTION1=Obroty", "[OWNER]", "O_SEAL=A\\nB"});
    const std::vector<ViewRow> rows =
        DocumentViewRows(documentOf(lines), ViewNodeKind::Document, messages);
    QTreeWidget view;
    DataView::append(&view, rows);
    EXPECT_EQ(DumpTree(&view),
              linesOf({"[255v] Właściwości", "  [16@1] Nr nadwozia VIN: ABC", "[255] Właściciel",
                       "  [0] A", "  [0] B", "[255v] Dane",
                       "  [10] Typ danych: Parametry bieżące (zarejestrowany przebieg)",
                       "  [18] Liczba parametrów: 1", "  [2] 1: Obroty", "    [14] Nazwa (skrót): ",
                       "    [10] Jednostka: ", "    [12] Adres modułu: "}));
    // The key is stored in column 0 under its own role, apart from the visible text, so an editor
    // need not derive it from the translated label.
    EXPECT_EQ(view.topLevelItem(0)->child(0)->data(0, DataView::DocumentKeyRole).toString(),
              "P_VIN");
}

} // namespace

namespace {

// A long section with a count to match is shown in one pass, not one pass
// per row (a million look-ups over a million lines would never end).
TEST_F(DocumentViewTest, ALongSectionIsShownInLinearTime) {
    // The codes are added from the highest number down to 1, so a fresh search for each number
    // would have to cross much of the section. The rows must still come out by number, from 1
    // upwards.
    MeasurementDocument doc;
    doc.add("[DATA]");
    doc.add("TYPE=8");
    const int count = 100000;
    doc.add(QStringLiteral("STOREDCOUNT=%1").arg(count));
    for (int i = count; i >= 1; --i)
        doc.add(QStringLiteral("stored%1=M\tP%1\topis").arg(i));
    // A later duplicate, this time with the key in capitals; the earlier "stored1" has to win, so
    // an exact match in case gets no preference.
    doc.add("STORED1=nie ta");
    const std::vector<ViewRow> rows = BuildSectionRows("DATA", doc, messages);
    const auto& data = rows.at(0).children;
    // The heading is searched for by its text, so the test does not depend on how many rows stand
    // before it.
    const auto codes = std::find_if(data.begin(), data.end(), [](const ViewRow& r) {
        return r.text.startsWith(QString::fromUtf8("Usterki zarejestrowane"));
    });
    ASSERT_NE(codes, data.end());
    // The section has 100003 lines below its header, so the bound of one row per line does not cut
    // this list.
    ASSERT_EQ(codes->children.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(codes->children.front().text, "M - P1: opis")
        << "the first line of a key, in any case";
    EXPECT_EQ(codes->children.back().text, QStringLiteral("M - P%1: opis").arg(count));
}

} // namespace
