// The main window's left tree and data view: the commands its current node enables.
#include "app/Tformzqd640.h"

#include "documents/DataViewFiller.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"

#include <QAction>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Draws a selected node of the left tree as unselected when no document
// command can act on it.
class LeftTreeDelegate : public QStyledItemDelegate {
public:
    LeftTreeDelegate(TFormZQD640* window, QTreeWidget* tree)
        : QStyledItemDelegate(tree), m_window(window), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const TreeNode* node = TreeNode::fromIndex(m_tree, index);
        if (node && node->incomplete())
            option->font.setItalic(true);
        if (!(option->state & QStyle::State_Selected))
            return;
        if (!m_window->TreeNodeDrawnSelected(TreeNode::fromIndex(m_tree, index)))
            option->state &= ~QStyle::State_Selected;
    }

private:
    TFormZQD640* m_window;
    const QTreeWidget* m_tree;
};

bool isDocumentType(const MeasurementDocument& doc, std::initializer_list<RecordType> types) {
    return RecordTypeIn(RecordTypeOf(doc), types);
}

// Whether a recorded run of the document can be charted: a run of type 1
// that has samples (or does not say how many). The first line of each key is
// indexed in one pass, so a crafted run count cannot make this endless.
bool hasChartableRun(const MeasurementDocument& doc) {
    bool ok = false;
    int runs = doc.value(keys::RunCount).toInt(&ok);
    if (!ok)
        runs = 0;
    runs = std::min(runs, doc.count());
    if (runs <= 0)
        return false;
    QHash<QString, int> firstLine;
    for (int i = 0; i < doc.count(); ++i) {
        const QString& line = doc.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || MeasurementDocument::isSectionLine(line))
            continue;
        const QString key = line.left(eq).toCaseFolded();
        if (!firstLine.contains(key))
            firstLine.insert(key, i);
    }
    const QString typeKey = keys::RunType.toCaseFolded();
    const QString countKey = keys::RunDataCount.toCaseFolded();
    for (int i = 1; i <= runs; ++i) {
        const QString n = QString::number(i);
        const int typeLine = firstLine.value(typeKey + n, -1);
        if (typeLine < 0)
            continue;
        bool typeOk = false;
        if (ValueOfLine(doc.at(typeLine)).toInt(&typeOk) != 1 || !typeOk)
            continue;
        const int countLine = firstLine.value(countKey + n, -1);
        if (countLine < 0)
            return true;
        bool countOk = false;
        if (ValueOfLine(doc.at(countLine)).toInt(&countOk) > 0 && countOk)
            return true;
    }
    return false;
}

} // namespace

void TFormZQD640::installTreeDelegates() {
    TreeView->setItemDelegate(new LeftTreeDelegate(this, TreeView));
    TreeViewData->setItemDelegate(
        new DataViewDelegate([this] { return underlineDescriptions(); }, TreeViewData));
    // A selected row of the data view is never highlighted, not even in the
    // branch area beside it, which the style paints outside the delegate.
    QPalette palette = TreeViewData->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    TreeViewData->setPalette(palette);
}

bool TFormZQD640::TreeNodeDrawnSelected(QTreeWidgetItem* item) const {
    SessionNode* node = sessionNodeOf(item);
    if (!node || FDocuments.openFiles().contains(node))
        return true;
    if (!FScanner.portOpen())
        return false;
    if (node == FDeviceRoot)
        return true;
    if (node->topLevel() == FDeviceRoot && node->document() && node->document()->hasKey(keys::Type))
        return RecordTypeOf(*node->document()) != RecordType::Other;
    return false;
}

void TFormZQD640::TreeViewChange(QTreeWidgetItem* item) {
    const bool hasNodes = TreeView->topLevelItemCount() > 0;
    if (TreeViewData->isHidden() == hasNodes) {
        TreeViewData->setVisible(hasNodes);
        PanelClient->setFrameStyle(hasNodes ? (QFrame::Panel | QFrame::Sunken)
                                            : (QFrame::Box | QFrame::Plain));
    }
    if (!item)
        item = TreeView->currentItem();
    SessionNode* node = sessionNodeOf(item);
    SessionNode* selected = sessionNodeOf(TreeView->currentItem());

    const bool documentSelected =
        selected && selected != FDeviceRoot && !selected->parent() && selected->document();
    const MeasurementDocument* doc = documentSelected ? selected->document() : nullptr;
    const bool saved = documentSelected && selected->saved();
    const auto typeIs = [doc](std::initializer_list<RecordType> types) {
        return doc && isDocumentType(*doc, types);
    };

    for (QObject* c :
         {static_cast<QObject*>(MenuItemZamknij), static_cast<QObject*>(ToolButtonZamknij),
          static_cast<QObject*>(MenuItemZapiszJako), static_cast<QObject*>(MenuItemPopupZapiszJako),
          static_cast<QObject*>(MenuItemModyfikuj), static_cast<QObject*>(ToolButtonModyfikuj),
          static_cast<QObject*>(MenuItemPopupModyfikuj)})
        setCommandEnabled(c, documentSelected);
    setCommandEnabled(MenuItemZapisz, documentSelected && !saved);
    setCommandEnabled(MenuItemPopupZapisz, documentSelected && !saved);
    setCommandEnabled(ToolButtonZapisz,
                      MenuItemZapisz->isEnabled() || MenuItemPopupZapiszJako->isEnabled());
    const bool printable =
        typeIs({RecordType::OxygenSensorTest, RecordType::InspectionProcedure, RecordType::Report});
    for (QObject* c :
         {static_cast<QObject*>(MenuItemPodglad), static_cast<QObject*>(MenuItemDrukuj),
          static_cast<QObject*>(ToolButtonPodglad), static_cast<QObject*>(ToolButtonDrukuj)})
        setCommandEnabled(c, printable);
    const bool report = typeIs({RecordType::Report});
    setCommandEnabled(MenuItemRaport, report);
    setCommandEnabled(MenuItemPopupRaport, report);
    setCommandEnabled(MenuItemRaportZapisz, report && saved);
    setCommandEnabled(MenuItemPopupZapiszJakoRTF, report && saved);
    const bool runs = typeIs({RecordType::Run}) && saved;
    setCommandEnabled(MenuItemZapiszJakoTXT, runs);
    setCommandEnabled(MenuItemPopupZapiszJakoTXT, runs);
    const bool chartable = runs && hasChartableRun(*doc);
    setCommandEnabled(MenuItemWykres, chartable);
    setCommandEnabled(ToolButtonWykres, chartable);

    const bool entry = node && node->parent();
    setCommandEnabled(MenuItem0x01, entry);
    setCommandEnabled(MenuItem0x04, entry);
    setCommandEnabled(MenuItem0x06, entry && MenuItem0x06->isVisible());
    // A port object exists from the moment a connection is tried; the
    // scanner's memory is reachable only once its device is open.
    const bool memory = (entry || (selected && selected == FDeviceRoot)) &&
                        MenuItemPolacz->isEnabled() && FScanner.link().PortConnected();
    setCommandEnabled(MenuItemZQD640->menuAction(), memory);
    setCommandEnabled(ToolButtonZQD640, memory);
    const bool importable = entry && node->topLevel() == FDeviceRoot && node->document() &&
                            node->document()->hasKey(keys::Type) &&
                            IsImportable(RecordTypeOf(*node->document()));
    setCommandEnabled(MenuItemImportuj, importable);
    setCommandEnabled(ToolButtonImportuj, importable);

    FSelectedNode = node && node == selected && node->document() ? node : nullptr;
    TreeViewDataChange(FSelectedNode);
    SyncTreeHighlight();
}

// The current node of the left tree is highlighted only where a command can
// act on it. The delegate alone cannot see to that: the style paints the
// row's branch area beside the icon outside it, so the selection itself
// follows the rule, the current node staying current either way.
void TFormZQD640::SyncTreeHighlight() {
    QItemSelectionModel* selection = TreeView->selectionModel();
    const QModelIndex current = TreeView->currentIndex();
    const bool drawn = current.isValid() && TreeNodeDrawnSelected(TreeView->currentItem());
    const QModelIndexList selected = selection->selectedRows();
    if (drawn ? (selected.size() == 1 && selected.first() == current) : selected.isEmpty())
        return;
    if (drawn)
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
}

void TFormZQD640::TreeViewDataChange(SessionNode* node) {
    if (TreeView->isHidden())
        return;
    // An empty selection always empties the view: the node shown last may
    // just have been deleted.
    if (node && node == FShownNode)
        return;
    FShownNode = node;
    TreeViewData->setUpdatesEnabled(false);
    TreeViewData->clear();
    if (node && node->document()) {
        const ViewNodeKind kind = node == FDeviceRoot ? ViewNodeKind::DeviceRoot
                                  : node->parent()    ? ViewNodeKind::DeviceEntry
                                                      : ViewNodeKind::Document;
        for (const QString& section : ShownSections(kind))
            ShowSection(section, *node->document());
    }
    TreeViewData->setUpdatesEnabled(true);
    // The column is as wide as its widest row. Left to the first paint,
    // that width is settled while the rows are painted, and the view, told
    // of it, paints them all again at once after. Settled here without
    // telling the view, which is then laid out over it, they are painted
    // once. A view not shown is laid out when it shows.
    if (TreeViewData->isVisible()) {
        {
            const QSignalBlocker quiet(TreeViewData->header());
            TreeViewData->header()->length();
        }
        TreeViewData->doItemsLayout();
    }
    FDocuments.UpdateCaption();
}

void TFormZQD640::ShowSection(const QString& name, const MeasurementDocument& document) {
    if (FLangTexts)
        DataView::append(TreeViewData, BuildSectionRows(name, document, *FLangTexts));
}
