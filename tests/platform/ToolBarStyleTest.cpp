#include "platform/ToolBarStyle.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionToolBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A main window with a tool bar of a few buttons, as the program's is made.
struct Window {
    QMainWindow window;
    QToolBar* bar = nullptr;
    explicit Window(QStyle* barStyle) {
        bar = window.addToolBar(QStringLiteral("bar"));
        bar->setMovable(false);
        bar->setFloatable(false);
        if (barStyle) {
            barStyle->setParent(bar);
            bar->setStyle(barStyle);
        }
        for (const char* text : {"Koniec", "Połącz", "Importuj"}) {
            auto* button = new QToolButton(bar);
            button->setText(QString::fromUtf8(text));
            button->setAutoRaise(true);
            bar->addWidget(button);
        }
        window.menuBar()->addMenu(QStringLiteral("Plik"));
        window.resize(420, 160);
        window.show();
    }
    QImage look() { return bar->grab().toImage(); }
};

// The bar's background is drawn by the style once for each look and copied
// then: what the user sees is the style's own drawing, in every state the
// bar takes (greyed while the busy window locks it) and at any new size.
TEST(ToolBarStyle, TheBarLooksAsTheStyleDrawsItAndEachLookIsDrawnOnce) {
    auto* style = new ToolBarStyle;
    Window cached(style);
    Window plain(nullptr);
    ASSERT_NE(style->baseStyle(), nullptr);

    const auto sameLook = [&](const char* state) {
        const QImage a = cached.look();
        const QImage b = plain.look();
        ASSERT_EQ(a.size(), b.size()) << state;
        EXPECT_TRUE(a.convertToFormat(QImage::Format_RGB32) ==
                    b.convertToFormat(QImage::Format_RGB32))
            << state;
    };
    sameLook("enabled");
    EXPECT_EQ(style->backgroundsDrawn(), 1);

    // Locked and given back three times, as three imports do.
    for (int i = 0; i < 3; ++i) {
        cached.bar->setEnabled(false);
        plain.bar->setEnabled(false);
        sameLook("greyed");
        cached.bar->setEnabled(true);
        plain.bar->setEnabled(true);
        sameLook("enabled again");
    }
    EXPECT_EQ(style->backgroundsDrawn(), 4) << "the bar's four looks, drawn at its first greying";

    cached.window.resize(520, 160);
    plain.window.resize(520, 160);
    sameLook("wider");
    EXPECT_EQ(style->backgroundsDrawn(), 5);
}

// At a high or fractional scale the bar below the menu may begin between two
// pixels of the screen, and the style's lines spill past its edges: it must
// look there as the style draws it too.
TEST(ToolBarStyle, AtAnyScaleTheBarLooksAsTheStyleDrawsItWhereverItLies) {
    auto* style = new ToolBarStyle;
    Window window(style);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (int top : {18, 19, 20, 21}) {
            QStyleOptionToolBar option;
            option.initFrom(window.bar);
            option.rect = QRect(0, 0, 421, 41);
            option.toolBarArea = Qt::TopToolBarArea;
            option.state |= QStyle::State_Horizontal;
            const auto look = [&](const QStyle& drawing) {
                QImage image((QSizeF(440, 80) * ratio).toSize(), QImage::Format_RGB32);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::black);
                QPainter painter(&image);
                // A widget paints in its own coordinates and within its own
                // rectangle.
                painter.translate(0, top);
                painter.setClipRect(option.rect);
                drawing.drawControl(QStyle::CE_ToolBar, &option, &painter, window.bar);
                return image;
            };
            EXPECT_TRUE(look(*style) == look(*style->baseStyle()))
                << "at a scale of " << ratio << ", " << top << " below the top";
        }
    }
}

// The first import after connecting greys the bar in a window that may
// still be the active one, a look the connection (greyed in a window that was
// not) did not show: the bar's first change of look at a size draws its other
// looks for that size too, so that the import finds them.
TEST(ToolBarStyle, TheBarsFirstChangeOfLookDrawsItsOtherLooksToo) {
    auto* style = new ToolBarStyle;
    Window cached(style);
    Window plain(nullptr);
    cached.look();
    ASSERT_EQ(style->backgroundsDrawn(), 1);

    cached.bar->setEnabled(false);
    plain.bar->setEnabled(false);
    EXPECT_TRUE(cached.look().convertToFormat(QImage::Format_RGB32) ==
                plain.look().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(style->backgroundsDrawn(), 4) << "enabled and greyed, active and not";

    for (const bool active : {true, false, true}) {
        if (active)
            QApplication::setActiveWindow(&cached.window);
        else
            QApplication::setActiveWindow(&plain.window);
        cached.bar->setEnabled(true);
        cached.look();
        cached.bar->setEnabled(false);
        cached.look();
    }
    EXPECT_EQ(style->backgroundsDrawn(), 4) << "every look was ready";

    // Resized, the bar draws only the look it shows.
    cached.window.resize(500, 160);
    cached.look();
    EXPECT_EQ(style->backgroundsDrawn(), 5);
}

TEST(ToolBarStyle, TheBarOwnsItsStyle) {
    QPointer<ToolBarStyle> style = new ToolBarStyle;
    {
        Window window(style);
        window.look();
    }
    EXPECT_TRUE(style.isNull());
}

} // namespace
