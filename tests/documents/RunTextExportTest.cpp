/*
 * Checks the text export of recorded runs from a single sample up to the finished file. The first
 * tests cover the text of times and values, the next ones the lines BuildRunTextExport lays out
 * and the bytes RunTextExportBytes makes of them. The RunTextExportCommand tests drive the main
 * window, with scripted answers in place of the run list and the file dialogs. Regional settings
 * are a shared state that each test sets and resets, because the decimal separator depends on
 * them.
 */
#include "documents/RunTextExport.h"
#include "app/Tformzqd640.h"
#include "charts/Tformzqd640przebiegi.h"
#include "core/Myutils.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "platform/FileDialogs.h"
#include "support/DocumentOf.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QQueue>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A file that cannot be opened gives "<missing>", so that it is told apart from an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString runsFixture(const char* name) {
    return QStringLiteral(ZQD_TEST_DATA_DIR "/runs/") + QString::fromLatin1(name);
}

// The two captions are fixed here for all layout tests. The export itself adds the unit, so "Czas"
// appears as "Czas [s]" in the fifth line.
QStringList exported(const MeasurementDocument& doc, const std::vector<int>& runs) {
    return BuildRunTextExport(doc, runs, u("Czas"), u("Wartość"));
}

// Polish settings make the decimal separator a comma, whatever the machine uses. The class serves
// two test suites through the aliases below, so a change to it touches both.
class PolishNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void TearDown() override { Myutils::ResetRegionalSettings(); }
};

using RunSampleText = PolishNumbers;

TEST_F(RunSampleText, TimesAreTenthsOfASecondWithOneDecimal) {
    const struct {
        const char* digits;
        // The four digits are hex tenths: 007B is 123, so 12,3 seconds. A whole number loses its
        // decimal, as 000A gives 1 and not 1,0. Fewer digits are read as they are, but one bad
        // character, a sign or a blank makes the whole time 0.
        const char* text;
    } cases[] = {{"0000", "0"},      {"0005", "0,5"}, {"000A", "1"}, {"007B", "12,3"},
                 {"FFFF", "6553,5"}, {"00a0", "16"},  {"", "0"},     {"5", "0,5"},
                 {"00G1", "0"},      {"-001", "0"},   {" 001", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(RunSampleTimeText(u(c.digits)), u(c.text)) << c.digits;
}

TEST_F(RunSampleText, ValuesFollowTheRunsType) {
    const struct {
        int type;
        const char* digits;
        const char* text;
    } cases[] = {
        {4, "FF", "255"},
        {5, "FF", "-1"},
        {5, "7F", "127"},
        {5, "80", "-128"},
        {6, "FFFE", "65534"},
        {7, "FFFE", "-2"},
        {7, "8000", "-32768"},
        {4, "0A99", "10"},
        {4, "", "0"},
        {6, "1", "1"},
        {6, "X1", "0"},
        {1, "3F800000", "1"},
        {1, "3FC00000", "1,5"},
        {1, "40490FDB", "3,142"},
        {1, "C0A00000", "-5"},
        {1, "3F800000FF", "1"},
        // A missing pair of the single counts as a zero byte.
        {1, "3F80", "1"},
        {1, "", "0"},
        // A single that is no number (NaN, infinity) cannot be written as one.
        {1, "7FC00000", "0"},
        {1, "7F800000", "0"},
        {2, "414200", "AB"},
        {2, "4142FF43", "AB"},
        {2, "41G243", "A"},
        {2, "414", "A"},
        {2, "", ""},
        {2, "B3B9", "łą"},
        // A tab or a line break of the text would break the columns.
        {2, "41094209430D0A44", "A B C  D"},
        {3, "0A1B2C", "0A1B2C"},
        {0, "FF", "FF"},
        {8, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunSampleValueText(c.type, u(c.digits)), u(c.text))
            << "type " << c.type << " " << c.digits;
    }
}

// This test sets the locale itself, so it does without the fixture. Switching twice inside one
// test shows that the separator is looked up at each call and not remembered from the first.
TEST(RunSampleTextSeparator, NumbersUseTheRegionalDecimalSeparator) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RunSampleTimeText(u("0005")), "0.5");
    EXPECT_EQ(RunSampleValueText(1, u("3FC00000")), "1.5");
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(RunSampleTimeText(u("0005")), "0,5");
    EXPECT_EQ(RunSampleValueText(1, u("3FC00000")), "1,5");
    Myutils::ResetRegionalSettings();
}

using RunTextExport = PolishNumbers;

// The runs have 3, 1 and 5 samples, so side by side they end on different rows. Run 3 is of type 5
// and its bytes FF, FE and on read as -1, -2 and so forth, which tells its columns from those of
// run 1.
const MeasurementDocument kThreeRuns =
    documentOf({"[DATA]", "TYPE=6", "06HEADER=Nagłówek", "06COUNT=3", "06DESCRIPTION1=Jeden",
                "06SHORTNAME1=J", "06UNIT1=V", "06TYPE1=4", "06DATA1=000101\\n000202\\n000303\\n",
                "06DESCRIPTION2=Dwa", "06SHORTNAME2=D", "06UNIT2=A", "06TYPE2=4",
                "06DATA2=000A09\\n", "06DESCRIPTION3=Trzy", "06SHORTNAME3=T", "06UNIT3=[%]",
                "06TYPE3=5", "06DATA3=0001FF\\n0002FE\\n0003FD\\n0004FC\\n0005FB\\n"});

TEST_F(RunTextExport, ChosenRunsStandSideBySideInAscendingOrder) {
    // Each run takes three tabs: after the time, after the value and after a blank column that
    // parts it from the next run. A run that has ended keeps its three tabs, so the cells of run 3
    // stay in place in the last two rows.
    const QStringList expected{
        u("Nagłówek"),
        "",
        "Jeden\t\t\tTrzy\t\t\t",
        "J\tV\t\tT\t[%]\t\t",
        u("Czas [s]\tWartość\t\tCzas [s]\tWartość\t\t"),
        "0,1\t1\t\t0,1\t-1\t\t",
        "0,2\t2\t\t0,2\t-2\t\t",
        "0,3\t3\t\t0,3\t-3\t\t",
        "\t\t\t0,4\t-4\t\t",
        "\t\t\t0,5\t-5\t\t",
    };
    EXPECT_EQ(exported(kThreeRuns, {1, 3}), expected);
    EXPECT_EQ(exported(kThreeRuns, {3, 1, 3, 0, 4, -1}), expected)
        << "order, repeats and numbers outside the runs play no part";
}

TEST_F(RunTextExport, RowsAreAlignedBySampleOrderNotByTime) {
    const MeasurementDocument doc =
        documentOf({"TYPE=6", "06COUNT=2", "06TYPE1=4", "06DATA1=000101\\n00FF02", "06TYPE2=4",
                    "06DATA2=000003\\n000104"});
    // The first five lines are the head and are skipped. The second samples share a row although
    // one is at 25,5 seconds (00FF) and the other at 0,1. The last sample of each run counts even
    // without a closing backslash-n.
    EXPECT_EQ(exported(doc, {1, 2}).mid(5),
              (QStringList{"0,1\t1\t\t0\t3\t\t", "25,5\t2\t\t0,1\t4\t\t"}));
}

TEST_F(RunTextExport, EmptySampleLinesExportNoInventedSample) {
    const struct {
        const char* what;
        const char* data;
        QStringList rows;
    } cases[] = {
        {"a run without data", "\\n", {}},
        {"an empty text", "", {}},
        {"an empty line between samples",
         "000101\\n\\n000303\\n",
         {"0,1\t1\t\t", "\t\t\t", "0,3\t3\t\t"}},
        {"empty lines after the last sample", "000101\\n\\n\\n", {"0,1\t1\t\t"}},
        {"a line shorter than the time", "05\\n", {"0,5\t0\t\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeasurementDocument doc = documentOf({"TYPE=6", "06COUNT=1", "06TYPE1=4"});
        doc.add(u("06DATA1=") + u(c.data));
        const QStringList lines = exported(doc, {1});
        EXPECT_EQ(lines.mid(5), c.rows);
        EXPECT_EQ(lines.size(), 5 + c.rows.size());
    }

    // Beside a run with samples, the empty one keeps its columns empty.
    const MeasurementDocument two = documentOf(
        {"TYPE=6", "06COUNT=2", "06TYPE1=6", "06DATA1=\\n", "06TYPE2=4", "06DATA2=000101"});
    EXPECT_EQ(exported(two, {1, 2}).mid(5), QStringList{"\t\t\t0,1\t1\t\t"});
}

TEST_F(RunTextExport, TheHeadAlwaysHasItsFiveLines) {
    const MeasurementDocument doc =
        documentOf({"TYPE=6", "06COUNT=1", "06DESCRIPTION1=Opis\tz tabem"});
    const QStringList lines = exported(doc, {1});
    EXPECT_EQ(lines,
              (QStringList{"", "", "Opis z tabem\t\t\t", "\t\t\t", u("Czas [s]\tWartość\t\t")}))
        << "no header key gives an empty first line; a tab in a text is a blank";
    // With no run chosen even the captions are left out, but the five lines remain.
    EXPECT_EQ(exported(doc, {}), (QStringList{"", "", "", "", ""}));
}

TEST_F(RunTextExport, TheFileIsCodePage1250WithCrLfAfterEveryLine) {
    // Each Polish letter becomes one byte. The d is written as \x64 because a plain d after \xf3
    // would be read as a further digit of that escape.
    EXPECT_EQ(RunTextExportBytes({u("Łódź"), "", "a\tb\t"}),
              QByteArray("\xa3\xf3\x64\x9f\r\n\r\na\tb\t\r\n"));
    EXPECT_EQ(RunTextExportBytes({u("€ ☺")}), QByteArray("\x80 ?\r\n"))
        << "what the code page cannot hold becomes '?'";
}

// The export through the main window's commands: the run list as picker,
// the save dialog, the file.
class RunTextExportCommand : public ::testing::Test {
protected:
    // The dialog handler and the window runner are in place before the main window is made, so no
    // real dialog can open from it. Both hold a pointer to this fixture and have to be removed in
    // TearDown.
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
        testenv::setFileDialogHandler([this](const filedialog::Request& r) {
            asked.append(r);
            // Taking from an empty queue is not allowed, so an unexpected dialog is caught first.
            // It fails the test and still gets a result, which lets the command return.
            if (answers.isEmpty()) {
                ADD_FAILURE() << "a file dialog nobody expected";
                return filedialog::Result{};
            }
            return answers.dequeue();
        });
        // The runner is called in place of showing the run list. It notes what the list offers
        // before pick changes anything, then returns pick's result; without a pick it answers OK
        // with the list untouched.
        testenv::setWindowRunner<TFormZQD640Przebiegi>([this](TFormZQD640Przebiegi& list) {
            ++picked;
            EXPECT_EQ(FormZQD640Przebiegi, &list);
            EXPECT_FALSE(list.chartMode());
            // Only the runs of the latest list are kept, while picked goes on counting until a
            // test sets it back.
            shownRuns.clear();
            for (int i = 0; i < list.RunCount(); ++i)
                shownRuns.push_back(list.CheckedRunId(i));
            return pick ? pick(list) : int(TFormZQD640Przebiegi::ResultOk);
        });
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
        ASSERT_TRUE(dir.isValid());
    }
    // Leftover answers mean that a dialog the test counted on never opened. The window goes first,
    // while the handlers and the temporary folder still exist; only then are the handlers taken
    // away.
    void TearDown() override {
        EXPECT_TRUE(answers.isEmpty()) << "unused dialog answers";
        EXPECT_EQ(FormZQD640Przebiegi, nullptr) << "the run list is gone";
        window.reset();
        testenv::setWindowRunner<TFormZQD640Przebiegi>({});
        testenv::setFileDialogHandler({});
        Myutils::ResetRegionalSettings();
    }

    // An open document that is saved in the file of that name.
    TreeNode* addSaved(MeasurementDocument doc, const QString& fileName) {
        // The document is moved into a new object that is handed to the window. The same name
        // serves as the caption and, within the temporary folder, as the path.
        return itemOf(*window, window->documentCommands().AddDocumentNode(
                                   dir.filePath(fileName), fileName,
                                   std::make_unique<MeasurementDocument>(std::move(doc))));
    }
    // Answers are used up in the order they were queued, one for each dialog, and none may be left
    // at the end of the test.
    void choose(const QString& path) { answers.enqueue({true, path, 1}); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<TFormZQD640> window;
    QTemporaryDir dir;
    QList<filedialog::Request> asked;
    QQueue<filedialog::Result> answers;
    int picked = 0;
    std::vector<int> shownRuns;
    // It is looked up each time the list opens, so a test can set it just before the command or
    // change it between two commands.
    std::function<int(TFormZQD640Przebiegi&)> pick;
};

TEST_F(RunTextExportCommand, TheChosenRunsOfTheFixtureGiveTheGoldenFile) {
    QFile fixture(runsFixture("four-runs.zqd"));
    // The test works on a copy in the temporary folder, so the checked-in fixture cannot be
    // altered by it.
    ASSERT_TRUE(fixture.copy(path("PRZEJAZD.zqd")));
    answers.enqueue({true, path("PRZEJAZD.zqd"), 1});
    real::trigger(*window, "MenuItemOtworz");
    TreeNode* node = asNode(window->treeView()->currentItem());
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItemZapiszJakoTXT")->isEnabled());
    // This drops the request of the open dialog, so the count of 1 below is the save dialog alone.
    asked.clear();

    pick = [](TFormZQD640Przebiegi& list) {
        // Items count from 0, so index 2 is the third run. Runs 1, 2 and 4 stay ticked, the ones
        // the golden file is named after.
        list.ListView->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        list.ToolButtonOK->click();
        return list.result();
    };
    choose(path("przejazd.txt"));
    real::trigger(*window, "MenuItemZapiszJakoTXT");

    EXPECT_EQ(picked, 1);
    EXPECT_EQ(shownRuns, (std::vector<int>{1, 2, 3, 4})) << "every run offered, all ticked";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().filter, u("Pliki tekstowe (*.txt)|*.txt"));
    // The suggested name is the fixed "BezNazwy", not the name of the open document.
    EXPECT_EQ(asked.first().fileName, "BezNazwy");
    EXPECT_EQ(readAll(path("przejazd.txt")), readAll(runsFixture("four-runs.runs-1-2-4.txt")));
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3) << "the export changes nothing of the document";
}

TEST_F(RunTextExportCommand, NoDialogAndNoFileWhenNoRunIsChosen) {
    const struct {
        const char* what;
        std::function<int(TFormZQD640Przebiegi&)> pick;
        int picked;
    } cases[] = {
        {"every run unticked, then OK",
         [](TFormZQD640Przebiegi& list) {
             // All runs are ticked when the list opens, so one click on this button leaves none
             // ticked. OK then has nothing to export and must not lead to the save dialog.
             list.ToolButtonZamien->click();
             list.ToolButtonOK->click();
             return list.result();
         },
         1},
        {"the list cancelled",
         [](TFormZQD640Przebiegi& list) {
             list.ToolButtonAnuluj->click();
             return list.result();
         },
         1},
    };
    addSaved(documentOf({"[DATA]", "TYPE=6", "06COUNT=2", "06TYPE1=4", "06DATA1=000101",
                         "06TYPE2=4", "06DATA2=000202"}),
             "RUNS.zqd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        picked = 0;
        pick = c.pick;
        real::trigger(*window, "MenuItemZapiszJakoTXT");
        EXPECT_EQ(picked, c.picked);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.txt"}).isEmpty());
    }

    // Without runs the list is not even shown.
    addSaved(documentOf({"[DATA]", "TYPE=6", "06COUNT=0"}), "EMPTY.zqd");
    // The counter is set back because the cases above left it at 1. The command has to act on
    // EMPTY.zqd now; with RUNS.zqd, which is still open, the list would be shown.
    picked = 0;
    real::trigger(*window, "MenuItemZapiszJakoTXT");
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(RunTextExportCommand, OnlyRecordedRunsAreExportedAndOnlyWithRuns) {
    const struct {
        const char* what;
        std::initializer_list<const char*> lines;
        int boxes;
    } cases[] = {
        {"an inspection record", {"[DATA]", "TYPE=8", "06COUNT=1", "06DATA1=000101"}, 1},
        {"type 06 is no run", {"[DATA]", "TYPE=06", "06COUNT=1"}, 1},
        {"no run count", {"[DATA]", "TYPE=6"}, 0},
        {"a run count of 0", {"[DATA]", "TYPE=6", "06COUNT=0"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The record of message boxes is shared, so it is emptied before each case to count that
        // case's boxes alone.
        ScriptedBoxes::instance().reset();
        TreeNode* node = addSaved(documentOf(c.lines), "X.zqd");
        // Calling the command directly skips the run list and the save dialog. Its own checks have
        // to hold even when a run number and a path are handed to it.
        window->documentCommands().ExportRunsToTxt(path("out.txt"), {1});
        EXPECT_FALSE(QFile::exists(path("out.txt")));
        ASSERT_EQ(ScriptedBoxes::instance().count(), c.boxes);
        if (c.boxes) {
            const msgbox::Request& box = ScriptedBoxes::instance().last();
            EXPECT_EQ(box.caption, "Informacja");
            EXPECT_EQ(box.text,
                      u("Ten rodzaj danych nie może być eksportowany do pliku tekstowego"));
            EXPECT_EQ(box.icon, msgbox::Icon::Information);
            EXPECT_EQ(box.buttons, msgbox::Buttons::Ok);
        }
        // Each case removes its document again, so the next one does not start with the former
        // still open.
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }
}

TEST_F(RunTextExportCommand, AFileThatCannotBeWrittenIsReportedAnExistingOneIsReplaced) {
    addSaved(documentOf({"[DATA]", "TYPE=6", "06COUNT=1", "06TYPE1=4", "06DATA1=000101"}),
             "RUNS.zqd");
    // The folder does not exist, so the file cannot be created. Exactly one error box must name
    // the path and the system's reason.
    window->documentCommands().ExportRunsToTxt(path("no/such/dir/out.txt"), {1});
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Error);
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              u("Nie można zapisać pliku\r\n") + path("no/such/dir/out.txt") +
                  u("\r\nNie ma takiego pliku ani katalogu."));

    QFile old(path("out.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old text is longer than what the export writes next, so an export that did not shorten
    // the file would leave a tail and fail the comparison.
    old.write("a longer file that was there before the export");
    old.close();
    window->documentCommands().ExportRunsToTxt(path("out.txt"), {1});
    // The document has no header, description, short name or unit, so the first two lines are
    // empty and the next two hold only their tabs. The bytes 9C and E6 are the last two letters of
    // "Wartość" in code page 1250.
    EXPECT_EQ(readAll(path("out.txt")), QByteArray("\r\n\r\n\t\t\t\r\n\t\t\t\r\n"
                                                   "Czas [s]\tWarto\x9c\xe6\t\t\r\n"
                                                   "0,1\t1\t\t\r\n"));
    // The count is still the 1 from the failed export: replacing an existing file asks and reports
    // nothing here.
    EXPECT_EQ(ScriptedBoxes::instance().count(), 1);
}

} // namespace
