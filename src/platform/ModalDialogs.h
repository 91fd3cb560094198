#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The program's own modal windows and its folder browser are run through
// here, so that tests can work a window and close it without a modal loop
// (through the Environment of the window or its owner).
namespace modal {

// Runs the dialog modally and returns its result (QDialog::Accepted or
// Rejected).
int run(QDialog& dialog);

// The folder browser: the chosen directory, or "" when the user cancelled.
QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDirectory);

// After a dialog of the owner's has ended: where no window manager hands the
// keyboard back, the owner's window takes it again (only when no shown
// window has it).
void returnKeyboard(QWidget* owner);

// What works the windows in place of the user (tests).
using DialogHandler = std::function<int(QDialog&)>;
using DirectoryHandler = std::function<QString(QWidget*, const QString&, const QString&)>;

} // namespace modal
