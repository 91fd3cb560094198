/*
 * Tests the configuration choices and their dialog, first on their own and then as the main window
 * opens them, at a start and from its menu. The tests write language files and settings, let the
 * program read them, and compare the stored values, the widgets and the loaded language L. The
 * settings store, L and the program directory are shared between these steps, so the order of
 * writing, unloading and constructing matters. Where a first start is played through the main
 * window, the dialog handler is set before the window is created, because the pages open during
 * its construction.
 */
#include "LanguageFixtures.h"

#include "app/Tformzqd640.h"
#include "core/ConfigurationChoices.h"
#include "core/PathPanel.h"
#include "core/Rejestr.h"
#include "core/Tformkonfiguracja.h"
#include "core/Zasoby.h"
#include "support/FileDialogProbe.h"
#include "support/RealWidgets.h"
#include "support/SettingsFiles.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using Items = QVector<ConfigurationChoices::LanguageItem>;

// Keeps the order of the items, so comparing with a list of one name proves both which language is
// checked and that no second one is.
QStringList checkedNames(const Items& items) {
    QStringList names;
    for (const auto& item : items) {
        if (item.checked)
            names << item.name;
    }
    return names;
}

// Gives object names and not captions, so the result does not depend on the language loaded.
// Hidden pages still count in the tab widget, hence the test of each index.
QStringList visibleTabs(const TFormKonfiguracja& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.PageControl->count(); ++i) {
        if (dialog.PageControl->isTabVisible(i))
            names << dialog.PageControl->widget(i)->objectName();
    }
    return names;
}

// Fixture for the choices and the dialog without a main window. A test calls addLanguages()
// itself, because some need fewer languages or none.
class Configuration : public ProgramDirTest {
protected:
    // Polish, English (United Kingdom) and German files, and files the
    // scan must pass over.
    void addLanguages() {
        // The locale ids are written in hex here and read back in decimal by the scan: 0x0415 is
        // 1045, 0x0809 is 2057 and 0x0407 is 1031.
        polish = addLanguage("Polski", 0x0415, {"[FormKonfiguracja]", "ButtonOK=&Dobrze"});
        english = addLanguage("English", 0x0809,
                              {"[FormKonfiguracja]", "FormKonfiguracja=Settings", "ButtonOK=&OK",
                               "ButtonAnuluj=&Cancel", "TabSheetRegionalne=Regional",
                               "LabelZQD_Hint=Where measurements are kept", "zqd=ZQD folder"});
        german = addLanguage("Deutsch", 0x0407);
    }
    // The folders of the three languages, in the form the settings store them; empty until
    // addLanguages() has run.
    QString polish, english, german;
};

} // namespace

// A file is offered when its name is exactly zqd640.lng, its folder is not hidden and its
// scrambled first line begins with a known locale id. Each file added below breaks one of these
// rules, except the last two.
TEST_F(Configuration, ScanOffersFilesWithAKnownLocaleId) {
    addLanguages();
    addLanguage("Zero", 0);
    addLanguage("Unknown", 4242);
    // The number has to come first on the line: the same two fields in the other order do not
    // count.
    WriteFile(dataDir("NoNumber") + "/zqd640.lng", ScrambledLines({"Polski\t1045"}));
    // Only the first line is looked at, so an id on the second line does not help.
    WriteFile(dataDir("EmptyFirstLine") + "/zqd640.lng", "\r\n" + ScrambledLines({"1045"}));
    WriteFile(dataDir("NotScrambled") + "/zqd640.lng", "1045\tPolski\r\n");
    WriteFile(dataDir("OtherName") + "/ZQD640.lng", ScrambledLines({"1045\tPolski"}));
    WriteFile(dataDir(".hidden") + "/zqd640.lng", ScrambledLines({"1045\tPolski"}));
    // One file directly in Data/ and one beside the program count as well.
    WriteFile(exeDir() + "/Data/zqd640.lng", ScrambledLines({"1029\tCesky"}));
    WriteFile(exeDir() + "/zqd640.lng", ScrambledLines({"1038\tMagyar"}));

    const auto files = ConfigurationChoices::ScanLanguageFiles(exeDir() + "/Data");
    QStringList found;
    // The program directory is cut from the front of each path, as it differs from run to run.
    for (const auto& f : files)
        found << QString("%1 %2").arg(f.path.mid(exeDir().size())).arg(f.localeId);
    // Sorted here because the order in which the scan meets the files is no part of what is
    // tested.
    found.sort();
    EXPECT_EQ(found, QStringList({"/Data/Deutsch/zqd640.lng 1031", "/Data/English/zqd640.lng 2057",
                                  "/Data/Polski/zqd640.lng 1045", "/Data/zqd640.lng 1029",
                                  "/zqd640.lng 1038"}));
}

// The match is by locale id, not by language alone: Austrian German does not take the German file
// and falls back to British English, as French does.
TEST_F(Configuration, FirstStartChoosesTheUsersLanguageElseBritishEnglish) {
    addLanguages();
    const struct {
        QLocale start;
        const QString* expected;
    } cases[] = {
        {QLocale(QLocale::Polish, QLocale::Poland), &polish},
        {QLocale(QLocale::German, QLocale::Germany), &german},
        {QLocale(QLocale::German, QLocale::Austria), &english}, // another locale id
        {QLocale(QLocale::French, QLocale::France), &english},
        {QLocale::c(), &english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.name().toStdString());
        // An empty stored directory makes each round a first start again; without it the language
        // chosen in the round before would be kept.
        WriteLanguageDirectory(QString());
        // Drops the language of the previous round, so that the directory checked below can only
        // come from this one.
        L->Unload();
        testenv::setUserLocale(c.start);
        // Constructing the choices is enough to pick the language, store it and load it.
        const ConfigurationChoices choices(exeDir());
        EXPECT_EQ(ReadLanguageDirectory(), *c.expected); // stored before any OK
        EXPECT_EQ(L->Directory(), *c.expected);
        // A fatal check, since the index is used on the next line and must not be negative.
        ASSERT_GE(choices.LanguageIndex(), 0);
        EXPECT_EQ(QFileInfo(choices.LanguageFiles()[choices.LanguageIndex()].path).path(),
                  *c.expected);
    }
}

// Neither the user's Polish nor the British English fallback has a file, so the one German file
// must not be taken instead. Even OK then stores no language.
TEST_F(Configuration, FirstStartWithoutAMatchingFileChoosesNothing) {
    addLanguage("Deutsch", 0x0407);
    testenv::setUserLocale(QLocale(QLocale::Polish, QLocale::Poland));
    TFormKonfiguracja dialog(nullptr, true, "TabSheetRegionalne", "");
    EXPECT_EQ(ReadLanguageDirectory(), "");
    EXPECT_EQ(L->Directory(), "");
    EXPECT_EQ(dialog.PanelBaza->text(), "");
    ASSERT_EQ(dialog.CheckListBox->count(), 1);
    EXPECT_EQ(dialog.CheckListBox->item(0)->checkState(), Qt::Unchecked);
    dialog.ButtonOKClick();
    EXPECT_EQ(ReadLanguageDirectory(), "");
}

// The language is chosen while the dialog is being built, so its own captions must already be in
// that language when it opens.
TEST_F(Configuration, FirstStartLanguagePageOpensAloneAndTranslated) {
    addLanguages();
    testenv::setUserLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TFormKonfiguracja dialog(nullptr, true, "TabSheetRegionalne", "");
    EXPECT_EQ(visibleTabs(dialog), QStringList({"TabSheetRegionalne"}));
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(dialog.ButtonAnuluj->text(), "&Cancel");
    // The tab is looked up by its page, as its index also counts the hidden tabs before it.
    EXPECT_EQ(dialog.PageControl->tabText(dialog.PageControl->indexOf(dialog.TabSheetRegionalne)),
              "Regional");
    // One line of the language file, LabelZQD_Hint, supplies the tip of both the label and the
    // button of its row.
    EXPECT_EQ(dialog.LabelZQD->toolTip(), "Where measurements are kept");
    EXPECT_EQ(dialog.ButtonZQD->toolTip(), "Where measurements are kept");
    EXPECT_EQ(dialog.FBrowseTitleZQD, "ZQD folder");
    // The English file has no line for this title, so the built-in Polish text stays; a missing
    // line must not empty it.
    EXPECT_EQ(dialog.FBrowseTitleTXT, QString::fromUtf8("Katalog dla plików TXT"));
    EXPECT_EQ(dialog.PanelBaza->text(), "$(ZQD640)/Data/English");
    for (int i = 0; i < dialog.CheckListBox->count(); ++i) {
        const QListWidgetItem* item = dialog.CheckListBox->item(i);
        // Compares two truths, so it fails both when English is unchecked and when another
        // language is checked.
        EXPECT_EQ(item->checkState() == Qt::Checked, item->text().contains("English"))
            << item->text().toStdString();
    }
    // The program directory is the current directory from now on.
    EXPECT_EQ(QDir::currentPath(), QDir(exeDir()).absolutePath());
}

// With "only" set and a page named, that page is shown alone; otherwise the three usual pages are
// shown, less the hidden one. The named page becomes the current one in each case, and without a
// name the first page does.
TEST_F(Configuration, ThePagesShownFollowTheUse) {
    const struct {
        bool only;
        const char* page;
        const char* hidden;
        QStringList tabs;
        const char* current;
    } cases[] = {
        {false,
         "",
         "",
         {"TabSheetKatalogi", "TabSheetPieczatka", "TabSheetRegionalne"},
         "TabSheetKatalogi"},
        {true, "TabSheetPieczatka", "", {"TabSheetPieczatka"}, "TabSheetPieczatka"},
        {false,
         "TabSheetRegionalne",
         "TabSheetKatalogi",
         {"TabSheetPieczatka", "TabSheetRegionalne"},
         "TabSheetRegionalne"},
        {true,
         "",
         "",
         {"TabSheetKatalogi", "TabSheetPieczatka", "TabSheetRegionalne"},
         "TabSheetKatalogi"},                                     // only one page needs its name
        {true, "TabSheetInterfejs", "", {}, "TabSheetInterfejs"}, // a page never shown stays hidden
    };
    for (const auto& c : cases) {
        TFormKonfiguracja dialog(nullptr, c.only, c.page, c.hidden);
        EXPECT_EQ(visibleTabs(dialog), c.tabs) << c.page;
        // Checked apart from the visible tabs because the two can differ: in the last case
        // TabSheetInterfejs is current though no tab is visible.
        EXPECT_EQ(dialog.PageControl->currentWidget()->objectName(), c.current);
        EXPECT_FALSE(dialog.PanelMiasto->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.PanelLOG->isEnabled());
    }
}

// The macro stands for the program directory only as a whole folder name at the front of a path,
// and a path is shown without its trailing slash and its "." and ".." parts.
TEST_F(Configuration, PathsShowWithTheProgramDirectoryAsAMacro) {
    QDir(exeDir()).mkpath("zqd/sub");
    // Creates a sibling whose path is the program directory's plus "0". A plain comparison of the
    // beginnings would wrongly show it as "$(ZQD640)0".
    QDir(exeDir()).mkpath("../" + QFileInfo(exeDir()).fileName() + "0");
    const ConfigurationChoices choices(exeDir());
    const QString exe = QDir(exeDir()).absolutePath();
    const struct {
        QString stored;
        QString shown;
        QString kept;
    } cases[] = {
        {"", "", ""},
        {exe, "$(ZQD640)", exe},
        {exe + "/zqd/sub/", "$(ZQD640)/zqd/sub", exe + "/zqd/sub"},
        {exe + "/zqd/./sub/../sub", "$(ZQD640)/zqd/sub", exe + "/zqd/sub"},
        {exe + "0", exe + "0", exe + "0"}, // a sibling that only begins alike
        // One that cannot be found is shown and kept as it was stored.
        {exe + "/unplugged/disk", "$(ZQD640)/unplugged/disk", exe + "/unplugged/disk"},
        {"/media/not-mounted/zqd", "/media/not-mounted/zqd", "/media/not-mounted/zqd"},
    };
    for (const auto& c : cases) {
        // A copy is passed because DisplayPath changes its argument to the clean form:
        // "zqd/./sub/../sub" comes back as "zqd/sub". Both the result and the changed argument are
        // checked.
        QString path = c.stored;
        EXPECT_EQ(choices.DisplayPath(path), c.shown) << c.stored.toStdString();
        EXPECT_EQ(path, c.kept) << c.stored.toStdString();
    }
}

// Plays clicks on the bare items, without a dialog: a test changes one check mark and lets
// ApplyCheckRule repair the list and set LanguageDirectory.
TEST_F(Configuration, ExactlyOneLanguageStaysChecked) {
    addLanguages();
    WriteLanguageDirectory(polish);
    ConfigurationChoices choices(exeDir());
    Items items = choices.LanguageItems();
    ASSERT_EQ(items.size(), 3);
    ASSERT_EQ(checkedNames(items), QStringList({"Polski"}));
    // Finds a row by part of its name, since the position depends on the sorting. It looks into
    // the items as they are at the time of the call, and gives -1 when nothing matches.
    const auto row = [&items](const QString& part) {
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].name.contains(part))
                return i;
        }
        return -1;
    };

    // Unchecking the chosen language checks it again.
    items[row("Polski")].checked = false;
    // No item is checked at this point, so the rule has to restore the mark from the language
    // chosen before.
    choices.ApplyCheckRule(items);
    EXPECT_EQ(checkedNames(items), QStringList({"Polski"}));
    EXPECT_EQ(choices.LanguageDirectory, polish);

    // Checking another one makes it the only choice.
    items[row("Deutsch")].checked = true;
    // Two items are checked now, Polski from before and Deutsch just added. The new one must win
    // wherever it stands in the list.
    choices.ApplyCheckRule(items);
    EXPECT_EQ(checkedNames(items), QStringList({items[row("Deutsch")].name}));
    EXPECT_EQ(choices.LanguageDirectory, german);
}

TEST_F(Configuration, TheListIsSortedByNameAndClicksFollowTheRule) {
    addLanguages();
    WriteLanguageDirectory(english);
    TFormKonfiguracja dialog(nullptr, false, "", "");
    QStringList shown;
    for (int i = 0; i < dialog.CheckListBox->count(); ++i)
        shown << dialog.CheckListBox->item(i)->text();
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    // Compares with a copy sorted by the user's collation, so no fixed order of names is written
    // into the test.
    EXPECT_EQ(shown, sorted);

    const auto item = [&dialog](const QString& prefix) {
        // Matches anywhere in the text, and value(0) gives a null pointer when no item is found.
        return dialog.CheckListBox->findItems(prefix, Qt::MatchContains).value(0);
    };
    item("Polski")->setCheckState(Qt::Checked); // as a click does
    EXPECT_EQ(item("Polski")->checkState(), Qt::Checked);
    EXPECT_EQ(item("English")->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.PanelBaza->text(), "$(ZQD640)/Data/Polski");
    EXPECT_EQ(dialog.FLanguageDirectory(), polish);
}

// Follows one settings store through four steps: Cancel after changes, OK without changes, OK on
// the stamp page alone, and the values read back after each. The blocks end the first two dialogs
// before the next one reads the settings.
TEST_F(Configuration, OkWritesEveryValueShownAndCancelNone) {
    addLanguages();
    WriteLanguageDirectory(english);
    const QString zqd = exeDir() + "/pomiary";
    QDir().mkpath(zqd);
    // Stored with a slash at the end, so that the last check can tell the clean form from the
    // stored one.
    WriteDirectorySetting("ZQDsDirectory", zqd + "/");
    const QString stamp = QString::fromUtf8("Stara stacja\r\nul. Długa 1");
    WriteStamp(stamp);

    {
        TFormKonfiguracja dialog(nullptr, false, "", "");
        dialog.RichEdit->setPlainText("Zmieniona");
        dialog.CheckListBox->findItems("Polski", Qt::MatchContains)[0]->setCheckState(Qt::Checked);
        EXPECT_TRUE(dialog.ButtonAnuluj->isVisibleTo(&dialog));
        dialog.ButtonAnuluj->click();
        // Both the stamp and the language were changed in the dialog, so the two reads that follow
        // would show either of them leaking through Cancel.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ReadStamp(), stamp);
    EXPECT_EQ(ReadLanguageDirectory(), english);
    {
        TFormKonfiguracja unchanged(nullptr, false, "", "");
        // The CR LF of the stored stamp must count as one line break: two lines, with no empty one
        // between them.
        EXPECT_EQ(unchanged.RichEdit->blockCount(), 2);
        unchanged.ButtonOKClick();
    }
    // OK rewrites the stamp even when it was not touched, so the text must survive the way from CR
    // LF to the editor's lines and back.
    EXPECT_EQ(ReadStamp(), stamp);

    // The stamp page alone still stores the language and the directories,
    // in their clean form.
    TFormKonfiguracja dialog(nullptr, true, "TabSheetPieczatka", "");
    dialog.RichEdit->setPlainText("Stacja Kontroli\nul. Krótka 1");
    dialog.ButtonOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The editor's single LF is stored as CR LF.
    EXPECT_EQ(ReadStamp(), QString::fromUtf8("Stacja Kontroli\r\nul. Krótka 1"));
    EXPECT_EQ(ReadLanguageDirectory(), english);
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), zqd);
    // This directory was never stored; OK writes the default that was shown, the program
    // directory.
    EXPECT_EQ(ReadDirectorySetting("TXTsDirectory"), exeDir());
}

// Changing the stamp also writes the directories back, so one that is missing at the moment, such
// as a drive not plugged in, must not be replaced by a default.
TEST_F(Configuration, ADirectoryThatCannotBeFoundSurvivesAStampChange) {
    const QString away = "/media/usb-stick-not-plugged/zqd";
    // A missing folder inside the program directory; the other lies outside it. Only this one is
    // shown with the macro, and both are stored in full.
    const QString gone = exeDir() + "/removed";
    WriteDirectorySetting("ZQDsDirectory", away);
    WriteDirectorySetting("RTFsDirectory", gone);
    TFormKonfiguracja dialog(nullptr, true, "TabSheetPieczatka", "");
    EXPECT_EQ(dialog.PanelZQD->text(), away);
    EXPECT_EQ(dialog.PanelRTF->text(), "$(ZQD640)/removed");
    dialog.RichEdit->setPlainText("Nowa pieczątka");
    dialog.ButtonOKClick();
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), away);
    EXPECT_EQ(ReadDirectorySetting("RTFsDirectory"), gone);
    EXPECT_EQ(ReadStamp(), QString::fromUtf8("Nowa pieczątka"));
}

TEST_F(Configuration, BrowsingChangesOnlyTheRowsDirectory) {
    const QString chosen = exeDir() + "/raporty";
    QDir().mkpath(chosen);
    QStringList titles;
    QStringList starts;
    QString answer = chosen;
    // Stands in for the folder dialog. It captures answer by reference, so a later change of it
    // decides what the next click returns.
    testenv::setDirectoryHandler([&](QWidget*, const QString& title, const QString& start) {
        titles << title;
        starts << start;
        return answer;
    });
    TFormKonfiguracja dialog(nullptr, false, "", "");
    dialog.ButtonRTF->click();
    EXPECT_EQ(dialog.FRTFsDirectory(), chosen);
    EXPECT_EQ(dialog.PanelRTF->text(), "$(ZQD640)/raporty");
    EXPECT_EQ(dialog.FZQDsDirectory(), QDir(exeDir()).absolutePath());
    // An empty answer is what a cancelled folder dialog gives; the row must keep the folder chosen
    // before.
    answer.clear(); // cancelled
    dialog.ButtonRTF->click();
    EXPECT_EQ(dialog.FRTFsDirectory(), chosen);
    dialog.ButtonTXT->click();
    EXPECT_EQ(dialog.PanelTXT->text(), "$(ZQD640)");
    EXPECT_EQ(titles, QStringList({QString::fromUtf8("Katalog dla raportów"),
                                   QString::fromUtf8("Katalog dla raportów"),
                                   QString::fromUtf8("Katalog dla plików TXT")}));
    // Each dialog starts in the row's own directory: the second click on RTF in the folder just
    // chosen, the click on TXT still in the program directory.
    EXPECT_EQ(starts,
              QStringList({QDir(exeDir()).absolutePath(), chosen, QDir(exeDir()).absolutePath()}));
}

// Without Anuluj every way out is OK, and writes what OK writes.
// The first start's stamp page as the user meets it: typed into at once,
// Enter starts a line, Tab moves on, and Ctrl+Tab opens no hidden page.
TEST_F(Configuration, TheStampPageTakesTheKeysAndHidesItsOtherPages) {
    WriteStamp(QString());
    TFormKonfiguracja dialog(nullptr, true, "TabSheetPieczatka", "");
    // Hidden by the caller and not by the dialog, as on a first start.
    dialog.ButtonAnuluj->setVisible(false);
    dialog.show();
    dialog.activateWindow();
    // Key events go by the focus, which is settled only once the window is active; a failure here
    // would make the later checks meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(dialog.focusWidget(), dialog.RichEdit) << "typed into without a click";
    QTest::keyClicks(dialog.focusWidget(), "Firma");
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QTest::keyClicks(dialog.focusWidget(), "ul. Polna 1");
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the stamp is a new line";
    QTest::keyClick(dialog.RichEdit, Qt::Key_Tab);
    EXPECT_NE(dialog.focusWidget(), dialog.RichEdit) << "Tab moves on";
    // Tries both directions, because a tab widget steps forward on Ctrl+Tab and back on
    // Ctrl+Shift+Tab.
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        QTest::keyClick(dialog.PageControl, Qt::Key_Tab, mods);
        EXPECT_EQ(dialog.PageControl->currentWidget(), dialog.TabSheetPieczatka);
    }
    dialog.ButtonOK->click();
    // The exact text also shows that Tab left no character in the stamp.
    EXPECT_EQ(ReadStamp(), "Firma\r\nul. Polna 1");
}

// Hiding Anuluj changes what reject() and close() do: both must then end as Accepted and store the
// stamp. Each way starts from an empty stamp, so the text read can only come from its own round.
TEST_F(Configuration, WithoutCancelTheDialogIsLeftOnlyWithOk) {
    const struct {
        const char* way;
        std::function<void(TFormKonfiguracja&)> leave;
    } ways[] = {
        {"OK", [](TFormKonfiguracja& d) { d.ButtonOK->click(); }},
        {"Escape", [](TFormKonfiguracja& d) { d.reject(); }},
        {"the close box", [](TFormKonfiguracja& d) { d.close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        WriteStamp(QString());
        TFormKonfiguracja dialog(nullptr, true, "TabSheetPieczatka", "");
        dialog.ButtonAnuluj->setVisible(false);
        dialog.show();
        dialog.RichEdit->setPlainText("Stacja kontroli");
        w.leave(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ReadStamp(), "Stacja kontroli");
    }
}

namespace {

// Fixture for the dialog as the main window uses it. A test prepares files, settings and handlers
// first and then calls start().
class ConfigurationCommand : public Configuration {
protected:
    // The window goes first, while the settings and the program directory it uses are still there.
    void TearDown() override {
        window.reset();
        Configuration::TearDown();
    }
    // Constructing the window plays the whole start, including the pages of a first start.
    void start() { window = std::make_unique<TFormZQD640>(QStringList{"zqd640"}); }
    // The folder the open command's file dialog starts in: the .zqd folder
    // the configuration chose.
    QString zqdFolderOffered() {
        // Shows which directory the window really uses, not merely which one is stored: it
        // triggers the open command and reads the folder its file dialog was given.
        return nextFileDialog([this] { real::trigger(*window, "MenuItemOtworz"); }).initialDir;
    }
    std::unique_ptr<TFormZQD640> window;
};

} // namespace

// The order of the two pages matters: the language is settled before the user is asked for the
// stamp.
TEST_F(ConfigurationCommand, FirstStartAsksForTheLanguageAndThenTheStamp) {
    addLanguages();
    testenv::setUserLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QStringList shown;
    testenv::setDialogHandler([&](QDialog& d) {
        // Casts to a reference, so a dialog of another type throws and fails the test.
        auto& dialog = dynamic_cast<TFormKonfiguracja&>(d);
        shown << visibleTabs(dialog).join(",");
        EXPECT_FALSE(dialog.ButtonAnuluj->isVisibleTo(&dialog));
        if (dialog.PageControl->currentWidget() == dialog.TabSheetPieczatka)
            dialog.RichEdit->setPlainText("Stacja");
        dialog.ButtonOKClick();
        return dialog.result();
    });
    start();
    EXPECT_EQ(shown, QStringList({"TabSheetRegionalne", "TabSheetPieczatka"}));
    EXPECT_EQ(ReadLanguageDirectory(), english);
    EXPECT_EQ(ReadStamp(), "Stacja");
    // The global pointer is set only while a dialog is open; left behind, it would point to a
    // destroyed one.
    EXPECT_EQ(FormKonfiguracja, nullptr);
}

TEST_F(ConfigurationCommand, OkTakesDirectoriesAndAChangedLanguageOver) {
    addLanguages();
    WriteLanguageDirectory(polish);
    const QString zqd = exeDir() + "/zqd";
    QDir().mkpath(zqd);
    start();
    // Checks the state before the command, so that the same two questions asked afterwards prove a
    // change.
    ASSERT_EQ(zqdFolderOffered(), QDir(exeDir()).absolutePath());
    ASSERT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&Plik");

    // Gives the English file a caption for the main window, whose menu title then shows whether
    // the window was translated again.
    addLanguage("English", 0x0809, {"[FormZQD640]", "MenuItemPlik=&File"});
    testenv::setDialogHandler([&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormKonfiguracja&>(d);
        EXPECT_EQ(FormKonfiguracja, &dialog);
        EXPECT_TRUE(dialog.ButtonAnuluj->isVisibleTo(&dialog));
        // Sets the directory directly in the choices, which spares the folder dialog; OK takes it
        // from there.
        dialog.choices().ZQDsDirectory = zqd;
        dialog.CheckListBox->findItems("English", Qt::MatchContains)[0]->setCheckState(Qt::Checked);
        dialog.ButtonOKClick();
        return dialog.result();
    });
    real::trigger(*window, "MenuItemBaza");
    EXPECT_EQ(zqdFolderOffered(), zqd);
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&File");
    EXPECT_EQ(FormKonfiguracja, nullptr);
}

// The first half changes both a directory and the language and then cancels; the second presses OK
// with nothing changed.
TEST_F(ConfigurationCommand, CancelAndUnchangedOkLeaveTheWindowAlone) {
    addLanguages();
    WriteLanguageDirectory(english);
    start();
    ASSERT_EQ(window->windowTitle(), "ZQD 640");
    const QString zqd = exeDir() + "/zqd";
    QDir().mkpath(zqd);
    testenv::setDialogHandler([&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormKonfiguracja&>(d);
        dialog.choices().ZQDsDirectory = zqd;
        dialog.CheckListBox->findItems("Polski", Qt::MatchContains)[0]->setCheckState(Qt::Checked);
        dialog.ButtonAnuluj->click();
        return dialog.result();
    });
    real::trigger(*window, "MenuItemBaza");
    EXPECT_EQ(ReadLanguageDirectory(), english);
    // The open command must still offer the old folder, although the cancelled dialog held another
    // one.
    EXPECT_EQ(zqdFolderOffered(), QDir(exeDir()).absolutePath());

    // OK with the language unchanged does not translate the window again:
    // a caption set since then stays.
    testenv::setDialogHandler([&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormKonfiguracja&>(d);
        dialog.ButtonOKClick();
        return dialog.result();
    });
    window->setWindowTitle("changed since");
    real::trigger(*window, "MenuItemBaza");
    EXPECT_EQ(window->windowTitle(), "changed since");
    EXPECT_EQ(ReadLanguageDirectory(), english);
}

// A start is counted before the window shows, so that a program ended at once
// still counts it; a first start only once its stamp page is answered, so
// that a start ended on that page asks for the stamp again. The language
// the start applies is the one stored, or the one the first start chose.
TEST_F(ConfigurationCommand, EachStartCountsOnceAndAFirstStartOnlyAfterItsStampPage) {
    addLanguages();
    // English names its file menu.
    english =
        addLanguage("English", 0x0809,
                    {"[FormKonfiguracja]", "ButtonOK=&OK", "[FormZQD640]", "MenuItemPlik=&File"});
    testenv::setUserLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct Case {
        const char* what;
        QString storedLanguage;
        int startsBefore;
        QStringList pages;
    };
    const Case cases[] = {
        {"the first start", "", 0, {"TabSheetRegionalne", "TabSheetPieczatka"}},
        {"a language stored, no start counted", english, 0, {"TabSheetPieczatka"}},
        {"a later start", english, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroys the window of the previous round before the settings are cleared, so that
        // nothing it does on its way out lands in the new round.
        window.reset();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "TARNELL", "ZQD640").clear();
        L->Unload();
        // For a first start the language key is left out of the cleared settings altogether.
        if (!c.storedLanguage.isEmpty())
            WriteLanguageDirectory(c.storedLanguage);
        // Builds the earlier count through the program's own counter: three calls for the later
        // start, which must then end at 4.
        for (int i = 0; i < c.startsBefore; ++i)
            IncrementStartCounter();
        QStringList pages;
        // Takes the icon away, so that the one found on the pages must have been set by this start
        // and not by an earlier one.
        QApplication::setWindowIcon(QIcon());
        // Compares rendered pictures, because QIcon offers no comparison of its own.
        const auto programIcon = [] {
            return QApplication::windowIcon().pixmap(32, 32).toImage() ==
                   ProgramIcon().pixmap(32, 32).toImage();
        };
        testenv::setDialogHandler([&](QDialog& d) {
            auto& dialog = dynamic_cast<TFormKonfiguracja&>(d);
            pages << dialog.PageControl->currentWidget()->objectName();
            // The count is read while the page is still open; counting earlier would make an
            // abandoned first start look like a completed one.
            EXPECT_EQ(ReadStartCounter(), c.startsBefore) << "not counted while a page is open";
            EXPECT_TRUE(programIcon()) << "every page shows the program's icon";
            if (dialog.PageControl->currentWidget() == dialog.TabSheetPieczatka)
                dialog.RichEdit->setPlainText("Stacja");
            dialog.ButtonOKClick();
            return dialog.result();
        });
        start();
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(ReadStartCounter(), c.startsBefore + 1);
        EXPECT_EQ(ReadLanguageDirectory(), english);
        EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&File");
        EXPECT_TRUE(programIcon());
    }
}

// A settings file may hold values in a form the program never writes: a
// typed value that the settings library's own reader would decode, here a
// list asking for about 100 GB. The program starts all the same, as on a
// first start with every default, and what it does not write again stays
// in the file as it was.
TEST_F(ConfigurationCommand, DamagedSettingsStartTheProgramWithTheDefaults) {
    addLanguages();
    testenv::setUserLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The doubled backslashes put single ones into the file, which therefore holds the escape
    // sequences as text for the reader to decode.
    const QByteArray huge = "@Variant(\\0\\0\\0\\v\\0\\xff\\xff\\xff\\xff)";
    // Puts typed values in several places: plain, quoted, as the first entry of a list, and in
    // each of the three groups the program reads.
    const QByteArray content = "[General]\nDataBase=" + huge + "\ncounter=" + huge + "\nsign=\"" +
                               huge +
                               "\"\nZQDsDirectory=\\100ByteArray(/tmp)\n"
                               "[COM]\nName=" +
                               huge +
                               "\nBaudRate=@ByteArray(115200)\n"
                               "[GRAPH]\nDeltaTime=@DateTime(\\0\\0\\0\\x10\\0)\nBrightness=" +
                               huge + "\nAxisColor=" + huge + ", 1\n";
    // Both files are damaged, because QSettings looks in the system scope for a key it does not
    // find in the user scope.
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        const QString path = SettingsFileOf(scope);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its content written out, when the loop body ends, which is
        // before the program starts.
        file.write(content);
    }

    QStringList pages;
    // A start value no stamp box would hold, so that an empty stamp can be told from a page that
    // never opened.
    QString stampShown = QStringLiteral("not shown");
    testenv::setDialogHandler([&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormKonfiguracja&>(d);
        pages << dialog.PageControl->currentWidget()->objectName();
        if (dialog.PageControl->currentWidget() == dialog.TabSheetPieczatka) {
            // Read before the test types its own stamp over it.
            stampShown = dialog.RichEdit->toPlainText();
            dialog.RichEdit->setPlainText("Stacja");
        }
        dialog.ButtonOKClick();
        return dialog.result();
    });
    start();
    EXPECT_EQ(pages, QStringList({"TabSheetRegionalne", "TabSheetPieczatka"}));
    EXPECT_EQ(stampShown, "");
    // The damaged counter is taken as 0, so this start makes it 1.
    EXPECT_EQ(ReadStartCounter(), 1);
    EXPECT_EQ(ReadLanguageDirectory(), english);
    EXPECT_EQ(zqdFolderOffered(), QDir(exeDir()).absolutePath());
    EXPECT_EQ(ReadComSettings(), DefaultComSettings());
    // None of the defaults is 7, so a field that ReadGraphSettings left alone would show in the
    // comparison.
    TGraphSettings graph{7, 7, 7, 7, 7};
    ReadGraphSettings(graph);
    EXPECT_EQ(graph, (TGraphSettings{3.0, 1.0, 0x000000, 0x00FFFF, 0xFFFF00}));

    // The window is destroyed first, so the file is read after the program has finished with it.
    window.reset();
    QFile file(SettingsFileOf(QSettings::UserScope));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    // The line breaks on both sides make this a check of the whole line: a value written again in
    // another form would not match.
    EXPECT_TRUE(kept.contains("\nBrightness=" + huge + "\n")) << kept.constData();
    EXPECT_TRUE(kept.contains("\nName=" + huge + "\n")) << kept.constData();
}

// A long folder path is cut in its middle, where its start and its end stay
// readable; the whole path is the panel's tool tip. A short one shows whole.
TEST_F(ConfigurationCommand, LongFolderPathsAreCutInTheMiddleWithTheWholePathAsTheirTip) {
    addLanguages();
    WriteLanguageDirectory(polish);
    // The path grows by twelve folders, far wider than the panel. It does not exist, which is no
    // hindrance, as a missing directory is shown as stored.
    QString longPath = QStringLiteral("/media/archiwum");
    for (int i = 0; i < 12; ++i)
        longPath += QStringLiteral("/stacja-kontroli-pojazdow-%1").arg(i);
    longPath += QStringLiteral("/POMIARY");
    const QString shortPath = QStringLiteral("/media/txt");
    WriteDirectorySetting(QLatin1String(ConfigurationChoices::kZQDsDirectory), longPath);
    WriteDirectorySetting(QLatin1String(ConfigurationChoices::kTXTsDirectory), shortPath);
    start();
    window->show();

    real::ModalSteps steps;
    // The step is prepared before the menu is clicked, because the dialog is modal and has to be
    // examined and closed while it is open.
    steps.then(
        [&](QWidget* shown) {
            auto* dialog = qobject_cast<TFormKonfiguracja*>(shown);
            ASSERT_NE(dialog, nullptr);
            // shownText() is what is painted, with the cut; text() stays the whole path, so code
            // that reads the panel is not affected by its width.
            const QString zqd = dialog->PanelZQD->shownText();
            EXPECT_EQ(dialog->PanelZQD->text(), longPath);
            EXPECT_LT(zqd.size(), longPath.size());
            EXPECT_TRUE(zqd.startsWith("/media/archiwum/")) << zqd.toStdString();
            EXPECT_TRUE(zqd.endsWith("/POMIARY")) << zqd.toStdString();
            EXPECT_TRUE(zqd.contains(QChar(0x2026))) << "the cut is shown";
            // Measured in the panel's own font, since a shorter text alone does not prove that it
            // fits.
            EXPECT_LE(dialog->PanelZQD->fontMetrics().horizontalAdvance(zqd),
                      dialog->PanelZQD->contentsRect().width());
            EXPECT_EQ(dialog->PanelZQD->toolTip(), longPath);
            EXPECT_EQ(dialog->PanelZQD->accessibleName(), longPath);
            EXPECT_EQ(dialog->PanelTXT->shownText(), shortPath);
            EXPECT_EQ(dialog->PanelTXT->toolTip(), shortPath);
            EXPECT_LE(dialog->frameGeometry().width(),
                      dialog->screen()->availableGeometry().width())
                << "the long path does not widen the window";
            // Closes the dialog; otherwise the click on the menu item that opened it would not
            // return.
            real::click(dialog->ButtonAnuluj);
        },
        "TFormKonfiguracja");
    QMenu* options = real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemOpcje"));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(real::clickMenuItem(options, real::part<QAction>(*window, "MenuItemBaza")));
    // Confirms that the step really ran; without this the test would pass when no dialog opened.
    EXPECT_TRUE(steps.finish());
}
