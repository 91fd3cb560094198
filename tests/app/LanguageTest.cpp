#include "LanguageFixtures.h"

#include "core/Tlanguage.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Scrambled lines written down by hand from the scrambler's rules (not by
// our encoder), so that a fault shared by encoder and decoder shows here.
QByteArray HandScrambledFixture(const char* lineEnd = "\r\n") {
    const char* const lines[] = {
        "886EB65F98ABD5D48EE43996",                 // 1045 TAB Polski
        "B2AA04B3A8034B7EE2D4F94F962A9B04",         // KEYBEFORE=lost
        "3A631C9B8BDF0B6389E2928A",                 // [formzqd640]
        "DF6A232E522D55CE2CEC1EF9F246C57822DD2545", // menuitemplik=&Plik
        "A81AD1570841178E7CE20DC1",                 // ERROR=Błąd
        "9E9C3ED39B979E94",                         // NONAME=|
        "E534271477C6EF781CB43A920A1A94FDB09D85FC", // INFORMATION=Info  |
        "99E4983DD075DFB7",                         // ERRXX=
        "38966A840402818B",                         // =orphan
        "5EC1C2C0B82C4BBCBE7FA6823922E0EF",         // no equals sign
        "22A7FA1E6993246BF7EA1EFAAB23FBF2C31B8E66", // CLOSE_INFO1=a\r\nb
        "971CD1C3AF771902",                         // ERR85=x
        "971CD1C308254B9D3FA81B5539B1657F",         // ERR80=Błąd 80
        "840B6CB830C35B0789E2928A6717087F",         // [FormZQD640] x
        "840B6CB83BDBEA7E",                         // [FormO]
    };
    QByteArray out;
    for (const char* line : lines)
        out += QByteArray(line) + lineEnd;
    return out;
}

} // namespace

TEST(Language, ReadsSectionsKeysAndValuesOfAFile) {
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toHex().toStdString());
        TLanguage lang;
        lang.LoadFromBytes(HandScrambledFixture(lineEnd));
        EXPECT_EQ(lang.LocaleId(), 1045);
        ASSERT_TRUE(lang.SelectSection("FormZQD640"));

        const struct {
            const char* key;
            QString expected;
        } cases[] = {
            {"MenuItemPlik", "&Plik"},            // key in another letter case
            {"ERROR", QString::fromUtf8("Błąd")}, // Polish letters in code page 1250
            {"NONAME", ""},                       // "|" alone is the empty text
            {"INFORMATION", "Info  "},            // "|" keeps the blanks before it
            {"ERRXX", ""},                        // nothing after "="
            {"CLOSE_INFO1", "a\r\nb"},            // escaped line breaks
            {"ERR80", QString::fromUtf8("Błąd 80")},
            {"KEYBEFORE", "default"}, // before the first section: lost
            {"", "default"},          // "=orphan" has no key
            {"no equals sign", "default"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(lang.Text(c.key, "default"), c.expected) << c.key;

        // The section with text after its bracket is nobody's, and the empty
        // about section is still found.
        EXPECT_TRUE(lang.SelectSection("FormO"));
        EXPECT_EQ(lang.Text("ERROR", "default"), "default");
        EXPECT_FALSE(lang.SelectSection("FormZQD640] x"));
    }
}

TEST(Language, KeyIsEverythingBeforeTheFirstEqualsSign) {
    TLanguage lang;
    lang.LoadFromBytes(ScrambledLines({"1045\tPolski", "[W]", "a=b=c", "Key =spaced", "x\\ry=1",
                                       "Two=one\\ntwo", "Both=p\\r\\nq", "Pipe=a||"}));
    ASSERT_TRUE(lang.SelectSection("w"));
    EXPECT_EQ(lang.Text("a", "-"), "b=c");
    EXPECT_EQ(lang.Text("Key ", "-"), "spaced");
    EXPECT_EQ(lang.Text("Key", "-"), "-");
    EXPECT_EQ(lang.Text("x\\ry", "-"), "1"); // keys are not converted
    EXPECT_EQ(lang.Text("Two", "-"), "one\ntwo");
    EXPECT_EQ(lang.Text("Both", "-"), "p\r\nq");
    EXPECT_EQ(lang.Text("Pipe", "-"), "a|"); // only one "|" goes
}

TEST(Language, EmptyOrHeaderOnlyFilesLeaveEveryDefault) {
    const QByteArray files[] = {
        QByteArray(),
        ScrambledLines({"1045\tPolski"}),
        ScrambledLines({"1045\tPolski", "[FormZQD640]"}), // a section without texts
        QByteArray("not hex at all\r\n[FormZQD640]\r\nZZZZ\r\n"),
    };
    for (const QByteArray& bytes : files) {
        TLanguage lang;
        lang.LoadFromBytes(bytes);
        EXPECT_FALSE(lang.SelectSection("FormZQD640"));
        EXPECT_EQ(lang.Text("FormZQD640", "ZQD 640"), "ZQD 640");
        EXPECT_EQ(lang.TextCount(), 0);
    }
}

TEST(Language, TheHeadersLocaleIdChoosesTheCodePage) {
    // The same bytes are Cyrillic in a Russian file and Polish in a Polish
    // one; a header without a known locale id reads the program's own.
    const QByteArray word("\xD4\xE0\xE9\xEB", 4);
    const struct {
        const char* header;
        int localeId;
        QString expected;
    } cases[] = {
        {"1049\tRusskij", 1049, QString::fromUtf8("Файл")},
        {"1045\tPolski", 1045, QString::fromUtf8("Ôŕéë")},
        {"1062\tLatviesu", 1062, QString::fromUtf8("Ōąéė")},
        {"0\tnone", 0, QString::fromUtf8("Ôŕéë")},
        {"65535\tunknown", 0, QString::fromUtf8("Ôŕéë")},
        {"abc", 0, QString::fromUtf8("Ôŕéë")},
    };
    const TCrypt crypt(' ');
    for (const auto& c : cases) {
        const QByteArray bytes = crypt.Encode(QByteArray(c.header)) + "\r\n" +
                                 crypt.Encode("[FormO]") + "\r\n" +
                                 crypt.Encode("Caption=" + word) + "\r\n";
        TLanguage lang;
        lang.LoadFromBytes(bytes);
        EXPECT_EQ(lang.LocaleId(), c.localeId) << c.header;
        ASSERT_TRUE(lang.SelectSection("FormO"));
        EXPECT_EQ(lang.Text("Caption", "-"), c.expected) << c.header;
    }
}

TEST(Language, LoadingAnotherFileReplacesTheTable) {
    TLanguage lang;
    lang.LoadFromBytes(ScrambledLines({"1045\tPolski", "[A]", "k=1"}));
    ASSERT_TRUE(lang.SelectSection("A"));
    lang.LoadFromBytes(ScrambledLines({"2057\tEnglish", "[B]", "k=2"}));
    EXPECT_EQ(lang.LocaleId(), 2057);
    EXPECT_EQ(lang.Text("k", "none"), "none"); // no section is current after a load
    EXPECT_FALSE(lang.SelectSection("A"));
    ASSERT_TRUE(lang.SelectSection("B"));
    EXPECT_EQ(lang.Text("k", "none"), "2");
}

TEST(Language, SelectingWithAnEmptyTableOrNameKeepsTheCurrentSection) {
    TLanguage lang;
    lang.LoadFromBytes(ScrambledLines({"1045\tPolski", "[A]", "k=1"}));
    ASSERT_TRUE(lang.SelectSection("A"));
    EXPECT_FALSE(lang.SelectSection(""));
    EXPECT_EQ(lang.Text("k", "-"), "1");
    EXPECT_FALSE(lang.SelectSection("Missing"));
    EXPECT_EQ(lang.Text("k", "-"), "-");
}

TEST(Language, BusyLoadingLetsTheEventLoopRun) {
    TLanguage lang;
    int ran = 0;
    QTimer::singleShot(0, [&ran] { ++ran; });
    lang.LoadFromBytes(ScrambledLines({"1045\tPolski", "[A]", "k=1"}));
    EXPECT_EQ(ran, 0);
    lang.SetBusy(true);
    lang.LoadFromBytes(ScrambledLines({"1045\tPolski", "[A]", "k=1"}));
    EXPECT_EQ(ran, 1);
}

using LanguageDirectory = ProgramDirTest;

TEST_F(LanguageDirectory, SetLanguageLoadsADirectoryOnce) {
    const QString dir = addLanguage("Polski", 1045, {"[A]", "k=first"});
    EXPECT_FALSE(L->SetLanguage("   "));
    EXPECT_FALSE(L->SetLanguage(exeDir() + "/Data/Missing"));
    EXPECT_EQ(L->Directory(), "");

    ASSERT_TRUE(L->SetLanguage("  " + dir + " "));
    EXPECT_EQ(L->Directory(), dir);
    ASSERT_TRUE(L->SelectSection("A"));
    EXPECT_EQ(L->Text("k", "-"), "first");

    // The same directory is not read again, even when its file changed.
    addLanguage("Polski", 1045, {"[A]", "k=second"});
    EXPECT_TRUE(L->SetLanguage(dir));
    ASSERT_TRUE(L->SelectSection("A"));
    EXPECT_EQ(L->Text("k", "-"), "first");

    // A directory without a language file keeps the loaded table.
    EXPECT_FALSE(L->SetLanguage(exeDir()));
    ASSERT_TRUE(L->SelectSection("A"));
    EXPECT_EQ(L->Text("k", "-"), "first");
    EXPECT_EQ(L->Directory(), dir);
}

TEST_F(LanguageDirectory, TheHelpFileIsTheLanguagesOwn) {
    const QString polish = addLanguage("Polski", 1045, {"[A]", "k=1"});
    const QString english = addLanguage("English", 2057, {"[A]", "k=2"});
    WriteFile(polish + "/zqd640.hlp", "help");
    ASSERT_TRUE(L->SetLanguage(polish));
    EXPECT_EQ(L->HelpFile(), polish + "/zqd640.hlp");
    ASSERT_TRUE(L->SetLanguage(english));
    EXPECT_EQ(L->HelpFile(), "");
}

TEST_F(LanguageDirectory, AFileReadAheadIsTakenAsSetLanguageWouldLoadIt) {
    const QString polish = addLanguage("Polski", 1045, {"[A]", "k=polski"});
    const QString english = addLanguage("English", 2057, {"[A]", "k=english"});
    WriteFile(polish + "/zqd640.hlp", "help");
    EXPECT_EQ(TLanguage::ReadAhead(" "), nullptr);
    EXPECT_EQ(TLanguage::ReadAhead(exeDir() + "/Data/Missing"), nullptr);

    // Read ahead, the file is not read again when the language is set: what
    // it says now does not count.
    std::unique_ptr<TLanguage> ahead = TLanguage::ReadAhead(" " + polish);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(L->Directory(), "") << "reading ahead leaves the program's language alone";
    addLanguage("Polski", 1045, {"[A]", "k=changed"});
    EXPECT_FALSE(L->TakeReadAhead(polish, nullptr));
    EXPECT_FALSE(L->TakeReadAhead(english, TLanguage::ReadAhead(polish)))
        << "read ahead from another directory";
    EXPECT_EQ(L->Directory(), "");
    ASSERT_TRUE(L->TakeReadAhead(polish + " ", std::move(ahead)));
    EXPECT_EQ(L->Directory(), polish);
    EXPECT_EQ(L->LocaleId(), 1045);
    EXPECT_EQ(L->HelpFile(), polish + "/zqd640.hlp");
    ASSERT_TRUE(L->SelectSection("A"));
    EXPECT_EQ(L->Text("k", "-"), "polski");

    // The directory loaded already is not read again, ahead or not.
    EXPECT_FALSE(L->TakeReadAhead(polish, TLanguage::ReadAhead(polish)));
    ASSERT_TRUE(L->SelectSection("A"));
    EXPECT_EQ(L->Text("k", "-"), "polski");

    // Another directory read ahead replaces the table as SetLanguage would.
    ASSERT_TRUE(L->TakeReadAhead(english, TLanguage::ReadAhead(english)));
    EXPECT_EQ(L->Directory(), english);
    EXPECT_EQ(L->LocaleId(), 2057);
    EXPECT_EQ(L->HelpFile(), "");
    ASSERT_TRUE(L->SelectSection("A"));
    EXPECT_EQ(L->Text("k", "-"), "english");
}
