// Puts the rows of the document view into the data view's tree widget.
#include "documents/DataViewFiller.h"

#include "documents/MeasurementDocument.h"

#include <QApplication>
#include <QPainter>
#include <QTreeWidget>

namespace DataView {

namespace {

// Builds the row with all its descendants before it joins a view. Each child is owned by its
// parent item, so only the topmost item needs a new owner.
QTreeWidgetItem* makeItem(const ViewRow& row) {
    auto* item = new QTreeWidgetItem(QStringList{row.text});
    // The three roles are what tagOf and editableLine read back; the tag is stored as quint32
    // because tagOf asks for that type.
    item->setData(0, TagRole, QVariant::fromValue<quint32>(row.tag()));
    item->setData(0, DocumentLineRole, row.documentLine);
    item->setData(0, DocumentKeyRole, row.documentKey);
    for (const ViewRow& child : row.children)
        item->addChild(makeItem(child));
    return item;
}

// Opens the item before its children and passes over leaves, which have nothing to open.
void expandAll(QTreeWidgetItem* item) {
    if (item->childCount() == 0)
        return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        expandAll(item->child(i));
}

} // namespace

// Adds after whatever the view already shows. The view takes ownership of the items.
void append(QTreeWidget* view, const std::vector<ViewRow>& rows) {
    for (const ViewRow& row : rows) {
        QTreeWidgetItem* item = makeItem(row);
        view->addTopLevelItem(item);
        // Items expand only once they are in the view.
        if (row.expand == ViewExpand::All)
            expandAll(item);
        else if (row.expand == ViewExpand::OneLevel && item->childCount() > 0)
            item->setExpanded(true);
    }
}

quint32 tagOf(const QTreeWidgetItem* item) {
    // An item without a stored tag also gives 0, just as a null item does.
    return item ? item->data(0, TagRole).value<quint32>() : 0;
}

// The stored line number may be out of date once the document has changed, so it counts only if
// that line still carries the key the item was made with. Every refusal is -1.
int editableLine(const QTreeWidgetItem* item, const MeasurementDocument& document) {
    if (!item)
        return -1;
    const int line = item->data(0, DocumentLineRole).toInt();
    const QString key = item->data(0, DocumentKeyRole).toString();
    if (line <= 0 || key.isEmpty() || line >= document.count())
        return -1;
    if (KeyOfLine(document.at(line)).compare(key, Qt::CaseInsensitive) != 0)
        return -1;
    return line;
}

} // namespace DataView

DataViewDelegate::DataViewDelegate(std::function<bool()> underline, QObject* parent)
    : QStyledItemDelegate(parent), m_underline(std::move(underline)) {}

void DataViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    // Without this flag the style paints a selected row like the others.
    opt.state &= ~QStyle::State_Selected;
    // Asked at every paint, so a change of the setting shows with the next repaint. Without a
    // function nothing is underlined and the standard drawing does it all.
    if (!m_underline || !m_underline()) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }

    // Fills in the text, font and palette from the index, so it must come before the text is taken
    // out.
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The row's tag tells how many leading characters are underlined; the rest is drawn plain.
    const StyledText parts =
        SplitStyledText(text, TagStyledLength(index.data(DataView::TagRole).value<quint32>()));
    // Left in place, the text would be drawn by the style and then a second time below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background and focus frame as the style draws them, the text by hand.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // Insets the text on both sides: a style margin of 2 gives 3 pixels left and right.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                         .adjusted(margin, 0, -margin, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Active, QPalette::Text));
    if (!parts.styled.isEmpty()) {
        QFont underlined = opt.font;
        underlined.setUnderline(true);
        painter->setFont(underlined);
        // Measured with the underlined font, since it sets where the rest starts: from left edge
        // 10 and a width of 42, the rest begins at 52. The right edge stays put.
        const int width = QFontMetrics(underlined).horizontalAdvance(parts.styled);
        if (width != 0) {
            painter->drawText(textRect, flags, parts.styled);
            textRect.setLeft(textRect.left() + width);
        }
    }
    if (!parts.rest.isEmpty()) {
        // The painter may still hold the underlined font from the first part.
        painter->setFont(opt.font);
        painter->drawText(textRect, flags, parts.rest);
    }
    painter->restore();
}
