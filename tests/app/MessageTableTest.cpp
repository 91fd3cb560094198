/*
 * Checks the program's built-in message table, a list of KEY=text lines, and the ways of reading
 * it. FillDefaultMessages builds the list, and the tests take a fresh copy through defaults(), so
 * a change made in one test cannot reach another. They check the order and uniqueness of the keys,
 * look-up by MessageText, and the step from the stored two-character break mark to a real CR LF.
 * The last test takes MessageReader, which follows its owner's pointer rather than one table,
 * through the whole life of such a pointer.
 */
#include "core/MessageTable.h"
#include "core/LineBreaks.h"
#include "platform/TStringList.h"

#include <QSet>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

TStringList defaults() {
    TStringList t;
    FillDefaultMessages(t);
    return t;
}

} // namespace

// Positions follow from the layout: 10 leading keys fill 0 to 9, the 127 codes ERR80 to ERRFF
// without ERR85 fill 10 to 136, and the rest starts at 137. Before the gap a code stands at 10 +
// code - 0x80, so 0x84 is at 14; after it one place earlier, so 0x86 is at 15 and 0xFF at 136.
TEST(MessageTable, HoldsEveryKeyOnceInTableOrderWithTheScannerErrorLinesInTheMiddle) {
    const TStringList t = defaults();
    // Stops here on a wrong count, because the fixed indexes below could then lie past the end of
    // the list.
    ASSERT_EQ(t.count(), 411);
    EXPECT_EQ(t[0], QString::fromUtf8("LOADERISLOADED=Ładowanie LOADER-a zakończone.\\nAby zmiany "
                                      "odniosły skutek należy rozłączyć transmisję i "
                                      "zrestartować urządzenie ZQD 640."));
    EXPECT_EQ(t.name(9), "ZQD_SAVEDATA");
    EXPECT_EQ(t[10], "ERR80=");
    EXPECT_EQ(t[14], "ERR84=");
    EXPECT_EQ(t[15], "ERR86=") << "0x85 is the busy status, not an error";
    EXPECT_EQ(t[136], "ERRFF=");
    EXPECT_EQ(t.name(137), "ERRXX");
    EXPECT_EQ(t.name(138), "DISCONNECT");
    EXPECT_EQ(t.name(370), "MANUALSTATUSEMPTY");
    EXPECT_EQ(t.name(372), "REPORT_INFO2");
    EXPECT_EQ(t.name(373), "OPEN_LINESDROPPED");
    EXPECT_EQ(t.name(374), "CONNECT_LOST");
    EXPECT_EQ(t.name(376), "SAVE_ERROR");

    // Look-up ignores case, so two keys differing only in case would collide. Because the keys
    // must also be upper case, the exact comparison in the set is enough to find such pairs.
    QSet<QString> keys;
    for (int i = 0; i < t.count(); ++i) {
        const QString key = t.name(i);
        EXPECT_FALSE(key.isEmpty()) << "line " << i;
        EXPECT_EQ(key, key.toUpper()) << key.toStdString();
        EXPECT_FALSE(keys.contains(key)) << "duplicate " << key.toStdString();
        keys.insert(key);
    }
    EXPECT_FALSE(keys.contains("ERR85"));
}

// The keys in the order a language file's translator and the program's own
// look-ups rely on: eight groups, the scanner errors after "ZQD_SAVEDATA", and the
// report bridge's own texts last.
TEST(MessageTable, KeysStandInTableOrder) {
    const QString firstKeys =
        QStringLiteral("LOADERISLOADED WYBORUSB NOUSBINFO LABEL_OK LABEL_CANCEL ZQD640_REQ_LANG "
                       "ZQD_RESSTART_V01 ZQD_RESSTART_V02 ZQD_NOREPLY ZQD_SAVEDATA ");
    const QString restKeys = QStringLiteral(
        "ERRXX DISCONNECT REQSTART REQTREE REQFILE REQIDN REQEND REQSTAT REQFUN REQACT "
        "REQACT0 REQACT1 REQACT2 REQACT3 REQACT4 REQ_ELSE BYTESCNT USEDMEM OPTYMIZEMEM "
        "DEBUG_INFO1 DEBUG_INFO2 DEBUG_INFO3 DEBUG_INFO4 REQFUN01 REQFUN02 REQFUN03 REQFUN04A "
        "REQFUN04B REQFUN04C REQFUN05A REQFUN05B REQFUNCONT RESFUNFLG00 CONNECT_INFO1 "
        "LOG_INFO1 LOG_INFO2 LOG_INFO3 LOG_INFO4 LOG_INFO5 LOG_INFO6 TIME VALUE BANK SENSOR "
        "FILEFILTER FILEFILTERTXT FILEFILTERRTF EXPORTTXTINFO NONAME INFORMATION QUESTION "
        "WARNING ERROR CLOSE_INFO1 CLOSE_INFO2 CLOSE_INFO3 CLOSE_INFO4 PRINT_INFO1 "
        "PRINT_INFO2 PRINT_INFO3 NAGLOWEK1 STOPKA1 STOPKA2 STOPKA3 SEKCJA2 SEKCJA3 SEKCJA4 "
        "SEKCJA5A SEKCJA5B SEKCJA5C SEKCJA5D SEKCJA5E SEKCJA5F SEKCJA5G SEKCJA6A SEKCJA6A0 "
        "SEKCJA6A1 SEKCJA6A2 SEKCJA6B SEKCJA6C SEKCJA6D SEKCJA6E SEKCJA6F SEKCJA6G SEKCJA7A "
        "SEKCJA7B SEKCJA7C SEKCJA7D SEKCJA7E SEKCJA7F SEKCJA7G SEKCJA7H SEKCJA9A SEKCJA9B "
        "SEKCJA10 PROPERTIES P_NAME P_DATE P_TIME P_REGISTRATION P_MANUFACTURER P_CAR "
        "P_ENGINE P_VIN P_MILEAGE P_DESCRIPTION DEVICE D_NAME D_VERSION D_VERPRG D_DATETIME "
        "D_ITS D_SERIAL OWNER O_SEAL DIAGNOSTICIAN DIAG_NAME DIAG_SURNAME DIAG_CODE DATA TYPE "
        "TYPE0 TYPE3 TYPE6 TYPE8 TYPE9 STANDARD MODULE STATUS O2SCOUNT O2STESTSTATUS "
        "O2STESTSTATUS0 O2STESTSTATUS1 O2S O2SSIGNAL O2SLOCATIONS O2SLOCATION O2SSTAT "
        "O2SSTAT0 O2SSTAT1 O2SSTAT2 O2SSTAT3 O2SCONTINOUS O2SCONTINOUS0 O2SCONTINOUS1 "
        "O2SCONTINOUS_0 O2SCONTINOUS_1 O2SRPM O2SRPMLOW O2SRPMHIGH O2SRPMAVG O2SRPMSTATUS "
        "O2SRPMSTATUS0 O2SRPMSTATUS1 O2SUNITS O2SUNITS1 O2SUNITS2 O2SUNITS3 O2SMIN O2SMAX "
        "O2SAVG O2SSTATUS O2SSTATUS0 O2SSTATUS1 MONITORS SUPPMON CMPLMON MONSTATUS MONSTATUS0 "
        "MONSTATUS1 ENGINETEMP ENGINETEMPNOM ENGINETEMPSMP ENGINETEMPSTATUS ENGINETEMPSTATUS0 "
        "ENGINETEMPSTATUS1 ENGINETEMPSTATUS2 ENGINETEMPSTATUS3 TESTSTATUS TESTSTATUS0 "
        "TESTSTATUS1 TESTPROBLEMS TESTPROBLEMS1 TESTPROBLEMS4 TESTPROBLEMS8 TESTPROBLEMS16 "
        "TESTPROBLEMS32 TESTPROBLEMS64 TESTPROBLEMS128 TESTCONDITIONS TESTCONDITIONS_1 "
        "USERDESCRIPTION MILSTATUS MILSTATUS0 MILSTATUS1 MILSTATUS2 TESTMILSTATUS "
        "TESTMILSTATUS0 TESTMILSTATUS1 TESTMILSTATUS2 DTCMILSTATUS DTCMILSTATUS0 "
        "DTCMILSTATUS1 ECMCOUNT STOREDCOUNT STORED 06HEADER 06COUNT 06ID 06DESCRIPTION "
        "06SHORTNAME 06UNIT 06TYPE 06ADDRESS 06DATACOUNT 06DATA 06DATAMIN 06DATAMAX MANUAL "
        "MANUAL1 MANUAL2 MANUAL2OK MANUAL2NOK MANUAL2EMPTY MANUAL3 MANUAL3OK MANUAL3NOK "
        "MANUAL3EMPTY TAK NIE MANUALSTATUS MANUALSTATUSOK MANUALSTATUSNOK MANUALSTATUSEMPTY "
        "REPORT_INFO1 REPORT_INFO2 OPEN_LINESDROPPED CONNECT_LOST OPEN_ERROR SAVE_ERROR "
        "SERVICE_NOTDONE "
        "CLOSE_CONNECTED DEBUG_NODIR DEBUG_NOLOG DEBUG_NOFILE SAVE_OPENDOC IMPORT_INCOMPLETE "
        "IMPORT_INCOMPLETE_MARK PRINT_INCOMPLETE FILE_DAMAGED DAMAGED_NOHEADER DAMAGED_SHORTHEADER "
        "DAMAGED_NOEQUALS DAMAGED_EMPTYWORD "
        "DAMAGED_EMPTYTABLE DAMAGED_NOCODE DAMAGED_COUNT DAMAGED_MISMATCH DAMAGED_ENDED "
        "SYSERR_ACCESS SYSERR_READONLY "
        "SYSERR_NOSPACE SYSERR_NOTFOUND SYSERR_BUSY SYSERR_NAMETOOLONG SYSERR_NODEVICE "
        "SYSERR_ISDIR SYSERR_TOOBIG "
        "SYSERR_OTHER PORT_GONE PORT_BUSY PORT_ACCESS "
        "OPEN_TOOLARGE SYSERR_NOTFILE ");
    QStringList expected = firstKeys.split(' ', Qt::SkipEmptyParts);
    // number() gives lower-case hex digits, so 0xAB becomes "ab" and is raised to match ERRAB.
    // Codes from 0x80 up have two digits and need no padding.
    for (int code = 0x80; code <= 0xFF; ++code) {
        if (code != 0x85)
            expected << QStringLiteral("ERR") + QString::number(code, 16).toUpper();
    }
    expected << restKeys.split(' ', Qt::SkipEmptyParts);
    // Checks the expected list itself, 10 + 127 + 274 keys, so that a slip in the literals is not
    // taken for a fault in the table.
    ASSERT_EQ(expected.size(), 411);

    const TStringList t = defaults();
    ASSERT_EQ(t.count(), expected.size());
    for (int i = 0; i < t.count(); ++i)
        EXPECT_EQ(t.name(i), expected[i]) << "line " << i + 1;
}

// A key with an empty text (ERR80) and a key that is not in the table (ERR85, NO_SUCH_KEY) both
// give "", so a caller cannot tell them apart by the result.
TEST(MessageTable, LooksKeysUpWithoutCaseAndGivesEmptyTextForMissingOnes) {
    const TStringList t = defaults();
    EXPECT_EQ(MessageText(t, "information"), "Informacja");
    EXPECT_EQ(MessageText(t, "INFORMATION"), "Informacja");
    EXPECT_EQ(MessageText(t, "ERR80"), "");
    EXPECT_EQ(MessageText(t, "ERR85"), "");
    EXPECT_EQ(MessageText(t, "NO_SUCH_KEY"), "");
    EXPECT_EQ(MessageText(t, "ZQD640_REQ_LANG"), "00");
}

// The texts are Polish and live in the source as UTF-8; a wrong source
// encoding would show here first.
TEST(MessageTable, KeepsPolishTextsExactly) {
    // TYPE0 and SEKCJA7H are expected to be empty, which a missing key would also satisfy; that
    // both keys exist is proved by the key order test above.
    const TStringList t = defaults();
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"ERROR", "Błąd"},
        {"WARNING", "Ostrzeżenie"},
        {"NAGLOWEK1", "PROTOKÓŁ BADANIA KONTROLNEGO"},
        {"CONNECT_INFO1", "Czy rozłączyć transmisję ?."},
        {"ENGINETEMP", "Temperatura silnika [°C]"},
        {"TESTPROBLEMS64", "Testu nie przerowadzono"},
        {"TYPE6", "Parametry bieżące (zarejestrowany przebieg)"},
        {"P_VIN", "Nr nadwozia VIN"},
        {"TYPE0", ""},
        {"MANUALSTATUSEMPTY", "NIEOKREŚLONY"},
        {"SEKCJA4", "('1' - zainstalowane/zakończone, '0' - nie zainstalowane/nie zakończone)"},
        {"SEKCJA7H", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageText(t, c.key), QString::fromUtf8(c.text)) << c.key;
}

TEST(MessageTable, LineBreaksAreStoredEscapedAndShownAsCrLf) {
    const TStringList t = defaults();
    const QString errxx = MessageText(t, "ERRXX");
    EXPECT_EQ(errxx,
              QString::fromUtf8("Błąd nieznany.\\nSprawdź czy nie ma nowszej wersji programu"));
    const QStringList shown = UnescapeLineBreaks(errxx).split("\r\n");
    EXPECT_EQ(shown,
              QStringList({QString::fromUtf8("Błąd nieznany."),
                           QString::fromUtf8("Sprawdź czy nie ma nowszej wersji programu")}));
    // An entry takes one line of the table, so a real CR or LF inside it would break that form;
    // breaks have to be stored as marks.
    for (int i = 0; i < t.count(); ++i) {
        EXPECT_FALSE(t[i].contains('\n') || t[i].contains('\r')) << "line " << i;
    }

    // There is no escape for the backslash itself: in the third case the text is backslash,
    // backslash, n, and the last two characters become CR LF while the first stays. A real LF
    // already in the text passes through unchanged.
    const struct {
        const char* escaped;
        const char* shown;
    } cases[] = {
        {"a\\nb", "a\r\nb"}, {"\\n", "\r\n"}, {"\\\\n", "\\\r\n"}, {"a\nb", "a\nb"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeLineBreaks(c.escaped), c.shown) << c.escaped;
    }
    // Escaping turns just the CR LF pair into a mark and leaves a lone CR or LF as it is.
    EXPECT_EQ(EscapeLineBreaks("x\r\ny\r\n"), "x\\ny\\n");
    EXPECT_EQ(EscapeLineBreaks("lone\rcr\nlf"), "lone\rcr\nlf");
}

// The reader follows its owner's table: none yet, made, translated in place,
// made anew, and let go at the end, as the main window does with its own.
TEST(MessageTable, ReaderReadsTheOwnersTableAsItIsNow) {
    // The pointer is declared before the reader, so it also outlives it. The reader is built while
    // the pointer is still empty and must notice a table made later, so it has to refer to the
    // pointer and not to what the pointer held at the start.
    std::unique_ptr<TStringList> table;
    const MessageReader reader(table);
    EXPECT_EQ(reader.table(), nullptr);
    EXPECT_EQ(reader.Msg("ERRXX"), "");
    EXPECT_EQ(reader.MsgShown("ERRXX"), "");

    table = std::make_unique<TStringList>(defaults());
    EXPECT_EQ(reader.table(), table.get());
    EXPECT_EQ(reader.Msg("errxx"), MessageText(*table, "ERRXX"));
    EXPECT_EQ(reader.MsgShown("ERRXX"),
              QString::fromUtf8("Błąd nieznany.\r\nSprawdź czy nie ma nowszej wersji programu"));
    EXPECT_EQ(reader.Msg("NO_SUCH_KEY"), "");
    EXPECT_EQ(reader.SystemReason(ENOENT), reader.MsgShown("SYSERR_NOTFOUND"));
    // The comparison above would also hold with both sides empty, so the text is checked to be
    // there.
    EXPECT_FALSE(reader.SystemReason(ENOENT).isEmpty());
    // EPIPE has no text of its own and falls back to SYSERR_OTHER, where arg() puts in the error
    // number.
    EXPECT_EQ(reader.SystemReason(EPIPE), reader.Msg("SYSERR_OTHER").arg(EPIPE));

    // Changes the table the reader already uses, without telling the reader. The result has a real
    // CR LF, so SystemReason unescapes the mark as MsgShown does.
    table->setValue("SYSERR_NOTFOUND", "Gone\\nfor good");
    EXPECT_EQ(reader.SystemReason(ENOENT), "Gone\r\nfor good");

    // The assignment deletes the old list, so a reader that had kept its address would now read
    // freed memory.
    table = std::make_unique<TStringList>();
    table->add("ERRXX=Unknown");
    EXPECT_EQ(reader.Msg("ERRXX"), "Unknown");

    table.reset();
    EXPECT_EQ(reader.table(), nullptr);
    EXPECT_EQ(reader.Msg("ERRXX"), "");
}
