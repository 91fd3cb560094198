// The main window's export of recorded runs to text.
#include "app/Tformzqd640.h"

#include "core/Errorfromsystem.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/RunTextExport.h"
#include "documents/TreeNode.h"
#include "platform/MessageBoxes.h"
#include "platform/SafeFile.h"

#include <memory>
#include <vector>

// The text export of recorded runs: the user picks runs of the shown
// document, and the chosen ones are written side by side into a text file.

namespace {

const MeasurementDocument* shownDocument(QTreeWidgetItem* shown) {
    const TreeNode* node = asNode(shown);
    return node ? node->document() : nullptr;
}

} // namespace

void TFormZQD640::MenuItemRaportZapiszClick() {
    MenuItemZapiszJakoClick(MenuItemRaport);
}

QList<int> TFormZQD640::SelectRunsForExport() {
    return FCharts.SelectRunsForExport(shownDocument(FShownNode));
}

void TFormZQD640::ExportRunsToTxt(const QString& fileName, const QList<int>& runs) {
    const MeasurementDocument* doc = shownDocument(FShownNode);
    if (!doc)
        return;
    if (RecordTypeOf(*doc) != RecordType::Run) {
        msgbox::show(this, Msg(QStringLiteral("INFORMATION")),
                     MsgShown(QStringLiteral("EXPORTTXTINFO")), msgbox::Icon::Information);
        return;
    }
    if (ReadInteger(doc->value(keys::RunCount), 0) <= 0)
        return;

    const std::vector<int> chosen(runs.cbegin(), runs.cend());
    const QByteArray bytes = RunTextExportBytes(BuildRunTextExport(
        *doc, chosen, Msg(QStringLiteral("TIME")), Msg(QStringLiteral("VALUE"))));
    safefile::Failure failure;
    if (!safefile::write(fileName, bytes, failure)) {
        ShowFileError(QStringLiteral("SAVE_ERROR"), fileName,
                      FileErrorCode(failure.savedErrno, fileName));
    }
}
