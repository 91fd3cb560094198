// The connecting window, the busy window and the USB chooser, and the
// scanner connection through the main window against the simulated scanner.
#include "support/QtPrinters.h"

#include "ScannerWindowTest.h"
#include "app/Tformzqd640.h"
#include "core/StatusTextPanel.h"
#include "core/Tlog.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"
#include "link/Tformlaczenie.h"
#include "link/Tformzqd640queries.h"
#include "link/Tusbportmonitor.h"
#include "link/UsbPortChooser.h"
#include "link/Zqd640protocol.h"
#include "platform/ModalDialogs.h"
#include "support/EventWait.h"
#include "support/PaintCount.h"
#include "support/RealWidgets.h"
#include "support/RecordBuilders.h"
#include "support/ScriptedBoxes.h"
#include "support/Simulator.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// An owner with a central widget, a menu bar and a tool bar, as the main
// window has.
class Owner : public QMainWindow {
public:
    Owner() {
        // These two are what the window tests look at to see whether the owner is held: the
        // central widget and the menu bar are disabled during a lock and enabled again after it.
        setCentralWidget(new QLabel(QStringLiteral("centre")));
        menuBar()->addMenu(QStringLiteral("Plik"));
        show();
    }
};

} // namespace

TEST(ConnectingWindow, AbortHidesFirstThenTellsTheOwner) {
    Owner owner;
    TFormLaczenie window(&owner);
    // The constructor enters the window in the global FormLaczenie.
    EXPECT_EQ(FormLaczenie, &window);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Łączenie"));
    EXPECT_EQ(window.Button->text(), "&Przerwij");
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the size is fixed";
    window.show();
    // Starts as true so that the check below fails unless the callback has run and found the
    // window hidden already.
    bool visibleInCallback = true;
    int calls = 0;
    window.SetOnAbort([&](TFormLaczenie* sender) {
        EXPECT_EQ(sender, &window);
        visibleInCallback = window.isVisible();
        ++calls;
    });
    QTest::mouseClick(window.Button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(visibleInCallback);

    // A cleared callback has to be tolerated: the click then still hides the window and calls
    // nothing.
    window.SetOnAbort(nullptr);
    window.show();
    window.ButtonClick();
    EXPECT_FALSE(window.isVisible()) << "without a callback it only hides";
}

TEST(ConnectingWindow, TheWindowManagerCannotCloseIt) {
    Owner owner;
    TFormLaczenie window(&owner);
    window.show();
    QCloseEvent event;
    // sendEvent delivers at once, so the answer can be read on the next line. A QCloseEvent starts
    // out accepted, so the window has to refuse it explicitly to stay open.
    QCoreApplication::sendEvent(&window, &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(window.isVisible());
}

TEST(ConnectingWindow, ClosingLeavesTheOwnerAsItWas) {
    Owner owner;
    // The test holds the lock itself, in the place of the connection. FormClose must not release
    // it, because connecting may go on after this window has gone; the busy window behaves
    // differently and gives the owner back on closing.
    OwnerLock lock(&owner);
    TFormLaczenie window(&owner);
    window.show();
    window.FormClose();
    EXPECT_FALSE(owner.centralWidget()->isEnabled()) << "the connection enables the owner";
}

TEST(ConnectingWindow, ALongTranslatedLabelWidensTheWindow) {
    Owner owner;
    TFormLaczenie window(&owner);
    const int width = window.width();
    // Twice the left margin plus the button's width equals the window's width only when both
    // margins are the same: 50 + 100 + 50 = 200.
    EXPECT_EQ(window.Button->x() * 2 + window.Button->width(), width);
    window.LabelLaczenie->setText(QString(80, QLatin1Char('W')));
    window.FitToLabel();
    EXPECT_GT(window.width(), width);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // One pixel of difference is allowed because a centred position is rounded to whole pixels. A
    // 100 pixel button in a 201 pixel window stands at 50, and 2 * 50 + 100 is 200.
    EXPECT_LE(qAbs(window.Button->x() * 2 + window.Button->width() - window.width()), 1)
        << "the button stays centred";
    EXPECT_LE(qAbs(window.LabelLaczenie->x() * 2 + window.LabelLaczenie->width() - window.width()),
              1)
        << "and so does the label";
}

TEST(BusyWindow, OffersAbortOnlyWhenAskedAndKeepsItUsableWhileTheOwnerIsHeld) {
    Owner owner;
    TFormZQD640Queries window(&owner);
    EXPECT_EQ(window.windowTitle(), "ZQD640 <=> PC");
    // The window is not shown yet, so isVisible would be false for the button in any case.
    // isVisibleTo asks whether it would appear together with the window.
    EXPECT_FALSE(window.Button->isVisibleTo(&window));
    window.show();
    EXPECT_FALSE(owner.centralWidget()->isEnabled()) << "showing holds the owner";
    EXPECT_FALSE(owner.menuBar()->isEnabled());

    window.SetStatus(QStringLiteral("Odczyt drzewa"), false);
    EXPECT_FALSE(window.Button->isVisible());
    // Measured while the button is hidden, for comparison with the height once it is shown.
    const int plainHeight = window.height();
    window.SetStatus(QStringLiteral("Odczyt zawartości pliku.\r\nLiczba: 10"), true);
    EXPECT_TRUE(window.Button->isVisible());
    EXPECT_TRUE(window.Button->isEnabled()) << "the owner's lock must not reach the abort button";
    EXPECT_EQ(window.height(), plainHeight) << "the button's room was kept";
    EXPECT_EQ(window.StatusText(), QString::fromUtf8("Odczyt zawartości pliku.\r\nLiczba: 10"));

    int calls = 0;
    window.SetOnAbort([&](TFormZQD640Queries*) {
        // As with the connecting window, hiding comes before the callback, so the owner's code can
        // already act as if the window were gone.
        EXPECT_FALSE(window.isVisible());
        ++calls;
    });
    QTest::mouseClick(window.Button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(owner.centralWidget()->isEnabled()) << "closing gives the owner back";
    EXPECT_TRUE(owner.menuBar()->isEnabled());
}

// The window's size is fixed, the hidden button's room kept below the
// text: the window is not made anew, as under an X server it was when it
// grew to show "Przerwij" at the start of an import, while the line waited.
TEST(BusyWindow, KeepsItsSizeWhetherOrNotItOffersAbort) {
    Owner owner;
    TFormZQD640Queries window(&owner);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    window.SetStatus(QStringLiteral("Odczyt drzewa"), false);
    window.show();
    const QSize size = window.size();
    const QRect button = window.Button->geometry();
    EXPECT_TRUE(window.rect().contains(button)) << "the hidden button's room is inside";
    // The button starts below the last row of the text box, so showing it covers none of the text.
    EXPECT_GT(button.top(), window.ScrollBox->geometry().bottom());
    // Counts the window's resizes from here on.
    struct Resizes : QObject {
        int count = 0;
        // The filter only counts and returns false, so the window still receives its events.
        // Comparing sizes afterwards would miss a window that grew and shrank back in between; the
        // count does not.
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Resize;
            return false;
        }
    } resizes;
    window.installEventFilter(&resizes);
    // The sequence shows, hides and shows the button again, so both directions of the change are
    // covered.
    for (bool abortable : {true, false, true}) {
        window.SetStatus(QStringLiteral("Odczyt zawartości pliku."), abortable);
        // Layout work that Qt has posted runs here, so a resize that comes only from the event
        // loop is seen as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.Button->isVisible(), abortable);
        EXPECT_EQ(window.size(), size);
    }
    window.removeEventFilter(&resizes);
    EXPECT_EQ(resizes.count, 0);
}

TEST(BusyWindow, IgnoresCloseRequestsAndTakesAltF4) {
    Owner owner;
    TFormZQD640Queries window(&owner);
    window.show();
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.MenuItemAltF4->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    // The window has its own action on Alt+F4, and triggering it leaves the window open, so the
    // shortcut cannot be used to get past the refused close request.
    window.MenuItemAltF4->trigger();
    EXPECT_TRUE(window.isVisible());
}

// An import changes the byte count with every chunk: the window paints
// nothing for each of them on its own (a synchronous paint per chunk costs
// the import a third of its time), shows the latest soon after, and shows a
// new step at once.
TEST(BusyWindow, RunningFiguresArePaintedWithTheWindowNotEachOnItsOwn) {
    Owner owner;
    TFormZQD640Queries window(&owner);
    window.show();
    // A window that is not on the screen yet is not painted, and a count of 0 paints would then
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto bytes = [](int n) {
        return QString::fromUtf8("Odczyt zawartości pliku.\r\nLiczba odebranych bajtów: %1").arg(n);
    };
    window.SetStatus(bytes(0), true);
    EXPECT_EQ(window.LabelScrollBox->text(), bytes(0));

    {
        const PaintCount count(window.LabelScrollBox);
        // No events are processed inside the loop, so only paints made directly by SetStatus could
        // be counted. The counter's scope ends before the wait further down, which keeps the
        // later, permitted paint out of it.
        for (int i = 1; i <= 500; ++i)
            window.SetStatus(bytes(128 * i), true);
        EXPECT_EQ(count.paints(), 0);
    }
    // StatusText gives the latest text at once, 500 * 128 = 64000 bytes, while the label may still
    // show an older figure. QTRY_COMPARE runs the event loop until the label has caught up.
    EXPECT_EQ(window.StatusText(), bytes(64000));
    QTRY_COMPARE(window.LabelScrollBox->text(), bytes(64000));

    window.SetStatus(QString::fromUtf8("Odczyt drzewa katalogów i plików."), false);
    // Read without running the event loop: a text for another step must be in the label when
    // SetStatus returns, unlike the running byte count.
    EXPECT_EQ(window.LabelScrollBox->text(),
              QString::fromUtf8("Odczyt drzewa katalogów i plików."));
}

TEST(BusyWindow, ALongTextScrolls) {
    Owner owner;
    TFormZQD640Queries window(&owner);
    window.show();
    window.SetStatus(QStringLiteral("krótki"), false);
    // A short text gets a label as high as the visible area, so there is nothing to scroll. Twenty
    // lines make the label higher than that area, and this is what lets the box scroll.
    EXPECT_EQ(window.LabelScrollBox->height(), window.ScrollBox->viewport()->height());
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("wiersz %1").arg(i);
    window.SetStatus(lines.join("\r\n"), false);
    EXPECT_GT(window.LabelScrollBox->height(), window.ScrollBox->viewport()->height());
}

TEST(BusyWindow, ItsTextStandsOnTheWindowsOwnBackground) {
    Owner owner;
    TFormZQD640Queries window(&owner);
    window.show();
    window.SetStatus(QStringLiteral("Odczyt drzewa katalogów i plików."), false);
    // What the window shows: the box behind the text is the window's colour
    // nearly everywhere, the text itself a few dark strokes.
    const QImage shown = window.grab().toImage();
    // The grabbed image begins at the window's top left corner, so the box has to be expressed in
    // the window's coordinates.
    const QRect box(window.ScrollBox->mapTo(&window, QPoint(0, 0)), window.ScrollBox->size());
    const QRgb background = window.palette().color(QPalette::Window).rgb();
    int same = 0;
    int pixels = 0;
    // The image is in device pixels and the box in logical ones. At a ratio of 2 the logical point
    // (10, 5) is read at (20, 10).
    const qreal ratio = shown.devicePixelRatio();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x, ++pixels)
            same += shown.pixel(int(x * ratio), int(y * ratio)) == background;
    // Three quarters leaves room for the strokes of the text and their smoothed edges: of 30000
    // pixels more than 22500 must have exactly the window's colour.
    EXPECT_GT(same, pixels * 3 / 4) << "the text needs a background it can be read on";
}

TEST(UsbChooser, OkOnlyWhileARowIsSelected) {
    Owner owner;
    UsbPortChooser chooser(&owner, {{"ZQD640 A", "ZQD640-1"}, {"ZQD640 B", "ZQD640-2"}},
                           QString::fromUtf8("Wybór urządzenia ZQD640"), "&OK", "&Anuluj");
    EXPECT_EQ(chooser.FUSBList->topLevelItemCount(), 2);
    EXPECT_FALSE(chooser.FUSBOkButton->isEnabled());
    chooser.FUSBList->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(chooser.FUSBOkButton->isEnabled());
    chooser.FUSBList->clearSelection();
    EXPECT_FALSE(chooser.FUSBOkButton->isEnabled());

    // The handler takes the user's place when the dialog is run: it selects the second row and
    // accepts. Run then returns that row's second string, the port name, and an empty string when
    // the dialog is rejected.
    testenv::setDialogHandler([&](QDialog&) {
        chooser.FUSBList->topLevelItem(1)->setSelected(true);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(chooser.Run(), "ZQD640-2");
    testenv::setDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(chooser.Run(), "");
}

namespace {

// Supplies a fixed list of bridges, so the choice of a port can be tested without USB hardware.
// The list cannot change later; another set of bridges needs a new monitor, which useBridges
// installs.
class FakeBridges : public UsbDeviceSource {
public:
    explicit FakeBridges(QList<UsbBridgeInfo> bridges) : m_bridges(std::move(bridges)) {}
    QList<UsbBridgeInfo> Bridges() override { return m_bridges; }
    // There is no descriptor to watch, so no plugging or unplugging is ever announced from here.
    // The test of an unplugged bridge calls USBDeviceRemoved itself.
    int NotifierFd() const override { return -1; }
    void DrainNotifications() override {}

private:
    QList<UsbBridgeInfo> m_bridges;
};

class MainWindowLink : public ScannerWindowTest {
protected:
    void useBridges(QList<UsbBridgeInfo> bridges) {
        window->scannerCommands().UseUsbMonitor(std::make_unique<TUSBPortMonitor>(
            QStringLiteral("ZQD640"), std::make_unique<FakeBridges>(bridges)));
        real::trigger(*window, "MenuItemUSB");
    }
};

} // namespace

TEST_F(MainWindowLink, ConnectListImportAndDisconnect) {
    // Everything below talks to the simulator through this port, so a wrong port would make the
    // later checks meaningless.
    ASSERT_EQ(window->scannerCommands().comName(), scanner.SlavePath());
    const QByteArray dir = scanner.AddDirectory(sim::Ident(0), "POMIARY");
    records::RecordedRun run;
    run.parameters.append(records::RunParameter{});
    run.samples.append({1, 0, records::Single(800)});
    run.samples.append({1, 10, records::Single(900)});
    scanner.AddFile(dir, QByteArray("Przebieg"), 6, records::BuildRecordedRun(run));

    real::trigger(*window, "MenuItemPolacz");
    // Checked before any events are processed: the window and the lock on the main window must be
    // in place as soon as the menu action returns.
    ASSERT_NE(window->scannerCommands().connectingWindow(), nullptr);
    EXPECT_TRUE(window->scannerCommands().connectingWindow()->isVisible());
    EXPECT_FALSE(window->menuBar()->isEnabled()) << "the main window is held while connecting";
    EXPECT_TRUE(window->scannerCommands().connectingWindow()->Button->isEnabled());

    // The listing arrives through the event loop. The checks of the branch below need both
    // conditions, the line at rest and the connecting window gone.
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_EQ(window->deviceRoot()->imageIndex(), 8);
    // The one menu item serves both ways. Its text changes with the connection, and triggering it
    // again further down disconnects.
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->text(),
              QString::fromUtf8("Rozłą&cz"));
    EXPECT_FALSE(real::part<QAction>(*window, "MenuItemKoniec")->isEnabled());
    EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
    ASSERT_EQ(window->deviceRoot()->childCount(), 1);
    TreeNode* folder = window->deviceRoot()->childNode(0);
    ASSERT_EQ(folder->childCount(), 1);
    TreeNode* entry = folder->childNode(0);
    EXPECT_EQ(entry->text(), "Przebieg");
    EXPECT_EQ(window->deviceRoot()->document()->value("D_NAME"), "ZQD640");

    QCloseEvent close;
    QCoreApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted()) << "the program is not left while connected";

    // The import works on the tree's current item, so the entry has to be selected before the
    // action is checked and triggered.
    window->treeView()->setCurrentItem(entry);
    ASSERT_TRUE(real::part<QAction>(*window, "MenuItemImportuj")->isEnabled());
    // An imported document is added after the existing top-level items, so the old count is also
    // its index: with 2 items before, it is found at index 2.
    const int topLevel = window->treeView()->topLevelItemCount();
    real::trigger(*window, "MenuItemImportuj");
    ASSERT_NE(window->scannerCommands().busyWindow(), nullptr);
    EXPECT_TRUE(window->scannerCommands().busyWindow()->Button->isVisible())
        << "an import can be aborted";
    ASSERT_TRUE(
        settle([&] { return quiet() && window->treeView()->topLevelItemCount() > topLevel; }));
    auto* imported = asNode(window->treeView()->topLevelItem(topLevel));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->text(), "Przebieg.zqd");
    EXPECT_EQ(imported->document()->value("06COUNT"), "1");
    EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr)
        << "the busy window goes when the queue is empty";

    // The connection and the import have filled the simulator's record. It is emptied here so that
    // what follows can be compared with the closing request alone.
    scanner.ClearReceived();
    real::trigger(*window, "MenuItemPolacz");
    // No events have run since the menu action, so the branch goes before the closing exchange
    // with the scanner. The port closes only later, which is why the next line waits for it.
    EXPECT_EQ(window->deviceRoot()->childCount(), 0) << "the scanner's branch is emptied at once";
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    // The one request sent is 04 05 00 F7: length 4, the command 05 00, and a check byte that
    // brings the sum to 100 hex.
    EXPECT_EQ(scanner.Received(), QList<QByteArray>{QByteArray::fromHex("040500F7")});
    EXPECT_EQ(window->deviceRoot()->imageIndex(), 7);
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->text(), QString::fromUtf8("Połą&cz"));
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemKoniec")->isEnabled());
    EXPECT_EQ(window->treeView()->topLevelItemCount(), topLevel + 1) << "the document stays open";
}

TEST_F(MainWindowLink, PrzerwijOnTheConnectingWindowEndsTheAttempt) {
    scanner.AddFault({sim::FaultKind::NoReply, 0x01, -1});
    // The read timeout is ten times the 3000 allowed for the port to close after the click. If the
    // abort did not end the exchange itself, the wait would fail long before the timeout could
    // close the port.
    window->link().SetReadTimeout(30000);
    real::trigger(*window, "MenuItemPolacz");
    // Waits until the exchange has really begun, so the click has to interrupt a read in progress
    // and not just an empty queue.
    ASSERT_TRUE(settle([this] { return window->link().ExchangeRunning(); }));
    ASSERT_FALSE(window->menuBar()->isEnabled());
    TFormLaczenie* connecting = window->scannerCommands().connectingWindow();
    ASSERT_NE(connecting, nullptr);
    QTest::mouseClick(connecting->Button, Qt::LeftButton);
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }, 3000));
    EXPECT_EQ(window->scannerCommands().connectingWindow(), nullptr);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemPolacz")->isEnabled());
    // An attempt the user has broken off is not reported as an error, so no message box may
    // appear.
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}

TEST_F(MainWindowLink, PrzerwijOnTheBusyWindowStopsAnImport) {
    const QByteArray id =
        scanner.AddFile(sim::Ident(0), "RAPORT", 9, records::BuildReport(QByteArray(2000, 'r')));
    // The report has 2000 characters and goes out in chunks of at most 50, so it takes at least 40
    // of them and is far from finished when the first bytes have arrived.
    scanner.SetChunkSize(50);
    real::trigger(*window, "MenuItemPolacz");
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    // Set after the connection is up, so the listing is not slowed; from here on the import takes
    // real time and can be caught halfway.
    scanner.SetLineRate(115200);
    window->treeView()->setCurrentItem(window->deviceRoot()->childNode(0));
    const int topLevel = window->treeView()->topLevelItemCount();
    real::trigger(*window, "MenuItemImportuj");
    // Some bytes must have arrived before the click. Otherwise the test would stop an import that
    // had not started and say nothing about half a file.
    ASSERT_TRUE(settle([this] { return window->link().FileBytes() > 0; }));
    ASSERT_NE(window->scannerCommands().busyWindow(), nullptr);
    QTest::mouseClick(window->scannerCommands().busyWindow()->Button, Qt::LeftButton);
    ASSERT_TRUE(settle([this] { return quiet(); }));
    EXPECT_EQ(window->treeView()->topLevelItemCount(), topLevel) << "no document from half a file";
    EXPECT_TRUE(window->scannerCommands().portOpen()) << "the connection stays";
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

TEST_F(MainWindowLink, UnpluggingTheOpenBridgeDisconnectsAndGivesTheWindowBack) {
    scanner.AddDirectory(sim::Ident(0), "A");
    real::trigger(*window, "MenuItemPolacz");
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    ASSERT_EQ(window->deviceRoot()->childCount(), 1);

    window->scannerCommands().USBDeviceRemoved("/usb/9", "ZQD640 B", "ZQD640-OTHER");
    // Bridges are told apart by the third argument, so the removal of one with another port name
    // must not touch the open connection.
    EXPECT_TRUE(window->scannerCommands().portOpen()) << "another bridge changes nothing";

    // The late reply keeps the status request open, so the bridge disappears in the middle of an
    // exchange, with the busy window up and the main window held.
    scanner.AddFault({sim::FaultKind::DelayReply, 0x10, 1, 0, 0, 2000});
    window->link().QueueRequest(BuildStatRequest(ZqdCode::STAT_SUB));
    window->link().WMSendNext();
    ASSERT_NE(window->scannerCommands().busyWindow(), nullptr);
    ASSERT_FALSE(window->menuBar()->isEnabled());
    // The port of a pseudo-terminal is named by its path, as a bridge's is
    // by its serial number.
    window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640 A", scanner.SlavePath());
    // Read straight after the call, with no wait: the removal must close the port, drop the
    // windows and free the main window by itself, since no reply can be expected to finish the
    // exchange.
    EXPECT_FALSE(window->scannerCommands().portOpen());
    EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_EQ(window->deviceRoot()->childCount(), 0);
    EXPECT_EQ(window->deviceRoot()->imageIndex(), 7);
    EXPECT_EQ(real::part<QAction>(*window, "MenuItemPolacz")->text(), QString::fromUtf8("Połą&cz"));
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemKoniec")->isEnabled());
    EXPECT_EQ(real::part<StatusTextPanel>(*window, "StatusPanel0")->text(), "");
}

TEST_F(MainWindowLink, UsbPortChoice) {
    useBridges({});
    // Without a bridge there is nothing to choose, so the user gets a warning and the caller an
    // empty port name.
    EXPECT_EQ(linkUi().SelectPort(), "");
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().text, window->messages().MsgShown("NOUSBINFO"));
    EXPECT_EQ(ScriptedBoxes::instance().last().caption, window->messages().Msg("WARNING"));

    useBridges({{"/usb/1", "ZQD640 A", "ZQD640-1", ""}});
    EXPECT_EQ(linkUi().SelectPort(), "ZQD640-1") << "one bridge is taken without asking";

    useBridges({{"/usb/1", "ZQD640 A", "ZQD640-1", ""}, {"/usb/2", "ZQD640 B", "ZQD640-2", ""}});
    // Counts how often the chooser is run, which shows that two bridges lead to one question and
    // not to a repeated one.
    int shown = 0;
    testenv::setDialogHandler([&](QDialog& dialog) {
        ++shown;
        auto* chooser = qobject_cast<UsbPortChooser*>(&dialog);
        // An EXPECT and a plain return are used because the ASSERT macros return without a value,
        // which a lambda returning int does not allow.
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return int(QDialog::Rejected);
        EXPECT_EQ(chooser->windowTitle(), window->messages().MsgShown("WYBORUSB"));
        chooser->FUSBList->topLevelItem(1)->setSelected(true);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(linkUi().SelectPort(), "ZQD640-2");
    EXPECT_EQ(shown, 1);
}

TEST_F(MainWindowLink, DebugModeLogsEveryConnectionInAFileOfItsOwn) {
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const QByteArray oldTemp = qgetenv("TEMP");
    // TEMP has to point to the test's folder before the window is built, since the log's folder is
    // settled during construction. It is put back directly afterwards, and the log still goes to
    // the folder chosen then.
    qputenv("TEMP", logs.path().toLocal8Bit());
    // The fixture's window is destroyed first. Assigning the new one directly would build it while
    // the old one still existed, and both use globals such as Log.
    window.reset();
    window = std::make_unique<TFormZQD640>(
        QStringList{"zqd640", "DEBUG", "COMPORT=" + scanner.SlavePath()});
    qputenv("TEMP", oldTemp);
    // With an interval of a whole day, 86400000 ms, the link's timer does not fire during the
    // test, so only the test's own steps cause traffic.
    window->link().Timer()->setInterval(24 * 3600 * 1000);
    for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions())
        if (a->text().contains(scanner.SlavePath()))
            a->trigger();
    ASSERT_NE(Log, nullptr);

    real::trigger(*window, "MenuItemPolacz");
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    real::trigger(*window, "MenuItemPolacz");
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));

    const QStringList files = QDir(logs.path()).entryList({"*.txt"}, QDir::Files);
    // One connection was made and ended, so exactly one file is expected; starting the program
    // makes none by itself.
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    const QString prefix =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper() + "_";
    EXPECT_TRUE(files.at(0).startsWith(prefix)) << files.at(0).toStdString();
    QFile file(logs.filePath(files.at(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Requests are logged after >> and replies after <<. The START request adds up to 100 hex with
    // its check byte: 05 + 01 + 00 + 01 + F9. A reply's command byte is the request's plus 40 hex,
    // so 01 is answered by 41 and 05 by 45.
    EXPECT_TRUE(text.contains(">>'05010001F9'")) << text.toStdString();
    EXPECT_TRUE(text.contains("<<'0541")) << "the START reply";
    EXPECT_TRUE(text.contains(">>'040500F7'")) << "the END request";
    EXPECT_TRUE(text.contains("<<'044500B7'")) << "and its reply";
    EXPECT_TRUE(text.trimmed().endsWith("Stop")) << "the file ends with the connection";
}

// Started with DEBUG where the log's folder takes no file: the user is told
// so at once, and where the files go instead. A folder that took files at
// the start but is gone when a connection begins is told then.
TEST_F(MainWindowLink, DebugModeSaysWhenTheLogCannotBeMadeAndWhereItGoesInstead) {
    QTemporaryDir instead;
    ASSERT_TRUE(instead.isValid());
    const QByteArray oldTemp = qgetenv("TEMP");
    const QByteArray oldTmp = qgetenv("TMP");
    // The variables belong to the whole process and later tests read them too. The destructor
    // restores them even when an ASSERT leaves the test early.
    struct RestoreEnvironment {
        QByteArray temp, tmp;
        ~RestoreEnvironment() {
            qputenv("TEMP", temp);
            qputenv("TMP", tmp);
        }
    } restore{oldTemp, oldTmp};
    // Builds the window anew so that it reads TEMP and TMP as they are at that moment. Each call
    // must therefore come after the variables have been set.
    const auto restart = [&] {
        window.reset();
        window = std::make_unique<TFormZQD640>(
            QStringList{"zqd640", "DEBUG", "COMPORT=" + scanner.SlavePath()});
        window->link().Timer()->setInterval(24 * 3600 * 1000);
        for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions())
            if (a->text().contains(scanner.SlavePath()))
                a->trigger();
    };

    // No file can be made in a process's own folder of /proc, whoever runs
    // the tests.
    qputenv("TEMP", "/proc/self");
    qputenv("TMP", instead.path().toLocal8Bit());
    restart();
    // /proc/self is a link to the folder named by the process number. The message shows the
    // resolved path, so the expected texts are resolved in the same way.
    const QString refused = QFileInfo("/proc/self").canonicalFilePath();
    const QString used = QFileInfo(instead.path()).canonicalFilePath();
    {
        real::ModalSteps steps;
        // The answer is prepared before the window is shown, because the warning opens modally
        // during show and would otherwise wait for a user.
        steps.answer(QMessageBox::Ok);
        window->show();
        EXPECT_TRUE(steps.finish());
        ASSERT_EQ(steps.boxes().size(), 1);
        EXPECT_EQ(steps.boxes().at(0).title, window->messages().Msg("WARNING"));
        const QStringList lines = steps.boxes().at(0).text.split("\r\n");
        ASSERT_EQ(lines.size(), 6) << steps.boxes().at(0).text.toStdString();
        EXPECT_EQ(lines.at(0), window->messages().MsgShown("DEBUG_INFO1"));
        EXPECT_EQ(lines.at(1), window->messages().MsgShown("DEBUG_NODIR") + " '" + refused + "'");
        // Either reason is accepted, as the system may refuse the file as not found or as not
        // permitted.
        EXPECT_TRUE(lines.at(2) == window->messages().SystemReason(ENOENT) ||
                    lines.at(2) == window->messages().SystemReason(EACCES))
            << "why, in the chosen language: " << lines.at(2).toStdString();
        EXPECT_EQ(lines.at(4), window->messages().MsgShown("DEBUG_INFO3") + " '" + used + "'");
    }
    ASSERT_NE(Log, nullptr);
    // With TEMP refused the log has moved on to the folder in TMP, and the connection below must
    // really write its file there.
    EXPECT_EQ(Log->Directory(), used);
    real::trigger(*window, "MenuItemPolacz");
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    real::trigger(*window, "MenuItemPolacz");
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    EXPECT_EQ(QDir(used).entryList({"*.txt"}, QDir::Files).size(), 1) << "the log went there";

    // The folder goes after the start.
    auto gone = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(gone->isValid());
    qputenv("TEMP", gone->path().toLocal8Bit());
    restart();
    // Noted while the folder still exists; the later check then shows that the log kept to it and
    // did not silently move elsewhere.
    const QString goneFolder = Log->Directory();
    gone.reset();
    real::ModalSteps steps;
    steps.answer(QMessageBox::Ok);
    real::trigger(*window, "MenuItemPolacz");
    EXPECT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 1);
    // Three lines are expected: the message, the full name of the file that could not be made, and
    // the system's reason, which for a missing folder is ENOENT.
    EXPECT_EQ(steps.boxes().at(0).text, window->messages().MsgShown("DEBUG_NOFILE") + "\r\n" +
                                            Log->FileName() + "\r\n" +
                                            window->messages().SystemReason(ENOENT));
    EXPECT_TRUE(Log->FileName().startsWith(goneFolder + "/"));
    ASSERT_TRUE(
        settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
    EXPECT_TRUE(window->link().PortConnected()) << "the connection goes on without its log";
}
