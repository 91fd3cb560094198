// The rows of the property editor by page, apart from its window.
#include "documents/PropertyEditorModel.h"

#include "platform/CodePage.h"

#include "core/MessageTable.h"
#include "documents/DataViewFiller.h"
#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"

#include <QTreeWidget>

// Groups the editor's rows by page and carries values between a document and the editor. The Add
// functions make a row per offered document line and store the line number as the row's key. The
// Apply functions walk the rows by number, check the line again through rowLine and write back
// just the values that differ. Both directions rest on those line numbers, so no line may be
// inserted or removed between filling the model and the end of the apply loop. Manual checks also
// translate between stored words and message texts, while property values pass through
// StorableValue.
int PropertyEditorModel::AddRow(const QString& page, const QString& label, const QString& value,
                                int key, const QStringList& pickList) {
    int pageIndex = -1;
    for (int i = 0; i < pageCount(); ++i) {
        if (m_pages[i].name.compare(page, Qt::CaseInsensitive) == 0) {
            pageIndex = i;
            break;
        }
    }
    if (pageIndex < 0) {
        m_pages.push_back(Page{page, {}});
        pageIndex = pageCount() - 1;
    }
    std::vector<Row>& rows = m_pages[pageIndex].rows;
    rows.push_back(Row{key, label, value, pickList});
    // Indexes rather than pointers, because both vectors may move their elements as they grow.
    // Rows of different pages can be added in turn and still keep their overall number.
    m_refs.push_back(Ref{pageIndex, static_cast<int>(rows.size()) - 1});
    return rowCount();
}

// The pointer leads into a page's vector, so it holds only until the next AddRow.
const PropertyEditorModel::Row* PropertyEditorModel::row(int n) const {
    if (n < 0 || n >= rowCount())
        return nullptr;
    const Ref ref = m_refs[n];
    return &m_pages[ref.page].rows[ref.row];
}

int PropertyEditorModel::RowInt(int n) const {
    const Row* r = row(n);
    return r ? r->key : 0;
}

QString PropertyEditorModel::RowValue(int n) const {
    const Row* r = row(n);
    return r ? r->value : QString();
}

void PropertyEditorModel::setValue(int page, int row, const QString& value) {
    if (page < 0 || page >= pageCount())
        return;
    std::vector<Row>& rows = m_pages[page].rows;
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[row].value = value;
}

namespace {

const char* const kManualWords[] = {"OK", "NOK", "EMPTY"};

// A stored word of a manual check as the editor shows it; any other value
// as it is.
QString shownManualValue(const QString& key, const QString& value, const TStringList& messages) {
    // The message is looked up by key and word together: "NOK" under "MANUAL3" asks for
    // "MANUAL3NOK", so each check can have its own wording.
    for (const char* word : kManualWords) {
        if (value == QLatin1String(word))
            return MessageText(messages, key + value);
    }
    return value;
}

// The line of a row, when it still holds the key it was made for.
int rowLine(const MeasurementDocument& doc, int line, const QString& key) {
    if (line <= 0 || line >= doc.count() || MeasurementDocument::isSectionLine(doc.at(line)))
        return -1;
    if (!key.isEmpty() && KeyOfLine(doc.at(line)).compare(key, Qt::CaseInsensitive) != 0)
        return -1;
    return line;
}

} // namespace

int AddManualCheckRows(PropertyEditorModel& model, const MeasurementDocument& doc,
                       const TStringList& messages) {
    const QString page = MessageText(messages, QStringLiteral("MANUAL"));
    int added = 0;
    for (const QString& key : {keys::ManualMilAtIgnition, keys::ManualMilSeen}) {
        const int line = doc.indexOfKey(key);
        if (line < 0)
            continue;
        QStringList pickList{QString()};
        for (const char* word : kManualWords)
            pickList.append(MessageText(messages, key + QLatin1String(word)));
        added = model.AddRow(page, MessageText(messages, key),
                             shownManualValue(key, ValueOfLine(doc.at(line)), messages), line,
                             pickList);
    }
    return added;
}

void ApplyManualChecks(const PropertyEditorModel& model, MeasurementDocument& doc,
                       const TStringList& messages) {
    for (int n = 0; n < model.rowCount(); ++n) {
        const int line = rowLine(doc, model.RowInt(n), QString());
        if (line < 0)
            continue;
        const QString name = KeyOfLine(doc.at(line));
        const QString chosen = model.RowValue(n);
        // Compared as shown texts, so an untouched row is skipped even when its stored value is
        // none of the known words.
        if (shownManualValue(name, ValueOfLine(doc.at(line)), messages) == chosen)
            continue;
        // A choice that matches no word's message is stored as it stands; this is how the empty
        // choice becomes "name=".
        QString stored = chosen;
        for (const char* word : kManualWords) {
            if (chosen == MessageText(messages, name + QLatin1String(word))) {
                stored = QString::fromLatin1(word);
                break;
            }
        }
        doc.set(line, name + QLatin1Char('=') + stored);
    }
}

QStringList AddPropertyRows(PropertyEditorModel& model, const QTreeWidget& view,
                            const MeasurementDocument& doc, const TStringList& messages) {
    QStringList keys;
    std::vector<QTreeWidgetItem*> pending;
    // The stack gives back the last item pushed, so siblings go on in reverse to come off in the
    // view's order, each item before its children.
    for (int i = view.topLevelItemCount() - 1; i >= 0; --i)
        pending.push_back(view.topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        // Children are queued before the item itself is tested: a caption that is not editable
        // still leads to its editable rows.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
        const int line = DataView::editableLine(item, doc);
        if (line <= 0)
            continue;
        const QString name = KeyOfLine(doc.at(line));
        model.AddRow(item->parent() ? item->parent()->text(0) : QString(),
                     MessageText(messages, name), ValueOfLine(doc.at(line)), line);
        // Appended together with the row, so that keys[n] belongs to row n; this needs a model
        // that was empty at the start.
        keys.append(name);
    }
    return keys;
}

QString StorableValue(const QString& value) {
    // A line break would end the line in the file and leave the rest behind
    // as a line of its own (shown, and printed, as if it were a value).
    QString oneLine = value;
    // The pair goes first, so that "a\r\nb" becomes "a b" with one space, not two.
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // What the file cannot hold is shown now as it will be saved, not only
    // after the document is opened again.
    return codepage::decode(codepage::encode(oneLine));
}

bool ApplyPropertyChanges(const PropertyEditorModel& model, const QStringList& keys,
                          MeasurementDocument& doc) {
    bool changed = false;
    bool vinChanged = false;
    const QString& vin = keys::PropVin;
    const QString& vinHash = keys::PropVinHash;
    for (int n = 0; n < model.rowCount() && n < keys.size(); ++n) {
        // The key is checked as well as the number, since a line that has moved would otherwise
        // receive another row's value.
        const int line = rowLine(doc, model.RowInt(n), keys.at(n));
        if (line < 0)
            continue;
        const QString name = KeyOfLine(doc.at(line));
        const QString value = StorableValue(model.RowValue(n));
        if (ValueOfLine(doc.at(line)) == value)
            continue;
        // In place, also when empty: setting an empty value by name would
        // delete the key.
        doc.set(line, name + QLatin1Char('=') + value);
        changed = true;
        if (name.compare(vin, Qt::CaseInsensitive) == 0)
            vinChanged = doc.value(vinHash) != QLatin1String("1");
    }
    // Done after the loop because an insertion shifts the lines below it, and the rows still to be
    // applied would then point one line too high.
    if (vinChanged) {
        if (doc.hasKey(vinHash))
            doc.setValue(vinHash, QStringLiteral("1"));
        else
            doc.insert(doc.indexOfKey(vin) + 1, vinHash + QStringLiteral("=1"));
    }
    return changed;
}
