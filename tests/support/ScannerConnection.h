#pragma once

#include "app/Tformzqd640.h"
#include "link/ScannerLink.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/Simulator.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

// The command line that offers the simulated scanner's port in the main
// window's port menu.
inline QStringList scannerArguments(const sim::Simulator& scanner) {
    return {QStringLiteral("zqd640"), QStringLiteral("COMPORT=") + scanner.SlavePath()};
}

// The main window connected to a simulated scanner, as while the user works
// with the scanner: its port chosen in the port menu (the window was started
// with scannerArguments()) and "Połącz" clicked. The connection is closed at
// once when this goes. Only for test executables that link the main window.
class ScannerConnection {
public:
    ScannerConnection(TFormZQD640& window, const sim::Simulator& scanner) : m_window(window) {
        bool chosen = false;
        if (auto* ports = real::part<QMenu>(window, "MenuItemCOM")) {
            for (QAction* item : ports->actions()) {
                if (item->text().contains(scanner.SlavePath())) {
                    item->trigger();
                    chosen = true;
                }
            }
        }
        EXPECT_TRUE(chosen) << "the scanner's port is not in the menu";
        if (QAction* connect = real::part<QAction>(window, "MenuItemPolacz"))
            connect->trigger();
        const ScannerLink& link = m_window.link();
        EXPECT_TRUE(settle([&] {
            return !link.ExchangeRunning() && link.QueueEmpty() &&
                   !m_window.scannerCommands().connectingWindow();
        })) << "the connection did not settle";
        EXPECT_TRUE(m_window.scannerCommands().portOpen());
    }
    ~ScannerConnection() {
        // A connection that has already ended must not be opened again here.
        if (m_window.scannerCommands().portOpen())
            m_window.link().MenuItemPolaczClick(ScannerLink::Sender::None);
    }
    ScannerConnection(const ScannerConnection&) = delete;
    ScannerConnection& operator=(const ScannerConnection&) = delete;

private:
    TFormZQD640& m_window;
};
