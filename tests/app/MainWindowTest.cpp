/*
 * Drives a whole TFormZQD640 window per test and checks what a user would meet: menus, tool bar,
 * tree, data view, progress bar, message boxes and shutdown. The fixture builds the window before
 * each test and destroys it afterwards, and tests that need other arguments replace it. Window
 * parts are fetched by object name through real::part, documents enter through documentCommands(),
 * and questions are answered by ScriptedBoxes, whose answer is set before the action that asks.
 * The window also shows itself in globals, FormZQD640 and, in debug mode, Log, so the old window
 * has to be gone before the next is built. Connected states come from a simulated scanner held
 * open by a ScannerConnection for the length of a scope.
 */
#include "app/Tformzqd640.h"

#include "charts/Tformzqd640przebiegi.h"
#include "core/Rejestr.h"
#include "core/StatusTextPanel.h"
#include "core/Tlog.h"
#include "core/Zasoby.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/Comportlist.h"
#include "link/Comportmenu.h"
#include "link/ScannerLink.h"
#include "link/Tcomport.h"
#include "link/Tformlaczenie.h"
#include "link/Tusbportmonitor.h"
#include "platform/Loaddll.h"
#include "platform/TImageList.h"
#include "support/LoadDllsGuard.h"
#include "support/PaintCount.h"
#include "support/ProbeNode.h"
#include "support/RealWidgets.h"
#include "support/ScannerConnection.h"
#include "support/ScriptedBoxes.h"
#include "support/SessionItems.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Brings both sides of a comparison to one pixel format, because QImage equality takes the format
// into account and would otherwise tell equal pictures apart.
QImage pixels(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Holds one window for the length of a test. The helpers act on the current window, so nodes and
// actions obtained from it must not be used after a restart.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<TFormZQD640>(QStringList{"zqd640"}); }
    void TearDown() override { window.reset(); }
    // The window started anew with that command line.
    void restart(const QStringList& arguments) {
        // Without this the new window would be constructed while the old one still lived, since
        // the assignment below destroys the old object last. Two windows would then overlap on the
        // FormZQD640 and Log globals.
        window.reset();
        window = std::make_unique<TFormZQD640>(arguments);
    }

    // Opens a document as if read from a file (path) or imported (no path).
    TreeNode* addDocument(const QString& path, const QString& caption,
                          std::initializer_list<const char*> lines = {"[DATA]", "TYPE=3"}) {
        // The default lines make a TYPE=3 document, one without runs to chart. Ownership passes to
        // the window, so tests keep just the tree item. The added document becomes the current
        // item and the one shown in the data view, which several tests rely on.
        auto doc = std::make_unique<MeasurementDocument>();
        for (const char* l : lines)
            doc->add(QString::fromUtf8(l));
        return itemOf(*window,
                      window->documentCommands().AddDocumentNode(path, caption, std::move(doc)));
    }

    // Whether the data view underlines the descriptions: the option's menu
    // item is checked.
    bool underlining() const {
        // Reads the option from the menu item itself, so the tests see the same state as the user.
        return real::part<QAction>(*window, "MenuItemPodkreslajOpisy")->isChecked();
    }

    std::unique_ptr<TFormZQD640> window;
};

} // namespace

// Checks the state straight after construction, before the window is shown and with no port open.
// Later tests start from this state, so a failure here may explain failures elsewhere.
TEST_F(MainWindow, StartsWithItsDesignTheRootNodeAndAnEmptyView) {
    EXPECT_EQ(FormZQD640, window.get());
    EXPECT_EQ(window->windowTitle(), "ZQD 640");
    EXPECT_EQ(window->baseCaption(), "ZQD 640");
    EXPECT_EQ(window->imageList()->count(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(window->imageList()->pixmap(i).isNull()) << "image " << i;

    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&Plik", "&Opcje", "Pomo&c"}));
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->text(), QString::fromUtf8("Połą&cz"));
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemRaportZapisz")->shortcut(),
              QKeySequence("Ctrl+Alt+R"));
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItem0x03")->isVisible());
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItem0x06")->isVisible());

    // Separators are actions too and have to be left out of the count.
    int buttons = 0;
    for (QAction* a : real::part<QToolBar>(*window, "ToolBar")->actions()) {
        if (!a->isSeparator())
            ++buttons;
    }
    EXPECT_EQ(buttons, 11);
    EXPECT_TRUE(real::part<QAction>(*window, "ToolButton1")->isVisible());
    EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonPodglad")->text(),
              QString::fromUtf8("Podgląd"));
    EXPECT_EQ(real::part<QToolButton>(*window, "ToolButtonZapisz")->popupMode(),
              QToolButton::MenuButtonPopup);

    // Device commands wait for a connection.
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonImportuj")->isEnabled());
    EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonZQD640")->isEnabled());
    EXPECT_FALSE(real::part<QMenu>(*window, "MenuItemZQD640")->menuAction()->isEnabled());

    // The device root is the single top-level item at the start. It has a document already, though
    // an empty one, and image 7 is the disconnected scanner.
    ASSERT_EQ(window->treeView()->topLevelItemCount(), 1);
    TreeNode* root = window->deviceRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), "ZQD 640");
    EXPECT_EQ(root->sessionNode().kind(), SessionNode::Kind::ScannerRoot);
    EXPECT_FALSE(root->sessionNode().connected());
    EXPECT_EQ(root->imageIndex(), 7);
    ASSERT_NE(root->document(), nullptr);
    EXPECT_EQ(root->document()->count(), 0);
    EXPECT_EQ(window->treeView()->currentItem(), root);
    // selectedNode() gives the session's node and not a tree item, so itemOf maps it back before
    // the comparison.
    EXPECT_EQ(itemOf(*window, window->selectedNode()), root);
    EXPECT_EQ(window->treeViewData()->topLevelItemCount(), 0);
    // The window has not been shown, so isVisible() would be false for the bar in either case.
    // isVisibleTo() asks whether the bar would appear if the window did.
    EXPECT_FALSE(window->progressBar()->isVisibleTo(window.get()));
    EXPECT_EQ(window->documentCommands().openFiles().count(), 0);
    ASSERT_NE(window->messages().table(), nullptr);
    EXPECT_EQ(window->messages().table()->count(), 411);
}

// The minimum size is worked out from the tool bar's contents, so the test adds up the same widths
// independently instead of expecting a fixed number.
TEST_F(MainWindow, CannotBeMadeSmallerThanItsToolBar) {
    int widths = 0;
    for (QAction* a : real::part<QToolBar>(*window, "ToolBar")->actions()) {
        // A separator counts as 8 pixels. A button counts with its size hint or its minimum width,
        // whichever is larger, and an action without a widget adds nothing.
        if (a->isSeparator())
            widths += 8;
        else if (QWidget* w = real::part<QToolBar>(*window, "ToolBar")->widgetForAction(a))
            widths += std::max(w->sizeHint().width(), w->minimumWidth());
    }
    EXPECT_GE(widths, 627);
    EXPECT_EQ(window->minimumWidth(), widths + 8);
    // The height is three quarters of the width in whole numbers. With widths of 627 the minimum
    // width is 635 and the minimum height 1905 / 4 = 476, the fraction being dropped.
    EXPECT_EQ(window->minimumHeight(), (3 * (widths + 8)) / 4);
    window->show();
    // Far below the minimum on purpose: the request must be held at the limits instead of being
    // taken as given.
    window->resize(100, 100);
    EXPECT_GE(window->width(), window->minimumWidth());
    EXPECT_GE(window->height(), window->minimumHeight());
}

// The option name is accepted in small letters (readtimeout) as well as in capitals (COMPORT), and
// a device given this way appears among the port menu's entries.
TEST_F(MainWindow, ReadsTheCommandLine) {
    window.reset();
    window = std::make_unique<TFormZQD640>(
        QStringList{"zqd640", "readtimeout=2500", "COMPORT=/dev/pts/9"});
    EXPECT_EQ(window->scannerCommands().readTimeout(), 2500u);
    QStringList ports;
    for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions())
        ports << a->text();
    EXPECT_TRUE(ports.join('\n').contains("/dev/pts/9")) << ports.join(", ").toStdString();
}

// Zero means hidden, and a value above it shows the bar. isHidden() reports the bar's own state,
// so the test works without showing the window.
TEST_F(MainWindow, ProgressBarShowsMovesAndHides) {
    QProgressBar* bar = window->progressBar();
    window->SetProgress(0);
    EXPECT_TRUE(bar->isHidden());
    window->SetProgress(40);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 40);
    // The spy starts after the first move to 40, so it counts what follows: none for the repeated
    // 40, one for the step to 100.
    QSignalSpy changes(bar, &QProgressBar::valueChanged);
    window->SetProgress(40);
    EXPECT_EQ(changes.count(), 0);
    window->SetProgress(100);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(changes.count(), 1);
    window->SetProgress(0);
    EXPECT_TRUE(bar->isHidden());
}

// The bar comes and goes with every import, save and decoding; the window
// around it must not shift as it does.
TEST_F(MainWindow, ProgressBarLeavesTheWindowsLayoutAlone) {
    window->show();
    // The geometry to compare with is settled only when the window is really on the screen. Taken
    // earlier, it could differ for reasons that have nothing to do with the bar.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* central = window->centralWidget();
    const QRect shown = central->geometry();
    const int barHeight = window->statusBar()->height();
    window->SetProgress(40);
    // Layout changes are carried out through posted events. Without this call the comparison would
    // run before a shift could happen, and the test would pass for the wrong reason.
    QCoreApplication::processEvents();
    EXPECT_EQ(central->geometry(), shown);
    EXPECT_EQ(window->statusBar()->height(), barHeight);
    EXPECT_TRUE(window->progressBar()->isVisible());
    window->SetProgress(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(central->geometry(), shown);
    EXPECT_EQ(window->statusBar()->height(), barHeight);
}

// The warning starts at 80: USEDMEM of 80 warns and 79 does not. A root document without the value
// gives no warning either.
TEST_F(MainWindow, StatusTextWarnsFromTheRootDocumentsMemoryUse) {
    window->SetStatusText(QString::fromUtf8("Połączono"));
    EXPECT_EQ(window->StatusText(), QString::fromUtf8("Połączono"));
    EXPECT_FALSE(real::part<StatusTextPanel>(*window, "StatusPanel0")->style().warning);
    // The status text is not set again after this. The panel's style has to follow the document's
    // value by itself, in both directions.
    window->deviceRoot()->document()->setValue("USEDMEM", "80");
    EXPECT_TRUE(real::part<StatusTextPanel>(*window, "StatusPanel0")->style().warning);
    window->deviceRoot()->document()->setValue("USEDMEM", "79");
    EXPECT_FALSE(real::part<StatusTextPanel>(*window, "StatusPanel0")->style().warning);
}

// With no document open the rebuild works on the root, which must still be the shown node after
// two toggles.
TEST_F(MainWindow, UnderlineOptionTogglesAndRebuildsTheView) {
    EXPECT_FALSE(underlining());
    real::trigger(*window, "MenuItemPodkreslajOpisy");
    EXPECT_TRUE(underlining());
    real::trigger(*window, "MenuItemPodkreslajOpisy");
    EXPECT_FALSE(underlining());
    EXPECT_EQ(itemOf(*window, window->shownNode()), window->deviceRoot());
}

TEST_F(MainWindow, UnderlineOptionRebuildsTheShownDocumentsRows) {
    TreeNode* doc =
        addDocument("/data/A.zqd", "A.zqd", {"[PROPERTIES]", "P_VIN=WVW123", "P_MILEAGE=1000"});
    ASSERT_EQ(itemOf(*window, window->shownNode()), doc);
    QTreeWidget* view = window->treeViewData();
    // Walks the whole tree, nested rows included, where topLevelItemCount() would see just the
    // outermost ones. The document here gives three rows, one of them top-level.
    const auto rows = [view] {
        QStringList texts;
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    };
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);
    // A mark the view's own rows do not carry: it is gone once they are new.
    view->topLevelItem(0)->setData(0, Qt::UserRole + 100, true);

    // Rebuilding replaces the row items, so the mark set above disappears with them. Had the rows
    // merely been restyled, the mark would survive and the check below would fail.
    real::trigger(*window, "MenuItemPodkreslajOpisy");
    EXPECT_TRUE(underlining());
    EXPECT_EQ(itemOf(*window, window->shownNode()), doc);
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_FALSE(view->topLevelItem(0)->data(0, Qt::UserRole + 100).isValid()) << "rebuilt";
    real::trigger(*window, "MenuItemPodkreslajOpisy");
    EXPECT_FALSE(underlining());
    EXPECT_EQ(rows(), before) << "toggled twice, the view is as it was";
}

// Each document picked in the tree has its rows painted once, the column
// as wide as its widest row and the view scrolling over all of it.
TEST_F(MainWindow, APickedDocumentsRowsArePaintedOnceAtTheirFullWidth) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // With 400 wide letters the row outgrows the view, which the scroll bar check needs. The bytes
    // are kept in a variable because addDocument takes plain character pointers into them.
    static const QByteArray wide = "P_VIN=" + QByteArray(400, 'W');
    TreeNode* narrow = addDocument("/data/A.zqd", "A.zqd", {"[PROPERTIES]", "P_VIN=WVW123"});
    TreeNode* broad = addDocument("/data/B.zqd", "B.zqd", {"[PROPERTIES]", wide.constData()});
    QTreeWidget* view = window->treeViewData();
    // The paints that picking the node brings, once every timer it set
    // going has run.
    // Picked as a user does, by a click on the node in the tree.
    const auto pick = [&](TreeNode* node) {
        // Lets the timers of the previous step run out first, so that their paints are not counted
        // for this pick.
        QTest::qWait(50);
        QTreeWidget* tree = window->treeView();
        const QPoint at = tree->visualItemRect(node).center();
        // Counting starts just before the click, and the wait after it also catches paints that a
        // timer brings late. A second paint of the same rows would therefore show up in the count.
        const PaintCount count(view->viewport());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(100);
        return count.paints();
    };
    // Measures the text alone, without indentation or margins. The column may be wider than this,
    // so it is compared as a lower bound.
    const auto widestText = [view] {
        int widest = 0;
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            widest = std::max(widest, view->fontMetrics().horizontalAdvance((*it)->text(0)));
        return widest;
    };
    // Starts with the narrow document because the broad one, added last, is already shown and
    // clicking it would change nothing. Going round twice checks that the column also fits when a
    // wide document gives way to a narrow one and back.
    const TreeNode* const picks[] = {narrow, broad, narrow, broad};
    for (const TreeNode* node : picks) {
        SCOPED_TRACE(node == broad ? "broad" : "narrow");
        EXPECT_EQ(pick(const_cast<TreeNode*>(node)), 1);
        ASSERT_EQ(itemOf(*window, window->shownNode()), node);
        EXPECT_GE(view->header()->sectionSize(0), widestText()) << "as wide as its widest row";
        // The scroll range is exactly the part of the columns that does not fit. Columns 5000 wide
        // in a viewport of 400 give a maximum of 4600, and columns that fit give 0.
        EXPECT_EQ(view->horizontalScrollBar()->maximum(),
                  std::max(0, view->header()->length() - view->viewport()->width()));
        if (node == broad) {
            EXPECT_GT(view->horizontalScrollBar()->maximum(), 0)
                << "the long row can be scrolled to";
        }
    }
}

// A document with a path counts as saved, so the window closes without a question.
TEST_F(MainWindow, ExitClosesAtOnceWhenEverythingIsSaved) {
    window->show();
    addDocument("/data/A.zqd", "A.zqd");
    real::trigger(*window, "MenuItemKoniec");
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_FALSE(window->isVisible());
}

// The document added without a path is the unsaved one. The box count runs on through the test, so
// 1, 2 and 3 mean one question for each attempt to leave.
TEST_F(MainWindow, ExitAndTheCloseBoxAskOnceAboutUnsavedWork) {
    window->show();
    addDocument("/data/A.zqd", "A.zqd");
    addDocument("", "IMPORT.zqd");

    // The answer has to be set before the command, because the question is asked and answered
    // inside the trigger call.
    ScriptedBoxes::instance().answerNo();
    real::trigger(*window, "MenuItemKoniec");
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& q = ScriptedBoxes::instance().last();
    EXPECT_EQ(q.caption, "Pytanie");
    EXPECT_EQ(q.text, QString::fromUtf8("Część plików wymaga zapisania na dysku\r\n"
                                        "Czy na pewno wyjść z programu bez zapisywania danych ?"));
    EXPECT_EQ(q.buttons, msgbox::Buttons::YesNo);
    EXPECT_TRUE(window->isVisible());

    // The close box must ask again after the earlier No: a refusal is not remembered as an answer.
    ScriptedBoxes::instance().answerNo();
    window->close();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 2);
    EXPECT_TRUE(window->isVisible());

    ScriptedBoxes::instance().answerYes();
    window->close();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 3);
    EXPECT_FALSE(window->isVisible());
}

// The program is never left while a port is open, whichever way the user
// tries; once it is closed the close box asks as the exit command does.
TEST_F(MainWindow, TheCloseBoxIsRefusedWhileAPortIsOpen) {
    sim::Simulator scanner;
    ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
    restart(scannerArguments(scanner));
    window->show();
    // Unsaved work is present on purpose. If the open port were not checked first, the question
    // about saving would appear here in place of the refusal.
    addDocument("", "IMPORT.zqd");
    {
        // The port is open for as long as this object lives. The end of the block closes it, and
        // only then can the window be left.
        const ScannerConnection connection(*window, scanner);
        window->close();
        EXPECT_TRUE(window->isVisible());
        // Refused before anything is asked, with the reason.
        ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
        EXPECT_EQ(ScriptedBoxes::instance().last().text,
                  window->messages().MsgShown("CLOSE_CONNECTED"));
        EXPECT_EQ(ScriptedBoxes::instance().last().buttons, msgbox::Buttons::Ok);
        EXPECT_FALSE(real::part<QAction>(*window, "MenuItemKoniec")->isEnabled())
            << "nor by the exit command";
        EXPECT_FALSE(real::part<QToolButton>(*window, "ToolButtonKoniec")->isEnabled());
    }

    // With the port closed the same window asks its usual question. The count goes from 1, the
    // refusal, to 2.
    ScriptedBoxes::instance().answerYes();
    window->close();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 2);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, ShutsDownWithOpenDocuments) {
    addDocument("/data/A.zqd", "A.zqd");
    addDocument("", "B.zqd");
    // Called directly and followed by the real destruction below: the window must still be
    // destroyed cleanly after its tree has been emptied and its root is gone.
    window->FormDestroy();
    EXPECT_EQ(window->treeView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->deviceRoot(), nullptr);
    window.reset();
    EXPECT_EQ(FormZQD640, nullptr);
}

// The commands depend on the kind of node and on its document. The root takes Insert but cannot be
// deleted, a scanner entry with a document takes both, and an entry without one takes neither, as
// does a document opened from disk.
TEST_F(MainWindow, InsertAndDeleteActOnlyOnScannerNodes) {
    using Command = TFormZQD640::TreeCommand;
    TreeNode* root = window->deviceRoot();
    TreeNode* entry = addItem(
        *window, root,
        makeNode(SessionNode::Kind::File, "KATALOG", std::make_unique<MeasurementDocument>()));
    // An entry without a document.
    TreeNode* bare = addItem(*window, root, makeNode(SessionNode::Kind::File, "BEZ"));
    TreeNode* doc = addDocument("/data/A.zqd", "A.zqd");

    // No port is open: Insert on the root still asks for a new directory.
    const struct {
        QTreeWidgetItem* node;
        int key;
        Command command;
    } cases[] = {
        {root, Qt::Key_Insert, Command::MakeDirectory},
        {root, Qt::Key_Delete, Command::None},
        {entry, Qt::Key_Insert, Command::MakeDirectory},
        {entry, Qt::Key_Delete, Command::Delete},
        {entry, Qt::Key_F2, Command::None},
        {doc, Qt::Key_Insert, Command::None},
        {doc, Qt::Key_Delete, Command::None},
        {bare, Qt::Key_Insert, Command::None},
        {bare, Qt::Key_Delete, Command::None},
    };
    for (const auto& c : cases) {
        // TreeViewKeyDown gets the key but no node and works on the current item, so the item has
        // to be selected first. The command it chose is read from its return value.
        window->treeView()->setCurrentItem(c.node);
        EXPECT_EQ(window->TreeViewKeyDown(c.key), c.command)
            << c.node->text(0).toStdString() << " key " << c.key;
    }
}

TEST_F(MainWindow, RightClickOpensTheMemoryMenuOnlyOnScannerEntries) {
    // The click positions below come from the items' rectangles, so the tree has to be laid out on
    // the screen.
    window->show();
    QTreeWidget* tree = window->treeView();
    const QPoint onRoot = tree->visualItemRect(window->deviceRoot()).center();
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::RightButton, onRoot)) << "root while disconnected";
    TreeNode* doc = addDocument("/data/A.zqd", "A.zqd");
    const QPoint onDoc = tree->visualItemRect(doc).center();
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::RightButton, onDoc));
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::LeftButton, onDoc));

    TreeNode* entry = addItem(
        *window, window->deviceRoot(),
        makeNode(SessionNode::Kind::File, "PLIK1", std::make_unique<MeasurementDocument>()));
    // An item under a collapsed parent has no rectangle on the screen, so without this there would
    // be no valid position to click.
    window->deviceRoot()->setExpanded(true);
    const QPoint onEntry = tree->visualItemRect(entry).center();
    EXPECT_TRUE(window->TreeViewMouseDown(Qt::RightButton, onEntry));
    // The click also selects the entry, so the menu's commands apply to the node under the pointer
    // and not to the one selected before.
    EXPECT_EQ(tree->currentItem(), entry);
    EXPECT_TRUE(real::part<QMenu>(*window, "MenuItemZQD640")->isVisible());
    real::part<QMenu>(*window, "MenuItemZQD640")->hide();
}

TEST_F(MainWindow, DebugModeCreatesOneLogAndAnnouncesItsDirectory) {
    EXPECT_EQ(Log, nullptr);
    window->FormShow();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0) << "no log, no announcement";
    window.reset();

    // The option given twice must still make one log and one announcement. The log exists after
    // construction, while the box comes with FormShow.
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640", "DEBUG", "DEBUG"});
    ASSERT_NE(Log, nullptr);
    window->FormShow();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& box = ScriptedBoxes::instance().last();
    EXPECT_EQ(box.caption, "Informacja");
    EXPECT_EQ(box.icon, msgbox::Icon::Information);
    EXPECT_EQ(box.buttons, msgbox::Buttons::Ok);
    // Compared line by line, so a failure names the differing line. Log is read here while it
    // still exists, as it goes with the window.
    EXPECT_EQ(box.text.split("\r\n"),
              QStringList({QString::fromUtf8("Program został uruchomiony z opcją 'DEBUG'."),
                           QString::fromUtf8("W trakcie działania procesu wymiany danych z "
                                             "przyrządem ZQD 640"),
                           "w katalogu: '" + Log->Directory() + "'",
                           QString::fromUtf8("będą tworzone pliki tekstowe raportujące przebieg "
                                             "tego procesu.")}));
    window.reset();
    EXPECT_EQ(Log, nullptr) << "the log goes with the window";

    // DEBUG counts in capitals only, unlike the name of the read timeout option.
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640", "debug"});
    EXPECT_EQ(Log, nullptr);
}

// The window made by the fixture is the first start, so the counter stands at 1 before the test
// does anything. It is kept outside the window, and a second window brings it to 2.
TEST_F(MainWindow, EveryStartCountsOnce) {
    const int afterFirst = ReadStartCounter();
    EXPECT_EQ(afterFirst, 1);
    window.reset();
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    EXPECT_EQ(ReadStartCounter(), 2);
}

// Goes through four stages: listed but not chosen, chosen, restored at the next start, and dropped
// when the stored port is no longer listed.
TEST_F(MainWindow, ADeviceGivenOnTheCommandLineIsAPortChoiceThatIsRemembered) {
    window.reset();
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640", "COMPORT=/dev/pts/77"});
    QAction* item = nullptr;
    for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions()) {
        if (a->text().contains("/dev/pts/77"))
            item = a;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(real::part<QAction>(*window, "N7")->isVisible());
    EXPECT_TRUE(item->isCheckable());
    EXPECT_NE(window->scannerCommands().comName(), "/dev/pts/77") << "nothing was chosen yet";

    // Triggering the entry both selects the port and stores it. The item belongs to this window
    // and must not be touched after the reset that follows.
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(window->scannerCommands().comName(), "/dev/pts/77");

    window.reset();
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640", "COMPORT=/dev/pts/77"});
    EXPECT_EQ(window->scannerCommands().comName(), "/dev/pts/77") << "the stored choice comes back";
    window.reset();
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    EXPECT_EQ(window->scannerCommands().comName(), "")
        << "a stored port that is not listed is no choice";
}

TEST_F(MainWindow, UsbIsOfferedExactlyWhenBridgesCanBeListed) {
    struct Case {
        const char* what;
        QByteArray library;
    };
    const Case cases[] = {{"device library bound", TLoadDLLs::kUdevLibrary},
                          {"device library missing", kMissingUdevLibrary}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's window was built with the ordinary binding, so it has to go before another
        // set of libraries is put in place.
        window.reset();
        TLoadDLLs dlls(c.library);
        LoadDllsGuard guard(dlls);
        // Asked after the guard has taken effect, so it describes this case's library. The
        // expectations below follow from the answer, whichever library was named.
        const bool bound = LdCanNotifyDevices();
        if (c.library == TLoadDLLs::kUdevLibrary && !bound)
            continue; // this machine has no device library to bind
        window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});

        // (The window goes before the guard that its monitor was bound through.)
        const TUSBPortMonitor* monitor = window->scannerCommands().usbPortMonitor();
        // An assertion that returns would skip the remaining case. The failure is recorded
        // instead, and the loop goes on once the window is gone.
        if (!monitor) {
            ADD_FAILURE() << "no monitor";
            window.reset();
            continue;
        }
        EXPECT_EQ(monitor->FTDIAvailable(), bound);
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemUSB")->isEnabled(), bound);
        if (!bound) {
            EXPECT_EQ(monitor->Count(), 0);
        }

        // The serial ports still come from the system: from the device
        // database, or else from sysfs.
        QStringList listed;
        for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions()) {
            // Menu entries without a port record give null and are passed over, so only real ports
            // enter the comparison.
            if (const TPortInfo* record = ComPortMenuRecord(a))
                listed << record->Port;
        }
        QStringList expected;
        const QList<TPortInfo> system =
            bound ? UdevSerialPorts().Ports() : SysfsSerialPorts().Ports();
        for (const TPortInfo& p : system)
            expected << p.Port;
        // Both lists are sorted because the test is about which ports are offered, not about their
        // order.
        listed.sort();
        expected.sort();
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(real::part<QAction>(*window, "N7")->isVisible(), !listed.isEmpty());

        // Nothing stored yet: the default choice is USB where bridges can be
        // listed; elsewhere the default names no port this system lists.
        EXPECT_EQ(window->scannerCommands().comName(), bound ? QString("USB") : QString());
        EXPECT_EQ(real::part<QAction>(*window, "MenuItemUSB")->isChecked(), bound);
        // The window belongs to the fixture and would outlive this pass, while the libraries and
        // the guard end with it.
        window.reset();
    }
}

// Images are used by number throughout the window, so a bitmap added out of turn would give wrong
// icons without any error.
TEST_F(MainWindow, ImagesStandInTheirIndexOrderAndTheRootShowsTheDisconnectedScanner) {
    const char* const names[] = {
        "B16X16X256_EXIT",        "B16X16X256_CONNECT",   "B16X16X256_NEW",
        "B16X16X256_SAVE",        "B16X16X256_EDIT",      "B16X16X256_PRINT",
        "B16X16X256_PREVIEW",     "B16X16X256_DEVICEOFF", "B16X16X256_DEVICEON",
        "B16X16X256_FOLDER",      "B16X16X256_DOCUMENT",  "B16X16X256_FOLDEROPEN",
        "B16X16X256_FOLDERCLOSE", "B16X16X256_ZQD",       "B16X16X256_GRAPH",
        "B16X16X256_EDITRAPORT",
    };
    const TImageList* images = window->imageList();
    ASSERT_EQ(images->count(), 16);
    for (int i = 0; i < 16; ++i) {
        // Loading each bitmap alone gives the expected picture for its name, independent of its
        // place in the window's list.
        TImageList single;
        AddResourceBitmap(&single, QString::fromLatin1(names[i]));
        ASSERT_EQ(single.count(), 1);
        EXPECT_EQ(single.pixmap(0).size(), QSize(16, 16)) << names[i];
        EXPECT_EQ(pixels(images->pixmap(i)), pixels(single.pixmap(0)))
            << "image " << i << " should be " << names[i];
        // Two equal images would hide a swap between them.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(pixels(images->pixmap(i)), pixels(images->pixmap(j))) << i << " " << j;
    }
    // Ties numbers to their use: the root shows 7 (DEVICEOFF), the exit button 0 (EXIT) and the
    // chart button 14 (GRAPH).
    EXPECT_EQ(pixels(window->deviceRoot()->icon(0).pixmap(16, 16)), pixels(images->pixmap(7)));
    EXPECT_EQ(pixels(real::part<QToolButton>(*window, "ToolButtonKoniec")->icon().pixmap(16, 16)),
              pixels(images->pixmap(0)));
    EXPECT_EQ(pixels(real::part<QToolButton>(*window, "ToolButtonWykres")->icon().pixmap(16, 16)),
              pixels(images->pixmap(14)));
}

TEST_F(MainWindow, MemoryMenuOpensBelowItsButtonWithoutMovingThePointer) {
    window->show();
    QToolButton* button = real::part<QToolButton>(*window, "ToolButtonZQD640");
    button->setEnabled(true); // as while connected
    // Puts the pointer away from the button, so that a menu opened at the pointer would be told
    // from one opened at the button. The position is read back because the platform need not
    // honour the request exactly.
    QCursor::setPos(window->mapToGlobal(QPoint(400, 300)));
    const QPoint pointer = QCursor::pos();

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    QMenu* menu = real::part<QMenu>(*window, "MenuItemZQD640");
    EXPECT_TRUE(menu->isVisible());
    // The menu's corner is the button's lower left one. A button 40 high at (200, 60) on the
    // screen puts the menu at (200, 100).
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_EQ(QCursor::pos(), pointer) << "the user's pointer stays where it was";
    menu->hide();
}

TEST_F(MainWindow, RightClickOnTheRootOpensTheMemoryMenuOnlyWhileAPortExists) {
    sim::Simulator scanner;
    ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
    restart(scannerArguments(scanner));
    window->show();
    QTreeWidget* tree = window->treeView();
    const QPoint onRoot = tree->visualItemRect(window->deviceRoot()).center();
    TreeNode* doc = addDocument("/data/A.zqd", "A.zqd");
    // The document has to be current before the click, otherwise the change of selection to the
    // root could not be seen.
    ASSERT_EQ(tree->currentItem(), doc);
    {
        const ScannerConnection port(*window, scanner);
        EXPECT_TRUE(window->TreeViewMouseDown(Qt::RightButton, onRoot));
        EXPECT_EQ(tree->currentItem(), window->deviceRoot()) << "the node is selected first";
        EXPECT_TRUE(real::part<QMenu>(*window, "MenuItemZQD640")->isVisible());
        real::part<QMenu>(*window, "MenuItemZQD640")->hide();
    }
    // The port is closed again. The refused click must leave the selection alone as well as the
    // menu closed.
    tree->setCurrentItem(doc);
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::RightButton, onRoot));
    EXPECT_EQ(tree->currentItem(), doc);
    EXPECT_FALSE(real::part<QMenu>(*window, "MenuItemZQD640")->isVisible());
}

// Documents go after everything that could still use them, and the message
// table goes last, so that a message can be looked up until the very end.
TEST_F(MainWindow, ShutDownReleasesInItsOrder) {
    window.reset();
    // Debug mode and a named port make sure that a log and a port entry exist beforehand. Without
    // them, finding them gone during shutdown would prove nothing.
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640", "DEBUG", "COMPORT=/dev/pts/77"});
    // The callbacks run while the window is being destroyed, and by then the unique_ptr has
    // already been set to null. They need this plain pointer to reach the window.
    TFormZQD640* w = window.get();
    ASSERT_NE(Log, nullptr);
    ASSERT_NE(w->scannerCommands().usbPortMonitor(), nullptr);
    const auto portItems = [w] {
        int n = 0;
        for (QAction* a : real::part<QMenu>(*w, "MenuItemCOM")->actions())
            n += a->text().contains("/dev/pts/77") ? 1 : 0;
        return n;
    };
    ASSERT_EQ(portItems(), 1);

    QStringList deleted;
    const auto probe = [&](const QString& name, const QString& path) {
        auto node = std::make_unique<ProbeNode>(name);
        node->setDocument(std::make_unique<MeasurementDocument>());
        // The files of the nodes added before this one are still listed.
        const int before = w->documentCommands().openFiles().count();
        // The count is copied because it is a local of this call and is gone when the node is
        // deleted. The list of names and the port counter live in the test itself and may be held
        // by reference.
        node->onDelete = [&, w, before](ProbeNode& n) {
            deleted << n.name();
            EXPECT_EQ(n.document(), nullptr) << "the document goes before its node";
            EXPECT_EQ(w->documentCommands().openFiles().indexOf(&n), -1);
            EXPECT_EQ(portItems(), 0);
            EXPECT_EQ(Log, nullptr);
            EXPECT_TRUE(w->link().QueueEmpty());
            EXPECT_FALSE(w->link().ExchangeRunning());
            EXPECT_TRUE(w->link().ServiceReadLines().isEmpty());
            EXPECT_EQ(w->scannerCommands().usbPortMonitor(), nullptr);
            EXPECT_FALSE(w->treeView()->isVisibleTo(w)) << "hidden while its nodes go";
            // Nodes go from the last one on. When B goes, the file of A is still listed and the
            // count is 1, and when A goes it is 0.
            EXPECT_EQ(w->documentCommands().openFiles().count(), before);
            EXPECT_EQ(w->messages().Msg("INFORMATION"), "Informacja");
        };
        ASSERT_NE(w->documentCommands().AddDocumentNode(path, std::move(node)), nullptr);
    };
    probe("A.zqd", "/d/A.zqd");
    probe("B.zqd", "");

    window.reset();
    // Also proves that both callbacks ran. If they had not, none of the expectations inside them
    // would have been checked.
    EXPECT_EQ(deleted, QStringList({"B.zqd", "A.zqd"})) << "from the last node on";
    EXPECT_EQ(FormZQD640, nullptr);
}

TEST_F(MainWindow, ChartCommandListsTheShownDocumentsRunsOnlyWhenItHasAny) {
    struct RunnerReset {
        // Takes the runner away however the test ends, early returns included, because the runner
        // holds a reference to a local counter.
        ~RunnerReset() { testenv::setWindowRunner<TFormZQD640Przebiegi>({}); }
    } runnerReset;
    int shown = 0;
    // Runs in place of the list's own modal loop and returns its result, so the dialog can be
    // inspected while it is open. The global pointer is set during that time and null again
    // afterwards.
    testenv::setWindowRunner<TFormZQD640Przebiegi>([&](TFormZQD640Przebiegi& list) {
        ++shown;
        EXPECT_EQ(FormZQD640Przebiegi, &list);
        EXPECT_TRUE(list.chartMode());
        EXPECT_EQ(list.RunCount(), 2) << "the runs of chartable types";
        return int(TFormZQD640Przebiegi::ResultCancel);
    });

    // Three runs of types 1, 3 and 5, of which the list must offer two.
    TreeNode* runs = addDocument("/data/RUN.zqd", "RUN.zqd",
                                 {"[DATA]", "TYPE=6", "06COUNT=3", "06TYPE1=1",
                                  "06DESCRIPTION1=Obroty", "06TYPE2=3", "06DESCRIPTION2=Tekst",
                                  "06TYPE3=5", "06DESCRIPTION3=Temperatura"});
    ASSERT_EQ(itemOf(*window, window->shownNode()), runs);
    QAction* chart = real::part<QAction>(*window, "MenuItemWykres");
    ASSERT_TRUE(chart->isEnabled());
    chart->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(FormZQD640Przebiegi, nullptr);

    addDocument("/data/TEST.zqd", "TEST.zqd", {"[DATA]", "TYPE=3"});
    EXPECT_FALSE(chart->isEnabled());
    // Calls the handler directly, past the disabled menu item: the handler itself has to do
    // nothing when the shown document has no runs.
    window->chartCommands().MenuItemWykresClick();
    EXPECT_EQ(shown, 1) << "no run, no list";
    EXPECT_EQ(FormZQD640Przebiegi, nullptr);

    // The command follows the view: a selection the view does not show is
    // not charted.
    window->treeView()->setCurrentItem(runs);
    // Empties the view while the tree still has the document with runs selected. If the command
    // went by the selection, the list would open and the count would become 2.
    window->TreeViewDataChange(nullptr);
    window->chartCommands().MenuItemWykresClick();
    EXPECT_EQ(shown, 1);
}
