#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Where no window manager hands the keyboard back after a dialog, its
// owner's window takes it; a shown window that has it keeps it.
TEST(ModalDialogs, TheOwnerTakesTheKeyboardBackOnlyWhenNoShownWindowHasIt) {
    QWidget owner;
    QWidget* child = new QWidget(&owner);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    modal::returnKeyboard(child);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other) << "left with the window that has it";

    // The window that had it goes, and nobody is given it.
    other.hide();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    modal::returnKeyboard(child);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));

    modal::returnKeyboard(nullptr); // nothing to give it to
}

} // namespace
