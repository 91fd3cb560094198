// The service connection through the main window against the simulated
// scanner: the service window opens after START, shows the images, writes
// an image block by block and has it programmed, reads an image into a
// file, and copes with the scanner's refusals and errors and with the
// bridge pulled out.
#include "ScannerWindowTest.h"
#include "support/QtPrinters.h"

#include "app/Tformzqd640.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/DeviceTree.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "link/Tformzqd640queries.h"
#include "link/Tformzqd640serwis.h"
#include "link/Zqd640protocol.h"
#include "platform/FileDialogs.h"
#include "platform/ModalDialogs.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/Simulator.h"
#include "support/TestEnvironment.h"
#include "support/WaitingPipe.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds an image file as text: one type character, eight digits and the version padded with
// spaces to 24 characters, 33 in all, then one line of upper-case hex per block. Each block brings
// its own leading line break, so an empty list still gives a header line ended by CR LF.
QByteArray prgFile(char type, const QList<QByteArray>& blocks) {
    QByteArray file = QByteArray(1, type) + "15032024" + QByteArray("4.0.1").leftJustified(24, ' ');
    for (const QByteArray& b : blocks)
        file += "\r\n" + b.toHex().toUpper();
    return file + "\r\n";
}

// Block i holds 1 + i % 40 bytes, each of value i cut to eight bits, so lengths run 1 to 40 and
// start over. Block 40 is a single byte 0x28, and block 256 is 17 zero bytes where block 0 is one.
// No two of 300 blocks are equal, so a lost, repeated or swapped block shows in a comparison.
QList<QByteArray> blocksOf(int count) {
    QList<QByteArray> blocks;
    for (int i = 0; i < count; ++i)
        blocks.append(QByteArray(1 + i % 40, static_cast<char>(i)));
    return blocks;
}

// Clicks 6 pixels from the left edge at half height. A radio button answers to clicks on its
// indicator and label, and the centre of a widget stretched by its layout, where a click goes by
// default, can lie beyond both.
void clickRadio(QRadioButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Fixture that adds scripted file dialogs and a scripted service window to the connected main
// window. Tests set chosenFile before a click that opens a file dialog, do their work in the
// script given to serve(), and look at the frames, boxes and files afterwards.
class ServiceConnection : public ScannerWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ScannerWindowTest::SetUp();
        // The handler reads chosenFile when a dialog opens, not now, so a test may change it
        // between two dialogs. An empty name plays the user cancelling. Each request is kept in
        // dialogs for later checks.
        testenv::setFileDialogHandler([this](const filedialog::Request& r) {
            dialogs.append(r);
            filedialog::Result result;
            result.accepted = !chosenFile.isEmpty();
            result.fileName = chosenFile;
            return result;
        });
    }
    void TearDown() override {
        // The window goes first, while its file dialogs are still answered. The handler holds a
        // pointer to this fixture, so it has to be taken out before the fixture is destroyed.
        ScannerWindowTest::TearDown();
        testenv::setFileDialogHandler({});
    }

    // The three images' identification has come back.
    bool identified(const TFormZQD640Serwis& w) const {
        // Both halves are needed: a filled label does not tell whether other questions are still
        // queued, and a quiet link does not tell whether a reply has come.
        return quiet() && !w.LabelZQD640WersjaWartosc->text().isEmpty();
    }
    // Connects with "Serwis" and works the service window with the script
    // while it is up; returns the window's modal result.
    int serve(const std::function<void(TFormZQD640Serwis&)>& script, bool waitForImages = true) {
        // These two tell the outcomes apart: ran stays false when no service window came up, and
        // result keeps -1 until the script has finished.
        bool ran = false;
        int result = -1;
        // Stands in for the modal loop of the dialog: the script runs inside this call, and the
        // value returned is the dialog's result. The lambda refers to locals of serve() and to the
        // script, so it is valid only while serve() runs.
        testenv::setDialogHandler([&](QDialog& dialog) {
            auto* w = qobject_cast<TFormZQD640Serwis*>(&dialog);
            // Any other dialog fails the test and is rejected at once, so that the caller gets
            // control back instead of going on with a null window.
            if (!w) {
                ADD_FAILURE() << "another window: " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            ran = true;
            // The global pointer names the window while it is up. The wait after the menu click
            // relies on the same pointer becoming null again.
            EXPECT_EQ(FormZQD640Serwis, w);
            w->show();
            // Skipped when the test makes the identification itself fail, since the version label
            // would then not fill and the wait would run out.
            if (waitForImages) {
                EXPECT_TRUE(settle([&] { return identified(*w); }));
            }
            script(*w);
            // Stores the result for serve() as well as handing it to the dialog's caller. It is
            // read after the script, so a window the script closed reports how it was closed. A
            // failed ASSERT in a script leaves the script alone, and this line still runs.
            return result = w->result();
        });
        real::trigger(*window, "MenuItemSerwis");
        // The window counts as finished when the script has run and the global pointer is null, so
        // a test can go on to check the main window or open the next service window.
        EXPECT_TRUE(settle([&] { return ran && !FormZQD640Serwis; }));
        // The handler above must not stay in place past this function, because the locals it
        // refers to end here.
        RefuseUnscriptedWindows();
        return result;
    }
    // The file is closed and flushed when f goes out of scope on return, so the whole content is
    // on disk before the window opens the path.
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The service frames that went out, in order.
    QList<QByteArray> actFrames() const {
        // Picks the frames whose second byte, the code, is 0x0F. The size check keeps at(1) within
        // the frame. The list reaches back to the last ClearReceived(), so a test that clears late
        // sees fewer frames.
        QList<QByteArray> out;
        for (const QByteArray& f : scanner.Received())
            if (f.size() > 1 && static_cast<unsigned char>(f.at(1)) == 0x0F)
                out.append(f);
        return out;
    }
    // Without a busy window this gives an empty text, so a comparison fails with a readable
    // difference instead of a null pointer being followed.
    QString busyText() const {
        return window->scannerCommands().busyWindow()
                   ? window->scannerCommands().busyWindow()->StatusText()
                   : QString();
    }

    // Removed with its content when the fixture is destroyed, so files written or saved by a test
    // need no cleaning up.
    QTemporaryDir dir;
    QList<filedialog::Request> dialogs;
    // The name the next file dialog returns, for opening and saving alike; while it is empty the
    // dialogs are cancelled.
    QString chosenFile;
};

} // namespace

// Walks through a whole visit without a transfer: connect, identify the three images, leave. Image
// 2 is made absent beforehand so that a disabled row is seen next to two enabled ones.
TEST_F(ServiceConnection, TheWindowShowsTheImagesAndLeavingEndsTheConnection) {
    sim::Image loader;
    loader.present = false;
    loader.version = "";
    scanner.SetImage(2, loader);
    serve([this](TFormZQD640Serwis& w) {
        EXPECT_EQ(w.LabelZQD640WersjaWartosc->text(), "3.9.20");
        EXPECT_EQ(w.LabelZQD620WersjaWartosc->text(), "2.1.0");
        EXPECT_TRUE(w.RadioButtonZQD620->isEnabled());
        EXPECT_FALSE(w.LabelZQDLoaderWersja->isEnabled()) << "the scanner has no loader";
        // The same size is checked in two places, the radio button's tag and the figure the link
        // works with: 1 KiB is 1024 bytes.
        EXPECT_EQ(w.RadioButtonZQD620->Tag, 1024);
        EXPECT_EQ(linkUi().SystemImageBytes(), 1024) << "the programming time-out's size";
        EXPECT_TRUE(w.RadioButtonZQD640->isChecked());
        EXPECT_TRUE(w.ToolButtonOdczytaj->isEnabled());
        EXPECT_TRUE(w.Idle);
        EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
        EXPECT_FALSE(window->menuBar()->isEnabled()) << "the main window waits";
        EXPECT_TRUE(scanner.ServiceMode());
        // The exact list also proves that nothing else was sent. In each frame the first byte is
        // the length and the last brings the sum to zero modulo 256: 08 + 04 + 0A is 16 hex, and
        // EA completes it to 100 hex.
        EXPECT_EQ(scanner.Received(), QList<QByteArray>({
                                          frameBytes("05018001"
                                                     "79"),
                                          frameBytes("08040A00000000EA"),
                                          frameBytes("08040B00000000E9"),
                                          frameBytes("08040C00000000E8"),
                                      }));
        // Cleared before leaving, so that the comparison after the window is gone sees just what
        // leaving sends.
        scanner.ClearReceived();
        QTest::mouseClick(w.ToolButtonPowrot, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    // The port may close a little after the window does, so this is waited for before the frames
    // are compared.
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    EXPECT_EQ(scanner.Received(), QList<QByteArray>{frameBytes("040500F7")});
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemPolacz")->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemKoniec")->isEnabled());
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);
}

// A file chunk that comes on a service connection belongs to no import:
// the scanner's entry keeps what it holds and nothing is asked for.
TEST_F(ServiceConnection, AFileChunkBelongsToNoImport) {
    // The entry carries the number 0000002D, the same as in the chunk fed in below, so the chunk
    // cannot be passed over merely because no entry matches it.
    SessionNode* entry = window->scannerCommands().deviceTree().AddDeviceNode(
        &window->deviceRoot()->sessionNode(), "0000002D", 9, "RAPORT", 1);
    entry->document()->add("0=AA");
    serve([&](TFormZQD640Serwis& w) {
        const QStringList before = entry->document()->toStringList();
        // One chunk with a data byte and one without any, since an empty chunk could be handled on
        // a path of its own.
        for (const QString& data : {QStringLiteral("01"), QString()}) {
            SCOPED_TRACE(data.toStdString());
            // Handed straight to the window's link interface, as the simulated scanner has no
            // reason to send a file chunk here. The call returns after handling it, so the checks
            // below need no waiting.
            linkUi().ReceiveFileChunk(ReplyFrame::Parse(BuildFrame("43000000002DFF00" + data)));
            EXPECT_EQ(entry->document()->toStringList(), before);
            EXPECT_TRUE(window->link().QueueEmpty());
            EXPECT_EQ(window->link().FileBytes(), 0);
            EXPECT_EQ(window->treeView()->topLevelItemCount(), 1);
        }
        QTest::mouseClick(w.ToolButtonPowrot, Qt::LeftButton);
    });
    ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
}

// Uses 300 blocks so that the one-byte block number passes 255 and starts again: block 255 goes
// out as 255, block 256 as 0 and block 299 as 43.
TEST_F(ServiceConnection, AnImageIsWrittenBlockByBlockThenProgrammed) {
    const QList<QByteArray> blocks = blocksOf(300);
    chosenFile = writeFile("program.prg", prgFile('1', blocks));
    // The first two blocks take the scanner long (version check, format).
    scanner.AddFault({sim::FaultKind::DelayReply, 0x0F, 2, 0, 0, 300});
    // Gathered while the transfer runs and compared after it, because the busy window that shows
    // them is gone by then.
    QStringList texts;
    serve([&](TFormZQD640Serwis& w) {
        QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
        ASSERT_TRUE(w.ToolButtonWyslij->isEnabled());
        QTest::mouseClick(w.ToolButtonWyslij, Qt::LeftButton);
        EXPECT_FALSE(w.Idle);
        const ScannerLink& link = window->link();
        // Waiting for the step together with a running exchange catches the moment when the block
        // is out and its reply is still held back; the delayed replies make that moment long
        // enough to see.
        ASSERT_TRUE(settle([&] { return link.ServiceStep() == 1 && link.ExchangeRunning(); }));
        texts << busyText();
        ASSERT_NE(window->scannerCommands().busyWindow(), nullptr);
        EXPECT_EQ(window->scannerCommands().busyWindow()->parentWidget(), &w)
            << "it holds the service window";
        EXPECT_FALSE(w.ToolButtonPowrot->isEnabled());
        ASSERT_TRUE(settle([&] { return link.ServiceStep() == 2 && link.ExchangeRunning(); }));
        texts << busyText();
        // In step 2 the first block has been acknowledged and the second has not, so the count is
        // the size of block 0, one byte.
        EXPECT_EQ(w.SentBytes, blocks.at(0).size()) << "the picture follows the blocks";
        // Needs all three: the scanner has programmed, the version questions that follow are
        // answered, and the window has come to rest. The longer limit leaves room for 300
        // exchanges.
        ASSERT_TRUE(settle([&] { return scanner.Programmed() && quiet() && w.Idle; }, 20000));
        EXPECT_EQ(w.SentBytes, 0);
        EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
        EXPECT_EQ(link.ServiceStep(), 0);
    });
    EXPECT_EQ(scanner.WrittenImage(), blocks);
    const QString head = window->messages().Msg("REQACT") + "\r\n";
    EXPECT_EQ(texts, QStringList({head + window->messages().Msg("REQACT1"),
                                  head + window->messages().Msg("REQACT2")}));

    const QList<QByteArray> act = actFrames();
    // 300 blocks, one end block and one programming request. Asserted first, because the fixed
    // positions below would otherwise reach past the list.
    ASSERT_EQ(act.size(), 300 + 2);
    // ASSERT rather than EXPECT, so that one shifted block stops the loop and does not report some
    // 300 differences.
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ(act.at(k), frameBytes(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, k % 256,
                                                        blocks.at(k).toHex())))
            << k;
    EXPECT_EQ(act.at(300), frameBytes("050F002CC0")) << "the end block";
    EXPECT_EQ(act.at(301), frameBytes("050F0100EB")) << "programming";
    // The versions are read again after programming: the program's and
    // the system's.
    const QList<QByteArray> all = scanner.Received();
    // The position is looked up in the full list, since the version questions have code 0x04 and
    // do not appear among the frames kept by actFrames().
    const int programmed = static_cast<int>(all.indexOf(frameBytes("050F0100EB")));
    EXPECT_EQ(all.mid(programmed + 1, 2),
              QList<QByteArray>({frameBytes("08040A00000000EA"), frameBytes("08040B00000000E9")}));
}

TEST_F(ServiceConnection, AWrittenLoaderEndsWithTheNoticeAndNothingMore) {
    chosenFile = writeFile("loader.prg", prgFile('3', blocksOf(3)));
    serve([&](TFormZQD640Serwis& w) {
        QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
        // The window takes the type from the file's first character, here 3, and this is what
        // turns the end of the transfer into the loader's notice.
        EXPECT_EQ(w.LabelPCTypWartosc->text(), w.LoaderName);
        scanner.ClearReceived();
        QTest::mouseClick(w.ToolButtonWyslij, Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return scanner.Programmed() && quiet() && w.Idle; }));
    });
    // Checked before last() is used. The notice has already been answered by the scripted boxes,
    // so the script above did not have to deal with it.
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& box = ScriptedBoxes::instance().last();
    EXPECT_EQ(box.caption, window->messages().Msg("INFORMATION"));
    EXPECT_EQ(box.text, window->messages().MsgShown("LOADERISLOADED"));
    EXPECT_TRUE(box.text.contains("\r\n")) << "its line breaks are real";
    EXPECT_EQ(box.icon, msgbox::Icon::Information);
    ASSERT_FALSE(scanner.Received().isEmpty());
    EXPECT_EQ(scanner.Received().last(), frameBytes("050F0100EB")) << "no versions asked for";
}

// Runs real modal windows instead of serve(), because the point is the nesting: a message box over
// the busy window over the service window, with the connection lost while all three are up.
TEST_F(ServiceConnection, PullingTheBridgeOutUnderTheLoaderNoticeLeavesTheNoticeAndNothingElse) {
    chosenFile = writeFile("loader.prg", prgFile('3', blocksOf(3)));
    // Guarded pointers turn null when their widgets are destroyed, which lets the test ask about
    // both windows after they are gone.
    QPointer<TFormZQD640Serwis> service;
    QPointer<QWidget> busy;
    real::ModalSteps steps;
    steps
        .then(
            [&](QWidget* w) {
                service = qobject_cast<TFormZQD640Serwis*>(w);
                ASSERT_NE(service, nullptr);
                // The user waits for the images to show, then sends the
                // loader; the window's own loop runs meanwhile.
                auto* wait = new QTimer(service);
                // The wait is a timer, not a loop, so that this step returns and the service
                // window's own event loop can receive the replies. Being a child of the window,
                // the timer ends with it.
                wait->setInterval(10);
                QObject::connect(wait, &QTimer::timeout, service, [&, wait] {
                    if (!identified(*service))
                        return;
                    // Stopped before the clicks: once the transfer is over the link is quiet
                    // again, and a later tick would open and send the file a second time.
                    wait->stop();
                    real::click(service->ToolButtonOtworz);
                    real::click(service->ToolButtonWyslij);
                });
                wait->start();
            },
            "TFormZQD640Serwis")
        .then(
            [&](QWidget* box) {
                busy = window->scannerCommands().busyWindow();
                EXPECT_EQ(box->parentWidget(), busy.data()) << "the notice is the busy window's";
                // Watches for the box being deleted. It is a child of the busy window, so
                // destroying that window at once would take the box with it in the middle of its
                // own event loop.
                const QPointer<QWidget> notice(box);
                window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
                EXPECT_TRUE(notice && notice->isVisible()) << "the notice stays until it is read";
                // The service window is hidden straight away but must still exist here, as its
                // modal call has not returned yet.
                EXPECT_TRUE(service && !service->isVisible());
            },
            "QMessageBox")
        // The user is told the connection is gone, over the notice.
        .answer(QMessageBox::Ok)
        .answer(QMessageBox::Ok);
    QMenu* file = real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemPlik"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(real::clickMenuItem(file, real::part<QAction>(*window, "MenuItemSerwis")));
    EXPECT_TRUE(steps.finish());
    ASSERT_EQ(steps.boxes().size(), 2);
    EXPECT_EQ(steps.boxes().at(0).text, window->messages().MsgShown("LOADERISLOADED"));
    EXPECT_EQ(steps.boxes().at(1).text, window->messages().MsgShown("CONNECT_LOST"));
    // Both windows are destroyed only after the nested modal calls have unwound, hence the wait
    // rather than a direct check.
    EXPECT_TRUE(settle([&] { return service.isNull() && busy.isNull(); }));
    EXPECT_FALSE(window->scannerCommands().portOpen());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::menuItemUsable(real::part<QAction>(*window, "MenuItemSerwis")));
}

TEST_F(ServiceConnection, AnImageIsReadIntoAFile) {
    QFile golden(QStringLiteral(ZQD_TEST_DATA_DIR "/prg/system-read.prg"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    // Splitting at the line feed leaves a carriage return on each line, which chopped(1) takes
    // off, and an empty last piece after the final line break, where the loop below stops.
    const QList<QByteArray> lines = expected.split('\n');
    sim::Image system;
    system.version = "2.1.0";
    system.header = lines.at(0).chopped(1);
    for (int i = 1; i < lines.size() && !lines.at(i).isEmpty(); ++i)
        system.blocks.append(QByteArray::fromHex(lines.at(i).chopped(1)));
    system.sizeKiB = 1;
    scanner.SetImage(1, system);
    chosenFile = dir.filePath("read.prg");

    // The bar is back at 0 when the transfer ends, so the highest value it showed is recorded on
    // the way. The variable is declared outside serve() and so outlives the bar that reports to
    // it.
    int furthest = 0;
    serve([&](TFormZQD640Serwis& w) {
        QObject::connect(w.ProgressBar, &QProgressBar::valueChanged,
                         [&](int value) { furthest = qMax(furthest, value); });
        clickRadio(w.RadioButtonZQD620);
        ASSERT_TRUE(w.RadioButtonZQD620->isChecked());
        scanner.ClearReceived();
        QTest::mouseClick(w.ToolButtonOdczytaj, Qt::LeftButton);
        // The range is the size the scanner reports for the chosen image, 1 KiB, and not the
        // number of bytes that will really come.
        EXPECT_EQ(w.ProgressBar->maximum(), 1024);
        ASSERT_TRUE(settle([&] { return quiet() && w.Idle; }));
        EXPECT_EQ(w.ProgressBar->value(), 0);
        // The lines collected during the read are dropped once the file is saved, so the next read
        // starts empty.
        EXPECT_TRUE(window->link().ServiceReadLines().isEmpty());
    });
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.at(0).fileName, "BezNazwy.PRG");
    QFile read(chosenFile);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), expected);
    // 55 bytes in all. They are counted as data, not as the hex digits that carry them, which
    // would give 110, and the header adds nothing.
    EXPECT_EQ(furthest, 32 + 7 + 16) << "the bar counted every data byte";
    QList<QByteArray> asked;
    // Requests numbered 0 to 4, each once and in order; a repeated or skipped number fails the
    // comparison.
    for (int b = 0; b <= 4; ++b)
        asked.append(frameBytes(BuildActRequest(ZqdCode::ACT_READ_SYSTEM, b, QString())));
    EXPECT_EQ(actFrames(), asked);
}

TEST_F(ServiceConnection, AShortHeaderIsSavedAsItCameAndRefusedWhenOpened) {
    sim::Image program;
    // Twelve characters instead of the 33 of a full header, because the version is not padded to
    // 24.
    program.header = "1150120241.0";
    program.blocks = {QByteArray(4, 'x'), QByteArray(4, 'y')};
    scanner.SetImage(0, program);
    // One name serves both dialogs: the read saves to it, and the open that follows takes the same
    // file back in.
    chosenFile = dir.filePath("short.prg");
    serve([&](TFormZQD640Serwis& w) {
        QTest::mouseClick(w.ToolButtonOdczytaj, Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return quiet() && w.Idle; }));
        QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
        EXPECT_FALSE(w.ToolButtonWyslij->isEnabled());
    });
    QFile read(chosenFile);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // The header is kept as it came, without padding, and each data byte becomes two hex digits:
    // four times x, 78 hex, gives 78787878.
    EXPECT_EQ(read.readAll(), QByteArray("1150120241.0\r\n78787878\r\n79797979\r\n"));
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_EQ(ScriptedBoxes::instance().last().text,
              "Program nie jest poprawnym plikiem z programem dla ZQD640");
}

// An image file the system would not read is not called a faulty image:
// the user hears why it could not be opened, in the chosen language.
TEST_F(ServiceConnection, AnImageFileThatCannotBeReadSaysWhy) {
    // Each case fails for a different cause: a missing name, a directory, a named pipe and a
    // device whose content has no end, so reading it all would not return.
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {dir.filePath("gone.prg"), "SYSERR_NOTFOUND"},
        {dir.path(), "SYSERR_ISDIR"},
        // Opened to read, a named pipe waits for a writer: the window hung.
        {dir.filePath("pipe.prg"), "SYSERR_NOTFILE"},
        {QStringLiteral("/dev/zero"), "SYSERR_NOTFILE"},
    };
    // Takes the name used by the third case and must exist before the window tries to open it;
    // otherwise that case would report a missing file.
    const WaitingPipe pipe(dir.filePath("pipe.prg"));
    ASSERT_TRUE(pipe.made());
    serve([&](TFormZQD640Serwis& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reason);
            chosenFile = c.file;
            // The boxes pile up over the cases, so each case is measured against the count just
            // before its own click.
            const int before = ScriptedBoxes::instance().count();
            real::click(w.ToolButtonOtworz);
            ASSERT_EQ(ScriptedBoxes::instance().count(), before + 1);
            const msgbox::Request& box = ScriptedBoxes::instance().last();
            EXPECT_EQ(box.owner, &w);
            EXPECT_EQ(box.caption, window->messages().Msg("ERROR"));
            EXPECT_EQ(box.text, window->messages().MsgShown("OPEN_ERROR") + "\r\n" + c.file +
                                    "\r\n" + window->messages().MsgShown(c.reason));
            EXPECT_EQ(box.icon, msgbox::Icon::Error);
            EXPECT_FALSE(w.ToolButtonWyslij->isEnabled());
        }
    });
    EXPECT_FALSE(pipe.rescued());
}

// The user's two answers are tried in turn. The declined round comes first, so its check that
// nothing was programmed is made before the round that does program.
TEST_F(ServiceConnection, TheSameOrAnOlderVersionIsWrittenOnlyWhenTheUserSaysSo) {
    const QList<QByteArray> blocks = blocksOf(3);
    chosenFile = writeFile("program.prg", prgFile('1', blocks));
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again);
        // Forgets the boxes of the previous round, so that each round can expect exactly one.
        ScriptedBoxes::instance().reset();
        // The reply to the first 0x0F frame, block 0, carries status C2. This status leads to a
        // question about going on, not to the error box that 81 brings in the tests below.
        scanner.AddFault({sim::FaultKind::ErrorStatus, 0x0F, 1, 0xC2});
        ScriptedBoxes::instance().answer(again ? msgbox::Result::Yes : msgbox::Result::No);
        serve([&](TFormZQD640Serwis& w) {
            QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
            scanner.ClearReceived();
            QTest::mouseClick(w.ToolButtonWyslij, Qt::LeftButton);
            ASSERT_TRUE(settle([&] { return quiet() && w.Idle; }));
            EXPECT_TRUE(window->scannerCommands().portOpen()) << "the connection goes on";
            EXPECT_TRUE(w.ToolButtonWyslij->isEnabled());
            EXPECT_EQ(scanner.Programmed(), again);
            QTest::mouseClick(w.ToolButtonPowrot, Qt::LeftButton);
        });
        ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
        EXPECT_EQ(ScriptedBoxes::instance().last().caption, window->messages().Msg("QUESTION"));
        EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Question);
        const QList<QByteArray> act = actFrames();
        ASSERT_GE(act.size(), 2);
        EXPECT_EQ(act.at(0),
                  frameBytes(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, blocks.at(0).toHex())));
        if (again) {
            EXPECT_EQ(act.at(1), act.at(0)) << "the first block goes again";
        } else {
            // Declining sends one closing request, so the list has exactly two frames: the refused
            // block and 050F0200EA.
            EXPECT_EQ(act, QList<QByteArray>({act.at(0), frameBytes("050F0200EA")}))
                << "declined, nothing more";
        }
        // The next round connects afresh, so the port has to be closed before the loop goes on.
        ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    }
}

TEST_F(ServiceConnection, AScannerErrorDuringAWriteEndsTheConnectionUnderTheWindow) {
    chosenFile = writeFile("program.prg", prgFile('1', blocksOf(40)));
    ScriptedBoxes::instance().answerYes();
    serve([&](TFormZQD640Serwis& w) {
        QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
        scanner.SetLineRate(1200); // the transfer takes long enough to fail in it
        QTest::mouseClick(w.ToolButtonWyslij, Qt::LeftButton);
        // From step 3 on, the first blocks with their special handling are over, and the fault set
        // next hits an ordinary block in mid-transfer.
        ASSERT_TRUE(settle([&] { return window->link().ServiceStep() >= 3; }));
        scanner.AddFault({sim::FaultKind::ErrorStatus, 0x0F, 1, 0x81});
        // The error box asks whether to disconnect. The Yes scripted at the start closes the port
        // while the service window is still open.
        ASSERT_TRUE(settle([&] { return !window->scannerCommands().portOpen(); }, 20000));
        EXPECT_FALSE(scanner.Programmed());
        EXPECT_TRUE(w.isVisible()) << "the user had started: the window stays";
        // No request may stay attached to a window whose connection has gone. What needs the
        // scanner is disabled, and the way out stays usable.
        EXPECT_FALSE(w.HasOnRequest());
        EXPECT_TRUE(w.Idle);
        for (QWidget* c : std::initializer_list<QWidget*>{w.ToolButtonOtworz, w.ToolButtonWyslij,
                                                          w.ToolButtonOdczytaj, w.RadioButtonZQD640,
                                                          w.LabelZQD640WersjaWartosc})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_TRUE(w.ToolButtonPowrot->isEnabled());
        ASSERT_FALSE(scanner.Received().isEmpty());
        EXPECT_EQ(scanner.Received().last(), frameBytes("040500F7")) << "END went out";
        scanner.ClearReceived();
        QTest::mouseClick(w.ToolButtonPowrot, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_TRUE(
        ScriptedBoxes::instance().last().text.startsWith(window->messages().Msg("ERROR") + ": 81"));
    EXPECT_EQ(ScriptedBoxes::instance().last().buttons, msgbox::Buttons::YesNo);
    // Lets anything already posted run first; without it the empty list could just mean that a
    // frame had not gone out yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner.Received().isEmpty()) << "leaving afterwards sends nothing more";
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

TEST_F(ServiceConnection, AScannerThatStopsAnsweringDuringAReadCanBeLeft) {
    // In milliseconds, and short because the test has to sit through the whole time-out.
    window->link().SetReadTimeout(100);
    ScriptedBoxes::instance().answerYes();
    serve([&](TFormZQD640Serwis& w) {
        // Set after the images have been identified, and for code 0x0F, so the reply that goes
        // missing is the one to the first read request.
        scanner.AddFault({sim::FaultKind::NoReply, 0x0F, 1});
        QTest::mouseClick(w.ToolButtonOdczytaj, Qt::LeftButton);
        ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }, 10000));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Idle);
        EXPECT_FALSE(w.ToolButtonOdczytaj->isEnabled());
        EXPECT_FALSE(w.HasOnRequest());
        EXPECT_TRUE(window->link().ServiceReadLines().isEmpty()) << "nothing came";
        EXPECT_TRUE(w.close()) << "and the window can be left";
    });
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    EXPECT_TRUE(
        ScriptedBoxes::instance().last().text.startsWith(window->messages().Msg("ZQD_NOREPLY")));
    ASSERT_FALSE(scanner.Received().isEmpty());
    EXPECT_EQ(scanner.Received().last(), frameBytes("040500F7"));
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

// "Nie" to disconnecting keeps the connection, but the unanswered block is
// not sent again: the user is told that the image was not written or read,
// rather than find the window idle as after a transfer that worked.
class StoppedTransfer : public ServiceConnection, public ::testing::WithParamInterface<bool> {};

// Runs once as a write and once as a read, since both have to end with the same two boxes.
TEST_P(StoppedTransfer, SaysSo) {
    const bool writing = GetParam();
    // Short for the reply that never comes, long enough for the others on a
    // loaded machine under the sanitizers: one of them late is a second
    // question.
    window->link().SetReadTimeout(400);
    chosenFile = writeFile("program.prg", prgFile('1', blocksOf(40)));
    ScriptedBoxes::instance().answerNo(); // stay connected
    serve([&](TFormZQD640Serwis& w) {
        if (writing)
            QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
        // Added after the file is opened and just before the transfer starts, so it swallows the
        // reply to the first block or the first read request.
        scanner.AddFault({sim::FaultKind::NoReply, 0x0F, 1});
        QTest::mouseClick(writing ? w.ToolButtonWyslij : w.ToolButtonOdczytaj, Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return quiet() && w.Idle; }, 10000));
        EXPECT_TRUE(window->scannerCommands().portOpen()) << "the connection stays";
        EXPECT_FALSE(scanner.Programmed());
    });
    const QVector<msgbox::Request>& boxes = ScriptedBoxes::instance().shown();
    // The time-out question comes first, and after the No the notice that the transfer was not
    // done. A third box would mean that another reply was late as well.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.at(0).text.startsWith(window->messages().Msg("ZQD_NOREPLY")));
    EXPECT_EQ(boxes.at(1).text, window->messages().MsgShown("SERVICE_NOTDONE"));
    EXPECT_EQ(boxes.at(1).caption, window->messages().Msg("WARNING"));
}
INSTANTIATE_TEST_SUITE_P(WriteAndRead, StoppedTransfer, ::testing::Bool());

TEST_F(ServiceConnection, AnErrorBeforeTheUserDidAnythingClosesTheWindow) {
    // Code 0x04 is the identification request, so the very first question about the images fails,
    // before the user could press anything.
    scanner.AddFault({sim::FaultKind::ErrorStatus, 0x04, 1, 0x81});
    ScriptedBoxes::instance().answerYes();
    const int result = serve(
        [this](TFormZQD640Serwis& w) {
            ASSERT_TRUE(settle([&] { return !w.isVisible(); }));
            ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
        },
        false);
    // The window was closed by the program and not by the user, and its modal result says so.
    // Compare the error during a write, where the window stays open.
    EXPECT_EQ(result, TFormZQD640Serwis::ModalAbort);
    ASSERT_FALSE(scanner.Received().isEmpty());
    EXPECT_EQ(scanner.Received().last(), frameBytes("040500F7"));
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

TEST_F(ServiceConnection, UnpluggingDuringAWriteClosesTheWindowAndGivesTheProgramBack) {
    chosenFile = writeFile("program.prg", prgFile('1', blocksOf(40)));
    serve([&](TFormZQD640Serwis& w) {
        QTest::mouseClick(w.ToolButtonOtworz, Qt::LeftButton);
        scanner.SetLineRate(1200);
        QTest::mouseClick(w.ToolButtonWyslij, Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return window->link().ServiceStep() >= 3; }));
        ASSERT_NE(window->scannerCommands().busyWindow(), nullptr);
        // Cleared just before the unplugging, so an END frame found later could have come from
        // nothing else.
        scanner.ClearReceived();
        // The port's own path is passed, so the removed device is the one in use. The checks after
        // it do not wait: all of this must be done when the call returns.
        window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640", scanner.SlavePath());
        EXPECT_FALSE(w.isVisible()) << "no window left waiting for a transfer that cannot end";
        EXPECT_EQ(w.result(), TFormZQD640Serwis::ModalAbort);
        EXPECT_EQ(window->scannerCommands().busyWindow(), nullptr);
        EXPECT_FALSE(window->scannerCommands().portOpen());
    });
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(real::part<QAction>(*window, "MenuItemPolacz")->isEnabled());
    // Gives a posted END the chance to go out, so that the check for its absence means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scanner.Received().contains(frameBytes("040500F7"))) << "no END on a gone port";
    EXPECT_FALSE(scanner.Programmed());
}

// The bridge pulled out while an image is on its way: the user is told the
// connection is lost and that the image's transfer was not completed, as
// when the scanner stops answering; with no transfer under way, only that
// the connection is lost.
TEST_F(ServiceConnection, UnpluggingSaysWhetherAnImagesTransferWasLeftUnfinished) {
    chosenFile = writeFile("program.prg", prgFile('1', blocksOf(40)));
    // Each case names how to start and the condition that tells the bridge may be pulled. The idle
    // case starts nothing and is ready at once, so it shows the plain message without the second
    // line.
    const struct {
        const char* what;
        std::function<void(TFormZQD640Serwis&)> start;
        std::function<bool()> underWay;
        bool unfinished;
    } cases[] = {
        {"writing",
         [](TFormZQD640Serwis& w) {
             real::click(w.ToolButtonOtworz);
             real::click(w.ToolButtonWyslij);
         },
         [this] { return window->link().ServiceStep() >= 3; }, true},
        {"reading", [](TFormZQD640Serwis& w) { real::click(w.ToolButtonOdczytaj); },
         [this] { return window->link().ServiceReadLines().count() >= 2; }, true},
        {"idle", [](TFormZQD640Serwis&) {}, [] { return true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<TFormZQD640Serwis> service;
        // Splits the timer's work into two phases: first wait for the images and start the
        // transfer, then wait until it is under way and pull the bridge.
        bool started = false;
        real::ModalSteps steps;
        steps
            .then(
                [&](QWidget* w) {
                    service = qobject_cast<TFormZQD640Serwis*>(w);
                    ASSERT_NE(service, nullptr);
                    // The window's own loop runs while the user waits for
                    // the images, starts the transfer and pulls the bridge.
                    auto* wait = new QTimer(service);
                    wait->setInterval(10);
                    QObject::connect(wait, &QTimer::timeout, service, [&, wait] {
                        if (!started) {
                            if (!identified(*service))
                                return;
                            started = true;
                            // Slowed down after the identification, so that the short questions go
                            // fast and the transfer lasts long enough to be interrupted.
                            scanner.SetLineRate(1200);
                            c.start(*service);
                            return;
                        }
                        if (!c.underWay())
                            return;
                        // Stopped first, because the message box about the lost connection runs an
                        // event loop of its own, and another tick in it would report the removal a
                        // second time.
                        wait->stop();
                        window->scannerCommands().USBDeviceRemoved("/usb/1", "ZQD640",
                                                                   scanner.SlavePath());
                    });
                    wait->start();
                },
                "TFormZQD640Serwis")
            .answer(QMessageBox::Ok);
        QMenu* file = real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemPlik"));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(real::clickMenuItem(file, real::part<QAction>(*window, "MenuItemSerwis")));
        EXPECT_TRUE(steps.finish(20000));
        // One box in each case: an unfinished transfer adds a second line to the message and does
        // not open a second box.
        ASSERT_EQ(steps.boxes().size(), 1);
        const QString lost = window->messages().MsgShown("CONNECT_LOST");
        EXPECT_EQ(steps.boxes().at(0).text,
                  c.unfinished ? lost + "\r\n" + window->messages().MsgShown("SERVICE_NOTDONE")
                               : lost);
        EXPECT_TRUE(settle([&] { return service.isNull() || !service->isVisible(); }));
        EXPECT_FALSE(window->scannerCommands().portOpen());
        EXPECT_FALSE(scanner.Programmed());
        // Takes the slow rate off again, so that the next case does not identify its images at
        // 1200.
        scanner.SetLineRate(0);
    }
}

TEST_F(ServiceConnection, AnImageRowThatDidNotChangeKeepsTheUsersChoice) {
    serve([&](TFormZQD640Serwis& w) {
        clickRadio(w.RadioButtonZQD620);
        ASSERT_TRUE(w.RadioButtonZQD620->isChecked());
        // Builds a version reply for the program image. The version is filled with zero bytes to
        // 24: 3.9.20 is six characters and 18 zeros, 48 hex digits in the frame.
        const auto programBlock = [](const char* version) {
            return BuildFrame(
                "442A00000000"
                "01" +
                QString::fromLatin1(QByteArray(version).leftJustified(24, '\0').toHex().toUpper()) +
                "0001");
        };
        // The version the scanner has already reported, so the row has nothing new. The second
        // reply differs in the last digit alone, which is enough to count as a change and move the
        // choice.
        linkUi().HandleIdnReply(ReplyFrame::Parse(programBlock("3.9.20")));
        EXPECT_TRUE(w.RadioButtonZQD620->isChecked()) << "the same values: nothing to redo";
        linkUi().HandleIdnReply(ReplyFrame::Parse(programBlock("3.9.21")));
        EXPECT_EQ(w.LabelZQD640WersjaWartosc->text(), "3.9.21");
        EXPECT_TRUE(w.RadioButtonZQD640->isChecked()) << "a changed row chooses anew";
        QTest::mouseClick(w.ToolButtonPowrot, Qt::LeftButton);
    });
}
