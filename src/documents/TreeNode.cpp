// A node of the main window's left tree, owning its document.
#include "documents/TreeNode.h"

#include "documents/MeasurementDocument.h"
#include "platform/TImageList.h"

#include <QTreeWidget>

TreeNode::TreeNode(const QString& text, TImageList* images)
    : QTreeWidgetItem(Type), m_images(images) {
    setText(text);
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

void TreeNode::setIncomplete(const QString& mark, const QString& note) {
    m_incompleteMark = mark;
    m_incompleteNote = mark.isEmpty() ? QString() : note;
    emitDataChanged();
}

QVariant TreeNode::data(int column, int role) const {
    if (column == 0 && incomplete()) {
        if (role == Qt::ToolTipRole)
            return m_incompleteNote;
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return text() + QLatin1Char(' ') + m_incompleteMark;
    }
    return QTreeWidgetItem::data(column, role);
}

TreeNode* TreeNode::fromIndex(const QTreeWidget* tree, const QModelIndex& index) {
    if (!tree || !index.isValid() || index.model() != tree->model())
        return nullptr;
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
    while (item->parent())
        item = item->parent();
    return asNode(item);
}
