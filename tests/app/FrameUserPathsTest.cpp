// The frame as the user sees it on the real widgets: the windows opened
// from the real menus, what they show, and how they answer the keys.
#include "app/Tformzqd640.h"
#include "charts/Tformzqd640przebiegi.h"
#include "core/Tformkonfiguracja.h"
#include "core/Tformo.h"
#include "documents/MeasurementDocument.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "link/Tformzqd640serwis.h"
#include "support/DocumentOf.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/ScannerConnection.h"
#include "support/SessionItems.h"
#include "support/ShownMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds nothing to its base but a suite name of its own; the tests use the main window the base
// holds.
class FrameUserPaths : public ShownMainWindowTest {};

// How many pixels of the widget, as it is shown, have the colour.
int pixelsOfColour(QWidget* widget, QRgb colour) {
    // The conversion gives each pixel the same 32-bit layout whatever the grab returned. The
    // comparison masks out the top byte, so that alpha plays no part.
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += (shown.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

} // namespace

TEST_F(FrameUserPaths, TheAboutLogoShowsNoMaskColour) {
    // Values that fail the checks at the end. An ASSERT inside the step leaves only the lambda, so
    // a step that stops early or never runs must still be noticed here.
    int magenta = -1;
    int logo = 0;
    // The step is set up before the menu is opened, since the dialog has to be examined and closed
    // while it is up. What it stores is read after finish().
    real::ModalSteps steps;
    steps.then(
        [&](QWidget* shown) {
            auto* about = qobject_cast<TFormO*>(shown);
            ASSERT_NE(about, nullptr);
            ASSERT_NE(about->FImageLogo, nullptr);
            magenta = pixelsOfColour(about->FImageLogo, qRgb(255, 0, 255));
            // Counts the pixels that differ from the window's background colour: the label's area
            // less its background pixels. A blank label of 100 by 40 would give 4000 - 4000 = 0
            // and fail.
            logo = about->FImageLogo->width() * about->FImageLogo->height() -
                   pixelsOfColour(about->FImageLogo,
                                  about->FImageLogo->palette().color(QPalette::Window).rgb());
            real::click(about->Button);
        },
        "TFormO");
    QMenu* help = real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemPomoc"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(real::clickMenuItem(help, real::part<QAction>(*window, "MenuItemInfo")));
    EXPECT_TRUE(steps.finish());
    EXPECT_EQ(magenta, 0) << "the logo's mask colour is see-through";
    EXPECT_GT(logo, 0) << "the logo itself is drawn";
}

// A high scale makes every window large against its screen; a large font
// does the same on the test's screen.
TEST_F(FrameUserPaths, NoWindowAsksForMoreThanItsScreenOffers) {
    // The application font is shared by the whole process, so the old one is kept here and put
    // back at the end; otherwise the later tests would run with huge letters.
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPixelSize(48);
    QApplication::setFont(large);
    // Checks the frame as well as the minimum size, so a window must lie wholly on the screen with
    // its title bar and borders. It is called after show(), when the frame has its place.
    const auto fits = [](QWidget& w) {
        SCOPED_TRACE(w.objectName().toStdString());
        const QRect area = w.screen()->availableGeometry();
        EXPECT_LE(w.minimumWidth(), area.width());
        EXPECT_LE(w.minimumHeight(), area.height());
        EXPECT_TRUE(area.contains(w.frameGeometry()))
            << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on "
            << area.width() << "x" << area.height();
    };
    // Only one main window at a time: it owns the program's globals.
    window.reset();
    // The reset above is needed: assigning alone would build the new window before the old one is
    // destroyed. The window is also made anew so that it is laid out with the large font from the
    // start.
    window = std::make_unique<TFormZQD640>(QStringList{"zqd640"});
    window->show();
    fits(*window);
    EXPECT_TRUE(window->statusBar()->isVisible());

    TFormZQD640Modify editor(window.get(), false);
    // Thirty rows of 48-pixel letters need some 1440 pixels of height, so the editor has to limit
    // itself and not grow with its content.
    for (int i = 0; i < 30; ++i)
        editor.AddRow("Strona", QStringLiteral("Wiersz %1").arg(i), "wartość", i + 1);
    editor.FormShow();
    editor.show();
    fits(editor);

    TFormKonfiguracja settings(window.get(), false, QString(), QString());
    settings.show();
    fits(settings);

    TFormZQD640Serwis service(window.get());
    service.show();
    fits(service);
    service.CloseAborted();
    QApplication::setFont(font);
}

// What is highlighted in the left tree is what the right pane shows.
TEST_F(FrameUserPaths, TheLeftTreeHighlightsOnlyWhatIsShown) {
    sim::Simulator scanner;
    ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
    restart(scannerArguments(scanner));
    // Taken after restart(), so that the tree and its items belong to the window now in use.
    QTreeWidget* tree = window->treeView();
    ASSERT_EQ(tree->currentItem(), window->deviceRoot());
    // The Active colour is the one a view paints its selection with while it has the focus, hence
    // the setFocus() below. Without the focus the selection may be drawn in another colour and go
    // unseen.
    const QRgb highlight = tree->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // The item's rectangle is widened to the full viewport, so a highlight drawn anywhere along
    // the row is found. A single pixel of the colour is enough.
    const auto highlighted = [&](QTreeWidgetItem* item) {
        QRect row = tree->visualItemRect(item);
        row.setLeft(0);
        row.setRight(tree->viewport()->width() - 1);
        const QImage shown = tree->viewport()->grab(row).toImage();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFF) == (highlight & 0xFFFFFF))
                    return true;
        return false;
    };
    tree->setFocus();
    EXPECT_FALSE(highlighted(window->deviceRoot()))
        << "the disconnected scanner is current, but no command can act on it";
    // The scanner is still current and still what the window shows; only the highlight is held
    // back.
    EXPECT_EQ(itemOf(*window, window->shownNode()), window->deviceRoot());

    // A document selected while connected stays highlighted and shown when
    // the connection ends.
    auto doc = std::make_unique<MeasurementDocument>();
    doc->add("[PROPERTIES]");
    doc->add("P_REGISTRATION=WA 12345");
    // The document is handed over with std::move, so from here on it is reached through its tree
    // item and doc is empty.
    TreeNode* document = itemOf(
        *window, window->documentCommands().AddDocumentNode(QString(), "A.zqd", std::move(doc)));
    {
        const ScannerConnection connection(*window, scanner);
        ASSERT_EQ(tree->currentItem(), document);
        EXPECT_TRUE(highlighted(document));
        // With the connection up, this button ends it. The port need not be closed when the click
        // returns, so the state is waited for before the tree is checked.
        real::click(real::part<QToolButton>(*window, "ToolButtonPolacz"));
        ASSERT_TRUE(settle([this] { return !window->scannerCommands().portOpen(); }));
    }
    ASSERT_EQ(tree->currentItem(), document);
    EXPECT_TRUE(highlighted(document));
    EXPECT_EQ(itemOf(*window, window->shownNode()), document);
    EXPECT_GT(window->treeViewData()->topLevelItemCount(), 0) << "the right pane shows it";

    // Clicks the middle of the root's row in the viewport, whose coordinates visualItemRect()
    // uses. The scanner becomes current without a highlight, and the document must lose its own.
    real::click(tree->viewport(), Qt::LeftButton,
                tree->visualItemRect(window->deviceRoot()).center());
    EXPECT_EQ(tree->currentItem(), window->deviceRoot());
    EXPECT_FALSE(highlighted(window->deviceRoot())) << "a click does not highlight it either";
    EXPECT_FALSE(highlighted(document));
}

// The settings dialog answers Enter and Escape as the system's dialogs do:
// Enter is OK, also on the focused OK button; Escape is Anuluj, or OK at
// the first start, which offers no Anuluj.
TEST_F(FrameUserPaths, TheSettingsDialogAnswersEnterAndEscape) {
    const struct {
        const char* what;
        bool firstStart;
        Qt::Key key;
        // Chooses the focused widget at the first start only: false there means the list. In the
        // settings rows the key goes to the OK button either way.
        bool onOk;
        int result;
    } cases[] = {
        {"Enter on OK at the first start", true, Qt::Key_Return, true, QDialog::Accepted},
        {"Enter in the list at the first start", true, Qt::Key_Enter, false, QDialog::Accepted},
        {"Escape at the first start", true, Qt::Key_Escape, false, QDialog::Accepted},
        {"Enter in the settings", false, Qt::Key_Return, false, QDialog::Accepted},
        {"Escape in the settings", false, Qt::Key_Escape, false, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither Rejected (0) nor Accepted (1), so a step that never ran cannot pass for an
        // answer.
        int result = -1;
        real::ModalSteps steps;
        steps.then(
            [&](QWidget* shown) {
                // The cast is unchecked and relies on the step running for the class named at the
                // end of then().
                auto* dialog = static_cast<TFormKonfiguracja*>(shown);
                EXPECT_EQ(dialog->ButtonAnuluj->isVisible(), !c.firstStart);
                QWidget* target = dialog->ButtonOK;
                if (!c.onOk && c.firstStart)
                    target = dialog->CheckListBox;
                target->setFocus();
                QTest::keyClick(target, c.key);
                // keyClick() delivers the key before it returns, so the result is already set, and
                // the hidden dialog can still be read inside the step.
                result = dialog->result();
                EXPECT_FALSE(dialog->isVisible());
            },
            "TFormKonfiguracja");
        // The first start page is called up directly, while the settings are opened through the
        // menu as a user would.
        if (c.firstStart) {
            window->ShowFirstStartLanguagePage();
        } else {
            QMenu* options =
                real::openMenuBarMenu(*window, real::part<QMenu>(*window, "MenuItemOpcje"));
            ASSERT_NE(options, nullptr);
            EXPECT_TRUE(real::clickMenuItem(options, real::part<QAction>(*window, "MenuItemBaza")));
        }
        EXPECT_TRUE(steps.finish());
        EXPECT_EQ(result, c.result);
    }
}

// A button of text alone is drawn as a button, not as a label: its edge is
// not the colour just inside it.
TEST_F(FrameUserPaths, TextButtonsLookLikeButtons) {
    // Compares the outermost pixel on the left with the one three further in, at half the height.
    // A flat label has the same colour in both places.
    const auto framed = [](QAbstractButton* button) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage shown = button->grab().toImage();
        const int y = shown.height() / 2;
        EXPECT_NE(shown.pixel(0, y), shown.pixel(3, y));
    };
    TFormZQD640Modify editor(window.get(), false);
    editor.AddRow("Strona", "Wiersz", "wartość", 1);
    editor.FormShow();
    editor.show();
    for (QAbstractButton* b : {editor.ToolButtonOK, editor.ToolButtonAnuluj})
        framed(b);

    // One run of type 6 is enough to fill the list. The window is given a pointer to this
    // document, which is declared first and so outlives it.
    const MeasurementDocument runs =
        documentOf({"[DATA]", "TYPE=6", "06COUNT=1", "06TYPE1=1", "06DESCRIPTION1=Obroty"});
    const RunKeys k = RunKeys::standard();
    TFormZQD640Przebiegi list(window.get(), &runs, k.count, k.data, k.type, k.description,
                              k.shortName, k.unit, k.address, k.dataMin, k.dataMax, false);
    list.show();
    for (QAbstractButton* b :
         {list.ToolButtonOK, list.ToolButtonAnuluj, list.ToolButtonZamien, list.ToolButtonWszystko})
        framed(b);

    TFormZQD640Serwis service(window.get());
    service.show();
    for (QAbstractButton* b : {service.ToolButtonPowrot, service.ToolButtonOtworz,
                               service.ToolButtonWyslij, service.ToolButtonOdczytaj})
        framed(b);
    service.CloseAborted();
}
