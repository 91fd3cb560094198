/*
 * Drives the document commands of the main window: opening, saving, exporting and closing
 * measurement files, and what the tree, the view, the caption and the progress bar show
 * afterwards. A test queues answers in Dialogs, triggers a menu item or button, then looks at the
 * recorded requests, the message boxes and the bytes on disk. The answer has to be queued before
 * the trigger, since the command asks for it while it runs. Reading a large file lets the event
 * loop run and saving does not, so the two have different tests for what may happen meanwhile.
 */
#include "support/QtPrinters.h"

#include "ViewDump.h"

#include "app/Tformzqd640.h"
#include "core/Myutils.h"
#include "documents/MeasurementDocument.h"
#include "documents/MeasurementFile.h"
#include "documents/SectionWriters.h"
#include "documents/TreeNode.h"
#include "platform/FileDialogs.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/ShippedLanguage.h"
#include "support/TestEnvironment.h"
#include "support/WaitingPipe.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QQueue>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each filter is a label and a pattern with a bar between them. Two of them joined by another bar
// make the two choices of one dialog, and the answer's filterIndex counts those choices from 1.
const char* const kZqdFilter = "Pomiary dokonane przyrządem ZQD640 (*.zqd)|*.zqd";
const char* const kTxtFilter = "Pliki tekstowe (*.txt)|*.txt";
const char* const kRtfFilter = "Tekst sformatowany - RTF (*.rtf)|*.rtf";

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A file that cannot be opened gives "<missing>" rather than an empty array, so a test that
// expects an empty file fails when the file was not written at all.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray fixture(const char* name) {
    return readAll(QStringLiteral(ZQD_TEST_DATA_DIR "/zqd/") + QString::fromLatin1(name));
}

// What the file dialogs were asked, and the answers a test gives them. A
// dialog may also run code of the test while it is "open".
struct Dialogs {
    struct Answer {
        filedialog::Result result;
        // Runs inside the dialog call, before the result is returned, so the command under test is
        // still waiting for its answer.
        std::function<void()> whileOpen;
    };
    QList<filedialog::Request> asked;
    QQueue<Answer> answers;

    void choose(const QString& fileName, int filterIndex = 1,
                std::function<void()> whileOpen = {}) {
        answers.enqueue({{true, fileName, filterIndex}, std::move(whileOpen)});
    }
    // A default result stands for a dialog closed without a choice.
    void cancel() { answers.enqueue({{}, {}}); }

    filedialog::Result run(const filedialog::Request& request) {
        asked.append(request);
        // An unexpected dialog fails the test and is answered as cancelled, so the command ends
        // and the test reports instead of waiting.
        if (answers.isEmpty()) {
            ADD_FAILURE() << "a file dialog nobody expected: " << request.filter.toStdString();
            return {};
        }
        // Taken off the queue before whileOpen runs, so a second dialog opened from there could
        // not get the same answer.
        Answer a = answers.dequeue();
        if (a.whileOpen)
            a.whileOpen();
        return a.result;
    }
};

class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Numbers in messages are written by the regional settings, so they are fixed before the
        // window is made; otherwise the expected texts would depend on the machine.
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
        // The handler goes in before the window exists and out after it is gone, so the window's
        // file dialogs are answered here for its whole life. It holds this fixture's address,
        // which is why TearDown has to remove it.
        testenv::setFileDialogHandler(
            [this](const filedialog::Request& r) { return dialogs.run(r); });
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // A leftover answer means that a command asked for fewer dialogs than the test expected.
        EXPECT_TRUE(dialogs.answers.isEmpty()) << "unused dialog answers";
        window.reset();
        testenv::setFileDialogHandler({});
        Myutils::ResetRegionalSettings();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString copyFixture(const char* fixtureName, const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture(fixtureName));
        // The file is closed and its bytes written out when it goes out of scope on return, before
        // the caller opens the path.
        return path(name);
    }

    // The filter the save dialog starts with now, as the next "Zapisz jako"
    // of a new inspection shows it.
    QString saveDialogFilter() {
        // Adds an unsaved document of type 3, cancels its Save As and removes it again, so the
        // number of open documents is the same afterwards.
        auto doc = std::make_unique<MeasurementDocument>();
        doc->add("[DATA]");
        doc->add("TYPE=3");
        TreeNode* probe = itemOf(*window, window->documentCommands().AddDocumentNode(
                                              QString(), "PROBA.zqd", std::move(doc)));
        const qsizetype before = dialogs.asked.size();
        dialogs.cancel();
        real::trigger(*window, "MenuItemZapiszJako");
        // If no dialog came, the result is empty; the last request on the list would then belong
        // to an earlier command.
        const QString filter =
            dialogs.asked.size() > before ? dialogs.asked.last().filter : QString();
        window->documentCommands().DeleteNodeRecursive(&probe->sessionNode());
        return filter;
    }

    TreeNode* open(const QString& file) {
        dialogs.choose(file);
        real::trigger(*window, "MenuItemOtworz");
        // Relies on a successful open making its node the current item; after a refused open this
        // would not be a new node.
        return asNode(window->treeView()->currentItem());
    }

    // An imported document: no path yet, not saved.
    TreeNode* addImported(std::initializer_list<const char*> lines) {
        auto doc = std::make_unique<MeasurementDocument>();
        for (const char* line : lines)
            doc->add(u(line));
        return itemOf(*window, window->documentCommands().AddDocumentNode(QString(), "PLIK.zqd",
                                                                          std::move(doc)));
    }

    QString pathOf(TreeNode* node) const {
        const int line = window->documentCommands().openFiles().indexOf(&node->sessionNode());
        return line < 0 ? QStringLiteral("<none>")
                        : window->documentCommands().openFiles().path(line);
    }

    int errorBoxes() const {
        // Counts over the whole test, warnings left out, so checks after a second failure expect
        // 2.
        int n = 0;
        for (const msgbox::Request& r : ScriptedBoxes::instance().shown())
            n += r.icon == msgbox::Icon::Error ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    Dialogs dialogs;
    std::unique_ptr<TFormZQD640> window;
};

// The golden rows of a fixture without the expansion marks.
QStringList goldenTexts(const char* fixtureName) {
    QStringList rows;
    for (QString line : QString::fromUtf8(fixture(fixtureName)).split('\n', Qt::SkipEmptyParts)) {
        // The mark stands before the first closing bracket. Star and plus are removed there and
        // not in the text that follows, where they may be part of the content.
        const qsizetype close = line.indexOf(']');
        QString mark = line.left(close);
        mark.remove('*').remove('+');
        rows.append(mark + line.mid(close));
    }
    return rows;
}

QStringList treeTexts(const QTreeWidget* view) {
    QStringList rows;
    for (QString line : DumpTree(view)) {
        const qsizetype close = line.indexOf(']');
        QString mark = line.left(close);
        // DumpTree's sign for expansion is v, the golden file's are star and plus; with these
        // taken out, the two lists can be equal whatever is expanded.
        mark.remove('v');
        rows.append(mark + line.mid(close));
    }
    return rows;
}

TEST_F(DocumentCommandsTest, OpenReadsEveryStoredFormUnderAPolishName) {
    for (const char* form : {"type8.plain.zqd", "type8.scrambled.zqd", "type8.compressed.zqd"}) {
        SCOPED_TRACE(form);
        const QString file = copyFixture(form, u("Badanie żółć.zqd"));
        // The three forms are written to one path and the documents before stay open, so the count
        // is taken anew each time. Opening a path that is open already adds another entry.
        const int before = window->documentCommands().openFiles().count();
        TreeNode* node = open(file);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(dialogs.asked.last().mode, filedialog::Mode::Open);
        EXPECT_EQ(dialogs.asked.last().filter, u(kZqdFilter));
        EXPECT_TRUE(dialogs.asked.last().mustExist);
        EXPECT_EQ(window->documentCommands().openFiles().count(), before + 1);
        EXPECT_EQ(pathOf(node), file);
        EXPECT_EQ(node->text(), u("Badanie żółć.zqd"));
        EXPECT_TRUE(node->sessionNode().saved());
        // Image 3 goes with a saved document, 4 with one that has changes or no file yet.
        EXPECT_EQ(node->imageIndex(), 3);
        EXPECT_EQ(window->windowTitle(), u("Badanie żółć.zqd - ZQD 640"));
        EXPECT_EQ(node->document()->value("USERDESCRIPTION"),
                  u("Kontrolka MIL świeci; zalecana naprawa układu wydechowego przed ponownym "
                    "badaniem."));
        EXPECT_EQ(itemOf(*window, window->shownNode()), node);
        // One golden view serves the three forms: how the file was stored must not show in the
        // document.
        EXPECT_EQ(treeTexts(window->treeViewData()), goldenTexts("type8.view.txt"));
    }
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}

TEST_F(DocumentCommandsTest, TheViewExpandsAsEachRecordAsks) {
    open(copyFixture("type6.plain.zqd", "PRZEBIEG.zqd"));
    const QTreeWidget* view = window->treeViewData();
    ASSERT_EQ(view->topLevelItemCount(), 5);
    EXPECT_TRUE(view->topLevelItem(0)->isExpanded()) << "Właściwości";
    EXPECT_FALSE(view->topLevelItem(1)->isExpanded()) << "Przyrząd";
    QTreeWidgetItem* data = view->topLevelItem(4);
    EXPECT_TRUE(data->isExpanded());
    ASSERT_EQ(data->childCount(), 6);
    // Child 3 is run 1: the type row and the count row come first, and runs are numbered from 0.
    EXPECT_EQ(data->child(3)->text(0), u("1: Prędkość obrotowa silnika"));
    EXPECT_FALSE(data->child(3)->isExpanded()) << "runs stay collapsed";

    open(copyFixture("type9.plain.zqd", "RAPORT.zqd"));
    // The view widget stays the same while its items are replaced, so this pointer still holds
    // after the second open; items fetched earlier do not.
    EXPECT_FALSE(view->topLevelItem(4)->isExpanded()) << "a report's data stays collapsed";
    EXPECT_EQ(view->topLevelItem(4)->childCount(), 1);
}

TEST_F(DocumentCommandsTest, AnEmptyFileOpensAsAnEmptySavedDocument) {
    QFile empty(path("PUSTY.zqd"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TreeNode* node = open(path("PUSTY.zqd"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->document()->count(), 0);
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_EQ(pathOf(node), path("PUSTY.zqd"));
    EXPECT_EQ(window->windowTitle(), "PUSTY.zqd - ZQD 640");
    EXPECT_EQ(window->treeViewData()->topLevelItemCount(), 0);
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}

TEST_F(DocumentCommandsTest, OpenRefusesWhatItCannotReadAndAddsNothing) {
    QFile damaged(path("USZKODZONY.zqd"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Half of a compressed file still exists and can be read from disk, so it fails later than
    // BRAK.zqd does, in the decoding, and with another reason.
    QByteArray bytes = fixture("type3.compressed.zqd");
    damaged.write(bytes.left(bytes.size() / 2));
    damaged.close();

    const struct {
        QString file;
        const char* why;
    } cases[] = {{path("BRAK.zqd"), "\r\nNie ma takiego pliku ani katalogu."},
                 {path("USZKODZONY.zqd"), "Plik jest uszkodzony"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const int nodes = window->treeView()->topLevelItemCount();
        dialogs.choose(c.file);
        real::trigger(*window, "MenuItemOtworz");
        EXPECT_EQ(window->treeView()->topLevelItemCount(), nodes);
        EXPECT_EQ(window->documentCommands().openFiles().count(), 0);
        ASSERT_GE(ScriptedBoxes::instance().count(), 1);
        const msgbox::Request& box = ScriptedBoxes::instance().last();
        EXPECT_EQ(box.icon, msgbox::Icon::Error);
        EXPECT_EQ(box.caption, u("Błąd"));
        EXPECT_TRUE(box.text.startsWith(u("Nie można otworzyć pliku\r\n") + c.file))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(u(c.why)));
    }

    dialogs.cancel();
    real::trigger(*window, "MenuItemOtworz");
    EXPECT_EQ(ScriptedBoxes::instance().count(), 2) << "a cancelled dialog says nothing";
    EXPECT_FALSE(window->documentCommands().documentIoBusy());
}

// A large file shows the bar while it is read, painted as it moves; a small
// one opens without it.
TEST_F(DocumentCommandsTest, OpeningALargeFileShowsHowFarItHasCome) {
    // About 1.6 million characters: 400 lines of 4000 letters and a little more. The size is what
    // makes the bar appear; with 2 such lines it must stay hidden.
    MeasurementDocument doc;
    doc.add(u("[DATA]"));
    for (int i = 0; i < 400; ++i)
        doc.add(u("06DATA%1=").arg(i) + QString(4000, QLatin1Char('A')));
    struct PaintWatch : QObject {
        QList<int> painted;
        bool eventFilter(QObject* o, QEvent* e) override {
            // The filter sits on the progress bar alone, which makes the cast valid. Returning
            // false lets the paint go on as usual.
            if (e->type() == QEvent::Paint)
                painted.append(static_cast<QProgressBar*>(o)->value());
            return false;
        }
    } watch;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->progressBar()->installEventFilter(&watch);
    for (const int lines : {400, 2}) {
        SCOPED_TRACE(lines);
        MeasurementDocument part;
        for (int i = 0; i <= lines; ++i)
            part.add(doc.at(i));
        QFile file(path("DUZY.zqd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MeasurementFile::encode(part));
        file.close();
        watch.painted.clear();
        TreeNode* node = open(path("DUZY.zqd"));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->document()->count(), lines + 1);
        EXPECT_FALSE(window->progressBar()->isVisible());
        if (lines == 2) {
            EXPECT_TRUE(watch.painted.isEmpty());
            continue;
        }
        ASSERT_FALSE(watch.painted.isEmpty());
        // The bar first appears with some way already gone, and the values painted afterwards may
        // stay or grow but not fall back.
        EXPECT_GT(watch.painted.first(), 0);
        EXPECT_TRUE(std::is_sorted(watch.painted.begin(), watch.painted.end()));
    }
    window->progressBar()->removeEventFilter(&watch);
}

// Lines with content that the document cannot hold are named and counted;
// blank lines and the scrambler's leftovers are no loss and bring no box.
TEST_F(DocumentCommandsTest, OpenWarnsOnlyWhenLinesWithContentWereDropped) {
    const QString table = u("30=0\r\n31=10\r\n0D=110\r\n0A=111");
    // The compressed form begins with H and one byte for the length of the code table. The table
    // follows, then four bytes and the coded stream. The last six bytes are passed with their
    // length because zeros among them would end a plain string.
    QByteArray workedExample("H");
    workedExample += char(table.size());
    workedExample += table.toLatin1() + QByteArray("\x05\x00\x00\x00\x5B\x80", 6);
    const struct {
        const char* what;
        QByteArray bytes;
        // The document expected. A dropped line keeps its place as an empty line when its text is
        // not scrambled, while lines after a zero byte are gone from the list.
        QStringList lines;
        int dropped; // 0: no box
    } cases[] = {
        {"the worked example of the compressed form", workedExample, {"", ""}, 0},
        {"blank lines",
         QByteArray("24EAA8C8\r\n\r\n   \r\n1666E4FB\r\n"),
         {"abc", "", "", "abcd"},
         0},
        {"text where scrambled lines belong",
         QByteArray(" [DATA]\r\n24EAA8C8\r\nTYPE=3\r\n"),
         {"", "abc", ""},
         2},
        {"a zero byte in a plain file",
         QByteArray("[DATA]\r\nTYPE=3\0\r\nA=1\r\nB=2\r\n", 27),
         {"[DATA]", "TYPE=3"},
         2},
        {"a zero byte in a scrambled file",
         QByteArray("24EAA8C8\0\r\n1666E4FB\r\n", 20),
         {"abc"},
         1},
    };
    // The two cases with a zero byte pass an explicit length, since the array would otherwise end
    // at the zero. What follows the zero counts as dropped: A=1 and B=2 make 2, the second
    // scrambled line makes 1.
    int boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path("PLIK.zqd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        TreeNode* node = open(path("PLIK.zqd"));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->document()->toStringList(), c.lines);
        if (c.dropped == 0) {
            EXPECT_EQ(ScriptedBoxes::instance().count(), boxes);
            continue;
        }
        // Boxes add up over the cases, so one more than before is expected and no more.
        ASSERT_EQ(ScriptedBoxes::instance().count(), ++boxes);
        const msgbox::Request& box = ScriptedBoxes::instance().last();
        EXPECT_EQ(box.icon, msgbox::Icon::Warning);
        EXPECT_EQ(box.caption, u("Ostrzeżenie"));
        EXPECT_EQ(box.text, path("PLIK.zqd") +
                                u("\r\nCzęści wierszy pliku nie można odczytać i nie zostały "
                                  "otwarte. Zapisanie dokumentu usunie je także z pliku.\r\n"
                                  "Liczba pominiętych wierszy: ") +
                                QString::number(c.dropped));
    }
}

// A large file is read while the window goes on: what waits in the event
// queue runs in the middle of the reading, with the bar up, while the
// document commands and the window's close wait until the document is there.
TEST_F(DocumentCommandsTest, ALargeFileIsReadWhileTheWindowGoesOn) {
    MeasurementDocument doc;
    doc.add(u("[DATA]"));
    for (int i = 0; i < 400; ++i)
        doc.add(u("06DATA%1=").arg(i) + QString(4000, QLatin1Char('A')));
    QFile file(path("DUZY.zqd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MeasurementFile::encode(doc));
    file.close();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // The start values are the opposites of what is expected, so a field the queued code did not
    // set fails its check.
    struct Seen {
        bool ran = false;
        bool busy = false;
        bool barShown = false;
        int documents = -1;
        bool closed = true;
    } seen;
    // Queued before the open starts, so it runs where the command itself lets events through; a
    // direct call would run it at once, before any reading.
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            seen.ran = true;
            seen.busy = window->documentCommands().documentIoBusy();
            seen.barShown = window->progressBar()->isVisible();
            seen.documents = window->documentCommands().openFiles().count();
            // Open, close and closing the window are tried from inside the read. Each has to give
            // way: no dialog is asked for, no document goes, and close returns false.
            real::trigger(*window, "MenuItemOtworz");
            // Nothing is open yet to close from a menu; the command itself
            // must wait too.
            window->documentCommands().MenuItemZamknijClick();
            seen.closed = window->close();
        },
        Qt::QueuedConnection);
    TreeNode* node = open(path("DUZY.zqd"));
    EXPECT_TRUE(seen.ran) << "nothing else ran while the file was read";
    EXPECT_TRUE(seen.busy);
    EXPECT_TRUE(seen.barShown);
    EXPECT_EQ(seen.documents, 0) << "it ran before the document was there";
    EXPECT_FALSE(seen.closed) << "the window stays while a file is read";
    EXPECT_EQ(dialogs.asked.size(), 1) << "no second open dialog";
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->document()->toStringList(), doc.toStringList());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->progressBar()->isVisible());
    EXPECT_FALSE(window->documentCommands().documentIoBusy());
}

// A file whose document passes what the program can hold is refused with a
// message that names the limits, before it takes the memory: a file of a
// million line feeds and one more, and a file too large to be read at all
// (sparse on the disk, so that it costs the test nothing).
TEST_F(DocumentCommandsTest, ADocumentTooLargeToHoldIsRefusedWithTheLimits) {
    QFile feeds(path("WIERSZE.zqd"));
    ASSERT_TRUE(feeds.open(QIODevice::WriteOnly));
    feeds.write(QByteArray(1'000'001, '\n'));
    feeds.close();
    QFile huge(path("OGROMNY.zqd"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 600 MiB are 629,145,600 bytes. Resizing sets the length without writing data, and the file
    // system need not store the gap.
    ASSERT_TRUE(huge.resize(600LL * 1024 * 1024));
    huge.close();
    // The limits are shown with the Polish digit grouping, as set in SetUp, so the expected text
    // is formed by the same locale.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    for (const QString& file : {path("WIERSZE.zqd"), path("OGROMNY.zqd")}) {
        SCOPED_TRACE(file.toStdString());
        const int boxes = ScriptedBoxes::instance().count();
        dialogs.choose(file);
        real::trigger(*window, "MenuItemOtworz");
        EXPECT_EQ(window->documentCommands().openFiles().count(), 0);
        ASSERT_EQ(ScriptedBoxes::instance().count(), boxes + 1);
        const msgbox::Request& box = ScriptedBoxes::instance().last();
        EXPECT_EQ(box.icon, msgbox::Icon::Error);
        EXPECT_EQ(box.text, u("Nie można otworzyć pliku\r\n") + file +
                                u("\r\nDokument z tego pliku jest zbyt duży, by go otworzyć. "
                                  "Program otwiera dokumenty do ") +
                                polish.toString(1'000'000) + u(" wierszy i ") +
                                polish.toString(250'000'000) + u(" znaków."));
        EXPECT_FALSE(window->documentCommands().documentIoBusy());
    }
}

// Twenty bytes changed in the middle of a compressed document: it opens with
// what can be read, and the real warning box says how many lines were left
// out; no line of the document holds what the damage made of it.
TEST_F(DocumentCommandsTest, ADamagedCompressedDocumentOpensWithAWarning) {
    QByteArray bytes = fixture("type8.compressed.zqd");
    // Where the coded stream begins: after the H and the length byte, the table and four more
    // bytes. The cast matters because char may be signed: a length of 200 would be read as -56 and
    // the offset would land in front of the stream.
    const qsizetype stream = 2 + static_cast<unsigned char>(bytes[1]) + 4;
    const qsizetype middle = stream + (bytes.size() - stream) / 2;
    // An exclusive or with a value other than zero changes each of the 20 bytes, whatever it held.
    for (qsizetype i = middle; i < middle + 20; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    QFile file(path("USZKODZONY.zqd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QStringList original =
        MeasurementFile::read(fixture("type8.plain.zqd")).document.toStringList();

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    dialogs.choose(path("USZKODZONY.zqd"));
    // The answer is scripted before the click, because the message box runs its own event loop and
    // the click does not return until the box is closed.
    real::ModalSteps steps;
    steps.answer(QMessageBox::Ok);
    real::click(real::part<QToolButton>(*window, "ToolButtonOtworz"));
    ASSERT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 1);
    EXPECT_EQ(steps.boxes().first().title, u("Ostrzeżenie"));
    const QString text = steps.boxes().first().text;
    const QString count = u("Liczba pominiętych wierszy: ");
    ASSERT_TRUE(text.contains(count)) << text.toStdString();
    // The count is the last thing in the text, so what follows the label converts as a whole; if
    // it did not, toInt would give 0 and the next check would fail.
    const int dropped = text.mid(text.indexOf(count) + count.size()).toInt();
    EXPECT_GT(dropped, 0);

    TreeNode* node = asNode(window->treeView()->currentItem());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(window->documentCommands().openFiles().count(), 1);
    const MeasurementDocument& doc = *node->document();
    int kept = 0;
    int empty = 0;
    for (int i = 0; i < doc.count(); ++i) {
        const QString line = doc.at(i);
        SCOPED_TRACE(line.toStdString());
        // Codes below a space, other than a tab, do not belong in a line of text, so one that
        // shows up would be damage taken in as content.
        EXPECT_FALSE(
            std::any_of(line.begin(), line.end(), [](QChar c) { return c < u' ' && c != u'\t'; }));
        if (line.isEmpty())
            ++empty;
        else if (original.contains(line))
            ++kept;
    }
    // Lines left out stay as empty ones, and the document may have other empty lines, so this is a
    // lower bound.
    EXPECT_GE(empty, dropped);
    EXPECT_GT(kept, original.size() / 2) << "the rest of the document is there";
}

TEST_F(DocumentCommandsTest, SaveWritesTheScrambledFormAndMarksTheDocumentSaved) {
    const QString file = copyFixture("type6.plain.zqd", "PRZEBIEG.zqd");
    TreeNode* node = open(file);
    dialogs.asked.clear();
    node->document()->setValue("P_MILEAGE", u("160000 – po naprawie"));
    // Changing the document directly does not go through the window, so the test clears the saved
    // mark itself and has the commands and the caption brought up to date.
    node->sessionNode().setSaved(false);
    window->TreeViewChange(node);
    window->documentCommands().UpdateCaption();
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled());
    ASSERT_FALSE(real::part<QAction>(*window, "MenuItemZapiszJakoTXT")->isEnabled())
        << "a modified run exports nothing";
    EXPECT_EQ(window->windowTitle(), u("PRZEBIEG.zqd - ZQD 640 *"));

    real::trigger(*window, "MenuItemZapisz");
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "a document with a path is saved without a dialog";
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_EQ(window->windowTitle(), u("PRZEBIEG.zqd - ZQD 640"));
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemZapiszJakoTXT")->isEnabled());

    const QByteArray written = readAll(file);
    // The fixture was stored plain; saving writes the scrambled form whichever form was read.
    EXPECT_EQ(written, MeasurementFile::encode(*node->document()));
    const MeasurementFile::ReadResult back = MeasurementFile::read(written);
    EXPECT_EQ(back.form, MeasurementFile::Form::Scrambled);
    EXPECT_EQ(back.document.toStringList(), node->document()->toStringList());

    // The full bar stays up a moment after the write, then goes.
    EXPECT_EQ(window->progressBar()->value(), 100);
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->progressBar()->isHidden(); }, 5000));
    EXPECT_EQ(window->progressBar()->value(), 0);
}

TEST_F(DocumentCommandsTest, SavingAnImportAsksForANameInTheZqdDirectory) {
    // The arguments are the folders for text, for .zqd files and for reports, in this order; the
    // save dialog below starts in the second.
    window->SetDirectories(path("teksty"), path("pomiary"), path("raporty"));
    TreeNode* node = addImported({"[DATA]", "TYPE=6", "06COUNT=0"});
    ASSERT_FALSE(real::part<QAction>(*window, "MenuItemZapiszJakoTXT")->isEnabled());
    // The name has no extension, so the command appends .zqd, and the path, the node and the
    // caption take the longer name.
    dialogs.choose(path("Nowy"));
    real::part<QToolButton>(*window, "ToolButtonZapisz")->click();
    ASSERT_EQ(dialogs.asked.size(), 1);
    const filedialog::Request& asked = dialogs.asked.first();
    EXPECT_EQ(asked.mode, filedialog::Mode::Save);
    EXPECT_EQ(asked.filter, u(kZqdFilter)) << "an unsaved run gets no second choice";
    EXPECT_EQ(asked.fileName, "BezNazwy.zqd");
    EXPECT_EQ(asked.initialDir, path("pomiary"));
    EXPECT_EQ(asked.filterIndex, 1);

    EXPECT_EQ(pathOf(node), path("Nowy.zqd"));
    EXPECT_EQ(node->text(), "Nowy.zqd");
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_EQ(window->windowTitle(), u("Nowy.zqd - ZQD 640"));
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemZapiszJakoTXT")->isEnabled())
        << "saved, the run can be exported";
    EXPECT_EQ(MeasurementFile::read(readAll(path("Nowy.zqd"))).document.toStringList(),
              QStringList({"[DATA]", "TYPE=6", "06COUNT=0"}));
    EXPECT_EQ(saveDialogFilter(), u(kZqdFilter));
}

TEST_F(DocumentCommandsTest, SaveAsOffersASecondChoiceOnlyToSavedRunsAndReports) {
    // A dialog with two choices can end in either folder, so it starts in the one they share:
    // /dane for /dane/Pomiary and /dane/Teksty. /dane/abc and /dane/abd agree up to /dane/ab, but
    // a part of a name is no folder, so it is cut back to /dane. With two choices the suggested
    // name has no extension either, as the choice decides it.
    const struct {
        const char* what;
        const char* type;
        bool saved;
        const char* zqd;
        const char* txt;
        const char* rtf;
        QString filter;
        const char* name;
        const char* initialDir;
    } cases[] = {
        {"saved run", "TYPE=6", true, "/dane/Pomiary", "/dane/Teksty", "/inne",
         u(kZqdFilter) + '|' + u(kTxtFilter), "BezNazwy", "/dane"},
        {"saved report", "TYPE=9", true, "/dane/Pomiary", "/inne", "/dane/Pomiary",
         u(kZqdFilter) + '|' + u(kRtfFilter), "BezNazwy", "/dane/Pomiary"},
        {"a shared part that is no directory", "TYPE=6", true, "/dane/abc", "/dane/abd", "",
         u(kZqdFilter) + '|' + u(kTxtFilter), "BezNazwy", "/dane"},
        {"nothing shared", "TYPE=6", true, "/a", "b/c", "", u(kZqdFilter) + '|' + u(kTxtFilter),
         "BezNazwy", ""},
        {"unsaved run", "TYPE=6", false, "/dane/Pomiary", "/dane/Teksty", "", u(kZqdFilter),
         "BezNazwy.zqd", "/dane/Pomiary"},
        {"saved inspection", "TYPE=3", true, "/dane/Pomiary", "/dane/Teksty", "", u(kZqdFilter),
         "BezNazwy.zqd", "/dane/Pomiary"},
        {"type 06 is no run", "TYPE=06", true, "/dane/Pomiary", "/dane/Teksty", "", u(kZqdFilter),
         "BezNazwy.zqd", "/dane/Pomiary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->SetDirectories(u(c.txt), u(c.zqd), u(c.rtf));
        auto doc = std::make_unique<MeasurementDocument>();
        doc->add("[DATA]");
        doc->add(u(c.type));
        // A path makes the new document saved, an empty one leaves it unsaved; the table's saved
        // flag is turned into a state this way.
        TreeNode* node =
            itemOf(*window, window->documentCommands().AddDocumentNode(
                                c.saved ? path("X.zqd") : QString(), "X.zqd", std::move(doc)));
        dialogs.asked.clear();
        dialogs.cancel();
        real::trigger(*window, "MenuItemZapiszJako");
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked.first().filter, c.filter);
        EXPECT_EQ(dialogs.asked.first().fileName, u(c.name));
        EXPECT_EQ(dialogs.asked.first().initialDir, u(c.initialDir));
        // Asking again with another document shows that the second choice was not left in the
        // dialog.
        EXPECT_EQ(saveDialogFilter(), u(kZqdFilter)) << "the filter comes back";
        EXPECT_EQ(node->sessionNode().saved(), c.saved) << "a cancelled dialog changes nothing";
        EXPECT_EQ(node->imageIndex(), c.saved ? 3 : 4);
        EXPECT_EQ(pathOf(node), c.saved ? path("X.zqd") : QString());
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }
}

TEST_F(DocumentCommandsTest, SaveAsAppendsTheExtensionOnlyToANameWithoutOne) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("kat.x"));
    // What counts as an extension: a dot at the very end does not, nor one in the name of a
    // folder, so b. becomes b..zqd and kat.x/d becomes kat.x/d.zqd. Another extension is left as
    // chosen, and upper case as well.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"a", "a.zqd"},
                 {"b.", "b..zqd"},
                 {"c.txt", "c.txt"},
                 {"kat.x/d", "kat.x/d.zqd"},
                 {"Żółw.ZQD", "Żółw.ZQD"}};
    // One document is saved under each name in turn, so its path and its node's text move on with
    // each save.
    TreeNode* node = addImported({"[DATA]", "TYPE=3", "USERDESCRIPTION=ąę"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        dialogs.choose(path(u(c.chosen)));
        real::trigger(*window, "MenuItemPopupZapiszJako");
        EXPECT_EQ(pathOf(node), path(u(c.written)));
        EXPECT_EQ(node->text(), QFileInfo(path(u(c.written))).fileName());
        const MeasurementFile::ReadResult r = MeasurementFile::read(readAll(path(u(c.written))));
        EXPECT_EQ(r.form, MeasurementFile::Form::Scrambled);
        EXPECT_EQ(r.document.value("USERDESCRIPTION"), u("ąę"));
    }
}

TEST_F(DocumentCommandsTest, TheReportIsExportedAsItsBytesWithoutChangingTheDocument) {
    window->SetDirectories(path("teksty"), path("pomiary"), path("raporty"));
    const QString file = copyFixture("type9.plain.zqd", "RAPORT.zqd");
    TreeNode* node = open(file);
    dialogs.asked.clear();
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItemRaportZapisz")->isEnabled());
    // The document holds the report as hex digits; the exported file must equal the decoded bytes.
    const QByteArray report = QByteArray::fromHex(node->document()->value("RTF_USER").toLatin1());

    dialogs.choose(path("raport"));
    real::trigger(*window, "MenuItemRaportZapisz");
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked.last().filter, u(kRtfFilter));
    EXPECT_EQ(dialogs.asked.last().fileName, "BezNazwy");
    EXPECT_EQ(dialogs.asked.last().initialDir, path("raporty"));
    EXPECT_EQ(readAll(path("raport.rtf")), report);
    // The literal is in two parts because a hex escape takes in as many hex digits as follow:
    // without the break, the c of the second part would become part of the escape before it.
    EXPECT_TRUE(report.contains("\xb3\xb9"
                                "czno\x9c\xe6"))
        << "code page 1250 bytes as they were";

    // The same through the second choice of the .zqd target.
    dialogs.choose(path("drugi.rtf"), 2);
    // Choice 2 exports the report instead of saving the document, though the command is Save As.
    real::trigger(*window, "MenuItemZapiszJako");
    EXPECT_EQ(dialogs.asked.last().filter, u(kZqdFilter) + '|' + u(kRtfFilter));
    EXPECT_EQ(readAll(path("drugi.rtf")), report);

    // And as a user clicks it in the drop-down of the Save tool button.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->treeView()->setCurrentItem(node);
    auto* button = real::part<QToolButton>(*window, "ToolButtonZapisz");
    auto* item = real::part<QAction>(*window, "MenuItemPopupZapiszJakoRTF");
    ASSERT_TRUE(real::toolButtonUsable(button));
    // The file answer is queued before the menu opens, because the export runs while the menu
    // click is still being handled.
    dialogs.choose(path("trzeci"));
    {
        real::ModalSteps steps;
        steps.choose(item);
        real::clickToolButtonArrow(button);
        EXPECT_TRUE(steps.finish());
    }
    EXPECT_EQ(dialogs.asked.last().filter, u(kRtfFilter));
    EXPECT_EQ(readAll(path("trzeci.rtf")), report);

    EXPECT_EQ(pathOf(node), file);
    EXPECT_EQ(node->text(), "RAPORT.zqd");
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_EQ(readAll(file), fixture("type9.plain.zqd")) << "the document's own file is untouched";
}

// The report's bytes reach the file as they are: its line ends, whatever
// they are, and no line end added at the end.
TEST_F(DocumentCommandsTest, ReportExportCutsAtAZeroByteAndWritesNothingForNoReport) {
    // The digits are decoded up to the first 00 or FF: 41 42 0D 0A 43 00 gives AB, a line end and
    // C, and in the fourth case the 44 after the FF is left out. With no report line an empty file
    // is still made, which readAll tells from a missing one.
    const struct {
        const char* value; // nullptr: no RTF_USER line
        QByteArray written;
    } cases[] = {{nullptr, QByteArray()},
                 {"7B5C72", QByteArray("{\\r")},
                 {"41420D0A43000D0A44", QByteArray("AB\r\nC")},
                 {"410A420D43FF44", QByteArray("A\nB\rC")},
                 {"41", QByteArray("A")}};
    int n = 0;
    for (const auto& c : cases) {
        auto doc = std::make_unique<MeasurementDocument>();
        doc->add("[DATA]");
        doc->add("TYPE=9");
        if (c.value)
            doc->add(QStringLiteral("RTF_USER=") + c.value);
        window->documentCommands().AddDocumentNode(path("R.zqd"), "R.zqd", std::move(doc));
        // A name of its own for each case, so an earlier export cannot pass for a later one.
        const QString name = path(QStringLiteral("r%1.rtf").arg(++n));
        dialogs.choose(name);
        real::trigger(*window, "MenuItemRaportZapisz");
        EXPECT_EQ(readAll(name), c.written) << (c.value ? c.value : "none");
    }
}

// The file commands' own messages follow the chosen language.
TEST_F(DocumentCommandsTest, OpenAndSaveFailuresSpeakTheChosenLanguage) {
    const ChosenLanguage english(*window, QStringLiteral(ZQD_BUILT_DATA "/English"));

    dialogs.choose(path("brak.zqd"));
    real::trigger(*window, "MenuItemOtworz");
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(ScriptedBoxes::instance().last().text.startsWith("Cannot open the file\r\n"));

    TreeNode* node = open(copyFixture("type3.plain.zqd", "BADANIE.zqd"));
    ASSERT_NE(node, nullptr);
    // The folder brak does not exist, so the write cannot succeed whatever the document holds.
    dialogs.choose(path("brak/NOWY.zqd"));
    real::trigger(*window, "MenuItemZapiszJako");
    ASSERT_EQ(errorBoxes(), 2);
    EXPECT_TRUE(ScriptedBoxes::instance().last().text.startsWith("Cannot save the file\r\n"));
}

namespace {

// Clicks a command of the "Plik" menu (of its submenu, when one is named)
// as the user does.
void clickFileCommand(TFormZQD640& window, const char* submenu, const char* item) {
    // A failed ASSERT leaves this helper and not the test that called it, so the tests go on after
    // the call and check steps.finish() as well.
    QMenu* file = real::openMenuBarMenu(window, real::part<QMenu>(window, "MenuItemPlik"));
    ASSERT_NE(file, nullptr);
    QMenu* menu = submenu ? real::openSubmenu(file, real::part<QMenu>(window, submenu)) : file;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(real::clickMenuItem(menu, real::part<QAction>(window, item)));
}

} // namespace

// Every part of a failed open, save or export speaks the chosen language:
// the message and the system's reason alike.
TEST_F(DocumentCommandsTest, FailuresToOpenSaveAndExportSayTheSystemsReasonInTheChosenLanguage) {
    window->show();
    const ChosenLanguage english(*window, QStringLiteral(ZQD_BUILT_DATA "/English"));
    TreeNode* report = open(copyFixture("type9.plain.zqd", "RAPORT.zqd"));
    TreeNode* inspection = open(copyFixture("type3.plain.zqd", "BADANIE.zqd"));
    // A folder with the name of a document, for the case that saves onto a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("KATALOG.zqd"));
    const QString missing = "There is no such file or folder.";
    const struct {
        const char* what;
        // The document to select first; null for opening, which needs none.
        TreeNode* node;
        const char* submenu;
        const char* item;
        // The long name has 304 characters with its extension; common file systems allow 255
        // bytes.
        QString chosen;
        const char* message;
        QString reason;
    } cases[] = {
        {"save as into a folder that is not there", inspection, "MenuItemEksport",
         "MenuItemZapiszJako", path("brak/NOWY.zqd"), "SAVE_ERROR", missing},
        {"save as under too long a name", inspection, "MenuItemEksport", "MenuItemZapiszJako",
         path(QString(300, QLatin1Char('a')) + ".zqd"), "SAVE_ERROR", "The file name is too long."},
        {"save as onto a folder", inspection, "MenuItemEksport", "MenuItemZapiszJako",
         path("KATALOG.zqd"), "SAVE_ERROR", "This is a folder, not a file."},
        {"the report saved as RTF into a folder that is not there", report, "MenuItemEksport",
         "MenuItemRaportZapisz", path("brak/RAPORT.rtf"), "SAVE_ERROR", missing},
        {"opening a file that is not there", nullptr, nullptr, "MenuItemOtworz", path("brak.zqd"),
         "OPEN_ERROR", missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.node)
            window->treeView()->setCurrentItem(c.node);
        dialogs.choose(c.chosen);
        real::ModalSteps steps;
        steps.answer(QMessageBox::Ok);
        clickFileCommand(*window, c.submenu, c.item);
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).title, "Error");
        // Three parts with a line break between them: the message from the language table, the
        // path and the reason.
        EXPECT_EQ(steps.boxes().at(0).text,
                  window->messages().MsgShown(c.message) + "\r\n" + c.chosen + "\r\n" + c.reason);
    }

    // A damaged compressed file: its damage is told in the language too.
    QFile damaged(path("USZKODZONY.zqd"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    const QByteArray compressed = fixture("type3.compressed.zqd");
    damaged.write(compressed.left(compressed.size() / 2));
    damaged.close();
    dialogs.choose(path("USZKODZONY.zqd"));
    {
        real::ModalSteps steps;
        steps.answer(QMessageBox::Ok);
        clickFileCommand(*window, nullptr, "MenuItemOtworz");
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        const QString text = steps.boxes().at(0).text;
        EXPECT_TRUE(text.startsWith("Cannot open the file\r\n" + path("USZKODZONY.zqd") +
                                    "\r\nThe file is damaged: "))
            << text.toStdString();
        // A letter with a Polish mark, or the word znaków, would show that a part of the reason
        // was not translated.
        EXPECT_FALSE(text.contains(QRegularExpression(u("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]|znaków"))))
            << text.toStdString();
    }

    // A file beyond the size the process may write.
    window->treeView()->setCurrentItem(inspection);
    // The document has to be changed first: Save is disabled for a saved one.
    inspection->document()->setValue("P_MILEAGE", "1");
    inspection->sessionNode().setSaved(false);
    window->TreeViewChange(inspection);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the command can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // The soft limit alone is lowered; with the hard limit unchanged, the old value can be set
    // again afterwards without special rights.
    limited.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    {
        real::ModalSteps steps;
        steps.answer(QMessageBox::Ok);
        real::click(real::part<QToolButton>(*window, "ToolButtonZapisz"));
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).text, window->messages().MsgShown("SAVE_ERROR") + "\r\n" +
                                                path("BADANIE.zqd") +
                                                "\r\nThe file exceeds the size allowed.");
    }
    // The limit goes back before the signal handler, so no write can meet the low limit with the
    // default handling in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
}

// What the open dialog offers is not always a file: a named pipe waits for
// a writer when it is opened to read, and a device has no size to read by.
// Either is refused at once, with why, and no document opens; the window
// never waits on it.
TEST_F(DocumentCommandsTest, APipeOrADeviceChosenToOpenIsRefusedWithoutWaiting) {
    window->show();
    const ChosenLanguage english(*window, QStringLiteral(ZQD_BUILT_DATA "/English"));
    const WaitingPipe pipe(path("POTOK.zqd"));
    ASSERT_TRUE(pipe.made());
    const QString notFile = "This is not a regular file but a pipe, a socket or a device.";
    for (const QString& chosen : {path("POTOK.zqd"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(chosen.toStdString());
        const int nodes = window->treeView()->topLevelItemCount();
        dialogs.choose(chosen);
        real::ModalSteps steps;
        steps.answer(QMessageBox::Ok);
        real::click(real::part<QToolButton>(*window, "ToolButtonOtworz"));
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).title, "Error");
        EXPECT_EQ(steps.boxes().at(0).text,
                  window->messages().MsgShown("OPEN_ERROR") + "\r\n" + chosen + "\r\n" + notFile);
        EXPECT_EQ(window->treeView()->topLevelItemCount(), nodes);
    }
    EXPECT_FALSE(pipe.rescued());
}

// "Zapisz jako" onto the file of another open document is refused, naming
// that document: written over, its file would be lost, and saving it later
// would write it back over this one. Onto the document's own file it saves.
TEST_F(DocumentCommandsTest, SaveAsOntoTheFileOfAnotherOpenDocumentIsRefused) {
    window->show();
    const QString first = copyFixture("type3.plain.zqd", "PIERWSZY.zqd");
    open(first);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // Another name for the same file, so comparing the paths as text would not find the conflict.
    ASSERT_TRUE(QFile::link(first, path("LACZE.zqd")));
    // These runs stay unchanged, because the text export as choice 2 is offered for a saved run.
    TreeNode* runs = open(copyFixture("type6.plain.zqd", "PRZEBIEGI.zqd"));
    TreeNode* second = open(copyFixture("type3.plain.zqd", "DRUGI.zqd"));
    // Changed, so that the checks below can tell that a refused save left the mark and the image
    // alone.
    second->document()->setValue("P_MILEAGE", "1");
    second->sessionNode().setSaved(false);
    const QByteArray before = readAll(first);

    const struct {
        const char* what;
        TreeNode* node;
        QString chosen;
        int filter;
        // The path as the box names it: completed with the extension and freed of sub/.., but a
        // link keeps its own name.
        QString shown;
    } cases[] = {
        {"its very name", second, first, 1, first},
        {"without the extension", second, path("PIERWSZY"), 1, first},
        {"through another folder", second, path("sub/../PIERWSZY.zqd"), 1, first},
        {"through a link", second, path("LACZE.zqd"), 1, path("LACZE.zqd")},
        {"runs exported as text", runs, first, 2, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->treeView()->setCurrentItem(c.node);
        dialogs.choose(c.chosen, c.filter);
        real::ModalSteps steps;
        steps.answer(QMessageBox::Ok);
        clickFileCommand(*window, "MenuItemEksport", "MenuItemZapiszJako");
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).text,
                  window->messages().MsgShown("SAVE_ERROR") + "\r\n" + c.shown + "\r\n" +
                      u("Plik jest otwarty w programie jako dokument „PIERWSZY.zqd”: zamknij go "
                        "albo wybierz inną nazwę."));
        // Read in each case: the file must not have been touched before the refusal.
        EXPECT_EQ(readAll(first), before);
    }
    EXPECT_EQ(pathOf(second), path("DRUGI.zqd"));
    EXPECT_FALSE(second->sessionNode().saved());
    EXPECT_EQ(second->imageIndex(), 4);

    // Its own file is the document's to write.
    window->treeView()->setCurrentItem(second);
    dialogs.choose(path("DRUGI.zqd"));
    // No answers are scripted, so finishing with an empty list shows that no box came up.
    real::ModalSteps none;
    clickFileCommand(*window, "MenuItemEksport", "MenuItemZapiszJako");
    EXPECT_TRUE(none.finish());
    EXPECT_TRUE(none.boxes().isEmpty());
    EXPECT_TRUE(second->sessionNode().saved());
    EXPECT_EQ(second->imageIndex(), 3);
    EXPECT_EQ(readAll(first), before);
}

// A file the user may write, in a folder where no file may be made, is
// saved in place.
TEST_F(DocumentCommandsTest, AWritableFileInAFolderClosedToNewFilesIsSaved) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the folder's permissions do not bind root";
    const QString file = copyFixture("type3.plain.zqd", "BADANIE.zqd");
    TreeNode* node = open(file);
    ASSERT_NE(node, nullptr);
    node->document()->setValue("P_MILEAGE", "777");
    // The folder may be listed and entered but not changed, so a save that first writes a new file
    // beside the old one cannot work here.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Gives the rights back when the test ends, by an early return as well; without them the
    // temporary folder could not delete its contents.
    struct Reopen {
        QString dir;
        ~Reopen() {
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } reopen{dir.path()};
    real::trigger(*window, "MenuItemZapisz");
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_NE(readAll(file), fixture("type3.plain.zqd")) << "written in place";
}

TEST_F(DocumentCommandsTest, AFailedSaveKeepsTheOldFileTheStateAndSaysWhy) {
    const QString file = copyFixture("type3.plain.zqd", "BADANIE.zqd");
    TreeNode* node = open(file);
    node->document()->setValue("P_MILEAGE", "1");
    node->sessionNode().setSaved(false);
    window->TreeViewChange(node);

    // Interrupted: the process may write no more than a few bytes.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    real::trigger(*window, "MenuItemZapisz");
    // Restored before the first check, so the test's own output and later files are not held to
    // 512 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readAll(file), fixture("type3.plain.zqd"));
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
    EXPECT_EQ(pathOf(node), file);
    EXPECT_TRUE(window->progressBar()->isHidden());
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(
        ScriptedBoxes::instance().last().text.startsWith(u("Nie można zapisać pliku\r\n") + file));
    // Hidden files are listed too, so a partly written file left beside the document would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BADANIE.zqd"});

    // A name in a directory that does not exist: the path and name stay.
    dialogs.choose(path("brak/NOWY.zqd"));
    real::trigger(*window, "MenuItemZapiszJako");
    EXPECT_EQ(errorBoxes(), 2);
    EXPECT_EQ(pathOf(node), file);
    EXPECT_EQ(node->text(), "BADANIE.zqd");
    EXPECT_FALSE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 4);
    EXPECT_FALSE(window->documentCommands().documentIoBusy());
}

TEST_F(DocumentCommandsTest, NoOtherDocumentCommandRunsWhileAFileIsWritten) {
    TreeNode* node = addImported({"[DATA]", "TYPE=3"});
    bool busyInside = false;
    // The code runs while the save is waiting for its file name: the command must count as busy
    // from before the dialog, not just from the first byte written.
    dialogs.choose(path("W.zqd"), 1, [&] {
        busyInside = window->documentCommands().documentIoBusy();
        // The user acts while the dialog is up: nothing may delete or
        // replace the node being saved.
        real::trigger(*window, "MenuItemZamknij");
        real::trigger(*window, "MenuItemOtworz");
        real::trigger(*window, "MenuItemZapisz");
        real::trigger(*window, "MenuItemZapiszJako");
    });
    real::trigger(*window, "MenuItemZapisz");
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(dialogs.asked.size(), 1) << "no second dialog";
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0) << "no close question";
    ASSERT_EQ(window->treeView()->currentItem(), node);
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_EQ(pathOf(node), path("W.zqd"));
    EXPECT_FALSE(window->documentCommands().documentIoBusy());
    // The command that was ignored above works now that the save is over, so the busy state was
    // given back.
    real::trigger(*window, "MenuItemZamknij");
    EXPECT_EQ(window->documentCommands().openFiles().count(), 0)
        << "afterwards the document closes";
}

TEST_F(DocumentCommandsTest, WhatWaitsInTheEventQueueRunsOnlyAfterTheFileIsWritten) {
    const QString file = copyFixture("type6.plain.zqd", "DLUGI.zqd");
    TreeNode* node = open(file);
    // Long enough that scrambling it takes many steps of the progress bar.
    for (int i = 0; i < 5000; ++i)
        node->document()->add(u("P_REMARK%1=Zażółć gęślą jaźń, wiersz uwag numer %1").arg(i));
    node->sessionNode().setSaved(false);
    window->TreeViewChange(node);

    // A user's command already queued when the save starts: had the save
    // let the event loop run, it would close the document being written.
    bool ran = false;
    // busyWhenRun and linesWhenRun start with values the checks reject, in case the queued code
    // does not run.
    bool busyWhenRun = true;
    int linesWhenRun = -1;
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            ran = true;
            busyWhenRun = window->documentCommands().documentIoBusy();
            linesWhenRun = node->document()->count();
            real::trigger(*window, "MenuItemZamknij");
        },
        Qt::QueuedConnection);
    bool keyArrived = false;
    struct KeyWatch : QObject {
        bool* arrived;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                *arrived = true;
            return false;
        }
    } watch;
    watch.arrived = &keyArrived;
    window->treeView()->installEventFilter(&watch);
    // postEvent takes over the event and deletes it after delivery, so it has to come from new.
    QCoreApplication::postEvent(window->treeView(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));

    const int lines = node->document()->count();
    real::trigger(*window, "MenuItemZapisz");
    // Neither has run yet: the queued command and the key are delivered by processEvents below,
    // where both must arrive.
    EXPECT_FALSE(ran) << "a queued command ran in the middle of the save";
    EXPECT_FALSE(keyArrived) << "user input reached the tree in the middle of the save";
    EXPECT_TRUE(node->sessionNode().saved());
    EXPECT_EQ(node->imageIndex(), 3);
    EXPECT_EQ(readAll(file), MeasurementFile::encode(*node->document()));
    EXPECT_EQ(MeasurementFile::read(readAll(file)).document.count(), lines);

    // Runs the queued close, so node may be gone from here on and is not used again; the checks
    // below use the copied counts.
    QCoreApplication::processEvents();
    window->treeView()->removeEventFilter(&watch);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(keyArrived);
    EXPECT_FALSE(busyWhenRun);
    EXPECT_EQ(linesWhenRun, lines);
    EXPECT_EQ(window->documentCommands().openFiles().count(), 0)
        << "afterwards the saved document closes";
}

TEST_F(DocumentCommandsTest, TheViewIsRebuiltOnlyForAnotherNodeOrTheUnderlineOption) {
    TreeNode* first = open(copyFixture("type3.plain.zqd", "A.zqd"));
    TreeNode* second = open(copyFixture("type0.plain.zqd", "B.zqd"));
    QTreeWidget* view = window->treeViewData();
    EXPECT_EQ(view->topLevelItem(view->topLevelItemCount() - 1)->child(0)->text(0),
              "Typ danych: 0");

    window->treeView()->setCurrentItem(first);
    // The address of the first row serves as the sign of a rebuild: a view built anew has new
    // items.
    QTreeWidgetItem* shownItem = view->topLevelItem(0);
    window->TreeViewChange(first);
    EXPECT_EQ(view->topLevelItem(0), shownItem) << "the same node is not shown again";

    // A title the program would not choose, so that a call that sets the caption again would show.
    window->setWindowTitle("inne");
    window->TreeViewDataChange(sessionNodeOf(first));
    EXPECT_EQ(window->windowTitle(), "inne") << "not even the caption";

    real::trigger(*window, "MenuItemPodkreslajOpisy");
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemPodkreslajOpisy")->isChecked());
    // From here shownItem may refer to a deleted row; it is compared as an address and not read.
    EXPECT_NE(view->topLevelItem(0), shownItem) << "the option rebuilds the view";
    EXPECT_EQ(window->windowTitle(), "A.zqd - ZQD 640");
    EXPECT_EQ(treeTexts(view), goldenTexts("type3.view.txt"));

    window->treeView()->setCurrentItem(window->deviceRoot());
    EXPECT_EQ(view->topLevelItemCount(), 0) << "the scanner's empty root shows nothing";
    window->treeView()->setCurrentItem(second);
    real::trigger(*window, "MenuItemZamknij");
    // Closing moves the selection, and the view has to follow to the node that is current now.
    EXPECT_EQ(itemOf(*window, window->shownNode()), window->treeView()->currentItem());
}

TEST_F(DocumentCommandsTest, TheUnderlineOptionChangesHowRowsArePainted) {
    open(copyFixture("type3.plain.zqd", "A.zqd"));
    // A fixed size, because the test compares whole pictures of the view pixel by pixel.
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTreeWidget* view = window->treeViewData();
    const QImage plain = view->viewport()->grab().toImage();

    view->setCurrentItem(view->topLevelItem(0)->child(1));
    EXPECT_EQ(view->viewport()->grab().toImage(), plain) << "a selected row is never highlighted";

    real::trigger(*window, "MenuItemPodkreslajOpisy");
    const QImage underlined = view->viewport()->grab().toImage();
    EXPECT_NE(underlined, plain);
    // Switched off again, the picture must be the first one exactly, so nothing of the underlining
    // is left behind.
    real::trigger(*window, "MenuItemPodkreslajOpisy");
    EXPECT_EQ(view->viewport()->grab().toImage(), plain);
    window->hide();
}

TEST_F(DocumentCommandsTest, MilVerdictTextFollowsTheMessageTable) {
    // Both manual values are OK, and with MILSTATUS=1 the verdict is still negative.
    MeasurementDocument doc;
    doc.add("MANUAL2=OK");
    doc.add("MANUAL3=OK");
    doc.add("MILSTATUS=1");
    EXPECT_EQ(MilVerdictText(doc, *window->messages().table()), "NEGATYWNY");
    // A copy is changed, so the window's own table keeps its text.
    TStringList table = *window->messages().table();
    table.setValue("MANUALSTATUSNOK", "NOK!");
    EXPECT_EQ(MilVerdictText(doc, table), "NOK!");
}

} // namespace

namespace {

// The chart command looks at every run a document counts; a crafted count
// must not keep the selection from ever finishing.
TEST_F(DocumentCommandsTest, AHugeRunCountIsNoEndlessSelection) {
    // The count claims two billion runs, but 6 lines follow the section line. Run 3 has no samples
    // and run 7 has 4, so run 7 is what enables the chart command, although its number is higher
    // than the 6 runs that the view lists.
    auto doc = std::make_unique<MeasurementDocument>();
    for (const char* line : {"[DATA]", "TYPE=6", "06COUNT=2000000000", "06TYPE3=1",
                             "06DATACOUNT3=0", "06type7=1", "06DATACOUNT7=4"})
        doc->add(QString::fromLatin1(line));
    ASSERT_NE(
        window->documentCommands().AddDocumentNode(path("RUN.zqd"), "RUN.zqd", std::move(doc)),
        nullptr);
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemWykres")->isEnabled()) << "run 7 has samples";
    // Type row, count row, and no more runs than the section has lines.
    EXPECT_EQ(window->treeViewData()->topLevelItem(0)->childCount(), 2 + 6);
}

} // namespace
