/*
 * Checks which texts the windows show under different language files. The sample dialog is
 * translated from small made-up files; the real windows take their texts while they are built, so
 * a language must be loaded or stored before the constructor runs. MainWindowLanguage adds a
 * simulated scanner and a main window that start() rebuilds from the stored language directory. A
 * text the file lacks leaves the one already there. Tests on the shipped files look for missing
 * keys, Polish texts that differ from the design and menu letters used twice.
 */
#include "LanguageFixtures.h"

#include "app/Tformzqd640.h"
#include "charts/Tformzqd640przebiegi.h"
#include "core/MessageTable.h"
#include "core/WindowTranslation.h"
#include "documents/MeasurementDocument.h"
#include "documents/Tformzqd640modify.h"
#include "link/Tformfilename.h"
#include "link/Tformfolders.h"
#include "link/Tformlaczenie.h"
#include "link/Tformzqd640queries.h"
#include "link/Tformzqd640serwis.h"
#include "support/FileDialogProbe.h"
#include "support/RealWidgets.h"
#include "support/ScannerConnection.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// A window with one component of each translated kind.
struct SampleWindow {
    // Parent of the widgets below, which it deletes, so the plain pointers are good only while
    // this window lives.
    QDialog window;
    QLabel* label;
    QPushButton* button;
    QTabWidget* tabs;
    QAction* action;
    QMenu* menu;
    QLabel* unnamed;

    SampleWindow() {
        window.setObjectName("FormSample");
        window.setWindowTitle("Okno");
        label = new QLabel("Etykieta", &window);
        label->setObjectName("LabelName");
        button = new QPushButton("Przycisk", &window);
        button->setObjectName("ButtonGo");
        tabs = new QTabWidget(&window);
        tabs->setObjectName("PageControl");
        // The page has no parent until addTab hands it to the tab widget. The tab's caption is
        // stored there too, but the key that translates it is the object name of the page.
        auto* page = new QWidget;
        page->setObjectName("TabSheetFirst");
        tabs->addTab(page, "Pierwsza");
        action = new QAction("Akcja", &window);
        action->setObjectName("ActionRun");
        menu = new QMenu("Menu", &window);
        menu->setObjectName("MenuMain");
        // Has no object name, so no key may reach it, not even the empty one in the line
        // "=Unnamed".
        unnamed = new QLabel("Bez nazwy", &window);
    }
};

} // namespace

using Translation = ProgramDirTest;

TEST_F(Translation, AWindowTakesItsTextsByComponentName) {
    // Section and key names match without regard to letter case: "[formsample]" serves the window
    // FormSample, and "labelname" the label LabelName. The same key under [FormOther] must not
    // leak in. A value of a lone "|" comes out as an empty text.
    L->LoadFromBytes(
        ScrambledLines({"2057\tEnglish", "[FormOther]", "LabelName=Other", "[formsample]",
                        "FormSample=Window", "labelname=Label", "ButtonGo=|", "TabSheetFirst=First",
                        "ActionRun=Run", "MenuMain=&Main", "=Unnamed"}));
    SampleWindow w;
    TranslateWindow(&w.window);
    EXPECT_EQ(w.window.windowTitle(), "Window");
    EXPECT_EQ(w.label->text(), "Label");
    EXPECT_EQ(w.button->text(), ""); // an empty translation replaces the text
    EXPECT_EQ(w.tabs->tabText(0), "First");
    EXPECT_EQ(w.action->text(), "Run");
    EXPECT_EQ(w.menu->title(), "&Main");
    EXPECT_EQ(w.unnamed->text(), "Bez nazwy");
}

TEST_F(Translation, MissingSectionsAndKeysKeepTheDesignTexts) {
    // Three ways to miss: no section for the window, a section without its keys, and a header with
    // text after the bracket, which does not count as [FormSample], so the key below it goes
    // unused.
    const QStringList files[] = {
        {"2057\tEnglish", "[FormOther]", "LabelName=Other"},
        {"2057\tEnglish", "[FormSample]", "Unrelated=x"},
        {"2057\tEnglish", "[FormSample] x", "LabelName=Other"},
    };
    for (const QStringList& file : files) {
        L->LoadFromBytes(ScrambledLines(file));
        // A fresh window for each file, so the texts checked are the design ones and not what an
        // earlier round left behind.
        SampleWindow w;
        TranslateWindow(&w.window);
        EXPECT_EQ(w.window.windowTitle(), "Okno");
        EXPECT_EQ(w.label->text(), "Etykieta");
        EXPECT_EQ(w.tabs->tabText(0), "Pierwsza");
        EXPECT_EQ(w.menu->title(), "Menu");
    }
    // Nothing loaded at all.
    L->Unload();
    SampleWindow w;
    TranslateWindow(&w.window);
    EXPECT_EQ(w.button->text(), "Przycisk");
}

TEST_F(Translation, WindowsSharingASectionUseItsName) {
    L->LoadFromBytes(ScrambledLines({"2057\tEnglish", "[FormWykres]", "LabelName=Chart"}));
    SampleWindow w;
    // The dialog is still called FormSample; the second argument replaces that name only for
    // finding the section. The components keep their own names as keys.
    TranslateWindow(&w.window, "FormWykres");
    EXPECT_EQ(w.label->text(), "Chart");
}

// The property editor and the run list take their texts when they are made;
// the run list's buttons change their keys with its mode, and its columns
// go by the list's name and their number.
TEST_F(Translation, TheEditorAndTheRunListTranslateThemselves) {
    // There is no ListView1 here, so the middle column keeps "Skrót" between two translated ones.
    // ToolButtonOK stands in both sections with different values, "&Accept" and "&Done", so a
    // window reading the wrong section would fail.
    const QStringList translated = {"2057\tEnglish",          "[FormZQD640Modify]",
                                    "ToolButtonOK=&Accept",   "ToolButtonAnuluj=&Cancel",
                                    "[FormZQD640Przebiegi]",  "FormZQD640Przebiegi=Recorded data",
                                    "ToolButtonOK=&Done",     "ToolButtonAnuluj=&Cancel",
                                    "ToolButtonPowrot=&Back", "ToolButtonWykres=&Chart",
                                    "ListView0=Description",  "ListView2=Unit"};
    // Both sections exist but hold none of the keys looked up, so each text has to fall back by
    // itself and not because its section is missing.
    const QStringList silent = {"2057\tEnglish", "[FormZQD640Modify]", "Other=x",
                                "[FormZQD640Przebiegi]", "Other=x"};
    // The widgets stay the same in both modes and only their keys change. ToolButtonOK reads its
    // own key in the picker and ToolButtonPowrot in the chart list; ToolButtonAnuluj reads its own
    // key or ToolButtonWykres. With the silent file the second button shows "&Wykres" in both
    // modes.
    const struct {
        const QStringList* file;
        bool chartMode;
        QString editorOk, editorCancel, title, ok, other;
        QStringList columns;
    } cases[] = {
        {&translated, false, "&Accept", "&Cancel", "Recorded data", "&Done", "&Cancel",
         QStringList{"Description", QString::fromUtf8("Skrót"), "Unit"}},
        {&translated, true, "&Accept", "&Cancel", "Recorded data", "&Back", "&Chart",
         QStringList{"Description", QString::fromUtf8("Skrót"), "Unit"}},
        {&silent, false, "&OK", "&Anuluj", "Zarejestrowane dane", "&OK", "&Wykres",
         QStringList{"Opis", QString::fromUtf8("Skrót"), "Jednostka"}},
        {&silent, true, "&OK", "&Anuluj", "Zarejestrowane dane", QString::fromUtf8("&Powrót"),
         "&Wykres", QStringList{"Opis", QString::fromUtf8("Skrót"), "Jednostka"}},
    };
    // An empty document is enough, because the captions and columns are made without any runs to
    // list.
    const MeasurementDocument doc;
    const RunKeys k = RunKeys::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chartMode ? "chart list" : "picker");
        L->LoadFromBytes(ScrambledLines(*c.file));
        TFormZQD640Modify editor(nullptr, true);
        EXPECT_EQ(editor.ToolButtonOK->text(), c.editorOk);
        EXPECT_EQ(editor.ToolButtonAnuluj->text(), c.editorCancel);

        TFormZQD640Przebiegi list(nullptr, &doc, k.count, k.data, k.type, k.description,
                                  k.shortName, k.unit, k.address, k.dataMin, k.dataMax,
                                  c.chartMode);
        EXPECT_EQ(list.windowTitle(), c.title);
        EXPECT_EQ(list.ToolButtonOK->text(), c.ok);
        EXPECT_EQ(list.ToolButtonAnuluj->text(), c.other);
        QStringList columns;
        for (int i = 0; i < list.ListView->columnCount(); ++i)
            columns << list.ListView->headerItem()->text(i);
        EXPECT_EQ(columns, c.columns);
    }
}

// The service window's captions go by their names; its title labels keep
// one blank after them, the loader's title is its hidden button's caption,
// and its texts built in code have keys of their own in its section.
TEST_F(Translation, TheServiceWindowTranslatesItself) {
    // The blanks around "Computer" are trimmed and one is put back. SYSTEM has no line, so its
    // built-in text stays. LabelPCWersjaWartosc shows a value and not a caption, so its line here
    // must be ignored.
    L->LoadFromBytes(ScrambledLines({"2057\tEnglish", "[FormZQD640Serwis]",
                                     "FormZQD640Serwis=Service", "LabelPC=  Computer  ",
                                     "RadioButtonZQDLoader=Boot loader", "PROGRAM=Main program",
                                     "NONAME=Untitled", "LabelPCWersjaWartosc=not a value"}));
    TFormZQD640Serwis window(nullptr);
    EXPECT_EQ(window.windowTitle(), "Service");
    EXPECT_EQ(window.LabelPC->text(), "Computer ");
    EXPECT_EQ(window.LabelZQD->text(), "ZQD ");
    EXPECT_EQ(window.LabelLOADER->text(), "Boot loader");
    EXPECT_EQ(window.ProgramName, "Main program");
    EXPECT_EQ(window.SystemName, "SYSTEM");
    EXPECT_EQ(window.NoNameText, "Untitled");
    EXPECT_EQ(window.LabelPCWersjaWartosc->text(), "") << "values start empty";

    // The made-up lines above prove the lookup; this part proves that the shipped file spells its
    // keys the same way. It needs a new window, since the texts are taken during construction.
    L->LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    TFormZQD640Serwis shipped(nullptr);
    EXPECT_EQ(shipped.windowTitle(), "Service connection");
    EXPECT_EQ(shipped.ToolButtonWyslij->text(), "&Send");
    EXPECT_EQ(shipped.LabelZQD620Wersja->text(), "Version");
    EXPECT_EQ(shipped.NoNameText, "Untitled");
}

namespace {

class MainWindowLanguage : public ProgramDirTest {
protected:
    // The window is destroyed before the base fixture's own teardown. Left to the member's
    // destructor it would go later, as TearDown runs before the fixture object is destroyed.
    void TearDown() override {
        window.reset();
        ProgramDirTest::TearDown();
    }
    void start() {
        // The old window goes first, so two main windows never exist at once over the one scanner.
        window.reset();
        // An empty path means the simulator isn't running yet; later calls reuse the running one.
        // ASSERT_TRUE returns from the function it stands in, which is why start() has to be void.
        if (scanner.SlavePath().isEmpty()) {
            ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
        }
        window = std::make_unique<TFormZQD640>(scannerArguments(scanner));
    }
    // The captions of "Połącz" in the menu and on its button, while the
    // scanner is connected.
    QStringList connectedCaptions() {
        // The connection lasts as long as this object. The list is filled before it is destroyed
        // at the return, so both captions are those of the connected state.
        const ScannerConnection connection(*window, scanner);
        return {real::part<QAction>(*window, "MenuItemPolacz")->text(),
                real::part<QToolButton>(*window, "ToolButtonPolacz")->text()};
    }
    // The filters the open and the save dialog start with.
    QString openFilter() {
        return nextFileDialog([this] { real::trigger(*window, "MenuItemOtworz"); }).filter;
    }
    QString saveFilter() {
        // Saving needs a document in the window, so one with a single line is added first.
        // std::move gives it away, and doc must not be used after that.
        auto doc = std::make_unique<MeasurementDocument>();
        doc->add("[DATA]");
        window->documentCommands().AddDocumentNode(QString(), "NOWY.zqd", std::move(doc));
        return nextFileDialog([this] { real::trigger(*window, "MenuItemZapiszJako"); }).filter;
    }
    // Declared before the window and so destroyed after it, which keeps the scanner alive for as
    // long as a window built with its arguments exists.
    sim::Simulator scanner;
    std::unique_ptr<TFormZQD640> window;
};

} // namespace

TEST_F(MainWindowLanguage, StartsInTheStoredLanguage) {
    // Some keys have no line here, among them ToolButtonRozlacz, MenuItemModyfikuj and QUESTION.
    // The checks below expect the design text for those, next to translated neighbours.
    WriteLanguageDirectory(addLanguage(
        "English", 2057,
        {"[FormZQD640]", "FormZQD640=ZQD 640 (EN)", "MenuItemPlik=&File", "MenuItemPolacz=Co&nnect",
         "MenuItemRozlacz=Dis&connect", "MenuItemZapisz=&Save", "MenuItemZapiszJako=Save &as",
         "MenuItemZapiszJakoTXT=Save as &TXT", "MenuItemRaportZapisz=Save report",
         "MenuItemPopupModyfikuj=Properties", "ToolButtonPolacz=Connect", "ToolButtonWykres=Chart",
         "MenuItemCOM=Port", "MenuItemPomoc=&Help", "ERROR=Error", "CLOSE_INFO1=Save it\\r\\nfirst",
         "FILEFILTER=Scanner measurements"}));
    start();
    EXPECT_EQ(window->windowTitle(), "ZQD 640 (EN)");
    EXPECT_EQ(window->baseCaption(), "ZQD 640 (EN)");
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&File");
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->text(), "Co&nnect");
    EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonPolacz")->text(), "Connect");
    // While connected, the menu item takes the caption of MenuItemRozlacz and the button that of
    // ToolButtonRozlacz. The file has only the first, so this one pair holds a translated and a
    // design text.
    EXPECT_EQ(connectedCaptions(), QStringList({"Dis&connect", QString::fromUtf8("Rozłącz")}));
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->text(), "Co&nnect")
        << "and back when the connection has ended";
    EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonPolacz")->text(), "Connect");
    EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonWykres")->text(), "Chart");
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemCOM")->title(), "Port");
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPomoc")->title(), "&Help");
    // The save button's menu copies the translated commands; the modify
    // button's menu is translated by its own names.
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPopupZapisz")->text(), "&Save");
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPopupZapiszJako")->text(), "Save &as");
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPopupZapiszJakoTXT")->text(), "Save as &TXT");
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPopupZapiszJakoRTF")->text(), "Save report");
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPopupModyfikuj")->text(), "Properties");
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemModyfikuj")->text(), "&Modyfikuj");
    // Messages keep their line breaks escaped, and are shown with them.
    EXPECT_EQ(window->messages().Msg("ERROR"), "Error");
    // The line break passes through three forms: the file spells it as the four characters \r\n,
    // Msg gives the two characters \n, and MsgShown gives a real CR LF.
    EXPECT_EQ(window->messages().Msg("CLOSE_INFO1"), "Save it\\nfirst");
    EXPECT_EQ(window->messages().MsgShown("CLOSE_INFO1"), "Save it\r\nfirst");
    EXPECT_EQ(window->messages().Msg("QUESTION"), "Pytanie");
    // The file gives only the description; the pattern part " (*.zqd)|*.zqd" is added to it and is
    // the same in each language.
    EXPECT_EQ(openFilter(), "Scanner measurements (*.zqd)|*.zqd");
    EXPECT_EQ(saveFilter(), "Scanner measurements (*.zqd)|*.zqd");
}

TEST_F(MainWindowLanguage, WithoutALanguageTheDesignTextsStay) {
    start();
    EXPECT_EQ(window->windowTitle(), "ZQD 640");
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&Plik");
    // The design texts differ between the two places: the menu caption carries a letter mark
    // before the "c", the button's has none.
    EXPECT_EQ(connectedCaptions(),
              QStringList({QString::fromUtf8("Rozłą&cz"), QString::fromUtf8("Rozłącz")}));
    EXPECT_EQ(window->messages().Msg("ERROR"), QString::fromUtf8("Błąd"));
    EXPECT_EQ(openFilter(), QString::fromUtf8("Pomiary dokonane przyrządem ZQD640 (*.zqd)|*.zqd"));
}

TEST_F(MainWindowLanguage, AChangeOfLanguageKeepsTextsTheNewFileLacks) {
    const QString english = addLanguage(
        "English", 2057, {"[FormZQD640]", "MenuItemPlik=&File", "ERROR=Error", "WARNING=Warning"});
    const QString other = addLanguage("Deutsch", 1031, {"[FormZQD640]", "ERROR=Fehler"});
    WriteLanguageDirectory(english);
    start();
    ASSERT_EQ(window->messages().Msg("WARNING"), "Warning");
    WriteLanguageDirectory(other);
    // Applies the new file to the open window, without a restart. Only texts found in it are
    // overwritten, so the window now mixes languages: "Fehler" is from the new file, while
    // "Warning" and "&File" stay from the old one and don't go back to the Polish design.
    window->ApplyLanguage();
    EXPECT_EQ(window->messages().Msg("ERROR"), "Fehler");
    EXPECT_EQ(window->messages().Msg("WARNING"), "Warning");
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&File");
}

// The files the program ships: every text of the main window's table and
// menus has its English translation, and the Polish file changes nothing.
TEST(ShippedLanguages, EnglishTranslatesTheMainWindowAndPolishRepeatsTheDesign) {
    TLanguage english;
    english.LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    // 0x0809 is 2057, the same number the made-up English files give in their first line.
    EXPECT_EQ(english.LocaleId(), 0x0809);
    ASSERT_TRUE(english.SelectSection("FormZQD640"));
    // Filled from the built-in messages as name and value pairs, so a message added there is
    // checked here with no change to this test.
    TStringList table;
    FillDefaultMessages(table);
    // The scanner's error texts are the scanner maker's to give.
    const QRegularExpression scannerError("^ERR[0-9A-F]{2}$");
    for (int i = 0; i < table.count(); ++i) {
        // An empty built-in text needs no translation. The pattern wants "ERR" and exactly two
        // upper-case hex digits, as in ERR0A, so a name such as ERROR is still checked.
        if (table.valueFromIndex(i).isEmpty() || scannerError.match(table.name(i)).hasMatch())
            continue;
        // Text gives back its second argument when the key is missing. A control character that no
        // caption would hold makes the gap visible; the design text as a fallback would hide it.
        EXPECT_NE(english.Text(table.name(i), QStringLiteral("\x01")), QStringLiteral("\x01"))
            << "message " << table.name(i).toStdString();
    }

    // Every caption the main window looks up by name.
    const QStringList names = {"FormZQD640",
                               "MenuItemPlik",
                               "MenuItemPolacz",
                               "MenuItemRozlacz",
                               "MenuItemZQD640",
                               "MenuItem0x01",
                               "MenuItem0x02",
                               "MenuItem0x03",
                               "MenuItem0x04",
                               "MenuItem0x05",
                               "MenuItem0x06",
                               "MenuItemImportuj",
                               "MenuItemSerwis",
                               "MenuItemOtworz",
                               "MenuItemZamknij",
                               "MenuItemZapisz",
                               "MenuItemEksport",
                               "MenuItemZapiszJako",
                               "MenuItemZapiszJakoTXT",
                               "MenuItemRaportZapisz",
                               "MenuItemModyfikuj",
                               "MenuItemRaport",
                               "MenuItemPopupModyfikuj",
                               "MenuItemPopupRaport",
                               "MenuItemPodglad",
                               "MenuItemDrukuj",
                               "MenuItemWykres",
                               "MenuItemPomoc",
                               "MenuItemInfo",
                               "MenuItemDistributors",
                               "MenuItemKoniec",
                               "ToolButtonKoniec",
                               "ToolButtonPolacz",
                               "ToolButtonRozlacz",
                               "ToolButtonZQD640",
                               "ToolButtonImportuj",
                               "ToolButtonOtworz",
                               "ToolButtonZamknij",
                               "ToolButtonZapisz",
                               "ToolButtonModyfikuj",
                               "ToolButtonDrukuj",
                               "ToolButtonPodglad",
                               "ToolButtonWykres",
                               "MenuItemOpcje",
                               "MenuItemCOM",
                               "MenuItemUSB",
                               "MenuItemBaza",
                               "MenuItemPodkreslajOpisy"};
    // Unlike the message table, this list is kept by hand: a component that gains a translated
    // caption is checked only once its name is added.
    for (const QString& name : names)
        EXPECT_NE(english.Text(name, QStringLiteral("\x01")), QStringLiteral("\x01"))
            << "component " << name.toStdString();

    // Polish is the design language: its file may repeat the built-in
    // texts, but must not differ from them.
    TLanguage polish;
    polish.LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/Polski/zqd640.lng"));
    EXPECT_EQ(polish.LocaleId(), 0x0415);
    ASSERT_TRUE(polish.SelectSection("FormZQD640"));
    for (int i = 0; i < table.count(); ++i) {
        // The built-in text is the fallback here, so a key the Polish file leaves out passes and
        // only a differing text fails. The table writes a line break as the two characters \n, so
        // a real CR LF from the file is brought to that form before comparing.
        EXPECT_EQ(polish.Text(table.name(i), table.valueFromIndex(i)).replace("\r\n", "\\n"),
                  table.valueFromIndex(i))
            << table.name(i).toStdString();
    }
}

// Alt and a letter opens one item of a menu: in the shipped languages no
// two shown items of one menu share their letter.
TEST_F(MainWindowLanguage, NoTwoItemsOfAMenuShareTheirLetter) {
    // path() gives the parent of the data directory, so the program directory is the folder that
    // contains the data and not the data directory itself.
    testenv::setProgramDirectory(QFileInfo(QStringLiteral(ZQD_BUILT_DATA)).path());
    for (const char* language : {"English", "Polski"}) {
        SCOPED_TRACE(language);
        WriteLanguageDirectory(QStringLiteral(ZQD_BUILT_DATA "/") + QLatin1String(language));
        start();
        for (const QMenu* menu : window->findChildren<QMenu*>()) {
            // Starts empty for each menu, because the same letter may be used again in another
            // one.
            QMap<QChar, QString> taken;
            for (const QAction* item : menu->actions()) {
                // Hidden items take no letter, so two commands may share one as long as they are
                // not both visible when the window has just started.
                if (item->isSeparator() || !item->isVisible())
                    continue;
                const QString text = item->text();
                // Qt marks the letter after a "&". In "Save &as" the match is at 5, so the letter
                // is the "a" at 6. The pattern demands a character after the sign, so at + 1 is
                // always inside the text.
                const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
                if (at < 0)
                    continue;
                // Compared in lower case, since Alt with "F" and with "f" is the same key press.
                const QChar letter = text.at(at + 1).toLower();
                EXPECT_FALSE(taken.contains(letter))
                    << menu->objectName().toStdString() << ": " << text.toStdString() << " and "
                    << taken.value(letter).toStdString();
                taken.insert(letter, text);
            }
        }
        L->Unload();
    }
}

// The shipped English file, chosen in settings, reaches the settings and
// about windows too.
TEST_F(MainWindowLanguage, ShippedEnglishTranslatesTheSettingsAndAboutWindows) {
    testenv::setProgramDirectory(QFileInfo(QStringLiteral(ZQD_BUILT_DATA)).path());
    WriteLanguageDirectory(QStringLiteral(ZQD_BUILT_DATA "/English"));
    QStringList captions;
    // Installed before start(), because the first start already opens a dialog. Each dialog is
    // noted and answered with Rejected at once, so none waits for a user.
    testenv::setDialogHandler([&captions](QDialog& dialog) {
        captions << dialog.windowTitle();
        // For dialogs of another class the cast gives null and only the title is noted. That is
        // why three dialogs leave four captions, the last being the about window's button.
        if (auto* about = qobject_cast<TFormO*>(&dialog))
            captions << about->Button->text();
        return int(QDialog::Rejected);
    });
    start();
    real::trigger(*window, "MenuItemBaza");
    real::trigger(*window, "MenuItemInfo");
    EXPECT_EQ(real::part<QMenu>(*window, "MenuItemPlik")->title(), "&File");
    EXPECT_EQ(window->messages().Msg("QUESTION"), "Question");
    // The stamp page of the first start, the settings, the about window.
    EXPECT_EQ(captions, QStringList({"Settings", "Settings", "About", "&OK"}));
}

// The scanner connection's own windows come up in the shipped English too.
TEST_F(MainWindowLanguage, ShippedEnglishTranslatesTheConnectionWindows) {
    testenv::setProgramDirectory(QFileInfo(QStringLiteral(ZQD_BUILT_DATA)).path());
    WriteLanguageDirectory(QStringLiteral(ZQD_BUILT_DATA "/English"));
    start();
    // These windows are never shown, as their captions are set by the constructors. They live on
    // the stack with the main window as parent, so they must be gone before it is, or it would
    // delete them too; TearDown resets it only after this body has ended.
    TFormLaczenie connecting(window.get());
    EXPECT_EQ(connecting.windowTitle(), "Connecting");
    EXPECT_EQ(connecting.LabelLaczenie->text(), "Establishing communication");
    EXPECT_EQ(connecting.Button->text(), "&Abort");
    TFormZQD640Queries busy(window.get());
    EXPECT_EQ(busy.Button->text(), "Abort");
    TFormFileName name(window.get(), nullptr);
    EXPECT_EQ(name.LabelFileName->text(), "Name");
    EXPECT_EQ(name.ButtonAnuluj->text(), "&Cancel");
    TFormFolders folders(window.get(), 1, 2);
    EXPECT_EQ(folders.LabelFolders->text(), "Folders");
    EXPECT_EQ(folders.ButtonAnuluj->text(), "&Cancel");
}

// Qt's own texts in the boxes and file dialogs follow the language chosen:
// the Polish user is asked "Tak"/"Nie" and opens files with "Anuluj".
TEST_F(MainWindowLanguage, QtsOwnTextsFollowTheLanguage) {
    testenv::setProgramDirectory(QFileInfo(QStringLiteral(ZQD_BUILT_DATA)).path());
    const struct {
        const char* language;
        const char* yes;
        const char* no;
        const char* cancel;
    } cases[] = {
        {"Polski", "&Tak", "&Nie", "Anuluj"},
        {"English", "&Yes", "&No", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        WriteLanguageDirectory(QStringLiteral(ZQD_BUILT_DATA "/") + c.language);
        start();
        window->show();
        // Closing a document is what brings up the Yes and No question, so a new one has to be
        // open before the close button is clicked.
        auto doc = std::make_unique<MeasurementDocument>();
        doc->add("[DATA]");
        window->documentCommands().AddDocumentNode(QString(), "NOWY.zqd", std::move(doc));

        QStringList buttons;
        real::ModalSteps steps;
        // The steps are queued before the clicks, because a click that opens a modal dialog does
        // not return until the dialog is closed. Their order must match that of the clicks below:
        // first the message box, then the file dialog.
        steps
            .then(
                [&](QWidget* shown) {
                    auto* box = static_cast<QMessageBox*>(shown);
                    buttons << box->button(QMessageBox::Yes)->text()
                            << box->button(QMessageBox::No)->text();
                    real::click(box->button(QMessageBox::No));
                },
                "QMessageBox")
            .then(
                [&](QWidget* shown) {
                    // Qt's own file dialog keeps its buttons in a QDialogButtonBox child. A native
                    // dialog of the platform would have none, and its texts would not follow the
                    // program's language.
                    const auto* box = shown->findChild<QDialogButtonBox*>();
                    ASSERT_NE(box, nullptr);
                    buttons << box->button(QDialogButtonBox::Cancel)->text();
                    static_cast<QDialog*>(shown)->reject();
                },
                "QFileDialog");
        real::click(real::part<QToolButton>(*window, "ToolButtonZamknij"));
        real::click(real::part<QToolButton>(*window, "ToolButtonOtworz"));
        EXPECT_TRUE(steps.finish());
        // One joined string, "&Tak | &Nie | Anuluj" for Polish, checks the number, order and
        // wording of the captions together; a step that never ran would leave its part out.
        EXPECT_EQ(buttons.join(" | ").toStdString(),
                  std::string(c.yes) + " | " + c.no + " | " + c.cancel);
        window.reset();
    }
}
