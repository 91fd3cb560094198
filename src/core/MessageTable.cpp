// The table of the program's messages: built-in Polish texts, translated key by key.
#include "core/MessageTable.h"

#include "core/Errorfromsystem.h"
#include "core/LineBreaks.h"
#include "core/Tlanguage.h"
#include "platform/TStringList.h"

namespace {

// Builds the list of key=text lines that the program's messages come from, and reads texts back
// out of it. FillDefaultMessages copies the built-in rows and the scanner error keys into a list;
// TranslateMessages then replaces the texts in that same list, so it has to run second. In the
// list a line break stays written as backslash and n. MsgShown and DefaultMessageText make it a
// real one, while Msg and MessageText return the stored form. DefaultMessageText keeps a separate
// list that no translation reaches.
struct DefaultText {
    // Read as Latin-1 and joined to the text with "=", so a key must be plain ASCII without an
    // equals sign of its own. The text after it may contain one, as that of DAMAGED_NOEQUALS does.
    const char* key;
    // A UTF-16 literal, read up to its terminating zero. An empty text is still a full row:
    // SEKCJA6A1 puts its key into the table, and only keys found there are offered for
    // translation.
    const char16_t* text;
};

// Every key of the message table in table order, with its built-in Polish
// text. Line breaks inside texts are kept as the two characters \ and n.
const DefaultText kDefaults[] = {
    {"LOADERISLOADED", u"Ładowanie LOADER-a zakończone.\\nAby zmiany odniosły skutek należy "
                       u"rozłączyć transmisję i zrestartować urządzenie ZQD 640."},
    {"WYBORUSB", u"Wybór urządzenia ZQD640"},
    {"NOUSBINFO", u"Brak urządzeń ZQD640 podłączonych do magistrali USB."},
    {"LABEL_OK", u"&OK"},
    {"LABEL_CANCEL", u"&Anuluj"},
    {"ZQD640_REQ_LANG", u"00"},
    {"ZQD_RESSTART_V01",
     u"Niezgodność wersji.\\nProszę zaaktualizować program ZQD640PC!\\nCzy kontynuować ?"},
    {"ZQD_RESSTART_V02",
     u"Niezgodność wersji.\\nProszę zaaktualizować program skanera ZQD640!\\nCzy kontynuować ?"},
    {"ZQD_NOREPLY", u"Układ nie odpowiedział na wysłane zapytanie."},
    {"ZQD_SAVEDATA", u"Czy zapamiętać już odebrane dane ?"},
    // (the scanner-error lines "ERR80".."ERRFF" without "ERR85" follow here)
    {"ERRXX", u"Błąd nieznany.\\nSprawdź czy nie ma nowszej wersji programu"},
    {"DISCONNECT", u"Czy rozłączyć transmisję ?"},
    {"REQSTART", u"Nawiązywanie połączenia i podtrzymywanie transmisji."},
    {"REQTREE", u"Odczyt drzewa katalogów i plików."},
    {"REQFILE", u"Odczyt zawartości pliku."},
    {"REQIDN", u"Odczyt danych identyfikacyjnych."},
    {"REQEND", u"Zakończenie transmisji."},
    {"REQSTAT", u"Odczyt statusu urządzenia."},
    {"REQFUN", u"Wykonywanie funkcji sterującej."},
    {"REQACT", u"Wymiana danych po łączu szeregowym w trybie serwisowym."},
    {"REQACT0", u"Programowanie pamięci FLASH."},
    {"REQACT1", u"Sprawdzenie wersji oprogramowania."},
    {"REQACT2", u"Format pamięci FLASH."},
    {"REQACT3", u"Proszę czekać..."},
    {"REQACT4", u"Czas zakończenia"},
    {"REQ_ELSE", u"Wymiana danych po łączu szeregowym."},
    {"BYTESCNT", u"Liczba odebranych bajtów"},
    {"USEDMEM", u"Zużycie pamięci"},
    {"OPTYMIZEMEM", u"Zaleca się uporządkowanie pamięci"},
    {"DEBUG_INFO1", u"Program został uruchomiony z opcją 'DEBUG'."},
    {"DEBUG_INFO2", u"W trakcie działania procesu wymiany danych z przyrządem ZQD 640"},
    {"DEBUG_INFO3", u"w katalogu:"},
    {"DEBUG_INFO4", u"będą tworzone pliki tekstowe raportujące przebieg tego procesu."},
    {"REQFUN01", u"Kasowanie pliku jest operacją nieodwracalną !"},
    {"REQFUN02", u"Kasowanie pamięci jest operacją nieodwracalną !"},
    {"REQFUN03", u"Porządkowanie pamięci jest operacją nieodwracalną !"},
    {"REQFUN04A", u"Nowa nazwa"},
    {"REQFUN04B", u"Nowa nazwa katalogu"},
    {"REQFUN04C", u"Nowa nazwa pliku"},
    {"REQFUN05A", u"Nowy katalog"},
    {"REQFUN05B", u"Nazwa"},
    {"REQFUNCONT", u"Czy kontynuować proces ?"},
    {"RESFUNFLG00", u"Nie udało się wykonać funkcji sterującej"},
    {"CONNECT_INFO1", u"Czy rozłączyć transmisję ?."},
    {"LOG_INFO1", u"Było zapytanie o liczbę elementów w katalogu"},
    {"LOG_INFO2", u"Oczekiwana liczba elementów w katalogu:"},
    {"LOG_INFO3", u"Dane informacyjne pliku lub katalogu"},
    {"LOG_INFO4", u"Otrzymałem dane identyfikacyjne urządzenia"},
    {"LOG_INFO5", u"Otrzymałem dane identyfikacyjne właściciela"},
    {"LOG_INFO6", u"Otrzymałem dane identyfikacyjne pliku"},
    {"TIME", u"Czas"},
    {"VALUE", u"Wartość"},
    {"BANK", u"bank"},
    {"SENSOR", u"czujnik"},
    {"FILEFILTER", u"Pomiary dokonane przyrządem ZQD640"},
    {"FILEFILTERTXT", u"Pliki tekstowe"},
    {"FILEFILTERRTF", u"Tekst sformatowany - RTF"},
    {"EXPORTTXTINFO", u"Ten rodzaj danych nie może być eksportowany do pliku tekstowego"},
    {"NONAME", u"BezNazwy"},
    {"INFORMATION", u"Informacja"},
    {"QUESTION", u"Pytanie"},
    {"WARNING", u"Ostrzeżenie"},
    {"ERROR", u"Błąd"},
    {"CLOSE_INFO1", u"Plik wymaga zapisania na dysku"},
    {"CLOSE_INFO2", u"Czy na pewno go zamknąć bez zapisywania danych ?"},
    {"CLOSE_INFO3", u"Część plików wymaga zapisania na dysku"},
    {"CLOSE_INFO4", u"Czy na pewno wyjść z programu bez zapisywania danych ?"},
    {"PRINT_INFO1", u"Brak danych do wydrukowania."},
    {"PRINT_INFO2", u"Brak zainstalowanych drukarek w systemie."},
    {"PRINT_INFO3", u"Drukowanie jest niemożliwe."},
    {"NAGLOWEK1", u"PROTOKÓŁ BADANIA KONTROLNEGO"},
    {"STOPKA1", u"strona"},
    {"STOPKA2", u"koniec wydruku"},
    {"STOPKA3",
     u"Opis monitorów diagnostycznych: MIS - wypadania zapłonów; FUEL - układu paliwowego; CC - "
     u"elementów systemowych; CAT - katalizatora; HCAT - grzanego katalizatora; EVAP - układu "
     u"odprowadzania par paliwa; AIR - układu powietrza wtórnego; AC - układu klimatyzacji; O2S - "
     u"czujników tlenu; HO2S - grzanych czujników tlenu; EGR - układu recyrkulacji spalin"},
    {"SEKCJA2", u"DANE IDENTYFIKACYJNE POJAZDU:"},
    {"SEKCJA3", u"BADANIE FUNKCJONALNE OBD:"},
    // SEKCJA4 and the protocol keys without a text below are printed by no
    // block; the table keeps them for the language files that carry them.
    {"SEKCJA4", u"('1' - zainstalowane/zakończone, '0' - nie zainstalowane/nie zakończone)"},
    {"SEKCJA5A", u"Kontrola sygnału czujników tlenu:"},
    {"SEKCJA5B", u"min.:"},
    {"SEKCJA5C", u"max.:"},
    {"SEKCJA5D", u"Dane fabr.(nominalne)"},
    {"SEKCJA5E", u"Parametry zmierzone"},
    {"SEKCJA5F", u"Wynik testu"},
    {"SEKCJA5G", u"--- nie przeprowadzono testu sygnału(-ów) czujnika(-ów) tlenu ---"},
    {"SEKCJA6A", u"Pamięć usterek:"},
    {"SEKCJA6A0", u"Zarejestrowano kody usterek związane z emisją spalin:"},
    {"SEKCJA6A1", u""},
    {"SEKCJA6A2", u""},
    {"SEKCJA6B", u"Liczba usterek zarejestrowanych:"},
    {"SEKCJA6C", u""},
    {"SEKCJA6D", u""},
    {"SEKCJA6E", u""},
    {"SEKCJA6F", u"--- BRAK ZAREJESTROWANYCH BŁĘDÓW W PAMIĘCI ---"},
    {"SEKCJA6G", u"--- NIE ODCZYTANO KODÓW USTEREK ---"},
    {"SEKCJA7A", u""},
    {"SEKCJA7B", u""},
    {"SEKCJA7C", u"Kontrola wzrokowa lampki kontrolnej usterek (MI):"},
    {"SEKCJA7D", u"Żądany status lampki kontrolnej usterek (MI):"},
    {"SEKCJA7E", u"Układ aktywacji lampki kontrolnej usterek (MI):"},
    {"SEKCJA7F", u"dane wprowadzone ręcznie"},
    {"SEKCJA7G", u"WYNIK KOŃCOWY BADANIA:"},
    {"SEKCJA7H", u""},
    {"SEKCJA9A", u"Imię, nazwisko i kod diagnosty:"},
    {"SEKCJA9B", u"Pieczęć i podpis diagnosty:"},
    {"SEKCJA10", u"Przyrząd użyty do badania:"},
    {"PROPERTIES", u"Właściwości"},
    {"P_NAME", u"Identyfikator pliku"},
    {"P_DATE", u"Data"},
    {"P_TIME", u"Godzina"},
    {"P_REGISTRATION", u"Nr rejestracyjny pojazdu"},
    {"P_MANUFACTURER", u"Nazwa producenta pojazdu"},
    {"P_CAR", u"Typ i model pojazdu"},
    {"P_ENGINE", u"Nr silnika"},
    {"P_VIN", u"Nr nadwozia VIN"},
    {"P_MILEAGE", u"Przebieg"},
    {"P_DESCRIPTION", u"Opis obiektu"},
    {"DEVICE", u"Przyrząd"},
    {"D_NAME", u"Nazwa modelu i typ"},
    {"D_VERSION", u"Wersja urządzenia"},
    {"D_VERPRG", u"Wersja oprogramowania"},
    {"D_DATETIME", u"Data produkcji"},
    {"D_ITS", u"Certyfikat zgodności ITS"},
    {"D_SERIAL", u"Numer seryjny"},
    {"OWNER", u"Właściciel"},
    {"O_SEAL", u""},
    {"DIAGNOSTICIAN", u"Diagnosta"},
    {"DIAG_NAME", u"Imię"},
    {"DIAG_SURNAME", u"Nazwisko"},
    {"DIAG_CODE", u"Kod diagnosty"},
    {"DATA", u"Dane"},
    {"TYPE", u"Typ danych"},
    {"TYPE0", u""},
    {"TYPE3", u"Test czujników tlenu"},
    {"TYPE6", u"Parametry bieżące (zarejestrowany przebieg)"},
    {"TYPE8", u"Procedura SKP"},
    {"TYPE9", u"Zarejestrowany raport"},
    {"STANDARD", u"Standard komunikacji OBDII"},
    {"MODULE", u"Adres modułu sterownika"},
    {"STATUS", u"Status/norma OBDII"},
    {"O2SCOUNT", u"Ilość czujników tlenu"},
    {"O2STESTSTATUS", u"Wynik testu czujników tlenu"},
    {"O2STESTSTATUS0", u"NEGATYWNY"},
    {"O2STESTSTATUS1", u"POZYTYWNY"},
    {"O2S", u"Czujnik tlenu"},
    {"O2SSIGNAL", u"Sygnał czujnika"},
    {"O2SLOCATIONS", u"Lokalizacja czujników"},
    {"O2SLOCATION", u""},
    {"O2SSTAT", u"Status testu dla czujnika"},
    {"O2SSTAT0", u"test nie wykonany"},
    {"O2SSTAT1", u"test zakończony powodzeniem"},
    {"O2SSTAT2", u"test nie zakończony powodzeniem"},
    {"O2SSTAT3", u"test przerwany"},
    {"O2SCONTINOUS", u"Rodzaj czujnika"},
    {"O2SCONTINOUS0", u"dwustanowy (przełączany)"},
    {"O2SCONTINOUS1", u"ciągły (szerokopasmowy)"},
    {"O2SCONTINOUS_0", u"DS"},
    {"O2SCONTINOUS_1", u"SP"},
    {"O2SRPM", u"Prędkość obrotowa [1/min]"},
    {"O2SRPMLOW", u"Minimalna prędkość obrotowa"},
    {"O2SRPMHIGH", u"Maksymalna prędkość obrotowa"},
    {"O2SRPMAVG", u"Średnia prędkość obrotowa"},
    {"O2SRPMSTATUS", u"Wynik testu prędkości"},
    {"O2SRPMSTATUS0", u"wartość poza przedziałem"},
    {"O2SRPMSTATUS1", u"wartość w przedziale"},
    {"O2SUNITS", u"Jednostka"},
    {"O2SUNITS1", u"mA"},
    {"O2SUNITS2", u"V"},
    {"O2SUNITS3", u"lambda"},
    {"O2SMIN", u"Wartość minimalna sygnału"},
    {"O2SMAX", u"Wartość maksymalna sygnału"},
    {"O2SAVG", u"Wartość średnia sygnału"},
    {"O2SSTATUS", u"Wynik testu"},
    {"O2SSTATUS0", u"wartość poza przedziałem"},
    {"O2SSTATUS1", u"wartość w przedziale"},
    {"MONITORS", u"Monitory pokładowe"},
    {"SUPPMON", u"Zainstalowane"},
    {"CMPLMON", u"Zakończone"},
    {"MONSTATUS", u"Wszystkie testy systemowe wykonane"},
    {"MONSTATUS0", u"NIE"},
    {"MONSTATUS1", u"TAK"},
    {"ENGINETEMP", u"Temperatura silnika [°C]"},
    {"ENGINETEMPNOM", u"Nominalna"},
    {"ENGINETEMPSMP", u"Zmierzona"},
    {"ENGINETEMPSTATUS", u"Wynik testu"},
    {"ENGINETEMPSTATUS0", u"wartość poza przedziałem"},
    {"ENGINETEMPSTATUS1", u"wartość w przedziale"},
    {"ENGINETEMPSTATUS2", u"test nie został przeprowadzony"},
    {"ENGINETEMPSTATUS3", u"brak informacji o ECT"},
    {"TESTSTATUS", u"Wynik testu"},
    {"TESTSTATUS0", u"NEGATYWNY"},
    {"TESTSTATUS1", u"POZYTYWNY"},
    {"TESTPROBLEMS", u"Problemy"},
    {"TESTPROBLEMS1", u"Nie można odczytać wartości ECT (temperatura silnika)"},
    {"TESTPROBLEMS4", u"Zarejestrowano kody usterek związane z emisją spalin"},
    {"TESTPROBLEMS8",
     u"Nie można odczytać informacji o monitorach czujnika tlenu i/lub katalizatora"},
    {"TESTPROBLEMS16", u"Brak informacji o czujnikach tlenu"},
    {"TESTPROBLEMS32", u"Przerwanie testu przez diagnostę"},
    {"TESTPROBLEMS64", u"Testu nie przerowadzono"},
    {"TESTPROBLEMS128", u"Wykonane wszystkie testy systemowe (monitory)"},
    {"TESTCONDITIONS", u"Dodatkowe objaśnienia lub uwagi diagnosty:"},
    {"TESTCONDITIONS_1", u"Zarejestrowano kody usterek związanych z emisją spalin.\\nWyniki "
                         u"zrealizowanego testu czujników tlenu mogą nie być wiążące!"},
    {"USERDESCRIPTION", u"Uwagi diagnosty"},
    {"MILSTATUS", u"Żądany stan kontrolki MIL"},
    {"MILSTATUS0", u"WYŁĄCZONA"},
    {"MILSTATUS1", u"WŁĄCZONA"},
    {"MILSTATUS2", u"NIEDOSTĘPNY"},
    {"TESTMILSTATUS", u"Wynik testu lampki MIL"},
    {"TESTMILSTATUS0", u"NIEZALICZONY"},
    {"TESTMILSTATUS1", u"ZALICZONY"},
    {"TESTMILSTATUS2", u"NIEPRZEPROWADZONY"},
    {"DTCMILSTATUS", u""},
    {"DTCMILSTATUS0", u"NIE"},
    {"DTCMILSTATUS1", u"TAK"},
    {"ECMCOUNT", u"Adresy modułów sterownika"},
    {"STOREDCOUNT", u"Usterki zarejestrowane"},
    {"STORED", u"(moduł - kod usterki: opis)"},
    {"06HEADER", u"Nagłówek"},
    {"06COUNT", u"Liczba parametrów"},
    {"06ID", u""},
    {"06DESCRIPTION", u""},
    {"06SHORTNAME", u"Nazwa (skrót)"},
    {"06UNIT", u"Jednostka"},
    {"06TYPE", u""},
    {"06ADDRESS", u"Adres modułu"},
    {"06DATACOUNT", u"Liczba próbek"},
    {"06DATA", u""},
    {"06DATAMIN", u"Wartość minimalna"},
    {"06DATAMAX", u"Wartość maksymalna"},
    {"MANUAL", u"Badanie sprawności kontrolki MIL:"},
    {"MANUAL1", u""},
    {"MANUAL2", u"Rzeczywisty stan kontrolki MIL"},
    {"MANUAL2OK", u"WYŁĄCZONA"},
    {"MANUAL2NOK", u"WŁĄCZONA"},
    {"MANUAL2EMPTY", u"nie przeprowadzono testu"},
    {"MANUAL3", u"Zachowanie kontrolki MIL podczas włączania zapłonu"},
    {"MANUAL3OK", u"PRAWIDŁOWE"},
    {"MANUAL3NOK", u"NIEPRAWIDŁOWE"},
    {"MANUAL3EMPTY", u"nie przeprowadzono testu"},
    {"TAK", u"Tak"},
    {"NIE", u"Nie"},
    {"MANUALSTATUS", u"Wynik testu"},
    {"MANUALSTATUSOK", u"POZYTYWNY"},
    {"MANUALSTATUSNOK", u"NEGATYWNY"},
    {"MANUALSTATUSEMPTY", u"NIEOKREŚLONY"},
    {"REPORT_INFO1", u"Nie można wczytać raportu."},
    {"REPORT_INFO2", u"Nie można zapisać zmienionego raportu."},
    {"OPEN_LINESDROPPED",
     u"Części wierszy pliku nie można odczytać i nie zostały otwarte. Zapisanie dokumentu usunie "
     u"je także z pliku.\\nLiczba pominiętych wierszy"},
    {"CONNECT_LOST", u"Połączenie z przyrządem zostało przerwane."},
    {"OPEN_ERROR", u"Nie można otworzyć pliku"},
    {"SAVE_ERROR", u"Nie można zapisać pliku"},
    {"SERVICE_NOTDONE", u"Przesyłanie obrazu zostało przerwane i nie zostało dokończone."},
    {"CLOSE_CONNECTED",
     u"Programu nie można zamknąć, gdy trwa połączenie z przyrządem.\\nNajpierw wybierz "
     u"„Rozłącz”."},
    {"DEBUG_NODIR", u"Nie można tworzyć plików w katalogu:"},
    {"DEBUG_NOLOG", u"Pliki raportujące przebieg procesu nie będą tworzone."},
    {"DEBUG_NOFILE", u"Nie można utworzyć pliku raportującego przebieg procesu:"},
    {"SAVE_OPENDOC",
     u"Plik jest otwarty w programie jako dokument „%1”: zamknij go albo wybierz inną nazwę."},
    {"IMPORT_INCOMPLETE",
     u"Dokument zawiera tylko część pliku odebraną przed przerwaniem transmisji: jest "
     u"niekompletny i jego wyniki mogą być błędne."},
    {"IMPORT_INCOMPLETE_MARK", u"(niekompletny)"},
    {"PRINT_INCOMPLETE",
     u"Dokument jest niekompletny: jego import został przerwany i wyniki mogą być błędne."
     u"\\nCzy mimo to kontynuować?"},
    {"FILE_DAMAGED", u"Plik jest uszkodzony: %1."},
    {"DAMAGED_NOHEADER", u"brak nagłówka tablicy kodów"},
    {"DAMAGED_SHORTHEADER", u"plik kończy się w nagłówku"},
    {"DAMAGED_NOEQUALS", u"wiersz tablicy kodów bez znaku „=”"},
    {"DAMAGED_EMPTYWORD", u"tablica kodów zawiera pusty kod"},
    {"DAMAGED_EMPTYTABLE", u"tablica kodów jest pusta"},
    {"DAMAGED_NOCODE", u"tablica kodów nie zawiera żadnego kodu"},
    {"DAMAGED_COUNT", u"zapowiada %1 znaków, a dane mieszczą najwyżej %2"},
    {"DAMAGED_MISMATCH", u"dane nie odpowiadają tablicy kodów"},
    {"DAMAGED_ENDED", u"dane kończą się po %1 z %2 znaków"},
    {"SYSERR_ACCESS", u"Brak uprawnień dostępu."},
    {"SYSERR_READONLY", u"System plików jest tylko do odczytu."},
    {"SYSERR_NOSPACE", u"Brak wolnego miejsca na dysku."},
    {"SYSERR_NOTFOUND", u"Nie ma takiego pliku ani katalogu."},
    {"SYSERR_BUSY", u"Plik lub urządzenie jest zajęte przez inny program."},
    {"SYSERR_NAMETOOLONG", u"Nazwa pliku jest za długa."},
    {"SYSERR_NODEVICE", u"Nie ma takiego urządzenia."},
    {"SYSERR_ISDIR", u"To jest katalog, a nie plik."},
    {"SYSERR_TOOBIG", u"Plik przekracza dozwoloną wielkość."},
    {"SYSERR_OTHER", u"Błąd systemowy nr %1."},
    {"PORT_GONE", u"Urządzenia nie ma w systemie: przyrząd jest odłączony albo port zniknął."},
    {"PORT_BUSY", u"Port jest zajęty przez inny program: zamknij go i połącz się ponownie."},
    {"PORT_ACCESS",
     u"Brak uprawnień do portu: użytkownik musi należeć do grupy dialout (zob. README)."},
    {"OPEN_TOOLARGE", u"Dokument z tego pliku jest zbyt duży, by go otworzyć. Program otwiera "
                      u"dokumenty do %1 wierszy i %2 znaków."},
    {"SYSERR_NOTFILE", u"To nie jest zwykły plik, lecz potok, gniazdo lub urządzenie."},
};

// The scanner error lines are inserted right behind the row with this key. The key must occur
// exactly once in kDefaults: if it were renamed there alone, no ERR line would be added, and a
// second row with it would add the whole block twice.
constexpr const char* kErrorLinesAfter = "ZQD_SAVEDATA";

} // namespace

// Adds to the list without clearing it, so it expects an empty one; a second call on the same list
// would add every line again. The keys that exist afterwards are the complete set
// TranslateMessages works on, so a new message needs a row in kDefaults before any language file
// can supply its text.
void FillDefaultMessages(TStringList& table) {
    // Every text the program shows is looked up by its key.
    table.indexNames();
    for (const DefaultText& d : kDefaults) {
        const QString key = QString::fromLatin1(d.key);
        // Gives lines such as "LABEL_OK=&OK". The backslash and n of a text are copied as they
        // are, so each message remains a single line of the list.
        table.add(key + QLatin1Char('=') + QString::fromUtf16(d.text));
        // The test sits inside the loop so that the error block lands in its place in the table
        // order, between ZQD_SAVEDATA and ERRXX, and not at the end.
        if (key == QLatin1String(kErrorLinesAfter)) {
            // Scanner errors get their texts only from a language file. The
            // busy status 0x85 is not an error and has no line.
            for (int code = 0x80; code <= 0xFF; ++code) {
                // The range 0x80 to 0xFF holds 128 codes; without this one, 127 lines are added.
                if (code == 0x85)
                    continue;
                // Code 0x8A is formatted as "ERR8a=" and raised to "ERR8A=", the upper-case form
                // in which the keys are looked up. Nothing follows the equals sign, so until a
                // translation fills the line the message is empty.
                table.add(QStringLiteral("ERR%1=").arg(code, 2, 16, QLatin1Char('0')).toUpper());
            }
        }
    }
}

// Walks the list by index and rewrites each line where it stands, so the order, the number of
// lines and the keys stay the same. An empty list stays empty, and keys that occur only in the
// language file are not added. Each call starts from the texts the list holds at that moment:
// after one translation, a second one passes on the first language's texts and not the Polish
// ones, unless the list is filled anew in between.
void TranslateMessages(TStringList& table, const TLanguage& language) {
    for (int i = 0; i < table.count(); ++i) {
        const QString key = table.name(i);
        // The line's present text goes along as the second argument, in its stored form with the
        // line breaks still written as backslash and n.
        const QString text = language.Text(key, table.valueFromIndex(i));
        // set replaces the whole line, so the key has to be put back in front. Escaping returns a
        // text with real breaks to the stored form: "A", CR LF, "B" becomes A\nB on one line. Only
        // the pair CR LF is replaced, and a text that already has the written form passes through
        // unchanged.
        table.set(i, key + QLatin1Char('=') + EscapeLineBreaks(text));
    }
}

// Gives the stored form, with line breaks still written out and place markers such as %1 not yet
// filled in. Code that shows the result must unescape it first, as MsgShown and DefaultMessageText
// do.
QString MessageText(const TStringList& table, const QString& key) {
    return table.value(key);
}

// Serves the Polish text whatever language is in use, and needs no MessageReader or loaded table.
// For ZQD_RESSTART_V01 the result has two real line breaks, one after each of its first two
// sentences. The scanner error keys give an empty text here, since FillDefaultMessages adds them
// without one.
QString DefaultMessageText(const QString& key) {
    // Built on the first call and kept until the program ends; C++ guarantees that the
    // initialisation runs once even if several threads arrive together. It is const, so later
    // calls only look texts up and cannot alter the defaults for one another.
    static const TStringList defaults = [] {
        TStringList table;
        FillDefaultMessages(table);
        return table;
    }();
    return UnescapeLineBreaks(MessageText(defaults, key));
}

QString MessageReader::Msg(const QString& key) const {
    // A reader without a table is allowed and answers every key with an empty string. MsgShown and
    // SystemReason fetch their texts through here, so they rely on this test as well.
    return m_table ? MessageText(*m_table, key) : QString();
}

// Meant for text that goes straight to the user. Anything that will be stored in the table again
// should start from Msg, which keeps the line breaks in their written form.
QString MessageReader::MsgShown(const QString& key) const {
    return UnescapeLineBreaks(Msg(key));
}

// Picks the wording in two steps. EACCES leads to SYSERR_ACCESS and, with the built-in table, to
// "Brak uprawnień dostępu."; code 5 has no key of its own, so SYSERR_OTHER is used and its %1
// filled, giving "Błąd systemowy nr 5.". A translated SYSERR_OTHER must keep the %1, or the number
// is lost.
QString MessageReader::SystemReason(int errorCode) const {
    // The lambda holds this, which is sound because SystemErrorReason calls it only while it runs
    // and does not store it. Going through MsgShown means a reason with several lines arrives with
    // real breaks.
    return SystemErrorReason(errorCode, [this](const QString& key) { return MsgShown(key); });
}
