// A document edited by hand is shown by the data view, and its values are
// changed in the property editor: the view must take any lines, every row
// it offers for editing must name a line that holds its key, and what the
// editor writes back must stay one line of the file each, in the files'
// code page, with every other line as it was.
//
// Input: a selector byte (bit 0: the view of a scanner entry instead of an
// open document; bits 1-2: the manual check chosen for every manual row),
// then the document's text, one line a line.
#include "FuzzCheck.h"
#include "core/MessageTable.h"
#include "documents/DataViewFiller.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementDocument.h"
#include "documents/PropertyEditorModel.h"
#include "platform/CodePage.h"
#include "platform/TStringList.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstddef>
#include <cstdint>

namespace {

const TStringList& messages() {
    static const TStringList table = [] {
        TStringList t;
        FillDefaultMessages(t);
        return t;
    }();
    return table;
}

// The data view's tree, made once and emptied for every input: a window per
// input would cost more than the rows.
QTreeWidget& view() {
    static QTreeWidget* tree = [] {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "fuzz_document_view";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        auto* t = new QTreeWidget;
        qAddPostRoutine([] { delete tree; });
        return t;
    }();
    return *tree;
}

// Every row of the tree, with the rows below it.
void checkRows(const std::vector<ViewRow>& rows, const MeasurementDocument& doc) {
    for (const ViewRow& row : rows) {
        check(TagStyledLength(row.tag()) == (row.styledLength & 0xFF));
        if (row.documentLine > 0) {
            // An editable row names a key line of the document that holds
            // its key.
            check(row.documentLine < doc.count());
            const QString& line = doc.at(row.documentLine);
            check(!MeasurementDocument::isSectionLine(line));
            check(KeyOfLine(line).compare(row.documentKey, Qt::CaseInsensitive) == 0);
            check(TagDocumentLine(row.tag()) ==
                  (row.documentLine <= kMaxTaggedLine ? row.documentLine : 0));
        } else {
            check(TagDocumentLine(row.tag()) == 0 && row.documentKey.isEmpty());
        }
        checkRows(row.children, doc);
    }
}

// A new value for a row: the old one with a line break, a character the
// code page lacks and the input's own bytes mixed in.
QString newValue(const QString& old, int n, QByteArrayView extra) {
    QString value = old;
    value.insert(qMin<qsizetype>(n % 5, value.size()), QStringLiteral("\r\n\u4E2D\n"));
    return value + QString::fromLatin1(extra.first(qMin<qsizetype>(extra.size(), n % 7)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    view();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView text(reinterpret_cast<const char*>(data) + 1,
                              static_cast<qsizetype>(size - 1));
    MeasurementDocument doc;
    doc.setText(codepage::decode(text));
    const MeasurementDocument original = doc;

    QTreeWidget& tree = view();
    tree.clear();
    const ViewNodeKind kind = data[0] & 1 ? ViewNodeKind::DeviceEntry : ViewNodeKind::Document;
    for (const QString& section : ShownSections(kind)) {
        const std::vector<ViewRow> rows = BuildSectionRows(section, doc, messages());
        checkRows(rows, doc);
        DataView::append(&tree, rows);
    }

    // The property editor on the rows the view offers.
    PropertyEditorModel model;
    const QStringList keys = AddPropertyRows(model, tree, doc, messages());
    check(keys.size() == model.rowCount());
    for (int n = 0; n < model.rowCount(); ++n) {
        const int line = model.RowInt(n);
        check(line > 0 && line < doc.count());
        check(KeyOfLine(doc.at(line)).compare(keys[n], Qt::CaseInsensitive) == 0);
        check(model.RowValue(n) == ValueOfLine(doc.at(line)));
    }
    for (int p = 0; p < model.pageCount(); ++p) {
        for (std::size_t r = 0; r < model.page(p).rows.size(); ++r)
            model.setValue(p, int(r), newValue(model.page(p).rows[r].value, int(r), text));
    }
    ApplyPropertyChanges(model, keys, doc);
    // Every line stays one line in the files' code page; only the edited
    // rows' lines change, keeping their keys, and a hand-edited VIN gets its
    // mark after it.
    QStringList lines = doc.toStringList();
    for (const QString& line : lines) {
        check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
        check(codepage::decode(codepage::encode(line)) == line);
    }
    if (lines.size() == original.count() + 1) {
        const int vin = doc.indexOfKey(QStringLiteral("P_VIN"));
        check(vin >= 0 && vin + 1 < lines.size() && lines[vin + 1] == QLatin1String("P_VINHASH=1"));
        lines.removeAt(vin + 1);
    }
    check(lines.size() == original.count());
    int changed = 0;
    for (int i = 0; i < original.count(); ++i) {
        if (lines[i] == original.at(i))
            continue;
        // Keys are the same in any letter case.
        check(KeyOfLine(lines[i]).compare(KeyOfLine(original.at(i)), Qt::CaseInsensitive) == 0);
        if (lines[i] == QLatin1String("P_VINHASH=1"))
            continue; // the mark, where the document had it already
        ++changed;
    }
    check(changed <= model.rowCount());

    // The manual checks of a new record.
    PropertyEditorModel manual;
    const int rows = AddManualCheckRows(manual, doc, messages());
    check(rows == manual.rowCount() && rows <= 2);
    for (int p = 0; p < manual.pageCount(); ++p) {
        for (std::size_t r = 0; r < manual.page(p).rows.size(); ++r) {
            const QStringList& pick = manual.page(p).rows[r].pickList;
            check(pick.size() == 4);
            manual.setValue(p, int(r), pick[(data[0] >> 1) & 3]);
        }
    }
    const MeasurementDocument before = doc;
    ApplyManualChecks(manual, doc, messages());
    check(doc.count() == before.count());
    for (const char* key : {"MANUAL2", "MANUAL3"}) {
        const int line = doc.indexOfKey(QString::fromLatin1(key));
        if (line < 0 || rows == 0)
            continue;
        const QString value = ValueOfLine(doc.at(line));
        static const char* const kStored[] = {"", "OK", "NOK", "EMPTY"};
        check(value == QLatin1String(kStored[(data[0] >> 1) & 3]) ||
              value == ValueOfLine(before.at(line)));
    }
    // The input's rows go with it: an input that ends holding more than it
    // found is run again and the heap searched for leaks.
    tree.clear();
    return 0;
}
