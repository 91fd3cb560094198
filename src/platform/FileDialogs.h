#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The open and save dialogs of the program go through here, so that tests
// can choose files without a dialog ever blocking (through the Environment
// of the dialog's owner).
namespace filedialog {

enum class Mode { Open, Save };

struct Request {
    Mode mode = Mode::Open;
    QWidget* owner = nullptr;
    // Filters in the form "Text (*.ext)|*.ext|Other (*.txt)|*.txt": pairs of
    // a description and its pattern, separated by '|'.
    QString filter;
    // 1-based index of the filter chosen first (and, after the dialog, chosen).
    int filterIndex = 1;
    QString initialDir;
    QString fileName;
    QString defaultExt;
    // Open: the file must exist. Save: ask before overwriting.
    bool mustExist = false;
    bool confirmOverwrite = false;
};

struct Result {
    bool accepted = false;
    QString fileName;
    int filterIndex = 1;
};

Result run(const Request& request);

// The dialog's descriptions of a '|'-separated filter, each with its
// patterns, in the form Qt's dialogs take ("Text (*.ext)").
QStringList qtFilters(const QString& filter);

// The extension a name typed without one receives while that filter (in
// Qt's form) is chosen: the filter's own when it names exactly one
// ("Pliki tekstowe (*.txt)" gives "txt"), else `fallback`. A report saved
// through the text filter thus never ends up named ".ZQD".
QString defaultSuffixFor(const QString& qtFilter, const QString& fallback);

// What chooses the files in place of the user (tests).
using Handler = std::function<Result(const Request&)>;

} // namespace filedialog
