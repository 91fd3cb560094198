// Every text of the program's windows that a user sees or an assistive tool
// reads comes from the shipped language: each window is made once in Polish
// and once in English, and a text that stays the same in both is one the
// English file does not reach.
#include "LanguageFixtures.h"

#include "app/Tformzqd640.h"
#include "charts/Tformwykres.h"
#include "charts/Tformwykresopcje.h"
#include "charts/Tformzqd640przebiegi.h"
#include "charts/Tformzqd640wykres.h"
#include "charts/Tformzqd640wykresopcje.h"
#include "charts/Tformzqd640wykresznajdz.h"
#include "core/QtTranslations.h"
#include "core/Tformkonfiguracja.h"
#include "core/Tformo.h"
#include "documents/MeasurementDocument.h"
#include "documents/MeasurementFile.h"
#include "documents/Tformzqd640modify.h"
#include "link/Tformfilename.h"
#include "link/Tformfolders.h"
#include "link/Tformlaczenie.h"
#include "link/Tformzqd640queries.h"
#include "link/Tformzqd640serwis.h"
#include "print/MarginsDialog.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// What a window shows and tells assistive tools, each text with the name
// of the part that shows it: its title, its widgets' texts, tool tips and
// accessible names and descriptions, page and column captions, list items,
// its actions' texts and tips, hidden ones too.
using Texts = QMap<QString, QString>;

// Collects the texts from the finished widgets, not from the language file, so words written into
// the code are caught too. findChildren() goes down through all levels and does not ask whether a
// widget is visible. Empty texts get in as well; languageFree() lets them pass later.
Texts textsOf(const QWidget& window) {
    Texts texts;
    const auto add = [&texts](const QObject* part, const QString& text) {
        // The text is the key and the first part that shows it is kept. A text used in several
        // places is therefore reported once, and showsData() judges it by that first part.
        if (!texts.contains(text))
            texts.insert(text, part->objectName() + " (" + part->metaObject()->className() + ")");
    };
    add(&window, window.windowTitle());
    const auto widgets = window.findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        for (const QString& text : {w->toolTip(), w->accessibleName(), w->accessibleDescription(),
                                    w->whatsThis(), w->statusTip()})
            add(w, text);
        if (const auto* label = qobject_cast<const QLabel*>(w))
            add(w, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            add(w, button->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(w))
            add(w, group->title());
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            add(w, edit->placeholderText());
        if (const auto* menu = qobject_cast<const QMenu*>(w))
            add(w, menu->title());
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(w, tabs->tabText(i));
                add(w, tabs->tabToolTip(i));
            }
        }
        // Also finds the bar inside each QTabWidget; its captions are already in the map then and
        // are not added twice.
        if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                add(w, bar->tabText(i));
                add(w, bar->tabToolTip(i));
            }
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        }
        if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                add(w, tree->headerItem()->text(i));
        }
        if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            for (int i = 0; i < table->columnCount(); ++i) {
                // A column without a header item of its own gives null here.
                if (const QTableWidgetItem* item = table->horizontalHeaderItem(i))
                    add(w, item->text());
            }
        }
    }
    // An action without a tool tip of its own returns its text without the mnemonic sign, so
    // "&Open" may enter the map as "Open" too. Both forms are then compared.
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->isSeparator())
            continue;
        for (const QString& text : {action->text(), action->toolTip(), action->statusTip()})
            add(action, text);
    }
    return texts;
}

// Texts that are the same in every language: names, codes, numbers,
// symbols, paths.
bool languageFree(const QString& text) {
    // Matches a text without a single letter of any alphabet, the empty one included: "12:30"
    // passes, "5 km" does not.
    static const QRegularExpression noWords(QStringLiteral("^[^\\p{L}]*$"));
    static const QRegularExpression marker(QStringLiteral("^M[0-9]+$"));
    // Compared whole and with case, so "Ok" or "USB port" would still be reported. A word added
    // here is excused in every window.
    static const QSet<QString> names{"ZQD 640", "ZQD640", "ZQD",     "PC",     "USB",
                                     "COM",     "OK",     "PROGRAM", "SYSTEM", "LOADER",
                                     "RTF",     "INS",    "OVR",     "HTML",   "ZQD640 <=> PC",
                                     // words Polish shares with English
                                     "Start",   "Stop"};
    // Takes away the mnemonic sign, outer blanks and one closing colon, so "&Start:" is looked up
    // as "Start". The test for letters, the path and the "$(" prefix use the text as it came.
    QString plain = QString(text).remove(QLatin1Char('&')).trimmed();
    if (plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    return noWords.match(text).hasMatch() || marker.match(plain).hasMatch() ||
           names.contains(plain) || text.startsWith(QLatin1Char('/')) ||
           text.startsWith(QLatin1String("$("));
}

// Parts that show data rather than words of the program: the maker's name
// and address, the program's title and build, the fonts of the system.
bool showsData(const QString& part) {
    static const QStringList names{"LabelCompany", "LabelStreet",     "LabelCity",  "LabelWww",
                                   "LabelMail",    "LabelAddress",    "LabelPhone", "LabelTitle",
                                   "LabelBuild",   "ComboBoxFontName"};
    // The part reads like "LabelCity (QLabel)", and the piece before the first blank is the object
    // name. Renaming such a widget brings its text back into the comparison.
    return names.contains(part.section(QLatin1Char(' '), 0, 0));
}

// A text is suspect when the English window has it anywhere, not only in the same part. Each
// finding reads like "Drukuj [Button (QPushButton)]", so the message names both the words and the
// place.
QStringList untranslated(const Texts& polish, const Texts& english) {
    QStringList found;
    for (auto it = polish.cbegin(); it != polish.cend(); ++it) {
        if (english.contains(it.key()) && !languageFree(it.key()) && !showsData(it.value()))
            found << it.key() + " [" + it.value() + "]";
    }
    return found;
}

// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so does not compile in a
// function that returns one.
MeasurementDocument recordedRuns() {
    QFile file(QStringLiteral(ZQD_TEST_DATA_DIR "/zqd/type6.plain.zqd"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return MeasurementFile::read(file.readAll()).document;
}

class LanguageCoverage : public ProgramDirTest {
protected:
    // The window made while the language is loaded, and its texts.
    Texts textsIn(const char* language, const std::function<QWidget*()>& make) {
        // The order matters: the program's language and Qt's own texts must both be set before
        // make() runs, because the window takes its texts while it is built. They are read after
        // Unload(), from what the widgets have kept.
        L->LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/") + QLatin1String(language) +
                        QStringLiteral("/zqd640.lng"));
        // Qt's own texts (of its dialogs and helper buttons) follow the
        // language as the program sets them.
        ApplyQtTranslations(locales::qtLocale(L->LocaleId()));
        // Takes ownership of the window that make() returns, so the factories below can use plain
        // new.
        const std::unique_ptr<QWidget> window(make());
        L->Unload();
        return textsOf(*window);
    }
    void TearDown() override {
        // Qt's translations are set for the whole application, so Polish is put back for the tests
        // that follow, before the base class cleans up.
        ApplyQtTranslations(QLocale(QLocale::Polish, QLocale::Poland));
        ProgramDirTest::TearDown();
    }
};

} // namespace

TEST_F(LanguageCoverage, EveryWindowSpeaksEnglishInTheEnglishProgram) {
    // Two of the factories hold a reference to this document and pass its address to their
    // windows, so it must live until the loop is done.
    const MeasurementDocument runs = recordedRuns();
    // Factories and not windows, since each window is built twice, once per language.
    const struct {
        const char* window;
        std::function<QWidget*()> make;
    } windows[] = {
        {"settings", [] { return new TFormKonfiguracja(nullptr, false, QString(), QString()); }},
        {"about", [] { return new TFormO(nullptr, false); }},
        {"distributors", [] { return new TFormO(nullptr, true); }},
        {"property editor", [] { return new TFormZQD640Modify(nullptr, false); }},
        {"connecting", [] { return new TFormLaczenie(nullptr); }},
        {"busy", [] { return new TFormZQD640Queries(nullptr); }},
        {"file name", [] { return new TFormFileName(nullptr, nullptr); }},
        {"folders", [] { return new TFormFolders(nullptr, 1, 2); }},
        {"service", [] { return new TFormZQD640Serwis(nullptr); }},
        {"run list",
         [&runs] {
             return new TFormZQD640Przebiegi(nullptr, &runs, "06COUNT", "06DATA", "06TYPE",
                                             "06DESCRIPTION", "06SHORTNAME", "06UNIT", "06ADDRESS",
                                             "06DATAMIN", "06DATAMAX", false);
         }},
        {"run list for charts",
         [&runs] {
             // The same window as above with the last argument true, which is a variant with its
             // own texts to check.
             return new TFormZQD640Przebiegi(nullptr, &runs, "06COUNT", "06DATA", "06TYPE",
                                             "06DESCRIPTION", "06SHORTNAME", "06UNIT", "06ADDRESS",
                                             "06DATAMIN", "06DATAMAX", true);
         }},
        {"chart", [] { return new TFormZQD640Wykres(nullptr); }},
        {"chart options", [] { return new TFormZQD640WykresOpcje(nullptr); }},
        {"chart search", [] { return new TFormZQD640WykresZnajdz(nullptr); }},
        {"extended chart",
         [] {
             return new TFormWykres(nullptr, {}, {}, {}, {}, nullptr, 0, "1", "2", "3", 0, 8000,
                                    "0");
         }},
        {"extended chart options", [] { return new TFormWykresOpcje(nullptr); }},
        {"print preview", [] { return new TFormPreview(nullptr, 3, 1); }},
        {"margins", [] { return new MarginsDialog(nullptr, MarginsDialog::Values{}); }},
        {"report editor", [] { return new TFormRaport(nullptr, QString()); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        // C++ leaves open which of the two calls runs first. Either order will do, because each
        // one loads its own language, sets Qt's texts and unloads again.
        const QStringList same =
            untranslated(textsIn("Polski", w.make), textsIn("English", w.make));
        EXPECT_TRUE(same.isEmpty()) << same.join(" | ").toStdString();
    }
}

// The main window in the English program, its menus and tool buttons with
// them.
TEST_F(LanguageCoverage, TheMainWindowSpeaksEnglishInTheEnglishProgram) {
    // The program directory is the parent of the built data, as path() drops the last part:
    // "/build/data" gives "/build".
    testenv::setProgramDirectory(QFileInfo(QStringLiteral(ZQD_BUILT_DATA)).path());
    Texts texts[2];
    const char* languages[] = {"Polski", "English"};
    for (int i = 0; i < 2; ++i) {
        // Here the test does not load the language itself: it writes the choice down before the
        // window is built.
        WriteLanguageDirectory(QStringLiteral(ZQD_BUILT_DATA "/") + languages[i]);
        // Lives for one pass of the loop only, so the Polish window is gone before the English one
        // is made. Its texts are copied out before that.
        const TFormZQD640 window(QStringList{"zqd640"});
        texts[i] = textsOf(window);
        L->Unload();
    }
    const QStringList same = untranslated(texts[0], texts[1]);
    EXPECT_TRUE(same.isEmpty()) << same.join(" | ").toStdString();
}
