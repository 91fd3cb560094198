#pragma once

#include "documents/SessionNode.h"

#include <QHash>

class QTreeWidget;
class TImageList;
class TreeNode;

// Keeps the left tree in step with the session: an item for every node, in
// the same place, made, shown anew and deleted as the nodes are.
class SessionTreeView final : public SessionObserver {
public:
    SessionTreeView(SessionNode& session, QTreeWidget* tree, TImageList* images);
    ~SessionTreeView();
    SessionTreeView(const SessionTreeView&) = delete;
    SessionTreeView& operator=(const SessionTreeView&) = delete;

    // The item that shows the node; null for none.
    TreeNode* item(const SessionNode* node) const { return m_items.value(node); }

    // The tree the items are in.
    QTreeWidget* tree() const { return m_tree; }
    // The node of the tree's current item; null for none.
    SessionNode* current() const;
    // The node's item becomes the tree's current one.
    void setCurrent(const SessionNode* node);
    // The node's item is folded, when it is open.
    void collapse(const SessionNode* node);
    // The node's item, when it is folded, is opened with every item below it.
    void expandBranch(const SessionNode* node);

    void nodeAdded(SessionNode& node) override;
    void nodeRemoving(SessionNode& node) override;
    void nodeChanged(SessionNode& node) override;

private:
    SessionNode& m_session;
    QTreeWidget* m_tree;
    TImageList* m_images;
    QHash<const SessionNode*, TreeNode*> m_items;
};
