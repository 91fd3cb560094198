#include "platform/WindowRelease.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the event loop until the condition holds; false when it did not in
// time.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return condition();
}

TEST(OneUseWindow, TheUseEndingFreesTheWindowAndClearsItsGlobal) {
    QWidget owner;
    QDialog* global = nullptr;
    QPointer<QDialog> watched;
    {
        const OneUseWindow<QDialog> dialog(&global, &owner);
        watched = dialog.get();
        EXPECT_EQ(global, dialog.get());
        EXPECT_EQ(dialog->parentWidget(), &owner);
    }
    EXPECT_TRUE(watched.isNull()) << "freed at once: nothing runs inside it";
    EXPECT_EQ(global, nullptr);
}

// The owner goes while the window runs its loop (a window closed from an
// event of that loop): the window goes with it, its loop ends, and the use
// finds it gone instead of freeing it again.
TEST(OneUseWindow, AnOwnerThatGoesFirstTakesTheWindowAlong) {
    auto* owner = new QWidget;
    QDialog* global = nullptr;
    {
        const OneUseWindow<QDialog> dialog(&global, owner);
        QTimer::singleShot(0, [owner] { delete owner; });
        EXPECT_EQ(dialog->exec(), QDialog::Rejected);
        EXPECT_FALSE(dialog);
        EXPECT_EQ(dialog.get(), nullptr);
    }
    EXPECT_EQ(global, nullptr);
}

// A use that ends while a box of the window's own still runs its loop (the
// window was let go from an event of that loop) hides the window and frees
// it only once the box has ended.
TEST(OneUseWindow, AWindowUnderItsOwnBoxIsFreedAfterTheBox) {
    auto use = std::make_unique<OneUseWindow<QDialog>>(nullptr, nullptr);
    QPointer<QDialog> watched = use->get();
    watched->show();
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, "?", "?",
                                                QMessageBox::Yes | QMessageBox::No, watched);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        use.reset();
        checked = true;
        EXPECT_FALSE(watched.isNull()) << "not freed under its box's loop";
        EXPECT_FALSE(watched->isVisible());
        box->done(QMessageBox::No);
    });
    EXPECT_EQ(box->exec(), QMessageBox::No);
    EXPECT_TRUE(checked);
    // As the program's boxes do, it goes once answered.
    delete box.data();
    EXPECT_TRUE(waitFor([&] { return watched.isNull(); }));
}

} // namespace
