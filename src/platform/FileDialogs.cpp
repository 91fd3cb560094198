// The open and save dialogs, answerable by tests.
#include "platform/FileDialogs.h"

#include "platform/Environment.h"
#include "platform/ModalDialogs.h"

#include <QFileDialog>
#include <QPointer>

namespace filedialog {

QStringList qtFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already shows its patterns keeps them as they are.
        if (description.contains(QLatin1Char('(')))
            out << description;
        else
            out << description + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

QString defaultSuffixFor(const QString& qtFilter, const QString& fallback) {
    const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = qtFilter.lastIndexOf(QLatin1Char(')'));
    const QString patterns =
        open >= 0 && close > open ? qtFilter.mid(open + 1, close - open - 1) : qtFilter;
    const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (list.size() != 1 || !list.first().startsWith(QLatin1String("*.")))
        return fallback;
    const QString suffix = list.first().mid(2);
    for (QChar c : suffix) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') ||
            c == QLatin1Char('.'))
            return fallback;
    }
    return suffix.isEmpty() ? fallback : suffix;
}

Result run(const Request& request) {
    const Environment* environment = environmentOf(request.owner);
    if (environment && environment->files)
        return environment->files(request);
    // On the heap and watched, as the message boxes are: an owner that goes
    // while the dialog runs takes the dialog along, which then ends as if
    // cancelled.
    const QPointer<QFileDialog> dialog = new QFileDialog(request.owner);
    dialog->setAcceptMode(request.mode == Mode::Open ? QFileDialog::AcceptOpen
                                                     : QFileDialog::AcceptSave);
    dialog->setFileMode(request.mode == Mode::Open && request.mustExist ? QFileDialog::ExistingFile
                                                                        : QFileDialog::AnyFile);
    if (request.mode == Mode::Save && !request.confirmOverwrite)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtFilters(request.filter);
    dialog->setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog->selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.initialDir.isEmpty())
        dialog->setDirectory(request.initialDir);
    // As the system's dialogs do, a name typed without an extension gets
    // that of the filter chosen at the moment it is confirmed.
    QFileDialog* shown = dialog;
    const QString defaultExt = request.defaultExt;
    const auto followFilter = [shown, defaultExt](const QString& chosen) {
        shown->setDefaultSuffix(defaultSuffixFor(chosen, defaultExt));
    };
    followFilter(dialog->selectedNameFilter());
    QObject::connect(shown, &QFileDialog::filterSelected, shown, followFilter);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    Result result;
    const QPointer<QWidget> owner = request.owner;
    const int answer = dialog->exec();
    modal::returnKeyboard(owner);
    if (!dialog)
        return result;
    if (answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        result.accepted = true;
        result.fileName = dialog->selectedFiles().first();
        result.filterIndex = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
        if (result.filterIndex < 1)
            result.filterIndex = 1;
    }
    delete dialog.data();
    return result;
}

} // namespace filedialog
