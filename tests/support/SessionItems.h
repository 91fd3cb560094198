#pragma once

#include "app/Tformzqd640.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "documents/TreeNode.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

// The item of the window's left tree that shows the node, as the user sees
// it there; null for none.
inline TreeNode* itemOf(const TFormZQD640& window, const SessionNode* node) {
    if (!node)
        return nullptr;
    for (QTreeWidgetItemIterator it(window.treeView()); *it; ++it) {
        if (sessionNodeOf(*it) == node)
            return asNode(*it);
    }
    return nullptr;
}

// Puts the node under the parent in the window's session (at the top
// without a parent) and gives the item of the left tree that shows it.
inline TreeNode* addItem(TFormZQD640& window, TreeNode* parent, std::unique_ptr<SessionNode> node) {
    SessionNode& owner = parent ? parent->sessionNode() : window.session();
    return itemOf(window, owner.append(std::move(node)));
}

// A node of the kind with its name and, when given, its document.
inline std::unique_ptr<SessionNode> makeNode(SessionNode::Kind kind, const QString& name,
                                             std::unique_ptr<MeasurementDocument> document = {}) {
    auto node = std::make_unique<SessionNode>(kind, name);
    if (document)
        node->setDocument(std::move(document));
    return node;
}
