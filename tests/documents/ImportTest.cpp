// The import of a scanner file on the main window: the command starts the
// chain of chunk requests, and the file-chunk handler stores each reply in
// the scanner entry's document and queues the next request, until the empty
// chunk turns the stored chunks into a new open document. The scanner is
// played by the test: it answers the request at the head of the queue, and
// the link handles the reply as it does one that came from the line.

#include "support/QtPrinters.h"

#include "DecoderTestSupport.h"

#include "app/Tformzqd640.h"
#include "core/Myutils.h"
#include "documents/FileImport.h"
#include "documents/MeasurementDocument.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "link/Zqd640protocol.h"
#include "support/PaintCount.h"
#include "support/RealWidgets.h"
#include "support/RecordBuilders.h"
#include "support/SessionItems.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace decodertest;

namespace {

// The two lines before [DEVICE] belong to no section and must not reach an imported document. The
// seal holds a backslash and an n, not a line break, so it stays a single line.
const QStringList kRootLines = {
    "USEDMEM=35",         "OPTYMIZEMEM=0",   "[DEVICE]",
    "D_NAME=ZQD 640",     "D_VERPRG=3.9.20", "D_DATETIME=2021-05-04",
    "D_SERIAL=640-00123", "[OWNER]",         "O_SEAL=Stacja Kontroli\\nul. Polna 1",
};

// A chunk reply as the link hands it on: code 43, status, IDENT, progress,
// one unused byte, the data.
QString chunkReply(const QString& ident, int progress, const QByteArray& data,
                   const QString& status = QStringLiteral("00")) {
    // For IDENT 0000002A, progress 10 and the bytes 7B 5C, the frame is built from 43, 00,
    // 0000002A, 0A, 00 and 7B5C. Data given as a string literal ends at its first zero byte.
    return BuildFrame(QStringLiteral("43") + status + ident + HexByte(progress) +
                      QStringLiteral("00") + hexOf(data));
}

// The chunk number a file request asks for (bytes 8 and 9).
int requestedChunk(const QString& request) {
    // The request is hex text with two digits a byte, so byte 8, counted from 1, starts at offset
    // (8 - 1) * 2 = 14, and two bytes take four digits.
    return request.mid(14, 4).toInt(nullptr, 16);
}

// Holds a real main window for each test. Tests either answer queued requests through the link or
// hand a reply straight to the file-chunk handler, which leaves the request at the head of the
// queue unanswered.
class Import : public ::testing::Test {
protected:
    void SetUp() override {
        // The locale is set before the window is built, so that whatever the window formats while
        // being built already uses it.
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
        for (const QString& line : kRootLines)
            window->deviceRoot()->document()->add(line);
    }
    void TearDown() override {
        // The window goes first, while the regional settings it was built under still hold.
        window.reset();
        Myutils::ResetRegionalSettings();
    }

    // A file entry of the scanner's tree as the link leaves it after the
    // entry's identification.
    TreeNode* addEntry(const QString& ident, const QString& type, const QString& name,
                       TreeNode* parent = nullptr) {
        // TYPE and the name stand both in the entry's own lines and in its sections. CHUNKS only
        // has to be a positive number for the command to start; the end of an import comes from
        // the empty chunk, so files of other lengths work with this entry too.
        auto doc = std::make_unique<MeasurementDocument>();
        for (const QString& line :
             {"IDENT=" + ident, "TYPE=" + type, "P_NAME=" + name, QStringLiteral("CHUNKS=3"),
              QStringLiteral("[PROPERTIES]"), "P_NAME=" + name, QStringLiteral("P_DATE=2024-03-15"),
              QStringLiteral("P_TIME=10:42:07"), QString::fromUtf8("P_MANUFACTURER=Kołowóz"),
              QStringLiteral("[DATA]"), "TYPE=" + type})
            doc->add(line);
        return addItem(*window, parent ? parent : window->deviceRoot(),
                       makeNode(SessionNode::Kind::File, name, std::move(doc)));
    }

    QStringList queue() const { return window->link().QueuedRequests(); }

    // The scanner's reply to the request at the head of the queue.
    void answer(const QString& reply) {
        // The list is a copy, so the request passed on stays valid while the link changes its
        // queue.
        const QStringList queued = queue();
        // This ends only the helper, not the test, so loops that call it need a limit of their
        // own.
        ASSERT_FALSE(queued.isEmpty());
        window->link().HandleReply(queued.first(), reply);
    }
    void select(TreeNode* entry) { window->treeView()->setCurrentItem(entry); }

    // Imports the file of the entry in chunks of `chunkSize` bytes; returns
    // the chunk numbers asked for.
    QList<int> import(TreeNode* entry, const QByteArray& file, int chunkSize) {
        // The import command acts on the selected entry, so the selection has to come before the
        // trigger.
        select(entry);
        real::trigger(*window, "MenuItemImportuj");
        return answerChunks(entry, file, chunkSize);
    }
    // Answers the requests of an import begun, the file sent in chunks of
    // `chunkSize` bytes; returns the chunk numbers asked for.
    QList<int> answerChunks(TreeNode* entry, const QByteArray& file, int chunkSize) {
        // Each reply must carry this IDENT, since the handler finds the entry by it.
        const QString ident = entry->document()->value("IDENT");
        QList<int> asked;
        while (!window->link().QueueEmpty()) {
            const int chunk = requestedChunk(queue().first());
            asked << chunk;
            // Past the end of the file this gives empty data, which is the chunk that ends the
            // chain. A file of 300 bytes in chunks of 245 yields 245 bytes, then 55, then none at
            // offset 490.
            const QByteArray data = file.mid(qsizetype(chunk) * chunkSize, chunkSize);
            answer(chunkReply(ident, 255, data));
            // Even with chunks of one byte, a file needs one request per byte and one for the
            // empty chunk. More than size + 2 requests therefore means a chain that would run
            // forever.
            if (asked.size() > file.size() + 2) {
                ADD_FAILURE() << "the chain does not end";
                break;
            }
        }
        return asked;
    }

    // The document the import is to open: the same steps on copies.
    MeasurementDocument expectedDocument(const MeasurementDocument& entry, const QByteArray& file) {
        // The entry is copied because the import steps work on the object they are given, and the
        // caller still needs its own unchanged.
        MeasurementDocument copy = entry;
        std::unique_ptr<MeasurementDocument> doc =
            FileImport::AssembleHead(window->deviceRoot()->document(), copy);
        // The record is decoded from the whole file at once, so comparing with this result also
        // shows that the chunk borders left no trace.
        EXPECT_TRUE(FileImport::DecodeRecord(hexOf(file), *doc, copy));
        return *doc;
    }

    int topLevelCount() const { return window->treeView()->topLevelItemCount(); }
    // The scanner's root is the first top-level node and new documents come after it. If nothing
    // was opened, this returns the root itself, so callers check the count or compare with the
    // root.
    TreeNode* lastTopLevel() const {
        return asNode(window->treeView()->topLevelItem(topLevelCount() - 1));
    }

    // The window as the scanner connection sees it.
    LinkUi& linkUi() { return window->scannerCommands(); }

    std::unique_ptr<TFormZQD640> window;
};

// The 40 samples run from 700 to 739 and carry the id of the only parameter. The highest value,
// 739, is what a later test expects in the last line of the document.
QByteArray runFile() {
    records::RecordedRun run;
    run.headerText = cp("Przejazd – Łódź");
    records::RunParameter speed;
    speed.id = 0x0C;
    run.parameters = {speed};
    for (int i = 0; i < 40; ++i)
        run.samples.append(records::RunSample{0x0C, i, records::Single(700.0f + i)});
    return records::BuildRecordedRun(run);
}

// One default trouble code gives the record a list that is not empty.
QByteArray inspectionFile() {
    records::InspectionRecord record;
    record.diagnosticianSurname = cp("Wójcik");
    record.troubleCodes = {records::TroubleCode{}};
    return records::BuildInspectionRecord(record);
}

TEST_F(Import, ACompleteFileOpensAsANewUnsavedDocument) {
    struct Case {
        const char* type;
        QByteArray file;
        QList<int> chunkSizes;
    };
    // The small chunk sizes put borders inside fields, and the last case is a file without any
    // bytes, whose very first reply is the empty chunk.
    const QList<Case> cases = {
        {"3", inspectionFile(), {245, 100, 1}},
        {"8", inspectionFile(), {245}},
        {"6", runFile(), {7, 245}},
        {"9", QByteArray("{\\rtf1\\ansi Raport \xB3\xF3\xBF}"), {1, 5, 245}},
        {"9", QByteArray(), {245}},
    };
    // Counts over all cases, because the opened documents stay in the tree and in the list of open
    // files.
    int opened = 0;
    for (const Case& c : cases) {
        for (int chunkSize : c.chunkSizes) {
            SCOPED_TRACE(::testing::Message() << "type " << c.type << ", " << c.file.size()
                                              << " bytes in chunks of " << chunkSize);
            TreeNode* entry = addEntry(QStringLiteral("0000001%1").arg(c.type),
                                       QString::fromLatin1(c.type), QStringLiteral("PLIK"));
            // A copy, since the import adds chunk lines to the entry and takes them out again.
            const MeasurementDocument entryBefore = *entry->document();

            const QList<int> asked = import(entry, c.file, chunkSize);

            // Rounds up: the 23 bytes of the RTF text in chunks of 5 make (23 + 4) / 5 = 5 chunks,
            // and the empty file makes 0.
            const int chunks = int((c.file.size() + chunkSize - 1) / chunkSize);
            QList<int> expectedAsked;
            // Runs one past the last data chunk, because the empty chunk has to be asked for as
            // well; those 23 bytes give the requests 0 to 5.
            for (int i = 0; i <= chunks; ++i)
                expectedAsked << i;
            EXPECT_EQ(asked, expectedAsked);
            EXPECT_EQ(window->link().FileBytes(), c.file.size());
            // The chunk lines are gone again; the entry is as it was.
            EXPECT_EQ(entry->document()->toStringList(), entryBefore.toStringList());

            ++opened;
            // The 1 is the scanner's root. The assertion also keeps the checks below from taking
            // an earlier document for the new one.
            ASSERT_EQ(topLevelCount(), 1 + opened);
            TreeNode* node = lastTopLevel();
            EXPECT_EQ(node->text(), "PLIK.zqd");
            EXPECT_FALSE(node->sessionNode().saved());
            EXPECT_EQ(node->imageIndex(), 4);
            EXPECT_EQ(itemOf(*window, window->selectedNode()), node);
            ASSERT_EQ(window->documentCommands().openFiles().count(), opened);
            // A document that was never saved has a place in the list but no path.
            EXPECT_EQ(window->documentCommands().openFiles().path(opened - 1), "");
            EXPECT_EQ(window->documentCommands().openFiles().node(opened - 1),
                      &node->sessionNode());
            EXPECT_EQ(node->document()->toStringList(),
                      expectedDocument(entryBefore, c.file).toStringList());
            EXPECT_EQ(window->progressBar()->value(), 0);
            // The next chunk size adds an entry with the same IDENT, so this one must be gone, or
            // replies could reach the wrong entry.
            entry->sessionNode().parent()->remove(&entry->sessionNode());
        }
    }
}

// The whole way of a record whose lamp check was not done: the import opens
// the property editor on the new document before its node exists, the
// diagnostician's choices go into it, and the MIL result is settled anew.
TEST_F(Import, MissingManualChecksAreAskedInTheEditorBeforeTheDocumentOpens) {
    const struct {
        const char* what;
        const char* lampOn;   // what is chosen for the lamp's real state
        const char* ignition; // and for its behaviour at ignition
        bool ok;              // "OK" or "Anuluj"
        const char *manual2, *manual3, *testMil, *testStatus;
    } cases[] = {
        {"both checks passed", "WYŁĄCZONA", "PRAWIDŁOWE", true, "OK", "OK", "1", "1"},
        {"the lamp stays on", "WŁĄCZONA", "PRAWIDŁOWE", true, "NOK", "OK", "0", "0"},
        {"cancelled: nothing entered, the scanner's result stands", "WYŁĄCZONA", "PRAWIDŁOWE",
         false, "EMPTY", "EMPTY", "<none>", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        records::InspectionRecord record;
        // Both manual checks are given as 2, which decodes to EMPTY, as the cancelled case shows,
        // and this makes the import open the editor. The test status of 0 is the scanner's own
        // result, which the first case must turn into 1.
        record.milStatus = 0;
        record.manual2 = 2;
        record.manual3 = 2;
        record.testStatus = 0;
        int shown = 0;
        // The runner plays the user at the editor and returns its result. It holds references to
        // the counter and the current case, so it must be removed before they go out of scope.
        testenv::setWindowRunner<TFormZQD640Modify>([&](TFormZQD640Modify& editor) {
            ++shown;
            EXPECT_EQ(topLevelCount(), 1) << "the document's node does not exist yet";
            // Finds the row by the label in column 0, since row numbers depend on the record, and
            // chooses in the combo box that is placed over column 1.
            auto choose = [&editor](const QString& label, const QString& item) {
                for (int r = 0; r < editor.StringGrid->rowCount(); ++r) {
                    if (editor.StringGrid->item(r, 0)->text() != label)
                        continue;
                    editor.StringGrid->setCurrentCell(r, 1);
                    editor.PlaceCombo();
                    const int index = editor.combo()->findText(item);
                    EXPECT_GE(index, 0) << item.toStdString();
                    editor.combo()->setCurrentIndex(index);
                    // Setting the index from code does not emit activated, which Qt sends only for
                    // a user's choice, so the signal is emitted by hand.
                    emit editor.combo()->activated(index);
                    return;
                }
                ADD_FAILURE() << "no row " << label.toStdString();
            };
            choose(QString::fromUtf8("Rzeczywisty stan kontrolki MIL"),
                   QString::fromUtf8(c.lampOn));
            choose(QString::fromUtf8("Zachowanie kontrolki MIL podczas włączania zapłonu"),
                   QString::fromUtf8(c.ignition));
            (c.ok ? editor.ToolButtonOK : editor.ToolButtonAnuluj)->click();
            return editor.result();
        });
        TreeNode* entry = addEntry("00000018", "8", "STACJA");
        import(entry, records::BuildInspectionRecord(record), 245);
        // An empty runner takes the lambda out before the variables it refers to are gone.
        testenv::setWindowRunner<TFormZQD640Modify>({});

        // Without this count, an import that never asked would be noticed only by its wrong
        // values; it also catches an editor opened twice.
        EXPECT_EQ(shown, 1);
        TreeNode* node = lastTopLevel();
        ASSERT_NE(node, nullptr);
        // The root would be the last node if no document had opened.
        ASSERT_NE(node, window->deviceRoot());
        const MeasurementDocument& doc = *node->document();
        EXPECT_EQ(doc.value("MANUAL2"), c.manual2);
        EXPECT_EQ(doc.value("MANUAL3"), c.manual3);
        EXPECT_EQ(doc.hasKey("TESTMILSTATUS") ? doc.value("TESTMILSTATUS") : "<none>", c.testMil);
        EXPECT_EQ(doc.value("TESTSTATUS"), c.testStatus);
        EXPECT_EQ(FormZQD640Modify, nullptr) << "the editor is gone";
        // Closing the document brings the tree back to the root alone, which the check inside the
        // runner relies on in the next case.
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
        entry->sessionNode().parent()->remove(&entry->sessionNode());
    }
}

TEST_F(Import, TheNewDocumentIsTheRootsSectionsThePropertiesAndTheRecord) {
    TreeNode* entry = addEntry("00000006", "6", "PRZEBIEG3");
    import(entry, runFile(), 245);
    ASSERT_EQ(topLevelCount(), 2);
    const QStringList lines = lastTopLevel()->document()->toStringList();
    // Lines before the root's first section and the entry's own IDENT and CHUNKS lines are absent.
    // The root's sections come first, then the entry's properties, then [DATA] with the decoded
    // record.
    const QStringList head = {"[DEVICE]",
                              "D_NAME=ZQD 640",
                              "D_VERPRG=3.9.20",
                              "D_DATETIME=2021-05-04",
                              "D_SERIAL=640-00123",
                              "[OWNER]",
                              "O_SEAL=Stacja Kontroli\\nul. Polna 1",
                              "[PROPERTIES]",
                              "P_NAME=PRZEBIEG3",
                              "P_DATE=2024-03-15",
                              "P_TIME=10:42:07",
                              QString::fromUtf8("P_MANUFACTURER=Kołowóz"),
                              "[DATA]",
                              "TYPE=6",
                              QString::fromUtf8("06HEADER=Przejazd – Łódź"),
                              "06COUNT=1"};
    EXPECT_EQ(lines.mid(0, head.size()), head);
    // The maximum is stored as the hex of its single-precision bytes; the 40 samples end at 700 +
    // 39 = 739.
    EXPECT_EQ(lines.last(), "06DATAMAX1=" + hexOf(records::Single(739.0f)));
}

TEST_F(Import, TheCommandStartsAfreshWithChunkZero) {
    TreeNode* entry = addEntry("0000002A", "9", "RAPORT");
    MeasurementDocument& doc = *entry->document();
    // Taken before the stale chunk lines are added, so it is the state the command has to restore.
    const QStringList clean = doc.toStringList();
    // Both place markers take the number, so the lines read 0=AB0 to 5=AB5.
    for (int i = 0; i <= 5; ++i)
        doc.add(QStringLiteral("%1=AB%1").arg(i));
    // An earlier import of the entry got 6 bytes, and the user aborted it.
    window->link().ImportChunkReceived("0000002A", -1, "7B5C7B5C7B5C");
    window->link().QueriesCancelled();
    // The 12 hex digits count as 6 bytes. Both old values are asserted first, so the zero and the
    // cleared flag below are known to be the command's work.
    ASSERT_EQ(window->link().FileBytes(), 6);
    ASSERT_TRUE(window->link().Aborted());
    select(entry);
    real::trigger(*window, "MenuItemImportuj");
    EXPECT_EQ(doc.toStringList(), clean);
    // The stale lines reached number 5, so a request for chunk 0 shows that they were deleted
    // before the number was worked out.
    EXPECT_EQ(queue(), QStringList({BuildFileChunkRequest("0000002A", 0)}));
    EXPECT_EQ(window->link().FileBytes(), 0);
    EXPECT_FALSE(window->link().Aborted());

    answer(chunkReply("0000002A", 10, "\x7B\x5C"));
    EXPECT_EQ(doc.toStringList(), clean + QStringList({"0=7B5C"}));
    // The answered request has left the queue and its successor is the only one in it: the chain
    // has at most one request under way.
    EXPECT_EQ(queue(), QStringList({BuildFileChunkRequest("0000002A", 1)}));
    EXPECT_EQ(window->link().FileBytes(), 2);

    answer(chunkReply("0000002A", 20, "\x72\x74\x66"));
    EXPECT_EQ(doc.toStringList(), clean + QStringList({"0=7B5C", "1=727466"}));
    EXPECT_EQ(queue(), QStringList({BuildFileChunkRequest("0000002A", 2)}));
    // The counter adds up over the chunks: 2 + 3 = 5 bytes.
    EXPECT_EQ(window->link().FileBytes(), 5);
}

TEST_F(Import, TheCommandNeedsAnEntryWithAnIdentAndChunks) {
    struct Case {
        const char* name;
        std::function<void(MeasurementDocument&)> change;
    };
    // The text "3a" shows that the whole value has to be a number, not just its beginning.
    const QList<Case> cases = {
        {"no IDENT", [](MeasurementDocument& d) { d.setValue("IDENT", ""); }},
        {"0 chunks", [](MeasurementDocument& d) { d.setValue("CHUNKS", "0"); }},
        {"chunks no number", [](MeasurementDocument& d) { d.setValue("CHUNKS", "3a"); }},
        {"no chunk count", [](MeasurementDocument& d) { d.setValue("CHUNKS", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeNode* entry = addEntry("0000002B", "9", "RAPORT");
        c.change(*entry->document());
        // This chunk line would be deleted if the command started, so its survival shows that the
        // command gave up before changing the entry.
        entry->document()->add("0=AA");
        const QStringList before = entry->document()->toStringList();
        select(entry);
        real::trigger(*window, "MenuItemImportuj");
        EXPECT_TRUE(queue().isEmpty());
        EXPECT_EQ(entry->document()->toStringList(), before);
    }
}

// The bar shows the scanner's progress byte; chunks that come in quick
// succession move it a few times a second, to the latest value.
TEST_F(Import, ProgressShowsTheScannersByte) {
    // The percentage is the byte times 100 / 255, rounded down: 128 gives 50, 77 gives 30, and 2
    // gives 0, for which the bar is hidden.
    const QList<std::pair<int, int>> cases = {{255, 100}, {128, 50}, {3, 1}, {2, 0}, {77, 30}};
    addEntry("0000002C", "9", "RAPORT");
    for (const auto& [progress, percent] : cases) {
        SCOPED_TRACE(progress);
        linkUi().ReceiveFileChunk(ReplyFrame::Parse(chunkReply("0000002C", progress, "\x01")));
        // The bar may follow with a delay, so the value is waited for instead of being read at
        // once.
        QTRY_COMPARE(window->progressBar()->value(), percent);
        EXPECT_EQ(window->progressBar()->isHidden(), percent == 0);
    }

    // A burst of chunks paints the bar a few times, not once per chunk.
    window->show();
    // Paints can be counted only once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    {
        const PaintCount count(window->progressBar());
        // The loop does not return to the event loop itself, so a repaint for each value could
        // only come from the handler.
        for (int progress = 0; progress < 200; ++progress)
            linkUi().ReceiveFileChunk(ReplyFrame::Parse(chunkReply("0000002C", progress, "\x01")));
        EXPECT_LE(count.paints(), 1);
        // The delayed update must bring the last value, 199 * 100 / 255 = 78, and not one from the
        // middle of the burst.
        QTRY_COMPARE(window->progressBar()->value(), 199 * 100 / 255);
    }

    // The connection's end hides the bar; a value still waiting stays away.
    linkUi().ReceiveFileChunk(ReplyFrame::Parse(chunkReply("0000002C", 250, "\x01")));
    window->SetProgress(0);
    // Lets the event loop run, so that a waiting value of 98, from 250 * 100 / 255, would have
    // time to show the bar again.
    QTest::qWait(300);
    EXPECT_TRUE(window->progressBar()->isHidden());
}

TEST_F(Import, RepliesThatBelongToNoImportAreIgnored) {
    TreeNode* entry = addEntry("0000002D", "9", "RAPORT");
    entry->document()->add("0=AA");
    struct Case {
        const char* name;
        QString reply;
    };
    // Each kind of refusal is tried with data, which would be stored if accepted, and two of them
    // also with the empty chunk, which would open a document. The last reply ends after its
    // status.
    const QList<Case> cases = {
        {"status 01", chunkReply("0000002D", 255, "\x01", "01")},
        {"error status", chunkReply("0000002D", 255, "\x01", "80")},
        {"status 01 on the empty chunk", chunkReply("0000002D", 255, {}, "01")},
        {"unknown IDENT", chunkReply("0000002E", 255, "\x01")},
        {"unknown IDENT on the empty chunk", chunkReply("0000002E", 255, {})},
        {"no IDENT", BuildFrame("430000")},
    };
    // The entry's chunk 0 has come, and chunk 1 is asked for.
    window->link().ImportChunkReceived("0000002D", -1, "AA");
    // The queue and the byte count of 1 are the state that each ignored reply must leave as it is.
    const QStringList queued = queue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = entry->document()->toStringList();
        // The reply goes straight to the handler, since the link would take the request at the
        // head as answered and change the queue that is compared here.
        linkUi().ReceiveFileChunk(ReplyFrame::Parse(c.reply));
        EXPECT_EQ(entry->document()->toStringList(), before);
        EXPECT_EQ(queue(), queued);
        EXPECT_EQ(window->link().FileBytes(), 1);
        EXPECT_EQ(topLevelCount(), 1);
    }
}

TEST_F(Import, AReplyGoesToTheEntryOfItsIdent) {
    // The two files lie below a directory entry, so the handler has to search deeper than the
    // root's direct children.
    TreeNode* dir = addEntry("00000030", "0", "KATALOG");
    TreeNode* first = addEntry("00000031", "9", "PIERWSZY", dir);
    TreeNode* second = addEntry("00000032", "9", "DRUGI", dir);
    select(first);
    real::trigger(*window, "MenuItemImportuj");
    answer(chunkReply("00000031", 1, "\x11"));
    // The request at the head asks for chunk 1 of the first file, but the reply names the second.
    // It is stored there under 0, because the number comes from the entry's own chunk lines and
    // not from the request.
    answer(chunkReply("00000032", 1, "\x22\x22"));
    EXPECT_EQ(first->document()->value("0"), "11");
    EXPECT_FALSE(first->document()->hasKey("1"));
    EXPECT_EQ(second->document()->value("0"), "2222");
    // The wrong reply used up the first file's request, so only the second chain goes on.
    EXPECT_EQ(queue(), QStringList({BuildFileChunkRequest("00000032", 1)}));

    answer(chunkReply("00000032", 255, {}));
    ASSERT_EQ(topLevelCount(), 2);
    EXPECT_EQ(lastTopLevel()->text(), "DRUGI.zqd");
    EXPECT_EQ(lastTopLevel()->document()->value("RTF_USER"), "2222");
    EXPECT_EQ(first->document()->value("0"), "11") << "the other chain's chunks wait";
}

TEST_F(Import, AnEndMadeUpByTheLinkOpensTheChunksReceivedSoFar) {
    TreeNode* entry = addEntry("00000040", "9", "RAPORT");
    select(entry);
    real::trigger(*window, "MenuItemImportuj");
    answer(chunkReply("00000040", 80, "\x7B\x5C"));
    answer(chunkReply("00000040", 160, "\x72"));
    // No reply came; the user kept the data: status 00, progress 0, no data.
    answer(chunkReply("00000040", 0, {}));
    // The chain ends on empty data and a good status alone; the progress byte of 0, after 80 and
    // 160, plays no part.
    ASSERT_EQ(topLevelCount(), 2);
    EXPECT_EQ(lastTopLevel()->document()->value("RTF_ORYGINAL"), "7B5C72");
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(Import, ARecordTypeWithoutDecoderOpensNothing) {
    TreeNode* entry = addEntry("00000050", "5", "INNY");
    const QStringList before = entry->document()->toStringList();
    select(entry);
    // No action offers such an entry; the command must still open nothing.
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
    // Called directly, because triggering a disabled action does nothing.
    window->documentCommands().MenuItemImportujClick();
    // The 300 bytes come as 245 and 55, and the third request gets the empty chunk. The missing
    // decoder matters only then, so all the chunks are still fetched.
    const QList<int> asked = answerChunks(entry, QByteArray(300, '\x01'), 245);
    EXPECT_EQ(asked, QList<int>({0, 1, 2}));
    // The chunk lines are removed even though no document comes of them.
    EXPECT_EQ(entry->document()->toStringList(), before);
    EXPECT_EQ(topLevelCount(), 1);
    EXPECT_EQ(window->documentCommands().openFiles().count(), 0);
    EXPECT_EQ(window->progressBar()->value(), 0);
}

TEST_F(Import, TwoImportsOfOneEntryOpenTwoDocuments) {
    TreeNode* entry = addEntry("00000060", "9", "RAPORT");
    import(entry, "{\\rtf1 a}", 4);
    import(entry, "{\\rtf1 a}", 245);
    // The nine bytes came once as 4 + 4 + 1 and once in one piece. Both documents follow the root
    // in the order they were opened.
    ASSERT_EQ(topLevelCount(), 3);
    TreeNode* one = asNode(window->treeView()->topLevelItem(1));
    TreeNode* two = asNode(window->treeView()->topLevelItem(2));
    EXPECT_EQ(one->text(), "RAPORT.zqd");
    EXPECT_EQ(two->text(), "RAPORT.zqd");
    // Equal content in separate objects: changing one document must not change the other.
    EXPECT_NE(one->document(), two->document());
    EXPECT_EQ(one->document()->toStringList(), two->document()->toStringList());
    EXPECT_EQ(window->documentCommands().openFiles().count(), 2);
}

TEST_F(Import, ChunkRequestsWrapAt16Bits) {
    TreeNode* entry = addEntry("00000070", "9", "RAPORT");
    // One line with a high number stands in for a long import, since the next number follows from
    // the last chunk line and not from a count of lines.
    entry->document()->add("65534=AA");
    linkUi().ReceiveFileChunk(ReplyFrame::Parse(chunkReply("00000070", 1, "\xBB")));
    EXPECT_EQ(entry->document()->value("65535"), "BB");
    // The line is stored under 65535, and the next number, 65536, has only 16 bits in the request
    // and becomes 0.
    EXPECT_EQ(queue(), QStringList({BuildFileChunkRequest("00000070", 0)}));
}

// ----- the bookkeeping without a window ---------------------------------------

TEST(FileImportBookkeeping, OnlyLinesKeyedByANumberAreChunks) {
    MeasurementDocument doc;
    // Mixes real chunk lines with near misses: a letter before the number, a minus sign, a number
    // without an equals sign and a number as a section name.
    for (const char* line : {"IDENT=00000001", "0=AA", "[DATA]", "TYPE=9", "x1=CC", "12=BB",
                             "-1=DD", "3", "[7]", "007=EE", "1=FF"})
        doc.add(QString::fromLatin1(line));
    // The last chunk line in the document decides, not the highest number: 1=FF stands after
    // 12=BB, so the answer is 1.
    EXPECT_EQ(FileImport::LastChunkNumber(doc), 1);
    FileImport::DeleteChunkLines(doc);
    // Numbers with leading zeros count as chunks too, so 007=EE is gone, while the near misses
    // stay in their order.
    EXPECT_EQ(doc.toStringList(),
              QStringList({"IDENT=00000001", "[DATA]", "TYPE=9", "x1=CC", "-1=DD", "3", "[7]"}));
    // With no chunk line left the result is -1, so that adding one gives chunk 0.
    EXPECT_EQ(FileImport::LastChunkNumber(doc), -1);
}

TEST(FileImportBookkeeping, JoiningTakesEachChunkOnceInNumberOrder) {
    MeasurementDocument doc;
    // The chunks are out of order, number 2 is empty, and number 0 occurs twice.
    for (const char* line : {"IDENT=00000001", "1=BBBB", "0=AA", "2=", "0=XX", "3=CC"})
        doc.add(QString::fromLatin1(line));
    QList<int> progress;
    const QString joined = FileImport::JoinChunks(doc, 3, [&](int p) { progress << p; });
    // The first line of each number is taken: AA, BBBB, nothing, CC.
    EXPECT_EQ(joined, "AABBBBCC");
    // A second line of a number is no chunk of this file; it stays.
    EXPECT_EQ(doc.toStringList(), QStringList({"IDENT=00000001", "0=XX"}));
    // Four chunks give eight reports in steps of 5 and reach 40, not 100.
    EXPECT_EQ(progress, QList<int>({5, 10, 15, 20, 25, 30, 35, 40}));
    // A last number of -1 means no chunks and gives an empty text; the progress callback may be
    // left out.
    EXPECT_EQ(FileImport::JoinChunks(doc, -1), "");
}

TEST(FileImportBookkeeping, TheHeadLeavesOutRootLinesBeforeTheFirstSection) {
    MeasurementDocument root;
    for (const char* line : {"USEDMEM=1", "", "[DEVICE]", "D_NAME=X", "", "[OWNER]"})
        root.add(QString::fromLatin1(line));
    MeasurementDocument entry;
    // The lower-case [properties] is a different section, so it ends the one before it and its P_X
    // line is not taken.
    for (const char* line : {"IDENT=1", "[PROPERTIES]", "P_NAME=A", "", "[properties]", "P_X=no",
                             "[DATA]", "TYPE=3", "[PROPERTIES]", "P_DATE=1"})
        entry.add(QString::fromLatin1(line));
    // Empty lines inside a copied section are kept, while the one before [DEVICE] is dropped. Both
    // [PROPERTIES] sections are copied, although [DATA] stands between them.
    EXPECT_EQ(FileImport::AssembleHead(&root, entry)->toStringList(),
              QStringList({"[DEVICE]", "D_NAME=X", "", "[OWNER]", "[PROPERTIES]", "P_NAME=A", "",
                           "[PROPERTIES]", "P_DATE=1"}));
    // Without a root, only the entry's five lines remain: two section headings, two values and the
    // empty line.
    EXPECT_EQ(FileImport::AssembleHead(nullptr, entry)->count(), 5);
    MeasurementDocument noSections;
    noSections.add("USEDMEM=1");
    // A root without any section contributes nothing, since copying starts at its first heading.
    EXPECT_EQ(FileImport::AssembleHead(&noSections, MeasurementDocument())->count(), 0);
}

} // namespace
