#pragma once

#include "documents/DocumentView.h"

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class MeasurementDocument;
class QTreeWidget;
class QTreeWidgetItem;

// Puts the rows of the document view into the data view's tree widget.
namespace DataView {

// Item data of every row (column 0).
constexpr int TagRole = Qt::UserRole;              // DataNodeTag as quint32
constexpr int DocumentLineRole = Qt::UserRole + 2; // int, 0 = not editable
constexpr int DocumentKeyRole = Qt::UserRole + 3;  // QString

// Appends the rows as top-level items with their subtrees and expands them
// as the rows say.
void append(QTreeWidget* view, const std::vector<ViewRow>& rows);

quint32 tagOf(const QTreeWidgetItem* item);

// The document line an editable row stands for, or -1 when the row is not
// editable or that line no longer holds the row's key (the document changed
// since the view was built). Editors go through here rather than trusting a
// line number alone.
int editableLine(const QTreeWidgetItem* item, const MeasurementDocument& document);

} // namespace DataView

// Paints the rows of the data view: a selected row keeps the normal colours
// (only the focus frame shows it), and while descriptions are underlined the
// styled part of each row's text is drawn underlined, the rest plain after it.
class DataViewDelegate : public QStyledItemDelegate {
public:
    DataViewDelegate(std::function<bool()> underline, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::function<bool()> m_underline;
};
