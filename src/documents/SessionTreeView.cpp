// The left tree kept in step with the session's nodes.
#include "documents/SessionTreeView.h"

#include "documents/TreeNode.h"

#include <QTreeWidget>

// Registers as the session's observer and mirrors its nodes as tree items, which later calls find
// through the hash from node to item. The session must outlive the view, whose destructor still
// calls it.
SessionTreeView::SessionTreeView(SessionNode& session, QTreeWidget* tree, TImageList* images)
    : m_session(session), m_tree(tree), m_images(images) {
    m_session.setObserver(this);
}

SessionTreeView::~SessionTreeView() {
    m_session.setObserver(nullptr);
}

void SessionTreeView::nodeAdded(SessionNode& node) {
    auto* item = new TreeNode(node, m_images);
    // Entered before the children are handled, as the recursion below looks this item up as their
    // parent.
    m_items.insert(&node, item);
    SessionNode* parent = node.owner();
    const int index = parent->indexOf(&node);
    if (parent == &m_session)
        m_tree->insertTopLevelItem(index, item);
    else if (TreeNode* parentItem = m_items.value(parent))
        parentItem->insertChild(index, item);
    // A node may come with children of its own.
    for (int i = 0; i < node.childCount(); ++i)
        nodeAdded(*node.child(i));
}

void SessionTreeView::nodeRemoving(SessionNode& node) {
    // Deleting an item deletes its child items too: the node's children must go first, or their
    // hash entries would dangle.
    delete m_items.take(&node);
}

void SessionTreeView::nodeChanged(SessionNode& node) {
    if (TreeNode* item = m_items.value(&node))
        item->refresh();
}

SessionNode* SessionTreeView::current() const {
    return sessionNodeOf(m_tree->currentItem());
}

void SessionTreeView::setCurrent(const SessionNode* node) {
    // A node without an item gives null, which leaves the tree with no current item.
    m_tree->setCurrentItem(item(node));
}

void SessionTreeView::collapse(const SessionNode* node) {
    TreeNode* shown = item(node);
    if (shown && shown->isExpanded())
        shown->setExpanded(false);
}

void SessionTreeView::expandBranch(const SessionNode* node) {
    TreeNode* shown = item(node);
    // A branch already open is left alone, folded items below it included.
    if (shown && !shown->isExpanded())
        m_tree->expandRecursively(m_tree->indexFromItem(shown));
}
