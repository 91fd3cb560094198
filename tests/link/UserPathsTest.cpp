// The scanner's main paths as the user works them on the real widgets: the
// menus a user opens and the items a user clicks, real message boxes and
// dialogs answered while they are up, the bridge pulled out under a box,
// and what the user sees enabled.
#include "ScannerWindowTest.h"
#include "support/QtPrinters.h"

#include "documents/TreeNode.h"
#include "link/Tformfilename.h"
#include "link/Tformlaczenie.h"
#include "link/Tformzqd640queries.h"
#include "link/Zqd640protocol.h"
#include "support/RealWidgets.h"
#include "support/RecordBuilders.h"
#include "support/ShippedLanguage.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The scanner holds POMIARY (01000000) with SKP1 (01010000) and RAPORTY
// (02000000).
class UserPaths : public ScannerWindowTest {
protected:
    void SetUp() override {
        ScannerWindowTest::SetUp();
        const QByteArray pomiary = scanner.AddDirectory(sim::Ident(0), "POMIARY");
        scanner.AddDirectory(sim::Ident(0), "RAPORTY");
        scanner.AddFile(pomiary, "SKP1", 8, "pomiar 1");
    }
    // An entry in the scanner's root directory by its name.
    TreeNode* entry(const QString& name) const {
        for (int i = 0; i < window->deviceRoot()->childCount(); ++i)
            if (window->deviceRoot()->childNode(i)->text() == name)
                return window->deviceRoot()->childNode(i);
        return nullptr;
    }
    void connectAndSelect(const QString& name) {
        connectScanner();
        scanner.ClearReceived();
        ASSERT_NE(entry(name), nullptr);
        window->treeView()->setCurrentItem(entry(name));
    }
    QPoint rowOf(QTreeWidgetItem* item) const {
        return window->treeView()->visualItemRect(item).center();
    }
};

} // namespace

TEST_F(UserPaths, EveryWayIntoTheMemoryMenuReachesItsCommands) {
    connectAndSelect("RAPORTY");
    QMenu* memory = real::part<QMenu>(*window, "MenuItemZQD640");
    const QString question = window->MsgShown("REQFUN01");

    // A tool button's own menu runs its own loop: the item is chosen while
    // it is up.
    const struct {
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
        real::ModalSteps steps;
        if (way.ownLoop)
            steps.choose(real::part<QAction>(*window, "MenuItem0x01"));
        steps.answer(QMessageBox::No);
        way.open();
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).text.left(question.size()), question);
        EXPECT_FALSE(memory->isVisible());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner.Received().isEmpty()) << "every question was answered No";
}

TEST_F(UserPaths, RenameAndEraseFromTheMenusGoOutToTheScanner) {
    connectAndSelect("RAPORTY");
    {
        real::ModalSteps steps;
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
    EXPECT_EQ(scanner.Received().at(0), frameBytes("0C1104020000004E4F5741A8"));
    EXPECT_EQ(scanner.EntryOf(sim::Ident(2)).name, "NOWA");

    scanner.ClearReceived();
    window->treeView()->setCurrentItem(window->deviceRoot());
    {
        real::ModalSteps steps;
        steps.choose(real::part<QAction>(*window, "MenuItem0x02")).answer(QMessageBox::Yes);
        real::clickToolButtonArrow(real::part<QToolButton>(*window, "ToolButtonZQD640"));
        EXPECT_TRUE(steps.finish());
    }
    ASSERT_TRUE(settle([this] { return quiet(); }));
    ASSERT_FALSE(scanner.Received().isEmpty());
    EXPECT_EQ(scanner.Received().at(0), frameBytes("041102E9"));
    EXPECT_TRUE(scanner.Entries().isEmpty());
}

namespace {

// Each command offered both in a menu and on the tool bar: the two always
// agree in what the user can click.
void expectCommandsAgree(const TFormZQD640& w, const char* when) {
    SCOPED_TRACE(when);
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
    for (const auto& c : commands)
        EXPECT_EQ(real::menuItemUsable(c.item), real::toolButtonUsable(c.button))
            << c.button->objectName().toStdString();
}

} // namespace

TEST_F(UserPaths, ToolButtonsAgreeWithTheirMenuItemsAfterAnImportAndADisconnect) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(300, 'r')));
    connectAndSelect("RAPORT");
    expectCommandsAgree(*window, "connected");
    ASSERT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")));

    const int topLevel = window->treeView()->topLevelItemCount();
    real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
    ASSERT_TRUE(
        settle([&] { return quiet() && window->treeView()->topLevelItemCount() > topLevel; }));
    ASSERT_TRUE(settle([this] { return !window->busyWindow(); }));
    EXPECT_FALSE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")))
        << "the imported document is selected now";
    expectCommandsAgree(*window, "imported");

    window->treeView()->setCurrentItem(entry("RAPORT"));
    ASSERT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")));
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    ASSERT_TRUE(settle([this] { return !window->portOpen(); }));
    ASSERT_TRUE(settle([this] { return !window->busyWindow(); }));
    EXPECT_FALSE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonImportuj")));
    expectCommandsAgree(*window, "disconnected");
}

TEST_F(UserPaths, PullingTheBridgeOutUnderAQuestionEndsTheConnectionAndLeavesTheQuestion) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(300, 'r')));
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
        connectAndSelect("RAPORT");
        window->link().SetReadTimeout(200);
        scanner.AddFault(c.fault);
        QPointer<QWidget> busy;
        real::ModalSteps steps;
        steps
            .then(
                [&](QWidget* box) {
                    busy = window->busyWindow();
                    EXPECT_EQ(box->parentWidget(), busy.data()) << "it is the busy window's";
                    const QPointer<QWidget> question(box);
                    window->USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
                    EXPECT_FALSE(window->portOpen());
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
        EXPECT_TRUE(settle([&] { return busy.isNull(); })) << "freed once its question has gone";
        EXPECT_EQ(window->busyWindow(), nullptr);
        EXPECT_FALSE(window->portOpen());
        EXPECT_TRUE(window->menuBar()->isEnabled());
        EXPECT_TRUE(real::menuItemUsable(real::part<QAction>(*window, "MenuItemPolacz")));
        EXPECT_EQ(window->deviceRoot()->childCount(), 0);
    }
}

// The connecting window has the keyboard while it is up (its Abort takes
// Escape), and the main window has it back once the connection stands.
TEST_F(UserPaths, TheConnectingWindowTakesTheKeyboardAndGivesItBack) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    scanner.AddFault({sim::FaultKind::DelayReply, 0x01, 1, 0, 0, 300});
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    TFormLaczenie* connecting = window->connectingWindow();
    ASSERT_NE(connecting, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(connecting));
    ASSERT_TRUE(settle([this] { return quiet() && !window->connectingWindow(); }));
    EXPECT_TRUE(window->link().PortConnected());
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
    EXPECT_EQ(window->focusWidget(), window->treeView()) << "at the start";

    QToolButton* connect = real::part<QToolButton>(*window, "ToolButtonPolacz");
    connect->setFocus(); // where a click or Tab may leave it
    real::click(connect);
    ASSERT_TRUE(settle([this] { return quiet() && !window->connectingWindow(); }));
    ASSERT_TRUE(window->link().PortConnected());
    EXPECT_EQ(window->focusWidget(), window->treeView()) << "connected";
}

TEST_F(UserPaths, PrzerwijBeforeStartWentOutEndsTheAttemptAndTheNextOneStartsAfresh) {
    window->MenuItemPolaczClick(real::part<QAction>(*window, "MenuItemPolacz"));
    TFormLaczenie* connecting = window->connectingWindow();
    ASSERT_NE(connecting, nullptr);
    ASSERT_TRUE(connecting->isVisible());
    ASSERT_FALSE(window->link().ExchangeRunning()) << "START waits for the event loop";
    // The user is quicker than START.
    connecting->Button->click();
    ASSERT_TRUE(settle([this] { return !window->portOpen(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->connectingWindow(), nullptr) << "the window went with the attempt";
    EXPECT_TRUE(scanner.Received().isEmpty()) << "START never went out";
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonPolacz")));
    expectCommandsAgree(*window, "after the attempt");

    // The next attempt shows its own connecting window, holds the main
    // window and sends START again when it goes unanswered.
    scanner.AddFault({sim::FaultKind::NoReply, 0x01, 1});
    window->link().SetReadTimeout(200);
    real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
    ASSERT_NE(window->connectingWindow(), nullptr);
    EXPECT_TRUE(window->connectingWindow()->isVisible());
    EXPECT_FALSE(window->menuBar()->isEnabled());
    EXPECT_FALSE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonPolacz")));
    ASSERT_TRUE(settle([this] { return quiet() && !window->connectingWindow(); }));
    EXPECT_TRUE(window->link().PortConnected());
    const QByteArray start = frameBytes(window->link().StartRequest());
    EXPECT_EQ(scanner.Received().count(start), 2) << "the unanswered START was sent again";
}

// The bridge pulled out in the middle of an import: the user is told and
// asked, and what had come is not lost with the scanner's branch.
TEST_F(UserPaths, PullingTheBridgeOutMidImportKeepsWhatCameWhenTheUserSaysSo) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    connectAndSelect("RAPORT");
    scanner.SetLineRate(115200);
    const int documents = window->treeView()->topLevelItemCount();
    real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
    ASSERT_TRUE(settle([this] { return window->link().FileBytes() >= 500; }));
    real::ModalSteps steps;
    steps.answer(QMessageBox::Yes);
    window->USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
    EXPECT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 1);
    EXPECT_FALSE(window->portOpen());
    EXPECT_EQ(window->busyWindow(), nullptr);
    EXPECT_EQ(window->deviceRoot()->childCount(), 0);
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
    const QString polishFigure = window->StatusText();
    ASSERT_TRUE(polishFigure.startsWith(QString::fromUtf8("Zużycie pamięci: "))) << "STAT came";
    const ChosenLanguage english(*window, QStringLiteral(ZQD_BUILT_DATA "/English"));
    EXPECT_EQ(button->text(), "Disconnect");
    EXPECT_EQ(item->text(), "Dis&connect");
    EXPECT_EQ(window->StatusText(), "Memory used: " + polishFigure.section(": ", 1));

    real::click(button);
    ASSERT_TRUE(settle([this] { return !window->portOpen() && quiet(); }));
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(item->text(), "&Connect");
    EXPECT_EQ(window->StatusText(), "");
}

TEST_F(UserPaths, TheProgressBarGoesWithAnImportThatDidNotFinish) {
    scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(6000, 'r')));
    scanner.SetChunkSize(50);
    const struct {
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"Przerwij", [this] { real::click(window->busyWindow()->Button); }},
        {"the bridge pulled out",
         [this] {
             // Asked whether to keep what came; not kept here.
             real::ModalSteps steps;
             steps.answer(QMessageBox::No);
             window->USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
             EXPECT_TRUE(steps.finish());
             ASSERT_EQ(steps.boxes().size(), 1);
             EXPECT_TRUE(steps.boxes().at(0).text.startsWith(
                 QString::fromUtf8("Połączenie z przyrządem zostało przerwane.")));
             EXPECT_TRUE(steps.boxes().at(0).text.endsWith(
                 QString::fromUtf8("Czy zapamiętać już odebrane dane ?")));
         }},
        {"a reply that never came, the data not kept and the connection kept",
         [this] {
             window->link().SetReadTimeout(100);
             scanner.AddFault({sim::FaultKind::NoReply, 0x03, 1});
             real::ModalSteps steps;
             steps.answer(QMessageBox::No);
             steps.answer(QMessageBox::No);
             EXPECT_TRUE(steps.finish());
             ASSERT_EQ(steps.boxes().size(), 2);
             EXPECT_TRUE(steps.boxes().at(0).text.endsWith(
                 QString::fromUtf8("Czy zapamiętać już odebrane dane ?")));
             window->link().SetReadTimeout(1000);
         }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        if (!window->portOpen())
            connectAndSelect("RAPORT");
        scanner.SetLineRate(115200);
        real::click(real::part<QToolButton>(*window, "ToolButtonImportuj"));
        ASSERT_TRUE(settle([this] {
            return window->progressBar()->isVisible() && window->progressBar()->value() > 0;
        }));
        ASSERT_NE(window->busyWindow(), nullptr);
        e.end();
        ASSERT_TRUE(settle([this] { return quiet(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->progressBar()->isVisible());
        scanner.SetLineRate(0);
    }
}
