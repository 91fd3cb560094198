#include "app/MessageTable.h"
#include "app/LineBreaks.h"
#include "platform/TStringList.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TStringList defaults() {
    TStringList t;
    FillDefaultMessages(t);
    return t;
}

} // namespace

TEST(MessageTable, HoldsEveryKeyOnceInTableOrderWithTheScannerErrorLinesInTheMiddle) {
    const TStringList t = defaults();
    ASSERT_EQ(t.count(), 362);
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
    EXPECT_EQ(t.name(361), "MANUALSTATUSEMPTY");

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
    for (int i = 0; i < t.count(); ++i) {
        EXPECT_FALSE(t[i].contains('\n') || t[i].contains('\r')) << "line " << i;
    }

    const struct {
        const char* escaped;
        const char* shown;
    } cases[] = {
        {"a\\nb", "a\r\nb"}, {"\\n", "\r\n"}, {"\\\\n", "\\\r\n"}, {"a\nb", "a\nb"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeLineBreaks(c.escaped), c.shown) << c.escaped;
    }
    EXPECT_EQ(EscapeLineBreaks("x\r\ny\r\n"), "x\\ny\\n");
    EXPECT_EQ(EscapeLineBreaks("lone\rcr\nlf"), "lone\rcr\nlf");
}
