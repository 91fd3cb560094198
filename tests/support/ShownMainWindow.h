#pragma once

#include "app/Tformzqd640.h"

#include <gtest/gtest.h>

#include <memory>

// The main window started without arguments and shown, for tests that work
// it as the user does. Only for test executables that link the main window.
class ShownMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { restart({"zqd640"}); }
    // The window started anew with that command line.
    void restart(const QStringList& arguments) {
        window.reset();
        window = std::make_unique<TFormZQD640>(arguments);
        window->show();
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<TFormZQD640> window;
};
