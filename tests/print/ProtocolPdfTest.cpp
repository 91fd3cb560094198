// The whole protocol of every fixture printed into a PDF file and read
// back by pdftotext: every label, value and verdict of every block, in the
// order of the blocks, on the page it belongs to.

#include "PrintTestSupport.h"

#include "core/Myutils.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tprintpreview.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The protocol of a document printed on a 600 dpi A4 PDF printer; the
// text of each page, its runs of blanks and line ends made one blank.
struct PrintedPdf {
    // The engine's own count and the number of sheets found in the file are kept apart, so that a
    // test can tell when the two disagree.
    int counted = 0;
    // Stays at -1 until the finished file has been read.
    int pages = -1;
    QStringList texts;

    // Prints and reads back in one go. The service, engine and printer end with the constructor
    // and only numbers and strings remain, so the document may be a temporary that lives no longer
    // than the call.
    PrintedPdf(const MeasurementDocument& doc, const QString& path) {
        PrinterService service;
        service.usePdfFile(path, 600, QPageSize::A4);
        TPrintPreview engine(service, nullptr, false);
        ProtocolPrinter printer(DefaultMessages());
        printer.attachTo(engine);
        printer.setDocument(&doc);
        // Counting comes first because its result is the last page of the range printed next.
        counted = engine.CountPages();
        // With false the pages go to the device, here the PDF file, which is read from the next
        // line on.
        engine.Print(false, 1, counted);
        pages = PdfPageCount(path);
        // Pages count from 1 and the list from 0, so page p is texts[p - 1]. If no page count
        // could be read, the list stays empty.
        for (int p = 1; p <= pages; ++p)
            texts << PdfPageText(path, p).simplified();
    }
};

// Opens the text of each page, which the test of the long code lists checks with startsWith.
const QString kHeader = QStringLiteral("PROTOKÓŁ BADANIA KONTROLNEGO");
// Only the beginning of the legend, enough to recognise it; it is expected on page 1 alone.
const QString kMonitorLegend = QStringLiteral("Opis monitorów diagnostycznych: MIS - wypadania "
                                              "zapłonów; FUEL - układu paliwowego;");
// Explains the # that follows a label in the expected texts: the value was entered by hand.
const QString kMark = QStringLiteral("# - dane wprowadzone ręcznie");

// The footer of page p of n, as the page shows it last.
QStringList footer(int p, int n) {
    // The entries stand in reading order for InOrder. footer(2, 3) is the mark and "strona 2/3";
    // footer(3, 3) is the mark and "strona 3/3 koniec wydruku".
    QStringList out{kMark, QStringLiteral("strona %1/%2").arg(p).arg(n) +
                               (p == n ? QStringLiteral(" koniec wydruku") : QString())};
    // The legend is read after the page number, although it belongs to the first page only. For a
    // protocol of one page, footer(1, 1) therefore has three entries, and the ending stands in the
    // second.
    if (p == 1)
        out << kMonitorLegend;
    return out;
}

// What one fixture is expected to print. The number of entries in pages is also the expected
// number of sheets, so a protocol that grows by a page needs a new entry here.
struct Fixture {
    const char* name;
    // One text may span several cells or lines of the page, because the printed text has single
    // blanks in place of line ends and gaps.
    std::vector<QStringList> pages; // the texts of each page, in order, without the footer
    // Checked on each page; here stand the blocks and rows that have to be left out when the
    // document has no data for them.
    QStringList absent;             // texts no page shows
};

// A # after a label is part of the expectation, and "........" stands for a dotted line of eight
// or more dots. The absent texts can be fragments that pin down a detail. In "oxygen" the text
// "Wynik testu lampki MIL Wynik" must be missing, so the lamp check has its heading but no verdict
// beside it. There too "B3S2 [" must be missing: six sensor places are listed, but the sensor
// count is 5 and the sixth gets no row.
const Fixture kFixtures[] = {
    {"empty",
     {{kHeader, "DANE IDENTYFIKACYJNE POJAZDU:", "Nr rejestracyjny pojazdu:# Typ i model pojazdu:#",
       "Przebieg:# Nr silnika:#",
       "Nazwa producenta pojazdu:# Nr nadwozia VIN: BADANIE FUNKCJONALNE OBD:",
       "Kontrola sygnału czujników tlenu: Wynik testu czujników tlenu NEGATYWNY",
       "Pamięć usterek: Zarejestrowano kody usterek związane z emisją spalin: NIE",
       "Liczba usterek zarejestrowanych: 0", "--- BRAK ZAREJESTROWANYCH BŁĘDÓW W PAMIĘCI ---",
       "Dodatkowe objaśnienia lub uwagi diagnosty:", "WYNIK KOŃCOWY BADANIA:",
       "Imię, nazwisko i kod diagnosty: Pieczęć i podpis diagnosty:", "........ ........",
       "Przyrząd użyty do badania: TARNELL"}},
     {"Data:", "Monitory pokładowe", "Wynik testu lampki MIL", "Dane fabr.", "Certyfikat"}},
    {"pass",
     {{kHeader,
       "Stacja Kontroli Pojazdów „Żuraw” Data: 2024-03-18",
       "ul. Świętokrzyska 12, 00-950 Łódź Godzina: 09:15:42",
       "DANE IDENTYFIKACYJNE POJAZDU:",
       "Nr rejestracyjny pojazdu:# EL 52ŁK Typ i model pojazdu:# Żuraw 1.4 16V",
       "Przebieg:# 98765 Nr silnika:# BXW 654321",
       "Nazwa producenta pojazdu:# Źrebięta Łódź Nr nadwozia VIN:# KWZZZ5JZ8B7654321",
       "BADANIE FUNKCJONALNE OBD:",
       "Standard komunikacji OBDII: ISO 15765-4 CAN",
       "Adresy modułów sterownika: 7E8, 7E9",
       "Status/norma OBDII: EOBD",
       "Ilość czujników tlenu: 2 Lokalizacja czujników: B1S1 : B1S2",
       "Monitory pokładowe: Wszystkie testy systemowe wykonane: TAK",
       "MIS FUEL CC CAT HCAT EVAP AIR AC O2S HO2S EGR",
       "Zakończone Tak Tak Tak Tak - Tak - Tak - Tak Tak",
       "Kontrola sygnału czujników tlenu: Wynik testu czujników tlenu POZYTYWNY",
       "Dane fabr.(nominalne) Parametry zmierzone Wynik testu",
       "Temperatura silnika [°C] min.: 80 91 wartość w przedziale",
       "Prędkość obrotowa [1/min] min.: 2400 max.: 2800 2610 wartość w przedziale",
       "Sygnał czujnika B1S1 [lambda] SP min.: 0,98 max.: 1,02 1 wartość w przedziale",
       "Prędkość obrotowa [1/min] min.: 2400 max.: 2800 2595 wartość w przedziale",
       "Sygnał czujnika B1S2 [V] DS min.: 0,1 max.: - 0,45 wartość w przedziale",
       "Rodzaj czujnika: DS - dwustanowy (przełączany), SP - ciągły (szerokopasmowy)",
       "Pamięć usterek: Zarejestrowano kody usterek związane z emisją spalin: NIE",
       "Liczba usterek zarejestrowanych: 0",
       "--- BRAK ZAREJESTROWANYCH BŁĘDÓW W PAMIĘCI ---",
       "Wynik testu lampki MIL Wynik testu ZALICZONY",
       "Zachowanie kontrolki MIL podczas włączania zapłonu# PRAWIDŁOWE",
       "Rzeczywisty stan kontrolki MIL# WYŁĄCZONA",
       "Żądany stan kontrolki MIL WYŁĄCZONA",
       "Dodatkowe objaśnienia lub uwagi diagnosty:",
       "Pojazd sprawny; kontrolka MIL gaśnie po uruchomieniu silnika.",
       "Zalecana wymiana świec zapłonowych przy następnym przeglądzie.",
       "WYNIK KOŃCOWY BADANIA: POZYTYWNY",
       "Imię, nazwisko i kod diagnosty: Pieczęć i podpis diagnosty:",
       "Łukasz Wójcik-Żak D-0042 ........",
       "Przyrząd użyty do badania:",
       "TARNELL, ZQD 640 skaner diagnostyczny, Wersja urządzenia: 2.1 (Wersja oprogramowania: "
       "3.9.20)",
       "Certyfikat zgodności ITS: ITS/ŁÓDŹ/2021/0042"}},
     {"Adres modułu", "7E0", "nie przeprowadzono testu sygnału", "NIEOKREŚLONY"}},
    {"faults",
     {{kHeader,
       "SKP Gdańsk-Oliwa Data: 2024-03-19",
       "Godzina: 14:03:11",
       "DANE IDENTYFIKACYJNE POJAZDU:",
       "Nr rejestracyjny pojazdu:# GD 0042Ż Typ i model pojazdu:# Śnieżka 2.0",
       "Przebieg:# 301234 Nr silnika:# ŁK-77",
       "Nazwa producenta pojazdu:# Ósemka Nr nadwozia VIN: SUZZZ1234567890AB",
       "BADANIE FUNKCJONALNE OBD:",
       "Standard komunikacji OBDII: SAE J1850 PWM",
       "Adresy modułów sterownika: 10, , 18",
       "Status/norma OBDII: OBD II (CARB)",
       "Ilość czujników tlenu: 2 Lokalizacja czujników: B1S1 : B2S1",
       "Monitory pokładowe: Wszystkie testy systemowe wykonane: NIE",
       "MIS FUEL CC CAT HCAT EVAP AIR AC O2S HO2S EGR",
       "Zakończone Tak Nie Tak Nie - - - - - - -",
       "Kontrola sygnału czujników tlenu: Wynik testu czujników tlenu NEGATYWNY",
       "--- nie przeprowadzono testu sygnału(-ów) czujnika(-ów) tlenu ---",
       "1. Nie można odczytać wartości ECT (temperatura silnika)",
       "2. Zarejestrowano kody usterek związane z emisją spalin",
       "3. Nie można odczytać informacji o monitorach czujnika tlenu i/lub katalizatora",
       "Pamięć usterek: Zarejestrowano kody usterek związane z emisją spalin: TAK",
       "Liczba usterek zarejestrowanych: 3",
       "7Eh P0300 Wykryto losowe lub wielokrotne wypadanie zapłonów w wielu cylindrach; sprawdź "
       "świece",
       "zapłonowe, przewody wysokiego napięcia, cewki zapłonowe, wtryskiwacze paliwa oraz "
       "ciśnienie sprężania w każdym cylindrze",
       "P0171 Układ paliwowy zbyt ubogi (rząd 1)",
       "Czujnik położenia przepustnicy – błąd obwodu",
       "Wynik testu lampki MIL Wynik testu NIEOKREŚLONY",
       "Zachowanie kontrolki MIL podczas włączania zapłonu# ........",
       "Rzeczywisty stan kontrolki MIL# WŁĄCZONA",
       "Żądany stan kontrolki MIL WŁĄCZONA",
       "Dodatkowe objaśnienia lub uwagi diagnosty:",
       "Zarejestrowano kody usterek związanych z emisją spalin.",
       "Wyniki zrealizowanego testu czujników tlenu mogą nie być wiążące!",
       "WYNIK KOŃCOWY BADANIA: NEGATYWNY",
       "Imię, nazwisko i kod diagnosty: Pieczęć i podpis diagnosty:",
       "........ ........",
       "Przyrząd użyty do badania:",
       "TARNELL, ZQD 640, Wersja oprogramowania: 3.9.21"}},
     {"Dane fabr.", "Temperatura silnika", "BRAK ZAREJESTROWANYCH", "Certyfikat",
      "Wersja urządzenia"}},
    {"oxygen",
     {{kHeader,
       "Okręgowa Stacja Kontroli Pojazdów Data: 2024-03-20",
       "ul. Żelazna 3, 90-001 Łódź Godzina: 11:20:05",
       "DANE IDENTYFIKACYJNE POJAZDU:",
       "Nr rejestracyjny pojazdu:# EL 123ĄŚ Typ i model pojazdu:# Łania 1.6",
       "Przebieg:# 45678 Nr silnika:# GŹ 1600",
       "Nazwa producenta pojazdu:# Kołowóz Nr nadwozia VIN: KWZZZ5JZ8B1111111",
       "BADANIE FUNKCJONALNE OBD:",
       "Standard komunikacji OBDII: ISO 14230-4 KWP",
       "Adres modułu sterownika: 11",
       "Status/norma OBDII: EOBD",
       "Ilość czujników tlenu: 5 Lokalizacja czujników: B1S1 : B1S2 : B2S1 : B2S2 : B3S1 : B3S2",
       "Kontrola sygnału czujników tlenu: Wynik testu czujników tlenu NEGATYWNY",
       "Dane fabr.(nominalne) Parametry zmierzone Wynik testu",
       "Temperatura silnika [°C] min.: 80 86 wartość w przedziale",
       "Prędkość obrotowa [1/min] min.: 2450 max.: 2610 2530,4 wartość w przedziale",
       "Sygnał czujnika B1S1 [lambda] SP min.: 0,98 max.: 1,02 0,995 wartość w przedziale",
       "Prędkość obrotowa [1/min] min.: 2400 max.: 2800 3120 wartość poza przedziałem",
       "Sygnał czujnika B1S2 [V] DS min.: 0,1 max.: - - test przerwany",
       "Sygnał czujnika B2S1 [V] DS test nie wykonany",
       "Prędkość obrotowa [1/min] min.: 2400 max.: 2800 2550 wartość w przedziale",
       "Sygnał czujnika B2S2 [mA] DS test przerwany",
       "Sygnał czujnika B3S1 [V] DS test nie wykonany",
       "Rodzaj czujnika: DS - dwustanowy (przełączany), SP - ciągły (szerokopasmowy)",
       "Pamięć usterek:",
       "--- NIE ODCZYTANO KODÓW USTEREK ---",
       "Wynik testu lampki MIL",
       "Żądany stan kontrolki MIL WŁĄCZONA",
       "Dodatkowe objaśnienia lub uwagi diagnosty:",
       "Test czujników przeprowadzony przy 2500 obr/min; czujnik B1S2 – obroty poza zakresem.",
       "WYNIK KOŃCOWY BADANIA:",
       "Imię, nazwisko i kod diagnosty: Pieczęć i podpis diagnosty:",
       "Anna Żółkiewska ........",
       "Przyrząd użyty do badania:",
       "TARNELL, ZQD 640"}},
     {"Monitory pokładowe", "Liczba usterek", "Zachowanie kontrolki",
      "Wynik testu lampki MIL Wynik", "B3S2 [", "Zarejestrowano kody usterek związanych",
      "Certyfikat"}},
};

} // namespace

// Each fixture is printed into a file of its own and compared page by page: first the number of
// pages, then the texts in their order, then those that must not appear.
TEST(ProtocolPdf, EveryBlockOfEveryFixturePrintsInOrderOnItsPage) {
    // The table holds values such as "0,98" and "2530,4", so the decimal comma must not depend on
    // the machine's settings.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    QTemporaryDir dir;
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const PrintedPdf pdf(LoadFixture(QString::fromLatin1(f.name) + ".zqd"),
                             dir.filePath(QString::fromLatin1(f.name) + ".pdf"));
        const int n = int(f.pages.size());
        // These two stop the test instead of only reporting, because the loop below uses n to
        // index both the printed and the expected pages.
        ASSERT_EQ(pdf.counted, n);
        ASSERT_EQ(pdf.pages, n) << "as many sheets as counted";
        for (int p = 1; p <= n; ++p) {
            SCOPED_TRACE(p);
            // The dotted lines of any length read "........".
            QString text = pdf.texts[p - 1];
            // The length of a dotted line depends on the space it fills. Nine or more dots shrink
            // to eight, so 37 dots read as "........", while exactly eight and shorter runs such
            // as "..." stay as they are.
            text.replace(QRegularExpression(QStringLiteral("\\.{9,}")), QStringLiteral("........"));
            // The footer is appended to the page's own texts, so that one ordered search also
            // proves it comes after the last block.
            EXPECT_TRUE(InOrder(text, f.pages[size_t(p - 1)] + footer(p, n)));
            // The ordered list names what has to be there; a block printed by mistake is caught
            // here.
            for (const QString& absent : f.absent)
                EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
        }
    }
}

// Checks the frame of each page and the fixed parts of pages 1 and 2, then follows the stored
// codes through the pages with a position that only moves forward, and last looks for the blocks
// that come after the codes.
TEST(ProtocolPdf, ManyStoredCodesRunOverThePagesEachCodeOnceAndInOrder) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    QTemporaryDir dir;
    struct Case {
        const char* name;
        // Counts all pages of the protocol, the first one without codes included.
        int pages;
    };
    // 60 codes: the fault memory moves whole to page 2, the lamp check to
    // page 3. 400 codes: a block taller than a page, shown from page 2 on
    // over as many pages as it needs, the rest of the protocol after it.
    for (const Case& k : {Case{"codes60", 3}, Case{"codes400", 8}}) {
        SCOPED_TRACE(k.name);
        const MeasurementDocument doc = LoadFixture(QString::fromLatin1(k.name) + ".zqd");
        const PrintedPdf pdf(doc, dir.filePath(QString::fromLatin1(k.name) + ".pdf"));
        // The checks below read texts[0], texts[1] and texts[p - 1], so a wrong number of pages
        // has to end the test here.
        ASSERT_EQ(pdf.counted, k.pages);
        ASSERT_EQ(pdf.pages, k.pages);
        const QStringList& texts = pdf.texts;
        for (int p = 1; p <= k.pages; ++p) {
            EXPECT_TRUE(texts[p - 1].startsWith(kHeader)) << p;
            EXPECT_TRUE(InOrder(texts[p - 1], footer(p, k.pages))) << p;
        }

        // Page 1 holds what comes before the fault memory. Its last text here, about stored codes,
        // is one of the reasons given under the oxygen sensor check, as in the "faults" fixture,
        // and not the heading of the fault memory.
        EXPECT_TRUE(
            InOrder(texts[0], {"Stacja Kontroli Pojazdów nr 7 Data: 2024-03-21",
                               "DANE IDENTYFIKACYJNE", "Nr rejestracyjny pojazdu:# KR 9W8Ę7",
                               "BADANIE FUNKCJONALNE OBD:", "Adres modułu sterownika: 7E8",
                               "Zakończone Tak Tak Nie Tak Tak Tak Tak Tak Tak Tak Nie",
                               "Wynik testu czujników tlenu NEGATYWNY",
                               "Zarejestrowano kody usterek związane z emisją spalin"}));
        EXPECT_FALSE(texts[0].contains("Pamięć usterek:")) << "the fault memory opens page 2";
        // The count is taken from the document, so the same lines serve both fixtures.
        EXPECT_TRUE(InOrder(
            texts[1],
            {kHeader,
             "Pamięć usterek: Zarejestrowano kody usterek związane z "
             "emisją spalin: TAK",
             QStringLiteral("Liczba usterek zarejestrowanych: %1").arg(doc.value("STOREDCOUNT"))}));

        // Every code: module, code and the first word of its description,
        // once, in order, on the pages of the fault memory.
        ProtocolPrinter printer(DefaultMessages());
        // This printer is attached to no engine and draws nothing; it only takes the codes out of
        // the document. The test thus looks at how the codes spread over the pages and relies on
        // ProtocolPrinter for splitting them.
        printer.setDocument(&doc);
        const QStringList codes = printer.StoredCodes(doc.value("STOREDCOUNT").toInt());
        // Keeps the loop below from passing on a list that is too short or empty.
        ASSERT_EQ(codes.size(), doc.value("STOREDCOUNT").toInt());
        // The codes begin on page 2, as the checks above have shown. Together with from, the place
        // after the last row found, this marks how far the search has come.
        int page = 2;
        qsizetype from = 0;
        // One entry more than there are pages, so that the page number is the index; entries 0 and
        // 1 stay at zero.
        QList<int> perPage(k.pages + 1, 0);
        for (const QString& line : codes) {
            const ProtocolPrinter::CodeLine c = ProtocolPrinter::SplitCodeLine(line);
            // Module, code and first word with single blanks, as in "7Eh P0300 Wykryto". The rest
            // of a description may wrap within its column, so it is not compared as one run of
            // text.
            const QString row = c.module + ' ' + c.code + ' ' + c.description.section(' ', 0, 0);
            qsizetype at = texts[page - 1].indexOf(row, from);
            // A row not found after the previous one may only stand on the next page, searched
            // from its start. The step is made once per code, so a code out of order, or one that
            // skips a page, fails the assertion below.
            if (at < 0 && page < k.pages) {
                ++page;
                from = 0;
                at = texts[page - 1].indexOf(row);
            }
            ASSERT_GE(at, 0) << row.toStdString() << " on page " << page << " or the one before";
            // The next search starts behind this row, which makes the order count and keeps two
            // equal rows from matching the same place.
            from = at + row.size();
            ++perPage[page];
            // The search above finds a code once but would not notice a repeat, such as a row at
            // the foot of one page shown again on top of the next. Hence the count over all pages;
            // the blank keeps the code from matching the start of a longer one.
            int seen = 0;
            for (const QString& t : texts)
                seen += int(t.count(c.code + ' '));
            EXPECT_EQ(seen, 1) << c.code.toStdString();
        }
        // With 3 pages the codes end on page 3 - 1 = 2, as the lamp check has moved to page 3.
        // With 8 pages they end on page 8 itself, which they share with the rest of the protocol.
        EXPECT_EQ(page, k.pages - (k.pages == 3 ? 1 : 0)) << "the last code's page";
        // Starts at 2, because no code is counted for page 1.
        for (int p = 2; p <= page; ++p)
            EXPECT_GT(perPage[p], 0) << "page " << p << " holds codes";

        // The rest of the protocol after the last code, on the last page.
        const QString& last = texts.last();
        // With 3 pages the last one holds no codes and is searched from its start. With 8 the text
        // is cut at the last code, the second field of its tab-separated line, so the blocks are
        // only found when they stand after it.
        EXPECT_TRUE(
            InOrder(last.mid(k.pages == 3 ? 0 : last.indexOf(codes.last().section('\t', 1, 1))),
                    {"Wynik testu lampki MIL Wynik testu POZYTYWNY",
                     "Rzeczywisty stan kontrolki MIL# WŁĄCZONA",
                     "Zarejestrowano kody usterek związanych z emisją spalin.",
                     "Pamięć usterek pełna; pojazd skierowany do naprawy.",
                     "WYNIK KOŃCOWY BADANIA: NEGATYWNY", "Józef Gęślarz D-0099",
                     "Certyfikat zgodności ITS: ITS/WAW/2020/0007"}));
    }
}
