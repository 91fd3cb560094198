#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class MeasurementDocument;
class QTreeWidget;
class TStringList;

// The rows of the property editor, by page: each row has a caller's key, a
// label, a value and maybe a pick list of values. The caller adds rows,
// the editor shows and changes the values, the caller reads them back by
// row number (the order of adding). It knows nothing of documents.
class PropertyEditorModel {
public:
    struct Row {
        int key = 0;
        QString label;
        QString value;
        QStringList pickList;
    };
    struct Page {
        QString name;
        std::vector<Row> rows;
    };

    // Adds a row to the page of that name (compared without regard to
    // letter case; a new page goes last) and returns the number of rows
    // added so far.
    int AddRow(const QString& page, const QString& label, const QString& value, int key,
               const QStringList& pickList = {});
    int rowCount() const { return static_cast<int>(m_refs.size()); }
    // The key and the value of row n; 0 and "" for a row that does not exist.
    int RowInt(int n) const;
    QString RowValue(int n) const;

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(index); }
    void setValue(int page, int row, const QString& value);

private:
    struct Ref {
        int page;
        int row;
    };
    const Row* row(int n) const;
    std::vector<Page> m_pages;
    std::vector<Ref> m_refs;
};

// What the property editor does with a document, window aside.

// Manual MIL checks of a new inspection record: a row with a pick list for
// "MANUAL3", then "MANUAL2", each present key. Returns the rows added.
int AddManualCheckRows(PropertyEditorModel& model, const MeasurementDocument& doc,
                       const TStringList& messages);
// Writes the choices back: the shown texts become the stored words "OK",
// "NOK", "EMPTY" again; the empty choice leaves the key with no value.
// Each line keeps its place.
void ApplyManualChecks(const PropertyEditorModel& model, MeasurementDocument& doc,
                       const TStringList& messages);

// The editable rows of the data view showing the document, one page per
// section caption, in the view's order. Returns the key of every row (the
// document line it stands for) in row order.
QStringList AddPropertyRows(PropertyEditorModel& model, const QTreeWidget& view,
                            const MeasurementDocument& doc, const TStringList& messages);
// A value as a line of a document file holds it: on one line, in the files'
// code page (a character it lacks becomes '?').
QString StorableValue(const QString& value);
// Writes every changed value (as StorableValue makes it) into its own line,
// in place, also an empty one
// (the key stays). A hand-edited VIN is marked with "P_VINHASH=1". A row
// whose line no longer holds its key is left alone. Returns whether the
// document changed.
bool ApplyPropertyChanges(const PropertyEditorModel& model, const QStringList& keys,
                          MeasurementDocument& doc);
