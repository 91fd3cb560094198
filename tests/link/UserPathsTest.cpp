// The scanner's main paths as the user works them on the real widgets: the
// menus a user opens and the items a user clicks, real message boxes and
// dialogs answered while they are up, the bridge pulled out under a box,
// and what the user sees enabled.
#include "ScannerWindowTest.h"
#include "support/QtPrinters.h"

#include "documents/MeasurementDocument.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "link/Tformfilename.h"
#include "link/Tformlaczenie.h"
#include "link/Tformzqd640queries.h"
#include "link/Zqd640protocol.h"
#include "print/Tformraport.h"
#include "print/richtext/Richeditqorv.h"
#include "support/RealWidgets.h"
#include "support/RecordBuilders.h"
#include "support/SessionItems.h"
#include "support/ShippedLanguage.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The scanner holds POMIARY (01000000) with SKP1 (01010000) and RAPORTY
// (02000000).
class UserPaths : public ScannerWindowTest {
protected:
    // The order of the calls decides the identifiers: RAPORTY is the second entry added to the
    // root, and the rename test counts on finding it at sim::Ident(2).
    void SetUp() override {
        ScannerWindowTest::SetUp();
        const QByteArray pomiary = scanner.AddDirectory(sim::Ident(0), "POMIARY");
        scanner.AddDirectory(sim::Ident(0), "RAPORTY");
        scanner.AddFile(pomiary, "SKP1", 8, "pomiar 1");
    }
    // An entry in the scanner's root directory by its name.
    TreeNode* entry(const QString& name) const {
        // Looks at the root's direct children only, so SKP1 inside POMIARY is not found. Gives
        // null when the name is missing, as it is after a disconnect, when the root has no
        // children.
        for (int i = 0; i < window->deviceRoot()->childCount(); ++i)
            if (window->deviceRoot()->childNode(i)->text() == name)
                return window->deviceRoot()->childNode(i);
        return nullptr;
    }
    // Forgets the traffic of connecting, so that what a test later finds in Received() comes from
    // its own actions. A failed ASSERT in here leaves this helper but not the test that called it.
    void connectAndSelect(const QString& name) {
        connectScanner();
        scanner.ClearReceived();
        ASSERT_NE(entry(name), nullptr);
        window->treeView()->setCurrentItem(entry(name));
    }
    // In the coordinates of the tree's viewport, so a click at this point has to be sent to
    // viewport() and not to the tree itself.
    QPoint rowOf(QTreeWidgetItem* item) const {
        return window->treeView()->visualItemRect(item).center();
    }
};

} // namespace

TEST_F(UserPaths, EveryWayIntoTheMemoryMenuReachesItsCommands) {
    connectAndSelect("RAPORTY");
    QMenu* memory = real::part<QMenu>(*window, "MenuItemZQD640");
    // Compared below as the beginning of the box's text, since the box may go on after the
    // message.
    const QString question = window->messages().MsgShown("REQFUN01");

    // A tool button's own menu runs its own loop: the item is chosen while
    // it is up.
    const struct {
        // With ownLoop set, open() does not come back until the menu closes, so the choice has to
        // be queued before it is called. The other ways return with the menu up and click the item
        // themselves.
        const char* way;
        bool ownLoop;
        std::function<void()> open;
    } ways[] = {
        {"the tool button", false,
         [&] {
             real::click(real::part<QToolButton>(*window, "ToolButtonZQD640"));
             ASSERT_TRUE(settle([&] { return memory->isVisible(); }, 2000));
             EXPECT_TRUE(real::clickMenuItem(memory, real::part<QAction>(*window, "MenuItem0x01")));
         }},
        {"the tool button's arrow", true,
         [&] { real::clickToolButtonArrow(real::part<QToolButton>(*window, "ToolButtonZQD640")); }},
        {"Plik, ZQD 640", false,
         [&] {
             QMenu* file =
                 real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemPlik"));
             ASSERT_NE(file, nullptr);
             ASSERT_NE(real::openSubmenu(file, memory), nullptr);
             EXPECT_TRUE(real::clickMenuItem(memory, real::part<QAction>(*window, "MenuItem0x01")));
         }},
        {"the right button on the entry", false,
         [&] {
             // The click lands on the row of the current item, so the menu belongs to the entry
             // the test selected and the selection does not move.
             real::click(window->treeView()->viewport(), Qt::RightButton,
                         rowOf(window->treeView()->currentItem()));
             ASSERT_TRUE(settle([&] { return memory->isVisible(); }, 2000));
             EXPECT_TRUE(real::clickMenuItem(memory, real::part<QAction>(*window, "MenuItem0x01")));
         }},
        {"the keys in the menu", false,
         [&] {
             real::click(real::part<QToolButton>(*window, "ToolButtonZQD640"));
             ASSERT_TRUE(settle([&] { return memory->isVisible(); }, 2000));
             EXPECT_TRUE(
                 real::chooseMenuItemByKeys(memory, real::part<QAction>(*window, "MenuItem0x01")));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        EXPECT_TRUE(real::menuItemUsable(real::part<QAction>(*window, "MenuItem0x01")));
        EXPECT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonZQD640")));
        // The answers are queued before the menu is opened, because the question comes up while
        // the click is still being handled and nothing after way.open() could run to answer it.
        real::ModalSteps steps;
        if (way.ownLoop)
            steps.choose(real::part<QAction>(*window, "MenuItem0x01"));
        steps.answer(QMessageBox::No);
        way.open();
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).text.left(question.size()), question);
        // A menu left open would take the next way's clicks, so each round ends with it closed.
        EXPECT_FALSE(memory->isVisible());
    }
    // Lets anything still waiting in the event loop go out first; otherwise a frame sent late
    // would be missed by the check that nothing was received.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner.Received().isEmpty()) << "every question was answered No";
}

TEST_F(UserPaths, RenameAndEraseFromTheMenusGoOutToTheScanner) {
    connectAndSelect("RAPORTY");
    {
        real::ModalSteps steps;
        // The parameter is the dialog and hides the fixture's window inside this lambda. The old
        // name is selected first so that the typed one replaces it instead of being added to it.
        steps.then([](QWidget* window) {
            auto* dialog = qobject_cast<TFormFileName*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->EditFileName->selectAll();
            QTest::keyClicks(dialog->EditFileName, "NOWA");
            real::click(dialog->ButtonOK);
        });
        QMenu* file = real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemPlik"));
        ASSERT_NE(file, nullptr);
        ASSERT_NE(real::openSubmenu(file, real::part<QMenu>(*window, "MenuItemZQD640")), nullptr);
        EXPECT_TRUE(real::clickMenuItem(real::part<QMenu>(*window, "MenuItemZQD640"),
                                        real::part<QAction>(*window, "MenuItem0x04")));
        EXPECT_TRUE(steps.finish());
    }
    ASSERT_TRUE(settle([this] { return quiet(); }));
    ASSERT_FALSE(scanner.Received().isEmpty());
    // The frame can be read off: 0C is its length, 12 bytes; 04 is the number in the menu item's
    // name; 02000000 is the identifier of RAPORTY; 4E4F5741 is "NOWA" in ASCII; and A8 brings the
    // sum of all the bytes to zero in the low byte. Just the first frame is compared, so traffic
    // that follows the rename does not matter.
    EXPECT_EQ(scanner.Received().at(0), frameBytes("0C1104020000004E4F5741A8"));
    EXPECT_EQ(scanner.EntryOf(sim::Ident(2)).name, "NOWA");

    scanner.ClearReceived();
    // Erasing concerns the whole memory, so it is chosen with the scanner's root as the current
    // item, not an entry.
    window->treeView()->setCurrentItem(window->deviceRoot());
    {
        real::ModalSteps steps;
        // Two steps for two loops: the arrow's menu is up first and takes the choice, then the
        // question takes the Yes. Swapped, the answer would wait for a box that cannot come while
        // the menu is open.
        steps.choose(real::part<QAction>(*window, "MenuItem0x02")).answer(QMessageBox::Yes);
        real::clickToolButtonArrow(real::part<QToolButton>(*window, "ToolButtonZQD640"));
        EXPECT_TRUE(steps.finish());
    }
    ASSERT_TRUE(settle([this] { return quiet(); }));
    ASSERT_FALSE(scanner.Received().isEmpty());
    // Checked as above: 04 bytes, and 04+11+02+E9 = 100 hex. A Yes has to end with the simulator's
    // memory empty, the directories included.
    EXPECT_EQ(scanner.Received().at(0), frameBytes("041102E9"));
    EXPECT_TRUE(scanner.Entries().isEmpty());
}

// Enter on a question whose Yes deletes or loses data answers No: nothing
// goes from the scanner, and no document is lost.
TEST_F(UserPaths, EnterOnAQuestionThatDeletesOrLosesDataAnswersNo) {
    connectAndSelect("RAPORTY");
    // Taken before the questions, so that an entry deleted by either command shows as a smaller
    // count.
    const qsizetype entries = scanner.Entries().size();
    QAction* deleteFile = real::part<QAction>(*window, "MenuItem0x01");
    QAction* eraseAll = real::part<QAction>(*window, "MenuItem0x02");
    const struct {
        const char* what;
        QTreeWidgetItem* selected;
        QAction* item;
    } memory[] = {
        {"deleting a file from the scanner", entry("RAPORTY"), deleteFile},
        {"erasing the scanner's memory", window->deviceRoot(), eraseAll},
    };
    for (const auto& c : memory) {
        SCOPED_TRACE(c.what);
        window->treeView()->setCurrentItem(c.selected);
        real::ModalSteps steps;
        steps.choose(c.item).pressEnter();
        real::clickToolButtonArrow(real::part<QToolButton>(*window, "ToolButtonZQD640"));
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        // The link must be idle before the checks; a command still on its way would otherwise look
        // like one that was not sent.
        ASSERT_TRUE(settle([this] { return quiet(); }));
        EXPECT_TRUE(scanner.Received().isEmpty()) << "no memory function went out";
        EXPECT_EQ(scanner.Entries().size(), entries);
    }
    // The second half needs the scanner disconnected: while it is connected, closing the window
    // brings up a message to disconnect first and not the question about the document.
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen() && quiet(); }));

    // Given no path, only a name, and one line of content, so closing it would lose data and has
    // to be asked about.
    auto unsaved = std::make_unique<MeasurementDocument>();
    unsaved->add("[DATA]");
    TreeNode* document = itemOf(*window, window->documentCommands().AddDocumentNode(
                                             QString(), "NOWY.zqd", std::move(unsaved)));
    ASSERT_NE(document, nullptr);
    const int open = window->treeView()->topLevelItemCount();
    const struct {
        const char* what;
        std::function<void()> ask;
    } documents[] = {
        {"closing the unsaved document",
         [this] { real::click(real::part<QToolButton>(*window, "ToolButtonZamknij")); }},
        {"leaving the program with the exit button",
         [this] { real::click(real::part<QToolButton>(*window, "ToolButtonKoniec")); }},
        {"leaving the program with the exit command",
         [this] {
             QMenu* file =
                 real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemPlik"));
             ASSERT_NE(file, nullptr);
             EXPECT_TRUE(real::clickMenuItem(file, real::part<QAction>(*window, "MenuItemKoniec")));
         }},
        {"the window's close box", [this] { window->close(); }},
    };
    for (const auto& c : documents) {
        SCOPED_TRACE(c.what);
        // Selected again in each round, because the close button works on the current item.
        window->treeView()->setCurrentItem(document);
        real::ModalSteps steps;
        steps.pressEnter();
        c.ask();
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        // The window still up and the number of top-level items unchanged mean that Enter refused
        // both leaving the program and closing the document.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->treeView()->topLevelItemCount(), open);
    }
}

namespace {

// Each command offered both in a menu and on the tool bar: the two always
// agree in what the user can click.
void expectCommandsAgree(const TFormZQD640& w, const char* when) {
    SCOPED_TRACE(when);
    // The memory menu is a submenu and not an item, so its menuAction() stands for it here.
    const struct {
        const QAction* item;
        const QToolButton* button;
    } commands[] = {
        {real::part<QAction>(w, "MenuItemKoniec"), real::part<QToolButton>(w, "ToolButtonKoniec")},
        {real::part<QAction>(w, "MenuItemPolacz"), real::part<QToolButton>(w, "ToolButtonPolacz")},
        {real::part<QMenu>(w, "MenuItemZQD640")->menuAction(),
         real::part<QToolButton>(w, "ToolButtonZQD640")},
        {real::part<QAction>(w, "MenuItemImportuj"),
         real::part<QToolButton>(w, "ToolButtonImportuj")},
        {real::part<QAction>(w, "MenuItemOtworz"), real::part<QToolButton>(w, "ToolButtonOtworz")},
        {real::part<QAction>(w, "MenuItemZamknij"),
         real::part<QToolButton>(w, "ToolButtonZamknij")},
        {real::part<QAction>(w, "MenuItemModyfikuj"),
         real::part<QToolButton>(w, "ToolButtonModyfikuj")},
        {real::part<QAction>(w, "MenuItemDrukuj"), real::part<QToolButton>(w, "ToolButtonDrukuj")},
        {real::part<QAction>(w, "MenuItemPodglad"),
         real::part<QToolButton>(w, "ToolButtonPodglad")},
        {real::part<QAction>(w, "MenuItemWykres"), real::part<QToolButton>(w, "ToolButtonWykres")},
    };
    // EXPECT and not ASSERT, so one run names every pair that disagrees by its button.
    for (const auto& c : commands)
        EXPECT_EQ(real::menuItemUsable(c.item), real::toolButtonUsable(c.button))
            << c.button->objectName().toStdString();
}

} // namespace

TEST_F(UserPaths, ToolButtonsAgreeWithTheirMenuItemsAfterAnImportAndADisconnect) {
    // Added before connecting, so that the entry is already there when the connection reads the
    // scanner's directory.
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(300, 'r')));
    connectAndSelect("RAPORT");
    expectCommandsAgree(*window, "connected");
    ASSERT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")));

    // The new document appears as one more top-level item, which is how the end of the import is
    // recognised below.
    const int topLevel = window->treeView()->topLevelItemCount();
    real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
    ASSERT_TRUE(
        settle([&] { return quiet() && window->treeView()->topLevelItemCount() > topLevel; }));
    // A separate wait: the document may be in the tree before the busy window is gone, and the
    // buttons are to be compared after both.
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().busyWindow(); }));
    EXPECT_FALSE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")))
        << "the imported document is selected now";
    expectCommandsAgree(*window, "imported");

    // The import moved the selection to the document, which had already switched the import button
    // off. Back on the scanner's entry it is on again, so its going off below is due to the
    // disconnect.
    window->treeView()->setCurrentItem(entry("RAPORT"));
    ASSERT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")));
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().busyWindow(); }));
    EXPECT_FALSE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")));
    expectCommandsAgree(*window, "disconnected");
}

TEST_F(UserPaths, PullingTheBridgeOutUnderAQuestionEndsTheConnectionAndLeavesTheQuestion) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(300, 'r')));
    // Both faults are set for 0x03, which the import sends, and for one time. The answers differ
    // so that Yes and No are both tried on a question whose connection has already gone.
    const struct {
        const char* what;
        sim::Fault fault;
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"the scanner does not answer", {sim::FaultKind::NoReply, 0x03, 1}, QMessageBox::Yes},
        {"the scanner reports an error",
         {sim::FaultKind::ErrorStatus, 0x03, 1, 0x81},
         QMessageBox::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Connects anew in each round, since the round before ended the connection and emptied the
        // scanner's branch.
        connectAndSelect("RAPORT");
        // A short timeout makes the unanswered request turn into a question quickly.
        window->link().SetReadTimeout(200);
        scanner.AddFault(c.fault);
        // A QPointer turns null when its widget is deleted, which is how the test tells a window
        // that was closed from one that was freed.
        QPointer<QWidget> busy;
        real::ModalSteps steps;
        // Three steps but two boxes. The question comes up first and runs the removal; the notice
        // that the connection is gone comes up over it and takes Ok; then the question, still
        // waiting, takes the case's own answer.
        steps
            .then(
                [&](QWidget* box) {
                    busy = window->scannerCommands().busyWindow();
                    EXPECT_EQ(box->parentWidget(), busy.data()) << "it is the busy window's";
                    const QPointer<QWidget> question(box);
                    // Called directly, as if the monitor had reported the removal. The third
                    // argument is the tty node of the open port, which ties the removed bridge to
                    // this connection.
                    window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640",
                                                               scanner.SlavePath());
                    EXPECT_FALSE(window->scannerCommands().portOpen());
                    EXPECT_TRUE(question && question->isVisible())
                        << "the question stays until the user answers it";
                    EXPECT_TRUE(busy && !busy->isVisible()) << "its owner is closed, not freed";
                },
                "QMessageBox")
            // The user is told the connection is gone, over the question.
            .answer(QMessageBox::Ok)
            .answer(c.answer);
        real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 2);
        EXPECT_EQ(steps.boxes().at(1).text,
                  QString::fromUtf8("Połączenie z przyrządem zostało przerwane."));
        // Waited for, because the busy window owns the question: freeing it earlier would take the
        // question away while its own loop is still running.
        EXPECT_TRUE(settle([&] { return busy.isNull(); })) << "freed once its question has gone";
        EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
        EXPECT_FALSE(window->scannerCommands().portOpen());
        EXPECT_TRUE(window->menuBar()->isEnabled());
        EXPECT_TRUE(real::menuItemUsable(real::part<QAction>(*window, "MenuItemPolacz")));
        // What the scanner listed goes with the connection, so pointers to its entries must not be
        // kept across this point.
        EXPECT_EQ(window->deviceRoot()->childCount(), 0);
    }
}

// The bridge pulled out while the report editor is up: the user is told at
// once, over the editor, which stays up with what was typed; closed, it
// stores the edit, and the saved document it came from is marked changed so
// that leaving the program asks first.
TEST_F(UserPaths, PullingTheBridgeOutUnderTheReportEditorKeepsTheEdit) {
    connectAndSelect("RAPORTY");
    // The document holds its rich text as upper-case hexadecimal digits. The original and the
    // user's text start out the same, so any difference in RTF_USER afterwards is the edit.
    const QString hex = QString::fromLatin1(
        QByteArray("{\\rtf1\\ansi Raport ze stacji.\\par}").toHex().toUpper());
    auto report = std::make_unique<MeasurementDocument>();
    for (const QString& line : {QStringLiteral("[PROPERTIES]"), QStringLiteral("P_NAME=RAPORT"),
                                QStringLiteral("[DATA]"), QStringLiteral("TYPE=9"),
                                "RTF_ORYGINAL=" + hex, "RTF_USER=" + hex})
        report->add(line);
    // With a path the document counts as saved, although nothing exists there. Its image index is
    // 3 now and has to become 4 once the edit is stored.
    TreeNode* document = itemOf(*window, window->documentCommands().AddDocumentNode(
                                             "/nowhere/raport.zqd", "raport.zqd", std::move(report)));
    ASSERT_NE(document, nullptr);
    window->treeView()->setCurrentItem(document);
    ASSERT_EQ(document->imageIndex(), 3);

    real::ModalSteps steps;
    steps
        .then(
            [&](QWidget* shown) {
                auto* editor = dynamic_cast<TFormRaport*>(shown);
                ASSERT_NE(editor, nullptr);
                TRichEditQorv& edit = *editor->RichEditQorv;
                edit.setFocus();
                // Ctrl+End puts the cursor behind the existing text, so the typed word is added
                // and nothing is replaced.
                QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(&edit, " Dopisek");
                window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640",
                                                           scanner.SlavePath());
                EXPECT_FALSE(window->scannerCommands().portOpen()) << "ended at once";
                EXPECT_TRUE(editor->isVisible()) << "the editor stays up";
                EXPECT_TRUE(edit.Modified());
                // The editor is closed by its own button after the connection has ended, so the
                // test covers storing an edit when no scanner is there.
                editor->ToolButtonExit->click();
            },
            "TFormRaport")
        // Told over the editor while it is still up.
        .answer(QMessageBox::Ok);
    real::trigger(*window, "MenuItemRaport");
    EXPECT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 1);
    EXPECT_EQ(steps.boxes().at(0).text,
              QString::fromUtf8("Połączenie z przyrządem zostało przerwane."));

    const QString stored = document->document()->value("RTF_USER");
    EXPECT_NE(stored, hex);
    // The stored text is turned back from hexadecimal before the search; in its stored form the
    // typed word could not be found as such.
    EXPECT_TRUE(QByteArray::fromHex(stored.toLatin1()).contains("Dopisek"));
    EXPECT_EQ(document->imageIndex(), 4) << "marked changed";
    // Saving is offered although the scanner is gone: the changed document does not depend on the
    // connection.
    EXPECT_TRUE(real::menuItemUsable(real::part<QAction>(*window, "MenuItemZapisz")));
    EXPECT_EQ(window->deviceRoot()->childCount(), 0);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::menuItemUsable(real::part<QAction>(*window, "MenuItemPolacz")));
}

// The connecting window has the keyboard while it is up (its Abort takes
// Escape), and the main window has it back once the connection stands.
TEST_F(UserPaths, TheConnectingWindowTakesTheKeyboardAndGivesItBack) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Holds back the reply to START, sent as 0x01, so that the connecting window stays up long
    // enough to become the active one. With an immediate reply it could close before the check.
    scanner.AddFault({sim::FaultKind::DelayReply, 0x01, 1, 0, 0, 300});
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    TFormLaczenie* connecting = window->scannerCommands().connectingWindow();
    ASSERT_NE(connecting, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(connecting));
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    EXPECT_TRUE(window->link().PortConnected());
    // Waited for and not read once, since the window system hands activation back in its own time.
    EXPECT_TRUE(settle([this] { return QApplication::activeWindow() == window.get(); }))
        << "the scanner is listened for while the main window is active";
}

// The keyboard starts in the tree and stays there through a connection,
// so that the arrows go on moving in it (not on a tool button, where Space
// would disconnect).
TEST_F(UserPaths, TheTreeKeepsTheKeyboardThroughConnecting) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Sets the starting point: without it, the same check after connecting could not tell whether
    // the focus was kept or merely ended up there.
    EXPECT_EQ(window->focusWidget(), window->treeView()) << "at the start";

    // The button is given the focus before the click, which is the harder case: the tree can have
    // it afterwards only if connecting puts it there.
    QToolButton* connect = real::part<QToolButton>(*window, "ToolButtonPolacz");
    connect->setFocus(); // where a click or Tab may leave it
    real::click(connect);
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    ASSERT_TRUE(window->link().PortConnected());
    EXPECT_EQ(window->focusWidget(), window->treeView()) << "connected";
}

TEST_F(UserPaths, PrzerwijBeforeStartWentOutEndsTheAttemptAndTheNextOneStartsAfresh) {
    real::trigger(*window, "MenuItemPolacz");
    TFormLaczenie* connecting = window->scannerCommands().connectingWindow();
    ASSERT_NE(connecting, nullptr);
    ASSERT_TRUE(connecting->isVisible());
    // The abort below tests something only while START is still queued, hence the ASSERT.
    ASSERT_FALSE(window->link().ExchangeRunning()) << "START waits for the event loop";
    // The user is quicker than START.
    connecting->Button->click();
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    // Gives a START left in the queue the chance to go out, so that the empty list below means it
    // was dropped and not just late.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->scannerCommands().connectingWindow(), nullptr)
        << "the window went with the attempt";
    EXPECT_TRUE(scanner.Received().isEmpty()) << "START never went out";
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonPolacz")));
    expectCommandsAgree(*window, "after the attempt");

    // The next attempt shows its own connecting window, holds the main
    // window and sends START again when it goes unanswered.
    scanner.AddFault({sim::FaultKind::NoReply, 0x01, 1});
    window->link().SetReadTimeout(200);
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    ASSERT_NE(window->scannerCommands().connectingWindow(), nullptr);
    EXPECT_TRUE(window->scannerCommands().connectingWindow()->isVisible());
    // While the attempt runs, the menu bar and the connect button are off, so a second attempt
    // cannot be started on top of it.
    EXPECT_FALSE(window->menuBar()->isEnabled());
    EXPECT_FALSE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonPolacz")));
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    EXPECT_TRUE(window->link().PortConnected());
    const QByteArray start = frameBytes(window->link().StartRequest());
    // Two frames in all: the one left unanswered and the one that made the connection. A START
    // remaining from the aborted attempt would make it three.
    EXPECT_EQ(scanner.Received().count(start), 2) << "the unanswered START was sent again";
}

// The bridge pulled out in the middle of an import: the user is told and
// asked, and what had come is not lost with the scanner's branch.
TEST_F(UserPaths, PullingTheBridgeOutMidImportKeepsWhatCameWhenTheUserSaysSo) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    connectAndSelect("RAPORT");
    // Slowed down after connecting, so that only the import takes long. At 500 of more than 6000
    // bytes there is something to keep and still much to come.
    scanner.SetLineRate(115200);
    const int documents = window->treeView()->topLevelItemCount();
    real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
    ASSERT_TRUE(settle([this] { return window->link().FileBytes() >= 500; }));
    real::ModalSteps steps;
    // Kept, and then told that it is incomplete.
    steps.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    // The answers are queued above, because both boxes may come up inside this call.
    window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
    EXPECT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 2);
    EXPECT_FALSE(window->scannerCommands().portOpen());
    EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
    EXPECT_EQ(window->deviceRoot()->childCount(), 0);
    // One more than before the import: the part that came is now a document of its own, outside
    // the scanner's branch that was just emptied.
    ASSERT_EQ(window->treeView()->topLevelItemCount(), documents + 1)
        << "a document of what had come";
    scanner.SetLineRate(0);
}

// Another language chosen while connected: the command that disconnects
// says so in it, and the memory figure speaks it too.
TEST_F(UserPaths, AnotherLanguageWhileConnectedKeepsTheDisconnectCommandAndTheMemoryFigure) {
    connectAndSelect("RAPORTY");
    QToolButton* button = real::part<QToolButton>(*window, "ToolButtonPolacz");
    QAction* item = real::part<QAction>(*window, "MenuItemPolacz");
    ASSERT_EQ(button->text(), QString::fromUtf8("Rozłącz"));
    // Kept to compare the figure across languages. section(": ", 1) returns what follows the first
    // ": ", so for "Zużycie pamięci: X" the English text must be "Memory used: X" with the same X:
    // the label is translated and the number is left alone.
    const QString polishFigure = window->StatusText();
    ASSERT_TRUE(polishFigure.startsWith(QString::fromUtf8("Zużycie pamięci: "))) << "STAT came";
    const ChosenLanguage english(*window, QStringLiteral(ZQD_BUILT_DATA "/English"));
    EXPECT_EQ(button->text(), "Disconnect");
    // The menu text carries an "&" for its access key and the button text does not, so the two are
    // compared with different strings.
    EXPECT_EQ(item->text(), "Dis&connect");
    EXPECT_EQ(window->StatusText(), "Memory used: " + polishFigure.section(": ", 1));

    real::click(button);
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen() && quiet(); }));
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(item->text(), "&Connect");
    // The memory figure belongs to the connection and is cleared with it.
    EXPECT_EQ(window->StatusText(), "");
}

TEST_F(UserPaths, TheProgressBarGoesWithAnImportThatDidNotFinish) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    const struct {
        const char* how;
        // Called while the import is running. Each function ends it in its own way and answers the
        // boxes that follow from that.
        std::function<void()> end;
    } ends[] = {
        {"Przerwij", [this] { real::click(window->scannerCommands().busyWindow()->Button); }},
        {"the bridge pulled out",
         [this] {
             // Asked whether to keep what came; not kept here.
             real::ModalSteps steps;
             steps.answer(QMessageBox::No);
             window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
             EXPECT_TRUE(steps.finish());
             ASSERT_EQ(steps.boxes().size(), 1);
             EXPECT_TRUE(steps.boxes().at(0).text.startsWith(
                 QString::fromUtf8("Połączenie z przyrządem zostało przerwane.")));
             EXPECT_TRUE(steps.boxes().at(0).text.endsWith(
                 QString::fromUtf8("Czy zapamiętać już odebrane dane ?")));
         }},
        {"a reply that never came, the data not kept and the connection kept",
         [this] {
             // The import is already under way here, so the shorter timeout and the fault strike
             // in the middle of it, with data received.
             window->link().SetReadTimeout(100);
             scanner.AddFault({sim::FaultKind::NoReply, 0x03, 1});
             real::ModalSteps steps;
             // The first No refuses to keep the data, the second leaves the connection standing.
             // No further box may come.
             steps.answer(QMessageBox::No);
             steps.answer(QMessageBox::No);
             EXPECT_TRUE(steps.finish());
             ASSERT_EQ(steps.boxes().size(), 2);
             EXPECT_TRUE(steps.boxes().at(0).text.endsWith(
                 QString::fromUtf8("Czy zapamiętać już odebrane dane ?")));
             // The long timeout is set again, so that the short one does not cause further faults
             // on this connection.
             window->link().SetReadTimeout(1000);
         }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        // Only the pulled bridge closes the port. After the other ends the connection is kept, and
        // RAPORT is still selected because no document was made.
        if (!window->scannerCommands().portOpen())
            connectAndSelect("RAPORT");
        scanner.SetLineRate(115200);
        real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
        // The bar has to be visible and to have moved before the import is ended; otherwise its
        // absence afterwards would prove nothing.
        ASSERT_TRUE(settle([this] {
            return window->progressBar()->isVisible() && window->progressBar()->value() > 0;
        }));
        ASSERT_NE(window->scannerCommands().busyWindow(), nullptr);
        e.end();
        ASSERT_TRUE(settle([this] { return quiet(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->progressBar()->isVisible());
        // Back to the rate used for connecting, since the next round may have to connect again.
        scanner.SetLineRate(0);
    }
}

// The busy window of every import comes up over the main window where it
// stands now, with that import's text in the language chosen now, and its
// "Przerwij" ends that import: nothing of an earlier import's window shows.
TEST_F(UserPaths, EachImportsBusyWindowShowsItsOwnTextOverTheWindowInTheLanguageChosen) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    connectAndSelect("RAPORT");
    const int documents = window->treeView()->topLevelItemCount();
    QToolButton* import = real::part<QToolButton>(*window, "ToolButtonImportuj");
    // Gives null both when there is no busy window and when it exists but is hidden, so one test
    // of the pointer covers either.
    const auto busyShown = [this] {
        TFormZQD640Queries* busy = window->scannerCommands().busyWindow();
        return busy && busy->isVisible() ? busy : nullptr;
    };
    // All three together mean that an import is over: the link idle, the busy window gone and the
    // expected number of documents in the tree.
    const auto importDone = [&](int expected) {
        return settle([&] {
            return quiet() && !window->scannerCommands().busyWindow() &&
                   window->treeView()->topLevelItemCount() == expected;
        });
    };

    // A whole import in Polish first.
    real::click(import);
    ASSERT_TRUE(settle([&] { return busyShown() != nullptr; }));
    EXPECT_TRUE(busyShown()->StatusText().startsWith(
        QString::fromUtf8("Odczyt zawartości pliku.")));
    ASSERT_TRUE(importDone(documents + 1));

    // The next one in English, the main window moved meanwhile.
    const ChosenLanguage english(*window, QStringLiteral(ZQD_BUILT_DATA "/English"));
    // Moves the window by 37 and 23 pixels, 60 in Manhattan length. A busy window centred on the
    // old place would miss by that much, far beyond the 4 allowed below for rounding.
    window->move(window->pos() + QPoint(37, 23));
    // The finished import left its document selected; importing again needs the scanner's entry.
    window->treeView()->setCurrentItem(entry("RAPORT"));
    // The first import ran at full speed; this one is slowed so that it is still running when its
    // window has been examined and the abort is clicked.
    scanner.SetLineRate(115200);
    real::click(import);
    ASSERT_TRUE(settle([&] { return busyShown() != nullptr; }));
    TFormZQD640Queries* busy = busyShown();
    EXPECT_TRUE(busy->LabelScrollBox->text().startsWith("Reading the file contents."))
        << busy->LabelScrollBox->text().toStdString();
    EXPECT_EQ(busy->Button->text(), "Abort");
    EXPECT_TRUE(busy->Button->isVisible() && busy->Button->isEnabled());
    const QPoint offset = busy->frameGeometry().center() - window->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    EXPECT_FALSE(window->centralWidget()->isEnabled());

    real::click(busy->Button);
    ASSERT_TRUE(settle([&] { return quiet() && !busyShown(); }));
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    // The count is still that of the first import: an aborted one leaves no partial document
    // behind.
    EXPECT_EQ(window->treeView()->topLevelItemCount(), documents + 1) << "nothing of the aborted one";
    scanner.SetLineRate(0);

    // And one more after the abort, whole.
    window->treeView()->setCurrentItem(entry("RAPORT"));
    real::click(import);
    ASSERT_TRUE(settle([&] { return busyShown() != nullptr; }));
    EXPECT_TRUE(busyShown()->StatusText().startsWith("Reading the file contents."));
    // Two whole imports out of three make two documents. This also shows that the abort left the
    // link and the window fit for another import.
    ASSERT_TRUE(importDone(documents + 2));
}

// An import that stopped, its part kept: the user is warned that the
// document is incomplete, its node says so while it is open, and printing
// or previewing it asks first. The document holds nothing of the mark.
TEST_F(UserPaths, AKeptPartOfAFileIsToldIncompleteAndAsksBeforeItIsPrinted) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    const struct {
        const char* how;
        std::function<void()> stop;
    } stops[] = {
        {"the scanner stops answering",
         [this] {
             // Sets the trap and returns: the next unanswered 0x03 runs into the short timeout
             // later, while the steps are being waited for. The other way of stopping acts within
             // its call.
             window->link().SetReadTimeout(100);
             scanner.AddFault({sim::FaultKind::NoReply, 0x03, 1});
         }},
        {"the bridge is pulled out",
         [this] {
             window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
         }},
    };
    for (const auto& s : stops) {
        SCOPED_TRACE(s.how);
        if (!window->scannerCommands().portOpen())
            connectAndSelect("RAPORT");
        // Needed in both rounds: the document kept in the round before became the current item and
        // would otherwise still be selected.
        window->treeView()->setCurrentItem(entry("RAPORT"));
        scanner.SetLineRate(115200);
        const int documents = window->treeView()->topLevelItemCount();
        real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
        // Makes sure that some data has come, since without it there would be nothing to offer for
        // keeping.
        ASSERT_TRUE(settle([this] { return window->link().FileBytes() >= 500; }));
        {
            real::ModalSteps steps;
            // Enter keeps what came: keeping loses nothing, so Yes stays
            // the answer Enter gives.
            steps.pressEnter().answer(QMessageBox::Ok);
            s.stop();
            EXPECT_TRUE(steps.finish());
            ASSERT_EQ(steps.boxes().size(), 2);
            EXPECT_TRUE(
                steps.boxes().at(0).text.endsWith(window->messages().MsgShown("ZQD_SAVEDATA")));
            EXPECT_EQ(steps.boxes().at(1).text, window->messages().MsgShown("IMPORT_INCOMPLETE"));
        }
        ASSERT_TRUE(settle(
            [&] { return quiet() && window->treeView()->topLevelItemCount() == documents + 1; }));
        scanner.SetLineRate(0);
        TreeNode* kept = asNode(window->treeView()->currentItem());
        ASSERT_NE(kept, nullptr);
        // The node's own text stays the plain file name. The mark appears in what the view is
        // given for display, so code that takes a name from text() does not pick it up.
        EXPECT_EQ(kept->text(), "RAPORT.zqd");
        const QModelIndex shown = window->treeView()->currentIndex();
        EXPECT_EQ(shown.data().toString(), QString::fromUtf8("RAPORT.zqd (niekompletny)"));
        EXPECT_EQ(shown.data(Qt::AccessibleTextRole).toString(), shown.data().toString());
        EXPECT_EQ(shown.data(Qt::ToolTipRole).toString(),
                  window->messages().MsgShown("IMPORT_INCOMPLETE"));
        // The mark must not get into the lines of the document, or it would be saved with them.
        for (int i = 0; i < kept->document()->count(); ++i)
            EXPECT_FALSE(kept->document()->at(i).contains("niekompletny")) << i;

        // Enter on the question prints nothing; Yes goes on to the preview.
        real::ModalSteps steps;
        // Queued for two clicks: Enter refuses the first question, Yes accepts the second and the
        // preview opens. Refusing once does not stop the question from being asked again.
        steps.pressEnter()
            .answer(QMessageBox::Yes)
            .then([](QWidget* preview) { preview->close(); }, "TFormPreview");
        real::click(real::part<QToolButton>(*window, "ToolButtonPodglad"));
        real::click(real::part<QToolButton>(*window, "ToolButtonPodglad"));
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 2);
        EXPECT_EQ(steps.boxes().at(0).text, window->messages().MsgShown("PRINT_INCOMPLETE"));
    }
}

// The title bar's close box cannot be greyed out while the scanner is
// connected: the user is told why the program stays.
TEST_F(UserPaths, TheCloseBoxWhileConnectedSaysToDisconnectFirst) {
    connectAndSelect("RAPORTY");
    real::ModalSteps steps;
    // Ok is the one answer needed: this is a notice and not a question, and the connection stands
    // after it.
    steps.answer(QMessageBox::Ok);
    window->close();
    EXPECT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 1);
    EXPECT_EQ(steps.boxes().at(0).text, window->messages().MsgShown("CLOSE_CONNECTED"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->scannerCommands().portOpen());
}

// A port that cannot be opened: the technical text of the failing call,
// then a plain line in the chosen language on what to do.
TEST_F(UserPaths, APortThatCannotBeOpenedSaysWhyInPlainWords) {
    // The windows below start in English.
    struct English {
        // The language has to be written before the windows are made, since they take it when they
        // start. The destructor undoes it and unloads the language, also when an ASSERT leaves the
        // test early, so that later tests do not start in English.
        English() { WriteLanguageDirectory(QStringLiteral(ZQD_BUILT_DATA "/English")); }
        ~English() {
            WriteLanguageDirectory(QString());
            L->Unload();
        }
    } english;
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    // A name in a directory that exists, but with no such file made in it: opening it fails
    // because the device is missing.
    const QString gone = devices.filePath("ttyGONE");
    // Another program holds the scanner's line.
    const int holder = ::open(QFile::encodeName(scanner.SlavePath()).constData(),
                              O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An flock lock belongs to the open file description, so this one stands in the way of the
    // port's own open even though both are in the same process. LOCK_NB makes the call fail at
    // once instead of waiting if someone else has the line.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    struct Release {
        int fd;
        // Closing the descriptor also gives up the lock, on every way out of the test.
        ~Release() { ::close(fd); }
    } release{holder};

    const struct {
        QString port;
        const char* hint;
    } cases[] = {
        {gone, "PORT_GONE"},
        {scanner.SlavePath(), "PORT_BUSY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        // The old window is destroyed first, so that two main windows are not up at the same time.
        window.reset();
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640", "COMPORT=" + c.port});
        window->show();
        // Picks the port from the menu by the path in the item's text, as a user would, before
        // connecting.
        for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions())
            if (a->text().contains(c.port))
                a->trigger();
        real::ModalSteps steps;
        steps.answer(QMessageBox::Ok);
        real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        const QString text = steps.boxes().at(0).text;
        EXPECT_EQ(steps.boxes().at(0).title, "ComPort " + c.port);
        EXPECT_TRUE(text.contains("/TComPort::CreateHandle(\"" + c.port + "\")/"))
            << "the technical text stays: " << text.toStdString();
        // The order is fixed: the technical text first, an empty line, then the hint at the very
        // end.
        EXPECT_TRUE(text.endsWith("\r\n\r\n" + window->messages().MsgShown(c.hint)))
            << text.toStdString();
        // Comparing with MsgShown alone would also pass if both were in the wrong language, so the
        // beginning of the English text is checked as well.
        EXPECT_TRUE(window->messages().MsgShown(c.hint).startsWith(
            c.hint == QLatin1String("PORT_GONE") ? "The device is not there"
                                                 : "Another program holds"))
            << "in the chosen language";
        EXPECT_FALSE(window->scannerCommands().portOpen());
        EXPECT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonPolacz")));
    }
}

// The manual MIL checks asked after an import: the editor comes up alone
// (the import's busy window has gone), and every drop-down covers its whole
// value cell, the first one shown with the window too.
TEST_F(UserPaths, TheManualChecksEditorComesUpAloneWithItsDropDownsOverTheirCells) {
    // With manual2 and manual3 set to 2, the import asks for two manual checks, which are the two
    // rows with a pick list counted below.
    records::InspectionRecord record;
    record.manual2 = 2;
    record.manual3 = 2;
    scanner.AddFile(sim::Ident(0), "SKP2", 8, records::BuildInspectionRecord(record));
    connectAndSelect("SKP2");
    int pickRows = 0;
    real::ModalSteps steps;
    steps.then(
        [&](QWidget* shown) {
            auto* editor = qobject_cast<TFormZQD640Modify*>(shown);
            ASSERT_NE(editor, nullptr);
            // Either is accepted: the busy window may already be freed or merely hidden, as long
            // as it is not under the editor.
            EXPECT_TRUE(!window->scannerCommands().busyWindow() ||
                        !window->scannerCommands().busyWindow()->isVisible())
                << "no busy window under the editor";
            QTableWidget* grid = editor->StringGrid;
            const auto& rows = editor->rows().page(editor->shownPage()).rows;
            // As the window came up, then for each row the user clicks.
            for (int row = -1; row < grid->rowCount(); ++row) {
                // The round with row -1 clicks nothing and examines the drop-down that came up
                // with the window. Later rounds skip rows without a pick list, which have no
                // drop-down.
                if (row >= 0) {
                    if (rows[row].pickList.isEmpty())
                        continue;
                    real::click(grid->viewport(), Qt::LeftButton,
                                grid->visualItemRect(grid->item(row, 1)).center());
                    ++pickRows;
                }
                SCOPED_TRACE(grid->currentRow());
                ASSERT_TRUE(editor->combo()->isVisible());
                const QRect cell = grid->visualItemRect(grid->currentItem());
                const QRect combo = editor->combo()->geometry();
                // The cell's rectangle is in the viewport's coordinates and the drop-down's
                // geometry in the editor's, so the corner is mapped before the two are compared.
                EXPECT_EQ(combo.topLeft(), grid->viewport()->mapTo(editor, cell.topLeft()));
                EXPECT_EQ(combo.width(), cell.width())
                    << "a drop-down as wide as its cell shows its whole text";
            }
            // Leaves the editor by its cancel button, so its loop ends and the import can finish.
            real::click(editor->ToolButtonAnuluj);
        },
        "TFormZQD640Modify");
    real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
    EXPECT_TRUE(steps.finish());
    // Guards the loop above: with no pick list found it would check the opening state and pass.
    EXPECT_EQ(pickRows, 2);
    ASSERT_TRUE(settle([this] { return quiet(); }));
}

// A question while the busy window is up (a reply that never came in the
// middle of an import): the busy window's text stays readable beside the
// question, and its "Przerwij", which can do nothing while the question is
// up, is greyed out.
TEST_F(UserPaths, AQuestionOverTheBusyWindowLeavesItsTextReadableAndItsAbortGreyed) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    connectAndSelect("RAPORT");
    scanner.SetLineRate(115200);
    window->link().SetReadTimeout(100);
    real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
    ASSERT_TRUE(settle([this] { return window->link().FileBytes() >= 500; }));
    // Set after the first 500 bytes, so the lost reply falls in the middle of the import and there
    // is data to ask about.
    scanner.AddFault({sim::FaultKind::NoReply, 0x03, 1});
    int seen = 0;
    // Used for both boxes in turn. It has to end with the click on No, since nothing else closes
    // the box.
    const auto besideTheBusyWindow = [&](QWidget* box) {
        ++seen;
        TFormZQD640Queries* busy = window->scannerCommands().busyWindow();
        ASSERT_NE(busy, nullptr);
        ASSERT_TRUE(busy->isVisible());
        EXPECT_TRUE(busy->Button->isVisible());
        EXPECT_FALSE(busy->Button->isEnabled()) << "Przerwij can do nothing now";
        // Taken in screen coordinates, like the box's frame geometry; the two windows have no
        // other common system to compare in.
        const QRect text(busy->ScrollBox->mapToGlobal(QPoint(0, 0)), busy->ScrollBox->size());
        EXPECT_FALSE(box->frameGeometry().intersects(text))
            << "the busy window's text stays readable";
        real::click(static_cast<QMessageBox*>(box)->button(QMessageBox::No));
    };
    real::ModalSteps steps;
    // Not kept, and the connection not ended.
    steps.then(besideTheBusyWindow, "QMessageBox").then(besideTheBusyWindow, "QMessageBox");
    EXPECT_TRUE(steps.finish());
    EXPECT_EQ(seen, 2);
    ASSERT_EQ(steps.boxes().size(), 2);
    // The order of the questions matters: first whether to keep the data, then whether to end the
    // connection. Both are answered No, so the port has to be open at the end.
    EXPECT_TRUE(steps.boxes().at(0).text.endsWith(window->messages().MsgShown("ZQD_SAVEDATA")));
    EXPECT_TRUE(steps.boxes().at(1).text.endsWith(window->messages().MsgShown("CONNECT_INFO1")));
    // Once the second question has gone, the busy window has to go too, without the import being
    // resumed.
    ASSERT_TRUE(settle([this] { return quiet() && !window->scannerCommands().busyWindow(); }));
    EXPECT_TRUE(window->scannerCommands().portOpen());
    scanner.SetLineRate(0);
}
