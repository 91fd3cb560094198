#include "app/Tformzqd640.h"

#include "charts/RunModel.h"
#include "charts/Tformzqd640przebiegi.h"
#include "documents/TreeNode.h"

#include <QTreeWidget>

// The chart command hands the shown document to the list of its recorded
// runs, which opens the charts itself.

void TFormZQD640::MenuItemWykresClick() {
    TreeNode* node = asNode(TreeView->currentItem());
    if (!node || node != FShownNode || !node->document())
        return;

    const RunKeys keys = RunKeys::standard();
    // The list goes, and the global with it, however showing it ends.
    struct Release {
        ~Release() {
            delete FormZQD640Przebiegi;
            FormZQD640Przebiegi = nullptr;
        }
    } release;
    FormZQD640Przebiegi = new TFormZQD640Przebiegi(
        this, node->document(), keys.count, keys.data, keys.type, keys.description, keys.shortName,
        keys.unit, keys.address, keys.dataMin, keys.dataMax, true);
    if (FormZQD640Przebiegi->RunCount() != 0)
        FormZQD640Przebiegi->ShowModal();
}
