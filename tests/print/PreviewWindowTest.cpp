// The preview window as the user meets it: its tool bar at any size, scale
// and language, and the keys of its buttons.
#include "PrintTestSupport.h"

#include "print/Tformpreview.h"
#include "print/WrappingToolBar.h"
#include "support/ShippedLanguage.h"

#include <QApplication>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A preview of three pages whose page is a picture as large as the zoom,
// printed by a count.
struct ThreePages {
    TFormPreview window{nullptr, 3, 1};
    int printed = 0;
    ThreePages() {
        window.OnRenderPage = [this](bool preview, int) { printed += preview ? 0 : 1; };
        window.OnPaintPage = [](QPixmap& picture, int zoom) {
            picture = QPixmap(2 * zoom, 3 * zoom);
            picture.fill(Qt::white);
        };
    }
    QList<QToolButton*> buttons() const {
        return {window.ToolButtonExit,    window.ToolButtonFirst,    window.ToolButtonPrevious,
                window.ToolButtonNext,    window.ToolButtonLast,     window.ToolButtonZoomIn,
                window.ToolButtonZoomOut, window.ToolButtonPrintPage};
    }
};

// Where the tool bar's buttons fail to be whole, usable and apart, one line
// each; empty when all are.
QStringList ButtonFaults(const ThreePages& preview) {
    QStringList faults;
    const QList<QToolButton*> buttons = preview.buttons();
    const QRect client = preview.window.rect();
    for (QToolButton* b : buttons) {
        const QString name = b->objectName();
        const QRect at(b->mapTo(&preview.window, QPoint(0, 0)), b->size());
        if (!b->isVisible())
            faults << name + " hidden";
        if (!client.contains(at))
            faults << name + " outside the window";
        if (b->width() < b->sizeHint().width())
            faults << name + " narrower than its caption";
        for (QToolButton* other : buttons) {
            const QRect otherAt(other->mapTo(&preview.window, QPoint(0, 0)), other->size());
            if (other != b && at.intersects(otherAt))
                faults << name + " over " + other->objectName();
        }
    }
    return faults;
}

} // namespace

// Every button stands whole on the tool bar at the window's first size and
// at its smallest, in both languages the program ships (and, in the run at
// scale 2, on a screen of half the size); in one row when the screen leaves
// room for it.
TEST(PreviewToolBar, EveryButtonIsShownWholeAtAnySizeInBothLanguages) {
    for (const char* language : {"Polski", "English"}) {
        SCOPED_TRACE(language);
        const LoadedLanguage loaded(
            QStringLiteral(ZQD_BUILT_DATA "/%1/zqd640.lng").arg(QLatin1String(language)));
        ThreePages preview;
        TFormPreview& w = preview.window;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();

        EXPECT_EQ(ButtonFaults(preview), QStringList()) << "first size " << w.width();
        const bool roomForOneRow =
            w.screen()->availableGeometry().width() > w.ToolBar->sizeHint().width();
        if (roomForOneRow) {
            for (QToolButton* b : preview.buttons())
                EXPECT_EQ(b->y(), w.ToolButtonExit->y()) << b->objectName().toStdString();
        }
        EXPECT_GE(w.width(), std::min(714, w.screen()->availableGeometry().width() - 20));

        w.resize(w.minimumSize());
        QCoreApplication::processEvents();
        EXPECT_EQ(ButtonFaults(preview), QStringList()) << "smallest " << w.width();
        EXPECT_GT(w.ToolButtonPrintPage->y(), w.ToolButtonExit->y()) << "in rows";
    }
}

// Each button's underlined letter with Alt works at once, whatever part of
// the tool bar a row shows it in; no two buttons share a letter.
TEST(PreviewToolBar, EachButtonsKeyActsAtOnceInBothLanguages) {
    for (const char* language : {"Polski", "English"}) {
        SCOPED_TRACE(language);
        const LoadedLanguage loaded(
            QStringLiteral(ZQD_BUILT_DATA "/%1/zqd640.lng").arg(QLatin1String(language)));
        ThreePages preview;
        TFormPreview& w = preview.window;
        w.show();
        w.resize(w.minimumSize());
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

        QHash<int, QString> keys;
        for (QToolButton* b : preview.buttons()) {
            const QKeySequence key = QKeySequence::mnemonic(b->text());
            ASSERT_FALSE(key.isEmpty()) << b->objectName().toStdString();
            EXPECT_FALSE(keys.contains(key[0].toCombined()))
                << b->text().toStdString() << " and "
                << keys.value(key[0].toCombined()).toStdString();
            keys.insert(key[0].toCombined(), b->text());
        }
        const auto press = [&w](QToolButton* button) {
            const QKeyCombination key = QKeySequence::mnemonic(button->text())[0];
            QTest::keyClick(&w, key.key(), key.keyboardModifiers());
        };
        // No time passes between a key and what it does.
        press(w.ToolButtonNext);
        EXPECT_EQ(w.CurrentPage, 2);
        press(w.ToolButtonLast);
        EXPECT_EQ(w.CurrentPage, 3);
        press(w.ToolButtonPrevious);
        EXPECT_EQ(w.CurrentPage, 2);
        press(w.ToolButtonFirst);
        EXPECT_EQ(w.CurrentPage, 1);
        press(w.ToolButtonZoomIn);
        EXPECT_EQ(w.Zoom, 50);
        press(w.ToolButtonZoomOut);
        EXPECT_EQ(w.Zoom, 25);
        press(w.ToolButtonPrintPage);
        EXPECT_EQ(preview.printed, 1);
        // A disabled button's key does nothing.
        press(w.ToolButtonZoomOut);
        EXPECT_EQ(w.Zoom, 25);
        press(w.ToolButtonExit);
        EXPECT_FALSE(w.isVisible());
    }
}

namespace {

// A preview of five pages whose pictures tell what they were drawn from:
// the page, the zoom, and the sheet the owner lays the pages out on, which
// printing a page changes (as another printer chosen in the print dialog
// would); every page laid out is counted.
struct TellingPages {
    TFormPreview window{nullptr, 5, 1};
    QMap<int, int> laidOut;
    int sheet = 0;
    int last = 0;
    TellingPages() {
        window.OnRenderPage = [this](bool preview, int page) {
            if (!preview) {
                ++sheet;
                return;
            }
            ++laidOut[page];
            last = page;
        };
        window.OnPaintPage = [this](QPixmap& picture, int zoom) {
            picture = QPixmap(2 * zoom, 3 * zoom);
            picture.fill(colourOf(last, sheet));
        };
    }
    static QColor colourOf(int page, int sheet) { return QColor(page * 40, sheet * 60, 0); }
    QColor shown() const { return window.Image->pixmap().toImage().pixelColor(0, 0); }
};

} // namespace

// While the user looks at a page, the page after it is laid out and drawn,
// so that the next key shows it at once; what is shown is always the page
// at the zoom and on the sheet of the moment.
TEST(PreviewPages, TheNextPageIsReadyBeforeItsKeyAndNeverOutOfDate) {
    TellingPages pages;
    TFormPreview& w = pages.window;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.laidOut.value(2) == 1; }));

    w.ToolButtonNext->click();
    EXPECT_EQ(pages.laidOut.value(2), 1) << "shown as drawn ahead";
    EXPECT_EQ(pages.shown(), TellingPages::colourOf(2, 0));
    // Forward: page 3 next; page 1 is still at hand for going back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.laidOut.value(3) == 1; }));
    w.ToolButtonPrevious->click();
    EXPECT_EQ(pages.laidOut.value(1), 1);
    EXPECT_EQ(pages.shown(), TellingPages::colourOf(1, 0));

    // Another zoom: the page is drawn at it, and so are the pages ahead.
    w.ToolButtonZoomIn->click();
    EXPECT_EQ(pages.laidOut.value(1), 2);
    EXPECT_EQ(w.Image->pixmap().size(), QSize(100, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.laidOut.value(2) == 2; }));
    w.ToolButtonNext->click();
    EXPECT_EQ(w.Image->pixmap().size(), QSize(100, 150));
    EXPECT_EQ(pages.shown(), TellingPages::colourOf(2, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.laidOut.value(3) == 2; }));

    // A page printed on another sheet: the pages drawn ahead on the old one
    // are drawn again before they are shown.
    w.ToolButtonPrintPage->click();
    EXPECT_EQ(pages.shown(), TellingPages::colourOf(2, 0)) << "the page shown stays";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.laidOut.value(3) == 3; }));
    w.ToolButtonNext->click();
    EXPECT_EQ(pages.shown(), TellingPages::colourOf(3, 1));
}
