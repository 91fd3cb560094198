/*
 * Checks two behaviours of the running application. An exception that leaves an event handler is
 * shown as an error box and the event loop carries on, which the first test provokes with an
 * object that throws on request. A lock on a main window disables its controls for as long as the
 * lock lives, which the second test sees by comparing enabled states inside and after a scope.
 */
#include "platform/Application.h"

#include "platform/OwnerLock.h"
#include "support/ScriptedBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Throwing : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            throw std::runtime_error("Brak pamięci na dysku");
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(Application, AnExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
    Throwing target;
    // Both events are queued before the loop runs, so a single processEvents() call must get past
    // the first exception to deliver the second event.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(target.handled, 2) << "the second event still arrives";
    ASSERT_EQ(ScriptedBoxes::instance().count(), 2);
    EXPECT_EQ(ScriptedBoxes::instance().last().icon, msgbox::Icon::Error);
    EXPECT_EQ(ScriptedBoxes::instance().last().text, QString::fromUtf8("Brak pamięci na dysku"));
}

TEST(OwnerLock, DisablesTheOwnersControlsButNotItsModelessWindow) {
    QMainWindow owner;
    owner.setCentralWidget(new QPushButton("x"));
    owner.menuBar()->addMenu("Plik");
    QToolBar* bar = owner.addToolBar("bar");
    QToolBar* disabledBar = owner.addToolBar("off");
    disabledBar->setEnabled(false);
    QDialog busy(&owner);
    auto* abort = new QPushButton("Przerwij", &busy);
    owner.show();
    busy.show();
    {
        OwnerLock lock(&owner);
        EXPECT_TRUE(lock.isLocked());
        EXPECT_FALSE(owner.centralWidget()->isEnabled());
        EXPECT_FALSE(owner.menuBar()->isEnabled());
        EXPECT_FALSE(bar->isEnabled());
        // Disabling a widget disables its children as well, and busy is a child of owner, so the
        // owner itself has to stay enabled.
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_TRUE(abort->isEnabled()) << "the modeless window's button keeps working";
    }
    EXPECT_TRUE(owner.centralWidget()->isEnabled());
    EXPECT_TRUE(owner.menuBar()->isEnabled());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_FALSE(disabledBar->isEnabled()) << "what was disabled before stays so";
}
