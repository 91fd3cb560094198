/*
 * Drives a real TFormZQD640 window and checks how its left tree, list of open files, title and
 * menu commands stay in step. The data is a tree of SessionNode objects, each shown by a TreeNode
 * item, and itemOf turns a session node into its item. Tests add nodes through the fixture's
 * helpers, make an item current, then read back what the window derived from it. The current item
 * is the shared state behind the commands and the title, so the order of opening, selecting and
 * checking matters. One test runs against a simulated scanner; the others do without a port.
 */
#include "app/Tformzqd640.h"

#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"
#include "link/Tcomport.h"
#include "link/Zqd640protocol.h"
#include "support/EventWait.h"
#include "support/ProbeNode.h"
#include "support/RealWidgets.h"
#include "support/ScannerConnection.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/Simulator.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every test gets a window of its own, so the tree and the list of open files start afresh and
// nodes left by one test can't change the indices another expects.
class OpenDocuments : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<TFormZQD640>(QStringList{"zqd640"}); }

    // Builds a document from text lines and hands it over to the window as an open file. The path
    // decides the starting state: with one the node counts as saved, with an empty one it is an
    // unsaved import. The new item also becomes the current one, so a test that wants another item
    // must select it afterwards.
    TreeNode* open(const QString& path, const QString& caption,
                   std::initializer_list<const char*> lines = {"[DATA]", "TYPE=3"}) {
        auto doc = std::make_unique<MeasurementDocument>();
        for (const char* l : lines)
            doc->add(QString::fromUtf8(l));
        return itemOf(*window,
                      window->documentCommands().AddDocumentNode(path, caption, std::move(doc)));
    }

    // Adds a node as the scanner's directory listing would hold it, without entering it in the
    // list of open files through AddDocumentNode. A null type still gives the node a document,
    // only one with no TYPE value; for a node with no document at all, tests call makeNode without
    // one.
    TreeNode* addEntry(TreeNode* parent, const QString& text, const char* type) {
        auto doc = std::make_unique<MeasurementDocument>();
        if (type)
            doc->setValue("TYPE", type);
        // Going through QByteArray compares the characters; comparing the two pointers would only
        // compare addresses. Type "0" makes a directory, while any other type, or none, makes a
        // file.
        const bool directory = type && QByteArray(type) == "0";
        return addItem(*window, parent,
                       makeNode(directory ? SessionNode::Kind::Directory : SessionNode::Kind::File,
                                text, std::move(doc)));
    }

    // Held by pointer so that a test can drop the window and build another with different
    // arguments. The items returned by the helpers live in this window's tree and must not be used
    // once it is gone.
    std::unique_ptr<TFormZQD640> window;
};

} // namespace

// The only difference between the two calls is the path. With one, the node is saved, has image 3
// and puts its name in the title; with an empty one it is unsaved, has image 4 and the title shows
// just the program's name and an asterisk.
TEST_F(OpenDocuments, AnOpenedFileIsSavedAnImportIsNot) {
    TreeNode* saved = open("/home/d/BADANIE.zqd", "BADANIE.zqd");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->sessionNode().saved());
    EXPECT_TRUE(saved->sessionNode().saved());
    EXPECT_EQ(saved->imageIndex(), 3);
    EXPECT_EQ(saved->selectedIndex(), 3);
    EXPECT_EQ(window->treeView()->currentItem(), saved);
    EXPECT_EQ(itemOf(*window, window->selectedNode()), saved);
    EXPECT_EQ(itemOf(*window, window->shownNode()), saved);
    EXPECT_EQ(window->windowTitle(), "BADANIE.zqd - ZQD 640");

    TreeNode* imported = open("", "PLIK.zqd");
    EXPECT_FALSE(imported->sessionNode().saved());
    EXPECT_FALSE(imported->sessionNode().saved());
    EXPECT_EQ(imported->imageIndex(), 4);
    EXPECT_EQ(window->windowTitle(), "ZQD 640 *");

    // Opening the import made it current, so the saved file must be selected again before its
    // title can be checked. The image is read straight after setSaved, which must therefore change
    // it by itself; the title is read only after UpdateCaption.
    window->treeView()->setCurrentItem(saved);
    saved->sessionNode().setSaved(false);
    EXPECT_FALSE(saved->sessionNode().saved());
    EXPECT_EQ(saved->imageIndex(), 4);
    window->documentCommands().UpdateCaption();
    EXPECT_EQ(window->windowTitle(), "BADANIE.zqd - ZQD 640 *");

    // The device root has no saved state to show, so the asterisk goes although both open files
    // are unsaved by now. Selecting it must not disturb the list, which keeps the order of
    // opening.
    window->treeView()->setCurrentItem(window->deviceRoot());
    EXPECT_EQ(window->windowTitle(), "ZQD 640");
    EXPECT_EQ(window->documentCommands().openFiles().indexOf(&saved->sessionNode()), 0);
    EXPECT_EQ(window->documentCommands().openFiles().indexOf(&imported->sessionNode()), 1);
}

TEST_F(OpenDocuments, TheSameFileTwiceIsTwoIndependentDocuments) {
    TreeNode* first = open("/d/A.zqd", "A.zqd");
    TreeNode* second = open("/d/A.zqd", "A.zqd");
    ASSERT_NE(first, second);
    EXPECT_EQ(window->documentCommands().openFiles().count(), 2);
    // The close command works on the current item, and opening the second file left that one
    // current.
    window->treeView()->setCurrentItem(first);
    real::trigger(*window, "MenuItemZamknij");
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0) << "a saved document closes without a question";
    ASSERT_EQ(window->documentCommands().openFiles().count(), 1);
    // Both entries have the same path, so the path can't tell which of them was removed. Looking
    // up the second node, and reading its document, shows that the right one stayed.
    EXPECT_EQ(window->documentCommands().openFiles().path(0), "/d/A.zqd");
    EXPECT_EQ(window->documentCommands().openFiles().indexOf(&second->sessionNode()), 0);
    EXPECT_EQ(second->document()->value("TYPE"), "3");
}

TEST_F(OpenDocuments, ClosingAModifiedDocumentAsksFirst) {
    // The empty path makes the document unsaved, which is what brings up the question.
    TreeNode* doc = open("", "IMPORT.zqd");
    // The answer has to be set beforehand, because the question is asked and answered inside the
    // trigger call.
    ScriptedBoxes::instance().answerNo();
    real::trigger(*window, "MenuItemZamknij");
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              QString::fromUtf8("Plik wymaga zapisania na dysku\r\n"
                                "Czy na pewno go zamknąć bez zapisywania danych ?"));
    EXPECT_EQ(window->documentCommands().openFiles().count(), 1);
    EXPECT_EQ(window->treeView()->currentItem(), doc);

    ScriptedBoxes::instance().answerYes();
    real::trigger(*window, "MenuItemZamknij");
    EXPECT_EQ(window->documentCommands().openFiles().count(), 0);
    // The one top-level item left is the device root. The window's selected node must have moved
    // on to whatever item is current now, as the closed node no longer exists.
    EXPECT_EQ(window->treeView()->topLevelItemCount(), 1);
    EXPECT_EQ(itemOf(*window, window->selectedNode()), window->treeView()->currentItem());
}

TEST_F(OpenDocuments, DeletingASubtreeGoesChildrenFirstAndForgetsTheSelection) {
    TreeNode* root = window->deviceRoot();
    TreeNode* dir = addEntry(root, "KATALOG", "0");
    TreeNode* sub = addEntry(dir, "PODKATALOG", "0");
    addEntry(sub, "PLIK1", "3");
    addEntry(sub, "PLIK2", "6");
    TreeNode* file = addEntry(dir, "PLIK3", "8");
    // The selected file lies inside the subtree and is not the node being deleted, so forgetting
    // the selection has to work for descendants too.
    window->treeView()->setCurrentItem(file);
    ASSERT_EQ(itemOf(*window, window->selectedNode()), file);

    window->documentCommands().DeleteNodeRecursive(&dir->sessionNode());
    EXPECT_EQ(root->childCount(), 0);
    // Both pointers would otherwise still refer to a node that was freed with the directory.
    EXPECT_EQ(window->selectedNode(), nullptr);
    EXPECT_EQ(window->shownNode(), nullptr);
}

TEST_F(OpenDocuments, SavedStateCoversTheWholeSubtree) {
    TreeNode* saved = open("/d/A.zqd", "A.zqd");
    EXPECT_TRUE(window->documentCommands().IsNodeSaved(&saved->sessionNode()));
    // Nothing sets this child's saved flag, so it starts out unsaved, while the parent's own flag
    // stays true. Only a check that goes down the subtree can notice it.
    SessionNode* child = saved->sessionNode().append(
        makeNode(SessionNode::Kind::Document, "CHILD", std::make_unique<MeasurementDocument>()));
    EXPECT_FALSE(window->documentCommands().IsNodeSaved(&saved->sessionNode()))
        << "an unsaved child makes the parent unsaved";
    child->setSaved(true);
    EXPECT_TRUE(window->documentCommands().IsNodeSaved(&saved->sessionNode()));

    // The flag and the need to save are separate things: without a document saved() is false and
    // the image is the unsaved one, yet IsNodeSaved answers true because there is nothing to lose.
    TreeNode* noDocument = addItem(*window, nullptr, makeNode(SessionNode::Kind::Document, "BEZ"));
    EXPECT_FALSE(noDocument->sessionNode().saved());
    EXPECT_EQ(noDocument->imageIndex(), 4);
    EXPECT_TRUE(window->documentCommands().IsNodeSaved(&noDocument->sessionNode()))
        << "a node without a document needs no saving";
    // The node without a document is still in the tree here, and its false flag must not count as
    // unsaved work. Clearing the flag of the open file is what turns the answer.
    EXPECT_FALSE(window->documentCommands().HasUnsavedDocuments());
    saved->sessionNode().setSaved(false);
    EXPECT_TRUE(window->documentCommands().HasUnsavedDocuments());
}

// The left tree's delegate finds a row's node from the row's model index.
TEST_F(OpenDocuments, ARowsIndexLeadsToItsNode) {
    QTreeWidget* tree = window->treeView();
    QAbstractItemModel* model = tree->model();
    TreeNode* root = window->deviceRoot();
    TreeNode* first = addEntry(root, "A", "0");
    TreeNode* second = addEntry(root, "B", "0");
    TreeNode* inner = addEntry(second, "B1", "8");
    TreeNode* doc = open("/d/A.zqd", "A.zqd");
    // A plain QTreeWidgetItem in the same tree: fromIndex must tell it from a TreeNode and return
    // null, not cast whatever item it finds. It becomes row 1 under B, after B1.
    auto* plain = new QTreeWidgetItem(QStringList{"inny"}); // an item of no node
    second->addChild(plain);

    const QModelIndex rootIndex = model->index(0, 0);
    const QModelIndex secondIndex = model->index(1, 0, rootIndex);
    EXPECT_EQ(TreeNode::fromIndex(tree, rootIndex), root);
    EXPECT_EQ(TreeNode::fromIndex(tree, model->index(0, 0, rootIndex)), first);
    EXPECT_EQ(TreeNode::fromIndex(tree, secondIndex), second);
    EXPECT_EQ(TreeNode::fromIndex(tree, model->index(0, 0, secondIndex)), inner);
    EXPECT_EQ(TreeNode::fromIndex(tree, model->index(1, 0)), doc);
    EXPECT_EQ(TreeNode::fromIndex(tree, model->index(1, 0, secondIndex)), nullptr)
        << "an item that is no node";
    EXPECT_EQ(TreeNode::fromIndex(tree, QModelIndex()), nullptr);
    // Declared before the second tree, so it is destroyed after it: the tree deletes the item made
    // for this node while the node still exists. The item sits at row 0 of the top level, just as
    // the device root does in the window's tree, so the row numbers alone would lead to the wrong
    // node.
    SessionNode stranger(SessionNode::Kind::Document, "obcy");
    QTreeWidget other;
    other.addTopLevelItem(new TreeNode(stranger, nullptr));
    EXPECT_EQ(TreeNode::fromIndex(tree, other.model()->index(0, 0)), nullptr)
        << "a row of another tree";
}

TEST_F(OpenDocuments, SelectedNodesLookSelectedOnlyWhereACommandCanAct) {
    TreeNode* root = window->deviceRoot();
    TreeNode* dir = addEntry(root, "KATALOG", "0");
    TreeNode* doc = open("/d/A.zqd", "A.zqd");

    // Without a port only open documents are highlighted.
    EXPECT_FALSE(window->TreeNodeDrawnSelected(root));
    EXPECT_FALSE(window->TreeNodeDrawnSelected(dir));
    EXPECT_TRUE(window->TreeNodeDrawnSelected(doc));
}

TEST_F(OpenDocuments, CommandsFollowTheSelectedDocument) {
    // One document and the commands it should enable. The lines and the saved flag are the input;
    // the remaining flags are the expected states, with print also standing for the preview button
    // and chart for both the menu item and the tool button.
    struct Case {
        const char* name;
        // An initializer_list only refers to its elements. They live as long as the array of cases
        // because that array is initialised directly from braces; a Case built another way could
        // be left with a dangling list.
        std::initializer_list<const char*> lines;
        bool saved;
        bool print, report, reportSave, txt, chart, save;
    };
    // The type is matched as text: 9 enables the report and 09 does not. For a saved run, a sample
    // count of 0 turns the chart off, but a missing count leaves it on. An unsaved run offers
    // neither text export nor chart, and plain saving is enabled exactly in the unsaved cases.
    const Case cases[] = {
        {"inspection", {"[DATA]", "TYPE=3"}, true, true, false, false, false, false, false},
        {"station", {"[DATA]", "TYPE=8"}, false, true, false, false, false, false, true},
        {"report saved", {"[DATA]", "TYPE=9"}, true, true, true, true, false, false, false},
        {"report unsaved", {"[DATA]", "TYPE=9"}, false, true, true, false, false, false, true},
        {"report 09", {"[DATA]", "TYPE=09"}, true, false, false, false, false, false, false},
        {"run with samples",
         {"[DATA]", "TYPE=6", "06COUNT=2", "06TYPE1=2", "06TYPE2=1", "06DATACOUNT2=5"},
         true,
         false,
         false,
         false,
         true,
         true,
         false},
        {"run without samples",
         {"[DATA]", "TYPE=6", "06COUNT=1", "06TYPE1=1", "06DATACOUNT1=0"},
         true,
         false,
         false,
         false,
         true,
         false,
         false},
        {"run without count",
         {"[DATA]", "TYPE=6", "06COUNT=1", "06TYPE1=1"},
         true,
         false,
         false,
         false,
         true,
         true,
         false},
        {"unsaved run",
         {"[DATA]", "TYPE=6", "06COUNT=1", "06TYPE1=1"},
         false,
         false,
         false,
         false,
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening makes the node current, and that selection sets the commands checked below.
        // Whether a path is passed decides the saved state.
        TreeNode* node = open(c.saved ? "/d/X.zqd" : "", "X.zqd", c.lines);
        EXPECT_TRUE(real::part<QAction>(*window, "MenuItemZamknij")->isEnabled());
        EXPECT_TRUE(real::part<QAction>(*window, "MenuItemZapiszJako")->isEnabled());
        EXPECT_TRUE(real::part<QToolButton>(*window, "ToolButtonZapisz")->isEnabled());
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemZapisz")->isEnabled(), c.save);
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemDrukuj")->isEnabled(), c.print);
        EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonPodglad")->isEnabled(), c.print);
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemRaport")->isEnabled(), c.report);
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemRaportZapisz")->isEnabled(), c.reportSave);
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemZapiszJakoTXT")->isEnabled(), c.txt);
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemWykres")->isEnabled(), c.chart);
        EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonWykres")->isEnabled(), c.chart);
        // These two act on the scanner's entries, so they stay disabled for an open document of
        // whatever type the table holds.
        EXPECT_FALSE(real::part<QAction>(*window, "MenuItem0x01")->isEnabled());
        EXPECT_FALSE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
        // Removing the node before the next case leaves only the device root, so no case depends
        // on the one before.
        window->documentCommands().DeleteNodeRecursive(&node->sessionNode());
    }
    window->treeView()->setCurrentItem(window->deviceRoot());
    // The root may already be current after the last deletion, and Qt reports no change when the
    // current item is set again. The direct call makes sure the commands are worked out anew.
    window->TreeViewChange(nullptr);
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemZamknij")->isEnabled());
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonZapisz")->isEnabled());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemDrukuj")->isEnabled());
}

// These commands go by the entry's type and are enabled even with no port, unlike the scanner's
// own tool button. A directory can be deleted and renamed but not imported; type 6 can be
// imported, type 5 cannot.
TEST_F(OpenDocuments, ScannerEntriesEnableDeleteRenameAndImportByType) {
    TreeNode* root = window->deviceRoot();
    TreeNode* dir = addEntry(root, "KATALOG", "0");
    TreeNode* run = addEntry(dir, "PRZEBIEG", "6");
    TreeNode* other = addEntry(dir, "INNY", "5");

    window->treeView()->setCurrentItem(dir);
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItem0x01")->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItem0x04")->isEnabled());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItem0x06")->isEnabled())
        << "hidden items stay disabled";
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemZamknij")->isEnabled());

    window->treeView()->setCurrentItem(run);
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
    EXPECT_TRUE(real::part<QToolButton>(*window, "ToolButtonImportuj")->isEnabled());
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonZQD640")->isEnabled()) << "no port";

    window->treeView()->setCurrentItem(other);
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
}

TEST_F(OpenDocuments, DeletingANodeFreesEveryDocumentChildrenFirstLastChildFirst) {
    QStringList deleted;
    // Makes a node that records its name when it is deleted. The callback refers to the local
    // list, so every probe has to be gone before the test returns. The document is set so that
    // finding it null in the callback proves it was freed before its node.
    const auto made = [&](const char* name) {
        auto node = std::make_unique<ProbeNode>(QString::fromLatin1(name));
        node->setDocument(std::make_unique<MeasurementDocument>());
        node->onDelete = [&](ProbeNode& n) {
            deleted << n.name();
            EXPECT_EQ(n.document(), nullptr) << n.name().toStdString();
        };
        return node;
    };
    const auto probe = [&](SessionNode* parent, const char* name) {
        // append returns the base type; the cast holds because made creates nothing but ProbeNode
        // objects.
        return static_cast<ProbeNode*>(parent->append(made(name)));
    };
    TreeNode* other = open("/d/B.zqd", "B.zqd");
    auto opened = made("A.zqd");
    // Taken before the move below, after which the unique_ptr is empty. The check that follows
    // shows that the window adopted this very node, which the recorded deletions rely on.
    ProbeNode* top = opened.get();
    TreeNode* topItem =
        itemOf(*window, window->documentCommands().AddDocumentNode("/d/A.zqd", std::move(opened)));
    ASSERT_EQ(&topItem->sessionNode(), top);
    ProbeNode* first = probe(top, "1");
    ProbeNode* firstFirst = probe(first, "1.1");
    probe(firstFirst, "1.1.1");
    probe(firstFirst, "1.1.2");
    probe(first, "1.2");
    probe(top, "2");
    window->treeView()->setCurrentItem(topItem);
    ASSERT_EQ(itemOf(*window, window->selectedNode()), topItem);

    window->documentCommands().DeleteNodeRecursive(top);
    // Children go from last to first, each with its own subtree before itself. From A.zqd that is
    // 2, then into 1: first 1.2, then into 1.1 for 1.1.2 and 1.1.1, then 1.1, 1 and at last A.zqd.
    EXPECT_EQ(deleted, QStringList({"2", "1.2", "1.1.2", "1.1.1", "1.1", "1", "A.zqd"}));
    ASSERT_EQ(window->documentCommands().openFiles().count(), 1)
        << "only the deleted node's line goes";
    EXPECT_EQ(window->documentCommands().openFiles().path(0), "/d/B.zqd");
    EXPECT_EQ(window->documentCommands().openFiles().indexOf(&other->sessionNode()), 0);
    EXPECT_EQ(window->selectedNode(), nullptr);
}

// With a port, the scanner's nodes look selected where a command can act on
// them, and its memory menu waits for a device that is really open.
TEST_F(OpenDocuments, ThePortDecidesTheScannerMenuAndTheHighlight) {
    sim::Simulator scanner;
    ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
    // Without this, the assignment would build the new window while the old one still existed.
    window.reset();
    window = std::make_unique<TFormZQD640>(scannerArguments(scanner));
    TreeNode* root = window->deviceRoot();
    TreeNode* dir = addEntry(root, "KATALOG", "0");
    TreeNode* record = addEntry(dir, "BADANIE", "8");
    TreeNode* other = addEntry(dir, "INNY", "5");
    // Two kinds of missing data: this entry has a document with no TYPE, the next has no document
    // at all. Neither may be highlighted, even with a port.
    TreeNode* bare = addEntry(dir, "PUSTY", nullptr);
    TreeNode* noDocument = addItem(*window, dir, makeNode(SessionNode::Kind::File, "BEZ DANYCH"));
    TreeNode* doc = open("/d/A.zqd", "A.zqd");

    window->treeView()->setCurrentItem(root);
    EXPECT_FALSE(real::part<QMenu>(*window, "MenuItemZQD640")->menuAction()->isEnabled())
        << "no port yet";
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonZQD640")->isEnabled());

    // Kept as a named object for the rest of the test; a temporary would be destroyed at the end
    // of this statement.
    const ScannerConnection connection(*window, scanner);
    ASSERT_TRUE(window->link().PortConnected());
    // The root was already current when the connection was made, so selecting it again would
    // report no change. The call refreshes the commands for the new state of the port.
    window->TreeViewChange(nullptr);
    EXPECT_TRUE(real::part<QMenu>(*window, "MenuItemZQD640")->menuAction()->isEnabled());
    EXPECT_TRUE(real::part<QToolButton>(*window, "ToolButtonZQD640")->isEnabled());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItem0x01")->isEnabled())
        << "the root is neither deleted nor renamed";
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItem0x04")->isEnabled());

    window->treeView()->setCurrentItem(dir);
    EXPECT_TRUE(real::part<QMenu>(*window, "MenuItemZQD640")->menuAction()->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItem0x01")->isEnabled());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());

    window->treeView()->setCurrentItem(record);
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());

    window->treeView()->setCurrentItem(doc);
    EXPECT_FALSE(real::part<QMenu>(*window, "MenuItemZQD640")->menuAction()->isEnabled())
        << "an open document";
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonZQD640")->isEnabled());

    // With the port connected the root, the directory and the record are highlighted too, while
    // type 5 and the entries lacking a type or a document are not.
    const struct {
        QTreeWidgetItem* node;
        bool highlighted;
    } cases[] = {{root, true},  {dir, true}, {record, true},     {other, false},
                 {bare, false}, {doc, true}, {noDocument, false}};
    // The open document is current all through the loop, so the answers for the other items depend
    // on the item passed in and not on the current one.
    for (const auto& c : cases)
        EXPECT_EQ(window->TreeNodeDrawnSelected(c.node), c.highlighted)
            << c.node->text(0).toStdString();

    // The device goes away under the port: the port object stays until the
    // connection is ended, but the memory commands go at once. (An exchange
    // on the dead line would end the connection at once, so the port is told
    // directly, as it learns it.)
    scanner.HangUp();
    window->link().Port()->MarkClosed();
    // The two questions differ here: the port object still exists, but its device no longer
    // answers. The menu has to follow PortConnected, since portOpen alone would keep it enabled.
    ASSERT_TRUE(window->scannerCommands().portOpen());
    ASSERT_FALSE(window->link().PortConnected());
    window->treeView()->setCurrentItem(doc);
    // Coming from another item makes this a real change of selection, which works out the menu
    // again without a direct call to TreeViewChange.
    window->treeView()->setCurrentItem(root);
    EXPECT_FALSE(real::part<QMenu>(*window, "MenuItemZQD640")->menuAction()->isEnabled())
        << "the device has gone";
}
