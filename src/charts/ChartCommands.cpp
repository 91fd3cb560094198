// The main window's chart command and the run picker of the text export.
#include "charts/ChartCommands.h"

#include "charts/Tformzqd640przebiegi.h"

// The chart command hands the shown document to the list of its recorded
// runs, which opens the charts itself.

void ChartCommands::MenuItemWykresClick() {
    const MeasurementDocument* doc = m_host.ChartedDocument();
    if (!doc)
        return;

    const RunListScope list(m_host.ChartsOwner(), doc, true);
    if (list->RunCount() != 0)
        list->ShowModal();
}

QList<int> ChartCommands::SelectRunsForExport(const MeasurementDocument* doc) {
    QList<int> runs;
    if (!doc)
        return runs;

    const RunListScope list(m_host.ChartsOwner(), doc, false);
    if (list->RunCount() > 0 && list->ShowModal() == TFormZQD640Przebiegi::ResultOk) {
        for (int i = 0; i < list->RunCount(); ++i) {
            const int run = list->CheckedRunId(i);
            if (run != -1)
                runs.append(run);
        }
    }
    return runs;
}
