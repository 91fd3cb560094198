#pragma once

#include <QTreeWidgetItem>

#include <memory>

class MeasurementDocument;
class TImageList;

// A node of the main window's left tree: the scanner's root and its entries,
// and the open documents. The node owns its document. Its image index is
// also the only "modified" mark of an open document (3 saved, 4 modified or
// never saved); the selected image always equals it.
class TreeNode : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    explicit TreeNode(const QString& text, TImageList* images = nullptr);
    ~TreeNode() override;

    MeasurementDocument* document() const { return m_document.get(); }
    void setDocument(std::unique_ptr<MeasurementDocument> document);
    std::unique_ptr<MeasurementDocument> takeDocument();

    int imageIndex() const { return m_imageIndex; }
    int selectedIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    QString text() const { return QTreeWidgetItem::text(0); }
    void setText(const QString& text) { QTreeWidgetItem::setText(0, text); }

    // The node of a model index of the tree, found by its rows from the
    // top; null for other indexes.
    static TreeNode* fromIndex(const QTreeWidget* tree, const QModelIndex& index);

    TreeNode* parentNode() const;
    TreeNode* childNode(int index) const;
    // The top-level node this node belongs to (itself when it is one).
    TreeNode* topLevelAncestor();

private:
    std::unique_ptr<MeasurementDocument> m_document;
    TImageList* m_images = nullptr;
    int m_imageIndex = -1;
};

// The node of an item of the left tree (every item of it is one).
inline TreeNode* asNode(QTreeWidgetItem* item) {
    return item && item->type() == TreeNode::Type ? static_cast<TreeNode*>(item) : nullptr;
}
