/*
 * Tests how distributor records from a shared library reach the program: fetched by index,
 * counted, parsed and shown as tabs in a window that otherwise shows the maker's details. The
 * fixture links a library into the test's program directory and passes it records through a file
 * named in an environment variable. Tests that need records therefore install and serve before
 * they count or build a window. Counting and parsing are checked separately because a record can
 * be counted and still be unusable. The remaining tests cover the links, the menu command and the
 * window's translated texts.
 */
#include "LanguageFixtures.h"

#include "app/Tformzqd640.h"
#include "core/Distributors.h"
#include "core/Getfileversion.h"
#include "core/Tformo.h"
#include "support/RealWidgets.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QTest>

#include <memory>

namespace {

// Holds UTF-8 source text, so tests convert it with fromUtf8 before serve() encodes it. The last
// field has no line end because serve() puts one in front of its separator.
const char* const kPolishRecord = "FIRMA=Auto-Serwis Nowak\r\n"
                                  "KRAJ=PL\r\n"
                                  "ADRES1=ul. Długa 5\r\n"
                                  "ADRES2=00-001 Warszawa\r\n"
                                  "TELEFON=+48 22 000 00 00\r\n"
                                  "MAIL=serwis@nowak.example\r\n"
                                  "WWW=www.nowak.example\r\n"
                                  "LOGO=nowak.png";

// Distributor records served by the stand-in library placed in a program
// directory of the test's own.
class Distributors : public ProgramDirTest {
protected:
    // The mode is cleared first so that a value inherited from the environment can't change how
    // the library behaves.
    void SetUp() override {
        ProgramDirTest::SetUp();
        qunsetenv("ZQD_FAKE_DISTRIBUTORS_MODE");
    }
    void TearDown() override {
        qunsetenv("ZQD_FAKE_DISTRIBUTORS");
        qunsetenv("ZQD_FAKE_DISTRIBUTORS_MODE");
        ProgramDirTest::TearDown();
    }
    // The link name is fixed whichever library is passed, so a test swaps behaviour without the
    // program looking for another file.
    void install(const char* library = ZQD_FAKE_ZERURID) {
        ASSERT_TRUE(QFile::link(library, exeDir() + "/libZERurid.so"));
    }
    // The records, in the library's 8-bit code page.
    void serve(const QStringList& records, const char* mode = "honest") {
        // Calling this again overwrites the same file, which lets one test run through several
        // record sets. An empty list writes an empty file, and a single record is written without
        // a separator.
        const QString path = exeDir() + "/records.txt";
        WriteFile(path, codepage::encode(records.join("\r\n%%\r\n")));
        qputenv("ZQD_FAKE_DISTRIBUTORS", QFile::encodeName(path));
        qputenv("ZQD_FAKE_DISTRIBUTORS_MODE", mode);
    }
};

} // namespace

TEST_F(Distributors, CountLeavesOutOnlyTheMakersOwnRecord) {
    install();
    // count covers all records but the maker's own, while usable needs both a company and a
    // country. In the first case four records go in, TARNELL drops out to leave 3, and "Bez kraju"
    // has no KRAJ, which leaves 2. The maker's name matches in any case but only in full: "TARNELL
    // " with a trailing space and "TARNEL" both count.
    const struct {
        QStringList records;
        int count;
        int usable;
    } cases[] = {
        {{"TARNELL", QString::fromUtf8(kPolishRecord), "FIRMA=Bez kraju",
          "FIRMA=Handel GmbH\r\nKRAJ=DE\r\nADRES1=Hauptstr. 1\r\nADRES3=Berlin"},
         3,
         2},
        {{"tarnell"}, 0, 0},
        {{"TARNELL ", "TARNEL"}, 2, 0},
        {{"Firma=Mała\nkraj=CZ", "TarNell", "FIRMA=   \rKRAJ=SK"}, 2, 1},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        serve(c.records);
        EXPECT_EQ(CountDistributors(), c.count) << c.records.join("|").toStdString();
        EXPECT_EQ(DistributorLibrary().Records().size(), c.usable);
    }
}

TEST_F(Distributors, WithoutTheLibraryOrItsExportThereAreNone) {
    serve({QString::fromUtf8(kPolishRecord)});
    EXPECT_EQ(CountDistributors(), 0);
    install(ZQD_FAKE_ZERURID_NOEXPORT);
    EXPECT_EQ(CountDistributors(), 0);
    // Distributors are asked for here, but with none available the window falls back to the
    // maker's details and creates no tab control.
    TFormO window(nullptr, true);
    EXPECT_FALSE(window.FDistributors);
    EXPECT_EQ(window.FTabControl, nullptr);
    EXPECT_EQ(window.FLabelCompany->text(), Maker().company);
}

TEST_F(Distributors, ALibraryThatMisstatesSizesIsNeverReadPastItsText) {
    install();
    // Plain ASCII, so the bytes are the same after encoding and can be compared directly with what
    // the library returns.
    const QByteArray record = "FIRMA=A\r\nKRAJ=PL";
    const struct {
        const char* mode;
        QByteArray first;
        int count;
    } cases[] = {
        {"honest", record, 1},
        {"overcount", record, 1}, // claims more bytes than the buffer holds
        {"negative", QByteArray(), 0},
        {"huge", QByteArray(), 0},
        {"endless", record, 1000}, // never says "no more"; the count stops
    };
    for (const auto& c : cases) {
        serve({QString::fromLatin1(record)}, c.mode);
        DynamicLibrary library(QFile::encodeName(exeDir() + "/libZERurid.so"));
        DistributorInfoFunction info = nullptr;
        // This must stop the test on failure: a null function also yields an empty array, so the
        // "negative" and "huge" cases would pass without calling the library.
        ASSERT_TRUE(library.resolve("DistributorInfo", info));
        EXPECT_EQ(CallDistributorInfo(info, 0), c.first) << c.mode;
        EXPECT_EQ(CountDistributors(), c.count) << c.mode;
    }
    EXPECT_EQ(CallDistributorInfo(nullptr, 0), QByteArray());
}

TEST(DistributorRecord, FieldsByNameInAnyCase) {
    // Mixes \n, \r and \r\n to show that each ends a field. The leading blanks of Adres1 stay in
    // the parsed record and are removed only by AddressText.
    const auto record = ParseDistributorRecord(
        "firma=Serwis\nKraj=PL\rAdres1=  ul. A 1\r\nADRES2=B\nADRES4=D\ntelefon=1\nLogo=x.png");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->company, "Serwis");
    EXPECT_EQ(record->country, "PL");
    EXPECT_EQ(record->address, QStringList({"  ul. A 1", "B"})); // the gap at 3 ends it
    EXPECT_EQ(AddressText(*record), "ul. A 1\nB");
    EXPECT_EQ(record->phone, "1");
    EXPECT_EQ(record->logo, "x.png");
    EXPECT_EQ(record->mail, "");

    // Company and country are both required, and a value made only of blanks or a tab counts as
    // missing.
    const QByteArray rejected[] = {"KRAJ=PL", "FIRMA=X", "FIRMA= \nKRAJ=PL", "FIRMA=X\nKRAJ=\t",
                                   ""};
    for (const QByteArray& text : rejected)
        EXPECT_FALSE(ParseDistributorRecord(text)) << text.toStdString();
    EXPECT_EQ(ParseDistributorRecord("FIRMA=\xA3\xF3\xE6\nKRAJ=PL")->company,
              QString::fromUtf8("Łóć")); // the program's code page
}

TEST_F(Distributors, OneTabPerDistributorWithItsLogoIfItHasOne) {
    install();
    // The unusual size lets the later pixmap check prove that this very image was loaded,
    // unscaled.
    QImage logo(24, 16, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(exeDir() + "/nowak.png"));
    serve({"TARNELL", QString::fromUtf8(kPolishRecord),
           "FIRMA=Handel GmbH\r\nKRAJ=DE\r\nADRES1=Hauptstr. 1\r\nADRES3=Berlin\r\nLOGO=none.png",
           "FIRMA=Drugi\r\nKRAJ=PL\r\nLOGO=../nowak.png"});
    TFormO window(nullptr, true);
    ASSERT_TRUE(window.FDistributors);
    // Four records give three tabs because the maker's own is left out. The two PL records keep
    // separate tabs, so a country isn't a key.
    ASSERT_EQ(window.FTabControl->count(), 3);
    EXPECT_EQ(window.FTabControl->tabText(0), "PL");
    EXPECT_EQ(window.FTabControl->tabText(1), "DE");
    EXPECT_EQ(window.FTabControl->tabText(2), "PL");

    EXPECT_EQ(window.FLabelCompany->text(), "Auto-Serwis Nowak");
    EXPECT_EQ(window.FLabelAddress->text(), QString::fromUtf8("ul. Długa 5\n00-001 Warszawa"));
    EXPECT_EQ(window.FLabelWww->text(), "www.nowak.example");
    EXPECT_EQ(window.FImageLogo->pixmap().size(), QSize(24, 16));

    // Taken while the first tab shows a logo, a phone number and two address lines, so the
    // comparison with the sparser second tab means something.
    const QSize size = window.sizeHint();
    window.FTabControl->setCurrentIndex(1);
    EXPECT_EQ(window.FLabelCompany->text(), "Handel GmbH");
    // ADRES2 is absent, so the address ends after the first line and Berlin in ADRES3 isn't shown.
    EXPECT_EQ(window.FLabelAddress->text(), "Hauptstr. 1");
    EXPECT_TRUE(window.FImageLogo->pixmap().isNull()); // a missing logo is left out
    // The window is never shown, so isVisible() would be false for any label; isVisibleTo() tells
    // whether this one was hidden itself.
    EXPECT_FALSE(window.FLabelPhone->isVisibleTo(&window));
    EXPECT_EQ(window.sizeHint(), size); // tabs never resize the window

    // A logo is only ever a file beside the library.
    window.FTabControl->setCurrentIndex(2);
    // The record says ../nowak.png, yet the image saved in the program directory is found, because
    // the folder part is dropped.
    EXPECT_FALSE(window.FImageLogo->pixmap().isNull());
    EXPECT_EQ(window.FLabelMakerWww->text(), Maker().web);
}

TEST_F(Distributors, TheMenuCommandShowsOnlyWithDistributors) {
    install();
    serve({"TARNELL"});
    {
        TFormZQD640 window(QStringList{"zqd640"});
        EXPECT_FALSE(real::part<QAction>(window, "MenuItemDistributors")->isVisible());
        EXPECT_FALSE(real::part<QAction>(window, "MenuItemDistributors")->isEnabled());
    }
    // This record has no country: it counts, which is enough to show the command, but it can't be
    // displayed.
    serve({"TARNELL", "FIRMA=Bez kraju"});
    TFormZQD640 window(QStringList{"zqd640"});
    EXPECT_TRUE(real::part<QAction>(window, "MenuItemDistributors")->isEnabled());
    EXPECT_TRUE(real::part<QAction>(window, "MenuItemDistributors")->isVisible());

    // No usable record: the about window instead.
    bool shown = false;
    testenv::setDialogHandler([&](QDialog& d) {
        // A cast to a reference throws if some other dialog opens, so the wrong window can't pass
        // unnoticed.
        auto& about = dynamic_cast<TFormO&>(d);
        EXPECT_EQ(FormO, &about);
        EXPECT_FALSE(about.FDistributors);
        shown = true;
        return int(QDialog::Accepted);
    });
    real::trigger(window, "MenuItemDistributors");
    EXPECT_TRUE(shown);
    // FormO points to the window only while it is open and must be null again afterwards.
    EXPECT_EQ(FormO, nullptr);
}

TEST_F(Distributors, LinksOpenTheShownAddresses) {
    QList<QUrl> opened;
    testenv::setUrlOpener([&opened](const QUrl& url) { opened << url; });
    TFormO window(nullptr, false);
    window.show();
    QTest::mouseClick(window.FLabelWww, Qt::LeftButton);
    QTest::mouseClick(window.FLabelMail, Qt::LeftButton);
    // The company label is no link, so this click must add nothing to the two addresses expected
    // below.
    QTest::mouseClick(window.FLabelCompany, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>({QUrl("http://" + Maker().web), QUrl("mailto:" + Maker().mail)}));
    EXPECT_EQ(WebLinkUrl("www.a.example").toString(), "http://www.a.example");
    EXPECT_EQ(MailLinkUrl("a@b.example").toString(), "mailto:a@b.example");
    window.Button->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Distributors, AboutTextsAreTranslatedUnlessTheProgramIsStarting) {
    // FormO0 and FormO1 are the captions without and with distributors, picked by the first
    // argument of ComposeAboutTexts.
    L->LoadFromBytes(ScrambledLines({"2057\tEnglish", "[FormO]", "FormO0=About", "FormO1=Dealers",
                                     "Button=Close", "LabelBuild=Build no."}));
    // An empty part takes its label with it: no version gives "ZQD640" without " v ", and no build
    // gives an empty text rather than a bare "Build no.". Without translation the caption is
    // empty, the button stays "&OK" and the build number stands alone.
    const struct {
        bool distributors;
        bool translate;
        QString version;
        QString build;
        AboutTexts expected;
    } cases[] = {
        {false,
         true,
         "3.9",
         "178 (2005/03/09)",
         {"About", "Close", "ZQD640 v 3.9", "Build no. 178 (2005/03/09)"}},
        {true, true, "3.9", "", {"Dealers", "Close", "ZQD640 v 3.9", ""}},
        {false, false, "3.9", "178", {"", "&OK", "ZQD640 v 3.9", "178"}},
        {false, true, "", "178", {"About", "Close", "ZQD640", "Build no. 178"}},
    };
    for (const auto& c : cases) {
        const AboutTexts t = ComposeAboutTexts(c.distributors, c.translate, c.version, c.build);
        EXPECT_EQ(t.caption, c.expected.caption);
        EXPECT_EQ(t.button, c.expected.button);
        EXPECT_EQ(t.title, c.expected.title);
        EXPECT_EQ(t.build, c.expected.build);
    }
    EXPECT_EQ(AboutTitle(), "ZQD640 v " + GetProductVersion());
    // While the language object is busy, a new window must come out as in the untranslated case
    // above, although the texts are loaded.
    L->SetBusy(true);
    TFormO window(nullptr, false);
    EXPECT_EQ(window.windowTitle(), "");
    EXPECT_EQ(window.Button->text(), "&OK");
}
