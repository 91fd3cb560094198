#pragma once

#include "app/Tformzqd640.h"
#include "link/ScannerLink.h"
#include "support/EventWait.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

// The main window connected to a simulated scanner, as while the user works
// with the scanner; the connection is closed at once when this goes. Only
// for test executables that link the main window.
class ScannerConnection {
public:
    explicit ScannerConnection(TFormZQD640& window) : m_window(window) {
        if (!m_scanner.Start()) {
            ADD_FAILURE() << m_scanner.Error().toStdString();
            return;
        }
        m_window.FComName = m_scanner.SlavePath();
        m_window.MenuItemPolaczClick(m_window.MenuItemPolacz);
        const ScannerLink& link = m_window.link();
        EXPECT_TRUE(settle([&] {
            return !link.ExchangeRunning() && link.QueueEmpty() && !m_window.connectingWindow();
        })) << "the connection did not settle";
        EXPECT_TRUE(m_window.portOpen());
    }
    ~ScannerConnection() {
        // A connection that has already ended must not be opened again here.
        if (m_window.portOpen())
            m_window.link().MenuItemPolaczClick(ScannerLink::Sender::None);
    }
    ScannerConnection(const ScannerConnection&) = delete;
    ScannerConnection& operator=(const ScannerConnection&) = delete;

    sim::Simulator& scanner() { return m_scanner; }

private:
    TFormZQD640& m_window;
    sim::Simulator m_scanner;
};
