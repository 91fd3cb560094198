#include "app/Tformzqd640.h"

#include "charts/Tformzqd640przebiegi.h"
#include "documents/TreeNode.h"

#include <QTreeWidget>

// The chart command hands the shown document to the list of its recorded
// runs, which opens the charts itself.

void TFormZQD640::MenuItemWykresClick() {
    TreeNode* node = asNode(TreeView->currentItem());
    if (!node || node != FShownNode || !node->document())
        return;

    const RunListScope list(this, node->document(), true);
    if (list->RunCount() != 0)
        list->ShowModal();
}
