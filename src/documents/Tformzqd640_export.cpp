#include "app/Tformzqd640.h"

// The text export of recorded runs is not built yet: no run can be chosen,
// so the save-as command stops before its dialog and nothing is written.

bool TFormZQD640::SelectRunsForExport() {
    return false;
}

void TFormZQD640::ExportRunsToTxt(const QString&) {}
