/*
 * Exercises the property editor at three levels: its row model alone, its window alone, and the
 * commands of a real main window that open it on a document. For the commands, each fixture
 * installs a window runner that receives the open editor, records what it shows and plays the user
 * through a callback. The helpers act on the grid of the current page and end with OK or Anuluj.
 * After the command returns, the tests compare the document's lines and, for session documents,
 * the saved state, tree image, title and data view.
 */
#include "app/Tformzqd640.h"
#include "core/Myutils.h"
#include "documents/MeasurementDocument.h"
#include "documents/PropertyEditorModel.h"
#include "documents/SectionWriters.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "support/DocumentOf.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <QScrollBar>

#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Lines go in one by one in the given order, so an index into the list is also the index for at()
// that the tests below use.
MeasurementDocument documentOf(const QStringList& lines) {
    MeasurementDocument doc;
    for (const QString& line : lines)
        doc.add(line);
    return doc;
}

// What the user does in the editor, on the grid of the shown page.
int rowOf(const TFormZQD640Modify& w, const QString& label) {
    // The first row whose label matches exactly wins, so a label that occurs twice reaches only
    // its upper row. A missing label is recorded as a failure that does not stop the test, and -1
    // tells the caller that there is no cell to touch.
    for (int r = 0; r < w.StringGrid->rowCount(); ++r) {
        if (w.StringGrid->item(r, 0)->text() == label)
            return r;
    }
    ADD_FAILURE() << "no row " << label.toStdString();
    return -1;
}
QString cell(const TFormZQD640Modify& w, const char* label) {
    // A missing row gives an empty string, which could equal an expected empty value; the failure
    // recorded by rowOf still makes the test fail.
    const int r = rowOf(w, u(label));
    return r < 0 ? QString() : w.StringGrid->item(r, 1)->text();
}
// Sets the item's text directly, with no inline editor open, so the editor learns of it as a
// finished cell change. Text still being typed is a different path, tested further down.
void type(TFormZQD640Modify& w, const char* label, const QString& value) {
    const int r = rowOf(w, u(label));
    if (r >= 0)
        w.StringGrid->item(r, 1)->setText(value);
}
// A click on a cell: the grid makes it current, then the editor places
// its drop-down.
void click(TFormZQD640Modify& w, int row, int column) {
    w.StringGrid->setCurrentCell(row, column);
    w.PlaceCombo();
}
// Picks an item of the drop-down of a row, as the user does.
void choose(TFormZQD640Modify& w, const char* label, const char* item) {
    // The drop-down belongs to the current cell, so the value cell has to be clicked before the
    // combo can be searched. The ASSERT lines leave only this helper: the calling script runs on,
    // but the test has already failed.
    const int r = rowOf(w, u(label));
    click(w, r, 1);
    ASSERT_FALSE(w.combo()->isHidden()) << label;
    const int index = w.combo()->findText(u(item));
    ASSERT_GE(index, 0) << item;
    w.combo()->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand after the index is set.
    emit w.combo()->activated(index);
}
QStringList tabsOf(const TFormZQD640Modify& w) {
    QStringList tabs;
    for (int i = 0; i < w.TabBar->count(); ++i)
        tabs.append(w.TabBar->tabText(i));
    return tabs;
}
int ok(TFormZQD640Modify& w) {
    // click() runs the button's handler before it returns, so result() already holds the outcome.
    // The scripts return it from the runner as the answer of the window.
    w.ToolButtonOK->click();
    return w.result();
}
int cancel(TFormZQD640Modify& w) {
    w.ToolButtonAnuluj->click();
    return w.result();
}

TEST(PropertyEditorModel, RowsGoToTheirPagesAndAreReadBackInTheOrderOfAdding) {
    PropertyEditorModel model;
    // AddRow returns a running number that starts at 1 and counts across pages, while RowInt and
    // RowValue take an index from 0. The third row added gets 3 here and is read below as row 2.
    EXPECT_EQ(model.AddRow("Strona", "a", "1", 10), 1);
    EXPECT_EQ(model.AddRow("Druga", "b", "2", 20), 2);
    EXPECT_EQ(model.AddRow("STRONA", "c", "3", 30, {"", "x"}), 3);
    ASSERT_EQ(model.pageCount(), 2) << "pages are found without regard to letter case";
    EXPECT_EQ(model.page(0).name, "Strona");
    EXPECT_EQ(model.page(0).rows.size(), 2u);
    // setValue addresses a row by page and place on that page, unlike the readers, which use the
    // order of adding. Page 0, row 1 is "c", because "b" went to the other page.
    model.setValue(0, 1, "nowa");
    EXPECT_EQ(model.RowInt(2), 30);
    EXPECT_EQ(model.RowValue(2), "nowa") << "row 2 is the second row of the first page";
    EXPECT_EQ(model.RowValue(1), "2");
    // With three rows the valid indexes are 0 to 2, so -1 and 3 are the nearest ones outside. They
    // give 0 and an empty string.
    for (const int outside : {-1, 3}) {
        EXPECT_EQ(model.RowInt(outside), 0);
        EXPECT_EQ(model.RowValue(outside), "");
    }
}

TEST(PropertyEditorWindow, ALongPickListDropsDownSevenAndTheHeightIsFixed) {
    TFormZQD640Modify w(nullptr, false);
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(QString::number(i));
    w.AddRow("P", "długa", "5", 1, eleven);
    w.AddRow("P", "krótka", "b", 2, {"", "a", "b"});
    w.AddRow("P", "bez listy", "x", 3);
    // The test does not show the window itself, so it calls FormShow by hand, after the rows are
    // added, to have them in the grid before the clicks.
    w.FormShow();
    click(w, 0, 1);
    // The visible count follows the length of the list up to a limit of seven: eleven entries give
    // 7, the three entries of the next row give 3.
    EXPECT_EQ(w.combo()->maxVisibleItems(), 7);
    EXPECT_EQ(w.combo()->currentText(), "5") << "the cell's choice is selected";
    click(w, 1, 1);
    EXPECT_EQ(w.combo()->maxVisibleItems(), 3);
    // The empty entry counts as an item, so "b" in the list "", "a", "b" has index 2.
    EXPECT_EQ(w.combo()->currentIndex(), 2);
    click(w, 2, 1);
    EXPECT_TRUE(w.combo()->isHidden()) << "no pick list, no drop-down";
    click(w, 0, 0);
    EXPECT_TRUE(w.combo()->isHidden()) << "a name cell has no drop-down";

    EXPECT_EQ(w.minimumHeight(), w.maximumHeight()) << "the height cannot change";
    EXPECT_GT(w.maximumWidth(), w.minimumWidth()) << "the window can be widened";
    EXPECT_EQ(w.width(), w.minimumWindowWidth());
}

// The editor on a new inspection record: the manual MIL checks.
class ManualChecks : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
        // The callback runs while the editor is open, inside the command that opened it, and its
        // return value is the user's answer. Caption, tabs and values are recorded before the
        // script acts, so they show the state at opening, not the result of the edits. Without a
        // script the editor is closed with OK.
        testenv::setWindowRunner<TFormZQD640Modify>([this](TFormZQD640Modify& w) {
            ++shown;
            EXPECT_EQ(FormZQD640Modify, &w);
            caption = w.windowTitle();
            tabs = tabsOf(w);
            // The same fixture serves many cases in one test, so values left from the previous
            // opening have to go first.
            values.clear();
            for (int r = 0; r < w.StringGrid->rowCount(); ++r)
                values.append(w.StringGrid->item(r, 1)->text());
            return user ? user(w) : ok(w);
        });
    }
    void TearDown() override {
        // The runner holds a pointer to the fixture and is removed first. The global editor
        // pointer is checked while the main window still exists, so it must have been cleared by
        // the end of the command and not by the destruction of the main window.
        testenv::setWindowRunner<TFormZQD640Modify>({});
        EXPECT_EQ(FormZQD640Modify, nullptr) << "the editor is gone";
        window.reset();
    }

    std::unique_ptr<TFormZQD640> window;
    // An empty function means plain OK. Tests set it before they trigger the command.
    std::function<int(TFormZQD640Modify&)> user;
    int shown = 0;
    QString caption;
    QStringList tabs;
    QStringList values;
};

TEST_F(ManualChecks, ChoicesAreStoredAsTheirWordsInTheirOwnLines) {
    const char* const mil3 = "Zachowanie kontrolki MIL podczas włączania zapłonu";
    const char* const mil2 = "Rzeczywisty stan kontrolki MIL";
    // A case gives the document before, the script, the values at opening and the document after.
    // The values are listed from the top of the grid, where MANUAL3 stands above MANUAL2, while
    // the documents hold MANUAL2 first.
    const struct {
        const char* what;
        QStringList lines;
        std::function<int(TFormZQD640Modify&)> user;
        QStringList shownValues;
        QStringList after;
    } cases[] = {
        {"OK without a change",
         linesOf({"[DATA]", "MILSTATUS=0", "MANUAL2=EMPTY", "MANUAL3=EMPTY"}),
         [](TFormZQD640Modify& w) { return ok(w); },
         linesOf({"nie przeprowadzono testu", "nie przeprowadzono testu"}),
         linesOf({"[DATA]", "MILSTATUS=0", "MANUAL2=EMPTY", "MANUAL3=EMPTY"})},
        {"a choice of each", linesOf({"[DATA]", "MILSTATUS=0", "MANUAL2=EMPTY", "MANUAL3=EMPTY"}),
         [=](TFormZQD640Modify& w) {
             // The words differ by row although the stored codes are the same: PRAWIDŁOWE is
             // stored as MANUAL3=OK, while a lamp that is WŁĄCZONA is stored as MANUAL2=NOK.
             // MILSTATUS keeps its value.
             choose(w, mil3, "PRAWIDŁOWE");
             choose(w, mil2, "WŁĄCZONA");
             return ok(w);
         },
         linesOf({"nie przeprowadzono testu", "nie przeprowadzono testu"}),
         linesOf({"[DATA]", "MILSTATUS=0", "MANUAL2=NOK", "MANUAL3=OK"})},
        {"the empty choice keeps the key", linesOf({"[DATA]", "MANUAL2=OK", "MANUAL3=NOK", "X=1"}),
         [=](TFormZQD640Modify& w) {
             choose(w, mil3, "");
             return ok(w);
         },
         linesOf({"NIEPRAWIDŁOWE", "WYŁĄCZONA"}),
         linesOf({"[DATA]", "MANUAL2=OK", "MANUAL3=", "X=1"})},
        {"another stored value is shown and kept as it is",
         linesOf({"[DATA]", "MANUAL2=1", "MANUAL3=ok"}), [](TFormZQD640Modify& w) { return ok(w); },
         linesOf({"ok", "1"}), linesOf({"[DATA]", "MANUAL2=1", "MANUAL3=ok"})},
        {"Anuluj after a choice", linesOf({"[DATA]", "MANUAL2=EMPTY", "MANUAL3=EMPTY"}),
         [=](TFormZQD640Modify& w) {
             choose(w, mil3, "PRAWIDŁOWE");
             return cancel(w);
         },
         linesOf({"nie przeprowadzono testu", "nie przeprowadzono testu"}),
         linesOf({"[DATA]", "MANUAL2=EMPTY", "MANUAL3=EMPTY"})},
        {"only the check that is there", linesOf({"[DATA]", "MANUAL3=OK"}),
         [=](TFormZQD640Modify& w) {
             // With no MANUAL2 line the grid has a single row, and the edit adds no line for the
             // absent check. The words for a test not carried out are stored as EMPTY.
             choose(w, mil3, "nie przeprowadzono testu");
             return ok(w);
         },
         linesOf({"PRAWIDŁOWE"}), linesOf({"[DATA]", "MANUAL3=EMPTY"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeasurementDocument doc = documentOf(c.lines);
        // The counter and the script belong to the fixture, so both are set anew for each case.
        // The command changes doc in place and returns after the editor has closed.
        shown = 0;
        user = c.user;
        window->documentCommands().ModifyImportedDocument(doc);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(values, c.shownValues) << "MANUAL3 first, then MANUAL2";
        EXPECT_EQ(tabs, QStringList{u("Badanie sprawności kontrolki MIL:")});
        EXPECT_EQ(caption, u("Badanie sprawności kontrolki MIL:"));
        EXPECT_EQ(doc.toStringList(), c.after);
    }
}

TEST_F(ManualChecks, WithoutEitherCheckNothingIsShown) {
    MeasurementDocument doc = documentOf(linesOf({"[DATA]", "MILSTATUS=0", "TESTMILSTATUS=1"}));
    window->documentCommands().ModifyImportedDocument(doc);
    EXPECT_EQ(shown, 0);
    // The document had three lines, so an unchanged count means that no check was added to it.
    EXPECT_EQ(doc.count(), 3);
}

TEST_F(ManualChecks, TheDropDownOpensOverTheFirstValueWithItsChoice) {
    MeasurementDocument doc = documentOf(linesOf({"[DATA]", "MANUAL2=NOK", "MANUAL3=EMPTY"}));
    user = [](TFormZQD640Modify& w) {
        EXPECT_FALSE(w.combo()->isHidden());
        EXPECT_EQ(w.StringGrid->currentRow(), 0);
        EXPECT_EQ(w.StringGrid->currentColumn(), 1);
        // visualItemRect is relative to the grid's viewport, whereas the position of the combo is
        // relative to the editor window. The corner has to be mapped before the two can be
        // compared.
        const QRect cellRect = w.StringGrid->visualItemRect(w.StringGrid->item(0, 1));
        EXPECT_EQ(w.combo()->pos(), w.StringGrid->viewport()->mapTo(&w, cellRect.topLeft()));
        EXPECT_EQ(w.combo()->width(), cellRect.width());
        EXPECT_EQ(w.combo()->count(), 4);
        EXPECT_EQ(w.combo()->itemText(0), "");
        EXPECT_EQ(w.combo()->itemText(1), u("PRAWIDŁOWE"));
        EXPECT_EQ(w.combo()->itemText(2), u("NIEPRAWIDŁOWE"));
        // The list holds the empty entry, the two outcomes and the entry for a test not done, so
        // MANUAL3=EMPTY selects index 3.
        EXPECT_EQ(w.combo()->currentIndex(), 3) << "nie przeprowadzono testu";

        click(w, 1, 0);
        EXPECT_TRUE(w.combo()->isHidden());
        click(w, 1, 1);
        EXPECT_FALSE(w.combo()->isHidden());
        EXPECT_EQ(w.combo()->currentText(), u("WŁĄCZONA"));
        return cancel(w);
    };
    window->documentCommands().ModifyImportedDocument(doc);
    EXPECT_EQ(shown, 1);
}

TEST_F(ManualChecks, TheEnteredChecksDecideTheMilVerdict) {
    // The verdict is OK when the lamp was correct at ignition and its seen state agrees with
    // milStatus. WŁĄCZONA therefore gives MANUALSTATUSOK with milStatus 1 but MANUALSTATUSNOK with
    // 0. One check left undone gives MANUALSTATUSEMPTY, both undone give an empty verdict.
    const struct {
        const char* what;
        int milStatus;
        const char* atIgnition;
        const char* seen;
        const char* verdict;
    } cases[] = {
        {"lamp off as commanded, correct at ignition", 0, "PRAWIDŁOWE", "WYŁĄCZONA",
         "MANUALSTATUSOK"},
        {"lamp on although commanded off", 0, "PRAWIDŁOWE", "WŁĄCZONA", "MANUALSTATUSNOK"},
        {"lamp on as commanded", 1, "PRAWIDŁOWE", "WŁĄCZONA", "MANUALSTATUSOK"},
        {"wrong at ignition", 0, "NIEPRAWIDŁOWE", "WYŁĄCZONA", "MANUALSTATUSNOK"},
        {"one check left undone", 0, "PRAWIDŁOWE", "nie przeprowadzono testu", "MANUALSTATUSEMPTY"},
        {"both left undone", 0, "nie przeprowadzono testu", "nie przeprowadzono testu", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeasurementDocument doc;
        doc.add("[DATA]");
        doc.add("TYPE=3");
        // The scanner reports both manual checks as not done.
        WriteMilAndManualChecks(&doc, c.milStatus, 2, 2, -1, 0);
        user = [&c](TFormZQD640Modify& w) {
            choose(w, "Zachowanie kontrolki MIL podczas włączania zapłonu", c.atIgnition);
            choose(w, "Rzeczywisty stan kontrolki MIL", c.seen);
            return ok(w);
        };
        window->documentCommands().ModifyImportedDocument(doc);
        EXPECT_EQ(MilTestVerdict(&doc, true), u(c.verdict));
    }
}

// The "Modyfikuj" command on the open document shown in the data view.
class PropertiesCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The regional settings outlive the fixture, so they are set before the main window is
        // built and reset in TearDown after it is gone. Otherwise the Polish locale would carry
        // over into later tests.
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
        testenv::setWindowRunner<TFormZQD640Modify>([this](TFormZQD640Modify& w) {
            ++shown;
            caption = w.windowTitle();
            tabs = tabsOf(w);
            return user ? user(w) : ok(w);
        });
    }
    void TearDown() override {
        testenv::setWindowRunner<TFormZQD640Modify>({});
        EXPECT_EQ(FormZQD640Modify, nullptr);
        window.reset();
        Myutils::ResetRegionalSettings();
    }

    // A path marks the document as saved, an empty path as not yet saved; the shown name is the
    // same. The document is handed over to the session, and the returned tree item is the way to
    // read it later. Adding also makes the node the shown one, which is why tests can trigger the
    // command right after this call.
    TreeNode* add(const QStringList& lines, bool saved) {
        return itemOf(*window, window->documentCommands().AddDocumentNode(
                                   saved ? QStringLiteral("/tmp/DOK.zqd") : QString(), "DOK.zqd",
                                   std::make_unique<MeasurementDocument>(documentOf(lines))));
    }
    QStringList viewTexts() const {
        QStringList texts;
        // Walks the tree depth first, a parent before its children, and takes the text of column
        // 0. The lambda has to be a named std::function captured by reference so that it can call
        // itself.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            texts.append(item->text(0));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < window->treeViewData()->topLevelItemCount(); ++i)
            walk(window->treeViewData()->topLevelItem(i));
        return texts;
    }

    std::unique_ptr<TFormZQD640> window;
    std::function<int(TFormZQD640Modify&)> user;
    int shown = 0;
    QString caption;
    QStringList tabs;
};

// Tests address these lines by index, so a line added or moved here shifts their expectations: 2
// is the registration, 5 the engine, 7 the mileage, 8 the description, 11 the surname and 15 the
// remark. P_NAME and TYPE get no row in the editor.
const QStringList kInspection =
    linesOf({"[PROPERTIES]", "P_NAME=BADANIE", "P_REGISTRATION=WZ 4521K", "P_MANUFACTURER=Skoda",
             "P_CAR=Fabia", "P_ENGINE=BXW", "P_VIN=TMBZZZ6Y123456789", "P_MILEAGE=154321",
             "P_DESCRIPTION=Opis", "[DIAGNOSTICIAN]", "DIAG_NAME=Łukasz", "DIAG_SURNAME=Wójcik",
             "DIAG_CODE=D-42", "[DATA]", "TYPE=3", "USERDESCRIPTION=Uwagi"});

TEST_F(PropertiesCommand, RowsComeFromTheEditableRowsOfTheView) {
    // The page of the remark depends on the record type: USERDESCRIPTION gives a "Dane" page with
    // TYPE=3 but none with TYPE=6. A section without editable rows gets no tab, as the last case
    // shows.
    const struct {
        const char* what;
        QStringList lines;
        QStringList tabs;
    } cases[] = {
        {"inspection record with a remark", kInspection,
         QStringList{u("Właściwości"), "Diagnosta", "Dane"}},
        {"recorded run",
         linesOf({"[PROPERTIES]", "P_MILEAGE=1", "[DIAGNOSTICIAN]", "DIAG_NAME=A", "[DATA]",
                  "TYPE=6", "USERDESCRIPTION=Uwagi"}),
         QStringList{u("Właściwości"), "Diagnosta"}},
        {"only the diagnostician", linesOf({"[DIAGNOSTICIAN]", "DIAG_CODE=1", "[DATA]", "TYPE=8"}),
         QStringList{"Diagnosta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown = 0;
        QStringList labels;
        user = [&labels](TFormZQD640Modify& w) {
            for (int t = 0; t < w.TabBar->count(); ++t) {
                // One grid serves all pages and is refilled when the tab changes, so the labels
                // have to be collected page by page.
                w.TabBar->setCurrentIndex(t);
                for (int r = 0; r < w.StringGrid->rowCount(); ++r)
                    labels.append(w.StringGrid->item(r, 0)->text());
            }
            return cancel(w);
        };
        TreeNode* node = add(c.lines, true);
        real::trigger(*window, "MenuItemModyfikuj");
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(caption, "DOK.zqd");
        EXPECT_EQ(tabs, c.tabs);
        // Only the full record has three tabs. Its labels are seven properties, three of the
        // diagnostician and one remark, in the order of the pages.
        if (c.tabs.size() == 3) {
            EXPECT_EQ(labels,
                      QStringList({u("Nr rejestracyjny pojazdu"), u("Nazwa producenta pojazdu"),
                                   u("Typ i model pojazdu"), u("Nr silnika"), u("Nr nadwozia VIN"),
                                   u("Przebieg"), u("Opis obiektu"), u("Imię"), u("Nazwisko"),
                                   u("Kod diagnosty"), u("Uwagi diagnosty")}));
        }
        // Removes the document so that the next case starts without it. The loops below end the
        // same way.
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }
}

TEST_F(PropertiesCommand, NothingToEditOrNotTheShownNodeShowsNothing) {
    add(linesOf({"[DEVICE]", "D_NAME=ZQD", "[DATA]", "TYPE=0"}), true);
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(shown, 0) << "no editable row";

    TreeNode* node = add(kInspection, true);
    // Takes the node out of the data view but leaves it in the session, so the command has a
    // document with editable rows that is not the one shown.
    window->TreeViewDataChange(nullptr);
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(shown, 0) << "the view shows another node";
    EXPECT_TRUE(node->sessionNode().saved());
    // Image 3 goes with a saved document, 4 with one that has unsaved changes; the tests below
    // check it together with saved().
    EXPECT_EQ(node->imageIndex(), 3);
}

TEST_F(PropertiesCommand, AChangedValueIsWrittenInPlaceAndMarksTheDocumentModified) {
    TreeNode* node = add(kInspection, true);
    ASSERT_FALSE(window->windowTitle().endsWith(" *"));
    user = [](TFormZQD640Modify& w) {
        EXPECT_EQ(cell(w, "Przebieg"), "154321");
        // Clears one value and replaces another in the same run, so a single OK has to write two
        // separate lines, 7 and 2.
        type(w, "Przebieg", "");
        type(w, "Nr rejestracyjny pojazdu", "PO 12345");
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    QStringList expected = kInspection;
    expected[2] = "P_REGISTRATION=PO 12345";
    expected[7] = "P_MILEAGE=";
    EXPECT_EQ(node->document()->toStringList(), expected) << "the key stays with no value";
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
    EXPECT_TRUE(window->windowTitle().endsWith(" *"));
    EXPECT_EQ(itemOf(*window, window->shownNode()), node);
    EXPECT_TRUE(viewTexts().contains(u("Nr rejestracyjny pojazdu: PO 12345")))
        << viewTexts().join('|').toStdString();
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled())
        << "the document can be saved";

    // Modified already: the view shows the next change too.
    user = [](TFormZQD640Modify& w) {
        type(w, "Typ i model pojazdu", "Octavia");
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(node->document()->at(4), "P_CAR=Octavia");
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
    EXPECT_TRUE(viewTexts().contains(u("Typ i model pojazdu: Octavia")));
}

TEST_F(PropertiesCommand, OkWithoutChangesAndAnulujLeaveEverythingAsItWas) {
    const struct {
        const char* what;
        std::function<int(TFormZQD640Modify&)> user;
    } cases[] = {
        {"OK without changes", [](TFormZQD640Modify& w) { return ok(w); }},
        {"a value typed back as it was",
         [](TFormZQD640Modify& w) {
             // The value differs for a moment and is then restored. What counts on OK is the final
             // text against the stored one, not whether a cell was ever touched.
             type(w, "Przebieg", "1");
             type(w, "Przebieg", "154321");
             return ok(w);
         }},
        {"Anuluj after typing",
         [](TFormZQD640Modify& w) {
             type(w, "Przebieg", "1");
             type(w, "Nr nadwozia VIN", "X");
             return cancel(w);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TreeNode* node = add(kInspection, true);
        user = c.user;
        shown = 0;
        real::trigger(*window, "MenuItemModyfikuj");
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(node->document()->toStringList(), kInspection);
        EXPECT_TRUE(node->sessionNode().saved());
        EXPECT_EQ(node->imageIndex(), 3);
        EXPECT_FALSE(window->windowTitle().endsWith(" *"));
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }
}

// The file holds one line a value in its 8-bit code page: the view shows a
// pasted value as it will be saved, not the text the file cannot hold.
TEST_F(PropertiesCommand, AValueIsKeptAsTheFileCanHoldIt) {
    TreeNode* node = add(kInspection, true);
    user = [](TFormZQD640Modify& w) {
        // Ż, € and ő fit the code page and stay, while Ж and 中 become one "?" each. The line feed
        // and the CR LF pair each turn into a single space, so TESTSTATUS=0 and [DATA] remain part
        // of the value and do not become a key and a section of their own.
        type(w, "Nr rejestracyjny pojazdu", u("PO Ż€ő Ж中\nTESTSTATUS=0\r\n[DATA]"));
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(node->document()->at(2), u("P_REGISTRATION=PO Ż€ő ?? TESTSTATUS=0 [DATA]"));
    EXPECT_EQ(node->document()->count(), kInspection.size()) << "no line added";
    EXPECT_TRUE(viewTexts().contains(u("Nr rejestracyjny pojazdu: PO Ż€ő ?? TESTSTATUS=0 [DATA]")))
        << viewTexts().join('|').toStdString();
    // Polish letters pass through unchanged, so ordinary text is stored as typed.
    EXPECT_EQ(StorableValue(u("zażółć gęślą jaźń")), u("zażółć gęślą jaźń"));
}

// A value wider than the data view is scrolled to, not cut short.
TEST_F(PropertiesCommand, ALongValueCanBeScrolledTo) {
    QStringList lines = kInspection;
    // The END mark makes the row easy to find and shows that its text reaches the view whole; 300
    // wide letters make it far wider than the 700 pixel window.
    lines[3] = "P_MANUFACTURER=" + QString(300, u'M') + "END";
    add(lines, true);
    window->resize(700, 500);
    window->show();
    // Column widths and scroll bar ranges are settled while the window is laid out, so pending
    // events have to run before they are measured.
    QCoreApplication::processEvents();
    QTreeWidget* view = window->treeViewData();
    ASSERT_TRUE(view->isVisible());
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if ((*it)->text(0).endsWith("END"))
            row = *it;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(row->text(0)))
        << "the column holds the whole row";
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0) << "wider than the view: it scrolls";
}

TEST_F(PropertiesCommand, AHandEditedVinIsMarked) {
    // Changing the VIN by hand sets P_VINHASH=1. A missing mark is inserted directly after P_VIN,
    // ahead of P_MILEAGE; an existing one is set in its own line, here after P_MILEAGE. Clearing
    // the VIN counts as a change too.
    const struct {
        const char* what;
        const char* hash; // nullptr: no P_VINHASH line
        const char* typed;
        QStringList properties;
    } cases[] = {
        {"no mark yet", nullptr, "VIN2",
         linesOf({"P_VIN=VIN2", "P_VINHASH=1", "P_MILEAGE=5", "P_DESCRIPTION=x"})},
        {"a mark of 0", "0", "VIN2",
         linesOf({"P_VIN=VIN2", "P_MILEAGE=5", "P_VINHASH=1", "P_DESCRIPTION=x"})},
        {"marked already", "1", "VIN2",
         linesOf({"P_VIN=VIN2", "P_MILEAGE=5", "P_VINHASH=1", "P_DESCRIPTION=x"})},
        {"a cleared VIN", nullptr, "",
         linesOf({"P_VIN=", "P_VINHASH=1", "P_MILEAGE=5", "P_DESCRIPTION=x"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList lines = linesOf({"[PROPERTIES]", "P_VIN=VIN1", "P_MILEAGE=5"});
        // The mark is placed after P_MILEAGE on purpose: its position in the result tells a line
        // updated in place from one newly inserted.
        if (c.hash)
            lines.append(u("P_VINHASH=") + u(c.hash));
        lines.append("P_DESCRIPTION=x");
        TreeNode* node = add(lines, true);
        user = [&c](TFormZQD640Modify& w) {
            type(w, "Nr nadwozia VIN", u(c.typed));
            return ok(w);
        };
        real::trigger(*window, "MenuItemModyfikuj");
        QStringList expected{"[PROPERTIES]"};
        expected += c.properties;
        EXPECT_EQ(node->document()->toStringList(), expected);
        EXPECT_FALSE(node->sessionNode().saved());
        EXPECT_EQ(node->imageIndex(), 4);
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }

    // Another value changed: the VIN stays unmarked.
    TreeNode* node = add(linesOf({"[PROPERTIES]", "P_VIN=VIN1", "P_MILEAGE=5"}), true);
    user = [](TFormZQD640Modify& w) {
        type(w, "Przebieg", "6");
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(node->document()->toStringList(),
              linesOf({"[PROPERTIES]", "P_VIN=VIN1", "P_MILEAGE=6"}));
}

TEST_F(PropertiesCommand, ValuesTypedOnOnePageSurviveAPageChange) {
    // OK is pressed once from each of the two edited pages, so the values of the page that is not
    // in the grid have to be kept as well as those in it.
    for (const int okOnTab : {0, 1}) {
        SCOPED_TRACE(okOnTab);
        TreeNode* node = add(kInspection, true);
        user = [okOnTab](TFormZQD640Modify& w) {
            type(w, "Nr silnika", "NOWY");
            // The tab change replaces the rows in the shared grid, so the engine number survives
            // only if the editor has stored it before the refill. The three rows now shown are
            // first name, surname and code.
            w.TabBar->setCurrentIndex(1);
            EXPECT_EQ(w.StringGrid->rowCount(), 3);
            type(w, "Nazwisko", u("Kowalska"));
            w.TabBar->setCurrentIndex(0);
            EXPECT_EQ(cell(w, "Nr silnika"), "NOWY");
            w.TabBar->setCurrentIndex(1);
            EXPECT_EQ(cell(w, "Nazwisko"), "Kowalska");
            w.TabBar->setCurrentIndex(okOnTab);
            return ok(w);
        };
        real::trigger(*window, "MenuItemModyfikuj");
        EXPECT_EQ(node->document()->at(5), "P_ENGINE=NOWY");
        EXPECT_EQ(node->document()->at(11), "DIAG_SURNAME=Kowalska");
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }
}

TEST_F(PropertiesCommand, AValueStillBeingTypedIsKeptOnOk) {
    TreeNode* node = add(kInspection, true);
    user = [](TFormZQD640Modify& w) {
        w.show();
        const int row = rowOf(w, u("Opis obiektu"));
        w.StringGrid->setCurrentCell(row, 1);
        // Opens the inline editor, which indexWidget then returns. Setting its text does not
        // commit it to the cell, and click() on OK does not move the focus, so the editor window
        // itself has to take over the open text.
        w.StringGrid->editItem(w.StringGrid->item(row, 1));
        auto* editor = qobject_cast<QLineEdit*>(
            w.StringGrid->indexWidget(w.StringGrid->model()->index(row, 1)));
        // The script returns an int, so the ASSERT macros, which return nothing, cannot be used
        // here; a check and an if take their place.
        EXPECT_NE(editor, nullptr);
        if (editor)
            editor->setText(u("wpisany tekst"));
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(node->document()->at(8), u("P_DESCRIPTION=wpisany tekst"));
}

TEST_F(PropertiesCommand, ARemarkIsEditedInItsLine) {
    TreeNode* node = add(kInspection, false);
    user = [](TFormZQD640Modify& w) {
        w.TabBar->setCurrentIndex(2);
        type(w, "Uwagi diagnosty", u("Zużyte klocki"));
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(node->document()->at(15), u("USERDESCRIPTION=Zużyte klocki"));
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
}

TEST_F(PropertiesCommand, ARepeatedKeyIsEditedInTheLineOfItsRow) {
    TreeNode* node =
        add(linesOf({"[PROPERTIES]", "P_MILEAGE=100", "P_CAR=A", "P_MILEAGE=200"}), true);
    QStringList shownValues;
    user = [&shownValues](TFormZQD640Modify& w) {
        for (int r = 0; r < w.StringGrid->rowCount(); ++r)
            shownValues.append(w.StringGrid->item(r, 1)->text());
        // Both mileage rows carry the same label, and the type helper would find the upper one.
        // The cell is therefore addressed by its number: row 2 belongs to the second P_MILEAGE,
        // and the first keeps 100.
        w.StringGrid->item(2, 1)->setText("300");
        return ok(w);
    };
    real::trigger(*window, "MenuItemModyfikuj");
    EXPECT_EQ(shownValues, QStringList({"100", "A", "200"})) << "each row shows its own line";
    EXPECT_EQ(node->document()->toStringList(),
              linesOf({"[PROPERTIES]", "P_MILEAGE=100", "P_CAR=A", "P_MILEAGE=300"}));
}

} // namespace
