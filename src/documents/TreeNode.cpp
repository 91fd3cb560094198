#include "documents/TreeNode.h"

#include "documents/MeasurementDocument.h"
#include "platform/TImageList.h"

TreeNode::TreeNode(const QString& text, TImageList* images)
    : QTreeWidgetItem(Type), m_images(images) {
    setText(text);
    setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

TreeNode::~TreeNode() = default;

void TreeNode::setDocument(std::unique_ptr<MeasurementDocument> document) {
    m_document = std::move(document);
}

std::unique_ptr<MeasurementDocument> TreeNode::takeDocument() {
    return std::move(m_document);
}

void TreeNode::setImageIndex(int index) {
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    setIcon(0, m_images ? m_images->icon(index) : QIcon());
}

TreeNode* TreeNode::fromIndex(const QModelIndex& index) {
    return reinterpret_cast<TreeNode*>(index.data(NodeRole).value<quintptr>());
}

TreeNode* TreeNode::parentNode() const {
    return asNode(parent());
}

TreeNode* TreeNode::childNode(int index) const {
    return asNode(child(index));
}

TreeNode* TreeNode::topLevelAncestor() {
    QTreeWidgetItem* item = this;
    while (item->parent())
        item = item->parent();
    return asNode(item);
}
