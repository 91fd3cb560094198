#pragma once

#include "documents/DataViewFiller.h"
#include "documents/DocumentView.h"

#include <QStringList>
#include <QTreeWidget>

#include <vector>

// Every section a node of the left tree shows, in the view's order, built
// one section at a time as the main window builds its view.
inline std::vector<ViewRow> DocumentViewRows(const MeasurementDocument& document, ViewNodeKind kind,
                                             const TStringList& messages) {
    std::vector<ViewRow> rows;
    for (const QString& section : ShownSections(kind)) {
        for (ViewRow& row : BuildSectionRows(section, document, messages))
            rows.push_back(std::move(row));
    }
    return rows;
}

// Rows of the document view as text, one line per row, for golden files:
// two blanks of indent per level, then "[styled length", "@line" on an
// editable row, "*" when the row expands with all its descendants, "+" when
// it expands one level, "] " and the row's text.
inline void DumpRows(const std::vector<ViewRow>& rows, int depth, QStringList& out) {
    for (const ViewRow& row : rows) {
        QString mark = QString::number(row.styledLength);
        if (row.documentLine != 0)
            mark += QLatin1Char('@') + QString::number(row.documentLine);
        if (row.expand == ViewExpand::All)
            mark += QLatin1Char('*');
        else if (row.expand == ViewExpand::OneLevel)
            mark += QLatin1Char('+');
        out.append(QString(2 * depth, QLatin1Char(' ')) + QLatin1Char('[') + mark +
                   QStringLiteral("] ") + row.text);
        DumpRows(row.children, depth + 1, out);
    }
}

inline QStringList DumpRows(const std::vector<ViewRow>& rows) {
    QStringList out;
    DumpRows(rows, 0, out);
    return out;
}

// The items of the data view in the same form, with "v" for an expanded item.
inline void DumpItem(const QTreeWidgetItem* item, int depth, QStringList& out) {
    const quint32 tag = DataView::tagOf(item);
    QString mark = QString::number(TagStyledLength(tag));
    const int line = item->data(0, DataView::DocumentLineRole).toInt();
    if (line != 0)
        mark += QLatin1Char('@') + QString::number(line);
    if (item->isExpanded())
        mark += QLatin1Char('v');
    out.append(QString(2 * depth, QLatin1Char(' ')) + QLatin1Char('[') + mark +
               QStringLiteral("] ") + item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        DumpItem(item->child(i), depth + 1, out);
}

inline QStringList DumpTree(const QTreeWidget* view) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        DumpItem(view->topLevelItem(i), 0, out);
    return out;
}
