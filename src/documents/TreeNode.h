#pragma once

#include "documents/SessionNode.h"

#include <QTreeWidgetItem>

class MeasurementDocument;
class TImageList;

// An item of the main window's left tree: the view of one node of the
// session. Its icon follows the node's kind and state (the scanner's root
// connected or not, a directory, a file, a document saved or modified); its
// text is the node's name, with the mark of an incomplete document beside
// it (to assistive tools too) and the document's note as its tool tip.
class TreeNode : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TreeNode(SessionNode& node, TImageList* images);

    SessionNode& sessionNode() const { return m_node; }

    // What the node holds, read through to the session.
    MeasurementDocument* document() const { return m_node.document(); }
    const QString& text() const { return m_node.name(); }
    bool incomplete() const { return m_node.incomplete(); }

    // The image shown for a node of the kind in its state; -1 for none.
    static int ImageOf(const SessionNode& node);
    int imageIndex() const { return m_imageIndex; }
    int selectedIndex() const { return m_imageIndex; }

    // Shows the node's state anew.
    void refresh();
    QVariant data(int column, int role) const override;

    // The node of a model index of the tree, found by its rows from the
    // top; null for other indexes.
    static TreeNode* fromIndex(const QTreeWidget* tree, const QModelIndex& index);

    TreeNode* parentNode() const;
    TreeNode* childNode(int index) const;
    // The top-level node this node belongs to (itself when it is one).
    TreeNode* topLevelAncestor();

private:
    SessionNode& m_node;
    TImageList* m_images = nullptr;
    int m_imageIndex = -1;
};

// The node of an item of the left tree (every item of it is one).
inline TreeNode* asNode(QTreeWidgetItem* item) {
    return item && item->type() == TreeNode::Type ? static_cast<TreeNode*>(item) : nullptr;
}
// The session's node an item of the left tree shows; null for none.
inline SessionNode* sessionNodeOf(QTreeWidgetItem* item) {
    TreeNode* node = asNode(item);
    return node ? &node->sessionNode() : nullptr;
}
