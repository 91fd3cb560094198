// The frame as the user sees it on the real widgets: the windows opened
// from the real menus, what they show, and how they answer the keys.
#include "app/Tformkonfiguracja.h"
#include "app/Tformo.h"
#include "app/Tformzqd640.h"
#include "documents/MeasurementDocument.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "link/Tformzqd640serwis.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/ScannerConnection.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FrameUserPaths : public ::testing::Test {
protected:
    void SetUp() override {
        TFormZQD640::environment().arguments = {"zqd640"};
        window = std::make_unique<TFormZQD640>();
        window->show();
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<TFormZQD640> window;
};

// How many pixels of the widget, as it is shown, have the colour.
int pixelsOfColour(QWidget* widget, QRgb colour) {
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += (shown.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

} // namespace

TEST_F(FrameUserPaths, TheAboutLogoShowsNoMaskColour) {
    int magenta = -1;
    int logo = 0;
    real::ModalSteps steps;
    steps.then(
        [&](QWidget* shown) {
            auto* about = qobject_cast<TFormO*>(shown);
            ASSERT_NE(about, nullptr);
            ASSERT_NE(about->FImageLogo, nullptr);
            magenta = pixelsOfColour(about->FImageLogo, qRgb(255, 0, 255));
            logo = about->FImageLogo->width() * about->FImageLogo->height() -
                   pixelsOfColour(about->FImageLogo,
                                  about->FImageLogo->palette().color(QPalette::Window).rgb());
            real::click(about->Button);
        },
        "TFormO");
    QMenu* help = real::openMenuBarMenu(*window, window->MenuItemPomoc);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(real::clickMenuItem(help, window->MenuItemInfo));
    EXPECT_TRUE(steps.finish());
    EXPECT_EQ(magenta, 0) << "the logo's mask colour is see-through";
    EXPECT_GT(logo, 0) << "the logo itself is drawn";
}

// A high scale makes every window large against its screen; a large font
// does the same on the test's screen.
TEST_F(FrameUserPaths, NoWindowAsksForMoreThanItsScreenOffers) {
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPixelSize(48);
    QApplication::setFont(large);
    const auto fits = [](QWidget& w) {
        SCOPED_TRACE(w.objectName().toStdString());
        const QRect area = w.screen()->availableGeometry();
        EXPECT_LE(w.minimumWidth(), area.width());
        EXPECT_LE(w.minimumHeight(), area.height());
        EXPECT_TRUE(area.contains(w.frameGeometry()))
            << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on "
            << area.width() << "x" << area.height();
    };
    window = std::make_unique<TFormZQD640>();
    window->show();
    fits(*window);
    EXPECT_TRUE(window->statusBar()->isVisible());

    TFormZQD640Modify editor(window.get(), false);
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
    QTreeWidget* tree = window->treeView();
    ASSERT_EQ(tree->currentItem(), window->deviceRoot());
    const QRgb highlight = tree->palette().color(QPalette::Active, QPalette::Highlight).rgb();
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
    EXPECT_EQ(window->shownNode(), window->deviceRoot());

    // A document selected while connected stays highlighted and shown when
    // the connection ends.
    auto doc = std::make_unique<MeasurementDocument>();
    doc->add("[PROPERTIES]");
    doc->add("P_REGISTRATION=WA 12345");
    TreeNode* document =
        window->AddDocumentNode(window->FOpenFiles->add(QString()), "A.zqd", std::move(doc));
    {
        ScannerConnection scanner(*window);
        ASSERT_EQ(tree->currentItem(), document);
        EXPECT_TRUE(highlighted(document));
        real::click(window->ToolButtonPolacz);
        ASSERT_TRUE(settle([this] { return !window->portOpen(); }));
    }
    ASSERT_EQ(tree->currentItem(), document);
    EXPECT_TRUE(highlighted(document));
    EXPECT_EQ(window->shownNode(), document);
    EXPECT_GT(window->treeViewData()->topLevelItemCount(), 0) << "the right pane shows it";

    real::click(tree->viewport(), Qt::LeftButton,
                tree->visualItemRect(window->deviceRoot()).center());
    EXPECT_EQ(tree->currentItem(), window->deviceRoot());
    EXPECT_FALSE(highlighted(window->deviceRoot())) << "a click does not highlight it either";
    EXPECT_FALSE(highlighted(document));
}
