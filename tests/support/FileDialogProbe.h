#pragma once

#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

// The request of the file dialog that the action opens, as the user would
// see the dialog; it is answered as cancelled. For tests that script no
// file dialogs of their own.
inline filedialog::Request nextFileDialog(const std::function<void()>& action) {
    filedialog::Request seen;
    int dialogs = 0;
    testenv::setFileDialogHandler([&](const filedialog::Request& request) {
        seen = request;
        ++dialogs;
        return filedialog::Result{};
    });
    action();
    testenv::setFileDialogHandler({});
    EXPECT_EQ(dialogs, 1) << "the action opens one file dialog";
    return seen;
}
