// The main window's command that edits a document's properties.
#include "app/Tformzqd640.h"

#include "documents/MeasurementDocument.h"
#include "documents/PropertyEditorModel.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "platform/WindowRelease.h"

#include <memory>

// The property editor's driver: manual MIL checks after an import, vehicle
// and diagnostician data and remarks of any open document.

namespace {

// The editor window for one use; it goes, and the global with it, however
// the use ends.
using ModifyWindow = OneUseWindow<TFormZQD640Modify>;

} // namespace

void TFormZQD640::MenuItemModyfikujClick() {
    TreeNode* node = asNode(TreeView->currentItem());
    if (!node || node != FShownNode || !node->document() || !FLangTexts)
        return;
    MeasurementDocument& doc = *node->document();

    const ModifyWindow window(&FormZQD640Modify, this, false);
    window->setWindowTitle(node->text());
    const QStringList keys = AddPropertyRows(window->rows(), *TreeViewData, doc, *FLangTexts);
    if (window->rows().rowCount() == 0)
        return;
    if (window->ShowModal() != TFormZQD640Modify::ResultOk || !window)
        return;
    if (!ApplyPropertyChanges(window->rows(), keys, doc))
        return;

    // The view shows the document anew, and the node is marked modified.
    FShownNode = nullptr;
    if (node->selectedIndex() == 4) {
        TreeViewDataChange(node);
    } else {
        FSelectedNode = nullptr;
        node->setImageIndex(4);
        TreeViewChange(node);
    }
}

void TFormZQD640::ModifyImportedDocument(MeasurementDocument& document) {
    if (!FLangTexts)
        return;
    // The file has come whole: nothing is exchanged while the editor is up,
    // and the busy window must not stand under it as if something were.
    FScanner.CloseBusy();
    const ModifyWindow window(&FormZQD640Modify, this, true);
    window->setWindowTitle(Msg(QStringLiteral("MANUAL")));
    if (AddManualCheckRows(window->rows(), document, *FLangTexts) == 0)
        return;
    if (window->ShowModal() != TFormZQD640Modify::ResultOk || !window)
        return;
    // The document is not in the tree yet: nothing to mark or show.
    ApplyManualChecks(window->rows(), document, *FLangTexts);
}
