#pragma once

#include "app/Tformzqd640.h"
#include "link/ScannerLink.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/ScriptedBoxes.h"
#include "support/Simulator.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// The bytes of a frame written as hex text, as the scanner receives them.
inline QByteArray frameBytes(const QString& frame) {
    return QByteArray::fromHex(frame.toLatin1());
}

// The main window with the simulated scanner given on the command line and
// chosen in the port menu; the idle listening is kept out of the way (tests
// tick it themselves), and a connection left open is closed after the test.
class ScannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scanner.Start()) << scanner.Error().toStdString();
        window =
            std::make_unique<TFormZQD640>(QStringList{"zqd640", "COMPORT=" + scanner.SlavePath()});
        window->show();
        window->link().Timer()->setInterval(24 * 3600 * 1000);
        for (QAction* a : real::part<QMenu>(*window, "MenuItemCOM")->actions())
            if (a->text().contains(scanner.SlavePath()))
                a->trigger();
    }
    void TearDown() override {
        ScriptedBoxes::instance().install();
        if (window && window->scannerCommands().portOpen())
            window->link().MenuItemPolaczClick(ScannerLink::Sender::None);
        window.reset();
    }

    // No exchange runs and none waits.
    bool quiet() const {
        const ScannerLink& link = window->link();
        return !link.ExchangeRunning() && link.QueueEmpty() && link.CurrentRequest().isEmpty();
    }
    // "Połącz", until the scanner's tree has been read.
    void connectScanner() {
        real::trigger(*window, "MenuItemPolacz");
        ASSERT_TRUE(
            settle([this] { return quiet() && !window->scannerCommands().connectingWindow(); }));
        ASSERT_TRUE(window->link().PortConnected());
    }

    // The window as the scanner connection sees it.
    LinkUi& linkUi() { return window->scannerCommands(); }

    sim::Simulator scanner;
    std::unique_ptr<TFormZQD640> window;
};
