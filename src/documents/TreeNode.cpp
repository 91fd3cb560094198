// An item of the main window's left tree, showing one node of the session.
#include "documents/TreeNode.h"

#include "documents/MeasurementDocument.h"
#include "platform/TImageList.h"

#include <QTreeWidget>

namespace {

// Shows a session node as a tree item. The picture index follows from the node's kind and state,
// while the texts are read from the node whenever the view asks for them, so refresh() has to run
// after a change to the node for the view to notice. The remaining methods lead from a model index
// or an item to related tree nodes.
constexpr int kSavedImage = 3;
// The property editor's driver uses this index as a literal 4, so the two must change together.
constexpr int kModifiedImage = 4;
constexpr int kScannerImage = 7;
constexpr int kConnectedScannerImage = 8;
constexpr int kDirectoryImage = 9;
constexpr int kFileImage = 10;

} // namespace

TreeNode::TreeNode(SessionNode& node, TImageList* images)
    : QTreeWidgetItem(Type), m_node(node), m_images(images) {
    refresh();
}

int TreeNode::ImageOf(const SessionNode& node) {
    switch (node.kind()) {
    case SessionNode::Kind::ScannerRoot:
        return node.connected() ? kConnectedScannerImage : kScannerImage;
    case SessionNode::Kind::Directory:
        return kDirectoryImage;
    case SessionNode::Kind::File:
        return kFileImage;
    case SessionNode::Kind::Document:
        return node.saved() ? kSavedImage : kModifiedImage;
    case SessionNode::Kind::Session:
        break;
    }
    // A session node has no picture of its own.
    return -1;
}

void TreeNode::refresh() {
    const int index = ImageOf(m_node);
    if (index != m_imageIndex) {
        m_imageIndex = index;
        // Sets the icon and tells the tree of the change.
        setIcon(0, m_images ? m_images->icon(index) : QIcon());
    } else {
        // The name or the incomplete mark may have changed though the picture has not, so the view
        // is told to read them again.
        emitDataChanged();
    }
}

QVariant TreeNode::data(int column, int role) const {
    if (column == 0) {
        if (m_node.incomplete()) {
            if (role == Qt::ToolTipRole)
                return m_node.incompleteNote();
            // EditRole is left out here, so the mark appears in the shown text but not in the text
            // for editing.
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return m_node.name() + QLatin1Char(' ') + m_node.incompleteMark();
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_node.name();
    }
    return QTreeWidgetItem::data(column, role);
}

TreeNode* TreeNode::fromIndex(const QTreeWidget* tree, const QModelIndex& index) {
    if (!tree || !index.isValid() || index.model() != tree->model())
        return nullptr;
    // Rows are gathered from the item upwards and prepended, so the list runs from the top down.
    // The second child of the first top-level item gives 0, 1, which the loop below follows from
    // the invisible root.
    QList<int> rows;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        rows.prepend(i.row());
    QTreeWidgetItem* item = tree->invisibleRootItem();
    for (const int row : rows) {
        item = item->child(row);
        if (!item)
            return nullptr;
    }
    return asNode(item);
}

TreeNode* TreeNode::parentNode() const {
    return asNode(parent());
}

TreeNode* TreeNode::childNode(int index) const {
    return asNode(child(index));
}

TreeNode* TreeNode::topLevelAncestor() {
    QTreeWidgetItem* item = this;
    // A top-level item's parent() is null, not the invisible root, so the walk stops there; a
    // top-level node yields itself.
    while (item->parent())
        item = item->parent();
    return asNode(item);
}
