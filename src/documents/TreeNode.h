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

    // The node's name (a file's name), without any mark shown beside it.
    QString text() const { return QTreeWidgetItem::data(0, Qt::DisplayRole).toString(); }
    void setText(const QString& text) { QTreeWidgetItem::setText(0, text); }

    // A document that holds only part of what it should (an import that
    // stopped and was kept): the node shows the mark beside its name (to
    // assistive tools too) and the note as its tool tip, while it is open.
    // Nothing of it is in the document or its file. An empty mark: a whole
    // document.
    void setIncomplete(const QString& mark, const QString& note);
    bool incomplete() const { return !m_incompleteMark.isEmpty(); }
    QString incompleteMark() const { return m_incompleteMark; }
    QVariant data(int column, int role) const override;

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
    QString m_incompleteMark;
    QString m_incompleteNote;
};

// The node of an item of the left tree (every item of it is one).
inline TreeNode* asNode(QTreeWidgetItem* item) {
    return item && item->type() == TreeNode::Type ? static_cast<TreeNode*>(item) : nullptr;
}
