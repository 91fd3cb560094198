// The scanner's memory commands through the main window, against the
// simulated scanner: what the user is asked, the frames on the wire, and
// the tree and status bar after the scanner's answer.
#include "ScannerWindowTest.h"
#include "support/QtPrinters.h"

#include "app/Tformzqd640.h"
#include "core/StatusTextPanel.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/DeviceTree.h"
#include "link/MemoryCommands.h"
#include "link/ScannerLink.h"
#include "link/Tformfilename.h"
#include "link/Tformfolders.h"
#include "link/Zqd640protocol.h"
#include "platform/CodePage.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/Simulator.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The scanner's contents:
//   POMIARY (01000000)      SKP1 (01010000, record 8), SKP2 (02010000, record 3)
//   RAPORTY (02000000)
//   LUZNY   (03000000, record 9)
class MemoryWindow : public ScannerWindowTest {
protected:
    void SetUp() override {
        ScannerWindowTest::SetUp();
        // The order of adding decides the IDENTs the tests rely on: POMIARY, RAPORTY and LUZNY
        // become 01000000, 02000000 and 03000000, and the files in POMIARY 01010000 and 02010000.
        // A new entry put between them would shift the numbers in the expected frames.
        const QByteArray pomiary = scanner.AddDirectory(sim::Ident(0), "POMIARY");
        scanner.AddDirectory(sim::Ident(0), "RAPORTY");
        scanner.AddFile(pomiary, "SKP1", 8, "pomiar 1");
        scanner.AddFile(pomiary, "SKP2", 3, "pomiar 2");
        scanner.AddFile(sim::Ident(0), "LUZNY", 9, "raport");
        // The scanner reports free memory and the window shows used memory, so 37 here is 63% in
        // the status bar.
        scanner.SetFreePercent(37);
        scanner.SetTidyRecommended(true);
    }
    void connectScanner() {
        ScannerWindowTest::connectScanner();
        // The frames of the connection itself are dropped, so in the tests the first received
        // frame is the command's own.
        scanner.ClearReceived();
    }
    // A memory command reached through its menu item whatever the item's
    // state, as its shortcut or an item enabled a moment too long would
    // reach it: the command's own checks are what must hold then.
    void runCommand(const char* name) {
        QAction* item = real::part<QAction>(*window, name);
        // A failed ASSERT leaves only this helper, not the test that called it. The same holds for
        // select().
        ASSERT_NE(item, nullptr);
        // A disabled QAction ignores trigger(), so without this line the command's own checks
        // would not be put to the test.
        item->setEnabled(true);
        item->trigger();
    }
    // A node of the scanner's branch by its path of names; "" is the root.
    TreeNode* node(const QString& path) const {
        TreeNode* n = window->deviceRoot();
        // The root has to be returned here: splitting an empty path gives one empty name, which
        // the loop would look for among the children and not find.
        if (path.isEmpty())
            return n;
        for (const QString& name : path.split('/')) {
            TreeNode* next = nullptr;
            // The test of n lets the walk go on after a step that was not found: the rest of the
            // path then yields null too. For "POMIARY/SKP1" the first round finds POMIARY among
            // the root's children and the second SKP1 below it. Among equal names the first one
            // wins.
            for (int i = 0; n && i < n->childCount() && !next; ++i)
                if (n->childNode(i)->text() == name)
                    next = n->childNode(i);
            n = next;
        }
        return n;
    }
    void select(const QString& path) {
        TreeNode* n = node(path);
        ASSERT_NE(n, nullptr) << path.toStdString();
        window->treeView()->setCurrentItem(n);
        // The commands work on the window's selected node and not on the tree widget's current
        // item, so the helper makes sure that the one has followed the other.
        ASSERT_EQ(itemOf(*window, window->selectedNode()), n);
    }
    QStringList childNames(const QString& path) const {
        return memory::ChildNames(sessionNodeOf(node(path)));
    }
    QString usedMemoryText(int percent) const {
        return window->messages().Msg("USEDMEM") + ": " + QString::number(percent) + "%";
    }
    // Works the next name dialog: checks what it shows, tries a name that
    // must be refused, then gives the name (or cancels with an empty one).
    int nameDialogs = 0;
    // This only installs the handler, which runs later, when the command opens its dialog. The
    // caller must therefore call it before the command, and should check nameDialogs afterwards,
    // because none of the expectations inside run if no dialog opens.
    void answerName(const QString& caption, const QString& label, const QString& shown,
                    const QString& refused, const QString& name) {
        // Everything is captured by value, since the handler runs after this function has returned
        // and references to its parameters would dangle by then.
        testenv::setDialogHandler([=, this](QDialog& d) {
            ++nameDialogs;
            auto* dialog = qobject_cast<TFormFileName*>(&d);
            // EXPECT is used with a return of its own because ASSERT returns without a value,
            // which a handler that must give a dialog result cannot do.
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(QDialog::Rejected);
            EXPECT_EQ(FormFileName, dialog);
            EXPECT_EQ(dialog->parentWidget(), window.get());
            EXPECT_EQ(dialog->windowTitle(), caption);
            EXPECT_EQ(dialog->LabelFileName->text(), label);
            EXPECT_EQ(dialog->EditFileName->text(), shown);
            // In a rename the field shows the old name, which is itself on the list of names
            // taken; for a new directory the field is empty. Either way OK must start disabled.
            EXPECT_FALSE(dialog->ButtonOK->isEnabled()) << "nothing new typed yet";
            dialog->EditFileName->setText(refused);
            EXPECT_FALSE(dialog->ButtonOK->isEnabled()) << refused.toStdString();
            if (name.isEmpty())
                return int(QDialog::Rejected);
            // The name is left in the field because the command reads it from there once the
            // result is Accepted.
            dialog->EditFileName->setText(name);
            EXPECT_TRUE(dialog->ButtonOK->isEnabled()) << name.toStdString();
            return int(QDialog::Accepted);
        });
    }
};

} // namespace

TEST_F(MemoryWindow, TheConnectionShowsTheMemoryUse) {
    connectScanner();
    EXPECT_EQ(window->StatusText(), QString::fromUtf8("Zużycie pamięci: 63%"));
    const MeasurementDocument* root = window->deviceRoot()->document();
    // The two memory lines stand in front of the identification lines, in this fixed order. Other
    // tests count on the positions 0 and 1.
    EXPECT_EQ(root->at(0), "OPTYMIZEMEM=1");
    EXPECT_EQ(root->at(1), "USEDMEM=63");
    EXPECT_EQ(root->value("D_NAME"), "ZQD640") << "the identification stays";
}

TEST_F(MemoryWindow, DeleteConfirmedGoesOutAndTheTreeIsReadAgain) {
    connectScanner();
    select("RAPORTY");
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItem0x01")->isEnabled());
    // The scanner's values are changed after the connection has shown 63% and a recommendation to
    // tidy. Only a fresh reply can then produce the 50 and the 0 checked below.
    scanner.SetFreePercent(50);
    scanner.SetTidyRecommended(false);
    // The answer has to be ready before the trigger, because the box is asked and answered inside
    // that call.
    ScriptedBoxes::instance().answerYes();
    real::part<QAction>(*window, "MenuItem0x01")->trigger();

    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& box = ScriptedBoxes::instance().last();
    EXPECT_EQ(box.owner, window.get());
    EXPECT_EQ(box.caption, QString::fromUtf8("Ostrzeżenie"));
    EXPECT_EQ(box.text, QString::fromUtf8("Kasowanie pliku jest operacją nieodwracalną !\r\n\r\n"
                                          "Czy kontynuować proces ?"));
    EXPECT_EQ(box.icon, msgbox::Icon::Warning);
    EXPECT_EQ(box.buttons, msgbox::Buttons::YesNo);

    ASSERT_TRUE(settle([this] { return quiet(); }));
    const QList<QByteArray> sent = scanner.Received();
    // At least three, as reading the remaining entries sends further frames. The check also guards
    // the indexing below.
    ASSERT_GE(sent.size(), 3);
    // The first byte is the length of the whole frame, 8 here, and the last makes the sum of all
    // bytes a multiple of 256: 08+11+01+02 is 1C in hex, and 100-1C gives E4. Between them stand
    // the command's number, the same as in the menu item's name, and the IDENT of RAPORTY.
    EXPECT_EQ(sent.at(0), frameBytes("08110102000000E4"));
    EXPECT_EQ(sent.at(1), frameBytes(BuildStatRequest(ZqdCode::STAT_SUB)))
        << "the memory use, then";
    EXPECT_EQ(sent.at(2), frameBytes(BuildTreeCountRequest("00000000")))
        << "the tree from the root";
    EXPECT_FALSE(scanner.HasEntry(sim::Ident(2)));

    EXPECT_EQ(childNames(""), (QStringList{"POMIARY", "LUZNY"}));
    EXPECT_EQ(childNames("POMIARY"), (QStringList{"SKP1", "SKP2"}));
    EXPECT_EQ(node("POMIARY/SKP2")->document()->value("IDENT"), "02010000")
        << "the entries are identified again";
    // The selected entry no longer exists, so the selection has to fall back to the root, which
    // outlives the reading of the branch.
    EXPECT_EQ(window->treeView()->currentItem(), window->deviceRoot());
    EXPECT_EQ(window->StatusText(), usedMemoryText(50));
    const MeasurementDocument* root = window->deviceRoot()->document();
    EXPECT_EQ(root->value("USEDMEM"), "50");
    EXPECT_EQ(root->value("OPTYMIZEMEM"), "0");
    EXPECT_EQ(root->indexOfKey("USEDMEM"), 1) << "replaced where it stood";
    EXPECT_EQ(ScriptedBoxes::instance().count(), 1) << "success is not reported in a box";
}

TEST_F(MemoryWindow, EraseEmptiesTheBranchAndReadsItAgain) {
    connectScanner();
    // A file is selected although erasing concerns the whole memory. Its node disappears with the
    // branch, so this also tests that the window does not hold on to it.
    select("POMIARY/SKP1");
    scanner.SetFreePercent(100);
    ScriptedBoxes::instance().answerYes();
    real::part<QAction>(*window, "MenuItem0x02")->trigger();
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              QString::fromUtf8("Kasowanie pamięci jest operacją nieodwracalną !\r\n\r\n"
                                "Czy kontynuować proces ?"));
    ASSERT_TRUE(settle([this] { return quiet(); }));
    // The whole list can be compared here, unlike after a deletion, because a root with no entries
    // leaves nothing more to ask for.
    EXPECT_EQ(
        scanner.Received(),
        (QList<QByteArray>{frameBytes("041102E9"), frameBytes(BuildStatRequest(ZqdCode::STAT_SUB)),
                           frameBytes(BuildTreeCountRequest("00000000"))}))
        << "exactly the memory use and an empty root's count follow";
    EXPECT_TRUE(scanner.Entries().isEmpty());
    EXPECT_EQ(window->deviceRoot()->childCount(), 0);
    EXPECT_EQ(window->treeView()->currentItem(), window->deviceRoot());
    EXPECT_EQ(itemOf(*window, window->selectedNode()), window->deviceRoot());
    EXPECT_EQ(window->StatusText(), usedMemoryText(0));
    EXPECT_TRUE(window->link().PortConnected());
}

TEST_F(MemoryWindow, RenameSendsTheNewNameAndTheScannerKeepsIt) {
    connectScanner();
    const struct {
        const char* path;
        const char* label;
        const char* refused; // a sibling's name, in another letter case
        const char* name;
        const char* frame; // "" where only the scanner's record is checked
        const char* renamed;
    } cases[] = {
        {"RAPORTY", "REQFUN04B", "pomiary", "NOWA", "0C1104020000004E4F5741A8", "NOWA"},
        {"POMIARY/SKP1", "REQFUN04C", "skp2", "Żółw", "", "POMIARY/Żółw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TreeNode* entry = node(QString::fromUtf8(c.path));
        ASSERT_NE(entry, nullptr);
        // The IDENT is taken before the command runs. The tree is read again afterwards, so the
        // node cannot be relied on then, while the scanner's record is still found under the same
        // number.
        const QByteArray ident = frameBytes(entry->document()->value("IDENT"));
        // Each round looks its entry up and selects it anew, because the round before has had the
        // tree rebuilt.
        select(QString::fromUtf8(c.path));
        answerName(entry->text(), window->messages().Msg(c.label), entry->text(), c.refused,
                   QString::fromUtf8(c.name));
        scanner.ClearReceived();
        real::part<QAction>(*window, "MenuItem0x04")->trigger();
        ASSERT_TRUE(settle([this] { return quiet(); }));
        EXPECT_EQ(FormFileName, nullptr) << "the dialog has gone";
        ASSERT_FALSE(scanner.Received().isEmpty());
        // The frame is spelled out only for the plain name. 0C is its length of 12 bytes, 04 the
        // command, then come the IDENT and "NOWA" as 4E 4F 57 41. The bytes before the last add up
        // to 158 in hex, so the last is A8 to reach 200.
        if (*c.frame) {
            EXPECT_EQ(scanner.Received().at(0), frameBytes(c.frame));
        }
        EXPECT_EQ(scanner.EntryOf(ident).name, codepage::encode(QString::fromUtf8(c.name)))
            << "the scanner's code page on the wire";
        EXPECT_NE(node(QString::fromUtf8(c.renamed)), nullptr) << "the tree was read again";
    }
    // Without this count the test could pass over a dialog that did not open, along with all the
    // checks made inside it.
    EXPECT_EQ(nameDialogs, 2);
}

TEST_F(MemoryWindow, ANameTypedAsSoonAsTheRenameDialogOpensReplacesTheOldOne) {
    connectScanner();
    TreeNode* entry = node("RAPORTY");
    ASSERT_NE(entry, nullptr);
    const QByteArray ident = frameBytes(entry->document()->value("IDENT"));
    select("RAPORTY");
    QString typed;
    testenv::setDialogHandler([&](QDialog& d) {
        auto* dialog = qobject_cast<TFormFileName*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        // The dialog is really shown here, which answerName does not do, because focus and the
        // selection of the old text matter only to real typing. If the old name were not selected,
        // the keys would be added to it instead of replacing it.
        dialog->show();
        EXPECT_EQ(dialog->focusWidget(), dialog->EditFileName);
        QTest::keyClicks(dialog->EditFileName, "ARCHIWUM");
        typed = dialog->EditFileName->text();
        const bool offered = dialog->ButtonOK->isEnabled();
        // The handler stands in for the modal run, so it closes the dialog itself and turns the
        // state of OK, read just before, into the result.
        dialog->hide();
        return int(offered ? QDialog::Accepted : QDialog::Rejected);
    });
    real::part<QAction>(*window, "MenuItem0x04")->trigger();
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_EQ(typed, "ARCHIWUM") << "not added to the old name";
    EXPECT_EQ(scanner.EntryOf(ident).name, QByteArray("ARCHIWUM"));
    EXPECT_NE(node("ARCHIWUM"), nullptr);
}

// The four rows cover the root, a directory, a file inside a directory and a file in the root. For
// a file the new directory goes beside it, so SKP2 leads to POMIARY and LUZNY to the root. The
// refused name comes from that same directory, which shows that the list of names follows the
// target too.
TEST_F(MemoryWindow, MakeDirectoryGoesWhereTheSelectionSays) {
    connectScanner();
    const struct {
        const char* selected;
        const char* target; // the directory's IDENT
        const char* targetPath;
        const char* refused; // a name the directory already holds
        const char* name;
    } cases[] = {
        {"", "00000000", "", "Raporty", "NOWY1"},
        {"POMIARY", "01000000", "POMIARY", "skp1", "NOWY2"},
        {"POMIARY/SKP2", "01000000", "POMIARY", "SKP1 ", "NOWY3"},
        {"LUZNY", "00000000", "", "pomiary", "NOWY4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        select(c.selected);
        answerName(window->messages().Msg("REQFUN05A"), window->messages().Msg("REQFUN05B"), "",
                   c.refused, c.name);
        scanner.ClearReceived();
        real::part<QAction>(*window, "MenuItem0x05")->trigger();
        ASSERT_TRUE(settle([this] { return quiet(); }));
        ASSERT_FALSE(scanner.Received().isEmpty());
        EXPECT_EQ(scanner.Received().at(0), frameBytes(BuildFunMakeDir(c.target, c.name)));
        // In the root the path is the bare name. A leading slash would give node() an empty first
        // name to look for, and it would find nothing.
        const QString made = QString::fromLatin1(c.targetPath).isEmpty()
                                 ? QString::fromLatin1(c.name)
                                 : QString::fromLatin1(c.targetPath) + "/" + c.name;
        TreeNode* directory = node(made);
        ASSERT_NE(directory, nullptr) << made.toStdString();
        // A TYPE of 0 marks a directory, so the scanner has not stored the new entry as a file.
        EXPECT_EQ(directory->document()->value("TYPE"), "0");
    }
    EXPECT_EQ(nameDialogs, 4);
}

TEST_F(MemoryWindow, ARefusedFunctionIsReportedAndChangesNothing) {
    connectScanner();
    // An entry the scanner no longer has: it refuses to delete it.
    window->scannerCommands().deviceTree().AddDeviceNode(&window->deviceRoot()->sessionNode(),
                                                         "05000000", 8, "DUCH", 1);
    const QStringList before = childNames("");
    select("DUCH");
    ScriptedBoxes::instance().answerYes();
    real::part<QAction>(*window, "MenuItem0x01")->trigger();
    ASSERT_TRUE(settle([this] { return quiet(); }));

    EXPECT_EQ(scanner.Received(), QList<QByteArray>{frameBytes(BuildFunDelete("05000000"))})
        << "the tree is not read again";
    // The first box is the question before deleting, the second the report of the failure. The
    // report has no icon and only an OK button.
    ASSERT_EQ(ScriptedBoxes::instance().count(), 2);
    const msgbox::Request& box = ScriptedBoxes::instance().last();
    EXPECT_EQ(box.owner, window.get());
    EXPECT_EQ(box.caption, "Informacja");
    EXPECT_EQ(box.text, QString::fromUtf8("Nie udało się wykonać funkcji sterującej"));
    EXPECT_EQ(box.icon, msgbox::Icon::None);
    EXPECT_EQ(box.buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(childNames(""), before);
    // After a refusal the branch is left as it was, so the selection stays on the entry and does
    // not move to the root as it does after a deletion.
    EXPECT_EQ(itemOf(*window, window->selectedNode()), node("DUCH"));
    EXPECT_EQ(window->StatusText(), usedMemoryText(63));
    EXPECT_TRUE(window->link().PortConnected());
}

TEST_F(MemoryWindow, NoOrCancelQueuesNothing) {
    connectScanner();
    const struct {
        const char* what;
        const char* selected;
        std::function<void()> run;
        // Only message boxes are counted per row. The two rows with a name dialog expect none, and
        // their dialogs are counted together in nameDialogs.
        int boxes;
    } cases[] = {
        {"the Delete key, answered No", "RAPORTY",
         [this] {
             ScriptedBoxes::instance().answerNo();
             EXPECT_EQ(window->TreeViewKeyDown(Qt::Key_Delete), TFormZQD640::TreeCommand::Delete);
         },
         1},
        {"erase, answered No", "",
         [this] {
             ScriptedBoxes::instance().answerNo();
             real::part<QAction>(*window, "MenuItem0x02")->trigger();
         },
         1},
        {"rename, cancelled", "LUZNY",
         [this] {
             answerName("LUZNY", window->messages().Msg("REQFUN04C"), "LUZNY", "luzny", "");
             real::part<QAction>(*window, "MenuItem0x04")->trigger();
         },
         0},
        {"the Insert key, cancelled", "POMIARY",
         [this] {
             answerName(window->messages().Msg("REQFUN05A"), window->messages().Msg("REQFUN05B"),
                        "", "SKP2", "");
             EXPECT_EQ(window->TreeViewKeyDown(Qt::Key_Insert),
                       TFormZQD640::TreeCommand::MakeDirectory);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.selected);
        // The reset comes before the command is run, because each row sets its own answer inside
        // run and the count has to start from zero.
        ScriptedBoxes::instance().reset();
        c.run();
        EXPECT_EQ(ScriptedBoxes::instance().count(), c.boxes);
        // The queue is checked at once, without waiting, as a request queued by mistake might
        // already be sent a moment later. A running exchange would give it away as well.
        EXPECT_TRUE(window->link().QueueEmpty());
        EXPECT_FALSE(window->link().ExchangeRunning());
    }
    EXPECT_EQ(nameDialogs, 2);
    // A frame sent by mistake gets a chance to arrive before the scanner's list is found empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner.Received().isEmpty());
    EXPECT_EQ(childNames(""), (QStringList{"POMIARY", "RAPORTY", "LUZNY"}));

    // What was already waiting goes out all the same.
    select("RAPORTY");
    window->link().QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    ScriptedBoxes::instance().answerNo();
    real::part<QAction>(*window, "MenuItem0x01")->trigger();
    ASSERT_TRUE(settle([this] { return quiet(); }));
    // Exactly this one frame: the answer No neither removed the waiting request nor added one of
    // its own.
    EXPECT_EQ(scanner.Received(),
              QList<QByteArray>{frameBytes(BuildStatRequest(ZqdCode::STAT_SUB))});
}

TEST_F(MemoryWindow, WithoutAConnectionTheCommandsRefuse) {
    // The tree's keys reach the commands in any state; an entry left in the
    // tree must not give a request that waits for the next scanner.
    window->scannerCommands().deviceTree().AddDeviceNode(&window->deviceRoot()->sessionNode(),
                                                         "02000000", 0, "RAPORTY", 0);
    // The two hidden items are shown first, so that a refusal comes from the missing connection
    // and not from their being hidden.
    for (QAction* hidden : {real::part<QAction>(*window, "MenuItem0x03"),
                            real::part<QAction>(*window, "MenuItem0x06")})
        hidden->setVisible(true);
    int dialogs = 0;
    // Any dialog would be accepted here, so a command that asked in spite of the missing
    // connection would be counted and could go on to queue its request.
    testenv::setDialogHandler([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Accepted);
    });
    const struct {
        const char* selected;
        std::function<void()> run;
    } cases[] = {
        {"RAPORTY", [this] { window->TreeViewKeyDown(Qt::Key_Delete); }},
        {"RAPORTY", [this] { window->TreeViewKeyDown(Qt::Key_Insert); }},
        {"", [this] { window->TreeViewKeyDown(Qt::Key_Insert); }},
        {"RAPORTY", [this] { runCommand("MenuItem0x04"); }},
        {"", [this] { runCommand("MenuItem0x02"); }},
        {"", [this] { runCommand("MenuItem0x03"); }},
        {"RAPORTY", [this] { runCommand("MenuItem0x06"); }},
    };
    for (const auto& c : cases) {
        select(c.selected);
        c.run();
    }
    EXPECT_FALSE(window->scannerCommands().MemoryCommandsAvailable());
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(window->link().QueueEmpty());
}

TEST_F(MemoryWindow, TheConnectionEndingWhileTheUserIsAskedQueuesNothing) {
    connectScanner();
    // The connection is ended from inside the handlers, between the question and its answer. A
    // check made only before asking would be out of date by the time the user says yes.
    const auto unplug = [this] {
        window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
        ASSERT_FALSE(window->scannerCommands().portOpen());
    };

    select("RAPORTY");
    testenv::setBoxHandler([&](const msgbox::Request&) {
        unplug();
        return msgbox::Result::Yes;
    });
    real::part<QAction>(*window, "MenuItem0x01")->trigger();
    // The handler above took the place of the scripted boxes, so they are put back before the test
    // goes on.
    ScriptedBoxes::instance().install();
    EXPECT_TRUE(window->link().QueueEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner.Received().isEmpty());
    EXPECT_TRUE(scanner.HasEntry(sim::Ident(2)));

    // The entry under the rename dialog goes with the branch.
    connectScanner();
    select("POMIARY/SKP1");
    testenv::setDialogHandler([&](QDialog& d) {
        unplug();
        // The name is a valid one and the dialog is accepted, so nothing but the lost connection
        // can stop the rename. The node being renamed no longer exists when the dialog returns.
        static_cast<TFormFileName&>(d).EditFileName->setText("NOWY");
        return int(QDialog::Accepted);
    });
    real::part<QAction>(*window, "MenuItem0x04")->trigger();
    EXPECT_TRUE(window->link().QueueEmpty());
    EXPECT_EQ(window->deviceRoot()->childCount(), 0);

    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner.Received().isEmpty());
    EXPECT_EQ(scanner.EntryOf(sim::Ident(1, 1)).name, "SKP1");
}

TEST_F(MemoryWindow, TheHiddenCommandsActOnlyWhenShown) {
    connectScanner();
    // A file is selected so that the move command has an entry to work on and cannot refuse for
    // want of one.
    select("POMIARY/SKP1");
    int dialogs = 0;
    testenv::setDialogHandler([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    runCommand("MenuItem0x03");
    runCommand("MenuItem0x06");
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_EQ(dialogs, 0);

    // Only the visibility changes between the two attempts, which shows that it was what held the
    // command back.
    real::part<QAction>(*window, "MenuItem0x03")->setVisible(true);
    ScriptedBoxes::instance().answerYes();
    runCommand("MenuItem0x03");
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              QString::fromUtf8("Porządkowanie pamięci jest operacją nieodwracalną !\r\n\r\n"
                                "Czy kontynuować proces ?"));
    ASSERT_TRUE(settle([this] { return quiet(); }));
    ASSERT_FALSE(scanner.Received().isEmpty());
    // The frame carries no IDENT, as the command concerns the whole memory: 04+11+03 is 18 in hex,
    // and E8 brings it to 100.
    EXPECT_EQ(scanner.Received().at(0), frameBytes("041103E8"));
    // The connection had stored a 1 here, because SetUp turned the recommendation on. The 0 can
    // only come from a memory reply read after the command.
    EXPECT_EQ(window->deviceRoot()->document()->value("OPTYMIZEMEM"), "0")
        << "the scanner has tidied its memory";
}

TEST_F(MemoryWindow, MoveOffersTheDirectoriesOnlyAndSendsTheChosenOne) {
    connectScanner();
    real::part<QAction>(*window, "MenuItem0x06")->setVisible(true);
    select("POMIARY/SKP1");
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItem0x06")->isEnabled());
    int dialogs = 0;
    // The handler fills in for the user and captures by reference, which works because the dialog
    // opens while this test's locals are alive.
    testenv::setDialogHandler([&](QDialog& d) {
        ++dialogs;
        auto* picker = qobject_cast<TFormFolders*>(&d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        EXPECT_EQ(FormFolders, picker);
        EXPECT_EQ(picker->windowTitle(), "SKP1");
        QTreeWidget* tree = picker->TreeView;
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        EXPECT_EQ(top->text(0), window->deviceRoot()->text());
        EXPECT_EQ(top->data(0, memory::kFolderRole).toUInt(), 0u);

        // Every node as "name=IDENT", depth first; all of them expanded.
        QStringList listed;
        QTreeWidgetItem* pomiary = nullptr;
        QTreeWidgetItem* raporty = nullptr;
        // The walk is a std::function because it calls itself. It starts at the root item, whose
        // own text and number are checked separately above, so the list holds only what lies below
        // it.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
            EXPECT_TRUE(n->childCount() == 0 || n->isExpanded()) << n->text(0).toStdString();
            for (int i = 0; i < n->childCount(); ++i) {
                QTreeWidgetItem* c = n->child(i);
                // The name and the number are compared together, so a folder listed under another
                // one's IDENT would show.
                listed << c->text(0) + "=" +
                              memory::IdentText(c->data(0, memory::kFolderRole).toUInt());
                (c->text(0) == "POMIARY" ? pomiary : raporty) = c;
                walk(c);
            }
        };
        walk(top);
        EXPECT_EQ(listed, (QStringList{"POMIARY=01000000", "RAPORTY=02000000"}))
            << "no file is listed";
        // If either folder is missing, the checks below would work with null items, so the dialog
        // is cancelled here.
        if (!pomiary || !raporty)
            return int(QDialog::Rejected);
        tree->setCurrentItem(pomiary);
        EXPECT_FALSE(picker->ButtonOK->isEnabled()) << "the file's own folder";
        tree->setCurrentItem(top);
        EXPECT_TRUE(picker->ButtonOK->isEnabled());
        // RAPORTY has to be chosen last: the command takes whichever item is current when the
        // dialog is accepted.
        tree->setCurrentItem(raporty);
        EXPECT_TRUE(picker->ButtonOK->isEnabled());
        return int(QDialog::Accepted);
    });
    real::part<QAction>(*window, "MenuItem0x06")->trigger();
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(FormFolders, nullptr);
    ASSERT_FALSE(scanner.Received().isEmpty());
    // After the command's number 06 come two IDENTs, first the file's, 01010000, then that of the
    // folder it goes to, 02000000. The bytes before the last add up to 27 in hex, so the last one
    // is D9.
    EXPECT_EQ(scanner.Received().at(0), frameBytes("0C11060101000002000000D9"));
    // The names come from the tree as read again after the move, so the file must have left one
    // folder and arrived in the other on the scanner itself.
    EXPECT_EQ(childNames("RAPORTY"), QStringList{"SKP1"});
    EXPECT_EQ(childNames("POMIARY"), QStringList{"SKP2"});
}
