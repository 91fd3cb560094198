// The service window on its own: its controls, the image file it loads,
// the rows of the scanner's images, what its actions ask of its callback,
// its close requests, its time estimate and its picture.
#include "support/QtPrinters.h"

#include "core/Myutils.h"
#include "link/PrgImage.h"
#include "link/ServiceTransfer.h"
#include "link/Tformzqd640queries.h"
#include "link/Tformzqd640serwis.h"
#include "platform/FileDialogs.h"
#include "support/EventWait.h"
#include "support/ScriptedBoxes.h"
#include "support/ShippedLanguage.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// A real, visible main window with a central widget and a menu bar, because the tests check that
// showing the service window disables both and that closing it enables the central widget again.
class Owner : public QMainWindow {
public:
    Owner() {
        setCentralWidget(new QLabel(QStringLiteral("centre")));
        menuBar()->addMenu(QStringLiteral("Plik"));
        resize(800, 600);
        show();
    }
};

// Each test gets a fresh window on its own owner, with the file dialogs answered by a script. The
// owner is declared before the window, so it outlives it even if TearDown were skipped. The
// answers live in chosenFile, and what the window did is collected in requests and senders for the
// test to compare.
class ServiceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<TFormZQD640Serwis>(&owner);
        // The handler reads chosenFile when a dialog opens, not when it is installed, so a test
        // can change the answer between two dialogs of one call. The request is recorded before
        // the answer is worked out, so cancelled dialogs are counted too.
        testenv::setFileDialogHandler([this](const filedialog::Request& r) {
            requests.append(r);
            filedialog::Result result;
            result.accepted = !chosenFile.isEmpty();
            result.fileName = chosenFile;
            return result;
        });
    }
    // The handler captures this, so it is taken out before the fixture goes. The window is
    // destroyed here, while the owner still exists.
    void TearDown() override {
        testenv::setFileDialogHandler({});
        window.reset();
    }

    // Answers the window's callback by recording who asked.
    void recordRequests() {
        // Only the sender is noted and no transfer is carried out, so a test that starts one has
        // to call EndTransfer itself to make the window idle again.
        window->SetOnRequest([this](QObject* sender) { senders.append(sender); });
    }
    // Returns the full path inside the temporary directory. The file is closed when f goes out of
    // scope, so its bytes are on disk before the caller hands the path to the window.
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Reports all three rows first and then calls DeviceImagesKnown to end the round. An absent
    // image is still given its version and size, which lets a test check that the row keeps them:
    // the system row has 2048 whether or not system is true.
    void present(bool program, bool system, bool loader) {
        window->SetImageRow(ServiceImage::Program, program, "3.9.20", 512 * 1024);
        window->SetImageRow(ServiceImage::System, system, "2.1.0", 2048);
        window->SetImageRow(ServiceImage::Loader, loader, "1.0.4", 1024);
        window->DeviceImagesKnown();
    }
    // Returns null when no button is checked. If several are, it adds a failure and returns the
    // last one in the order program, system, loader. It uses EXPECT because the ASSERT macros
    // cannot be used in a function that returns a value.
    TImageRadioButton* chosen() const {
        TImageRadioButton* found = nullptr;
        for (auto image : {ServiceImage::Program, ServiceImage::System, ServiceImage::Loader}) {
            if (window->ImageButton(image)->isChecked()) {
                EXPECT_EQ(found, nullptr) << "more than one image chosen";
                found = window->ImageButton(image);
            }
        }
        return found;
    }

    QTemporaryDir dir;
    Owner owner;
    std::unique_ptr<TFormZQD640Serwis> window;
    QList<QObject*> senders;
    QList<filedialog::Request> requests;
    // Empty means that the dialog is cancelled. Any other path is accepted as it stands, even if
    // no such file exists, which is how the tests reach the read and write failures.
    QString chosenFile;
    QString next; // the file chosen after a refusal
};

// The header line is 33 characters: the type digit 1, the date 15 03 2024 and a version field of
// 24, here with leading and trailing blanks. The two hex lines after it hold 5 and 2 bytes, so a
// loaded image has 3 lines and 7 bytes.
const QByteArray kImage = "1"
                          "15032024" +
                          QByteArray("  3.10 beta").leftJustified(24, ' ') +
                          "\r\n0102030405\r\na0b1\r\n";

// A click on the button's own mark, which is all a radio button takes.
void clickRadio(QRadioButton* button) {
    // Without a position QTest clicks the centre of the widget, which on a wide button can lie
    // away from the mark. The mark is at the left edge, so 6 pixels in and half way down hits it.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

} // namespace

TEST_F(ServiceWindow, CreatedAsDesigned) {
    EXPECT_EQ(window->objectName(), "FormZQD640Serwis");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Połączenie serwisowe"));
    EXPECT_EQ(window->ToolButtonPowrot->text(), QString::fromUtf8("&Powrót"));
    EXPECT_EQ(window->ToolButtonOdczytaj->text(), "O&dczytaj");
    EXPECT_EQ(window->LabelPC->text(), "PC ");
    EXPECT_EQ(window->LabelZQD->text(), "ZQD ");
    EXPECT_EQ(window->LabelLOADER->text(), window->RadioButtonZQDLoader->text());
    // The window has not been shown yet, so isVisible would be false for all its children.
    // isVisibleTo asks whether the button would appear if the window did.
    EXPECT_FALSE(window->RadioButtonZQDLoader->isVisibleTo(window.get()))
        << "the loader is never chosen by hand";
    EXPECT_TRUE(window->ToolButtonOtworz->isEnabled());
    // A widget also counts as disabled when a parent is. The open button was found enabled just
    // before, so these are not merely disabled along with the whole window.
    for (QWidget* w : std::initializer_list<QWidget*>{
             window->ToolButtonWyslij, window->ToolButtonOdczytaj, window->ToolButtonNIC,
             window->LabelZQD, window->RadioButtonZQD640, window->RadioButtonZQD620,
             window->ProgressBar})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QLabel* value : {window->LabelPCWersjaWartosc, window->LabelPCDataWartosc,
                          window->LabelPCTypWartosc, window->LabelZQD640WersjaWartosc})
        EXPECT_TRUE(value->text().isEmpty()) << value->objectName().toStdString();
    EXPECT_EQ(window->ProgramName, "PROGRAM");
    EXPECT_EQ(window->LoaderName, "LOADER");
    EXPECT_EQ(window->NoNameText, "BezNazwy");
    // This is only the starting range. Beginning a read replaces it with the size of the chosen
    // image, as the transfer test shows with 2048.
    EXPECT_EQ(window->ProgressBar->maximum(), 4194304);
    EXPECT_EQ(window->CellColour, QColor(0, 0, 0x80)) << "navy";
    EXPECT_EQ(window->SentColour, QColor(0xFF, 0xFF, 0x7F));
    EXPECT_TRUE(window->Idle);
    EXPECT_TRUE(window->NotStarted);
    EXPECT_TRUE(window->OpenDialog.mustExist);
    EXPECT_TRUE(window->SaveDialog.confirmOverwrite);
    EXPECT_EQ(filedialog::qtFilters(window->OpenDialog.filter),
              QStringList{QString::fromUtf8("Program dla przyrządu ZQD640 (*.prg)")});
}

// The image files' dialogs and the refusal of a file speak the English
// program's language, not the design's Polish.
TEST(ServiceWindowLanguage, TheShippedEnglishNamesTheFilesAndTheRefusal) {
    // The language is loaded before the window is built and stays loaded until the end of the
    // test, so the texts the window picks up while being created are the English ones.
    const LoadedLanguage language(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    // Stops here if the language file yielded no texts. Otherwise the comparisons below would fail
    // and point at the window instead of at the file.
    ASSERT_GT(L->TextCount(), 0);
    Owner owner;
    TFormZQD640Serwis window(&owner);
    EXPECT_EQ(filedialog::qtFilters(window.SaveDialog.filter),
              QStringList{"Program for the ZQD640 instrument (*.prg)"});
    EXPECT_EQ(window.PrgRefusedText, "This is not a valid program file for the ZQD640.");
    EXPECT_EQ(window.InformationText, "Information");
}

TEST_F(ServiceWindow, ShowingHoldsTheOwnerFixesTheSizeAndAsksForTheImages) {
    recordRequests();
    window->show();
    EXPECT_FALSE(owner.centralWidget()->isEnabled());
    EXPECT_FALSE(owner.menuBar()->isEnabled());
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "cannot be resized once shown";
    // The heights the stacked rows ask for, added up. The window must be taller than this sum, but
    // by no more than two progress bars: with a sum of 300 and a bar of 20, heights from 301 to
    // 340 pass.
    const int rows =
        window->ToolBar->sizeHint().height() + window->ToolBarZQD->sizeHint().height() +
        window->PanelZQD640->sizeHint().height() + window->PanelZQD620->sizeHint().height() +
        window->PanelZQDLoader->sizeHint().height() + window->ProgressBar->sizeHint().height();
    EXPECT_GT(window->height(), rows) << "a margin below the last controls";
    EXPECT_LE(window->height(), rows + 2 * window->ProgressBar->sizeHint().height());
    // The two widgets sit at different depths in the window, so their lower edges are mapped to
    // window coordinates before they are compared with its height.
    for (QWidget* last : {static_cast<QWidget*>(window->ProgressBar),
                          static_cast<QWidget*>(window->PanelPCProgramData)})
        EXPECT_LT(last->mapTo(window.get(), QPoint(0, last->height())).y(), window->height())
            << last->objectName().toStdString() << " keeps off the bottom edge";
    EXPECT_EQ(window->PanelPC->width(), window->width() / 2 - 1);
    // show() returns before the window has asked for anything. The request comes later from the
    // event loop, hence the wait with settle below.
    EXPECT_TRUE(senders.isEmpty()) << "the window asks once it is up";
    ASSERT_TRUE(settle([this] { return !senders.isEmpty(); }));
    EXPECT_EQ(senders, QList<QObject*>{window.get()});

    // This way of closing ends with ModalAbort and does not go through the callback, so the sender
    // count stays at the one request made after showing.
    window->CloseAborted();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), TFormZQD640Serwis::ModalAbort);
    EXPECT_TRUE(owner.centralWidget()->isEnabled()) << "closing gives the owner back";
    EXPECT_EQ(senders.size(), 1) << "closed without a close request";
}

TEST_F(ServiceWindow, AWideVersionCaptionWidensTheWindow) {
    window->show();
    const int plain = window->width();
    // A second window on the same owner, so that both widths come from the same fonts and style.
    // The caption is changed before show, because showing fixes the size.
    TFormZQD640Serwis wide(&owner);
    // Wide enough to widen the window, not so wide that the window would
    // outgrow the test's screen, which no window may.
    wide.LabelPCWersja->setText(QString(8, QLatin1Char('W')));
    wide.show();
    EXPECT_GT(wide.width(), plain);
    // What the panel has left after the caption must hold 24 of the letter W, as the version field
    // of an image header is 24 characters long.
    EXPECT_GE(wide.PanelPCProgram->width() -
                  wide.LabelPCWersja->fontMetrics().horizontalAdvance(wide.LabelPCWersja->text()),
              wide.LabelPCWersjaWartosc->fontMetrics().horizontalAdvance(QString(24, 'W')))
        << "24 wide letters fit beside the caption";
}

TEST_F(ServiceWindow, OpeningAnImageFile) {
    // The date label uses the short format of the regional settings. Fixing them to Polish makes
    // the expected text the same on any machine.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    chosenFile = writeFile("ok.prg", kImage);
    window->ToolButtonOtworzClick();
    EXPECT_FALSE(window->NotStarted);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).owner, window.get());
    EXPECT_EQ(requests.at(0).mode, filedialog::Mode::Open);
    // The version field in the file starts with two blanks and is padded to 24 characters; the
    // label shows it without either.
    EXPECT_EQ(window->LabelPCWersjaWartosc->text(), "3.10 beta");
    // The header's 15032024 is read as day, month and year, giving 15 March 2024.
    EXPECT_EQ(window->LabelPCDataWartosc->text(),
              QLocale(QLocale::Polish, QLocale::Poland)
                  .toString(QDate(2024, 3, 15), QLocale::ShortFormat));
    EXPECT_EQ(window->LabelPCTypWartosc->text(), window->ProgramName);
    EXPECT_EQ(window->TotalBytes, 7);
    EXPECT_EQ(window->ProgramLines->count(), 3);
    EXPECT_TRUE(window->ToolButtonWyslij->isEnabled());
    EXPECT_EQ(ScriptedBoxes::instance().count(), 0);

    // A file that is no image changes nothing of what was loaded.
    chosenFile = writeFile("bad.prg", "1"
                                      "31022005"
                                      "3.11                    \r\n00\r\n11\r\n");
    // The header names 31 February 2005, a date that does not exist. Its type digit, its version
    // of 24 characters and its hex lines have the same form as in the good file.
    window->ToolButtonOtworzClick();
    ASSERT_EQ(ScriptedBoxes::instance().count(), 1);
    const msgbox::Request& box = ScriptedBoxes::instance().last();
    EXPECT_EQ(box.owner, window.get());
    EXPECT_EQ(box.caption, "Informacja");
    EXPECT_EQ(box.text, "Program nie jest poprawnym plikiem z programem dla ZQD640");
    EXPECT_EQ(box.icon, msgbox::Icon::Warning);
    EXPECT_EQ(window->LabelPCWersjaWartosc->text(), "3.10 beta");
    EXPECT_EQ(window->TotalBytes, 7);
    // The old lines must still be there, not just the old labels: a refused file may not clear or
    // partly replace the image that is ready to be sent.
    EXPECT_EQ(window->ProgramLines->at(1), "0102030405");
    EXPECT_TRUE(window->ToolButtonWyslij->isEnabled());

    // So is a file that cannot be read, and a cancelled dialog does nothing.
    chosenFile = dir.filePath("missing.prg");
    window->ToolButtonOtworzClick();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 2);
    chosenFile.clear();
    window->ToolButtonOtworzClick();
    EXPECT_EQ(ScriptedBoxes::instance().count(), 2);
    EXPECT_EQ(window->TotalBytes, 7);
}

TEST_F(ServiceWindow, TheFirstImagePresentIsChosen) {
    struct Case {
        bool program, system, loader;
        ServiceImage chosen;
        // False when no image is present. The chosen field then only fills the row and is not
        // compared.
        bool any;
    };
    const Case cases[] = {
        {true, true, true, ServiceImage::Program, true},
        {false, true, true, ServiceImage::System, true},
        // The loader's button is hidden: it is read only when it is the
        // one image there is.
        {false, false, true, ServiceImage::Loader, true},
        {false, false, false, ServiceImage::Program, false},
    };
    // The cases run one after another on the same window, so each also checks that the previous
    // choice is withdrawn: the program chosen in the first case has to give way to the system
    // image in the second, and the last case has to leave no button checked.
    for (const Case& c : cases) {
        present(c.program, c.system, c.loader);
        EXPECT_EQ(window->ToolButtonOdczytaj->isEnabled(), c.any) << c.program << c.system;
        EXPECT_EQ(window->LabelZQD->isEnabled(), c.any);
        EXPECT_EQ(chosen(), c.any ? window->ImageButton(c.chosen) : nullptr)
            << c.program << c.system << c.loader;
        if (c.any) {
            EXPECT_TRUE(window->ImageButton(c.chosen)->font().bold());
        }
    }
    // The last case reported the system image as absent. Its size and version stay in the row, and
    // only the label is disabled.
    EXPECT_EQ(window->RadioButtonZQD620->Tag, 2048);
    EXPECT_FALSE(window->LabelZQD620WersjaWartosc->isEnabled());
    EXPECT_EQ(window->LabelZQD620WersjaWartosc->text(), "2.1.0");

    // SetImageRow returns whether the row changed. Here presence changes first, then nothing, then
    // the size from 2048 to 4096, and last the version, so each of the three values is seen to
    // count on its own.
    EXPECT_TRUE(window->SetImageRow(ServiceImage::System, true, "2.1.0", 2048));
    EXPECT_FALSE(window->SetImageRow(ServiceImage::System, true, "2.1.0", 2048))
        << "nothing changed";
    EXPECT_TRUE(window->SetImageRow(ServiceImage::System, true, "2.1.0", 4096));
    EXPECT_TRUE(window->SetImageRow(ServiceImage::System, true, "2.2.0", 4096));
}

TEST_F(ServiceWindow, ClickingAnImageChoosesItAlone) {
    window->show();
    present(true, true, false);
    ASSERT_EQ(chosen(), window->RadioButtonZQD640);
    // chosen() also fails the test when two buttons are checked, so this covers releasing the
    // program's button as well as checking the system's.
    clickRadio(window->RadioButtonZQD620);
    EXPECT_EQ(chosen(), window->RadioButtonZQD620);
    EXPECT_TRUE(window->RadioButtonZQD620->font().bold());
    EXPECT_FALSE(window->RadioButtonZQD640->font().bold());
    clickRadio(window->RadioButtonZQD620);
    EXPECT_EQ(chosen(), window->RadioButtonZQD620) << "a second click keeps it chosen";
}

TEST_F(ServiceWindow, ReadingAndWritingHoldTheWindowUntilTheTransferEnds) {
    window->show();
    present(true, true, true);
    window->RadioButtonProgramClick(window->RadioButtonZQD620);

    // Without a callback nothing starts.
    window->ToolButtonOdczytajClick();
    EXPECT_TRUE(window->Idle);
    // The direction is set even though nothing started. Reading therefore does not say that a
    // transfer is running; Idle does.
    EXPECT_TRUE(window->Reading);

    recordRequests();
    ASSERT_TRUE(settle([this] { return !senders.isEmpty(); })); // the identification
    senders.clear();
    QTest::mouseClick(window->ToolButtonOdczytaj, Qt::LeftButton);
    // For a read the sender is the radio button of the chosen image, not the read button, which
    // tells the callback which image is wanted. A write is reported with the send button itself.
    EXPECT_EQ(senders, QList<QObject*>{window->RadioButtonZQD620});
    EXPECT_EQ(window->ProgressBar->maximum(), 2048);
    EXPECT_EQ(window->ProgressBar->value(), 0);
    EXPECT_FALSE(window->Idle);
    for (QWidget* w :
         std::initializer_list<QWidget*>{window->ToolBar, window->PanelPC, window->PanelZQD})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    window->EndTransfer();
    EXPECT_TRUE(window->Idle);
    EXPECT_TRUE(window->ToolButtonOdczytaj->isEnabled());
    EXPECT_TRUE(window->ToolButtonPowrot->isEnabled());

    chosenFile = writeFile("ok.prg", kImage);
    QTest::mouseClick(window->ToolButtonOtworz, Qt::LeftButton);
    // Leaves a count behind as an earlier write would, so that finding 0 after the click proves
    // that starting a write resets it.
    window->SetSentBytes(5);
    senders.clear();
    QTest::mouseClick(window->ToolButtonWyslij, Qt::LeftButton);
    EXPECT_EQ(senders, QList<QObject*>{window->ToolButtonWyslij});
    EXPECT_FALSE(window->Reading);
    EXPECT_EQ(window->SentBytes, 0);
    EXPECT_FALSE(window->Idle);
    window->SetSentBytes(5);
    window->EndTransfer();
    EXPECT_EQ(window->SentBytes, 0) << "the picture starts empty again";
}

TEST_F(ServiceWindow, ATransferThatEndsWhileTheBusyWindowHoldsLeavesTheWindowUsable) {
    window->show();
    present(true, false, false);
    // An empty callback is enough for a read to start, whereas with none set the window stays
    // idle.
    window->SetOnRequest([](QObject*) {});
    window->ToolButtonOdczytajClick();
    ASSERT_FALSE(window->PanelZQD->isEnabled());
    // The exchange starts after the transfer has begun, and the transfer
    // ends before its busy window goes.
    auto busy = std::make_unique<TFormZQD640Queries>(window.get());
    busy->show();
    EXPECT_FALSE(window->ToolButtonPowrot->isEnabled());
    // The order matters. If the busy window put back the enabled states it found when it was
    // shown, closing it now would disable the controls that EndTransfer has just released, and the
    // loop below would catch that.
    window->EndTransfer();
    busy->FormClose();
    busy.reset();
    for (QWidget* w : std::initializer_list<QWidget*>{
             window->ToolButtonPowrot, window->ToolButtonOtworz, window->ToolButtonOdczytaj})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(ServiceWindow, CloseRequests) {
    recordRequests();
    window->show();
    ASSERT_TRUE(settle([this] { return !senders.isEmpty(); }));
    senders.clear();

    // Not while the busy window holds it, and not during a transfer: the
    // connection is not ended under an exchange. Escape asks as the close
    // box does.
    {
        TFormZQD640Queries busy(window.get());
        busy.show();
        // close() returns false when the window refuses the close event, so the return value alone
        // shows the refusal.
        EXPECT_FALSE(window->close());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        busy.FormClose();
    }
    window->SetImageRow(ServiceImage::Program, true, "1", 1024);
    window->DeviceImagesKnown();
    window->ToolButtonOdczytajClick();
    ASSERT_FALSE(window->Idle);
    EXPECT_FALSE(window->close());
    // The list was emptied before the busy window was shown, so this also proves that the refused
    // closes and the Escape key asked nothing. The size is tested first so that at(0) is not
    // reached on an empty list.
    EXPECT_TRUE(senders.size() == 1 && senders.at(0) == window->RadioButtonZQD640)
        << "only the read asked";
    window->EndTransfer();
    senders.clear();

    QTest::mouseClick(window->ToolButtonPowrot, Qt::LeftButton);
    EXPECT_EQ(senders, QList<QObject*>{window->ToolButtonPowrot});
    EXPECT_FALSE(window->isVisible());
    // An ordinary close ends with Rejected, which sets it apart from the ModalAbort of
    // CloseAborted.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(owner.centralWidget()->isEnabled());
}

TEST_F(ServiceWindow, TimeEstimate) {
    std::uint32_t now = 1000;
    // The test moves the clock by hand, so the elapsed times are exact and nothing has to wait.
    window->SetTickSource([&now] { return now; });
    window->TotalBytes = 1000;
    window->StartTimeEstimate();
    EXPECT_EQ(window->RemainingMs, -1) << "no estimate yet";
    EXPECT_EQ(window->BaseProgress, 0);
    now += 2000;
    window->UpdateTimeEstimate();
    EXPECT_EQ(window->RemainingMs, -1) << "nothing done yet";
    window->SetSentBytes(100);
    window->UpdateTimeEstimate();
    // 100 bytes took 2000 ms and 900 are left, which gives 2000 * 900 / 100 = 18000 ms.
    EXPECT_EQ(window->RemainingMs, 2000 * 900 / 100);
    window->StartTimeEstimate();
    EXPECT_EQ(window->BaseProgress, 100) << "a restart counts from where it stands";

    // Reading goes by the progress bar, which stops at its end.
    window->Reading = true;
    window->ProgressBar->setMaximum(500);
    window->ProgressBar->setValue(0);
    window->StartTimeEstimate();
    EXPECT_EQ(window->BaseProgress, 0);
    now += 1000;
    window->AdvanceProgress(50);
    window->UpdateTimeEstimate();
    // The same rule applied to the bar: 50 of 500 took 1000 ms, so the other 450 need 9000 ms.
    EXPECT_EQ(window->RemainingMs, 1000 * 450 / 50);
    // 50 plus 1000 would overshoot the maximum of 500, so the value has to stop there.
    window->AdvanceProgress(1000);
    EXPECT_EQ(window->ProgressBar->value(), 500);
    window->ProgressBar->setMaximum(0);
    window->UpdateTimeEstimate();
    EXPECT_EQ(window->RemainingMs, -1) << "no estimate without a size";
}

TEST_F(ServiceWindow, ThePictureShowsTheSentPart) {
    window->show();
    QWidget* box = window->PaintBox;
    ASSERT_GT(box->width(), 4);
    ASSERT_GT(box->height(), 4);
    // Each call draws the box afresh and counts the pixels that match the colour exactly, so a
    // blended or smoothed dot would not be counted.
    const auto count = [&](const QColor& colour) {
        const QImage image = box->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(window->CellColour), 0) << "nothing loaded, nothing drawn";
    const int cells = picture::CellCount(box->width(), box->height());
    EXPECT_EQ(window->CellCount, cells);

    window->TotalBytes = 100;
    window->SetSentBytes(30);
    const int sent = picture::FilledCells(30, cells, 100);
    // With no filled cell the two counts below could pass without showing any progress, so the
    // test insists on at least one.
    ASSERT_GT(sent, 0);
    EXPECT_EQ(count(window->SentColour), sent);
    EXPECT_EQ(count(window->CellColour), cells - sent);
    const QImage image = box->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), window->SentColour) << "filled from the top left";
    // The first dot is at (1, 1). Pixels with an even coordinate stay background, so these two
    // must have the same colour.
    EXPECT_EQ(image.pixelColor(0, 0), image.pixelColor(2, 0)) << "only odd pixels are dots";
}

TEST_F(ServiceWindow, SavingAReadImage) {
    window->show();
    present(true, false, false);
    window->SetOnRequest([](QObject*) {});
    window->ToolButtonOdczytajClick();
    window->AdvanceProgress(10);
    ASSERT_FALSE(window->Idle);

    TStringList lines;
    lines.add(QString::fromUtf8("1150320243.10 łódź"));
    lines.add("0A0B");
    chosenFile = dir.filePath("read.prg");
    QStringList failures;
    // Called when a file could not be written. Changing chosenFile here gives the next dialog a
    // different answer; with the same path it would be refused again and again.
    const auto failed = [&](const QString& file, int errorCode) {
        failures << file + "|" + QString::number(errorCode);
        chosenFile = next;
    };
    EXPECT_TRUE(window->SaveReadImage(lines, failed));
    EXPECT_TRUE(failures.isEmpty());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).mode, filedialog::Mode::Save);
    EXPECT_EQ(requests.at(0).fileName, "BezNazwy.PRG");
    QFile saved(chosenFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The text is stored in Windows-1250, one byte per letter, so the four letters of the last
    // word become B3 F3 64 9F. Each line ends with CR LF, the last one included.
    EXPECT_EQ(saved.readAll(), QByteArray("1150320243.10 \xB3\xF3\x64\x9F\r\n0A0B\r\n"));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(window->ProgressBar->value(), 0);
    EXPECT_TRUE(window->Idle);

    // A file that cannot be written is said, and the image is offered again
    // under that name rather than lost.
    window->ToolButtonOdczytajClick();
    lines.add("header");
    const QString refused = dir.filePath("no/such/dir/read.prg");
    chosenFile = refused;
    next = dir.filePath("second.prg");
    EXPECT_TRUE(window->SaveReadImage(lines, failed));
    ASSERT_EQ(failures.size(), 1);
    // The directories in the path do not exist, so opening the file fails with ENOENT, and that
    // code reaches the callback unchanged.
    EXPECT_EQ(failures.at(0), refused + "|" + QString::number(ENOENT));
    // One request came from the first save and two from this one: the refused name and the second
    // offer.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(QFileInfo(requests.at(2).fileName).fileName(), "read.prg");
    EXPECT_TRUE(QFile::exists(next));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(window->Idle);

    // Cancelled, also after a refusal: nothing is written, the lines go.
    window->ToolButtonOdczytajClick();
    lines.add("header");
    chosenFile = refused;
    next.clear();
    // The first answer is refused, then the callback makes chosenFile empty, which cancels the
    // second dialog. The result is false, yes the lines are emptied and the window is idle just as
    // after a successful save.
    EXPECT_FALSE(window->SaveReadImage(lines, failed));
    EXPECT_EQ(failures.size(), 2);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(window->Idle);
}

TEST_F(ServiceWindow, EscapeLeavesTheIdleWindowAsPowrotDoes) {
    recordRequests();
    window->show();
    ASSERT_TRUE(settle([this] { return !senders.isEmpty(); }));
    senders.clear();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Escape is reported with the return button as its sender, so the callback need not tell the
    // two ways of leaving apart.
    EXPECT_EQ(senders, QList<QObject*>{window->ToolButtonPowrot});
    EXPECT_FALSE(window->isVisible());
}
