#include "app/Tformzqd640.h"

#include "app/Rejestr.h"
#include "app/StatusTextPanel.h"
#include "app/Tlog.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/Tcomport.h"
#include "platform/TImageList.h"
#include "support/ScriptedBoxes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        TFormZQD640::environment().arguments = {"zqd640"};
        window = std::make_unique<TFormZQD640>();
    }
    void TearDown() override {
        window.reset();
        TFormZQD640::environment().arguments = {"zqd640"};
    }

    // Opens a document as if read from a file (path) or imported (no path).
    TreeNode* addDocument(const QString& path, const QString& caption,
                          std::initializer_list<const char*> lines = {"[DATA]", "TYPE=3"}) {
        auto doc = std::make_unique<MeasurementDocument>();
        for (const char* l : lines)
            doc->add(QString::fromUtf8(l));
        const int line = window->FOpenFiles->add(path);
        return window->AddDocumentNode(line, caption, std::move(doc));
    }

    std::unique_ptr<TFormZQD640> window;
};

} // namespace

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
    EXPECT_EQ(window->MenuItemPolacz->text(), QString::fromUtf8("Połą&cz"));
    EXPECT_EQ(window->MenuItemPolacz->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(window->MenuItemRaportZapisz->shortcut(), QKeySequence("Ctrl+Alt+R"));
    EXPECT_FALSE(window->MenuItem0x03->isVisible());
    EXPECT_FALSE(window->MenuItem0x06->isVisible());

    int buttons = 0;
    for (QAction* a : window->ToolBar->actions()) {
        if (!a->isSeparator())
            ++buttons;
    }
    EXPECT_EQ(buttons, 11);
    EXPECT_TRUE(window->ToolButton1->isVisible());
    EXPECT_EQ(window->ToolButtonPodglad->text(), QString::fromUtf8("Podgląd"));
    EXPECT_EQ(window->ToolButtonZapisz->popupMode(), QToolButton::MenuButtonPopup);

    // Device commands wait for a connection.
    EXPECT_FALSE(window->MenuItemImportuj->isEnabled());
    EXPECT_FALSE(window->ToolButtonImportuj->isEnabled());
    EXPECT_FALSE(window->ToolButtonZQD640->isEnabled());
    EXPECT_FALSE(window->MenuItemZQD640->menuAction()->isEnabled());

    ASSERT_EQ(window->treeView()->topLevelItemCount(), 1);
    TreeNode* root = window->deviceRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), "ZQD 640");
    EXPECT_EQ(root->imageIndex(), 7);
    ASSERT_NE(root->document(), nullptr);
    EXPECT_EQ(root->document()->count(), 0);
    EXPECT_EQ(window->treeView()->currentItem(), root);
    EXPECT_EQ(window->selectedNode(), root);
    EXPECT_EQ(window->treeViewData()->topLevelItemCount(), 0);
    EXPECT_FALSE(window->progressBar()->isVisibleTo(window.get()));
    EXPECT_EQ(window->openFiles().count(), 0);
    EXPECT_EQ(window->LangTexts().count(), 362);
}

TEST_F(MainWindow, CannotBeMadeSmallerThanItsToolBar) {
    int widths = 0;
    for (QAction* a : window->ToolBar->actions()) {
        if (a->isSeparator())
            widths += 8;
        else if (QWidget* w = window->ToolBar->widgetForAction(a))
            widths += std::max(w->sizeHint().width(), w->minimumWidth());
    }
    EXPECT_GE(widths, 627);
    EXPECT_EQ(window->minimumWidth(), widths + 8);
    EXPECT_EQ(window->minimumHeight(), (3 * (widths + 8)) / 4);
    window->show();
    window->resize(100, 100);
    EXPECT_GE(window->width(), window->minimumWidth());
    EXPECT_GE(window->height(), window->minimumHeight());
}

TEST_F(MainWindow, ReadsTheCommandLine) {
    window.reset();
    TFormZQD640::environment().arguments = {"zqd640", "readtimeout=2500", "COMPORT=/dev/pts/9"};
    window = std::make_unique<TFormZQD640>();
    EXPECT_EQ(window->readTimeout(), 2500u);
    EXPECT_EQ(window->extraComPort(), "/dev/pts/9");
}

TEST_F(MainWindow, ProgressBarShowsMovesAndHides) {
    QProgressBar* bar = window->progressBar();
    window->SetProgress(0);
    EXPECT_TRUE(bar->isHidden());
    window->SetProgress(40);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 40);
    QSignalSpy changes(bar, &QProgressBar::valueChanged);
    window->SetProgress(40);
    EXPECT_EQ(changes.count(), 0);
    window->SetProgress(100);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(changes.count(), 1);
    window->SetProgress(0);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MainWindow, StatusTextWarnsFromTheRootDocumentsMemoryUse) {
    window->SetStatusText(QString::fromUtf8("Połączono"));
    EXPECT_EQ(window->StatusText(), QString::fromUtf8("Połączono"));
    EXPECT_FALSE(window->statusPanel()->style().warning);
    window->deviceRoot()->document()->setValue("USEDMEM", "80");
    EXPECT_TRUE(window->statusPanel()->style().warning);
    window->deviceRoot()->document()->setValue("USEDMEM", "79");
    EXPECT_FALSE(window->statusPanel()->style().warning);
}

TEST_F(MainWindow, UnderlineOptionTogglesAndRebuildsTheView) {
    EXPECT_FALSE(window->underlineDescriptions());
    window->MenuItemPodkreslajOpisyClick();
    EXPECT_TRUE(window->underlineDescriptions());
    window->MenuItemPodkreslajOpisyClick();
    EXPECT_FALSE(window->underlineDescriptions());
    EXPECT_EQ(window->shownNode(), window->deviceRoot());
}

TEST_F(MainWindow, ExitClosesAtOnceWhenEverythingIsSaved) {
    window->show();
    addDocument("/data/A.zqd", "A.zqd");
    window->MenuItemKoniecClick();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, ExitAndTheCloseBoxAskOnceAboutUnsavedWork) {
    window->show();
    addDocument("/data/A.zqd", "A.zqd");
    addDocument("", "IMPORT.zqd");

    ScriptedBoxes::instance().answerNo();
    window->MenuItemKoniecClick();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& q = ScriptedBoxes::instance().last();
    EXPECT_EQ(q.caption, "Pytanie");
    EXPECT_EQ(q.text, QString::fromUtf8("Część plików wymaga zapisania na dysku\r\n"
                                        "Czy na pewno wyjść z programu bez zapisywania danych ?"));
    EXPECT_EQ(q.buttons, msgbox::Buttons::YesNo);
    EXPECT_TRUE(window->isVisible());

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
    window->show();
    addDocument("", "IMPORT.zqd");
    TComPort port;
    window->FPort = &port;
    window->close();
    window->FPort = nullptr;
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0) << "refused before anything is asked";

    ScriptedBoxes::instance().answerYes();
    window->close();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, ShutsDownWithOpenDocuments) {
    addDocument("/data/A.zqd", "A.zqd");
    addDocument("", "B.zqd");
    window->FormDestroy();
    EXPECT_EQ(window->treeView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->deviceRoot(), nullptr);
    window.reset();
    EXPECT_EQ(FormZQD640, nullptr);
}

TEST_F(MainWindow, InsertAndDeleteActOnlyOnScannerNodes) {
    // Without a scanner only the root exists: Delete never applies to it,
    // and an open document is a top-level node that neither key touches.
    EXPECT_FALSE(window->TreeViewKeyDown(Qt::Key_Delete));
    EXPECT_FALSE(window->TreeViewKeyDown(Qt::Key_Insert));
    addDocument("/data/A.zqd", "A.zqd");
    EXPECT_FALSE(window->TreeViewKeyDown(Qt::Key_Delete));
}

TEST_F(MainWindow, RightClickOpensTheMemoryMenuOnlyOnScannerEntries) {
    window->show();
    QTreeWidget* tree = window->treeView();
    const QPoint onRoot = tree->visualItemRect(window->deviceRoot()).center();
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::RightButton, onRoot)) << "root while disconnected";
    TreeNode* doc = addDocument("/data/A.zqd", "A.zqd");
    const QPoint onDoc = tree->visualItemRect(doc).center();
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::RightButton, onDoc));
    EXPECT_FALSE(window->TreeViewMouseDown(Qt::LeftButton, onDoc));

    auto* entry = new TreeNode("PLIK1", window->imageList());
    entry->setDocument(std::make_unique<MeasurementDocument>());
    window->deviceRoot()->addChild(entry);
    window->deviceRoot()->setExpanded(true);
    const QPoint onEntry = tree->visualItemRect(entry).center();
    EXPECT_TRUE(window->TreeViewMouseDown(Qt::RightButton, onEntry));
    EXPECT_EQ(tree->currentItem(), entry);
    EXPECT_TRUE(window->MenuItemZQD640->isVisible());
    window->MenuItemZQD640->hide();
}

TEST_F(MainWindow, DebugModeCreatesOneLogAndAnnouncesItsDirectory) {
    EXPECT_EQ(Log, nullptr);
    window->FormShow();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0) << "no log, no announcement";
    window.reset();

    TFormZQD640::environment().arguments = {"zqd640", "DEBUG", "DEBUG"};
    window = std::make_unique<TFormZQD640>();
    ASSERT_NE(Log, nullptr);
    window->FormShow();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& box = ScriptedBoxes::instance().last();
    EXPECT_EQ(box.caption, "Informacja");
    EXPECT_EQ(box.icon, msgbox::Icon::Information);
    EXPECT_EQ(box.buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(box.text.split("\r\n"),
              QStringList({QString::fromUtf8("Program został uruchomiony z opcją 'DEBUG'."),
                           QString::fromUtf8("W trakcie działania procesu wymiany danych z "
                                             "przyrządem ZQD 640"),
                           "w katalogu: '" + Log->Directory() + "'",
                           QString::fromUtf8("będą tworzone pliki tekstowe raportujące przebieg "
                                             "tego procesu.")}));
    window.reset();
    EXPECT_EQ(Log, nullptr) << "the log goes with the window";

    TFormZQD640::environment().arguments = {"zqd640", "debug"};
    window = std::make_unique<TFormZQD640>();
    EXPECT_EQ(Log, nullptr);
}

TEST_F(MainWindow, EveryStartCountsOnce) {
    const int afterFirst = ReadStartCounter();
    EXPECT_EQ(afterFirst, 1);
    window.reset();
    window = std::make_unique<TFormZQD640>();
    EXPECT_EQ(ReadStartCounter(), 2);
}

TEST_F(MainWindow, ADeviceGivenOnTheCommandLineIsAPortChoiceThatIsRemembered) {
    window.reset();
    TFormZQD640::environment().arguments = {"zqd640", "COMPORT=/dev/pts/77"};
    window = std::make_unique<TFormZQD640>();
    QAction* item = nullptr;
    for (QAction* a : window->MenuItemCOM->actions()) {
        if (a->text().contains("/dev/pts/77"))
            item = a;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(window->N7->isVisible());
    EXPECT_TRUE(item->isCheckable());
    EXPECT_NE(window->comName(), "/dev/pts/77") << "nothing was chosen yet";

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(window->comName(), "/dev/pts/77");

    window.reset();
    window = std::make_unique<TFormZQD640>();
    EXPECT_EQ(window->comName(), "/dev/pts/77") << "the stored choice comes back";
    window.reset();
    TFormZQD640::environment().arguments = {"zqd640"};
    window = std::make_unique<TFormZQD640>();
    EXPECT_EQ(window->comName(), "") << "a stored port that is not listed is no choice";
}
