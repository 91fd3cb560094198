// The scanner connection without a window: a scripted stand-in for the
// windows answers its questions and records what it was told, a real tree
// of the scanner's entries is built, and the simulated scanner on a
// pseudo-terminal answers on the wire.
#include "support/QtPrinters.h"

#include "core/LineBreaks.h"
#include "core/MessageTable.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "link/DeviceTree.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "link/Tcomport.h"
#include "link/Zqd640protocol.h"
#include "platform/TStringList.h"
#include "support/EventWait.h"
#include "support/Simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQueue>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using sim::FaultKind;

namespace {

// Lets a test spell a frame as in "04 05 00 F7" and compare it with the raw bytes the simulator
// received, here four of them.
QByteArray hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// The builders give a frame as hex digits while the simulator keeps raw bytes, so the ten digits
// "05010001F9" have to become five bytes before the two can be compared.
QByteArray bytesOf(const QString& frame) {
    return QByteArray::fromHex(frame.toLatin1());
}

// What the link asked and the state it asked in. LinkAsk appends one record for each question
// before it takes an answer, so the list keeps the order of the questions.
struct Question {
    LinkUi::BoxOwner owner;
    QString caption;
    QString text;
    msgbox::Buttons buttons;
    // The number of requests still queued at the moment of asking. A 0 here shows that the link
    // dropped its queue before the question, not after the answer.
    int queueWhileShown;
};

// Keeps the windows' state as plain flags and counters, which the tests read and sometimes set
// themselves to play the user. The link calls in through LinkUi, and the tree and file handlers
// call back into the link, so `link` must point at it before a reply is handled or a question
// asked.
class ScriptedUi : public LinkUi {
public:
    // The tree gets a text lookup that returns the key itself, while LinkText below uses the real
    // message table.
    ScriptedUi() : tree([](const QString& key) { return key; }) {
        FillDefaultMessages(table);
        root = std::make_unique<SessionNode>(SessionNode::Kind::ScannerRoot,
                                             QStringLiteral("ZQD 640"));
        // The root needs a document from the start: ComPortAfterClose clears it without a check,
        // and that runs even when no port was opened.
        root->setDocument(std::make_unique<MeasurementDocument>());
        tree.SetRoot(root.get());
    }

    // Not owned. The fixture sets it after building the link; it stays null where a test uses just
    // LinkText.
    ScannerLink* link = nullptr;
    TStringList table;
    // Declared before `tree`, which is given a bare pointer to it. Members are destroyed in
    // reverse order, so the tree goes while its root still exists.
    std::unique_ptr<SessionNode> root;
    DeviceTree tree;

    // What SelectPort hands to the link; an empty string plays a user who chose no port.
    QString port;
    QString statusText;
    // Counts how often a port was asked for, which shows whether a new connection was begun even
    // if nothing came of it.
    int portChoices = 0;
    bool opened = false;
    int closes = 0;
    QStringList portErrors;
    bool connecting = false;
    // Separate from `connecting`, because a hidden window still exists. The tests of cancelling
    // clear this flag alone and then look for the link to free the window.
    bool connectingShown = false;
    bool mainLocked = false;
    bool busyShown = false;
    QString busyText;
    bool busyAbortable = false;
    bool active = false;
    int branchEmptied = 0;
    int serviceOpened = 0;
    // The text of each FILE reply handed over, in order of arrival. Its size also serves
    // ReceiveFileChunk as the chunk counter, so it has to be empty when an import begins.
    QStringList fileReplies;
    // The made-up ends of files kept after their import stopped.
    QStringList keptFiles;
    QList<Question> questions;
    // Taken first in, first out. A test puts its answers in before the question can come up, and
    // TearDown fails if one is left over.
    QQueue<msgbox::Result> answers;
    // Runs while a question is on screen, before it is answered.
    std::function<void()> duringQuestion;

    // The tests build their expected texts through this too, so a reworded message or an escaped
    // line break does not make them fail.
    QString LinkText(const QString& key) const override {
        return UnescapeLineBreaks(MessageText(table, key));
    }
    // Records the question, runs the hook, then answers. With no answer scripted it reports a
    // failure and returns No, because taking from an empty queue is not allowed and the test
    // should still run to its end.
    msgbox::Result LinkAsk(BoxOwner owner, const QString& caption, const QString& text,
                           msgbox::Icon, msgbox::Buttons buttons) override {
        questions.append({owner, caption, text, buttons, int(link->QueuedRequests().size())});
        // An empty std::function throws when called, so the hook is tested first. It runs inside
        // the link's own call, which lets a test change the connection under an open question.
        if (duringQuestion)
            duringQuestion();
        if (answers.isEmpty()) {
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
            return msgbox::Result::No;
        }
        return answers.dequeue();
    }
    QString SelectPort() override {
        ++portChoices;
        return port;
    }
    void ConnectCommandsBusy() override {}
    // A connecting window that exists already is left as it is, along with the lock on the main
    // window; a second one is not made.
    void ComPortAfterOpen() override {
        opened = true;
        if (!connecting) {
            connecting = connectingShown = true;
            mainLocked = true;
        }
    }
    // Also reached when opening failed or no port was chosen, so `closes` can be 1 although
    // `opened` was never true. The connecting and busy flags are left alone, since the link has to
    // see to those windows itself.
    void ComPortAfterClose() override {
        opened = false;
        ++closes;
        root->document()->clear();
        mainLocked = false;
    }
    // Joined as "port|text", so a test can check the port's name and leave the system's wording of
    // the error open.
    void ComPortError(const QString& name, const QString& text) override {
        portErrors << name + QLatin1Char('|') + text;
    }
    void EmptyDeviceBranch() override {
        ++branchEmptied;
        // Takes the last child each time until none is left. The root and its document stay, as
        // the next connection fills the same root again.
        while (root->childCount() > 0)
            root->remove(root->child(root->childCount() - 1));
    }
    void SetLinkStatusText(const QString& text) override { statusText = text; }
    bool ConnectingWindowExists() const override { return connecting; }
    bool ConnectingWindowShown() const override { return connectingShown; }
    void FreeConnectingWindow() override {
        mainLocked = false;
        connecting = connectingShown = false;
    }
    void EnableMainWindow() override { mainLocked = false; }
    // The flag has to be set first, because UpdateBusy ignores a call while the window is not
    // shown.
    void ShowBusy(const QString& text, bool abortable) override {
        busyShown = true;
        UpdateBusy(text, abortable);
    }
    // Without the check, an update that comes after the window closed would overwrite the text a
    // test still wants to read.
    void UpdateBusy(const QString& text, bool abortable) override {
        if (!busyShown)
            return;
        busyText = text;
        busyAbortable = abortable;
    }
    // Text and abort flag keep their last values, so a test can look at them after the window has
    // gone.
    void CloseBusy() override { busyShown = false; }
    // Closes one window for each call, the connecting window first. A connecting window that is
    // hidden does not count as shown, so the call then falls through to the busy window.
    void CloseLinkWindow() override {
        if (connectingShown)
            connecting = connectingShown = false;
        else
            busyShown = false;
    }
    bool LinkWindowActive() const override { return active; }
    void RefreshDeviceRoot() override {}
    // This closes the loop that reads the tree: the tree turns a reply into further requests, the
    // link queues them, and their replies come back here. A count of 2 leads to two item requests,
    // and each item to requests of its own.
    void HandleTreeReply(const ReplyFrame& reply) override {
        dispatched << QStringLiteral("TREE");
        TStringList requests;
        tree.HandleTreeReply(reply, requests);
        link->QueueRequests(requests.toStringList());
    }
    // In service mode the reply is noted but kept out of the tree, which holds no entries then.
    void HandleIdnReply(const ReplyFrame& reply) override {
        dispatched << QStringLiteral("IDN");
        if (!link->ServiceMode())
            tree.HandleIdnReply(reply);
    }
    // As the main window does during an import: each chunk with data asks
    // for the next.
    void ReceiveFileChunk(const ReplyFrame& reply) override {
        // Noted before the import check, so a chunk that reaches this handler shows up in both
        // lists even when no import is running.
        dispatched << QStringLiteral("FILE");
        fileReplies << reply.Text();
        if (!importing)
            return;
        int progress = 0;
        int second = 0;
        QString data;
        reply.FileChunk(progress, second, data);
        // ImportChunkReceived called with n asks for chunk n + 2. The first reply makes the list 1
        // long and passes -1, so chunk 1 is asked for; the second passes 0 and asks for chunk 2. A
        // reply without data asks for nothing more.
        link->ImportChunkReceived(reply.Ident(), fileReplies.size() - 2, data);
        // Runs after the link has been told of the chunk, so a test that aborts from here does so
        // with the next chunk already asked for.
        if (afterChunk)
            afterChunk();
    }
    // Kept apart from `fileReplies`, so that a test can tell an end made up by the link from a
    // last chunk sent by the scanner.
    void KeepPartialFile(const ReplyFrame& endOfFile) override { keptFiles << endOfFile.Text(); }
    // Off by default: a chunk is then recorded but draws no further request, which suits the tests
    // that look at dispatch alone.
    bool importing = false;
    std::function<void()> afterChunk;
    void HandleStatReply(const ReplyFrame&) override { dispatched << QStringLiteral("STAT"); }
    void HandleFunReply(const ReplyFrame&) override { dispatched << QStringLiteral("FUN"); }
    void HandleActReply(const ReplyFrame&, const QString&) override {
        dispatched << QStringLiteral("ACT");
    }
    // The handlers each reply went to, in order.
    QStringList dispatched;
    void OpenServiceWindow() override { ++serviceOpened; }
    bool ServiceWindowShown() const override { return false; }
    bool ServiceReading() const override { return false; }
    void ServiceConnectionEnded() override {}
    void ServiceEndTransfer() override {}
    int ServiceRemainingMs() override { return remainingMs; }
    int SystemImageBytes() const override { return 0; }
    // Appears in the text of a scanner error, where the general message is followed by a space,
    // this title and a full stop.
    QString ProgramTitle() const override { return QStringLiteral("ZQD640PC"); }

    int remainingMs = -1;
};

// Joins the simulator, the scripted windows and a real link. The members stand in order of
// dependence: the link uses the windows and the simulator's terminal, so it is built last and
// destroyed first.
class ScannerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The terminal's path can be read once the simulator has started. A failed assertion here
        // makes gtest skip the test's body, though TearDown still runs and copes with a null link.
        ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
        ui.port = scanner.SlavePath();
        link = std::make_unique<ScannerLink>(ui);
        // The link knows the windows from its constructor; this is the way back, which LinkAsk and
        // the reply handlers need.
        ui.link = link.get();
        // The real idle timer would start listening on its own; the tests
        // tick it by hand.
        link->Timer()->setInterval(24 * 3600 * 1000);
    }
    // A leftover answer means that a question the test counted on was not asked. The link is then
    // dropped while the windows and the simulator it works with are still there.
    void TearDown() override {
        EXPECT_TRUE(ui.answers.isEmpty()) << "answers left unused";
        link.reset();
    }

    // All three are needed: the queue is already empty while the last request waits for its reply.
    // It also holds before anything has begun, so many tests wait for a second sign as well, such
    // as a question or a chunk.
    bool quiet() const {
        return !link->ExchangeRunning() && link->QueueEmpty() && link->CurrentRequest().isEmpty();
    }
    // The same click connects when no port is open and disconnects when one is, so call this with
    // the port closed. Waiting for the connecting window to go makes sure that the start itself is
    // over.
    bool connectAndSettle() {
        link->MenuItemPolaczClick(ScannerLink::Sender::Command);
        return settle([this] { return quiet() && !ui.connecting; });
    }
    // The frames the scanner got, in order, since the start or the last ClearReceived. Tests clear
    // them after connecting, so that only their own requests remain.
    QList<QByteArray> wire() const { return scanner.Received(); }

    sim::Simulator scanner;
    ScriptedUi ui;
    std::unique_ptr<ScannerLink> link;
};

// Writes a branch as one line: a folder A holding B and C, followed by a file D, gives "A(B C) D".
// A folder without children looks the same as a file, so a test that must tell them apart checks
// the kind.
QString childNames(SessionNode* node) {
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i) {
        SessionNode* child = node->child(i);
        names << child->name() + (child->childCount()
                                      ? QLatin1Char('(') + childNames(child) + QLatin1Char(')')
                                      : QString());
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

TEST_F(ScannerLinkTest, ConnectReadsTheWholeTreeBreadthFirst) {
    const QByteArray dir = scanner.AddDirectory(sim::Ident(0), "POMIARY");
    const QByteArray sub = scanner.AddDirectory(dir, "STARE");
    // The third entry added, which is why its identifier is read from Entries().at(2) below; the
    // order of adding counts there, not the place in the tree.
    scanner.AddFile(sim::Ident(0), "SKP1", 8, QByteArray(300, 'x'));
    scanner.AddFile(dir, "BIEG", 6, QByteArray(10, 'y'));
    scanner.AddFile(sub, "RAPORT", 9, QByteArray(5, 'z'));

    ASSERT_TRUE(connectAndSettle());
    EXPECT_TRUE(ui.opened);
    EXPECT_FALSE(ui.mainLocked);
    EXPECT_FALSE(ui.busyShown);
    EXPECT_TRUE(link->Timer()->isActive()) << "listening is armed once the queue runs empty";
    EXPECT_EQ(scanner.LanguageByte(), 0x00);
    EXPECT_FALSE(scanner.ServiceMode());

    const QList<QByteArray> frames = wire();
    ASSERT_GE(frames.size(), 4);
    // START: 05 counts the whole frame, and F9 brings the sum to a multiple of 256, as 05 + 01 +
    // 00 + 01 + F9 = 0x100.
    EXPECT_EQ(frames.at(0), hex("05 01 00 01 F9"));
    EXPECT_EQ(frames.at(1), bytesOf(BuildIdnRequest(ZqdCode::IDN_DEVICE, "00000000")));
    EXPECT_EQ(frames.at(2), bytesOf(BuildStatRequest(ZqdCode::STAT_SUB)));
    EXPECT_EQ(frames.at(3), bytesOf(BuildTreeCountRequest("00000000")));
    // Breadth first: the root's items, then what each of them queued.
    EXPECT_EQ(frames.at(4), bytesOf(BuildTreeItemRequest(0, "00000000")));
    EXPECT_EQ(frames.at(5), bytesOf(BuildTreeItemRequest(1, "00000000")));
    // The root's count of 2 queued items 0 and 1 together. The reply to item 0 put the folder's
    // own requests behind item 1, so its identification is frame 6; going depth first would have
    // made it frame 5.
    EXPECT_EQ(frames.at(6), bytesOf(BuildIdnRequest(ZqdCode::IDN_FILE,
                                                    QString::fromLatin1(dir.toHex()).toUpper())));

    // Brothers and sisters stand in the scanner's order: STARE was added to POMIARY before BIEG,
    // although its own content was read later.
    EXPECT_EQ(childNames(ui.root.get()), "POMIARY(STARE(RAPORT) BIEG) SKP1");
    const MeasurementDocument* rootDoc = ui.root->document();
    EXPECT_EQ(rootDoc->value("D_NAME"), "ZQD640");
    EXPECT_EQ(rootDoc->value("D_SERIAL"), "ZQD640-000123");
    EXPECT_GE(rootDoc->indexOf("[OWNER]"), 0);

    SessionNode* file = ui.tree.FindDeviceNode(
        QString::fromLatin1(scanner.Entries().at(2).ident.toHex()).toUpper());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), "SKP1");
    EXPECT_EQ(file->kind(), SessionNode::Kind::File);
    EXPECT_EQ(file->document()->value("P_MANUFACTURER"), "Skoda");
    // The 8 is the type given to AddFile, so the value has come the whole way from the simulator
    // into the file's document.
    EXPECT_EQ(file->document()->sectionValue("DATA", "TYPE"), "8");
}

TEST_F(ScannerLinkTest, ServiceConnectionSendsTheServiceBitAndHandsOverToItsWindow) {
    link->MenuItemPolaczClick(ScannerLink::Sender::ServiceCommand);
    ASSERT_TRUE(settle([this] { return ui.serviceOpened == 1; }));
    ASSERT_TRUE(settle([this] { return quiet(); }));
    // Bit 0x80 in the third byte asks for service mode and moves the checksum along: 05 + 01 + 80
    // + 01 = 0x87, and 0x100 - 0x87 = 0x79. This is the one frame sent, as a service connection
    // neither identifies nor lists.
    EXPECT_EQ(wire(), QList<QByteArray>{hex("05 01 80 01 79")});
    EXPECT_TRUE(scanner.ServiceMode());
    EXPECT_EQ(ui.root->childCount(), 0);
}

TEST_F(ScannerLinkTest, StartVersionQuestions) {
    struct Case {
        int result;
        const char* key;
        msgbox::Result answer;
        bool stays;
    };
    // Results 1 and 2 each bring up their own question. No ends the attempt, Yes carries on with
    // the identification and the listing.
    const Case cases[] = {
        {1, "ZQD_RESSTART_V01", msgbox::Result::No, false},
        {2, "ZQD_RESSTART_V02", msgbox::Result::No, false},
        {1, "ZQD_RESSTART_V01", msgbox::Result::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        scanner.SetStartResult(c.result);
        scanner.ClearReceived();
        ui.questions.clear();
        ui.answers.enqueue(c.answer);
        // One click connects only if the round before left the port closed, hence the assertion at
        // the end of each round.
        link->MenuItemPolaczClick(ScannerLink::Sender::Command);
        ASSERT_TRUE(settle([this] { return quiet() && !ui.questions.isEmpty(); }));
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_EQ(ui.questions.at(0).text, ui.LinkText(c.key));
        EXPECT_EQ(ui.questions.at(0).owner, LinkUi::BoxOwner::Main);
        EXPECT_EQ(link->Port() != nullptr, c.stays);
        EXPECT_FALSE(ui.mainLocked);
        if (!c.stays) {
            // Just the START is on the wire: after No the port closes without an END.
            EXPECT_EQ(wire().size(), 1) << "nothing more goes out after No";
        } else {
            EXPECT_GT(wire().size(), 3);
            // Without a sender the port closes within the call, so the next line can check it
            // without waiting.
            link->MenuItemPolaczClick(ScannerLink::Sender::None);
        }
        ASSERT_EQ(link->Port(), nullptr);
    }
}

TEST_F(ScannerLinkTest, StartReplyWithoutResultMeansTheVersionsAgree) {
    // With -1 the simulator's START reply carries no result. The link takes that as agreement and
    // goes on to identify and list without a question.
    scanner.SetStartResult(-1);
    ASSERT_TRUE(connectAndSettle());
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_NE(link->Port(), nullptr);
    EXPECT_GT(wire().size(), 3);
}

TEST_F(ScannerLinkTest, StartIsRepeatedWhileTheConnectingWindowIsUp) {
    // Short, because each lost START has to run into this time-out before it is repeated; two of
    // them cost about 0.2 s here.
    link->SetReadTimeout(100);
    // The fault names the request's code, 01 for START, and how many times it strikes. Two go
    // unanswered and the third gets its reply, which makes three equal frames before the first
    // identification.
    scanner.AddFault({FaultKind::NoReply, 0x01, 2});
    ASSERT_TRUE(connectAndSettle());
    const QList<QByteArray> frames = wire();
    ASSERT_GE(frames.size(), 4);
    EXPECT_EQ(frames.mid(0, 3), (QList<QByteArray>{hex("05 01 00 01 F9"), hex("05 01 00 01 F9"),
                                                   hex("05 01 00 01 F9")}));
    EXPECT_EQ(frames.at(3), bytesOf(BuildIdnRequest(ZqdCode::IDN_DEVICE, "00000000")));
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(ScannerLinkTest, AStartThatFailsWithTheConnectingWindowGoneClosesWithoutAQuestion) {
    link->SetReadTimeout(100);
    // A count of -1 makes the fault last, so no repeat can succeed and only the state of the
    // window decides how the attempt ends.
    scanner.AddFault({FaultKind::NoReply, 0x01, -1});
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    ASSERT_TRUE(settle([this] { return !wire().isEmpty(); }));
    ui.connectingShown = false; // hidden, as "Przerwij" hides it
    // While the window is shown an unanswered START is repeated; with the window hidden the next
    // time-out closes the port instead.
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(ui.connecting) << "the connecting window is freed";
    EXPECT_FALSE(ui.mainLocked);
}

TEST_F(ScannerLinkTest, CancellingTheConnectingWindowEndsTheWaitAtOnce) {
    link->SetReadTimeout(30000);
    scanner.AddFault({FaultKind::NoReply, 0x01, -1});
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    ASSERT_TRUE(settle([this] { return !wire().isEmpty(); }));
    // The cancel has to fall into the wait for the reply. Without this the test could take the
    // other path, where START is not yet sent.
    ASSERT_TRUE(settle([this] { return link->ExchangeRunning(); }));
    ui.connectingShown = false;
    link->ConnectingCancelled();
    // The limit of 3 s is a tenth of the read time-out, so waiting the time-out out would fail
    // here.
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }, 3000))
        << "a 30 s wait for START must not hold the cancel";
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(wire().size(), 1);
}

TEST_F(ScannerLinkTest, CancellingBetweenTwoStartsEndsTheAttempt) {
    link->SetReadTimeout(100);
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    // START is queued and posted, but not sent yet.
    ASSERT_FALSE(link->ExchangeRunning());
    ui.connectingShown = false;
    link->ConnectingCancelled();
    // No exchange is running that would have to end first, so the port closes within the call.
    EXPECT_EQ(link->Port(), nullptr);
    // Gives the posted send its chance to run: it must find the attempt over and write nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(ScannerLinkTest, BusyStatusRepeatsTheSameRequestFirst) {
    scanner.AddDirectory(sim::Ident(0), "A");
    // The first TREE request is answered with status 85, the busy status; later ones get their
    // normal reply.
    scanner.AddFault({FaultKind::ErrorStatus, 0x02, 1, 0x85});
    ASSERT_TRUE(connectAndSettle());
    const QList<QByteArray> frames = wire();
    const QByteArray count = bytesOf(BuildTreeCountRequest("00000000"));
    const int first = frames.indexOf(count);
    ASSERT_GE(first, 0);
    // The repeat comes directly after the first try, ahead of whatever else is queued. A request
    // put at the back of the queue would break the order in which the tree is read.
    EXPECT_EQ(frames.at(first + 1), count);
    EXPECT_TRUE(ui.questions.isEmpty()) << "the busy status is never shown";
    EXPECT_EQ(childNames(ui.root.get()), "A");
}

TEST_F(ScannerLinkTest, AScannerThatStaysBusyCountsAsNotAnswering) {
    // Even with a limit of 0 one repeat goes out, hence the 2 STAT requests counted below. After
    // that the user gets the same text as for a reply that never came.
    link->SetBusyRetryLimit(0);
    scanner.AddFault({FaultKind::ErrorStatus, 0x10, -1, 0x85});
    ui.answers.enqueue(msgbox::Result::No);
    ASSERT_TRUE(connectAndSettle());
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.at(0).text,
              ui.LinkText("ZQD_NOREPLY") + "\r\n" + ui.LinkText("CONNECT_INFO1"));
    const QByteArray stat = bytesOf(BuildStatRequest(ZqdCode::STAT_SUB));
    EXPECT_EQ(wire().count(stat), 2);
    EXPECT_NE(link->Port(), nullptr) << "No keeps the connection";
}

// Asked again at once, a scanner busy for 0.4 s got hundreds of requests.
TEST_F(ScannerLinkTest, ABusyScannerIsAskedAgainAfterAPause) {
    link->SetBusyRetryLimit(400);
    scanner.AddFault({FaultKind::ErrorStatus, 0x10, -1, 0x85});
    ui.answers.enqueue(msgbox::Result::No);
    ASSERT_TRUE(connectAndSettle());
    ASSERT_EQ(ui.questions.size(), 1) << "then it counts as not answering";
    const int asked = int(wire().count(bytesOf(BuildStatRequest(ZqdCode::STAT_SUB))));
    // The first request plus 400 / 50 = 8 repeats makes about 9, and the upper bound leaves room
    // for one more. A slow machine makes fewer requests, so the lower bound just proves that it
    // was asked again.
    EXPECT_GE(asked, 2);
    EXPECT_LE(asked, 10) << "a pause of 50 ms between the requests";
}

TEST_F(ScannerLinkTest, TheBusyWindowOffersAbortWhileTheScannerIsBusy) {
    scanner.AddFault({FaultKind::ErrorStatus, 0x10, 1, 0x85});
    scanner.AddFault({FaultKind::DelayReply, 0x10, 1, 0, 0, 300});
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    const QByteArray stat = bytesOf(BuildStatRequest(ZqdCode::STAT_SUB));
    // The second STAT on the wire means that the busy reply has been heard and the request
    // repeated, which is the moment when the window must offer the abort.
    ASSERT_TRUE(settle([&] { return wire().count(stat) == 2; }));
    EXPECT_TRUE(ui.busyAbortable);
    EXPECT_EQ(ui.busyText, ui.LinkText("REQSTAT"));
    // Lets the exchange finish, so that the link is not taken down in the middle of it.
    ASSERT_TRUE(settle([this] { return quiet(); }));
}

TEST_F(ScannerLinkTest, ScannerErrorAsksToDisconnectWithTheComposedText) {
    scanner.AddDirectory(sim::Ident(0), "A");
    scanner.AddFault({FaultKind::ErrorStatus, 0x02, 1, 0x81});
    ui.answers.enqueue(msgbox::Result::Yes);
    // Filled by hand, so that the check at the end shows the disconnect clearing it and not a text
    // that was empty all along.
    ui.statusText = QString::fromUtf8("Zużycie pamięci: 25%");
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    ASSERT_EQ(ui.questions.size(), 1);
    const Question& q = ui.questions.at(0);
    EXPECT_EQ(q.caption, QString::fromUtf8("Błąd"));
    // The parts are the status digits, a blank line, the general text with the program's title,
    // and the question whether to disconnect. A status with a message of its own shows that
    // instead, as the next test does with A3.
    EXPECT_EQ(q.text, QString::fromUtf8("Błąd: 81\r\n\r\n") + ui.LinkText("ERRXX") +
                          " ZQD640PC.\r\n" + ui.LinkText("DISCONNECT"));
    EXPECT_EQ(q.buttons, msgbox::Buttons::YesNo);
    EXPECT_EQ(q.queueWhileShown, 0);
    EXPECT_EQ(q.owner, LinkUi::BoxOwner::Reply);
    // The last frame is END, whose sum is 04 + 05 + 00 + F7 = 0x100.
    EXPECT_EQ(wire().last(), hex("04 05 00 F7")) << "END goes out, then the port closes";
    EXPECT_EQ(ui.root->childCount(), 0) << "the scanner's entries go with the connection";
    EXPECT_EQ(ui.statusText, "") << "and so does its memory figure";
}

TEST_F(ScannerLinkTest, ScannerErrorAnsweredNoKeepsTheConnection) {
    scanner.AddFault({FaultKind::ErrorStatus, 0x10, 1, 0xA3});
    // The key is "ERR" with the two status digits behind it, so status A3 finds this text in place
    // of the general one.
    ui.table.setValue("ERRA3", QStringLiteral("Zły parametr"));
    ui.answers.enqueue(msgbox::Result::No);
    ASSERT_TRUE(connectAndSettle());
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions.at(0).text.contains("\r\n\r\nZły parametr\r\n"));
    EXPECT_NE(link->Port(), nullptr);
    // The queue was dropped with the error: the listing never came.
    EXPECT_EQ(wire().last(), bytesOf(BuildStatRequest(ZqdCode::STAT_SUB)));
}

TEST_F(ScannerLinkTest, ErrorOnTheFirstIdentificationOffersOnlyOkAndEnds) {
    // Code 04 is the identification, the first request after START. An error there leaves no
    // choice: the box has just an OK button, no question about disconnecting, and END follows.
    scanner.AddFault({FaultKind::ErrorStatus, 0x04, 1, 0x81});
    ui.answers.enqueue(msgbox::Result::Ok);
    ui.statusText = QString::fromUtf8("Zużycie pamięci: 25%");
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.at(0).buttons, msgbox::Buttons::Ok);
    EXPECT_FALSE(ui.questions.at(0).text.contains(ui.LinkText("DISCONNECT")));
    EXPECT_EQ(wire().last(), hex("04 05 00 F7"));
    EXPECT_EQ(ui.statusText, "");
}

TEST_F(ScannerLinkTest, TheScannersOwnEndHeardWhileIdleEndsWithoutAQuestion) {
    scanner.AddDirectory(sim::Ident(0), "A");
    ASSERT_TRUE(connectAndSettle());
    ASSERT_EQ(ui.root->childCount(), 1);
    scanner.ClearReceived();
    // Idle listening begins only in an active window, so without this the four ticks would leave
    // the END unheard.
    ui.active = true;
    scanner.SendUnsolicitedEnd();
    // The END has to be on the line before the ticks begin, as listening lasts for a limited time.
    ASSERT_TRUE(scanner.WaitForSent(5000));
    for (int tick = 0; tick < 4; ++tick)
        link->TimerTimer();
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(wire().isEmpty()) << "no END is written back";
    EXPECT_EQ(ui.root->childCount(), 0);
}

TEST_F(ScannerLinkTest, IdleListeningStartsOnlyFromTheFourthTickOfAnActiveWindow) {
    ASSERT_TRUE(connectAndSettle());
    ASSERT_EQ(link->IdleTicks(), 0u);
    ui.active = true;
    for (int tick = 0; tick < 3; ++tick)
        link->TimerTimer();
    EXPECT_FALSE(link->ExchangeRunning());
    link->TimerTimer();
    EXPECT_TRUE(link->ExchangeRunning());
    EXPECT_TRUE(link->IdleListening());
    // A tick during the running exchange sets the count back to 0, so a new listening takes four
    // more ticks.
    link->TimerTimer();
    EXPECT_EQ(link->IdleTicks(), 0u) << "a running exchange resets the count";
    ASSERT_TRUE(settle([this] { return quiet(); }));

    ui.active = false;
    // Six ticks are more than the four needed and the count does go up, so it is the inactive
    // window that holds the listening back.
    for (int tick = 0; tick < 6; ++tick)
        link->TimerTimer();
    EXPECT_FALSE(link->ExchangeRunning()) << "an inactive window is not listened for";
    EXPECT_EQ(link->IdleTicks(), 6u);
}

TEST_F(ScannerLinkTest, ARequestSentDuringIdleListeningGetsItsOwnReply) {
    ASSERT_TRUE(connectAndSettle());
    ui.active = true;
    for (int tick = 0; tick < 4; ++tick)
        link->TimerTimer();
    ASSERT_TRUE(link->IdleListening());
    scanner.ClearReceived();
    const QString stat = BuildStatRequest(ZqdCode::STAT_SUB);
    link->QueueRequest(stat);
    // Sending breaks off the listening within this call. The request then starts an exchange of
    // its own, and the listening's time-out is not reported as a missing reply.
    link->WMSendNext();
    EXPECT_FALSE(link->IdleListening());
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_TRUE(ui.questions.isEmpty()) << "the listening's silence is not this request's";
    EXPECT_EQ(wire(), QList<QByteArray>{bytesOf(stat)});
}

TEST_F(ScannerLinkTest, TheScannersEndHeardByListeningThatARequestWaitedForIsNotLost) {
    ASSERT_TRUE(connectAndSettle());
    ui.active = true;
    scanner.SendUnsolicitedEnd();
    ASSERT_TRUE(scanner.WaitForSent(5000));
    for (int tick = 0; tick < 4; ++tick)
        link->TimerTimer();
    ASSERT_TRUE(link->IdleListening());
    scanner.ClearReceived();
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    // The END is already waiting when the STAT is due. The link acts on it first and closes the
    // port within this call, so the STAT does not reach the wire.
    link->WMSendNext();
    EXPECT_EQ(link->Port(), nullptr);
    EXPECT_TRUE(wire().isEmpty());
}

// A "busy" frame heard while the line is idle answers no request: nothing
// is sent again for it, and the user's next command still goes out.
// The scanner came back after the user gave up waiting for a chunk and
// chose to stay connected: its late chunk is heard by the idle listening.
TEST_F(ScannerLinkTest, AChunkHeardWhileIdleStartsNoImport) {
    const QByteArray id = scanner.AddFile(sim::Ident(0), "PRZEBIEG", 9, QByteArray(100, 'x'));
    const QString ident = QString::fromLatin1(id.toHex()).toUpper();
    ASSERT_TRUE(connectAndSettle());
    // With the import flag set, a chunk that reached the handler would ask for the next one. That
    // gives the empty wire below its meaning.
    ui.importing = true;
    ui.active = true;
    scanner.ClearReceived();
    // A FILE reply by hand: code 43, status 00, the identifier, progress 40, a second byte 00 and
    // the data 11 22.
    scanner.SendRaw(QByteArray::fromHex(BuildFrame("4300" + ident + "40001122").toLatin1()));
    ASSERT_TRUE(scanner.WaitForSent(5000));
    for (int tick = 0; tick < 4; ++tick)
        link->TimerTimer();
    ASSERT_TRUE(link->IdleListening());
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_TRUE(ui.fileReplies.isEmpty());
    EXPECT_TRUE(wire().isEmpty()) << "no chunk asked for";
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(ScannerLinkTest, ABusyFrameHeardWhileIdleHoldsNothingBack) {
    ASSERT_TRUE(connectAndSettle());
    ui.active = true;
    // An identification reply with the busy status 85. During an exchange this would repeat the
    // request, but while idle there is none to repeat.
    scanner.SendRaw(sim::Frame(sim::Bytes({0x44, 0x85})));
    ASSERT_TRUE(scanner.WaitForSent(5000));
    for (int tick = 0; tick < 4; ++tick)
        link->TimerTimer();
    ASSERT_TRUE(link->IdleListening());
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_TRUE(link->QueueEmpty());
    scanner.ClearReceived();
    const QString stat = BuildStatRequest(ZqdCode::STAT_SUB);
    link->QueueRequest(stat);
    link->WMSendNext();
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_EQ(wire(), QList<QByteArray>{bytesOf(stat)});
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(ScannerLinkTest, MissingReplyDuringAnImportCanKeepWhatCame) {
    ASSERT_TRUE(connectAndSettle());
    // Shortened after the connection is made, so that connecting still has its normal time.
    link->SetReadTimeout(100);
    const QString ident = QStringLiteral("01000000");
    scanner.AddFault({FaultKind::NoReply, 0x03, 1});
    // 400 bytes of the file have come in chunk 0; chunk 2 is asked for.
    link->ImportChunkReceived(ident, 0, QString(800, QLatin1Char('A')));
    // The call passed 0, so chunk 2 is queued; it waits there because nothing has called for the
    // next send yet.
    ASSERT_EQ(link->QueuedRequests(), QStringList{BuildFileChunkRequest(ident, 2)});
    ui.answers.enqueue(msgbox::Result::Yes);
    link->WMSendNext();
    // The count is in bytes, half of the 800 digits that came.
    EXPECT_EQ(ui.busyText, ui.LinkText("REQFILE") + "\r\n" + ui.LinkText("BYTESCNT") + ": 400");
    EXPECT_TRUE(ui.busyAbortable);
    ASSERT_TRUE(settle([this] { return quiet() && !ui.keptFiles.isEmpty(); }));
    ASSERT_EQ(ui.questions.size(), 1);
    // In an import the second line asks about saving the data, where other requests ask about the
    // connection. Yes therefore keeps the file and leaves the port open.
    EXPECT_EQ(ui.questions.at(0).text,
              ui.LinkText("ZQD_NOREPLY") + "\r\n" + ui.LinkText("ZQD_SAVEDATA"));
    EXPECT_EQ(ui.questions.at(0).owner, LinkUi::BoxOwner::Service);
    // The made-up end has the form of a FILE reply with progress 00, second byte 00 and no data,
    // under the identifier of the file being read.
    EXPECT_EQ(ui.keptFiles, QStringList{BuildFrame("4300" + ident + "0000")})
        << "kept as the part of a file it is";
    EXPECT_TRUE(ui.fileReplies.isEmpty()) << "not taken for the scanner's own last chunk";
    EXPECT_NE(link->Port(), nullptr);
}

TEST_F(ScannerLinkTest, AnImportAsksForEachChunkOnce) {
    scanner.SetChunkSize(20);
    const QByteArray id = scanner.AddFile(sim::Ident(0), "PRZEBIEG", 9, QByteArray(100, 'x'));
    const QString ident = QString::fromLatin1(id.toHex()).toUpper();
    ASSERT_TRUE(connectAndSettle());
    scanner.ClearReceived();
    ui.importing = true;
    link->BeginImport(ident);
    link->WMSendNext();
    // 100 bytes in chunks of 20 make five chunks with data, and a sixth without any marks the end.
    // That gives six replies, to the requests 0 to 5.
    ASSERT_TRUE(settle([this] { return quiet() && ui.fileReplies.size() == 6; }));
    QList<QByteArray> chunks;
    for (int n = 0; n <= 5; ++n)
        chunks << bytesOf(BuildFileChunkRequest(ident, n));
    EXPECT_EQ(wire(), chunks);
    EXPECT_EQ(link->FileBytes(), 100);
    EXPECT_TRUE(ui.questions.isEmpty());
}

// "Przerwij" during an import: the next chunk was already asked for when the
// chunk before it came. Its reply must not be taken for the answer to what
// the user does next, nor be left to garble it.
TEST_F(ScannerLinkTest, TheChunkAskedForBeforeAnAbortIsNotTakenForAnotherReply) {
    scanner.SetChunkSize(100);
    const QByteArray id = scanner.AddFile(sim::Ident(0), "PRZEBIEG", 9, QByteArray(1000, 'x'));
    const QString ident = QString::fromLatin1(id.toHex()).toUpper();
    ASSERT_TRUE(connectAndSettle());
    // Set after connecting, so that only the import is slowed. Each chunk then takes time on the
    // line, and the next command can come while one is still on its way.
    scanner.SetLineRate(115200);
    scanner.ClearReceived();
    ui.importing = true;
    bool asked = false;
    ui.afterChunk = [&] {
        // Acts on the second reply alone, that is chunk 1, at a point where chunk 2 has been asked
        // for.
        if (ui.fileReplies.size() != 2)
            return;
        link->QueriesCancelled();
        // The user's next command, while that chunk is still on its way.
        QTimer::singleShot(0, link.get(), [&] {
            // After an abort, queued requests are thrown away until a new command begins. Without
            // this call the STAT would be dropped and the test would check nothing.
            link->BeginCommand();
            link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
            link->WMSendNext();
            asked = true;
        });
    };
    link->BeginImport(ident);
    link->WMSendNext();
    // The flag is needed as well, because the link may be quiet between the abort and the timer
    // that sends the user's command.
    ASSERT_TRUE(settle([&] { return asked && quiet(); }));
    EXPECT_EQ(ui.fileReplies.size(), 2) << "the third chunk was taken for the status reply";
    EXPECT_EQ(wire(), (QList<QByteArray>{bytesOf(BuildFileChunkRequest(ident, 0)),
                                         bytesOf(BuildFileChunkRequest(ident, 1)),
                                         bytesOf(BuildFileChunkRequest(ident, 2)),
                                         bytesOf(BuildStatRequest(ZqdCode::STAT_SUB))}));
    EXPECT_TRUE(ui.questions.isEmpty());

    // The connection goes on as before.
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    EXPECT_EQ(wire().last(), hex("04 05 00 F7"));
    EXPECT_TRUE(ui.questions.isEmpty());
}

// The scanner stalled past the time-out, the user chose to stay connected,
// and the late answer comes while the next request waits for its own.
TEST_F(ScannerLinkTest, ALateAnswerIsNotTakenForTheNextRequestsReply) {
    scanner.AddDirectory(sim::Ident(0), "POMIARY");
    ASSERT_TRUE(connectAndSettle());
    EXPECT_EQ(childNames(ui.root.get()), "POMIARY");
    EXPECT_TRUE(link->Timer()->isActive());
    link->SetReadTimeout(250);
    // The reply takes 400 ms against a time-out of 250, so it arrives about 150 ms late, when the
    // count request may already be waiting for its own.
    scanner.AddFault({FaultKind::DelayReply, 0x10, 1, 0, 0, 400});
    ui.answers.enqueue(msgbox::Result::No); // stay connected
    scanner.ClearReceived();
    // Answering No to a missing reply keeps the rest of the queue, so the two requests behind the
    // STAT still go out. After a scanner error the queue is dropped instead.
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    link->QueueRequest(BuildTreeCountRequest("00000000"));
    link->QueueRequest(BuildIdnRequest(ZqdCode::IDN_DEVICE, "00000000"));
    link->WMSendNext();
    ASSERT_TRUE(settle([this] { return quiet(); }, 5000));
    ASSERT_EQ(ui.questions.size(), 1) << "only the stalled request went unanswered";
    EXPECT_EQ(ui.questions.at(0).text,
              ui.LinkText("ZQD_NOREPLY") + "\r\n" + ui.LinkText("CONNECT_INFO1"));
    // The count's own reply listed the root again, its item the folder.
    const QString folder = QString::fromLatin1(scanner.Entries().at(0).ident.toHex()).toUpper();
    // The item request comes behind the identification, because the count's reply added it at the
    // end of the queue. A reply matched to the wrong request would change this order or bring up a
    // second question.
    EXPECT_EQ(wire(), (QList<QByteArray>{bytesOf(BuildStatRequest(ZqdCode::STAT_SUB)),
                                         bytesOf(BuildTreeCountRequest("00000000")),
                                         bytesOf(BuildIdnRequest(ZqdCode::IDN_DEVICE, "00000000")),
                                         bytesOf(BuildTreeItemRequest(0, "00000000")),
                                         bytesOf(BuildIdnRequest(ZqdCode::IDN_FILE, folder)),
                                         bytesOf(BuildTreeCountRequest(folder))}))
        << "every request in step";
    EXPECT_EQ(ui.root->document()->value("D_NAME"), "ZQD640");
    EXPECT_NE(link->Port(), nullptr);
}

TEST_F(ScannerLinkTest, MissingReplyAnsweredYesDisconnects) {
    ASSERT_TRUE(connectAndSettle());
    link->SetReadTimeout(100);
    scanner.AddFault({FaultKind::NoReply, 0x10, 1});
    scanner.ClearReceived();
    ui.answers.enqueue(msgbox::Result::Yes);
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    // A second request is queued to show that Yes drops it: after the STAT just END goes out.
    link->QueueRequest(BuildTreeCountRequest("00000000"));
    link->WMSendNext();
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    EXPECT_EQ(wire(), (QList<QByteArray>{bytesOf(BuildStatRequest(ZqdCode::STAT_SUB)),
                                         hex("04 05 00 F7")}));
}

TEST_F(ScannerLinkTest, AMissingOrWrongEndReplyStillCloses) {
    // With no reply to END, or one whose checksum is wrong, the port must close all the same and
    // without a question, or the user could not get away from a dead scanner.
    for (const FaultKind kind : {FaultKind::NoReply, FaultKind::WrongChecksum}) {
        ASSERT_TRUE(connectAndSettle());
        link->SetReadTimeout(100);
        scanner.AddFault({kind, 0x05, 1});
        scanner.ClearReceived();
        link->MenuItemPolaczClick(ScannerLink::Sender::Command);
        ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
        EXPECT_EQ(wire(), QList<QByteArray>{hex("04 05 00 F7")});
        EXPECT_TRUE(ui.questions.isEmpty());
        // Back to a longer time-out before the next round connects again.
        link->SetReadTimeout(1000);
    }
}

TEST_F(ScannerLinkTest, UserDisconnectEmptiesAtOnceAndClosesAfterEnd) {
    scanner.AddDirectory(sim::Ident(0), "A");
    ASSERT_TRUE(connectAndSettle());
    scanner.ClearReceived();
    const int closes = ui.closes;
    // Queued but not sent, so the disconnect has to throw it away instead of sending it ahead of
    // END.
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    EXPECT_TRUE(link->QueueEmpty());
    EXPECT_EQ(ui.root->childCount(), 0);
    EXPECT_NE(link->Port(), nullptr) << "the port closes when END has been answered";
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    EXPECT_EQ(wire(), QList<QByteArray>{hex("04 05 00 F7")});
    EXPECT_EQ(ui.closes, closes + 1);
}

TEST_F(ScannerLinkTest, DisconnectWithoutSenderClosesAndSendsNothing) {
    ASSERT_TRUE(connectAndSettle());
    scanner.ClearReceived();
    link->MenuItemPolaczClick(ScannerLink::Sender::None);
    EXPECT_EQ(link->Port(), nullptr);
    // A send posted by mistake would run here and show up on the wire.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(ScannerLinkTest, RequestsLeftFromBeforeDoNotGoAheadOfStart) {
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    ASSERT_TRUE(connectAndSettle());
    const QList<QByteArray> frames = wire();
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.at(0), hex("05 01 00 01 F9"));
    // Connecting sends one STAT of its own. A count of 2 would mean that the old request had
    // survived the start.
    EXPECT_EQ(frames.count(bytesOf(BuildStatRequest(ZqdCode::STAT_SUB))), 1);
}

TEST_F(ScannerLinkTest, AbortDropsTheQueueAndSendsNothing) {
    ASSERT_TRUE(connectAndSettle());
    scanner.ClearReceived();
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    link->QueriesCancelled();
    EXPECT_TRUE(link->QueueEmpty());
    // The link still counts as aborted, since no new command has begun, so the request is thrown
    // away as soon as the link should send it.
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    link->WMSendNext();
    EXPECT_TRUE(link->QueueEmpty());
    EXPECT_FALSE(link->ExchangeRunning());
    QCoreApplication::processEvents();
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(ScannerLinkTest, AnErrorConfirmedAfterAnAbortStillEnds) {
    ASSERT_TRUE(connectAndSettle());
    scanner.AddFault({FaultKind::ErrorStatus, 0x03, 1, 0x81});
    scanner.AddFault({FaultKind::DelayReply, 0x03, 1, 0, 0, 200});
    ui.answers.enqueue(msgbox::Result::Yes);
    const QString request = BuildFileChunkRequest("01000000", 0);
    link->QueueRequest(request);
    link->WMSendNext();
    // The abort drops what is queued but not the exchange that is running. Its error reply is
    // still shown, and after Yes the END goes out although the link is in the aborted state.
    link->QueriesCancelled(); // "Przerwij" while the chunk is on its way
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }));
    EXPECT_EQ(wire().last(), hex("04 05 00 F7"));
}

TEST_F(ScannerLinkTest, AnAnswerGivenAfterTheConnectionWentAwayDoesNothing) {
    link->SetReadTimeout(100);
    ASSERT_TRUE(connectAndSettle());
    scanner.AddFault({FaultKind::NoReply, 0x10, 1});
    // The connection goes while the question is on screen (as when the
    // bridge is pulled out); "Yes, disconnect" must not start a new one.
    ui.duringQuestion = [this] { link->MenuItemPolaczClick(ScannerLink::Sender::None); };
    ui.answers.enqueue(msgbox::Result::Yes);
    // A disconnect uses the same click as a connect, so with the port already gone a late Yes
    // could begin a new connection. That would ask for a port again, which this count would show.
    const int choices = ui.portChoices;
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    link->WMSendNext();
    ASSERT_TRUE(settle([this] { return !ui.questions.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(link->Port(), nullptr);
    EXPECT_EQ(ui.portChoices, choices);
}

TEST_F(ScannerLinkTest, OlderProgramStatusAsksToSendAgainOrDecline) {
    link->MenuItemPolaczClick(ScannerLink::Sender::ServiceCommand);
    ASSERT_TRUE(settle([this] { return ui.serviceOpened == 1 && quiet(); }));
    // Block 1 with four data bytes. The scanner answers it with status C2, which brings up a
    // question of its own and not the usual one about disconnecting.
    const QString block = BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 1, QStringLiteral("00112233"));
    for (const msgbox::Result answer : {msgbox::Result::Yes, msgbox::Result::No}) {
        scanner.ClearReceived();
        scanner.AddFault({FaultKind::ErrorStatus, 0x0F, 1, 0xC2});
        ui.questions.clear();
        ui.answers.enqueue(answer);
        link->QueueRequest(block);
        link->WMSendNext();
        ASSERT_TRUE(settle([this] { return quiet() && !ui.questions.isEmpty(); }));
        EXPECT_TRUE(ui.questions.at(0).text.startsWith(
            QString::fromUtf8("Próba aktualizacji tej samej lub starszej wersji programu.")));
        const QList<QByteArray> frames = wire();
        // Two frames in each round: the block itself, then for Yes the same block again, for No an
        // ACT with sub-code 02 and the block's number 01.
        ASSERT_EQ(frames.size(), 2);
        EXPECT_EQ(frames.at(0), bytesOf(block));
        if (answer == msgbox::Result::Yes)
            EXPECT_EQ(frames.at(1), bytesOf(block));
        else
            EXPECT_EQ(frames.at(1), bytesOf(BuildFrame("0F0201"))) << "declines that block";
    }
}

TEST_F(ScannerLinkTest, APortThatWillNotOpenIsReportedOnce) {
    ui.port = QStringLiteral("/dev/zqd640-no-such-port");
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    EXPECT_EQ(link->Port(), nullptr);
    ASSERT_EQ(ui.portErrors.size(), 1);
    EXPECT_TRUE(ui.portErrors.at(0).startsWith("/dev/zqd640-no-such-port|"));
    // The port never opened, yet the close handler runs once, because that is what unlocks the
    // main window.
    EXPECT_EQ(ui.closes, 1) << "the controls come back";
    EXPECT_FALSE(ui.opened);
}

TEST_F(ScannerLinkTest, NoPortChosenOpensNothing) {
    // An empty name means that the user backed out, so no error is reported, in contrast to a port
    // that fails to open.
    ui.port.clear();
    link->MenuItemPolaczClick(ScannerLink::Sender::Command);
    EXPECT_EQ(link->Port(), nullptr);
    EXPECT_EQ(ui.closes, 1);
    EXPECT_TRUE(ui.portErrors.isEmpty());
}

TEST_F(ScannerLinkTest, ALineThatHangsUpMidExchangeEndsTheConnectionAtOnce) {
    scanner.AddDirectory(sim::Ident(0), "A");
    ASSERT_TRUE(connectAndSettle());
    // Long enough that running into it would miss the 3 s limit below; the end has to come from
    // the line hanging up.
    link->SetReadTimeout(30000);
    scanner.AddFault({FaultKind::HangUpMidReply, 0x10, 1, 0, 2});
    link->QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    link->QueueRequest(BuildTreeCountRequest("00000000"));
    link->WMSendNext();
    EXPECT_TRUE(ui.busyShown);
    // Put in before the wait, as the message comes up while the wait below runs the event loop.
    ui.answers.enqueue(msgbox::Result::Ok);
    ASSERT_TRUE(settle([this] { return link->Port() == nullptr; }, 3000))
        << "no 30 s wait and no busy window left holding the user";
    EXPECT_FALSE(ui.busyShown);
    EXPECT_FALSE(ui.mainLocked);
    EXPECT_FALSE(ui.opened);
    // The user is told, once the busy window has gone; nothing is asked.
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.at(0).text,
              QString::fromUtf8("Połączenie z przyrządem zostało przerwane."));
    EXPECT_EQ(ui.questions.at(0).buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(ui.root->childCount(), 0);
    EXPECT_TRUE(link->QueueEmpty());
    EXPECT_FALSE(link->Timer()->isActive());
}

TEST_F(ScannerLinkTest, ThePortsDeviceGoingAwayWhileIdleEndsWithoutEnd) {
    scanner.AddDirectory(sim::Ident(0), "A");
    ASSERT_TRUE(connectAndSettle());
    scanner.ClearReceived();
    const int closes = ui.closes;
    ui.answers.enqueue(msgbox::Result::Ok);
    // A second report of the loss while the user is told of it finds the
    // connection ended already.
    ui.duringQuestion = [this] { link->PortGone(); };
    link->PortGone();
    EXPECT_EQ(link->Port(), nullptr);
    EXPECT_EQ(ui.closes, closes + 1);
    EXPECT_EQ(ui.root->childCount(), 0);
    EXPECT_EQ(ui.questions.size(), 1) << "told once";
    ui.duringQuestion = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(wire().isEmpty());
    // The hook is off by now, so this is a plain late report. With no port left it must neither
    // close again nor ask again.
    link->PortGone(); // a later report changes nothing
    EXPECT_EQ(ui.closes, closes + 1);
    EXPECT_EQ(ui.questions.size(), 1);
}

// Checks the rule as a static function, without a link or a scanner. The base time-out is 1000 ms
// in the table, so whatever lies above that is the extra time for slow requests.
TEST(ScannerLinkRules, RequestTimeouts) {
    struct Case {
        QString frame;
        bool service;
        int imageBytes;
        qint64 timeout;
    };
    // Erasing gets 60000 on top of the base, but not in service mode. Writing a block gets its
    // extra just in service mode. The bare block 0 without data also grows with the image: 63000 +
    // 16 * 4194304 = 67171864 ms.
    const Case cases[] = {
        {BuildFunEraseMemory(), false, 0, 61000},
        {BuildFunEraseMemory(), true, 0, 1000},
        {BuildStatRequest(ZqdCode::STAT_SUB), false, 0, 1000},
        {BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, "00"), true, 0, 3000},
        {BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 1, "00"), true, 0, 63000},
        {BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 1, "00"), false, 0, 1000},
        {QStringLiteral("050F0100EB"), true, 4 * 1024 * 1024, 63000 + 16LL * 4 * 1024 * 1024},
        {QStringLiteral("050F0100EB"), true, 0, 63000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScannerLink::RequestTimeout(c.frame, 1000, c.service, c.imageBytes), c.timeout)
            << c.frame.toStdString();
    // The result has to fit an int even with a long base time-out and a 4 MiB image.
    EXPECT_LE(ScannerLink::RequestTimeout("050F0100EB", 30000, true, 4 * 1024 * 1024),
              qint64(INT_MAX));
}

TEST(ScannerLinkRules, RemainingTime) {
    // Rounded to whole seconds, halves upwards: 3661500 ms is 3661.5 s, taken as 3662, which is 1
    // h, 1 min and 2 s. 3725499 stays at 3725 s, and 499 ms at 0.
    const std::pair<qint64, const char*> cases[] = {
        {3661500, "01:01:02"},  {3725499, "01:02:05"}, {3725500, "01:02:06"},
        {36000000, "10:00:00"}, {0, "00:00:00"},       {499, "00:00:00"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(ScannerLink::FormatRemainingTime(ms), text) << ms;
}

// The speed follows from the name alone; no port is opened. The lower-case name shows that it does
// not get the fast rate.
TEST(ScannerLinkRules, PortSpeed) {
    EXPECT_EQ(ScannerLink::PortSpeed("/dev/ttyS0"), 115200u);
    EXPECT_EQ(ScannerLink::PortSpeed("ZQD640-000123"), 921600u);
    EXPECT_EQ(ScannerLink::PortSpeed("zqd640"), 115200u);
}

TEST(ScannerLinkRules, StatusTexts) {
    // Used for its message table only; no link is set, so nothing here may ask a question or
    // handle a reply.
    ScriptedUi ui;
    const auto texts = [&ui](const QString& key) { return ui.LinkText(key); };
    int remaining = -1;
    const auto status = [&](const QString& frame, std::int32_t serviceStep = 0) {
        // The 1234 is the byte count, which shows up in the FILE text alone. The remaining time is
        // read through a callback that holds `remaining` by reference, so a later change of the
        // variable takes effect.
        return ScannerLink::StatusText(frame, texts, 1234, serviceStep, [&] { return remaining; });
    };
    const auto t = [&](const char* key) { return ui.LinkText(key); };
    EXPECT_EQ(status(BuildStartRequest("00", false)), t("REQSTART"));
    EXPECT_EQ(status(BuildTreeCountRequest("00000000")), t("REQTREE"));
    EXPECT_EQ(status(BuildFileChunkRequest("01000000", 0)),
              t("REQFILE") + "\r\n" + t("BYTESCNT") + ": 1234");
    EXPECT_EQ(status(BuildIdnRequest(ZqdCode::IDN_DEVICE, "00000000")), t("REQIDN"));
    EXPECT_EQ(status(BuildEndRequest()), t("REQEND"));
    EXPECT_EQ(status(BuildStatRequest(ZqdCode::STAT_SUB)), t("REQSTAT"));
    EXPECT_EQ(status(BuildFunEraseMemory()), t("REQFUN"));
    // Code 20 belongs to no request the link has a text for, so the general text is used.
    EXPECT_EQ(status(BuildFrame("2000")), t("REQ_ELSE"));
    EXPECT_EQ(status(BuildActRequest(ZqdCode::ACT_PROGRAM, 0, "")),
              t("REQACT") + "\r\n" + t("REQACT0"));
    EXPECT_EQ(status(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, ""), 1),
              t("REQACT") + "\r\n" + t("REQACT1"));
    EXPECT_EQ(status(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, ""), 2),
              t("REQACT") + "\r\n" + t("REQACT2"));
    EXPECT_EQ(status(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, ""), 3),
              t("REQACT") + "\r\n" + t("REQACT3"));
    // With -1 there was no time to show and step 3 gave its plain text. From 3661500 ms the same
    // step gives the text with the time, rounded up to 01:01:02.
    remaining = 3661500;
    EXPECT_EQ(status(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, ""), 3),
              t("REQACT") + "\r\n" + t("REQACT4") + ": 01:01:02");
}

TEST_F(ScannerLinkTest, AOneCharacterFrameStartsNothing) {
    ASSERT_TRUE(connectAndSettle());
    scanner.ClearReceived();
    // One digit holds neither a length nor a code. The link must take it off the queue without
    // making it the current request, or it would wait for a reply that cannot come.
    link->QueueRequest(QStringLiteral("0"));
    link->WMSendNext();
    EXPECT_TRUE(link->CurrentRequest().isEmpty());
    EXPECT_FALSE(link->ExchangeRunning());
    QCoreApplication::processEvents();
    EXPECT_TRUE(wire().isEmpty());
}

// Each reply goes to the handler of its code; a START reply outside the
// start, a code of no reply and a code in lower case go to none.
TEST_F(ScannerLinkTest, EachReplyGoesToTheHandlerOfItsCode) {
    QString lowerCaseAct = BuildFrame("4F0000");
    // The code stands in digits 2 and 3, behind the length. The change of case leaves the byte's
    // value alone, so the checksum AC still holds.
    lowerCaseAct.replace(2, 2, QStringLiteral("4f"));
    // Makes sure that the frame itself is good, so that it is the code in lower case which keeps
    // it from a handler.
    ASSERT_TRUE(VerifyFrame(lowerCaseAct));
    const struct {
        const char* what;
        QString reply;
        const char* handlers;
    } cases[] = {
        {"TREE", BuildFrame("42000100000000"), "TREE"},
        {"FILE", BuildFrame("4300010000008000AA"), "FILE"},
        {"IDN", BuildFrame("442A00000000"), "IDN"},
        {"ACT", BuildFrame("4F0000"), "ACT"},
        {"STAT", BuildFrame("50002501"), "STAT"},
        {"FUN", BuildFrame("510101"), "FUN"},
        {"START outside the start", BuildFrame("410000"), ""},
        {"a code of no reply", BuildFrame("4700"), ""},
        {"ACT in lower case", lowerCaseAct, ""},
    };
    for (const auto& c : cases) {
        // Connecting has filled the list already, and each case before this one adds to it.
        ui.dispatched.clear();
        // The same STAT request is passed for every reply, so the choice of handler can depend on
        // the reply's code alone.
        link->HandleReply(BuildStatRequest(ZqdCode::STAT_SUB), c.reply);
        EXPECT_EQ(ui.dispatched.join(QLatin1Char(',')), QString::fromLatin1(c.handlers)) << c.what;
    }
}
